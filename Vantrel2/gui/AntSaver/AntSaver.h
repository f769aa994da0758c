#pragma once

#include <QObject>
#include <QPointer>

#include <map>

class AntSwitcher;
class QSettings;

// Remembers each band's receive and transmit antenna so that a band change brings them back.
// Receive indices belong to the switcher's RX VHF selector while the band is a VHF band, to its
// RX HF selector otherwise. A singleton, child of the application object; GUI thread only.
class AntSaver : public QObject
{
    Q_OBJECT

public:
    // Creates the memory (and the antenna switcher, when there is none yet) on the first call.
    static AntSaver *instance();

    void setBandCount(int count);
    void setVhf(bool state);
    void setBand(uint band, bool force);
    void setRxAnt(uint band, uint index);
    void setTxAnt(uint band, int index);
    int txAnt(uint band);

    void readSettings(QSettings *settings);
    void writeSettings(QSettings *settings);

    bool isVhf() const { return m_vhf; }
    int bandCount() const { return m_bandCount; }
    int currentBand() const { return m_currentBand; }
    const std::map<uint, int> &rxAntennas() const { return m_rxAntennas; }
    const std::map<uint, int> &txAntennas() const { return m_txAntennas; }

signals:
    void txStateChanged();

private slots:
    void onHfIndexChanged(int index);
    void onVhfIndexChanged(int index);

private:
    AntSaver(AntSwitcher *switcher, QObject *parent);

    bool inBandRange(uint band) const { return qint64(band) < m_bandCount; }
    bool isRxAntOn() const;

    QPointer<AntSwitcher> m_switcher; // owned by the main window, which may go first
    bool m_vhf = false;
    int m_bandCount = 0;
    int m_currentBand = 0;
    std::map<uint, int> m_rxAntennas;
    std::map<uint, int> m_txAntennas;

    static QPointer<AntSaver> s_instance;
};
