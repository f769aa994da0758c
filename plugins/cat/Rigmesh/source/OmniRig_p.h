#pragma once

#include "OmniRigServer.h"

#include <QString>
#include <QThread>

#include <memory>

// The plug-in's only contact with the rig-control server. The thread is never started: every
// call runs on the owner's thread and the server's events arrive there.
class OmniRig_p : public QThread
{
    Q_OBJECT

public:
    enum RigId : int { RIG1 = 1, RIG2 = 2 };
    Q_ENUM(RigId)

    enum RigStatusX : int {
        ST_NOTCONFIGURED = vtr::omnirig::ST_NOTCONFIGURED,
        ST_DISABLED = vtr::omnirig::ST_DISABLED,
        ST_PORTBUSY = vtr::omnirig::ST_PORTBUSY,
        ST_NOTRESPONDING = vtr::omnirig::ST_NOTRESPONDING,
        ST_ONLINE = vtr::omnirig::ST_ONLINE,
    };
    Q_ENUM(RigStatusX)

    enum RigParamX : int {
        PM_UNKNOWN = vtr::omnirig::PM_UNKNOWN,
        PM_FREQ = vtr::omnirig::PM_FREQ,
        PM_FREQA = vtr::omnirig::PM_FREQA,
        PM_FREQB = vtr::omnirig::PM_FREQB,
        PM_PITCH = vtr::omnirig::PM_PITCH,
        PM_RITOFFSET = vtr::omnirig::PM_RITOFFSET,
        PM_RIT0 = vtr::omnirig::PM_RIT0,
        PM_VFOAA = vtr::omnirig::PM_VFOAA,
        PM_VFOAB = vtr::omnirig::PM_VFOAB,
        PM_VFOBA = vtr::omnirig::PM_VFOBA,
        PM_VFOBB = vtr::omnirig::PM_VFOBB,
        PM_VFOA = vtr::omnirig::PM_VFOA,
        PM_VFOB = vtr::omnirig::PM_VFOB,
        PM_VFOEQUAL = vtr::omnirig::PM_VFOEQUAL,
        PM_VFOSWAP = vtr::omnirig::PM_VFOSWAP,
        PM_SPLITON = vtr::omnirig::PM_SPLITON,
        PM_SPLITOFF = vtr::omnirig::PM_SPLITOFF,
        PM_RITON = vtr::omnirig::PM_RITON,
        PM_RITOFF = vtr::omnirig::PM_RITOFF,
        PM_XITON = vtr::omnirig::PM_XITON,
        PM_XITOFF = vtr::omnirig::PM_XITOFF,
        PM_RX = vtr::omnirig::PM_RX,
        PM_TX = vtr::omnirig::PM_TX,
        PM_CW_U = vtr::omnirig::PM_CW_U,
        PM_CW_L = vtr::omnirig::PM_CW_L,
        PM_SSB_U = vtr::omnirig::PM_SSB_U,
        PM_SSB_L = vtr::omnirig::PM_SSB_L,
        PM_DIG_U = vtr::omnirig::PM_DIG_U,
        PM_DIG_L = vtr::omnirig::PM_DIG_L,
        PM_AM = vtr::omnirig::PM_AM,
        PM_FM = vtr::omnirig::PM_FM,
    };
    Q_ENUM(RigParamX)

    // The four VFO pair bits: any of them writable means the rig's VFO pair can be chosen.
    static constexpr int vfoPairBits = PM_VFOAA | PM_VFOAB | PM_VFOBA | PM_VFOBB;

    OmniRig_p();
    ~OmniRig_p() override;

    // Set once the server and both rigs with their "PortBits" were obtained.
    bool ok = false;

    int status(int n);
    bool isParamWriteable(int n, int bits);
    int freq(int n);
    int freqA(int n);
    int freqB(int n);
    bool rit(int n);
    bool xit(int n);
    int mode(int n);
    bool split(int n);
    bool tx(int n);
    void setFreq(int n, int hz);
    void setFreqA(int n, int hz);
    void setFreqB(int n, int hz);
    void setRit(int n, bool on);
    void setXit(int n, bool on);
    void setMode(int n, int bits);
    void setSplit(int n, bool on);
    void setTx(int n, bool on);
    static QString statusText(int status);

    // The server's dialog ("DialogVisible", "SetDialogVisible"); false and nothing when not ok.
    bool dialogVisible();
    void setDialogVisible(bool visible);

signals:
    void visibleChanged(bool state);
    void statusChanged(OmniRig_p::RigId rig, QString status);
    void typeChanged(OmniRig_p::RigId rig, QString name);
    void freqChanged(OmniRig_p::RigId rig, int value);
    void freqAChanged(OmniRig_p::RigId rig, int value);
    void freqBChanged(OmniRig_p::RigId rig, int value);
    void ritChanged(OmniRig_p::RigId rig, bool enable);
    void xitChanged(OmniRig_p::RigId rig, bool enable);
    void splitChanged(OmniRig_p::RigId rig, bool enable);
    void subRxChanged(OmniRig_p::RigId rig, bool enable);
    void modeChanged(OmniRig_p::RigId rig, OmniRig_p::RigParamX param);
    void trxChanged(OmniRig_p::RigId rig, bool enable);
    void ritOffsetChanged(OmniRig_p::RigId rig, int value);
    void ritResetChanged(OmniRig_p::RigId rig);

private slots:
    void changeVisibleOptions();
    void changeRigType(int rig);
    void changeRigParam(int rig, int param);
    void changeStatus(int rig);

private:
    // Rig 1 for n == 1, rig 2 for any other n; null while not ok.
    vtr::omnirig::Rig* rigOf(int n) const;
    static RigId idOf(int n) { return n == 1 ? RIG1 : RIG2; }

    std::unique_ptr<vtr::omnirig::Server> server;
    // The server's own sub-objects: not owned here.
    vtr::omnirig::Rig* rig1 = nullptr;
    vtr::omnirig::Rig* rig2 = nullptr;
    vtr::omnirig::PortBits* portBits1 = nullptr;
    vtr::omnirig::PortBits* portBits2 = nullptr;
};

Q_DECLARE_METATYPE(OmniRig_p::RigId)
Q_DECLARE_METATYPE(OmniRig_p::RigParamX)
