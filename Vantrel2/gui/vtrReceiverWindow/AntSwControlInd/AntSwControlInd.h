#pragma once

#include <QObject>
#include <QStringList>

// The radio's antenna lists and inputs, and the antenna indices the antenna switcher announces.
// The receiver window fills the lists and flags from the device and owns the object. GUI thread only.
class AntSwControlInd : public QObject
{
    Q_OBJECT

public:
    explicit AntSwControlInd(QObject *parent = nullptr);

    // False when the radio has no antenna switching at all.
    bool hasAntennas() const;

    int rxHfCurrent() const { return m_rxHfCurrent; }
    int txHfCurrent() const { return m_txHfCurrent; }
    int rxVhfCurrent() const { return m_rxVhfCurrent; }
    int txVhfCurrent() const { return m_txVhfCurrent; }
    bool adcIn() const { return m_adcIn; }
    bool dacOut() const { return m_dacOut; }

    // The receiver window's VFO frequencies in hertz.
    void setVfoA(double hz);
    void setVfoB(double hz);
    double vfoA() const { return m_vfoA; }
    double vfoB() const { return m_vfoB; }

    QStringList rxHfAntennas;
    QStringList txHfAntennas;
    QStringList rxVhfAntennas;
    QStringList txVhfAntennas;
    bool hasAdcIn = false;
    bool hasDacOut = false;

signals:
    void rxChanged(QString rx, QString tx);
    void txChanged(QString rx, QString tx);

public slots:
    void setRxHfIndex(int index);
    void setTxHfIndex(int index);
    void setRxVhfIndex(int index);
    void setTxVhfIndex(int index);
    void setAdcIn(bool state);
    void setDacOut(bool state);

private:
    int m_rxHfCurrent = 0;
    int m_txHfCurrent = 0;
    int m_rxVhfCurrent = 0;
    int m_txVhfCurrent = 0;
    bool m_adcIn = false;
    bool m_dacOut = false;
    double m_vfoA = 1800000.0;
    double m_vfoB = 1800000.0;
};
