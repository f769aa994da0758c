#include "Eventually.h"
#include "HighResTimer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using vtr::test::eventually;

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Counts the calls of a callback over a measured stretch of time.
double callsPerSecond(std::atomic<int>& calls, std::chrono::milliseconds span)
{
    const int before = calls.load();
    const auto start = SteadyClock::now();
    std::this_thread::sleep_for(span);
    const int after = calls.load();
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    return (after - before) / seconds;
}

TEST(HighResTimer, InstanceBelongsToTheApplication)
{
    HighResTimer* timer = HighResTimer::instance();
    EXPECT_EQ(timer, HighResTimer::instance());
    EXPECT_EQ(timer->parent(), QCoreApplication::instance());
    EXPECT_FALSE(timer->isStarted());
}

TEST(HighResTimer, TicksAboutOncePerMillisecondOnAnotherThread)
{
    HighResTimer timer;
    std::atomic<int> calls{0};
    std::atomic<int> order{0};
    std::atomic<bool> inOrder{true};
    std::atomic<bool> offCaller{true};
    const auto caller = std::this_thread::get_id();
    timer.addCallback([&] {
        inOrder = inOrder && order.exchange(1) == 0;
        offCaller = offCaller && std::this_thread::get_id() != caller;
        ++calls;
    });
    timer.addCallback([&] { inOrder = inOrder && order.exchange(0) == 1; });

    timer.startTicks();
    timer.startTicks(); // a second start changes nothing
    EXPECT_TRUE(timer.isStarted());
    ASSERT_TRUE(eventually([&] { return calls.load() > 0; }));
    const double rate = callsPerSecond(calls, 1000ms);
    timer.stopTicks();

    EXPECT_GT(rate, 600.0); // a 1 ms tick, with room for a loaded machine (a 2 ms tick fails)
    EXPECT_LT(rate, 1100.0);
    EXPECT_TRUE(inOrder.load()) << "callbacks run in registration order";
    EXPECT_TRUE(offCaller.load());
    EXPECT_FALSE(timer.isRunning());
}

TEST(HighResTimer, SlowCallbackDropsTicks)
{
    HighResTimer timer;
    std::atomic<int> calls{0};
    timer.addCallback([&] {
        std::this_thread::sleep_for(3ms);
        ++calls;
    });
    timer.startTicks();
    ASSERT_TRUE(eventually([&] { return calls.load() > 0; }));
    const double rate = callsPerSecond(calls, 1000ms);
    timer.stopTicks();
    EXPECT_LE(rate, 340.0) << "missed ticks must not be made up";
    EXPECT_GE(rate, 50.0);
}

TEST(HighResTimer, NothingRunsAfterStopTicksAndItRestarts)
{
    HighResTimer timer;
    timer.stopTicks(); // before any start: nothing
    std::atomic<int> calls{0};
    timer.startTicks();
    // Registration while ticking is safe.
    timer.addCallback([&] { ++calls; });
    ASSERT_TRUE(eventually([&] { return calls.load() >= 10; }));
    timer.stopTicks();
    timer.stopTicks();
    EXPECT_FALSE(timer.isStarted());
    const int atStop = calls.load();
    std::this_thread::sleep_for(20ms); // twenty tick periods
    EXPECT_EQ(calls.load(), atStop);

    timer.startTicks();
    EXPECT_TRUE(eventually([&] { return calls.load() >= atStop + 10; }));
    timer.stopTicks();
}

} // namespace
