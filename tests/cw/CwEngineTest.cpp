/*
 * Steps the keyer engine tick by tick and checks which states it passes through and how many ticks
 * it spends in each. Paddle and key calls can start an element at once, without a tick; after
 * that, tick() moves the engine on. The paddle arguments are dash first, then dot. Most lengths
 * expected here follow from the default timing checked in the first test.
 */
#include "CwEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using kv::cw_engine;

namespace {

// Compared with the plain numbers from stateIndex(), so the order here must match the engine's.
enum State { Idle, Dot, DotPause, DotPauseDash, Dash, DashPause, DashPauseDot, KeyBegin, KeyProc, KeyEnd };

// Ticks until the engine leaves its current state (bounded).
std::uint64_t ticksInState(cw_engine& e, float* peak = nullptr)
{
    const int state = e.stateIndex();
    std::uint64_t n = 0;
    // The tick that leaves the state is counted too. The bound ends the loop for a state that time
    // alone does not end, such as a held key.
    while (e.stateIndex() == state && n < 10000000) {
        const auto p = e.tick();
        EXPECT_EQ(p.a, p.b);
        if (peak)
            *peak = std::max(*peak, std::abs(p.a));
        ++n;
    }
    return n;
}

void run(cw_engine& e, std::uint64_t ticks)
{
    for (std::uint64_t i = 0; i < ticks; ++i)
        e.tick();
}

} // namespace

// 48000 Hz, 30 wpm, weights 100/300/100, 7 ms, 700 Hz.
TEST(CwEngine, DefaultTiming)
{
    cw_engine e;
    const auto& t = e.timing();
    // A dot at 30 wpm lasts 1.2 / 30 s = 40 ms, or 1920 ticks. The 7 ms ramp is 336 ticks, so a
    // dot takes 1920 + 336 and a dash 3 * 1920 + 336.
    EXPECT_EQ(t.dotUnit, 1920u);
    EXPECT_EQ(t.rampLength, 336u);
    EXPECT_EQ(t.dotLength, 2256u);
    EXPECT_EQ(t.dashLength, 6096u);
    EXPECT_EQ(t.pauseLength, 1752u);
    EXPECT_EQ(t.memoryDelay, 1200u);
    EXPECT_NEAR(t.rampTable.front(), std::exp(-1.0 / 0.1352), 1e-6); // about 0.0006
    EXPECT_NEAR(t.gainCoefficient, std::exp(-1000.0 / (48000.0 * 30.0)), 1e-7);
}

TEST(CwEngine, RampIsHalfTheDotBodyAtSixtyWpm)
{
    kv::cw_params p;
    p.speed = 60;
    // 25 ms would be 1200 ticks, longer than the dot of 960, so the ramp is cut to 480.
    p.rampMs = 25;
    const auto t = cw_engine::build(p);
    EXPECT_EQ(t->dotUnit, 960u);
    EXPECT_EQ(t->rampLength, 480u);
    EXPECT_EQ(t->dotLength, 960u + 480u);
}

TEST(CwEngine, OneDotThenItsPauseThenIdle)
{
    cw_engine e;
    e.onPaddles(false, true);
    // Released before the first tick; the dot still runs its full length.
    e.onPaddles(false, false);
    ASSERT_EQ(e.stateIndex(), Dot);
    float peak = 0;
    EXPECT_EQ(ticksInState(e, &peak), 2256u);
    EXPECT_LE(peak, 0.3f);
    EXPECT_GT(peak, 0.29f);
    ASSERT_EQ(e.stateIndex(), DotPause);
    peak = 0;
    EXPECT_EQ(ticksInState(e, &peak), 1752u);
    EXPECT_EQ(peak, 0.0f);
    EXPECT_EQ(e.stateIndex(), Idle);
}

TEST(CwEngine, BothPaddlesGiveDashFirstThenAlternation)
{
    cw_engine e;
    // The paddles stay held throughout, which keeps the alternation going.
    e.onPaddles(true, true);
    const std::pair<int, std::uint64_t> expected[] = {{Dash, 6096},     {DashPause, 1752}, {Dot, 2256},
                                                      {DotPause, 1752}, {Dash, 6096},      {DashPause, 1752}};
    for (const auto& [state, ticks] : expected) {
        ASSERT_EQ(e.stateIndex(), state);
        EXPECT_EQ(ticksInState(e), ticks);
    }
}

// A dot tapped during a dash counts only from the 1200th tick on, unless Type B.
TEST(CwEngine, DotMemoryDuringADash)
{
    struct Case
    {
        std::uint64_t at;
        bool typeB;
        int after;
    };
    const Case cases[] = {{1199, false, DashPause}, {1200, false, DashPauseDot}, {10, true, DashPauseDot}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        cw_engine e;
        e.setTypeB(c.typeB);
        e.onPaddles(true, false);
        e.onPaddles(false, false);
        // The tap falls after this many ticks of the dash, so 1199 is one too early to be
        // remembered.
        run(e, c.at);
        e.onPaddles(false, true);
        e.onPaddles(false, false);
        ticksInState(e);
        ASSERT_EQ(e.stateIndex(), c.after);
        // Runs out the pause, after which a remembered dot starts and a forgotten one leaves the
        // engine idle.
        ticksInState(e);
        EXPECT_EQ(e.stateIndex(), c.after == DashPauseDot ? Dot : Idle);
    }
}

TEST(CwEngine, DashTappedDuringADotIsSent)
{
    cw_engine e;
    e.onPaddles(false, true);
    e.onPaddles(false, false);
    // Five ticks are enough: a dash tapped in a dot has no waiting time like the one for a dot in
    // a dash.
    run(e, 5);
    e.onPaddles(true, false);
    e.onPaddles(false, false);
    ticksInState(e);
    EXPECT_EQ(e.stateIndex(), DotPauseDash);
    ticksInState(e);
    EXPECT_EQ(e.stateIndex(), Dash);
}

TEST(CwEngine, WithoutIambicAPaddleKeysLikeAStraightKey)
{
    kv::cw_params p;
    p.iambic = false;
    cw_engine e;
    // install() takes over the released tables and returns a pointer that the caller has to
    // delete.
    delete e.install(cw_engine::build(p).release());
    e.onPaddles(false, true);
    ASSERT_EQ(e.stateIndex(), KeyBegin);
    EXPECT_EQ(ticksInState(e), 337u); // the rise, then one full-level tick
    ASSERT_EQ(e.stateIndex(), KeyProc);
    run(e, 5000);
    EXPECT_EQ(e.stateIndex(), KeyProc);
    e.onPaddles(false, false);
    // The release is noticed on the next tick, which still belongs to KeyProc.
    EXPECT_EQ(ticksInState(e), 1u);
    ASSERT_EQ(e.stateIndex(), KeyEnd);
    float peak = 0;
    EXPECT_EQ(ticksInState(e, &peak), 337u); // the fall, then the silent tick that leaves
    EXPECT_LE(peak, 0.3f);
    EXPECT_EQ(e.stateIndex(), Idle);
}

TEST(CwEngine, DisabledEngineFinishesTheElementThenIdles)
{
    cw_engine e;
    e.onPaddles(true, true);
    run(e, 100);
    e.setEnabled(false);
    // The first call runs out the dash, the second its pause. Both paddles are still held, yet no
    // dot follows.
    ticksInState(e);
    ticksInState(e);
    EXPECT_EQ(e.stateIndex(), Idle);
    e.onKey(true);
    EXPECT_EQ(e.stateIndex(), Idle);
}
