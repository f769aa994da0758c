#pragma once

#include <QObject>
#include <QVector>

class DeviceFunctionsAbstract;

// Keeps, for each of the two transceivers, the frequencies the transmit frequency is formed from,
// and decides whether that frequency lies inside one of the device's amateur bands.
class TrxEnableControl : public QObject
{
    Q_OBJECT
public:
    static constexpr uint kTransceivers = 2;

    explicit TrxEnableControl(DeviceFunctionsAbstract* functions, QObject* parent = nullptr);

    void init();
    // Indices above 1 (transceiver or channel) are ignored.
    void setFreq(uint t, int channel, double hz);
    void setDownConverter(uint t, uint channel, double hz);
    void setXit(uint t, double hz);
    void setSplit(uint t, bool on);
    void setGenTx(bool on);
    void setTxPermitted(bool on);
    void update(int t);

    // 0 for a transceiver above 1.
    double txFreq(uint t) const;
    // False for a transceiver above 1.
    bool isTxAllowed(uint t) const;

    double rxFreq(uint t, uint channel) const;
    double downConverter(uint t, uint channel) const;
    bool split(uint t) const { return t < kTransceivers && m_split[int(t)] != 0; }
    bool genTx() const { return m_genTx; }
    bool txPermitted() const { return m_txPermitted; }

signals:
    void trxEnable(uint tranceiver, bool state);
    void changedTxFreq();

private:
    DeviceFunctionsAbstract* m_functions;
    QVector<QVector<double>> m_rxFreq;
    QVector<QVector<double>> m_downConverter;
    QVector<QVector<double>> m_xit;
    QVector<qint32> m_split;
    QVector<bool> m_txEnabled;
    bool m_genTx = false;
    bool m_txPermitted = true;
};
