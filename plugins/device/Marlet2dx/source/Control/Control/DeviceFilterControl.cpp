/*
 * Holds the inputs of the filter choice and derives the decision from them. Each setter drops a
 * value equal to the stored one, otherwise stores it and calls update(false), which emits
 * lpfEnabled only if decide() now gives another result. update(true) emits in any case, for a
 * radio that has to be told again.
 */
#include "DeviceFilterControl.h"

#include "FunctionsMarlet2DX.h"

#include <algorithm>

DeviceFilterControl::DeviceFilterControl(FunctionsMarlet2DX* functions) : m_functions(functions)
{
}

void DeviceFilterControl::setReceivers(quint32 value)
{
    if (value == m_receivers)
        return;
    // Zero is stored as 1, so the count never falls below one receiver.
    m_receivers = std::max<quint32>(value, 1);
    update(false);
}

void DeviceFilterControl::setBandScopeEnable(bool state)
{
    if (state == m_bandScope)
        return;
    m_bandScope = state;
    update(false);
}

void DeviceFilterControl::setLpf(bool state)
{
    if (state == m_manual)
        return;
    m_manual = state;
    update(false);
}

void DeviceFilterControl::setAutoMode(bool state)
{
    if (state == m_automatic)
        return;
    m_automatic = state;
    update(false);
}

void DeviceFilterControl::setRxFreq(quint32 receiver, quint32 channel, double value)
{
    if (receiver > 1 || channel != 0 || value == m_rxFreq[int(receiver)])
        return;
    m_rxFreq[int(receiver)] = value;
    update(false);
}

void DeviceFilterControl::setDownConverter(quint32 receiver, quint32 channel, double value)
{
    if (receiver > 1 || channel != 0 || value == m_downConverter[int(receiver)])
        return;
    m_downConverter[int(receiver)] = value;
    update(false);
}

bool DeviceFilterControl::decide() const
{
    if (!m_automatic)
        return m_manual;
    if (m_bandScope)
        return true;
    if (m_receivers < 2 || !m_functions)
        return false;
    const int first = m_functions->bandIndex(m_rxFreq[0] + m_downConverter[0]);
    // Only two frequencies are held, so a count of 4 still compares receivers 0 and 1. Each is
    // compared at its frequency plus its down-converter offset; if bandIndex() differs, no single
    // band filter fits both.
    const int last = int(std::min<quint32>(m_receivers, 2)) - 1;
    for (int rx = 1; rx <= last; ++rx) {
        if (m_functions->bandIndex(m_rxFreq[rx] + m_downConverter[rx]) != first)
            return true;
    }
    return false;
}

void DeviceFilterControl::update(bool dir)
{
    const bool d = decide();
    if (!dir && d == m_decision)
        return;
    m_decision = d;
    emit lpfEnabled(d);
}

void DeviceFilterControl::update()
{
    update(false);
}
