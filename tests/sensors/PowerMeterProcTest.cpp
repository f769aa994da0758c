/*
 * Tests the smoothing behind a power meter: setPeak and setRms give the inputs, step() moves a
 * filtered value and a slowly decaying display value towards them, and meterValue() picks the one
 * to draw. The numeric tests step a local object by hand through run(), which samples it after
 * each step without running the event loop. The last two tests wait for the object's own timer
 * instead and check that it starts, moves the readings and stops.
 */
#include "PowerMeterProc.h"

#include "TestEnv.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Element n holds the value after step n + 1 of the run, so smoothed[19] is the reading after step
// 20.
struct Trace
{
    std::vector<float> smoothed;
    std::vector<float> display;
};

// Steps 'steps' times with the current inputs, recording the peak side.
Trace run(PowerMeterProc& p, int steps)
{
    Trace t;
    for (int n = 0; n < steps; ++n) {
        p.step();
        t.smoothed.push_back(p.peakSmoothed);
        t.display.push_back(p.peakDisplay);
    }
    return t;
}

} // namespace

TEST(PowerMeterProc, InputsAreLimitedToZeroToThreeHundred)
{
    struct Case
    {
        float in;
        float stored;
    };
    const Case cases[] = {{500.0f, 300.0f}, {-3.0f, 0.0f}, {42.5f, 42.5f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 300.0f}};
    // One object takes the cases in turn: NaN comes right after 42.5, so a setter that merely
    // ignored it would leave 42.5 and miss the 0 expected here.
    PowerMeterProc p;
    for (const Case& c : cases) {
        p.setPeak(c.in);
        p.setRms(c.in);
        EXPECT_EQ(p.peakInput, c.stored) << c.in;
        EXPECT_EQ(p.rmsInput, c.stored) << c.in;
    }
}

TEST(PowerMeterProc, StepResponseRisesOvershootsAndSettles)
{
    PowerMeterProc p;
    p.setPeak(100.0f);
    const Trace t = run(p, 100);

    EXPECT_LT(t.smoothed[18], 90.0f);
    EXPECT_GT(t.smoothed[19], 90.0f); // passes 90 at step 20
    const auto top = std::max_element(t.smoothed.begin(), t.smoothed.end());
    EXPECT_NEAR(*top, 104.0f, 0.5f);
    EXPECT_NEAR(double(top - t.smoothed.begin() + 1), 31.0, 4.0);
    EXPECT_NEAR(t.smoothed[99], 99.9f, 0.05f);
    for (std::size_t n = 0; n < t.smoothed.size(); ++n)
        EXPECT_GE(t.display[n], t.smoothed[n]) << "step " << n + 1;
    // The average side saw no input.
    EXPECT_EQ(p.rmsSmoothed, 0.0f);
    EXPECT_EQ(p.rmsDisplay, 0.0f);
}

TEST(PowerMeterProc, AfterADropTheDisplayFollowsTheSlowHold)
{
    PowerMeterProc p;
    p.setPeak(100.0f);
    // Long enough for the overshoot to fade from the hold as well, so the drop starts from a level
    // close to 100.
    run(p, 300);
    p.setPeak(0.0f);
    const Trace t = run(p, 60);

    EXPECT_LT(std::abs(t.smoothed[29]), 5.0f); // the filter has come down within 30 steps
    EXPECT_GT(t.display[29], 60.0f);           // the hold has not
    for (std::size_t n = 1; n < t.display.size(); ++n) {
        // Below the hold the display decays as h = 0.977 h + 0.023 y.
        const float expected = 0.977f * t.display[n - 1] + 0.023f * t.smoothed[n];
        EXPECT_NEAR(t.display[n], expected, 1e-3f) << "step " << n + 1;
    }
    // Decay alone would leave 100 * 0.977^60, about 24.8; the share taken from the filter while it
    // was still falling makes up the rest.
    EXPECT_NEAR(t.display[59], 31.3f, 0.5f);
}

TEST(PowerMeterProc, PeakModeChangesOnlyWhatIsDrawn)
{
    PowerMeterProc a;
    PowerMeterProc b;
    b.peakMode = true;
    for (PowerMeterProc* p : {&a, &b}) {
        p->setPeak(120.0f);
        p->setRms(40.0f);
        run(*p, 50);
    }
    EXPECT_EQ(a.peakDisplay, b.peakDisplay);
    EXPECT_EQ(a.rmsDisplay, b.rmsDisplay);
    EXPECT_EQ(a.peakSmoothed, b.peakSmoothed);
    EXPECT_EQ(a.meterValue(), std::max(a.rmsDisplay, a.rmsSmoothed));
    EXPECT_EQ(b.meterValue(), std::max(b.peakDisplay, b.peakSmoothed));
    EXPECT_GT(b.meterValue(), a.meterValue() + 50.0f);
}

TEST(PowerMeterProc, InstanceIsOneObjectThatItsTimerSteps)
{
    PowerMeterProc* p = PowerMeterProc::instance();
    ASSERT_EQ(p, PowerMeterProc::instance());
    EXPECT_EQ(p->parent(), QCoreApplication::instance());
    p->setRms(50.0f);
    EXPECT_TRUE(vtr::test::waitFor([p] { return p->rmsSmoothed > 10.0f; }, 10000));
    // The object outlives this test, so its input goes back to zero.
    p->setRms(0.0f);
}

// With no power the timer stops at once; a changed input starts it, and it stops again once the
// hold has decayed out of sight. A repeated input does not start it.
TEST(PowerMeterProc, TheTimerRunsOnlyWhileTheReadingsMove)
{
    PowerMeterProc p;
    ASSERT_TRUE(vtr::test::waitFor([&p] { return !p.stepping(); }, 10000));
    p.setPeak(0.0f);
    EXPECT_FALSE(p.stepping());

    p.setPeak(100.0f);
    EXPECT_TRUE(p.stepping());
    ASSERT_TRUE(vtr::test::waitFor([&p] { return p.peakSmoothed > 90.0f; }, 30000));
    p.setPeak(0.0f);
    // The hold sets the length of this wait: 0.977^n takes about 495 steps to bring 100 below
    // 0.001.
    ASSERT_TRUE(vtr::test::waitFor([&p] { return !p.stepping(); }, 60000));
    EXPECT_LT(p.peakDisplay, 1e-3f);
    EXPECT_FALSE(p.step()) << "stopped at a point that a step no longer moves";

    p.setRms(5.0f);
    EXPECT_TRUE(p.stepping());
}
