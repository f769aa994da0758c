/*
 * Keeps the current antenna index of each of the four receive and transmit paths in step with what
 * the antenna switcher announces, held within that path's own list. The constructor only
 * subscribes; the public lists and flags have to be filled before an index or input state is
 * accepted. The setters store without emitting anything, so a reader has to ask the getters.
 */
#include "AntSwControlInd.h"

#include "AntSwitcher.h"
#include "CheckedConnect.h"

#include <QtGlobal>

namespace {

// Equality is tested before the limit, so a value kept from a longer list stays until it changes.
void follow(int &current, int index, const QStringList &names)
{
    if (names.isEmpty() || index == current)
        return;
    // With three names an index of 5 becomes 2 and -1 becomes 0. An empty list must not get here:
    // its upper bound would be -1, below the lower one.
    current = qBound(0, index, names.size() - 1);
}

} // namespace

AntSwControlInd::AntSwControlInd(QObject *parent) : QObject(parent)
{
    AntSwitcher *switcher = AntSwitcher::instance();
    CHECKED_CONNECT(switcher, SIGNAL(rxHfChanged(int)), this, SLOT(setRxHfIndex(int)));
    CHECKED_CONNECT(switcher, SIGNAL(txHfChanged(int)), this, SLOT(setTxHfIndex(int)));
    CHECKED_CONNECT(switcher, SIGNAL(rxVhfChanged(int)), this, SLOT(setRxVhfIndex(int)));
    CHECKED_CONNECT(switcher, SIGNAL(txVhfChanged(int)), this, SLOT(setTxVhfIndex(int)));
}

bool AntSwControlInd::hasAntennas() const
{
    return hasAdcIn || hasDacOut || !rxHfAntennas.isEmpty() || !txHfAntennas.isEmpty()
           || !rxVhfAntennas.isEmpty() || !txVhfAntennas.isEmpty();
}

void AntSwControlInd::setVfoA(double hz)
{
    if (!qFuzzyCompare(hz, m_vfoA))
        m_vfoA = hz;
}

void AntSwControlInd::setVfoB(double hz)
{
    if (!qFuzzyCompare(hz, m_vfoB))
        m_vfoB = hz;
}

void AntSwControlInd::setRxHfIndex(int index)
{
    follow(m_rxHfCurrent, index, rxHfAntennas);
}

void AntSwControlInd::setTxHfIndex(int index)
{
    follow(m_txHfCurrent, index, txHfAntennas);
}

void AntSwControlInd::setRxVhfIndex(int index)
{
    follow(m_rxVhfCurrent, index, rxVhfAntennas);
}

void AntSwControlInd::setTxVhfIndex(int index)
{
    follow(m_txVhfCurrent, index, txVhfAntennas);
}

void AntSwControlInd::setAdcIn(bool state)
{
    if (hasAdcIn)
        m_adcIn = state;
}

void AntSwControlInd::setDacOut(bool state)
{
    if (hasDacOut)
        m_dacOut = state;
}
