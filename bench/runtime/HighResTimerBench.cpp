// Tick-interval distribution of the high-resolution timer (p50, p99, max over VTR_TICK_SECONDS,
// default 10 s), next to two baselines measured in the same run: a bare absolute-deadline sleep
// loop on a plain thread, and Qt's precise 1 ms timer in the event loop of a time-critical thread.
// The last case runs the timer and the sleep loop at the same time and reports p99_vs_loop, the
// figure that holds from machine to machine. No real-time rights are assumed.
#include "HighResTimer.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

int seconds()
{
    const char* env = std::getenv("VTR_TICK_SECONDS");
    const int s = env ? std::atoi(env) : 10;
    return s > 0 ? s : 10;
}

// Records call times into a preallocated buffer; the callback itself never allocates.
struct Recorder
{
    explicit Recorder(std::size_t capacity) : times(capacity) {}
    void record()
    {
        const std::size_t i = count.load(std::memory_order_relaxed);
        if (i < times.size()) {
            times[i] = SteadyClock::now();
            count.store(i + 1, std::memory_order_release);
        }
    }
    void report(benchmark::State& state, double elapsedSeconds) const
    {
        const std::size_t n = count.load(std::memory_order_acquire);
        std::vector<double> intervals;
        for (std::size_t i = 1; i < n; ++i)
            intervals.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
        if (intervals.empty())
            return;
        std::sort(intervals.begin(), intervals.end());
        auto at = [&](double q) { return intervals[std::size_t(q * double(intervals.size() - 1))]; };
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = intervals.back();
        state.counters["ticks_per_s"] = double(n) / elapsedSeconds;
    }
    std::vector<SteadyClock::time_point> times;
    std::atomic<std::size_t> count{0};
};

// A bare loop sleeping to the next whole millisecond until told to stop, each wake-up recorded.
void sleepLoop(const std::atomic<bool>& running, Recorder& recorder)
{
    timespec next {};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (running.load()) {
        next.tv_nsec += 1000000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        recorder.record();
    }
}

void BM_HighResTimerTicks(benchmark::State& state)
{
    for (auto _ : state) {
        Recorder recorder(std::size_t(seconds()) * 1100 + 100);
        HighResTimer timer;
        timer.addCallback([&recorder] { recorder.record(); });
        const auto start = SteadyClock::now();
        timer.startTicks();
        std::this_thread::sleep_for(std::chrono::seconds(seconds()));
        timer.stopTicks();
        recorder.report(state, std::chrono::duration<double>(SteadyClock::now() - start).count());
    }
}

void BM_SleepLoopBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        Recorder recorder(std::size_t(seconds()) * 1100 + 100);
        std::atomic<bool> running{true};
        const auto start = SteadyClock::now();
        std::thread loop([&] { sleepLoop(running, recorder); });
        std::this_thread::sleep_for(std::chrono::seconds(seconds()));
        running = false;
        loop.join();
        recorder.report(state, std::chrono::duration<double>(SteadyClock::now() - start).count());
    }
}

// The timer and a bare sleep loop side by side over the same seconds, so that both see the same
// machine: the load of a shared machine moves both tails, their ratio is the timer's own share.
void BM_HighResTimerAgainstSleepLoop(benchmark::State& state)
{
    for (auto _ : state) {
        Recorder timerTicks(std::size_t(seconds()) * 1100 + 100);
        Recorder loopTicks(std::size_t(seconds()) * 1100 + 100);
        std::atomic<bool> running{true};
        HighResTimer timer;
        timer.addCallback([&timerTicks] { timerTicks.record(); });
        const auto start = SteadyClock::now();
        timer.startTicks();
        std::thread loop([&] { sleepLoop(running, loopTicks); });
        std::this_thread::sleep_for(std::chrono::seconds(seconds()));
        timer.stopTicks();
        running = false;
        loop.join();
        const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
        benchmark::State& s = state;
        loopTicks.report(s, elapsed);
        const double loopP99 = s.counters["p99_ms"];
        const double loopRate = s.counters["ticks_per_s"];
        timerTicks.report(s, elapsed);
        s.counters["loop_p99_ms"] = loopP99;
        s.counters["loop_ticks_per_s"] = loopRate;
        if (loopP99 > 0)
            s.counters["p99_vs_loop"] = s.counters["p99_ms"] / loopP99;
    }
}

// A precise 1 ms QTimer whose timeouts are recorded directly on its own thread.
class QtTimerThread : public QThread
{
public:
    explicit QtTimerThread(Recorder& recorder) : m_recorder(recorder) {}

protected:
    void run() override
    {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { m_recorder.record(); });
        timer.start();
        exec();
    }

private:
    Recorder& m_recorder;
};

void BM_QtPreciseTimerBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        Recorder recorder(std::size_t(seconds()) * 1100 + 100);
        QtTimerThread thread(recorder);
        const auto start = SteadyClock::now();
        thread.start(QThread::TimeCriticalPriority);
        std::this_thread::sleep_for(std::chrono::seconds(seconds()));
        thread.quit();
        thread.wait();
        recorder.report(state, std::chrono::duration<double>(SteadyClock::now() - start).count());
    }
}

BENCHMARK(BM_HighResTimerTicks)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SleepLoopBaseline)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_QtPreciseTimerBaseline)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_HighResTimerAgainstSleepLoop)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
