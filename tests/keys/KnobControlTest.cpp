/*
 * Checks how KnobControl turns knob steps into signals and receiver calls. Plain setters come out
 * as one signal each, VOX, COMP and the two blankers go to the registered receivers, and tuning
 * steps depend on the step mode: in mode 0 the delta is multiplied by a speed average held per
 * transceiver and channel, while in mode 2 it goes out raw on a second pair of signals. Tests of
 * the average move time by hand through a ManualClock, set up before the knob is made, so the
 * expected multipliers can be worked out exactly.
 */
#include "FakeReceiver.h"
#include "KnobControl.h"

#include "ManualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using vtr::test::FakeReceiver;
using vtr::test::ManualClock;
using vtr::test::ScopedClock;

namespace {

struct ForwardCase
{
    const char* signal;
    std::function<void(KnobControl&)> call;
    QVariantList args;
};

// The multiplier after n reports of speed value 1000 in one window: the average follows
// a(n) = 5 + 0.995 a(n-1), a(0) = 1, so a(n) = 1000 - 999 * 0.995^n.
int workedMultiplier(int n)
{
    const double average = 1000.0 - 999.0 * std::pow(0.995, n);
    // a(1) = 5.995 gives 5, a(2) = 10.97 gives 10 and a(20) = 96.3 gives 96; a(21) = 100.8 is the
    // first to reach the cap of 100.
    return int(std::min(100.0, std::floor(average)));
}

} // namespace

TEST(KnobControl, SlotsForwardAsSignals)
{
    // SHIFT and WIDTH are the two rows whose value changes on the way: a step counts as 10, so -3
    // leaves as -30 and 4 as 40.
    const std::vector<ForwardCase> cases = {
        {SIGNAL(stepsMicChanged(int)), [](KnobControl& k) { k.setStepsMic(-4); }, {-4}},
        {SIGNAL(stepsCWChanged(int)), [](KnobControl& k) { k.setStepsCW(2); }, {2}},
        {SIGNAL(stepsMONChanged(int)), [](KnobControl& k) { k.setStepsMON(3); }, {3}},
        {SIGNAL(stepsPwrChanged(int)), [](KnobControl& k) { k.setStepsPower(-1); }, {-1}},
        {SIGNAL(stepsAFChanged(quint32, int)), [](KnobControl& k) { k.setStepsAF(1, 5); },
         {1u, 5}},
        {SIGNAL(stepsRFChanged(quint32, int)), [](KnobControl& k) { k.setStepsRF(0, -2); },
         {0u, -2}},
        {SIGNAL(stepsSQLChanged(quint32, int)), [](KnobControl& k) { k.setStepsSQL(1, 7); },
         {1u, 7}},
        {SIGNAL(stepsTNFPChanged(quint32, int)), [](KnobControl& k) { k.setStepsTNFP(0, 9); },
         {0u, 9}},
        {SIGNAL(stepsTNFWChanged(quint32, int)), [](KnobControl& k) { k.setStepsTNFW(1, -9); },
         {1u, -9}},
        {SIGNAL(stepsRitChanged(quint32, int)), [](KnobControl& k) { k.setStepsRit(1, 11); },
         {1u, 11}},
        {SIGNAL(stepsXitChanged(quint32, int)), [](KnobControl& k) { k.setStepsXit(0, -11); },
         {0u, -11}},
        {SIGNAL(multiStep(quint32, int)), [](KnobControl& k) { k.setMultiStep(3, 4); }, {3u, 4}},
        {SIGNAL(stepsSHIFTChanged(quint32, int)), [](KnobControl& k) { k.setStepsSHIFT(1, -3); },
         {1u, -30}},
        {SIGNAL(stepsWIDTHChanged(quint32, int)), [](KnobControl& k) { k.setStepsWIDTH(0, 4); },
         {0u, 40}},
    };
    for (const ForwardCase& c : cases) {
        SCOPED_TRACE(c.signal);
        KnobControl knob;
        // A signature that matches no signal leaves the spy invalid with a count of 0, so a
        // renamed signal fails at the count check rather than passing unnoticed.
        QSignalSpy spy(&knob, c.signal);
        c.call(knob);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0), c.args);
    }
}

TEST(KnobControl, VoxCompAndBlankersGoToTheReceiversInOrder)
{
    KnobControl knob;
    QStringList log;
    FakeReceiver a(&log, "a"), b(&log, "b");
    knob.setStepsVOX(1); // no receivers: nothing
    knob.addReceiver(&a);
    knob.addReceiver(&b);
    knob.addReceiver(&a); // once only
    knob.setStepsVOX(1);
    knob.setStepsCOMP(-2);
    knob.setStepsNB1(3);
    knob.setStepsNB2(-4);
    knob.removeReceiver(&a);
    // One removal is enough for a although it was added twice, so this step reaches b alone.
    knob.setStepsVOX(5);
    EXPECT_EQ(log, QStringList({"a:R63(1)", "b:R63(1)", "a:R64(-2)", "b:R64(-2)", "a:R65(3)",
                                "b:R65(3)", "a:R66(-4)", "b:R66(-4)", "b:R63(5)"}));
}

TEST(KnobControl, StepModes)
{
    KnobControl knob;
    QSignalSpy step(&knob, &KnobControl::stepChanged);
    const int sizes[] = {1, 1, 10, 50, 100};
    for (int mode = 0; mode < 5; ++mode) {
        knob.setCurrentStepId(mode);
        EXPECT_EQ(knob.currentStep(), sizes[mode]) << mode;
    }
    // Choosing a mode directly raises no signal; stepChanged comes from switchStep() and carries
    // the new mode number, not the step size.
    EXPECT_EQ(step.count(), 0);
    knob.switchStep(); // from 4
    ASSERT_EQ(step.count(), 1);
    EXPECT_EQ(step.at(0).at(0).toInt(), 0);
    knob.switchStep();
    EXPECT_EQ(step.at(1).at(0).toInt(), 1);
    // Numbers outside 0 to 4 are held to the nearest end: 7 gives the step of mode 4 and -1 that
    // of mode 0.
    knob.setCurrentStepId(7);
    EXPECT_EQ(knob.currentStep(), 100);
    knob.setCurrentStepId(-1);
    EXPECT_EQ(knob.currentStep(), 1);
    knob.switchStep();
    EXPECT_EQ(step.at(2).at(0).toInt(), 1); // -1 was stored as 0
    EXPECT_EQ(step.count(), 3);
    knob.setShowSettings(true);
    EXPECT_TRUE(knob.showSettings());
}

TEST(KnobControl, FixedModesPassTheRawDelta)
{
    ManualClock clock;
    ScopedClock scoped(&clock);
    KnobControl knob;
    knob.setCurrentStepId(2);
    QSignalSpy vfo(&knob, &KnobControl::vfoChanged), vfo2(&knob, &KnobControl::vfoChanged2);
    QSignalSpy if2(&knob, &KnobControl::ifChanged2);
    knob.setStepsVFO(0, 0, 3);
    knob.setStepsVFO(0, 0, 30);
    // Transceiver 12 has no speed average, yet a fixed mode needs none and so lets the index
    // through.
    knob.setStepsIF(12, 5, -30); // forwarded as it is, whatever the index
    EXPECT_EQ(vfo.count(), 0);
    ASSERT_EQ(vfo2.count(), 2);
    EXPECT_EQ(vfo2.at(0), QVariantList({0u, 0u, 3}));
    EXPECT_EQ(vfo2.at(1), QVariantList({0u, 0u, 30}));
    ASSERT_EQ(if2.count(), 1);
    EXPECT_EQ(if2.at(0), QVariantList({12u, 5u, -30}));
    // The averagers were not touched: the first adaptive report starts from 1.0.
    knob.setCurrentStepId(0);
    knob.setStepsVFO(0, 0, 30);
    ASSERT_EQ(vfo.count(), 1);
    EXPECT_EQ(vfo.at(0).at(2).toInt(), 30 * workedMultiplier(1));
}

// +30 every 50 ms on transceiver 0, channel 0.
TEST(KnobControl, AdaptiveSpeedFollowsTheWorkedExample)
{
    ManualClock clock;
    ScopedClock scoped(&clock);
    KnobControl knob;
    QSignalSpy vfo(&knob, &KnobControl::vfoChanged);
    // The first report has no predecessor and still lifts the average from 1.0 to 5.995. The clock
    // moves 50 ms after each, well inside the 120 ms that keep a run going.
    for (int n = 1; n <= 25; ++n) {
        knob.setStepsVFO(0, 0, 30);
        clock.advance(50);
        ASSERT_EQ(vfo.count(), n);
        EXPECT_EQ(vfo.last(), QVariantList({0u, 0u, 30 * workedMultiplier(n)})) << "report " << n;
    }
    EXPECT_EQ(vfo.at(0).at(2).toInt(), 150);
    EXPECT_EQ(vfo.at(1).at(2).toInt(), 300);
    EXPECT_LT(vfo.at(19).at(2).toInt(), 3000);
    EXPECT_EQ(vfo.at(20).at(2).toInt(), 3000); // 100 at the 21st report

    // A pause longer than 120 ms starts again; reports 121 ms apart never grow.
    QSignalSpy ifs(&knob, &KnobControl::ifChanged);
    for (int n = 0; n < 5; ++n) {
        clock.advance(121);
        // The sign of the delta stays out of the speed: -30 starts at multiplier 5 just as +30
        // does, giving -150.
        knob.setStepsVFO(0, 0, -30);
        EXPECT_EQ(vfo.last().at(2).toInt(), -150);
        knob.setStepsIF(1, 1, 4);
        EXPECT_EQ(ifs.last(), QVariantList({1u, 1u, 4}));
    }
}

TEST(KnobControl, SlowReportsResetOneChannelOnly)
{
    ManualClock clock;
    ScopedClock scoped(&clock);
    KnobControl knob;
    QSignalSpy vfo(&knob, &KnobControl::vfoChanged);
    // Both channels at speed: ten fast reports each.
    for (int n = 0; n < 10; ++n) {
        knob.setStepsVFO(0, 0, 30);
        knob.setStepsVFO(0, 1, 30);
        clock.advance(5);
    }
    const int fast = workedMultiplier(10);
    EXPECT_EQ(vfo.last(), QVariantList({0u, 1u, 30 * fast}));

    // Slow reports on channel 0: the average falls, 0.1 + 0.9 a, until the sixth resets it.
    double average = 1000.0 - 999.0 * std::pow(0.995, 10);
    for (int n = 1; n <= 6; ++n) {
        // The emitted values run 88, 80, 0, 66, 58 and 2. The zero step must still be signalled,
        // or the last signal seen would be the 80 before it.
        const int delta = n == 3 ? 0 : 2; // a delta of 0 counts as slow too
        knob.setStepsVFO(0, 0, delta);
        clock.advance(5);
        average = n == 6 ? 1.0 : 0.1 + 0.9 * average;
        EXPECT_EQ(vfo.last(), QVariantList({0u, 0u, delta * int(std::min(100.0, average))}))
            << "slow report " << n;
        // The decay alone leaves 29.8 here, so only a reset can explain a multiplier of 1 at the
        // sixth report.
        if (n == 5) {
            EXPECT_GT(average, 2.0); // still fast before the sixth
        }
    }
    knob.setStepsVFO(0, 0, 3);
    EXPECT_EQ(vfo.last(), QVariantList({0u, 0u, 3})); // reset to 1
    // Channel 1 kept its speed.
    knob.setStepsVFO(0, 1, 30);
    // Channel 1 last reported 35 ms ago, inside the 120 ms limit, so its average goes on from 49.8
    // to 5 + 0.995 * 49.8 = 54.6 and 30 becomes 1620.
    const double channel1 = 5.0 + 0.995 * (1000.0 - 999.0 * std::pow(0.995, 10));
    EXPECT_EQ(vfo.last(), QVariantList({0u, 1u, 30 * int(channel1)}));
}

TEST(KnobControl, AdaptiveChannelsAndIndices)
{
    ManualClock clock;
    ScopedClock scoped(&clock);
    KnobControl knob;
    QSignalSpy vfo(&knob, &KnobControl::vfoChanged), ifs(&knob, &KnobControl::ifChanged);
    knob.setStepsVFO(0, 2, 30); // channel 1 updated, nothing emitted
    EXPECT_EQ(vfo.count(), 0);
    knob.setStepsVFO(0, 1, 30);
    ASSERT_EQ(vfo.count(), 1);
    // Second report for channel 1, since the one sent as channel 2 counted as its first: 30 * 10 =
    // 300.
    EXPECT_EQ(vfo.at(0), QVariantList({0u, 1u, 30 * workedMultiplier(2)}));

    // Transceiver indices 10 and above have no speed state: ignored, as is a huge one.
    knob.setStepsVFO(10, 0, 30);
    knob.setStepsIF(10, 0, 30);
    // As a signed int this index would be -1, and a signed comparison with 10 would let it
    // through.
    knob.setStepsVFO(0xffffffffu, 1, 30);
    EXPECT_EQ(vfo.count(), 1);
    EXPECT_EQ(ifs.count(), 0);
    knob.setStepsIF(9, 0, 30);
    ASSERT_EQ(ifs.count(), 1);
    EXPECT_EQ(ifs.at(0), QVariantList({9u, 0u, 150}));
}
