// The rig object poll by poll, with a stepped clock and a scripted server.
#include "ManualClock.h"
#include "OmniRig.h"
#include "ScriptedOmniRig.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using vtr::test::ManualClock;
using vtr::test::RigCall;
using vtr::test::ScopedClock;
using vtr::test::ScriptedServer;
using vtr::test::ScriptedServers;
using P = OmniRig_p;
using Calls = QVector<RigCall>;

namespace {

constexpr int allButFreqAB = -1 & ~(P::PM_FREQA | P::PM_FREQB);

// A rig object switched on over a scripted server whose first rig has these writable bits, with
// the clock past the echo age.
struct Fixture
{
    ManualClock clock;
    ScopedClock scoped{&clock};
    ScriptedServers servers;
    OmniRig rig;

    explicit Fixture(int writable1 = -1, int writable2 = -1)
        : servers([=](ScriptedServer& s) {
              s.rigOne.writable = writable1;
              s.rigTwo.writable = writable2;
          })
    {
        rig.setEnable(true);
        clock.advance(100);
    }
    ScriptedServer& server() { return *servers.last(); }
    Calls takeCalls()
    {
        Calls c = server().calls;
        server().calls.clear();
        return c;
    }
};

} // namespace

TEST(RigObject, PollWritesOnlyGivenValuesThatDiffer)
{
    Fixture f;
    auto& r1 = f.server().rigOne;
    r1.freqAValue = 7000000, r1.freqBValue = 7100000, r1.modeValue = P::PM_SSB_U;

    f.rig.poll(); // nothing was given yet: nothing is written
    EXPECT_TRUE(f.takeCalls().isEmpty());

    f.rig.setTarget(0, 0, 14074000);
    f.rig.setTarget(0, 1, 7100000); // already there
    f.rig.setWantedMode(0, OmniRig::CW);
    f.rig.setWantedRit(0, true);
    f.rig.setWantedXit(0, false); // already there
    f.rig.setWantedSplit(0, true);
    f.rig.setWantedTx(0, true);
    f.rig.poll();
    EXPECT_EQ(f.takeCalls(), (Calls{{1, "SetFreqA", 14074000}, {1, "SetSplit", P::PM_SPLITON},
                                    {1, "SetMode", P::PM_CW_U}, {1, "SetRit", P::PM_RITON}, {1, "SetTx", P::PM_TX}}));
    f.rig.poll(); // the rig holds it all now
    EXPECT_TRUE(f.takeCalls().isEmpty());

    // A rig that is not online is skipped.
    f.rig.setTarget(0, 0, 3573000);
    r1.statusValue = P::ST_NOTRESPONDING;
    f.rig.poll();
    EXPECT_TRUE(f.takeCalls().isEmpty());
    r1.statusValue = P::ST_ONLINE;
    f.rig.poll();
    EXPECT_EQ(f.takeCalls(), (Calls{{1, "SetFreqA", 3573000}}));
}

// Receive is written before anything else and transmit after everything else: a rig ignores or
// undoes a split or frequency change while it transmits.
TEST(RigObject, TransmitOffGoesFirstAndTransmitOnLast)
{
    Fixture f;
    auto& r1 = f.server().rigOne;
    r1.freqAValue = 7000000;
    r1.splitValue = P::PM_SPLITON;
    r1.txValue = P::PM_TX;
    f.rig.setTarget(0, 0, 7001000);
    f.rig.setWantedSplit(0, false);
    f.rig.setWantedTx(0, false);
    f.rig.poll();
    EXPECT_EQ(f.takeCalls(), (Calls{{1, "SetTx", P::PM_RX}, {1, "SetFreqA", 7001000}, {1, "SetSplit", P::PM_SPLITOFF}}));

    f.rig.setTarget(0, 0, 7002000);
    f.rig.setWantedSplit(0, true);
    f.rig.setWantedTx(0, true);
    f.rig.poll();
    EXPECT_EQ(f.takeCalls(), (Calls{{1, "SetFreqA", 7002000}, {1, "SetSplit", P::PM_SPLITON}, {1, "SetTx", P::PM_TX}}));
}

TEST(RigObject, SingleFrequencyRigsFollowVfoAInAndOutOfSplit)
{
    Fixture f(allButFreqAB);
    auto& r1 = f.server().rigOne;
    r1.freqValue = 7000000;
    f.rig.setTarget(0, 0, 14074000);
    f.rig.setTarget(0, 1, 14076000);
    f.rig.poll();
    EXPECT_EQ(f.takeCalls(), (Calls{{1, "SetFreq", 14074000}}));

    f.rig.setWantedSplit(0, true);
    r1.splitValue = P::PM_SPLITON;
    r1.freqValue = 1;
    f.rig.poll(); // split: VFO B has no property of its own, so "Freq" follows VFO A once
    EXPECT_EQ(f.takeCalls(), (Calls{{1, "SetFreq", 14074000}}));

    // FreqA and FreqB writable: "Freq" is never written.
    Fixture g(-1);
    g.server().rigOne.freqValue = 1;
    g.rig.setTarget(0, 0, 14074000);
    g.rig.setTarget(0, 1, 14076000);
    g.rig.setWantedSplit(0, true);
    g.server().rigOne.splitValue = P::PM_SPLITON;
    g.rig.poll();
    EXPECT_EQ(g.takeCalls(), (Calls{{1, "SetFreqA", 14074000}, {1, "SetFreqB", 14076000}}));
}

TEST(RigObject, FrequenciesAreWrittenAsWholeHertzAndOnlyWhenTheyFit)
{
    Fixture f;
    QSignalSpy vfo(&f.rig, &OmniRig::vfoChanged);
    f.rig.setTarget(0, 0, 7074000.9);
    f.rig.poll();
    EXPECT_EQ(f.takeCalls(), (Calls{{1, "SetFreqA", 7074000}}));
    f.clock.advance(100);
    f.server().raiseParams(1, P::PM_FREQA); // reports the whole number: not passed on
    EXPECT_EQ(vfo.count(), 0);

    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0,
                       2147483648.0, 1e12}) {
        f.rig.setTarget(0, 0, bad);
        f.rig.poll();
        EXPECT_TRUE(f.takeCalls().isEmpty()) << bad;
        // Not compared either: the rig's report passes.
        f.server().raiseParams(1, P::PM_FREQA);
        ASSERT_EQ(vfo.count(), 1) << bad;
        EXPECT_EQ(vfo.takeFirst().at(2).toDouble(), 7074000.0);
        f.rig.setTarget(0, 0, bad);
    }
    f.rig.setTarget(0, 0, 2147483647.0); // the largest that fits
    f.rig.poll();
    EXPECT_EQ(f.takeCalls(), (Calls{{1, "SetFreqA", 2147483647}}));
}

TEST(RigObject, ModeBitsReportedAndAskedFor)
{
    Fixture f(-1 & ~(P::PM_DIG_U | P::PM_CW_U));
    QSignalSpy mode(&f.rig, &OmniRig::modeChanged);
    auto& r1 = f.server().rigOne;

    // CW_L reported: CW, and its bits are kept, so the next poll writes no mode.
    r1.modeValue = P::PM_CW_L;
    f.server().raiseParams(1, P::PM_CW_L);
    ASSERT_EQ(mode.count(), 1);
    EXPECT_EQ(mode.at(0).at(1).toUInt(), uint(OmniRig::CW));
    EXPECT_EQ(f.rig.modeBits[0], P::PM_CW_L);
    f.rig.poll();
    EXPECT_TRUE(f.takeCalls().isEmpty());

    // DIGU on a rig that cannot write DIG_U: SSB_U. CW on a rig without CW_U: CW_L.
    f.rig.setWantedMode(0, OmniRig::DIGU);
    f.rig.poll();
    EXPECT_EQ(f.takeCalls(), (Calls{{1, "SetMode", P::PM_SSB_U}}));
    EXPECT_EQ(f.rig.modeToBits(1, OmniRig::CW), P::PM_CW_L);

    // The order of the report table: AM before every other bit, CW last, nothing known is AM.
    const QVector<QPair<int, int>> reports{{P::PM_AM | P::PM_SSB_L, OmniRig::AM}, {P::PM_SSB_L | P::PM_CW_U, OmniRig::LSB},
                                           {P::PM_SSB_U | P::PM_FM, OmniRig::USB}, {P::PM_DIG_L, OmniRig::DIGL},
                                           {P::PM_DIG_U | P::PM_FM, OmniRig::DIGU}, {P::PM_FM | P::PM_CW_L, OmniRig::NFM},
                                           {P::PM_CW_U, OmniRig::CW}, {P::PM_UNKNOWN, OmniRig::AM}};
    for (const auto& r : reports)
        EXPECT_EQ(OmniRig::modeOfBits(r.first), r.second) << r.first;
}

TEST(RigObject, ModeChosenWhileTheLinkWasOffIsWrittenOnce)
{
    ManualClock clock;
    ScopedClock scoped(&clock);
    ScriptedServers servers([](ScriptedServer& s) {
        s.rigOne.writable = -1 & ~P::PM_DIG_U;
        s.rigOne.modeValue = P::PM_AM;
    });
    OmniRig rig;
    rig.setWantedMode(0, OmniRig::DIGU); // no worker yet: no bits can be chosen
    rig.setEnable(true);
    rig.poll();
    rig.poll();
    rig.poll();
    EXPECT_EQ(servers.last()->calls, (Calls{{1, "SetMode", P::PM_SSB_U}}));
}

TEST(RigObject, ReportsYoungerThanTheEchoAgeAreDropped)
{
    Fixture f;
    QSignalSpy vfo(&f.rig, &OmniRig::vfoChanged);
    auto& r1 = f.server().rigOne;
    f.rig.setTarget(0, 0, 7000000);
    f.rig.poll(); // a write
    f.takeCalls();

    f.clock.advance(20);
    r1.freqAValue = 7010000; // the operator turned the dial 20 ms after our write
    f.server().raiseParams(1, P::PM_FREQA);
    EXPECT_EQ(vfo.count(), 0);
    f.rig.poll(); // the wanted value goes back
    EXPECT_EQ(f.takeCalls(), (Calls{{1, "SetFreqA", 7000000}}));

    f.clock.advance(31);
    r1.freqAValue = 7020000;
    f.server().raiseParams(1, P::PM_FREQA);
    ASSERT_EQ(vfo.count(), 1);
    EXPECT_EQ(vfo.at(0), (QVariantList{0u, 0u, 7020000.0}));
    f.rig.poll(); // taken as wanted: not written back
    EXPECT_TRUE(f.takeCalls().isEmpty());
}

TEST(RigObject, FreqPassesEveryReportFreqAOnlyChanges)
{
    Fixture f(allButFreqAB);
    QSignalSpy vfo(&f.rig, &OmniRig::vfoChanged);
    f.server().rigOne.freqValue = 7000000;
    f.server().rigOne.freqAValue = 7000000;
    f.server().raiseParams(1, P::PM_FREQ);
    f.server().raiseParams(1, P::PM_FREQ);
    f.server().raiseParams(1, P::PM_FREQA); // FreqA not writable: ignored
    EXPECT_EQ(vfo.count(), 2);

    Fixture g;
    QSignalSpy vfoA(&g.rig, &OmniRig::vfoChanged);
    g.server().rigOne.freqValue = g.server().rigOne.freqAValue = 7000000;
    g.server().raiseParams(1, P::PM_FREQA);
    g.server().raiseParams(1, P::PM_FREQA);
    g.server().raiseParams(1, P::PM_FREQ); // FreqA writable: "Freq" reports are ignored
    EXPECT_EQ(vfoA.count(), 1);
    g.server().rigOne.freqBValue = 7100000;
    g.server().raiseParams(1, P::PM_FREQB);
    ASSERT_EQ(vfoA.count(), 2);
    EXPECT_EQ(vfoA.at(1), (QVariantList{0u, 1u, 7100000.0}));
}

TEST(RigObject, TheSecondRigIsPolledAndHeardOnlyWhenAdmitted)
{
    Fixture f;
    QSignalSpy vfo(&f.rig, &OmniRig::vfoChanged);
    QSignalSpy status(&f.rig, &OmniRig::statusChanged);
    f.rig.setTarget(1, 0, 7000000);
    f.server().rigTwo.freqAValue = 3500000;
    f.rig.poll();
    f.server().raiseParams(2, P::PM_FREQA);
    f.server().raiseStatus(2);
    EXPECT_TRUE(f.takeCalls().isEmpty());
    EXPECT_EQ(vfo.count(), 0);
    EXPECT_EQ(status.count(), 0);

    f.rig.secondRig = true;
    f.rig.poll();
    EXPECT_EQ(f.takeCalls(), (Calls{{2, "SetFreqA", 7000000}}));
    f.clock.advance(100);
    f.server().rigTwo.freqAValue = 3500000;
    f.server().raiseParams(2, P::PM_FREQA);
    f.server().raiseStatus(2);
    ASSERT_EQ(vfo.count(), 1);
    EXPECT_EQ(vfo.at(0), (QVariantList{1u, 0u, 3500000.0}));
    EXPECT_EQ(status.at(0), (QVariantList{1u, QStringLiteral("online")}));
}

TEST(RigObject, SwitchingOnAndOff)
{
    ManualClock clock;
    ScopedClock scoped(&clock);
    ScriptedServers servers;
    OmniRig rig;
    rig.setEnable(true);
    rig.setEnable(true); // nothing the second time
    EXPECT_EQ(servers.made, 1);
    EXPECT_TRUE(rig.pollTimer.isActive());
    rig.setEnable(false);
    EXPECT_EQ(rig.worker, nullptr);
    EXPECT_FALSE(rig.pollTimer.isActive());
    EXPECT_EQ(servers.last(), nullptr); // deleted with the worker

    // Unavailable: the worker stays, no poll; switching off deletes it and leaves the poll stopped.
    servers.missing = true;
    rig.setEnable(true);
    ASSERT_NE(rig.worker, nullptr);
    EXPECT_FALSE(rig.worker->ok);
    EXPECT_TRUE(rig.enabled);
    EXPECT_FALSE(rig.pollTimer.isActive());
    rig.setEnable(false);
    EXPECT_EQ(rig.worker, nullptr);
    EXPECT_FALSE(rig.pollTimer.isActive());

    // Switching on again makes a new attempt; the wanted state is kept across.
    rig.setTarget(0, 0, 7000000);
    servers.missing = false;
    rig.setEnable(true);
    EXPECT_EQ(servers.made, 2);
    EXPECT_TRUE(rig.ready());
    EXPECT_EQ(rig.target[0][0], 7000000.0);
}
