#include "Eventually.h"
#include "HighResTimer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <system_error>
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
    // The best of up to three one-second windows: other work on the machine can starve one.
    double rate = 0.0;
    for (int window = 0; window < 3 && rate <= 600.0; ++window)
        rate = std::max(rate, callsPerSecond(calls, 1000ms));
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

// The callbacks run on the tick thread, which cannot wait for itself: a stop from a callback is
// refused and the ticks go on.
TEST(HighResTimer, StopFromACallbackIsRefused)
{
    HighResTimer timer;
    std::atomic<int> calls{0};
    std::atomic<bool> refused{false};
    timer.addCallback([&] {
        if (++calls != 3)
            return;
        try {
            timer.stopTicks();
        } catch (const std::system_error& e) {
            refused = e.code() == std::errc::resource_deadlock_would_occur;
        }
    });
    timer.startTicks();
    EXPECT_TRUE(eventually([&] { return calls.load() > 10; }));
    EXPECT_TRUE(refused.load());
    EXPECT_TRUE(timer.isStarted());
    timer.stopTicks();
    EXPECT_FALSE(timer.isRunning());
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

// Registrations come and go from another thread while the timer ticks; once removeCallback has
// returned, the callback never runs again.
TEST(HighResTimer, RemoveCallbackFromAnotherThreadStopsItsCalls)
{
    HighResTimer timer;
    std::atomic<int> steady{0};
    timer.addCallback([&] { ++steady; });
    timer.startTicks();

    constexpr int rounds = 40;
    std::atomic<int> lateCalls{0};
    std::atomic<int> totalCalls{0};
    std::thread remover([&] {
        for (int round = 0; round < rounds; ++round) {
            auto gone = std::make_shared<std::atomic<bool>>(false);
            auto calls = std::make_shared<std::atomic<int>>(0);
            const auto id = timer.addCallback([&, gone, calls] {
                if (gone->load())
                    ++lateCalls;
                ++*calls;
                ++totalCalls;
            });
            ASSERT_NE(id, 0u);
            eventually([&] { return calls->load() >= 2; });
            timer.removeCallback(id);
            gone->store(true);
            timer.removeCallback(id); // a second removal is ignored
        }
    });
    remover.join();
    const int atEnd = steady.load();
    ASSERT_TRUE(eventually([&] { return steady.load() >= atEnd + 20; }));
    timer.stopTicks();

    EXPECT_EQ(lateCalls.load(), 0);
    EXPECT_GE(totalCalls.load(), 2 * rounds);
    timer.removeCallback(12345); // unknown handle
}

// From inside a tick: a callback removes itself and a later one, and registers a new one, without
// a dead-lock; the removed later callback is skipped in that same tick already.
TEST(HighResTimer, CallbacksMayAddAndRemoveFromInsideATick)
{
    HighResTimer timer;
    std::atomic<int> selfCalls{0};
    std::atomic<int> laterCalls{0};
    std::atomic<int> addedCalls{0};
    std::atomic<int> laterCallsAtRemoval{-1};
    HighResTimer::CallbackId selfId = 0;
    HighResTimer::CallbackId laterId = 0;

    selfId = timer.addCallback([&] {
        if (++selfCalls == 3) {
            timer.removeCallback(selfId);
            timer.removeCallback(laterId);
            laterCallsAtRemoval = laterCalls.load();
            timer.addCallback([&] { ++addedCalls; });
        }
    });
    laterId = timer.addCallback([&] { ++laterCalls; });

    timer.startTicks();
    ASSERT_TRUE(eventually([&] { return addedCalls.load() >= 20; })) << "the tick must not hang";
    timer.stopTicks();

    EXPECT_EQ(selfCalls.load(), 3);
    EXPECT_EQ(laterCallsAtRemoval.load(), 2);
    EXPECT_EQ(laterCalls.load(), 2) << "removed before its turn in the third tick";
    EXPECT_NE(selfId, laterId);
}

// A callback that needs no more ticks lets the thread sleep: no tick runs over hundreds of
// intervals, until wake() or a plain callback asks for ticks again.
TEST(HighResTimer, TicksStopWhileNoCallbackNeedsThem)
{
    HighResTimer timer;
    std::atomic<int> calls{0};
    std::atomic<int> budget{5};
    timer.addOnDemandCallback([&] {
        ++calls;
        return --budget > 0;
    });
    const auto stillFor = [&timer](std::chrono::milliseconds span) {
        const quint64 before = timer.ticksRun();
        std::this_thread::sleep_for(span);
        return timer.ticksRun() - before;
    };

    timer.startTicks();
    ASSERT_TRUE(eventually([&] { return calls.load() == 5; }));
    EXPECT_EQ(stillFor(300ms), 0u);
    EXPECT_EQ(calls.load(), 5);

    budget = 3;
    timer.wake();
    ASSERT_TRUE(eventually([&] { return calls.load() == 8; }));
    EXPECT_EQ(stillFor(300ms), 0u);

    std::atomic<int> plainCalls{0};
    const HighResTimer::CallbackId plain = timer.addCallback([&] { ++plainCalls; });
    ASSERT_TRUE(eventually([&] { return plainCalls.load() >= 50; })) << "a plain callback always ticks";
    EXPECT_GT(calls.load(), 8) << "the on-demand callback is called on every tick that runs";
    timer.removeCallback(plain);
    ASSERT_TRUE(eventually([&] { return stillFor(100ms) == 0; }));
    timer.stopTicks(); // from the sleep, without a hang
    EXPECT_FALSE(timer.isRunning());

    HighResTimer empty;
    empty.startTicks();
    std::this_thread::sleep_for(200ms);
    EXPECT_LE(empty.ticksRun(), 1u) << "a timer without callbacks sleeps at once";
}

// Work handed over from another thread is never left waiting: every wake() after making work
// visible gets a tick, even though the callback always says it needs no more.
TEST(HighResTimer, NoWakeIsLost)
{
    HighResTimer timer;
    std::atomic<bool> pending{false};
    std::atomic<int> taken{0};
    timer.addOnDemandCallback([&] {
        if (pending.exchange(false))
            ++taken;
        return false;
    });
    timer.startTicks();
    constexpr int rounds = 1000;
    for (int i = 0; i < rounds; ++i) {
        pending = true;
        timer.wake();
        ASSERT_TRUE(eventually([&] { return taken.load() == i + 1; }, 20s)) << "round " << i;
    }
    timer.stopTicks();
}

} // namespace
