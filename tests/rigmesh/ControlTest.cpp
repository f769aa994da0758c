// The per-rig control between the program's real manager and a scripted server.
#include "Manager.h"
#include "ManualClock.h"
#include "OmniRig.h"
#include "OmniRigControl.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "ScriptedOmniRig.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>

using vtr::test::ManualClock;
using vtr::test::RigCall;
using vtr::test::ScopedClock;
using vtr::test::ScriptedServer;
using vtr::test::ScriptedServers;
using P = OmniRig_p;
using Calls = QVector<RigCall>;

namespace {

// The program's manager with two transceivers, a control handed it, and a scripted server whose
// rigs have the given writable bits. The link is switched on by the test.
struct Program
{
    ManualClock clock;
    ScopedClock scoped{&clock};
    ScriptedServers servers;
    Manager manager;
    OmniRigControl control;

    explicit Program(int writable = -1, uint transceivers = 2)
        : servers([=](ScriptedServer& s) { s.rigOne.writable = s.rigTwo.writable = writable; })
    {
        RpxManager::instance()->trxState()->setTrxCount(transceivers);
        manager.setTranceivers(transceivers);
        for (uint t = 0; t < transceivers; ++t) {
            manager.setMox(t, false);
            // Transmit is enabled, as a receiver window with MOX enabled reports it.
            RpxManager::instance()->trxState()->setTxEnable(t, true);
        }
        // The state refuses VFO changes for a moment after it is made.
        clock.advance(Korvane::RpxTrxState::vfoHoldOffMs);
    }
    ~Program()
    {
        for (uint t = 0; t < 2; ++t)
            RpxManager::instance()->trxState()->setTxEnable(t, false);
        RpxManager::instance()->trxState()->setTrxCount(1);
    }
    void switchOn()
    {
        control.setEnable(true);
        clock.advance(100);
    }
    ScriptedServer& server() { return *servers.last(); }
    OmniRig& rig() { return *control.rig; }
    // A report of rig n, old enough to pass.
    void report(int n, int mask)
    {
        clock.advance(100);
        server().raiseParams(n, mask);
    }
    Calls poll()
    {
        server().calls.clear();
        rig().poll();
        return server().calls;
    }
};

} // namespace

TEST(Control, ProgramChangesBecomeTheWantedStateAndRigReportsReachTheManager)
{
    Program p;
    p.control.setManager(&p.manager);
    p.control.txChannels = true;
    p.switchOn();
    auto& r1 = p.server().rigOne;

    // VFO B of transceiver 0: wanted VFO B of rig 1, written by the next poll.
    p.manager.setVfo(0, 1, 7123000);
    EXPECT_EQ(p.rig().target[0][1], 7123000.0);
    EXPECT_TRUE(p.poll().contains({1, "SetFreqB", 7123000}));

    // RIT, XIT and split both ways; the RIT offset only from the rig's side (it sends none).
    p.manager.setRit(0, true);
    p.manager.setXit(0, true);
    p.manager.setSplit(0, true);
    p.manager.setRitOffset(0, 50);
    EXPECT_TRUE(p.rig().rit[0] && p.rig().xit[0] && p.rig().split[0]);
    r1.ritValue = P::PM_RITOFF, r1.xitValue = P::PM_XITOFF, r1.splitValue = P::PM_SPLITOFF;
    p.report(1, P::PM_RITOFF | P::PM_XITOFF | P::PM_SPLITOFF);
    EXPECT_FALSE(p.manager.rit(0) || p.manager.xit(0) || p.manager.split(0));

    // USB bits from the rig: mode 4. The program's DIGU (8): rig mode 10 with DIG_U.
    r1.modeValue = P::PM_SSB_U;
    p.report(1, P::PM_SSB_U);
    EXPECT_EQ(p.manager.mode(0), 4);
    p.manager.setMode(0, 8);
    EXPECT_EQ(p.rig().mode[0], int(OmniRig::DIGU));
    EXPECT_EQ(p.rig().modeBits[0], P::PM_DIG_U);

    // SAM asks the rig for AM; the rig's AM report later sets the program to AM.
    p.manager.setMode(0, 1);
    EXPECT_TRUE(p.poll().contains({1, "SetMode", P::PM_AM}));
    p.report(1, P::PM_AM);
    EXPECT_EQ(p.manager.mode(0), 0);

    // Transmit from the rig switches MOX; a new VFO reported while transmitting is held back and
    // the next poll moves the rig back to the program's frequency.
    const double programHz = p.manager.vfo(0, 0) == 14074000.0 ? 14076000.0 : 14074000.0;
    p.manager.setVfo(0, 0, programHz);
    r1.txValue = P::PM_TX;
    p.report(1, P::PM_TX);
    ASSERT_TRUE(p.manager.mox(0));
    r1.freqAValue = 14100000;
    p.report(1, P::PM_FREQA);
    EXPECT_EQ(p.manager.vfo(0, 0), programHz);
    EXPECT_TRUE(p.poll().contains({1, "SetFreqA", int(programHz)}));
    r1.txValue = P::PM_RX;
    p.report(1, P::PM_RX);
    EXPECT_FALSE(p.manager.mox(0));
    r1.freqAValue = 14100000;
    p.report(1, P::PM_FREQA);
    EXPECT_EQ(p.manager.vfo(0, 0), 14100000.0);

    // A program mode outside the table is ignored.
    p.rig().setWantedMode(0, OmniRig::USB);
    QMetaObject::invokeMethod(&p.manager, "modeChanged", Q_ARG(uint, 0u), Q_ARG(uint, 11u));
    EXPECT_EQ(p.rig().mode[0], int(OmniRig::USB));
}

TEST(Control, DigitalModeFallsBackWhereTheRigHasNone)
{
    Program p(-1 & ~P::PM_DIG_U);
    p.control.setManager(&p.manager);
    p.switchOn();
    p.manager.setMode(0, 8);
    EXPECT_EQ(p.rig().modeBits[0], P::PM_SSB_U);
}

TEST(Control, TransmitReportsWithoutATransmitterMuteAndWithoutACountDoNothing)
{
    Program p;
    p.control.setManager(&p.manager);
    p.switchOn();
    auto& r1 = p.server().rigOne;

    // No transmitter count has arrived: nothing happens.
    r1.txValue = P::PM_TX;
    p.report(1, P::PM_TX);
    EXPECT_FALSE(p.manager.mox(0));
    EXPECT_FALSE(p.manager.mute(0));

    // A receive-only device: the receiver is muted while the rig transmits.
    p.manager.receiveOnly = true;
    p.control.txChannels = true;
    r1.txValue = P::PM_RX;
    p.report(1, P::PM_RX);
    r1.txValue = P::PM_TX;
    p.report(1, P::PM_TX);
    EXPECT_TRUE(p.manager.mute(0));
    EXPECT_FALSE(p.manager.mox(0));
    r1.txValue = P::PM_RX;
    p.report(1, P::PM_RX);
    EXPECT_FALSE(p.manager.mute(0));
}

TEST(Control, SwappedRigsMapOneWayForEverything)
{
    Program p;
    p.control.setSwapRigs(true);
    p.control.setManager(&p.manager);
    p.control.setChannels(2); // admits the second rig
    p.control.txChannels = true;
    QSignalSpy status(&p.control, &OmniRigControl::rigStatus);
    p.control.setEnable(true);
    p.clock.advance(100);
    p.server().rigTwo.statusValue = P::ST_PORTBUSY;
    // Shown at switch-on: receiver 0 has rig 2.
    ASSERT_EQ(status.count(), 2);
    EXPECT_EQ(status.at(0), (QVariantList{0u, QStringLiteral("online")})); // read before the change above
    status.clear();
    p.server().raiseStatus(2);
    p.server().raiseStatus(1);
    EXPECT_EQ(status.at(0), (QVariantList{0u, QStringLiteral("port busy")}));
    EXPECT_EQ(status.at(1), (QVariantList{1u, QStringLiteral("online")}));

    // A VFO report of rig 1 retunes transceiver 1; the program's transceiver 0 goes to rig 2.
    const double hz = p.manager.vfo(1, 0) == 3573000.0 ? 3574000.0 : 3573000.0;
    p.server().rigOne.freqAValue = int(hz);
    p.report(1, P::PM_FREQA);
    EXPECT_EQ(p.manager.vfo(1, 0), hz);
    p.manager.setVfo(0, 0, 21074000);
    EXPECT_EQ(p.rig().target[1][0], 21074000.0);
    EXPECT_EQ(p.rig().target[0][0], hz);

    // Transmitting transceiver 1: a report of rig 1 sets rig 1 back to transceiver 1's frequency.
    p.manager.setMox(1, true);
    ASSERT_TRUE(p.manager.mox(1));
    p.server().rigOne.freqAValue = 3600000;
    p.report(1, P::PM_FREQA);
    EXPECT_EQ(p.manager.vfo(1, 0), hz);
    EXPECT_TRUE(p.poll().contains({1, "SetFreqA", int(hz)}));
    p.manager.setMox(1, false);
}

TEST(Control, TheManagersStateIsWhatTheFirstPollWrites)
{
    Program p(-1, 1);
    const double hz = p.manager.vfo(0, 0) == 7100000.0 ? 7101000.0 : 7100000.0;
    p.manager.setVfo(0, 0, hz);
    p.manager.setMode(0, 4);
    p.control.setManager(&p.manager);
    EXPECT_EQ(p.servers.made, 0);
    p.control.setEnable(true);
    auto& rigOne = p.server().rigOne;
    rigOne.freqAValue = 1, rigOne.modeValue = P::PM_AM;
    const Calls calls = p.poll();
    EXPECT_TRUE(calls.contains({1, "SetFreqA", int(hz)}));
    EXPECT_TRUE(calls.contains({1, "SetMode", P::PM_SSB_U}));
    for (const RigCall& c : calls)
        EXPECT_NE(c.arg, 0) << c.name.toStdString(); // never 0 Hz, never "transmit off" it was not told
    // Transceiver 1 does not exist: rig 2 keeps no wanted state.
    EXPECT_EQ(p.rig().known[1], 0);
}

// A rig that goes and comes back is written to the program's log, not only to the standard error.
TEST(Control, ALostAndRecoveredRigIsLogged)
{
    std::ostringstream log;
    const auto previous = spdlog::default_logger();
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(log)));
    {
        Program p;
        p.control.setManager(&p.manager);
        p.switchOn();
        auto& rigOne = p.server().rigOne;
        for (int status : {int(P::ST_NOTRESPONDING), int(P::ST_ONLINE)}) {
            rigOne.statusValue = status;
            p.server().raiseStatus(1);
        }
        p.control.setEnable(false);
    }
    spdlog::set_default_logger(previous);
    const std::string text = log.str();
    EXPECT_NE(text.find("OmniRig RX1: the rig is lost ("), std::string::npos) << text;
    EXPECT_NE(text.find("OmniRig RX1: the rig is back"), std::string::npos) << text;
}
