/*
 * Checks how a stream of turning events becomes a speed multiplier. Each event is fed to
 * multiplier(), which updates a held speed and returns its whole part, limited to 100. Time comes
 * from a manual clock that the tests advance, so pauses are exact. The held speed and the count of
 * slow events carry over between calls, so the order of events and clock steps matters.
 */
#include "AdaptiveSpeed.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>

using vtr::test::ManualClock;
using vtr::test::ScopedClock;

TEST(AdaptiveSpeed, SpeedClassBoundaries)
{
    // The pairs hold the last magnitude of one class and the first of the next, such as 4 and 5.
    const std::pair<int, int> cases[] = {{0, 1},    {4, 1},    {5, 5},     {9, 5},    {10, 10},
                                         {14, 10},  {15, 50},  {19, 50},   {20, 100}, {24, 100},
                                         {25, 500}, {29, 500}, {30, 1000}, {500, 1000}};
    for (const auto& [magnitude, k] : cases)
        EXPECT_EQ(AdaptiveSpeed::speedClass(magnitude), k) << magnitude;
}

TEST(AdaptiveSpeed, FirstEventStartsFromOneAndRisesSlowly)
{
    ManualClock clock;
    ScopedClock scoped(&clock);
    AdaptiveSpeed path;
    // 0.995 * 1 + 0.005 * 1000
    EXPECT_EQ(path.multiplier(1000), 5);
    EXPECT_DOUBLE_EQ(path.speed(), 5.995);
    // More than 120 ms later the speed starts again from 1.
    clock.advance(121);
    EXPECT_EQ(path.multiplier(30), 1);
    EXPECT_DOUBLE_EQ(path.speed(), 0.995 + 0.005 * 30);
    // At exactly 120 ms it continues from the held speed.
    clock.advance(120);
    path.multiplier(1000);
    EXPECT_DOUBLE_EQ(path.speed(), 0.995 * (0.995 + 0.005 * 30) + 0.005 * 1000);
}

TEST(AdaptiveSpeed, SlowEventsDecayQuicklyAndTheSixthResets)
{
    ManualClock clock;
    ScopedClock scoped(&clock);
    AdaptiveSpeed path;
    // 0.995 + 0.005 * 7802 = 40.005
    EXPECT_EQ(path.multiplier(7802), 40);
    // These fit 0.9 * speed + 0.1 * 1, cut to whole numbers: 40.005, 36.10, 32.59, 29.44, 26.59,
    // 24.03. The sixth slow event in a row drops the speed to 1.
    const int expected[] = {36, 32, 29, 26, 24, 1};
    for (int m : expected) {
        clock.advance(100);
        EXPECT_EQ(path.multiplier(1), m);
    }
    EXPECT_EQ(path.slowCount(), 0);
    EXPECT_DOUBLE_EQ(path.speed(), 1.0);
}

TEST(AdaptiveSpeed, FastEventResetsTheSlowCount)
{
    ManualClock clock;
    ScopedClock scoped(&clock);
    AdaptiveSpeed path;
    path.multiplier(7802);
    // Five slow events stop one short of the reset.
    for (int i = 0; i < 5; ++i)
        path.multiplier(1);
    EXPECT_EQ(path.slowCount(), 5);
    path.multiplier(5);
    EXPECT_EQ(path.slowCount(), 0);
    // Still decaying from the held speed, not reset.
    EXPECT_GT(path.multiplier(1), 1);
}

TEST(AdaptiveSpeed, ContinuousFastTurningNeverExceedsOneHundred)
{
    ManualClock clock;
    ScopedClock scoped(&clock);
    AdaptiveSpeed path;
    int last = 0;
    for (int i = 0; i < 3000; ++i) {
        // Steps of 10 ms stay well inside the 120 ms limit, so the speed is never restarted.
        clock.advance(10);
        last = path.multiplier(1000);
        ASSERT_LE(last, 100);
        ASSERT_GE(last, 1);
    }
    // Only the returned multiplier is limited; the held speed goes on to about 999.9997.
    EXPECT_EQ(last, 100);
    // Speed after n events of 1000 from 1: 1000 - 999 * 0.995^n.
    EXPECT_NEAR(path.speed(), 1000.0 - 999.0 * std::pow(0.995, 3000), 1e-6);
}
