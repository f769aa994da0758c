// What the control core reads from and tells the transmit control and the monitor control. Either
// may be null (a core without a transmitter side): then there is no transmitting transceiver and
// nothing to tell.
#include "ControlMarlet2.h"

#include "CheckedConnect.h"
#include "DspMarlet2DX.h"
#include "MonControl.h"
#include "Options.h"
#include "TrxControl.h"
#include "TrxEnableControl.h"

#include <cmath>

namespace {

// The transmit control keeps the drive levels in percent.
int percent(float value)
{
    return std::isfinite(value) ? int(std::lround(std::clamp(value, -1000.0f, 1000.0f))) : 0;
}

} // namespace

int ControlMarlet2::trxMoxTransceiver() const
{
    return m_trx ? m_trx->moxTranceiver() : -1;
}

int ControlMarlet2::trxToneTransceiver() const
{
    return m_trx ? m_trx->toneTranceiver() : -1;
}

double ControlMarlet2::trxTxFrequency() const
{
    return m_trx ? m_trx->currentTxFreq() : 0.0;
}

int ControlMarlet2::trxDrive(int transceiver) const
{
    return m_trx && (transceiver == 0 || transceiver == 1) ? percent(m_trx->drive(uint(transceiver))) : 0;
}

int ControlMarlet2::trxToneDrive(int transceiver) const
{
    return m_trx && (transceiver == 0 || transceiver == 1) ? percent(m_trx->toneDrive(uint(transceiver))) : 0;
}

bool ControlMarlet2::trxTxFromCw() const
{
    return m_trx && m_trx->txFromCW();
}

void ControlMarlet2::trxSetTxPermitted(bool permitted)
{
    if (m_trx && m_trx->trxEnableControl())
        m_trx->trxEnableControl()->setTxPermitted(permitted);
}

void ControlMarlet2::trxStart(bool start)
{
    if (m_trx)
        m_trx->setStart(start);
}

// Status word bits 7, 3, (8), 0, 1, 2 in that order.
void ControlMarlet2::trxStatusWord(quint32 word, bool vox)
{
    if (!m_trx)
        return;
    m_trx->setPtt_CW(word & (1u << 7));
    m_trx->setPtt_MH31(word & (1u << 3));
    if (vox)
        m_trx->setPtt_VOX(word & (1u << 8));
    m_trx->setPtt_PB(word & (1u << 0));
    m_trx->setDash(word & (1u << 1));
    m_trx->setDot(word & (1u << 2));
}

void ControlMarlet2::trxVox(bool state)
{
    if (m_trx)
        m_trx->setPtt_VOX(state);
}

void ControlMarlet2::trxSetVoxAvalible(bool state)
{
    if (m_trx)
        m_trx->setVoxAvalible(state);
}

void ControlMarlet2::trxSetTimeoutTxToRx(uint ms)
{
    if (m_trx)
        m_trx->setTimeoutTxToRx(ms);
}

void ControlMarlet2::monSetTx(bool state)
{
    if (!m_mon || m_mon->mox() == state)
        return;
    m_mon->setMox(state);
    m_mon->updateMonitor();
}

void ControlMarlet2::monReapply()
{
    if (!m_mon)
        return;
    const bool on = m_mon->monitorOn();
    if (m_dsp)
        m_dsp->setMonitorEnable(on);
    emit m_mon->monChanged(on);
}

// Construction step 3 and the transmit control's rows of step 7.
void ControlMarlet2::connectTrx()
{
    if (m_trx) {
        m_trx->setKeySink(this);
        CHECKED_CONNECT(m_trx, SIGNAL(txFreq(double)), this, SLOT(setTxFreq(double)));
        CHECKED_CONNECT(m_trx, SIGNAL(mox(bool)), this, SLOT(setMox(bool)));
        CHECKED_CONNECT(m_trx, SIGNAL(tone(bool)), this, SLOT(setTone(bool)));
        CHECKED_CONNECT(m_trx, SIGNAL(cwState(SDR::CwParam)), this, SLOT(setCw(SDR::CwParam)));
    }
    if (m_mon)
        CHECKED_CONNECT(m_mon, SIGNAL(monChanged(bool)), this, SLOT(changeMonEnable(bool)));
}

// The transmit control's row of setManager's table.
void ControlMarlet2::connectTrxToManagerSide()
{
    if (m_trx)
        CHECKED_CONNECT(m_trx, SIGNAL(moxChacked(quint32, bool)), this, SLOT(onMoxChacked(quint32, bool)));
}

void ControlMarlet2::connectVoxTimeout()
{
    if (m_trx)
        CHECKED_CONNECT(m_options->ui.sbVoxTimeouToRX, SIGNAL(valueChanged(int)), m_trx, SLOT(setVoxTimeout(int)));
}
