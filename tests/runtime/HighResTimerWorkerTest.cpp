/*
 * Checks that a worker runs its callback on its own thread when woken, drops wakes that arrive
 * while it is busy, and makes no calls once stop() has returned. The tests call wake() from the
 * polling condition of eventually, or let a Waker thread do so at a fixed period. Callbacks
 * capture atomic counters by reference, and those are destroyed before the worker, so each test
 * stops the worker before its end.
 */
#include "Eventually.h"
#include "HighResTimerWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

using vtr::test::eventually;

namespace {

using namespace std::chrono_literals;

// Wakes a worker every 'period' on its own thread, like the timer thread does, until stopped.
class Waker
{
public:
    Waker(HighResTimerWorker& worker, std::chrono::microseconds period)
        : m_thread([this, &worker, period] {
              auto next = std::chrono::steady_clock::now();
              while (!m_stop.load()) {
                  // The next target is counted from the last one and not from the current time, so
                  // a late wake-up does not shift the later ones.
                  next += period;
                  std::this_thread::sleep_until(next);
                  worker.wake();
                  ++m_wakes;
              }
          })
    {
    }
    ~Waker() { stop(); }
    // Once this returns the thread has ended and wakes() is final. The joinable test lets the
    // destructor call it again after an explicit stop.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int wakes() const { return m_wakes.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_wakes{0};
    // Declared last: members are constructed in this order, so the flag and the counter exist
    // before the thread starts to use them.
    std::thread m_thread;
};

TEST(HighResTimerWorker, EachWakeRunsTheCallbackOnItsOwnThread)
{
    HighResTimerWorker worker;
    std::atomic<int> calls{0};
    std::atomic<bool> onOtherThread{false};
    const auto testThread = std::this_thread::get_id();
    worker.start([&] {
        onOtherThread = std::this_thread::get_id() != testThread;
        ++calls;
    });
    EXPECT_TRUE(worker.isRunning());
    // A wake before the worker waits is lost, so keep waking until one arrives.
    EXPECT_TRUE(eventually([&] {
        worker.wake();
        return calls.load() >= 3;
    }));
    EXPECT_TRUE(onOtherThread.load());
    worker.stop();
    EXPECT_FALSE(worker.isRunning());
}

TEST(HighResTimerWorker, StartWhileRunningKeepsTheFirstCallbackAndStopIsIdempotent)
{
    HighResTimerWorker worker;
    worker.stop(); // before any start: nothing
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    worker.start([&] { ++first; });
    // Ignored while the worker runs, so the callback given here must never be called.
    worker.start([&] { ++second; });
    ASSERT_TRUE(eventually([&] {
        worker.wake();
        return first.load() >= 2;
    }));
    worker.stop();
    worker.stop();
    EXPECT_EQ(second.load(), 0);
}

TEST(HighResTimerWorker, RestartsWithANewCallback)
{
    HighResTimerWorker worker;
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    worker.start([&] { ++first; });
    ASSERT_TRUE(eventually([&] {
        worker.wake();
        return first.load() > 0;
    }));
    worker.stop();
    // Read after stop(), when no call can be under way, so the number stays valid for the
    // comparison at the end.
    const int firstAtStop = first.load();
    worker.start([&] { ++second; });
    ASSERT_TRUE(eventually([&] {
        worker.wake();
        return second.load() >= 3;
    }));
    worker.stop();
    EXPECT_EQ(first.load(), firstAtStop);
}

TEST(HighResTimerWorker, StopFromTheCallbackIsRefused)
{
    HighResTimerWorker worker;
    std::atomic<int> code{0};
    std::atomic<int> calls{0};
    worker.start([&] {
        // Only the first call tries to stop. The count rises before the exception is thrown, so
        // the wait below can still reach 2.
        if (calls++ == 0) {
            try {
                worker.stop();
            } catch (const std::system_error& e) {
                code = e.code().value();
            }
        }
    });
    ASSERT_TRUE(eventually([&] {
        worker.wake();
        return calls.load() >= 2;
    })) << "the worker goes on after the refused stop";
    EXPECT_EQ(code.load(), static_cast<int>(std::errc::resource_deadlock_would_occur));
    worker.stop();
}

// A 3 ms callback under 1 ms wakes runs about every 3 ms: missed wakes are dropped, not queued,
// and nothing is made up once the wakes stop.
TEST(HighResTimerWorker, SlowCallbackDropsWakes)
{
    HighResTimerWorker worker;
    std::atomic<int> calls{0};
    worker.start([&] {
        std::this_thread::sleep_for(3ms);
        ++calls;
    });
    Waker waker(worker, 1ms);
    ASSERT_TRUE(eventually([&] { return calls.load() >= 40; }));
    waker.stop();
    // Read after the waker has been joined, so the number no longer changes.
    const int wakes = waker.wakes();
    const int callsWhenWakesStopped = calls.load();
    std::this_thread::sleep_for(30ms); // long enough for queued calls to show, were there any
    const int callsAfter = calls.load();
    worker.stop();

    EXPECT_LE(callsAfter, callsWhenWakesStopped + 1) << "at most the call that was running";
    // Forty calls of 3 ms take at least 120 ms, in which about 120 wakes are sent at 1 ms each.
    // That is well above twice the calls, whereas one call per wake would fail.
    EXPECT_LT(callsAfter * 2, wakes) << callsAfter << " calls for " << wakes << " wakes";
}

TEST(HighResTimerWorker, NoCallbackAfterStopReturns)
{
    HighResTimerWorker worker;
    std::atomic<int> calls{0};
    worker.start([&] { ++calls; });
    Waker waker(worker, 200us);
    ASSERT_TRUE(eventually([&] { return calls.load() >= 20; }));
    worker.stop();
    const int atStop = calls.load();
    const int wakesAtStop = waker.wakes();
    // The waker keeps going after the stop. Waiting for twenty more wakes gives a late call the
    // chance to show up.
    ASSERT_TRUE(eventually([&] { return waker.wakes() >= wakesAtStop + 20; }));
    EXPECT_EQ(calls.load(), atStop);
}

} // namespace
