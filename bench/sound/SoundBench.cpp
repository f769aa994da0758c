// The stream core's block (input copy and gain, callback on cleared vectors, output gain, peaks,
// output copy) against a plain loop doing the same copies, gains and peaks, timed alternately in
// one run; and the two-stream hand-over (whole-block ring write and read) against two plain copies.
#include "SpinRingBuffer.h"
#include "StreamCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Compares the cost of StreamCore and SpinRingBuffer with simple code moving the same samples.
// Each benchmark runs both sides in every pass, adds up their times separately and reports the
// quotient of the sums as ratio, so above 1 the tested class is the slower one. PlainBlock is the
// simple counterpart of the stream core and keeps its buffers and peaks between blocks.
double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The peaks are never reset, so they hold the largest magnitude after gain over all blocks
// processed.
struct PlainBlock
{
    std::vector<float> in, out;
    float inGain = 0.5f, outGain = 0.7f, inPeak = 0.0f, outPeak = 0.0f;

    void process(const float* input, float* output, std::size_t inCount, std::size_t outCount)
    {
        in.assign(input, input + inCount);
        for (float& s : in) {
            s *= inGain;
            inPeak = std::max(inPeak, std::fabs(s));
        }
        // The output starts as silence, so when inCount is smaller than outCount the samples
        // beyond the copied ones stay zero.
        out.assign(outCount, 0.0f);
        std::copy_n(in.begin(), std::min(inCount, outCount), out.begin()); // the "callback"
        for (float& s : out) {
            s *= outGain;
            outPeak = std::max(outPeak, std::fabs(s));
        }
        std::copy(out.begin(), out.end(), output);
    }
};

void StreamCoreAgainstPlainLoop(benchmark::State& state)
{
    const std::size_t frames = static_cast<std::size_t>(state.range(0));
    vtr::sound::StreamCore core;
    core.prepare(2, 2, frames);
    core.setInputGain(-6.0);
    core.setOutputGain(-3.0);
    core.setCallback([](std::vector<float>& in, std::vector<float>& out, std::uint64_t, std::uint64_t) {
        std::copy_n(in.begin(), std::min(in.size(), out.size()), out.begin());
        return true;
    });
    PlainBlock plain;
    // Room for two channels is reserved up front, so the assign calls in process do not allocate
    // inside the timed part; 64 frames need 128 floats.
    plain.in.reserve(2 * frames);
    plain.out.reserve(2 * frames);
    std::vector<float> input(2 * frames), output(2 * frames);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(0.01f * static_cast<float>(i));

    Clock::duration coreTime{}, plainTime{};
    std::size_t blocks = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        core.process(input.data(), output.data(), frames);
        auto t1 = Clock::now();
        plain.process(input.data(), output.data(), input.size(), output.size());
        auto t2 = Clock::now();
        coreTime += t1 - t0;
        plainTime += t2 - t1;
        ++blocks;
        benchmark::DoNotOptimize(output.data());
    }
    // Reading the level keeps the core's peak result in use.
    benchmark::DoNotOptimize(core.outputLevel());
    state.counters["ratio"] = seconds(coreTime) / seconds(plainTime);
    // Audio seconds processed per second of processing.
    state.counters["realtime_x"] = (blocks * frames / 48000.0) / seconds(coreTime);
}
BENCHMARK(StreamCoreAgainstPlainLoop)->Arg(64)->Arg(256)->Arg(1024);

void RingHandOverAgainstTwoCopies(benchmark::State& state)
{
    const unsigned count = static_cast<unsigned>(state.range(0));
    SpinRingBuffer<float> ring;
    ring.resize(0x4000);
    std::vector<float> in(count, 0.5f), out(count), middle(count);
    Clock::duration ringTime{}, copyTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Each pass writes count values and reads as many back on the same thread, so nothing
        // piles up, and the largest count, 2048, stays well below the ring's 0x4000 (16384).
        ring.write(in.data(), count);
        ring.read(out.data(), count);
        auto t1 = Clock::now();
        std::copy(in.begin(), in.end(), middle.begin());
        // Exposes the middle buffer between the copies, or the compiler could merge them into one
        // direct copy.
        benchmark::DoNotOptimize(middle.data());
        std::copy(middle.begin(), middle.end(), out.begin());
        auto t2 = Clock::now();
        ringTime += t1 - t0;
        copyTime += t2 - t1;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ratio"] = seconds(ringTime) / seconds(copyTime);
}
BENCHMARK(RingHandOverAgainstTwoCopies)->Arg(256)->Arg(2048);

} // namespace

BENCHMARK_MAIN();
