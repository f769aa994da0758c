/*
 * Translates between the entries of two combo boxes and separate antenna and port states. A box
 * change runs through onRx or onTx into the shared select, which only emits signals. The setters
 * work the other way: each stores the new state before moving its box, so a signal looped back to
 * the same setter finds nothing to change and stops. The receive and transmit sides share no
 * state.
 */
#include "AntSwitchAdapter.h"

#include <QComboBox>

namespace {

constexpr int kPortEntry = 2;  // "ADC IN" / "DAC OUT"
constexpr uint kLastAntenna = 1;

} // namespace

AntSwitchAdapter::AntSwitchAdapter(QComboBox *rxSelector, QComboBox *txSelector, QObject *parent)
    : QObject(parent)
    , m_rx(rxSelector)
    , m_tx(txSelector)
{
    // Anything but entry 0 or 1 counts as antenna 0: entry 2 gives 0 with the port state on, and
    // -1 (no selection) gives 0 with it off.
    const auto antennaOf = [](const QComboBox *box) {
        const int index = box->currentIndex();
        return index >= 0 && uint(index) <= kLastAntenna ? uint(index) : 0u;
    };
    m_rxAntenna = antennaOf(m_rx);
    m_txAntenna = antennaOf(m_tx);
    m_adcIn = m_rx->currentIndex() == kPortEntry;
    m_dacOut = m_tx->currentIndex() == kPortEntry;
    connect(m_rx, qOverload<int>(&QComboBox::currentIndexChanged), this, &AntSwitchAdapter::onRx);
    connect(m_tx, qOverload<int>(&QComboBox::currentIndexChanged), this, &AntSwitchAdapter::onTx);
}

void AntSwitchAdapter::select(int index, bool &onPort, void (AntSwitchAdapter::*antennaChanged)(uint),
                              void (AntSwitchAdapter::*portChanged)(bool))
{
    // The antenna goes out before the port's false, and false only if the port was on. Index -1
    // emits nothing.
    if (index == 0 || index == 1) {
        emit(this->*antennaChanged)(uint(index));
        if (onPort) {
            onPort = false;
            emit(this->*portChanged)(false);
        }
    } else if (index == kPortEntry) {
        onPort = true;
        emit(this->*portChanged)(true);
    }
}

void AntSwitchAdapter::onRx(int index)
{
    select(index, m_adcIn, &AntSwitchAdapter::rxHfChanged, &AntSwitchAdapter::adcInChanged);
}

void AntSwitchAdapter::onTx(int index)
{
    select(index, m_dacOut, &AntSwitchAdapter::txHfChanged, &AntSwitchAdapter::dacOutChanged);
}

void AntSwitchAdapter::emitStates()
{
    onRx(m_rx->currentIndex());
    onTx(m_tx->currentIndex());
}

void AntSwitchAdapter::setRxHfSw(uint index)
{
    if (index > kLastAntenna || index == m_rxAntenna)
        return;
    m_rxAntenna = index;
    if (!m_adcIn)
        m_rx->setCurrentIndex(int(index));
}

void AntSwitchAdapter::setTxHfSw(uint index)
{
    if (index > kLastAntenna || index == m_txAntenna)
        return;
    m_txAntenna = index;
    if (!m_dacOut)
        m_tx->setCurrentIndex(int(index));
}

void AntSwitchAdapter::setRxVhfSw(uint) {}

void AntSwitchAdapter::setTxVhfSw(uint) {}

void AntSwitchAdapter::setAdcIn(bool state)
{
    if (state == m_adcIn)
        return;
    // Stored before the box moves, so on switching off select finds the port already off and emits
    // only the antenna.
    m_adcIn = state;
    m_rx->setCurrentIndex(state ? kPortEntry : int(m_rxAntenna));
}

void AntSwitchAdapter::setDacOut(bool state)
{
    if (state == m_dacOut)
        return;
    m_dacOut = state;
    m_tx->setCurrentIndex(state ? kPortEntry : int(m_txAntenna));
}
