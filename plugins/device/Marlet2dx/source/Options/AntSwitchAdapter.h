#pragma once

#include <QObject>

class QComboBox;

// Splits a pair of three-entry antenna selectors (entries 0 and 1 antennas, entry 2 the receive
// path's ADC input or the transmit path's DAC output) into an antenna index and an input/output
// state, and back. While the input or output is selected, a newly set antenna is remembered and
// shown when it is switched off again.
class AntSwitchAdapter : public QObject
{
    Q_OBJECT

public:
    // The selectors are not owned and must outlive the adapter; their currentIndexChanged(int)
    // drives onRx and onTx. The starting state is read from their current entries.
    AntSwitchAdapter(QComboBox *rxSelector, QComboBox *txSelector, QObject *parent = nullptr);

    uint rxAntenna() const { return m_rxAntenna; }
    uint txAntenna() const { return m_txAntenna; }
    bool adcIn() const { return m_adcIn; }
    bool dacOut() const { return m_dacOut; }

signals:
    void rxHfChanged(uint index);
    void txHfChanged(uint index);
    void rxVhfChanged(uint index);
    void txVhfChanged(uint index);
    void adcInChanged(bool state);
    void dacOutChanged(bool state);

public slots:
    void emitStates();
    void setRxHfSw(uint index);
    void setTxHfSw(uint index);
    // The VHF selectors have no input/output entry; nothing is split for them.
    void setRxVhfSw(uint index);
    void setTxVhfSw(uint index);
    void setAdcIn(bool state);
    void setDacOut(bool state);

private slots:
    void onRx(int index);
    void onTx(int index);

private:
    void select(int index, bool &onPort, void (AntSwitchAdapter::*antennaChanged)(uint),
                void (AntSwitchAdapter::*portChanged)(bool));

    QComboBox *m_rx;
    QComboBox *m_tx;
    uint m_rxAntenna = 0;
    uint m_txAntenna = 0;
    bool m_adcIn = false;
    bool m_dacOut = false;
};
