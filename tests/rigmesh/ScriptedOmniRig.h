#pragma once

#include "OmniRigServer.h"

#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

namespace vtr::test {

// One call made on a scripted rig or server: its name and argument.
struct RigCall
{
    int rig = 0; // 1 or 2; 0 for the server
    QString name;
    int arg = 0;
    bool operator==(const RigCall& o) const { return rig == o.rig && name == o.name && arg == o.arg; }
};

class ScriptedServer;

// A rig whose properties and writable bits the test sets; every write is logged and changes the
// property it names.
class ScriptedRig : public omnirig::Rig, public omnirig::PortBits
{
public:
    ScriptedRig(ScriptedServer* server, int number) : m_server(server), m_number(number) {}

    bool hasPortBits = true;
    int statusValue = omnirig::ST_ONLINE;
    QString type = QStringLiteral("Scripted rig");
    int freqValue = 0, freqAValue = 0, freqBValue = 0, ritOffsetValue = 0;
    int ritValue = omnirig::PM_RITOFF, xitValue = omnirig::PM_XITOFF;
    int modeValue = omnirig::PM_SSB_U, splitValue = omnirig::PM_SPLITOFF;
    int vfoValue = omnirig::PM_VFOAA, txValue = omnirig::PM_RX;
    // Bits IsParamWriteable answers true for (any of the asked bits).
    int writable = 0;

    omnirig::PortBits* portBits() override { return hasPortBits ? this : nullptr; }
    int status() override { return statusValue; }
    QString rigType() override { return type; }
    int freq() override { return freqValue; }
    int freqA() override { return freqAValue; }
    int freqB() override { return freqBValue; }
    int ritOffset() override { return ritOffsetValue; }
    int rit() override { return ritValue; }
    int xit() override { return xitValue; }
    int mode() override { return modeValue; }
    int split() override { return splitValue; }
    int vfo() override { return vfoValue; }
    int tx() override { return txValue; }
    bool isParamWriteable(int param) override { return (writable & param) != 0; }
    void setFreq(int hz) override { log("SetFreq", hz, freqValue); }
    void setFreqA(int hz) override { log("SetFreqA", hz, freqAValue); }
    void setFreqB(int hz) override { log("SetFreqB", hz, freqBValue); }
    void setRit(int p) override { log("SetRit", p, ritValue); }
    void setXit(int p) override { log("SetXit", p, xitValue); }
    void setMode(int p) override { log("SetMode", p, modeValue); }
    void setSplit(int p) override { log("SetSplit", p, splitValue); }
    void setVfo(int p) override { log("SetVfo", p, vfoValue); }
    void setTx(int p) override { log("SetTx", p, txValue); }

private:
    void log(const char* name, int arg, int& property);
    ScriptedServer* m_server;
    int m_number;
};

// The server: rigs 1 and 2 (either may be missing), the dialog flag, events raised on demand.
class ScriptedServer : public omnirig::Server
{
    Q_OBJECT

public:
    ScriptedServer() : rigOne(this, 1), rigTwo(this, 2) {}

    ScriptedRig rigOne;
    ScriptedRig rigTwo;
    bool hasRig1 = true;
    bool hasRig2 = true;
    bool visible = false;
    QVector<RigCall> calls;

    omnirig::Rig* rig1() override { return hasRig1 ? &rigOne : nullptr; }
    omnirig::Rig* rig2() override { return hasRig2 ? &rigTwo : nullptr; }
    bool dialogVisible() override { return visible; }
    void setDialogVisible(bool v) override;

    // The operator shows or closes the dialog on the server's side.
    void userSetsDialog(bool v);
    void raiseParams(int rig, int mask) { emit paramsChange(rig, mask); }
    void raiseStatus(int rig) { emit statusChange(rig); }
    void raiseType(int rig) { emit rigTypeChange(rig); }
    ScriptedRig& rig(int n) { return n == 1 ? rigOne : rigTwo; }
};

// Installs a factory of scripted servers for its scope. 'setup' prepares each new server; with
// 'missing' set the factory answers no server at all.
class ScriptedServers
{
public:
    explicit ScriptedServers(std::function<void(ScriptedServer&)> setup = {});
    ~ScriptedServers();
    ScriptedServers(const ScriptedServers&) = delete;
    ScriptedServers& operator=(const ScriptedServers&) = delete;

    bool missing = false;
    int made = 0;
    // The last server made; null once its owner deleted it.
    ScriptedServer* last() const { return m_last.data(); }

private:
    std::function<void(ScriptedServer&)> m_setup;
    QPointer<ScriptedServer> m_last;
};

} // namespace vtr::test
