// The sidetone's process() against a plain loop doing the same table read, multiply-add and gain
// glide (same run, ratio reported), and key-to-tone latency through the key-control hub and its
// queued hop against keying the processor directly.
#include "CwCoreProcessor.h"
#include "CwKeyControl.h"
#include "CwSidetone.h"

#include <QCoreApplication>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// 480 pairs are 10 ms of stereo at 48 kHz; the audio blocks here hold 2 * 480 = 960 interleaved
// floats.
constexpr std::int64_t blockPairs = 480;
constexpr double sampleRate = 48000.0;

// The reference: a precomputed element read in a loop, mixed at a gliding gain.
struct PlainLoop
{
    std::vector<float> wave = kv::cw_engine::build({})->dashWave;
    std::size_t pos = 0;
    // c is the per-sample factor of a one-pole glide with a 30 ms time constant: exp(-1/1440),
    // about 0.9993, so the gap to target shrinks to 37 % after 1440 samples.
    float gain = 1.0f, target = 0.5f, c = std::exp(-1000.0f / (48000.0f * 30.0f));

    void process(float* x, std::int64_t pairs)
    {
        for (std::int64_t i = 0; i < pairs; ++i) {
            const float v = wave[pos];
            pos = pos + 1 == wave.size() ? 0 : pos + 1;
            x[2 * i] += v * gain;
            x[2 * i + 1] += v * gain;
            gain = (1.0f - c) * target + c * gain;
        }
    }
};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Times both loops one after the other in every iteration on the same block, so a change in clock
// speed or load during the run touches both sums and largely drops out of the ratio.
void compareWithPlainLoop(benchmark::State& state, bool straightKey)
{
    kv::cw_sidetone sidetone;
    sidetone.setLevel(0.5f);
    if (straightKey) {
        sidetone.key(true);
    } else {
        sidetone.dash(true);
        sidetone.dot(true);
    }
    PlainLoop plain;
    std::vector<float> block(2 * blockPairs, 0.0f);
    Clock::duration tSidetone{}, tPlain{};
    std::int64_t pairs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        sidetone.process(block.data(), std::int64_t(block.size()));
        auto t1 = Clock::now();
        plain.process(block.data(), blockPairs);
        auto t2 = Clock::now();
        tSidetone += t1 - t0;
        tPlain += t2 - t1;
        pairs += blockPairs;
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
        // The plain loop adds to the block and this loop does not clear it per pass, so the values
        // are reset once they grow large. The reset falls outside both timed stretches.
        if (std::abs(block[0]) > 1e6f)
            std::fill(block.begin(), block.end(), 0.0f);
    }
    state.counters["pairs_per_s"] = double(pairs) / seconds(tSidetone);
    state.counters["realtime_factor"] = double(pairs) / sampleRate / seconds(tSidetone);
    state.counters["plain_pairs_per_s"] = double(pairs) / seconds(tPlain);
    state.counters["ratio_to_plain"] = seconds(tSidetone) / seconds(tPlain);
}

void BM_SidetoneIambicStream(benchmark::State& state)
{
    compareWithPlainLoop(state, false);
}
BENCHMARK(BM_SidetoneIambicStream)->MinTime(1.0);

void BM_SidetoneStraightKey(benchmark::State& state)
{
    compareWithPlainLoop(state, true);
}
BENCHMARK(BM_SidetoneStraightKey)->MinTime(1.0);

// Receives the hub's key signal on its own thread and keys the processor, as a sidetone owner.
class Receiver : public QObject
{
public:
    explicit Receiver(CwCoreAbstract* core)
        : m_core(core)
    {
    }
    void onKey(uint, uint, bool down) { m_core->key(down); }

private:
    CwCoreAbstract* m_core;
};

// Runs blocks back to back on an audio thread and times, per trial, the way from the keying
// call to the first keyed sample out of process().
void keyToTone(benchmark::State& state, bool throughHub)
{
    CwCoreProcessor core;
    QThread receiverThread;
    Receiver receiver(&core);
    receiver.moveToThread(&receiverThread);
    CwKeyControl* hub = CwKeyControl::instance();
    // Naming the queued type makes each press go through the receiver thread's event queue, the
    // hop being measured; a direct connection would key the core in the caller's thread.
    QObject::connect(hub, qOverload<uint, uint, bool>(&CwKeyControlAbstract::key), &receiver, &Receiver::onKey,
                     Qt::QueuedConnection);
    receiverThread.start();

    std::atomic<bool> running{true}, armed{false}, silent{true};
    std::atomic<Clock::rep> start{0};
    std::vector<double> latencies;
    std::atomic<double> last{0.0};
    std::atomic<int> detected{0};
    std::thread audio([&] {
        std::vector<float> block(2 * blockPairs);
        while (running.load()) {
            // Cleared first so that any non-zero sample afterwards came from this process() call.
            std::fill(block.begin(), block.end(), 0.0f);
            core.process({std::int64_t(block.size()), block.data()});
            const bool keyed = std::any_of(block.begin(), block.end(), [](float v) { return v != 0.0f; });
            // exchange() lets only the first keyed block after a press count. last is stored
            // before detected rises, so the waiting thread reads the latency of its own press.
            if (keyed && armed.exchange(false)) {
                last.store(seconds(Clock::now().time_since_epoch() - Clock::duration(start.load())));
                detected.fetch_add(1);
            }
            silent.store(!keyed);
        }
    });

    for (auto _ : state) {
        for (int trial = 0; trial < 400; ++trial) {
            // The count is read and start is set before armed, so the audio thread can neither
            // detect the press uncounted nor time it from an old start.
            const int before = detected.load();
            start.store(Clock::now().time_since_epoch().count());
            armed.store(true);
            if (throughHub)
                hub->setKey(0, 1, true);
            else
                core.key(true);
            while (detected.load() == before)
                std::this_thread::yield();
            latencies.push_back(last.load() * 1e3);
            if (throughHub)
                hub->setKey(0, 1, false);
            else
                core.key(false);
            // Wait for the fall to end before the next press.
            for (int quiet = 0; quiet < 3;) {
                // detected rises before silent is updated, and the release may still be on its
                // way, so one silent reading proves nothing. Three in a row, 200 us apart, are
                // required; a sounding one starts the count again.
                quiet = silent.load() ? quiet + 1 : 0;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
    }
    // The audio thread must end before core and the captured locals go out of scope.
    running.store(false);
    audio.join();
    receiverThread.quit();
    receiverThread.wait();
    delete hub;

    std::sort(latencies.begin(), latencies.end());
    // Takes the entry at or below the rank: with 400 latencies at(0.5) is index 199 and at(0.99)
    // is index 395.
    auto at = [&](double q) { return latencies[std::size_t(q * double(latencies.size() - 1))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = latencies.back();
}

void BM_KeyToToneThroughHub(benchmark::State& state)
{
    keyToTone(state, true);
}
BENCHMARK(BM_KeyToToneThroughHub)->Iterations(1)->UseRealTime();

void BM_KeyToToneDirect(benchmark::State& state)
{
    keyToTone(state, false);
}
BENCHMARK(BM_KeyToToneDirect)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // A QThread's event loop needs the application object, so it is created before the cases run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
