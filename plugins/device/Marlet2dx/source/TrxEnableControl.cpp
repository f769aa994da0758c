/*
 * Turns the frequencies stored for two transceivers into a transmit permission for each. A setter
 * for one transceiver stores its value, then has update() form the transmit frequency through
 * txFreq(), look for it in the device's bands and emit trxEnable; changedTxFreq follows after
 * that. The two global switches rerun update() for both transceivers without emitting
 * changedTxFreq.
 */
#include "TrxEnableControl.h"

#include "DeviceFunctionsAbstract.h"

TrxEnableControl::TrxEnableControl(DeviceFunctionsAbstract* functions, QObject* parent)
    : QObject(parent), m_functions(functions)
{
    m_txPermitted = true;
    init();
}

// Clearing before appending lets a repeated call restore the defaults instead of growing the
// lists. No signal goes out, and m_txEnabled stays true until the first update().
void TrxEnableControl::init()
{
    m_genTx = false;
    m_rxFreq.clear();
    m_downConverter.clear();
    m_split.clear();
    m_txEnabled.clear();
    m_xit.clear();
    for (uint t = 0; t < kTransceivers; ++t) {
        m_rxFreq.append({1800000.0, 1800000.0});
        m_downConverter.append({0.0, 0.0});
        m_split.append(0);
        m_txEnabled.append(true);
        m_xit.append({0.0, 0.0});
    }
}

void TrxEnableControl::setFreq(uint t, int channel, double hz)
{
    if (t >= kTransceivers || channel < 0 || channel > 1)
        return;
    m_rxFreq[int(t)][channel] = hz;
    update(int(t));
    emit changedTxFreq();
}

void TrxEnableControl::setDownConverter(uint t, uint channel, double hz)
{
    if (t >= kTransceivers || channel > 1)
        return;
    m_downConverter[int(t)][int(channel)] = hz;
    update(int(t));
    emit changedTxFreq();
}

void TrxEnableControl::setXit(uint t, double hz)
{
    if (t >= kTransceivers)
        return;
    m_xit[int(t)][0] = hz;
    // XIT is kept on channel 0 alone, so it drops out of txFreq() while split is on.
    m_xit[int(t)][1] = 0.0;
    update(int(t));
    emit changedTxFreq();
}

void TrxEnableControl::setSplit(uint t, bool on)
{
    if (t >= kTransceivers)
        return;
    m_split[int(t)] = on ? 1 : 0;
    update(int(t));
    emit changedTxFreq();
}

void TrxEnableControl::setGenTx(bool on)
{
    m_genTx = on;
    update(0);
    update(1);
}

void TrxEnableControl::setTxPermitted(bool on)
{
    m_txPermitted = on;
    update(0);
    update(1);
}

void TrxEnableControl::update(int t)
{
    if (t < 0 || t >= int(kTransceivers))
        return;
    // The frequency that goes on the air, XIT included, must lie inside a band.
    const double x = txFreq(uint(t));
    bool found = false;
    if (m_functions) {
        const auto bands = m_functions->amateurBands();
        for (const auto& band : bands) {
            if (double(band.lower) <= x && x <= double(band.upper)) {
                found = true;
                break;
            }
        }
    }
    // Without m_functions or a matching band this is false, and then only m_genTx can give
    // permission, still subject to m_txPermitted. The signal goes out on each call, changed or
    // not.
    m_txEnabled[t] = found;
    emit trxEnable(uint(t), (m_txEnabled[t] || m_genTx) && m_txPermitted);
}

double TrxEnableControl::txFreq(uint t) const
{
    if (t >= kTransceivers)
        return 0.0;
    // Split picks channel 1 for all three terms. With split off, 14000000 + 0 + 500 gives 14000500
    // Hz.
    const int c = m_split[int(t)] != 0 ? 1 : 0;
    return m_rxFreq[int(t)][c] + m_downConverter[int(t)][c] + m_xit[int(t)][c];
}

bool TrxEnableControl::isTxAllowed(uint t) const
{
    if (t >= kTransceivers)
        return false;
    return m_txEnabled[int(t)] || m_genTx;
}

double TrxEnableControl::rxFreq(uint t, uint channel) const
{
    return t < kTransceivers && channel < 2 ? m_rxFreq[int(t)][int(channel)] : 0.0;
}

double TrxEnableControl::downConverter(uint t, uint channel) const
{
    return t < kTransceivers && channel < 2 ? m_downConverter[int(t)][int(channel)] : 0.0;
}
