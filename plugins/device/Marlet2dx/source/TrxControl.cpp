/*
 * Decides which transceiver transmits, from push-to-talk, VOX, CW and tone requests, and keeps the
 * DSP, monitor and GUI signals in step. A setter stores its request flag; then setTxFrom starts or
 * joins a transmission, or beginTxToRx tries to end one, which timeoutTxToRx does only when no
 * request holds it. The mox and toneActive flags in the transceiver records are the shared state:
 * the update methods look them up, so they must be changed before those methods run. FreqTimeout
 * sits between the computed transmit frequency and txFreq, sending at once or after a quiet
 * interval.
 */
#include "TrxControl.h"

#include "CwControlAbstract.h"
#include "DspMarlet2DX.h"
#include "MonControl.h"
#include "TrxEnableControl.h"

#include <algorithm>
#include <cmath>

namespace {

// Modes in which voxTranceiver accepts a transceiver. takesVac builds on the same set, so a mode
// added here gains both VOX and VAC audio.
bool isVoice(quint32 mode)
{
    switch (mode) {
    case Modulation::AM: case Modulation::SAM: case Modulation::DSB:
    case Modulation::LSB: case Modulation::USB: case Modulation::NFM:
        return true;
    default:
        return false;
    }
}

// Modes whose transmit audio may come from the VAC.
bool takesVac(quint32 mode)
{
    return isVoice(mode) || mode == Modulation::DIGL || mode == Modulation::DIGU;
}

// Length of the window after a CW transmission in which rxFromCW answers true.
constexpr qint64 kRxFromCwMs = 50;

} // namespace

// ---------------------------------------------------------------------------------------------
// FreqTimeout

FreqTimeout::FreqTimeout(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &FreqTimeout::update);
}

// The tolerance is one part in 10^12 of the smaller magnitude: at 14,000,000 it is 0.000014. If
// either value is zero the tolerance is zero too, so zero matches nothing but zero.
bool FreqTimeout::sameFrequency(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// In delayed mode each different value restarts the timer, so a run of changes closer together
// than the interval gives one signal with the last value. Repeating the same value does not push
// the timer back.
void FreqTimeout::setFrequency(double x)
{
    if (sameFrequency(x, m_frequency))
        return;
    m_frequency = x;
    m_pending = true;
    if (m_immediate) {
        // Cleared before the signal, so a slot called by the emit does not see this value as still
        // waiting.
        m_pending = false;
        emit frequencyChanged(x);
    } else {
        m_timer.stop();
        m_timer.start();
    }
}

// Sends a waiting value ahead of the tick, once per change. The timer keeps running; the next tick
// finds nothing pending and stops it.
void FreqTimeout::flush()
{
    if (!m_pending)
        return;
    m_pending = false;
    emit frequencyChanged(m_frequency);
}

void FreqTimeout::update()
{
    // A tick with nothing to send ends the ticking; the next new frequency starts it.
    if (!m_pending) {
        m_timer.stop();
        return;
    }
    flush();
}

// ---------------------------------------------------------------------------------------------
// TrxControl

TrxControl::TrxControl(TrxEnableControl* trxEnableControl, DspMarlet2DX* dsp, MonControl* monControl)
    : QObject(nullptr), m_trxEnableControl(trxEnableControl), m_dsp(dsp), m_monControl(monControl)
{
    SDR::registerCwParamMetaType();
    m_cwStateSent = m_cwParam;
    // The records must exist before the connections below, whose slots read them.
    for (auto& record : m_trx)
        record = std::make_unique<TrxState>();
    m_voxTimer.setSingleShot(true);
    m_voxTimer.setInterval(int(kDefaultVoxTimeoutMs));

    // The flush sends a changed transmit frequency straight away, even when break-in has switched
    // immediate sending off.
    connect(m_trxEnableControl, &TrxEnableControl::changedTxFreq, this, [this] {
        updateTxFreqState();
        m_freqTimeout.flush();
    });
    connect(&m_voxTimer, &QTimer::timeout, this, &TrxControl::voxTimeout);
    connect(&m_freqTimeout, &FreqTimeout::frequencyChanged, this, &TrxControl::txFreq);
    // Queued, so onStopTimeout runs from the event loop of the thread this object lives in,
    // whichever thread emitted the signal, and the single-shot timer is started there.
    connect(this, &TrxControl::startTimeout, this, &TrxControl::onStopTimeout, Qt::QueuedConnection);
}

TrxControl::~TrxControl() = default;

// The bound is kMaxTransceivers, not the current count, so a drive can be stored before
// setReceivers brings that transceiver in. Out-of-range writes are dropped and out-of-range reads
// give 0.0.
void TrxControl::setDrive(uint tranceiver, float value)
{
    if (tranceiver < kMaxTransceivers)
        m_drive[tranceiver] = value;
}

float TrxControl::drive(uint tranceiver) const
{
    return tranceiver < kMaxTransceivers ? m_drive[tranceiver] : 0.0f;
}

void TrxControl::setToneDrive(uint tranceiver, float value)
{
    if (tranceiver < kMaxTransceivers)
        m_toneDrive[tranceiver] = value;
}

float TrxControl::toneDrive(uint tranceiver) const
{
    return tranceiver < kMaxTransceivers ? m_toneDrive[tranceiver] : 0.0f;
}

// Returns the lowest index whose mox is set, or -1 in receive. The setters use the result as a
// gate and the update methods use it to choose between their transmit and receive cases.
int TrxControl::moxTranceiver() const
{
    const int count = int(std::min<uint>(m_tranceiverCount.load(), kMaxTransceivers));
    for (int t = 0; t < count; ++t)
        if (trx(t).mox.load())
            return t;
    return -1;
}

int TrxControl::toneTranceiver() const
{
    const int count = int(std::min<uint>(m_tranceiverCount.load(), kMaxTransceivers));
    for (int t = 0; t < count; ++t)
        if (trx(t).toneActive.load())
            return t;
    return -1;
}

// Transceiver 0 has priority, then the search runs from the highest index down to 1: with a count
// of 3 the order is 0, 2, 1. A result of -1 makes setPtt_VOX ignore both press and release.
int TrxControl::voxTranceiver() const
{
    const int count = int(std::min<uint>(m_tranceiverCount.load(), kMaxTransceivers));
    auto qualifies = [this](int t) { return trx(t).voxAvalible && isVoice(trx(t).mode); };
    if (count >= 1 && qualifies(0))
        return 0;
    if (count == 1)
        return -1;
    for (int t = count - 1; t > 0; --t)
        if (qualifies(t))
            return t;
    return -1;
}

bool TrxControl::isTxAllowed(uint t) const
{
    return t < m_tranceiverCount.load() && t < kMaxTransceivers && m_trxEnableControl->isTxAllowed(t);
}

// The last five sources are global and ignore t: they count as held for whichever transceiver is
// asked about, while the others belong to one record.
bool TrxControl::isSet(int t, Source s) const
{
    const TrxState& r = trx(t);
    switch (s) {
    case Source::Gui: return r.pttGui;
    case Source::Velkor: return r.pttVelkor;
    case Source::Com: return r.pttCom;
    case Source::Com2: return r.pttCom2;
    case Source::FootSw: return r.pttFootSw;
    case Source::Any: return r.pttAny;
    case Source::Pb: return m_pttPb;
    case Source::Mh31: return m_pttMh31;
    case Source::Cw: return m_pttCw;
    case Source::Vox: return m_pttVox;
    case Source::SecondaryKey: return m_pttSecondaryKey;
    }
    return false;
}

// True when no source outside the list holds t; an empty list asks whether nothing holds it at
// all. A new Source must be added to this array as well as to isSet, or it will not keep a
// transmission alive.
bool TrxControl::allClearBut(int t, std::initializer_list<Source> except) const
{
    static constexpr Source all[] = {Source::Gui, Source::Velkor, Source::Com, Source::Com2,
                                     Source::FootSw, Source::Any, Source::Pb, Source::Mh31,
                                     Source::Cw, Source::Vox, Source::SecondaryKey};
    for (Source s : all)
        if (isSet(t, s) && std::find(except.begin(), except.end(), s) == except.end())
            return false;
    return true;
}

bool TrxControl::onlyRequest(int t, Source s) const
{
    return isSet(t, s) && allClearBut(t, {s});
}

void TrxControl::monitorModeUpdate(int t)
{
    m_monControl->setMode(int(m_dsp->modulation(unsigned(t))));
}

void TrxControl::monitorToneClear()
{
    m_monControl->setTone(false);
}

// ---- requests ----

bool TrxControl::setPerTransceiverRequest(uint t, bool state, bool TrxState::*flag, Source s)
{
    // Refuses while a tone is active or another transceiver transmits, so requests cannot put two
    // transceivers on the air. The false return also covers an unchanged state, which makes
    // repeated presses and releases harmless.
    const int m = moxTranceiver();
    if (t >= m_tranceiverCount.load() || t >= kMaxTransceivers || toneTranceiver() >= 0
        || !m_trxEnableControl->isTxAllowed(t) || (m >= 0 && int(t) != m))
        return false;
    bool& stored = trx(int(t)).*flag;
    if (stored == state)
        return false;
    // Stored before acting: setTxFrom checks through onlyRequest that this source is set, and
    // beginTxToRx must no longer count a released source as a holder.
    stored = state;
    if (state)
        setTxFrom(int(t), s);
    else
        beginTxToRx();
    return true;
}

// Passes the same gates as the other per-transceiver sources but is treated differently later:
// setTxFrom does not touch the button for it, and joining a running transmission needs no action.
void TrxControl::setPtt_GUI(uint transmitter, bool state)
{
    const int m = moxTranceiver();
    if (transmitter >= m_tranceiverCount.load() || toneTranceiver() >= 0 || (m >= 0 && int(transmitter) != m)
        || !isTxAllowed(transmitter))
        return;
    bool& stored = trx(int(transmitter)).pttGui;
    if (stored == state)
        return;
    stored = state;
    if (state)
        setTxFrom(int(transmitter), Source::Gui);
    else
        beginTxToRx();
}

void TrxControl::setPtt_Velkor(uint transmitter, bool state)
{
    setPerTransceiverRequest(transmitter, state, &TrxState::pttVelkor, Source::Velkor);
}

void TrxControl::setPtt_COM(uint transmitter, bool state)
{
    setPerTransceiverRequest(transmitter, state, &TrxState::pttCom, Source::Com);
}

void TrxControl::setPtt_COM2(uint transmitter, bool state)
{
    setPerTransceiverRequest(transmitter, state, &TrxState::pttCom2, Source::Com2);
}

void TrxControl::setPtt_FootSw(uint transmitter, bool state)
{
    setPerTransceiverRequest(transmitter, state, &TrxState::pttFootSw, Source::FootSw);
}

// Only records the flag and neither starts nor ends a transmission. It still counts in
// allClearBut, so timeoutTxToRx keeps a transmission going while it is set.
void TrxControl::setPtt_ANY(uint transmitter, bool state)
{
    if (transmitter >= m_tranceiverCount.load() || transmitter >= kMaxTransceivers || toneTranceiver() >= 0)
        return;
    trx(int(transmitter)).pttAny = state;
}

// Common gate for PB, MH31 and CW. Transceiver 0 needs permission and, if anything is
// transmitting, must be the one. Only the flag changes here; the caller acts when the result is
// true.
bool TrxControl::setGlobalRequest(bool state, bool& flag)
{
    const int m = moxTranceiver();
    if (m_tranceiverCount.load() == 0 || toneTranceiver() >= 0 || !isTxAllowed(0) || (m >= 0 && m != 0))
        return false;
    if (flag == state)
        return false;
    flag = state;
    return true;
}

void TrxControl::setPtt_PB(bool state)
{
    if (!setGlobalRequest(state, m_pttPb))
        return;
    if (state)
        setTxFrom(m_mainTranceiver, Source::Pb);
    else
        beginTxToRx();
}

void TrxControl::setPtt_MH31(bool state)
{
    if (!setGlobalRequest(state, m_pttMh31))
        return;
    if (state)
        setTxFrom(m_mainTranceiver, Source::Mh31);
    else
        beginTxToRx();
}

// Break-in path: the main transceiver must have ssbCwMode and breakIn set and no key recorded as
// down, since keyDown marks keying that comes through one of the key setters.
void TrxControl::setPtt_CW(bool state)
{
    const TrxState& main = trx(m_mainTranceiver);
    if (!main.ssbCwMode || !main.breakIn || main.keyDown.load())
        return;
    if (!setGlobalRequest(state, m_pttCw))
        return;
    // When one of these requests is held the CW flag is still updated, but the running
    // transmission is neither restarted nor ended here.
    if (main.anyRequest() || m_pttPb || m_pttMh31 || m_pttSecondaryKey)
        return;
    if (state)
        startCw();
    else
        beginTxToRx();
}

// A shorter start than setTxFrom: it locks no other transceiver and does not emit mox(true).
// m_txFromCw tells timeoutTxToRx to open the rxFromCW window afterwards.
void TrxControl::startCw()
{
    m_txFromCw = true;
    monitorModeUpdate(m_mainTranceiver);
    emit moxChacked(uint(m_mainTranceiver), true);
    emit moxEnable(uint(m_mainTranceiver), false);
    // Must come before the three updates, which find the transmitting transceiver through
    // moxTranceiver and would otherwise work out the receive state.
    trx(m_mainTranceiver).mox.store(true);
    updateVacState();
    updateCwState();
    updateTxFreqState();
    m_dsp->setTxReceiver(uint(m_mainTranceiver));
    m_dsp->setTx(true, false);
}

// A press sets the flag once and calls off a running hang time; a release only starts the hang
// time. With a hang time of 300 ms, a pause of 200 ms in speech therefore stays inside one
// transmission.
void TrxControl::setPtt_VOX(bool state)
{
    if (!voxAvalible() || m_tranceiverCount.load() == 0 || !isTxAllowed(0) || toneTranceiver() >= 0
        || voxTranceiver() < 0)
        return;
    if (!state) {
        m_voxTimer.start(); // pttVox stays set until the hang time runs out
        return;
    }
    if (!m_pttVox) {
        m_pttVox = true;
        setTxFrom(voxTranceiver(), Source::Vox);
    }
    if (m_voxTimer.isActive())
        m_voxTimer.stop();
}

void TrxControl::voxTimeout()
{
    // The flag may have been cleared while the timer ran, for example by setStart; then there is
    // nothing to end.
    if (!m_pttVox)
        return;
    m_pttVox = false;
    beginTxToRx();
}

// The index only chooses whose permission is checked, 0 or 1. The transmission goes to
// m_mainTranceiver, and the request is refused while a transceiver other than 0 is on the air.
void TrxControl::setPtt_SecondaryKey(uint transmitter, bool state)
{
    const int m = moxTranceiver();
    if (transmitter > 1 || !m_trxEnableControl->isTxAllowed(transmitter) || toneTranceiver() >= 0
        || (m >= 0 && m != 0))
        return;
    if (m_pttSecondaryKey == state)
        return;
    m_pttSecondaryKey = state;
    if (state)
        setTxFrom(m_mainTranceiver, Source::SecondaryKey);
    else
        beginTxToRx();
}

void TrxControl::setPtt_SecondaryKey2(uint transmitter, bool state)
{
    if (transmitter > 1 || !m_trxEnableControl->isTxAllowed(transmitter))
        return;
    // Stored even if the COM request below is refused, because setPtt_CW reads keyDown on its own.
    trx(int(transmitter)).keyDown.store(state);
    setPtt_COM(transmitter, state);
}

// ---- start and join ----

void TrxControl::setTxFrom(int t, Source s)
{
    // Another request already holds this transceiver, so the DSP is not switched again. The join
    // methods only refresh the CW state, the VAC state and the button where the new holder changes
    // them.
    if (!onlyRequest(t, s)) {
        switch (s) {
        case Source::Gui:
            break;
        case Source::Velkor: case Source::Com: case Source::Com2: case Source::FootSw:
            joinTransceiverSource(t, s);
            break;
        default:
            joinGlobalSource(t, s);
            break;
        }
        return;
    }
    const uint count = m_tranceiverCount.load();
    for (uint i = 0; i < count; ++i)
        if (int(i) != t)
            emit trxLock(i, true);
    monitorModeUpdate(t);
    if (s == Source::Velkor)
        monitorToneClear();
    // For any other source the GUI is told that the button is checked and disabled, because its
    // release would not end a transmission held elsewhere.
    if (s != Source::Gui) {
        emit moxChacked(uint(t), true);
        emit moxEnable(uint(t), false);
    }
    trx(t).mox.store(true);
    updateVacState();
    updateCwState();
    updateTxFreqState();
    m_dsp->setTxReceiver(uint(t));
    m_dsp->setTx(true, false);
    // If a release and a new press fall within the delay, the timeoutTxToRx already scheduled
    // still fires, finds the new request set and leaves the transmission running.
    m_dsp->cancelTxRampDown(); // a press during the return delay: the transmission goes on
    monitorModeUpdate(t);
    monitorToneClear();
    emit mox(true);
}

void TrxControl::joinTransceiverSource(int t, Source s)
{
    const TrxState& r = trx(t);
    if (r.ssbCwMode && r.breakIn) {
        // Until now CW was the only holder. The CW-only case no longer applies once another source
        // joins, so the CW and VAC states are worked out again.
        if (m_pttCw && allClearBut(t, {s, Source::Cw})) {
            updateCwState();
            updateVacState();
        }
        const TrxState& main = trx(0);
        bool clear = !m_pttPb && !m_pttCw && !m_pttVox && !m_pttSecondaryKey;
        switch (s) {
        case Source::Velkor:
            clear = clear && !main.pttAny && !main.pttCom && !main.pttFootSw && !main.pttCom2 && !m_pttMh31;
            break;
        case Source::Com:
            clear = clear && !main.pttVelkor && !main.pttFootSw && !main.pttAny && !r.pttCom2;
            break;
        case Source::Com2:
            clear = clear && !main.pttVelkor && !main.pttFootSw && !main.pttAny && !r.pttCom;
            break;
        default: // foot switch
            clear = clear && !main.pttVelkor && !main.pttAny && !main.pttCom && !main.pttCom2;
            break;
        }
        // The GUI has gained a second holder, so its button is disabled; timeoutTxToRx enables it
        // again when the GUI is the only holder left. m_pttCw must be clear here, so this never
        // follows the CW case above.
        if (main.pttGui && clear) {
            emit moxChacked(0, true);
            emit moxEnable(0, false);
        }
    } else if (r.pttGui && allClearBut(t, {s, Source::Gui})) {
        emit moxChacked(uint(t), true);
        emit moxEnable(uint(t), false);
    }
}

// The same two cases for the global sources: joining CW-only break-in refreshes the CW state, and
// joining a transmission held by the GUI alone disables the button.
void TrxControl::joinGlobalSource(int t, Source s)
{
    const TrxState& r = trx(t);
    if (r.ssbCwMode && r.breakIn && m_pttCw && allClearBut(t, {s, Source::Cw})) {
        updateCwState();
        if (s == Source::Pb)
            return;
    }
    if (r.pttGui && allClearBut(t, {s, Source::Gui})) {
        emit moxChacked(uint(t), true);
        emit moxEnable(uint(t), false);
    }
}

// ---- return to receive ----

void TrxControl::beginTxToRx()
{
    const int m = moxTranceiver();
    // m is -1 when a tone is being released, and transceiver 0 then supplies the modulation. In CW
    // the return happens at once, with neither ramp nor delay.
    if (m_dsp->modulation(unsigned(std::max(m, 0))) == Modulation::CW) {
        timeoutTxToRx();
        return;
    }
    // The transmit gain ramps down only when nothing holds the transmission any more.
    if (m < 0 || allClearBut(m, {}))
        m_dsp->onVoxTimeout();
    // The wait lies between the start of the ramp and the switch to receive. With a delay of 0 the
    // switch happens inside this call.
    if (m_txToRxDelay > 0)
        emit startTimeout();
    else
        timeoutTxToRx();
}

void TrxControl::onStopTimeout()
{
    // Nothing cancels this shot, which is why timeoutTxToRx checks the requests afresh when it
    // runs.
    QTimer::singleShot(int(m_txToRxDelay), this, &TrxControl::timeoutTxToRx);
}

// Settles things from the flags as they stand now. It ends a tone whose toneGui is released, keeps
// a transmission that still has a holder and ends one that has none. With nothing to end it only
// refreshes the derived states and releases the key.
void TrxControl::timeoutTxToRx()
{
    // Dropping the flag keeps a later call from opening the window a second time for the same CW
    // transmission.
    if (m_txFromCw) {
        m_rxFromCwTimer.restart();
        m_txFromCw = false;
    }
    const uint count = m_tranceiverCount.load();
    const int m = moxTranceiver();
    if (m < 0) {
        const int t = toneTranceiver();
        if (t >= 0 && !trx(t).toneGui) {
            emit toneChacked(uint(t), false);
            emit moxEnable(uint(t), true);
            for (uint i = 0; i < count; ++i)
                emit trxLock(i, false);
            // Cleared before the updates below, or updateCwState would still take its tone case
            // and keep CW and break-in off.
            for (auto& r : m_trx)
                r->toneActive.store(false);
            m_dsp->setTxToneMode(false);
            m_dsp->setTx(false, false);
            monitorToneClear();
            emit tone(false);
        }
    } else if (!allClearBut(m, {})) {
        // Example: the GUI is held and the foot switch joins, which disables the button. Releasing
        // the foot switch leads here: the button is enabled and transmission goes on. Releasing
        // the GUI then takes the last branch and ends it.
        if (onlyRequest(m, Source::Gui)) {
            monitorToneClear();
            emit moxEnable(uint(m), true);
        }
    } else {
        emit moxChacked(uint(m), false);
        emit moxEnable(uint(m), true);
        for (uint i = 0; i < count; ++i)
            emit trxLock(i, false);
        // With no mox left, the updates below take their receive case: VAC goes off and the
        // frequency follows transceiver 0 again.
        for (auto& r : m_trx)
            r->mox.store(false);
        m_dsp->setTx(false, false);
        monitorModeUpdate(0);
        monitorToneClear();
        emit mox(false);
    }
    updateVacState();
    updateCwState();
    updateTxFreqState();
    // Done on each pass, even when another request keeps the transmission going, so the sink is
    // not left with a closed key or paddle contact.
    sinkKey(false);
    sinkPaddle(false, false);
}

// ---- tone ----

void TrxControl::setTone_GUI(uint transmitter, bool state)
{
    // Tone and normal transmission exclude each other: this refuses while a mox is set, and the
    // push-to-talk setters refuse while a tone is active.
    if (transmitter >= m_tranceiverCount.load() || transmitter >= kMaxTransceivers || moxTranceiver() >= 0
        || !m_trxEnableControl->isTxAllowed(transmitter))
        return;
    TrxState& r = trx(int(transmitter));
    if (r.toneGui == state)
        return;
    r.toneGui = state;
    if (!state) {
        // No mox is set here, so timeoutTxToRx takes its tone case, where the cleared toneGui lets
        // the tone end. If toneGui is set again during the delay, the tone is kept.
        beginTxToRx();
        return;
    }
    const int t = toneTranceiver();
    if (t >= 0 && t != int(transmitter))
        return;
    const uint count = m_tranceiverCount.load();
    for (uint i = 0; i < count; ++i)
        if (i != transmitter)
            emit trxLock(i, true);
    // Set before the updates: updateCwState switches CW and break-in off for a tone, and
    // updateToneFreqState finds the transceiver by this flag.
    r.toneActive.store(true);
    updateCwState();
    updateToneFreqState();
    m_dsp->setTxReceiver(transmitter);
    m_dsp->setTx(true, false);
    m_dsp->setTxToneMode(true);
    m_monControl->setTone(true);
    emit tone(true);
}

// ---- paddle and keys ----

void TrxControl::sinkKey(bool key)
{
    // The pointer is loaded once, so the test and the call use the same sink. With no sink set the
    // key state is dropped.
    if (CwControlAbstract* sink = m_keySink.load())
        sink->setKeyer(key);
}

void TrxControl::sinkPaddle(bool dash, bool dot)
{
    if (CwControlAbstract* sink = m_keySink.load())
        sink->setKeyer(dash, dot);
}

// Both contacts are remembered because keyerProg carries the pair: a dash pressed while the dot is
// held sends true for both. This path only emits the signal and does not drive the key sink.
void TrxControl::setDash(bool state)
{
    if (m_dash == state || toneTranceiver() >= 0)
        return;
    m_dash = state;
    const int m = moxTranceiver();
    emit keyerProg(uint(m >= 0 ? m : 0), m_dash, m_dot);
}

void TrxControl::setDot(bool state)
{
    if (m_dot == state || toneTranceiver() >= 0)
        return;
    m_dot = state;
    const int m = moxTranceiver();
    emit keyerProg(uint(m >= 0 ? m : 0), m_dash, m_dot);
}

// Keys for transceiver 0: the signal carries index 0 whatever transmitter says, and the argument
// only selects the record whose keyDown is stored.
void TrxControl::setKeyer_SecondaryKey(uint transmitter, bool key)
{
    const int m = moxTranceiver();
    if ((m >= 0 && m != 0) || toneTranceiver() >= 0 || transmitter >= kMaxTransceivers)
        return;
    trx(int(transmitter)).keyDown.store(key);
    sinkKey(key);
    emit keyerProg(0, key);
}

void TrxControl::setKeyer_SecondaryKey(uint transmitter, bool dash, bool dot)
{
    const int m = moxTranceiver();
    if ((m >= 0 && m != 0) || toneTranceiver() >= 0 || transmitter >= kMaxTransceivers)
        return;
    sinkPaddle(dash, dot);
    emit keyerProg(0, dash, dot);
}

// In receive only transceiver 0 can key; during a transmission only the transmitting one reaches
// the sink. With transceiver 1 on the air, a key from 0 still emits keyerProg(0, key) but leaves
// the sink alone. keyDown is stored before these checks, so a release is recorded too.
void TrxControl::keyerFrom(uint t, bool key)
{
    if (toneTranceiver() >= 0 || t >= kMaxTransceivers)
        return;
    trx(int(t)).keyDown.store(key);
    const int m = moxTranceiver();
    if (m < 0 && t != 0)
        return;
    if (m < 0 || int(t) == m)
        sinkKey(key);
    emit keyerProg(t, key);
}

// The paddle form follows the same routing but leaves keyDown alone, so paddle contacts do not
// block setPtt_CW.
void TrxControl::keyerFrom(uint t, bool dash, bool dot)
{
    if (toneTranceiver() >= 0 || t >= kMaxTransceivers)
        return;
    const int m = moxTranceiver();
    if (m < 0 && t != 0)
        return;
    if (m < 0 || int(t) == m)
        sinkPaddle(dash, dot);
    emit keyerProg(t, dash, dot);
}

void TrxControl::setKeyer_SecondaryKey2(uint transmitter, bool key)
{
    keyerFrom(transmitter, key);
}

void TrxControl::setKeyer_SecondaryKey2(uint transmitter, bool dash, bool dot)
{
    keyerFrom(transmitter, dash, dot);
}

void TrxControl::setKeyer_CAT(uint transmitter, bool key)
{
    keyerFrom(transmitter, key);
}

void TrxControl::setKeyer_CAT(uint transmitter, bool dash, bool dot)
{
    keyerFrom(transmitter, dash, dot);
}

// Unlike keyerFrom, this does not record keyDown, and it emits keyerProg in receive for
// transceivers other than 0 as well.
void TrxControl::setKeyer_Velkor(uint transmitter, bool key)
{
    if (toneTranceiver() >= 0)
        return;
    const int m = moxTranceiver();
    if (int(transmitter) == m || (m < 0 && transmitter == 0))
        sinkKey(key);
    emit keyerProg(transmitter, key);
}

void TrxControl::setKeyer_Velkor(uint transmitter, bool dash, bool dot)
{
    if (toneTranceiver() >= 0)
        return;
    const int m = moxTranceiver();
    if (int(transmitter) == m || (m < 0 && transmitter == 0))
        sinkPaddle(dash, dot);
    emit keyerProg(transmitter, dash, dot);
}

// ---- CW, VAC and frequency ----

void TrxControl::setCw(SDR::CwParam& param)
{
    if (param == m_cwParam)
        return;
    m_cwParam = param;
    // Without break-in each new frequency goes out at once. With it, changes wait for the tick
    // unless setTxFrequencyNow or a flush sends them sooner.
    m_freqTimeout.setImmediate(!param.breakIn);
    if (param.breakIn)
        m_freqTimeout.timer().start();
    else
        m_freqTimeout.timer().stop();
    trx(0).breakIn = param.breakIn;
    updateCwState();
    updateTxFreqState();
}

// Works on a copy, so the settings in m_cwParam survive. A tone turns state and breakIn off. In
// receive, state follows ssbCwMode of transceiver 0, while breakIn also needs its breakIn setting
// and permission. In transmit, breakIn holds only while CW is the sole request.
void TrxControl::updateCwState()
{
    const int m = moxTranceiver();
    const int t = toneTranceiver();
    const TrxState& main = trx(0);
    SDR::CwParam p = m_cwParam;
    if (t >= 0) {
        p.state = false;
        p.breakIn = false;
    } else if (m < 0) {
        const bool breakIn = main.ssbCwMode && main.breakIn && isTxAllowed(0);
        p.state = breakIn || main.ssbCwMode;
        p.breakIn = breakIn;
    } else {
        const bool cwOnly = m_pttCw && !trx(m).anyRequest() && !m_pttPb && !m_pttMh31 && !m_pttVox
            && !m_pttSecondaryKey;
        if (trx(m).mode == Modulation::CW)
            p.state = true;
        else
            p.state = main.ssbCwMode && cwOnly;
        p.breakIn = cwOnly;
    }
    m_cwStateSent = p;
    emit cwState(p);

    bool dspCw = false;
    if (m >= 0) {
        const TrxState& r = trx(m);
        // The DSP flag is for CW sent while the mode is LSB or USB; in Modulation::CW it stays
        // false.
        if (r.ssbCwMode && r.breakIn && (r.mode == Modulation::LSB || r.mode == Modulation::USB))
            dspCw = main.mox.load() && !r.anyRequest() && !m_pttPb && !m_pttVox && !m_pttMh31
                && m_cwStateSent.state;
    }
    m_dsp->setCwState(dspCw);
}

void TrxControl::updateVacState()
{
    const int m = moxTranceiver();
    if (m < 0) {
        m_dsp->setVacState(false);
        m_monControl->setVacActive(false);
        return;
    }
    const TrxState& r = trx(m);
    if (!takesVac(r.mode))
        return;
    // COM, COM2 and the secondary key select VAC audio; a GUI, foot switch or VOX request alone
    // does not.
    const bool vac = r.pttCom || r.pttCom2 || m_pttSecondaryKey;
    m_dsp->setVacState(vac);
    m_monControl->setVacActive(vac);
}

// Sends x without waiting for the tick. A changed value goes out once, either inside setFrequency
// or by the flush; an unchanged one that is not pending is repeated only if resend is set.
void TrxControl::setTxFrequencyNow(double x, bool resend)
{
    const bool changed = !FreqTimeout::sameFrequency(x, m_freqTimeout.frequency());
    m_freqTimeout.setFrequency(x); // sent here when immediate, else left pending
    if (m_freqTimeout.pending())
        m_freqTimeout.flush(); // the 40 ms tick then finds nothing left to send
    else if (!changed && resend)
        emit m_freqTimeout.frequencyChanged(m_freqTimeout.frequency());
}

void TrxControl::updateTxFreqState()
{
    const int m = moxTranceiver();
    const double pitch = m_cwParam.pitch;
    if (m >= 0) {
        const TrxState& r = trx(m);
        const double f = m_trxEnableControl->txFreq(uint(m));
        const bool cwOnly = r.ssbCwMode && r.breakIn && !r.anyRequest() && !m_pttPb && !m_pttMh31 && !m_pttVox
            && !m_pttSecondaryKey;
        // In LSB and USB the carrier is shifted by the pitch while m_pttCw is set. With f =
        // 7,030,000 and a pitch of 600, LSB sends 7,029,400 and USB 7,030,600.
        if (cwOnly) {
            if (r.mode == Modulation::CW)
                m_freqTimeout.setFrequency(f);
            else if (r.mode == Modulation::LSB)
                setTxFrequencyNow(m_pttCw ? f - pitch : f, true);
            else if (r.mode == Modulation::USB)
                setTxFrequencyNow(m_pttCw ? f + pitch : f, true);
        } else if (r.mode == Modulation::DIGL) {
            // The two digital offsets act in opposite directions: with both at 1,500 and f =
            // 14,074,000, DIGL gives 14,075,500 and DIGU 14,072,500.
            m_freqTimeout.setFrequency(f + m_digLOffset);
        } else if (r.mode == Modulation::DIGU) {
            m_freqTimeout.setFrequency(f - m_digUOffset);
        } else {
            m_freqTimeout.setFrequency(f);
        }
        return;
    }
    const TrxState& main = trx(0);
    if (!main.ssbCwMode || !main.breakIn)
        return;
    // In receive with break-in the shifted frequency is sent ahead of time, so startCw normally
    // arrives at the same value and just resends it. Here resend is false, so refreshing the state
    // does not repeat the signal.
    const double f = m_trxEnableControl->txFreq(0);
    if (main.mode == Modulation::CW)
        m_freqTimeout.setFrequency(f);
    else if (main.mode == Modulation::LSB)
        setTxFrequencyNow(m_cwParam.breakIn ? f - pitch : f, false);
    else if (main.mode == Modulation::USB)
        setTxFrequencyNow(m_cwParam.breakIn ? f + pitch : f, false);
}

void TrxControl::updateToneFreqState()
{
    const int t = toneTranceiver();
    double x = 0.0;
    // The tone uses the receive frequency of channel 1 in split and of channel 0 otherwise, plus
    // the downConverter value for that channel. Any other index, including -1 for no tone, gives
    // 0.0.
    if (t == 0 || t == 1) {
        const uint channel = m_trxEnableControl->split(uint(t)) ? 1 : 0;
        x = m_trxEnableControl->rxFreq(uint(t), channel) + m_trxEnableControl->downConverter(uint(t), channel);
    }
    m_freqTimeout.setFrequency(x);
}

// ---- settings ----

void TrxControl::setReceivers(uint value)
{
    // A count above the maximum is ignored and the old one stays, whereas setTimeoutTxToRx cuts a
    // too large delay down to its limit.
    if (value <= kMaxTransceivers)
        m_tranceiverCount.store(value);
}

void TrxControl::setTimeoutTxToRx(uint ms)
{
    m_txToRxDelay = std::min<quint32>(ms, kMaxTxToRxDelayMs);
}

bool TrxControl::rxFromCW() const
{
    // The timer is not valid until a CW transmission has ended. After that, 30 ms gives true and
    // 50 ms already gives false.
    return m_rxFromCwTimer.isValid() && m_rxFromCwTimer.elapsed() < kRxFromCwMs;
}

int TrxControl::currentTranceiver() const
{
    const int m = moxTranceiver();
    return m >= 0 ? m : toneTranceiver();
}

void TrxControl::setDigLOffset(int value)
{
    if (double(value) == m_digLOffset)
        return;
    m_digLOffset = value;
    updateCwState();
    updateTxFreqState();
}

void TrxControl::setDigUOffset(int value)
{
    if (double(value) == m_digUOffset)
        return;
    m_digUOffset = value;
    updateCwState();
    updateTxFreqState();
}

void TrxControl::setVoxAvalible(bool state)
{
    if (!state) {
        // Must run before the flags below are cleared, because setPtt_VOX ignores calls once no
        // transceiver has VOX. It only starts the hang time, so a VOX transmission outlasts this
        // call and ends in voxTimeout, which does not test voxAvalible.
        setPtt_VOX(false);
        timeoutTxToRx();
    }
    for (uint i = 0; i < kMaxTransceivers; ++i)
        setVoxAvalible(i, state);
}

void TrxControl::setVoxAvalible(uint tranceiver, bool state)
{
    if (tranceiver >= kMaxTransceivers || trx(int(tranceiver)).voxAvalible == state)
        return;
    trx(int(tranceiver)).voxAvalible = state;
    emit voxEnabled(tranceiver, state);
}

bool TrxControl::voxAvalible() const
{
    const int count = int(std::min<uint>(m_tranceiverCount.load(), kMaxTransceivers));
    for (int t = 0; t < count; ++t)
        if (trx(t).voxAvalible)
            return true;
    return false;
}

bool TrxControl::voxAvalible(uint tranceiver) const
{
    return tranceiver < kMaxTransceivers && trx(int(tranceiver)).voxAvalible;
}

void TrxControl::setVoxTimeout(int ms)
{
    m_voxTimer.setInterval(ms);
}

void TrxControl::setModulation(uint tranceiver, Modulation mode)
{
    if (tranceiver >= kMaxTransceivers || trx(int(tranceiver)).mode == quint32(mode))
        return;
    TrxState& r = trx(int(tranceiver));
    r.mode = quint32(mode);
    // Relies on the numeric order of Modulation: every value from LSB up to CW counts, so
    // inserting or moving a mode there changes who can use break-in.
    r.ssbCwMode = mode >= Modulation::LSB && mode <= Modulation::CW;
    updateVacState();
    updateCwState();
    updateTxFreqState();
}

// ---- start, stop and forced receive ----

void TrxControl::clearRecords()
{
    // Clears requests and activity only. The mode, ssbCwMode, breakIn and voxAvalible are settings
    // and survive a start, a stop and a forced receive.
    for (auto& r : m_trx) {
        r->toneGui = r->pttGui = r->pttCom = r->pttCom2 = r->pttVelkor = r->pttFootSw = r->pttAny = false;
        r->keyDown.store(false);
        r->mox.store(false);
        r->toneActive.store(false);
    }
}

// Start and stop both begin from a state without requests, and the updates then work out the
// receive state. Only a stop also signals a released key and paddle for transceiver 0.
void TrxControl::setStart(bool state)
{
    m_pttPb = m_pttMh31 = m_pttCw = m_pttVox = m_pttSecondaryKey = false;
    m_dash = m_dot = false;
    clearRecords();
    updateCwState();
    updateTxFreqState();
    if (!state) {
        emit keyerProg(0, false);
        emit keyerProg(0, false, false);
    }
}

void TrxControl::forceToRx()
{
    const uint count = m_tranceiverCount.load();
    // Forced receive also brings the DSP host back to receive and unlocks the other transceivers:
    // with the records cleared, timeoutTxToRx finds no transmission left to end.
    auto toReceive = [this, count](bool wasTone) {
        clearRecords();
        for (uint i = 0; i < count; ++i)
            emit trxLock(i, false);
        if (wasTone)
            m_dsp->setTxToneMode(false);
        m_dsp->setTx(false, false);
        monitorToneClear();
        timeoutTxToRx();
    };
    if (moxTranceiver() >= 0) {
        toReceive(false);
        emit mox(false);
    }
    // The pass above also clears toneActive, so one call does not normally go through both
    // branches.
    if (toneTranceiver() >= 0) {
        toReceive(true);
        emit tone(false);
    }
}
