/*
 * Puts the rig-control server behind plain calls that take a rig number, and turns its events into
 * typed signals. Reads and writes of a rig go through rigOf, which yields null until the
 * constructor has set ok; reads then return 0, false or PM_UNKNOWN and writes do nothing. A
 * parameter event brings only a rig number and a bit mask, so changeRigParam reads the current
 * values from the rig before it emits.
 */
#include "OmniRig_p.h"

using namespace vtr::omnirig;

OmniRig_p::OmniRig_p()
{
    server = createServer(QStringLiteral("OmniRig.OmniRigX"));
    // The chain stops at the first object that cannot be had. ok then stays false and no event is
    // connected, but server and some rig pointers may already be set, so test ok or use rigOf
    // rather than the pointers.
    if (!server || !(rig1 = server->rig1()) || !(portBits1 = rig1->portBits()) || !(rig2 = server->rig2())
        || !(portBits2 = rig2->portBits()))
        return;
    ok = true;
    connect(server.get(), &Server::visibleChange, this, &OmniRig_p::changeVisibleOptions);
    connect(server.get(), &Server::rigTypeChange, this, &OmniRig_p::changeRigType);
    connect(server.get(), &Server::paramsChange, this, &OmniRig_p::changeRigParam);
    connect(server.get(), &Server::statusChange, this, &OmniRig_p::changeStatus);
}

OmniRig_p::~OmniRig_p() = default;

Rig* OmniRig_p::rigOf(int n) const
{
    if (!ok)
        return nullptr;
    return n == 1 ? rig1 : rig2;
}

int OmniRig_p::status(int n)
{
    Rig* r = rigOf(n);
    return r ? r->status() : 0;
}

bool OmniRig_p::isParamWriteable(int n, int bits)
{
    Rig* r = rigOf(n);
    return r && r->isParamWriteable(bits);
}

int OmniRig_p::freq(int n)
{
    Rig* r = rigOf(n);
    return r ? r->freq() : 0;
}

int OmniRig_p::freqA(int n)
{
    Rig* r = rigOf(n);
    return r ? r->freqA() : 0;
}

int OmniRig_p::freqB(int n)
{
    Rig* r = rigOf(n);
    return r ? r->freqB() : 0;
}

bool OmniRig_p::rit(int n)
{
    Rig* r = rigOf(n);
    // Only an exact PM_RITON counts as on; any other value reads as off. xit, split and tx follow
    // the same rule.
    return r && r->rit() == PM_RITON;
}

bool OmniRig_p::xit(int n)
{
    Rig* r = rigOf(n);
    return r && r->xit() == PM_XITON;
}

int OmniRig_p::mode(int n)
{
    Rig* r = rigOf(n);
    return r ? r->mode() : int(PM_UNKNOWN);
}

bool OmniRig_p::split(int n)
{
    Rig* r = rigOf(n);
    return r && r->split() == PM_SPLITON;
}

bool OmniRig_p::tx(int n)
{
    Rig* r = rigOf(n);
    return r && r->tx() == PM_TX;
}

void OmniRig_p::setFreq(int n, int hz)
{
    if (Rig* r = rigOf(n))
        r->setFreq(hz);
}

void OmniRig_p::setFreqA(int n, int hz)
{
    if (Rig* r = rigOf(n))
        r->setFreqA(hz);
}

void OmniRig_p::setFreqB(int n, int hz)
{
    if (Rig* r = rigOf(n))
        r->setFreqB(hz);
}

void OmniRig_p::setRit(int n, bool on)
{
    if (Rig* r = rigOf(n))
        r->setRit(on ? PM_RITON : PM_RITOFF);
}

void OmniRig_p::setXit(int n, bool on)
{
    if (Rig* r = rigOf(n))
        r->setXit(on ? PM_XITON : PM_XITOFF);
}

void OmniRig_p::setMode(int n, int bits)
{
    if (Rig* r = rigOf(n))
        r->setMode(bits);
}

void OmniRig_p::setSplit(int n, bool on)
{
    Rig* r = rigOf(n);
    if (!r)
        return;
    // The rig's split switch is preferred. Without it split is expressed by the VFO pair, AB for
    // on and AA for off, and a rig that can set neither is left alone.
    if (r->isParamWriteable(PM_SPLITON))
        r->setSplit(on ? PM_SPLITON : PM_SPLITOFF);
    else if (r->isParamWriteable(vfoPairBits))
        r->setVfo(on ? PM_VFOAB : PM_VFOAA);
}

void OmniRig_p::setTx(int n, bool on)
{
    if (Rig* r = rigOf(n))
        r->setTx(on ? PM_TX : PM_RX);
}

QString OmniRig_p::statusText(int status)
{
    switch (status) {
    case ST_NOTCONFIGURED: return QStringLiteral("not configured");
    case ST_DISABLED: return QStringLiteral("disable");
    case ST_PORTBUSY: return QStringLiteral("port busy");
    case ST_NOTRESPONDING: return QStringLiteral("not responding");
    case ST_ONLINE: return QStringLiteral("online");
    default: return QStringLiteral("unknown");
    }
}

bool OmniRig_p::dialogVisible() { return ok && server->dialogVisible(); }

void OmniRig_p::setDialogVisible(bool visible)
{
    if (ok)
        server->setDialogVisible(visible);
}

void OmniRig_p::changeVisibleOptions() { emit visibleChanged(dialogVisible()); }

void OmniRig_p::changeRigType(int rig)
{
    if (Rig* r = rigOf(rig))
        emit typeChanged(idOf(rig), r->rigType());
}

// Unlike the type, the status is sent even when rigOf gives null; status() then supplies 0. A rig
// number other than 1 is reported as RIG2.
void OmniRig_p::changeStatus(int rig) { emit statusChanged(idOf(rig), statusText(status(rig))); }

void OmniRig_p::changeRigParam(int rig, int param)
{
    Rig* r = rigOf(rig);
    if (!r)
        return;
    const RigId id = idOf(rig);
    // One event may carry several bits, so the tests are independent and not an else chain:
    // PM_FREQA | PM_TX emits freqAChanged and then trxChanged.
    if (param & PM_FREQ)
        emit freqChanged(id, freq(rig));
    if (param & PM_FREQA)
        emit freqAChanged(id, freqA(rig));
    if (param & PM_FREQB)
        emit freqBChanged(id, freqB(rig));
    if (param & (PM_RITON | PM_RITOFF))
        emit ritChanged(id, this->rit(rig));
    if (param & PM_RITOFFSET)
        emit ritOffsetChanged(id, r->ritOffset());
    if (param & PM_RIT0)
        emit ritResetChanged(id);
    if (param & (PM_CW_U | PM_CW_L | PM_SSB_U | PM_SSB_L | PM_DIG_U | PM_DIG_L | PM_AM | PM_FM))
        emit modeChanged(id, RigParamX(mode(rig)));
    // The pairs AA and BB lead to a fresh look at split, while AB and BA are reported as the
    // sub-receiver state below.
    if (param & (PM_VFOAA | PM_VFOBB | PM_SPLITON | PM_SPLITOFF))
        emit splitChanged(id, split(rig));
    if (param & (PM_VFOAB | PM_VFOBA))
        emit subRxChanged(id, (r->vfo() & (PM_VFOAB | PM_VFOBA)) != 0);
    if (param & (PM_XITON | PM_XITOFF))
        emit xitChanged(id, xit(rig));
    if (param & (PM_RX | PM_TX))
        emit trxChanged(id, tx(rig));
}
