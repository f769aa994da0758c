// The WAV writer's 24-bit packing with saturation against a plain float-to-int32 store loop, timed
// alternately in one run, over one 10 ms block of the writer (960 samples) and a long one.
#include "WaveFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void PackingAgainstPlainStore(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    std::vector<float> input(count);
    for (std::size_t i = 0; i < count; ++i)
        input[i] = 1.2f * std::sin(0.013f * static_cast<float>(i));
    std::vector<std::uint8_t> packed(3 * count);
    std::vector<std::int32_t> plain(count);

    Clock::duration packTime{}, plainTime{};
    std::size_t blocks = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        Wave::packSamples24(input.data(), count, packed.data());
        benchmark::DoNotOptimize(packed.data());
        auto t1 = Clock::now();
        for (std::size_t i = 0; i < count; ++i)
            plain[i] = static_cast<std::int32_t>(input[i] * 1503238552.0f);
        benchmark::DoNotOptimize(plain.data());
        auto t2 = Clock::now();
        packTime += t1 - t0;
        plainTime += t2 - t1;
        ++blocks;
        benchmark::ClobberMemory();
    }
    state.counters["ratio"] = seconds(packTime) / seconds(plainTime);
    // Stereo audio seconds packed per second of packing.
    state.counters["realtime_x"] = (blocks * count / 96000.0) / seconds(packTime);
}
BENCHMARK(PackingAgainstPlainStore)->Arg(960)->Arg(96000);

} // namespace

BENCHMARK_MAIN();
