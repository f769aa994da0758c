/*
 * Keeps one wanted state for two rigs and reconciles it with the hardware in both directions. The
 * setters only store a value and raise its bit in known; the poll later compares each known value
 * with what the worker reads back and writes the differences. Reports from the worker take the
 * opposite path: they overwrite the same wanted state, so that the next poll does not push an old
 * value back, and leave as signals. lastWrite ties the two directions together, because a write
 * opens a short window in which accepts() drops reports as echoes.
 */
#include "OmniRig.h"

#include "Clock.h"

#include <QDebug>
#include <QTimerEvent>

#include <cmath>

namespace {

qint64 nowMs() { return vtr::currentClock().monotonicMs(); }

} // namespace

OmniRig::OmniRig(QObject* parent) : QObject(parent), lastWrite(nowMs()) {}

OmniRig::~OmniRig()
{
    pollTimer.stop();
    delete worker;
}

bool OmniRig::wantedHz(double hz, int& out)
{
    // The range is tested before the cast because converting a double that int cannot hold is
    // undefined. 2147483647.9 still passes and becomes 2147483647, while -0.5 is refused although
    // it would truncate to 0. On refusal out keeps its old value.
    if (!std::isfinite(hz) || hz < 0 || hz >= 2147483648.0)
        return false;
    out = int(hz);
    return true;
}

void OmniRig::setTarget(uint r, uint channel, double hz)
{
    if (r < 2 && channel < 2) {
        // The value is stored as given. A negative or NaN target is refused later by wantedHz in
        // pollRig, which then writes nothing for that VFO.
        target[r][channel] = hz;
        known[r] |= channel == 0 ? KnownVfoA : KnownVfoB;
    }
}

void OmniRig::setWantedMode(uint r, int rigMode)
{
    if (r < 2) {
        mode[r] = rigMode;
        // Without a worker this stores PM_UNKNOWN, which pollRig replaces once a worker exists.
        // The + 1 turns the array index into the rig number.
        modeBits[r] = modeToBits(int(r) + 1, rigMode);
        known[r] |= KnownMode;
    }
}

void OmniRig::setWantedRit(uint r, bool on)
{
    if (r < 2) {
        rit[r] = on;
        known[r] |= KnownRit;
    }
}

void OmniRig::setWantedXit(uint r, bool on)
{
    if (r < 2) {
        xit[r] = on;
        known[r] |= KnownXit;
    }
}

void OmniRig::setWantedSplit(uint r, bool on)
{
    if (r < 2) {
        split[r] = on;
        known[r] |= KnownSplit;
    }
}

void OmniRig::setWantedTx(uint r, bool on)
{
    if (r < 2) {
        tx[r] = on;
        known[r] |= KnownTx;
    }
}

void OmniRig::setEnable(bool on)
{
    // A repeated call changes nothing, so a server that failed to load is tried again only after
    // switching off and on.
    if (on == enabled)
        return;
    enabled = on;
    if (on) {
        OmniRig_p* previous = worker;
        worker = new OmniRig_p;
        delete previous;
        // On failure the connections and the poll timer are skipped. enabled stays true and the
        // worker stays with ok false, so ready() answers false.
        if (!worker->ok) {
            qDebug().noquote() << Q_FUNC_INFO << __LINE__ << "Can't load OmniRig!";
            return;
        }
        // These connections end with the worker: deleting it drops them, so switching on again
        // does not deliver a report twice.
        connect(worker, &OmniRig_p::visibleChanged, this, &OmniRig::visibleChanged);
        connect(worker, &OmniRig_p::statusChanged, this, &OmniRig::changedStatus);
        connect(worker, &OmniRig_p::typeChanged, this, &OmniRig::changedType);
        connect(worker, &OmniRig_p::freqChanged, this, &OmniRig::changedFreq);
        connect(worker, &OmniRig_p::freqAChanged, this, &OmniRig::changedFreqA);
        connect(worker, &OmniRig_p::freqBChanged, this, &OmniRig::changedFreqB);
        connect(worker, &OmniRig_p::ritChanged, this, &OmniRig::changedRit);
        connect(worker, &OmniRig_p::xitChanged, this, &OmniRig::changedXit);
        connect(worker, &OmniRig_p::splitChanged, this, &OmniRig::changedSplit);
        connect(worker, &OmniRig_p::modeChanged, this, &OmniRig::changedMode);
        connect(worker, &OmniRig_p::trxChanged, this, &OmniRig::changedTrx);
        connect(worker, &OmniRig_p::ritOffsetChanged, this, &OmniRig::changedRitOffset);
        connect(worker, &OmniRig_p::ritResetChanged, this, &OmniRig::changedRitReset);
    } else {
        delete worker;
        worker = nullptr;
    }
    if (enabled)
        pollTimer.start(pollMs, this);
    else
        pollTimer.stop();
}

void OmniRig::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == pollTimer.timerId())
        poll();
    else
        QObject::timerEvent(event);
}

void OmniRig::poll()
{
    if (!worker)
        return;
    // Rig 2 is written only while secondRig is set, the same flag that admits its reports.
    pollRig(1);
    if (secondRig)
        pollRig(2);
}

void OmniRig::wrote() { lastWrite = nowMs(); }

// Brings rig n (1 or 2) to the wanted state held at index n - 1. Each step writes only when the
// value is known and the rig reads differently, so a rig that agrees gets no writes and its echo
// window stays closed. A setting the rig did not take up still differs at the next poll and is
// written again.
void OmniRig::pollRig(int n)
{
    using P = OmniRig_p;
    // A rig that is not online is skipped as a whole. Its known bits stay set, so the state is
    // written once it comes online.
    if (!worker->ok || worker->status(n) != P::ST_ONLINE)
        return;
    const int r = n - 1;
    const int has = known[r];
    // Receive goes first and transmit last: a rig ignores or undoes split and frequency changes
    // while it transmits.
    const bool txDiffers = (has & KnownTx) && worker->isParamWriteable(n, P::PM_TX) && worker->tx(n) != tx[r];
    if (txDiffers && !tx[r]) {
        worker->setTx(n, false);
        wrote();
    }
    // wantA and wantB count only while haveA and haveB are true. Truncating before the comparison
    // lets the write settle: a target of 7100000.7 becomes 7100000, which the rig can read back
    // exactly.
    int wantA = 0, wantB = 0;
    const bool haveA = (has & KnownVfoA) && wantedHz(target[r][0], wantA);
    const bool haveB = (has & KnownVfoB) && wantedHz(target[r][1], wantB);

    // VFO A: "FreqA" where the rig has it, else the single "Freq" while not split.
    if (worker->isParamWriteable(n, P::PM_FREQA)) {
        if (haveA && worker->freqA(n) != wantA) {
            worker->setFreqA(n, wantA);
            wrote();
        }
    } else if (!split[r] && haveA && worker->freq(n) != wantA) {
        worker->setFreq(n, wantA);
        wrote();
    }
    // VFO B: "FreqB" where the rig has it; a rig with only "Freq" follows VFO A in split too.
    if (worker->isParamWriteable(n, P::PM_FREQB)) {
        if (haveB && worker->freqB(n) != wantB) {
            worker->setFreqB(n, wantB);
            wrote();
        }
    } else if (split[r] && haveA && worker->freq(n) != wantA) {
        worker->setFreq(n, wantA);
        wrote();
    }
    if ((has & KnownSplit) && worker->isParamWriteable(n, P::vfoPairBits) && worker->split(n) != split[r]) {
        worker->setSplit(n, split[r]);
        wrote();
    }
    // Bits chosen while no worker was there say nothing: choose them for this rig now.
    if ((has & KnownMode) && modeBits[r] == P::PM_UNKNOWN)
        modeBits[r] = modeToBits(n, mode[r]);
    // The comparison uses the stored bits, not a fresh choice by modeToBits. After the rig has
    // reported PM_CW_L they hold just that, so it is not pushed to PM_CW_U merely because CW would
    // be asked for that way.
    if ((has & KnownMode) && worker->mode(n) != modeBits[r]) {
        worker->setMode(n, modeToBits(n, mode[r]));
        wrote();
    }
    if ((has & KnownRit) && worker->isParamWriteable(n, P::PM_RITON) && worker->rit(n) != rit[r]) {
        worker->setRit(n, rit[r]);
        wrote();
    }
    if ((has & KnownXit) && worker->isParamWriteable(n, P::PM_XITON) && worker->xit(n) != xit[r]) {
        worker->setXit(n, xit[r]);
        wrote();
    }
    if (txDiffers && tx[r]) {
        worker->setTx(n, true);
        wrote();
    }
}

// Needs the worker because CW and the digital modes depend on what the rig can set: CW falls back
// from the upper to the lower sideband, DIGL to LSB and DIGU to USB.
int OmniRig::modeToBits(int n, int m)
{
    using P = OmniRig_p;
    if (!worker)
        return P::PM_UNKNOWN;
    switch (m) {
    case LSB: return P::PM_SSB_L;
    case USB: return P::PM_SSB_U;
    case CW: return worker->isParamWriteable(n, P::PM_CW_U) ? P::PM_CW_U : P::PM_CW_L;
    case NFM:
    case WFM: return P::PM_FM;
    case DIGL: return worker->isParamWriteable(n, P::PM_DIG_L) ? P::PM_DIG_L : P::PM_SSB_L;
    case DIGU: return worker->isParamWriteable(n, P::PM_DIG_U) ? P::PM_DIG_U : P::PM_SSB_U;
    // SAM, DSB, SPEC and DRM have no case of their own and are asked for as AM.
    default: return P::PM_AM;
    }
}

// The first match wins if several bits are set, and bits without a mode give AM. A round trip
// loses detail: WFM is asked for as PM_FM, which reads back as NFM.
int OmniRig::modeOfBits(int bits)
{
    using P = OmniRig_p;
    if (bits & P::PM_AM)
        return AM;
    if (bits & P::PM_SSB_L)
        return LSB;
    if (bits & P::PM_SSB_U)
        return USB;
    if (bits & P::PM_DIG_L)
        return DIGL;
    if (bits & P::PM_DIG_U)
        return DIGU;
    if (bits & P::PM_FM)
        return NFM;
    if (bits & (P::PM_CW_U | P::PM_CW_L))
        return CW;
    return AM;
}

bool OmniRig::accepts(OmniRig_p::RigId rig) const
{
    // With a write at 1000 ms, a report at 1030 is still dropped and one at 1031 passes. The
    // worker test also protects the slots, which use worker right after this call.
    return worker && enabled && nowMs() - lastWrite > echoMs && admitted(rig);
}

void OmniRig::changedStatus(OmniRig_p::RigId rig, QString status)
{
    // The poll never writes a status, so there is no echo to wait out and the time test is left
    // out.
    if (enabled && admitted(rig))
        emit statusChanged(indexOf(rig), status);
}

void OmniRig::changedType(OmniRig_p::RigId, QString) {}

void OmniRig::changedFreq(OmniRig_p::RigId rig, int value)
{
    // A rig with a writable "FreqA" is followed through changedFreqA instead, so one tuning step
    // is not reported twice.
    if (!accepts(rig) || worker->isParamWriteable(rig, OmniRig_p::PM_FREQA))
        return;
    const uint r = indexOf(rig);
    setTarget(r, 0, value);
    emit vfoChanged(r, 0, value);
}

void OmniRig::changedFreqA(OmniRig_p::RigId rig, int value)
{
    if (!accepts(rig) || !worker->isParamWriteable(rig, OmniRig_p::PM_FREQA))
        return;
    const uint r = indexOf(rig);
    int want = 0;
    // A report equal to the truncated target brings nothing new. Returning here keeps the
    // fraction: with a target of 7100000.7 a report of 7100000 leaves the target as it is.
    if ((known[r] & KnownVfoA) && wantedHz(target[r][0], want) && want == value)
        return;
    setTarget(r, 0, value);
    emit vfoChanged(r, 0, value);
}

void OmniRig::changedFreqB(OmniRig_p::RigId rig, int value)
{
    if (!accepts(rig) || !worker->isParamWriteable(rig, OmniRig_p::PM_FREQB))
        return;
    const uint r = indexOf(rig);
    int want = 0;
    if ((known[r] & KnownVfoB) && wantedHz(target[r][1], want) && want == value)
        return;
    setTarget(r, 1, value);
    emit vfoChanged(r, 1, value);
}

void OmniRig::changedRit(OmniRig_p::RigId rig, bool enable)
{
    if (!accepts(rig) || !worker->isParamWriteable(rig, OmniRig_p::PM_RITON))
        return;
    // Stored as wanted, or the next poll would switch the rig back.
    setWantedRit(indexOf(rig), enable);
    emit ritChanged(indexOf(rig), enable);
}

void OmniRig::changedXit(OmniRig_p::RigId rig, bool enable)
{
    if (!accepts(rig) || !worker->isParamWriteable(rig, OmniRig_p::PM_XITON))
        return;
    setWantedXit(indexOf(rig), enable);
    emit xitChanged(indexOf(rig), enable);
}

void OmniRig::changedSplit(OmniRig_p::RigId rig, bool enable)
{
    const uint r = indexOf(rig);
    // A report that repeats the known split state is dropped. The first one passes even when it
    // says off, because KnownSplit is still clear.
    if (!accepts(rig) || !worker->ok || !worker->isParamWriteable(rig, OmniRig_p::vfoPairBits)
        || ((known[r] & KnownSplit) && split[r] == enable))
        return;
    setWantedSplit(r, enable);
    emit splitChanged(r, enable);
}

void OmniRig::changedSubRx(OmniRig_p::RigId, bool) {}

void OmniRig::changedMode(OmniRig_p::RigId rig, OmniRig_p::RigParamX param)
{
    if (!accepts(rig))
        return;
    const uint r = indexOf(rig);
    // The reported bits are kept unconverted, since pollRig compares them with the rig's own
    // reading.
    modeBits[r] = param;
    mode[r] = modeOfBits(param);
    known[r] |= KnownMode;
    emit modeChanged(r, uint(mode[r]));
}

void OmniRig::changedTrx(OmniRig_p::RigId rig, bool enable)
{
    if (!accepts(rig))
        return;
    // Transmit keyed at the rig becomes the wanted state too; otherwise the next poll would switch
    // the rig back to receive.
    setWantedTx(indexOf(rig), enable);
    emit trxChanged(indexOf(rig), enable);
}

void OmniRig::changedRitOffset(OmniRig_p::RigId, int) {}

void OmniRig::changedRitReset(OmniRig_p::RigId rig)
{
    // A reset means an offset of 0. No offset is kept in the wanted state, so there is only the
    // signal to send.
    if (accepts(rig))
        emit ritOffsetChanged(indexOf(rig), 0);
}
