#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace vtr::omnirig {

// Values of a rig's "Status" property.
enum RigStatus : int {
    ST_NOTCONFIGURED = 0,
    ST_DISABLED = 1,
    ST_PORTBUSY = 2,
    ST_NOTRESPONDING = 3,
    ST_ONLINE = 4,
};

// Parameter bits: values of the rig properties and the mask of changed parameters in events.
enum RigParam : int {
    PM_UNKNOWN = 0x1,
    PM_FREQ = 0x2,
    PM_FREQA = 0x4,
    PM_FREQB = 0x8,
    PM_PITCH = 0x10,
    PM_RITOFFSET = 0x20,
    PM_RIT0 = 0x40,
    PM_VFOAA = 0x80,
    PM_VFOAB = 0x100,
    PM_VFOBA = 0x200,
    PM_VFOBB = 0x400,
    PM_VFOA = 0x800,
    PM_VFOB = 0x1000,
    PM_VFOEQUAL = 0x2000,
    PM_VFOSWAP = 0x4000,
    PM_SPLITON = 0x8000,
    PM_SPLITOFF = 0x10000,
    PM_RITON = 0x20000,
    PM_RITOFF = 0x40000,
    PM_XITON = 0x80000,
    PM_XITOFF = 0x100000,
    PM_RX = 0x200000,
    PM_TX = 0x400000,
    PM_CW_U = 0x800000,
    PM_CW_L = 0x1000000,
    PM_SSB_U = 0x2000000,
    PM_SSB_L = 0x4000000,
    PM_DIG_U = 0x8000000,
    PM_DIG_L = 0x10000000,
    PM_AM = 0x20000000,
    PM_FM = 0x40000000,
};

// A rig's "PortBits" sub-object. Only its presence matters here.
class PortBits
{
public:
    virtual ~PortBits() = default;
};

// One rig of the server ("Rig1", "Rig2"). Owned by the server. Every call is synchronous and runs
// on the server's thread.
class Rig
{
public:
    virtual ~Rig() = default;

    // The "PortBits" sub-object, owned by the rig; null when the rig has none.
    virtual PortBits* portBits() = 0;

    virtual int status() = 0;
    virtual QString rigType() = 0;
    virtual int freq() = 0;
    virtual int freqA() = 0;
    virtual int freqB() = 0;
    virtual int ritOffset() = 0;
    virtual int rit() = 0;
    virtual int xit() = 0;
    virtual int mode() = 0;
    virtual int split() = 0;
    virtual int vfo() = 0;
    virtual int tx() = 0;

    // Whether any of the given parameter bits can be written.
    virtual bool isParamWriteable(int param) = 0;
    virtual void setFreq(int hz) = 0;
    virtual void setFreqA(int hz) = 0;
    virtual void setFreqB(int hz) = 0;
    virtual void setRit(int param) = 0;
    virtual void setXit(int param) = 0;
    virtual void setMode(int param) = 0;
    virtual void setSplit(int param) = 0;
    virtual void setVfo(int param) = 0;
    virtual void setTx(int param) = 0;
};

// The server object. Its events are signals emitted on the thread that created it.
class Server : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // "Rig1" and "Rig2", owned by the server; null when the server has no such rig.
    virtual Rig* rig1() = 0;
    virtual Rig* rig2() = 0;
    virtual bool dialogVisible() = 0;
    virtual void setDialogVisible(bool visible) = 0;

signals:
    void visibleChange();
    void rigTypeChange(int rig);
    void statusChange(int rig);
    void paramsChange(int rig, int params);
};

// Makes the server registered under progId; null when there is none or it cannot start.
using ServerFactory = std::function<std::unique_ptr<Server>(const QString& progId)>;

// The process-wide factory: the rigctld back end for "OmniRig.OmniRigX" unless one was installed.
std::unique_ptr<Server> createServer(const QString& progId);
// Installs 'factory'; an empty one restores the default.
void setServerFactory(ServerFactory factory);

} // namespace vtr::omnirig
