// The worker over a scripted server: event translation, writes, status texts, a server that is
// not there.
#include "OmniRig_p.h"
#include "ScriptedOmniRig.h"

#include <gtest/gtest.h>

using vtr::test::RigCall;
using vtr::test::ScriptedServer;
using vtr::test::ScriptedServers;
using P = OmniRig_p;

namespace {

// Every signal of the worker as "name rig value", in emission order.
struct Recorder
{
    QStringList lines;
    explicit Recorder(OmniRig_p& w)
    {
        // The connections below have no context object and keep this Recorder's address, so it has
        // to stay where it was built and no signal may arrive once it is gone.
        auto add = [this](const char* name, int rig, const QString& v) {
            lines << QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(rig).arg(v);
        };
        // Flags, numbers and mode bits share one text form: true is recorded as "1", a RIT offset
        // of -40 as "-40".
        auto num = [](long long v) { return QString::number(v); };
        QObject::connect(&w, &P::visibleChanged, [=](bool v) { add("visible", 0, num(v)); });
        QObject::connect(&w, &P::statusChanged, [=](P::RigId r, QString s) { add("status", r, s); });
        QObject::connect(&w, &P::typeChanged, [=](P::RigId r, QString s) { add("type", r, s); });
        QObject::connect(&w, &P::freqChanged, [=](P::RigId r, int v) { add("freq", r, num(v)); });
        QObject::connect(&w, &P::freqAChanged, [=](P::RigId r, int v) { add("freqA", r, num(v)); });
        QObject::connect(&w, &P::freqBChanged, [=](P::RigId r, int v) { add("freqB", r, num(v)); });
        QObject::connect(&w, &P::ritChanged, [=](P::RigId r, bool v) { add("rit", r, num(v)); });
        QObject::connect(&w, &P::xitChanged, [=](P::RigId r, bool v) { add("xit", r, num(v)); });
        QObject::connect(&w, &P::splitChanged, [=](P::RigId r, bool v) { add("split", r, num(v)); });
        QObject::connect(&w, &P::subRxChanged, [=](P::RigId r, bool v) { add("subRx", r, num(v)); });
        QObject::connect(&w, &P::modeChanged, [=](P::RigId r, P::RigParamX v) { add("mode", r, num(v)); });
        QObject::connect(&w, &P::trxChanged, [=](P::RigId r, bool v) { add("trx", r, num(v)); });
        QObject::connect(&w, &P::ritOffsetChanged, [=](P::RigId r, int v) { add("ritOffset", r, num(v)); });
        // This signal carries no value, so its line ends in a space after the rig number:
        // "ritReset 2 ".
        QObject::connect(&w, &P::ritResetChanged, [=](P::RigId r) { add("ritReset", r, QString()); });
    }
};

// Has to give the same format as the Recorder's add, since expected lines are compared as whole
// strings.
QString line(const char* name, int rig, long long v) { return QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(rig).arg(v); }

} // namespace

TEST(Worker, EventsBecomeSignalsInTableOrderWithValuesReadThen)
{
    // Declared before the worker because the worker gets its server from the installed factory
    // while it is constructed; last() is null until then.
    ScriptedServers servers;
    OmniRig_p w;
    ASSERT_TRUE(w.ok);
    ScriptedServer& s = *servers.last();
    Recorder rec(w);

    // FreqA and SSB_U in one event: freqA first, then mode, each read from the rig at that moment.
    s.rigOne.freqAValue = 7074000;
    s.rigOne.modeValue = P::PM_SSB_U;
    // The order of the bits in the mask has no effect on the order of the signals.
    s.raiseParams(1, P::PM_FREQA | P::PM_SSB_U);
    EXPECT_EQ(rec.lines, QStringList({line("freqA", 1, 7074000), line("mode", 1, P::PM_SSB_U)}));

    // Every group at once, from rig 2, in table order.
    rec.lines.clear();
    auto& r2 = s.rigTwo;
    // Each frequency has its own value, so a signal that read the wrong property would show up in
    // the comparison.
    r2.freqValue = 1, r2.freqAValue = 2, r2.freqBValue = 3, r2.ritOffsetValue = -40;
    r2.ritValue = P::PM_RITON, r2.xitValue = P::PM_XITON, r2.modeValue = P::PM_CW_L;
    r2.splitValue = P::PM_SPLITON, r2.vfoValue = P::PM_VFOBA, r2.txValue = P::PM_TX;
    // The mask disagrees with the rig on purpose: it names PM_XITOFF, PM_SPLITOFF and PM_FM while
    // the rig holds XIT on, split on and PM_CW_L. The expected lines carry the rig's values, so a
    // mask bit only selects which signal goes out, never what it says.
    s.raiseParams(2, P::PM_TX | P::PM_XITOFF | P::PM_VFOAB | P::PM_SPLITOFF | P::PM_FM | P::PM_RIT0
                         | P::PM_RITOFFSET | P::PM_RITON | P::PM_FREQB | P::PM_FREQA | P::PM_FREQ);
    EXPECT_EQ(rec.lines, QStringList({line("freq", 2, 1), line("freqA", 2, 2), line("freqB", 2, 3),
                                      line("rit", 2, 1), line("ritOffset", 2, -40), "ritReset 2 ",
                                      line("mode", 2, P::PM_CW_L), line("split", 2, 1), line("subRx", 2, 1),
                                      line("xit", 2, 1), line("trx", 2, 1)}));

    // Bits outside every group give nothing; rig numbers other than 1 read and report rig 2.
    rec.lines.clear();
    // PM_VFOA alone does not even raise subRx.
    s.raiseParams(1, P::PM_PITCH | P::PM_VFOA | P::PM_VFOEQUAL | P::PM_UNKNOWN);
    EXPECT_TRUE(rec.lines.isEmpty());
    // Rig 1 stays online, so "port busy" can only have been read from rig 2. The frequency 1
    // expected below is likewise left from the block above; rig 1 still has 0 there.
    s.rigTwo.statusValue = P::ST_PORTBUSY;
    s.raiseStatus(7);
    s.raiseType(0);
    s.raiseParams(5, P::PM_FREQ);
    EXPECT_EQ(rec.lines, QStringList({"status 2 port busy", "type 2 Scripted rig", line("freq", 2, 1)}));

    // The dialog flag follows the server.
    rec.lines.clear();
    s.userSetsDialog(true);
    EXPECT_EQ(rec.lines, QStringList({line("visible", 0, 1)}));
}

TEST(Worker, WritesGoToTheRigTheNumberSelects)
{
    struct Case
    {
        // Given to rig 1 as its writable bits; isParamWriteable answers true when at least one of
        // the asked bits is among them.
        int writable;
        bool on;
        // The complete log after one setSplit call; empty when no write may be made.
        QVector<RigCall> expected;
    };
    // A writable split bit wins over the VFO bits, and PM_SPLITON alone is enough to write
    // PM_SPLITOFF too. Without it the write falls back to SetVfo, PM_VFOAB for on and PM_VFOAA for
    // off, even where only PM_VFOBB is writable. PM_SPLITOFF and PM_FREQ open neither way, so
    // nothing is written.
    const QVector<Case> cases{
        {P::PM_SPLITON | P::PM_VFOAB, true, {{1, "SetSplit", P::PM_SPLITON}}},
        {P::PM_SPLITON, false, {{1, "SetSplit", P::PM_SPLITOFF}}},
        {P::PM_VFOBB, true, {{1, "SetVfo", P::PM_VFOAB}}},
        {P::PM_VFOAA, false, {{1, "SetVfo", P::PM_VFOAA}}},
        {P::PM_SPLITOFF | P::PM_FREQ, true, {}},
    };
    for (const Case& c : cases) {
        // A new factory and worker for each case keep the logs apart, and the bits are in place
        // before the worker receives the server.
        ScriptedServers servers([&](ScriptedServer& s) { s.rigOne.writable = c.writable; });
        OmniRig_p w;
        w.setSplit(1, c.on);
        // The whole log is compared, so constructing the worker must not write anything either.
        EXPECT_EQ(servers.last()->calls, c.expected) << "writable " << c.writable;
    }

    ScriptedServers servers;
    // No writable bits are set in this part, yet the writes below all arrive: unlike setSplit,
    // these setters do not depend on them.
    OmniRig_p w;
    w.setTx(1, false);
    w.setTx(2, true);
    w.setRit(3, true); // any number but 1 is rig 2
    w.setXit(1, false);
    // Combined mode bits are handed on unchanged, not reduced to one mode.
    w.setMode(1, P::PM_DIG_U | P::PM_CW_L);
    w.setFreq(1, 14074000);
    w.setFreqA(2, 7);
    w.setFreqB(1, 8);
    EXPECT_EQ(servers.last()->calls,
              (QVector<RigCall>{{1, "SetTx", P::PM_RX}, {2, "SetTx", P::PM_TX}, {2, "SetRit", P::PM_RITON},
                                {1, "SetXit", P::PM_XITOFF}, {1, "SetMode", P::PM_DIG_U | P::PM_CW_L},
                                {1, "SetFreq", 14074000}, {2, "SetFreqA", 7}, {1, "SetFreqB", 8}}));
    // Readers compare with the "on" value exactly.
    servers.last()->rigOne.ritValue = P::PM_RITON | P::PM_RITOFF;
    EXPECT_FALSE(w.rit(1));
    // True because the setTx(2, true) above also changed the scripted rig's property.
    EXPECT_TRUE(w.tx(2));
}

TEST(Worker, StatusTexts)
{
    // Covers both sides of the known range: 4 is the last code with its own text, while 5, 7 and
    // -1 fall to "unknown".
    const QVector<QPair<int, QString>> table{{0, "not configured"}, {1, "disable"},      {2, "port busy"},
                                             {3, "not responding"}, {4, "online"},       {5, "unknown"},
                                             {7, "unknown"},        {-1, "unknown"}};
    for (const auto& row : table)
        EXPECT_EQ(OmniRig_p::statusText(row.first), row.second) << row.first;
}

TEST(Worker, AnUnavailableServerAnswersDefaultsTakesNoWritesAndRaisesNoEvent)
{
    // An empty function marks the case where the factory returns no server; the others take away
    // one part of an otherwise complete server.
    const QVector<QPair<const char*, std::function<void(ScriptedServer&)>>> cases{
        {"no server", {}},
        {"no Rig1", [](ScriptedServer& s) { s.hasRig1 = false; }},
        {"no Rig2", [](ScriptedServer& s) { s.hasRig2 = false; }},
        {"no PortBits on rig 1", [](ScriptedServer& s) { s.rigOne.hasPortBits = false; }},
        {"no PortBits on rig 2", [](ScriptedServer& s) { s.rigTwo.hasPortBits = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ScriptedServers servers([&](ScriptedServer& s) {
            for (int n : {1, 2}) {
                // All bits are writable and the values below are non-zero, so the defaults
                // expected later cannot have come from the rigs.
                s.rig(n).writable = -1;
                s.rig(n).freqValue = s.rig(n).freqAValue = s.rig(n).freqBValue = 7000000;
                s.rig(n).ritValue = P::PM_RITON;
                s.rig(n).txValue = P::PM_TX;
                s.rig(n).splitValue = P::PM_SPLITON;
            }
            if (c.second)
                c.second(s);
        });
        // Must be set before the worker is constructed, as the factory looks at it when asked for
        // a server.
        servers.missing = !c.second;
        OmniRig_p w;
        // One missing rig or PortBits makes the whole server unusable, so the loop below expects
        // defaults from the intact rig as well.
        EXPECT_FALSE(w.ok);
        Recorder rec(w);
        for (int n : {1, 2}) {
            EXPECT_EQ(w.status(n), 0);
            EXPECT_FALSE(w.isParamWriteable(n, -1));
            EXPECT_EQ(w.freq(n), 0);
            EXPECT_EQ(w.freqA(n), 0);
            EXPECT_EQ(w.freqB(n), 0);
            EXPECT_FALSE(w.rit(n));
            EXPECT_FALSE(w.xit(n));
            EXPECT_EQ(w.mode(n), P::PM_UNKNOWN);
            EXPECT_FALSE(w.split(n));
            EXPECT_FALSE(w.tx(n));
            w.setFreq(n, 1), w.setFreqA(n, 1), w.setFreqB(n, 1), w.setRit(n, true), w.setXit(n, true);
            w.setMode(n, P::PM_AM), w.setSplit(n, true), w.setTx(n, true);
        }
        EXPECT_FALSE(w.dialogVisible());
        // Would appear in the log as SetDialogVisible if it reached the server.
        w.setDialogVisible(true);
        // Null where the factory gave no server, or where the server has since been deleted; there
        // is then nothing to inspect or raise events on.
        if (ScriptedServer* s = servers.last()) {
            EXPECT_TRUE(s->calls.isEmpty());
            // A mask of -1 has every bit set, so each parameter group would signal if the worker
            // were listening.
            s->raiseParams(1, -1);
            s->raiseStatus(1);
            s->raiseType(2);
            // The flag is still false here because the worker dropped its own dialog write, so
            // this is a real change and the server does emit visibleChange.
            s->userSetsDialog(true);
        }
        EXPECT_TRUE(rec.lines.isEmpty());
    }
}
