/*
 * Keeps up to two rigs and the program's transceivers in step, in both directions. The rig object
 * and the device manager are connected to the same change slots, and each slot asks fromRig()
 * which side is speaking: a rig's report becomes a call on the manager, a program change becomes
 * the rig's wanted state. Indices cross between the sides through mapped(), which exchanges 0 and
 * 1 while the rigs are swapped. setManager() connects the program side and seeds the wanted state;
 * setEnable() switches the link and resets the online bookkeeping.
 */
#include "OmniRigControl.h"

#include "CheckedConnect.h"
#include "DeviceManagerAbstract.h"
#include "OmniRig.h"
#include "SyncModes.h"

#include <algorithm>
#include <utility>

#include <spdlog/spdlog.h>

OmniRigControl::OmniRigControl()
{
    rig = new OmniRig;
    // Registered by name so that these types can travel as arguments of queued signals.
    qRegisterMetaType<OmniRig_p::RigId>("OmniRig_p::RigId");
    qRegisterMetaType<OmniRig_p::RigParamX>("OmniRig_p::RigParamX");

    // Status updates go through changeStatus, which shows them under the mapped receiver.
    CHECKED_CONNECT(rig, SIGNAL(statusChanged(quint32,QString)), this, SLOT(changeStatus(quint32,QString)));
    // SIGNAL and SLOT signatures are matched as text at run time: a changed parameter list still
    // compiles but no longer connects.
    CHECKED_CONNECT(rig, SIGNAL(vfoChanged(quint32,quint32,double)), this, SLOT(changeVfo(quint32,quint32,double)));
    CHECKED_CONNECT(rig, SIGNAL(splitChanged(quint32,bool)), this, SLOT(changeSplit(quint32,bool)));
    CHECKED_CONNECT(rig, SIGNAL(modeChanged(quint32,quint32)), this, SLOT(changeMode(quint32,quint32)));
    CHECKED_CONNECT(rig, SIGNAL(ritChanged(quint32,bool)), this, SLOT(changeRit(quint32,bool)));
    CHECKED_CONNECT(rig, SIGNAL(xitChanged(quint32,bool)), this, SLOT(changeXit(quint32,bool)));
    CHECKED_CONNECT(rig, SIGNAL(trxChanged(quint32,bool)), this, SLOT(changeTx(quint32,bool)));
}

OmniRigControl::~OmniRigControl()
{
    // The guard turns null when the manager is destroyed first, so the releases below cannot reach
    // it through a stale pointer.
    manager = managerGuard;
    releaseRigTx(0);
    releaseRigTx(1);
    delete rig;
}

void OmniRigControl::releaseRigTx(uint tranceiver)
{
    // The flag is set only by a rig's transmit report, so a transmission the operator started
    // without one is left alone.
    if (tranceiver >= 2 || !rigKeyed[tranceiver])
        return;
    // Cleared before setMox(), so a nested call finds nothing left to release.
    rigKeyed[tranceiver] = false;
    if (manager && manager->mox(tranceiver))
        manager->setMox(tranceiver, false);
}

int OmniRigControl::toRigMode(long long modulation) { return vtr::modes::modulationToSyncMode(modulation); }
int OmniRigControl::toModulation(long long rigMode) { return vtr::modes::syncModeToModulation(rigMode); }

void OmniRigControl::setManager(DeviceManagerAbstract* m)
{
    manager = m;
    managerGuard = m;
    if (!manager)
        return;
    CHECKED_CONNECT(manager, SIGNAL(vfoChanged(quint32,quint32,double)), this, SLOT(changeVfo(quint32,quint32,double)));
    CHECKED_CONNECT(manager, SIGNAL(modeChanged(quint32,quint32)), this, SLOT(changeMode(quint32,quint32)));
    CHECKED_CONNECT(manager, SIGNAL(ritChanged(quint32,bool)), this, SLOT(changeRit(quint32,bool)));
    CHECKED_CONNECT(manager, SIGNAL(xitChanged(quint32,bool)), this, SLOT(changeXit(quint32,bool)));
    CHECKED_CONNECT(manager, SIGNAL(ritOffsetChanged(quint32,double)), this, SLOT(changeRitOffset(quint32,double)));
    CHECKED_CONNECT(manager, SIGNAL(splitChanged(quint32,bool)), this, SLOT(changeSplit(quint32,bool)));
    CHECKED_CONNECT(manager, SIGNAL(moxChanged(quint32,bool)), this, SLOT(changeTx(quint32,bool)));
    // The signals report changes only; without this copy the rig side would not know the values
    // the manager already holds.
    seed();
}

void OmniRigControl::seed()
{
    const uint count = std::min(manager->tranceivers(), 2u);
    for (uint t = 0; t < count; ++t) {
        // While swapped, transceiver 0 seeds rig index 1 and transceiver 1 seeds rig index 0.
        const uint r = mapped(t);
        for (uint channel = 0; channel < 2; ++channel) {
            const double hz = manager->vfo(t, channel);
            if (hz > 0) // 0 is the getter's answer for a VFO it does not have
                rig->setTarget(r, channel, hz);
        }
        const int rigMode = toRigMode(manager->mode(t));
        // A program mode without a rig counterpart maps to -1 and leaves the wanted mode as it
        // was.
        if (rigMode >= 0)
            rig->setWantedMode(r, rigMode);
        rig->setWantedRit(r, manager->rit(t));
        rig->setWantedXit(r, manager->xit(t));
        rig->setWantedSplit(r, manager->split(t));
        rig->setWantedTx(r, manager->mox(t));
    }
}

void OmniRigControl::setChannels(uint count)
{
    channels = count;
    rig->secondRig = count >= 2;
}

void OmniRigControl::setVisibleOptions(bool state)
{
    // The worker is used only once the rig object is ready; before that the request is dropped.
    if (rig->ready())
        rig->worker->setDialogVisible(state);
}

void OmniRigControl::setEnable(bool state)
{
    // Read before the call below, which may change it; the rest runs only on a real switch.
    const bool was = rig->enabled;
    rig->setEnable(state);
    if (state == was)
        return;
    if (!state) {
        releaseRigTx(0);
        releaseRigTx(1);
        // Switched off by the operator: nothing is lost.
        rigOnline[0] = rigOnline[1] = false;
        rigLost[0] = rigLost[1] = false;
        // Disconnected before the dialog is hidden, so that hiding it is not passed on as
        // visibleOptionsChanged.
        disconnect(rig, SIGNAL(visibleChanged(bool)), this, SIGNAL(visibleOptionsChanged(bool)));
        setVisibleOptions(false);
        return;
    }
    CHECKED_CONNECT(rig, SIGNAL(visibleChanged(bool)), this, SIGNAL(visibleOptionsChanged(bool)));
    setVisibleOptions(rig->ready() && rig->worker->dialogVisible());
    for (uint receiver = 0; receiver < 2; ++receiver) {
        // The worker numbers rigs from 1. While swapped, receiver 0 asks for rig 2 and stores the
        // answer in rigOnline[1], but the signal carries receiver 0.
        const int status = rig->ready() ? rig->worker->status(int(mapped(receiver)) + 1) : 0;
        // Set directly, not through announceStatus(), so switching on gives no lost or back
        // notice.
        rigOnline[mapped(receiver)] = status == OmniRig_p::ST_ONLINE;
        emit rigStatus(receiver, OmniRig_p::statusText(status));
    }
}

void OmniRigControl::setSwapRigs(bool state)
{
    // A repeated call must stop here: a second exchange would give each rig the other
    // transceiver's state.
    if (state == swapRigs)
        return;
    swapRigs = state;
    // The wanted state belongs to the transceiver: it moves to the other rig with it.
    std::swap(rig->target[0], rig->target[1]);
    std::swap(rig->mode[0], rig->mode[1]);
    std::swap(rig->modeBits[0], rig->modeBits[1]);
    std::swap(rig->rit[0], rig->rit[1]);
    std::swap(rig->xit[0], rig->xit[1]);
    std::swap(rig->split[0], rig->split[1]);
    std::swap(rig->tx[0], rig->tx[1]);
    std::swap(rig->known[0], rig->known[1]);
}

// sender() is set only while a slot runs from a signal; a direct call of a slot therefore counts
// as a program change.
bool OmniRigControl::fromRig() const { return sender() == rig; }

void OmniRigControl::changeStatus(quint32 rigIndex, QString status)
{
    // Any status other than online ends a transmission that this rig started.
    if (status != OmniRig_p::statusText(OmniRig_p::ST_ONLINE))
        releaseRigTx(mapped(rigIndex));
    announceStatus(rigIndex, status);
    emit rigStatus(mapped(rigIndex), status);
}

void OmniRigControl::announceStatus(quint32 rigIndex, const QString& status)
{
    if (rigIndex >= 2)
        return;
    const bool online = status == OmniRig_p::statusText(OmniRig_p::ST_ONLINE);
    // Stores the new state and yields the old one, so a repeated status is no transition and gives
    // no notice.
    const bool wasOnline = std::exchange(rigOnline[rigIndex], online);
    QString text;
    if (wasOnline && !online) {
        rigLost[rigIndex] = true;
        text = tr("OmniRig RX%1: the rig is lost (%2)").arg(rigIndex + 1).arg(status);
        spdlog::warn("{}", text.toStdString());
    } else if (online && rigLost[rigIndex]) {
        // "Back" is announced only after a loss; a rig that comes online for the first time passes
        // silently.
        rigLost[rigIndex] = false;
        text = tr("OmniRig RX%1: the rig is back").arg(rigIndex + 1);
        spdlog::info("{}", text.toStdString());
    }
    if (!text.isEmpty() && manager)
        manager->showStatusNotice(text);
}

void OmniRigControl::changeVfo(quint32 t, quint32 channel, double value)
{
    if (fromRig()) {
        if (!manager)
            return;
        // From a rig, t is a rig index and tp its transceiver. The manager is addressed with tp,
        // but the correction below goes to t, the rig that reported.
        const uint tp = mapped(t);
        if (manager->mox(tp)) {
            // Transmitting: the program keeps its frequency and the rig is set back.
            if (tp < 2 && channel < 2)
                rig->setTarget(t, channel, manager->vfo(tp, channel));
            return;
        }
        manager->setVfo(tp, channel, value);
        return;
    }
    const uint r = mapped(t);
    if (r < 2 && channel < 2)
        rig->setTarget(r, channel, value);
}

void OmniRigControl::changeMode(quint32 t, quint32 index)
{
    if (fromRig()) {
        // The meaning of index depends on the sender: a rig mode from the rig, a program
        // modulation from the manager. Both conversions give -1 for unknown values, which are then
        // ignored.
        const int modulation = toModulation(index);
        if (manager && modulation >= 0)
            manager->setMode(mapped(t), uint(modulation));
        return;
    }
    const uint r = mapped(t);
    const int rigMode = toRigMode(index);
    if (r < 2 && rigMode >= 0)
        rig->setWantedMode(r, rigMode);
}

void OmniRigControl::changeRit(quint32 t, bool state)
{
    // If the manager answers setRit() with its own ritChanged, this slot runs again with the
    // manager as sender and records the value as wanted by the same rig.
    if (fromRig()) {
        if (manager)
            manager->setRit(mapped(t), state);
        return;
    }
    rig->setWantedRit(mapped(t), state);
}

void OmniRigControl::changeXit(quint32 t, bool state)
{
    if (fromRig()) {
        if (manager)
            manager->setXit(mapped(t), state);
        return;
    }
    rig->setWantedXit(mapped(t), state);
}

void OmniRigControl::changeRitOffset(quint32 t, double value)
{
    // The program's RIT offset is not sent to the rig; no rig report arrives here.
    if (fromRig() && manager)
        manager->setRitOffset(mapped(t), value);
}

void OmniRigControl::changeSplit(quint32 t, bool state)
{
    if (fromRig()) {
        if (manager)
            manager->setSplit(mapped(t), state);
        return;
    }
    rig->setWantedSplit(mapped(t), state);
}

void OmniRigControl::changeTx(quint32 t, bool state)
{
    if (fromRig()) {
        if (!manager)
            return;
        // With neither receiveOnly nor txChannels set, the rig's report is dropped.
        if (manager->receiveOnly)
            manager->setMute(mapped(t), state); // no transmitter: mute the receiver instead
        else if (txChannels) {
            const uint tp = mapped(t);
            // Noted before setMox(), so releaseRigTx() can end this transmission if the rig goes
            // away; a report of receive clears the flag.
            if (tp < 2)
                rigKeyed[tp] = state;
            manager->setMox(tp, state);
        }
        return;
    }
    rig->setWantedTx(mapped(t), state);
}
