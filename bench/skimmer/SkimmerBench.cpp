// The skimmer IQ output on its hot paths, each timed alternately with its baseline in one run:
//   PumpPass: one pump pass over a 1024-sample block (ring in, band-pass, resampler, ring out)
//     against the band-pass and the resampler called directly on the same block, for 44100 ->
//     48000, 39062.5 -> 48000 and 312500 -> 192000 Hz. Counters: ratio, input samples per second
//     and the real-time factor on one core.
//   FillOutput: the card's callback for 1024 frames against a plain copy of 2048 doubles into
//     floats. Counter: ratio.
#include "SkimmerIqOutput.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Complex = SkimmerIqOutput::Complex;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::vector<Complex> toneBlock(int n, double cyclesPerSample, int start)
{
    std::vector<Complex> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double phase = 2.0 * M_PI * cyclesPerSample * (start + k);
        v[std::size_t(k)] = {0.5 * std::cos(phase), 0.5 * std::sin(phase)};
    }
    return v;
}

constexpr double kRates[][2] = {{44100.0, 48000.0}, {39062.5, 48000.0}, {312500.0, 192000.0}};

void PumpPass(benchmark::State& state)
{
    const double inputRate = kRates[state.range(0)][0];
    const double outputRate = kRates[state.range(0)][1];
    constexpr int n = SkimmerIqOutput::kInputBlock;

    SkimmerIqOutput output;
    SkimmerIqOutput::ReceiverBuffer ring(1 << 14);
    output.setReceiverBuffer(&ring);
    output.setInputRate(inputRate);
    if (!output.prepare(outputRate)) {
        state.SkipWithError("rates refused");
        return;
    }
    // The same design, called directly.
    const bool decimating = inputRate > outputRate;
    const double r = std::min(inputRate, outputRate) / std::max(inputRate, outputRate);
    const double edge = decimating ? r / 2.0 : r;
    FftBandPassFilter filter;
    filter.design(-edge, edge, SkimmerIqOutput::kFilterLength);
    AudioResampler resampler;
    resampler.setRates(inputRate, outputRate);

    const std::vector<Complex> block = toneBlock(n, 3000.0 / inputRate, 0);
    std::vector<Complex> in(n);
    std::vector<Complex> out(SkimmerIqOutput::kOutputBlock);
    std::vector<float> none;
    std::vector<float> drain(2 * SkimmerIqOutput::kRingSamples);

    Clock::duration pumpTime{}, directTime{};
    long long blocks = 0;
    for (auto _ : state) {
        ring.write(block.data(), n);
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(output.pumpPass());
        const auto t1 = Clock::now();
        std::copy(block.begin(), block.end(), in.begin());
        int m = 0;
        if (decimating) {
            filter.process(in.data(), n);
            m = resampler.process(in.data(), n, out.data());
        } else {
            m = resampler.process(in.data(), n, out.data());
            filter.process(out.data(), m);
        }
        benchmark::DoNotOptimize(out.data());
        const auto t2 = Clock::now();
        pumpTime += t1 - t0;
        directTime += t2 - t1;
        ++blocks;
        // Empty the output ring, untimed, so the next pass writes its whole block.
        drain.resize(2 * std::size_t(output.outputAvailable()));
        if (!drain.empty())
            output.fillOutput(none, drain, 0, 2);
        benchmark::ClobberMemory();
    }
    if (output.blocksDropped() != 0)
        state.SkipWithError("blocks dropped");
    const double samplesPerSecond = double(blocks) * n / seconds(pumpTime);
    state.counters["ratio"] = seconds(pumpTime) / seconds(directTime);
    state.counters["samples_per_s"] = samplesPerSecond;
    state.counters["realtime_x"] = samplesPerSecond / inputRate;
}
BENCHMARK(PumpPass)->DenseRange(0, 2)->ArgName("rates");

void FillOutput(benchmark::State& state)
{
    constexpr int frames = 1024;
    constexpr int batch = 8; // blocks per refill of the output ring
    SkimmerIqOutput output;
    output.setInputRate(48000.0);
    SkimmerIqOutput::ReceiverBuffer ring(1 << 14);
    output.setReceiverBuffer(&ring);
    output.prepare(48000.0);
    const std::vector<Complex> block = toneBlock(frames, 0.01, 0);
    std::vector<double> doubles(2 * frames);
    for (int i = 0; i < frames; ++i) {
        doubles[std::size_t(2 * i)] = block[std::size_t(i)].re;
        doubles[std::size_t(2 * i + 1)] = block[std::size_t(i)].im;
    }
    std::vector<float> none;
    std::vector<float> card(2 * frames);
    std::vector<float> plain(2 * frames);

    Clock::duration fillTime{}, copyTime{};
    for (auto _ : state) {
        // Untimed: enough resampled frames for the batch (equal rates give a block per block).
        while (output.outputAvailable() < unsigned(batch * frames)) {
            ring.write(block.data(), frames);
            output.pumpPass();
        }
        const auto t0 = Clock::now();
        for (int b = 0; b < batch; ++b) {
            benchmark::DoNotOptimize(output.fillOutput(none, card, 0, 2));
            benchmark::ClobberMemory();
        }
        const auto t1 = Clock::now();
        for (int b = 0; b < batch; ++b) {
            const double* from = doubles.data();
            float* to = plain.data();
            for (int k = 0; k < 2 * frames; ++k)
                to[k] = float(from[k]);
            benchmark::DoNotOptimize(plain.data());
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        fillTime += t1 - t0;
        copyTime += t2 - t1;
    }
    state.counters["ratio"] = seconds(fillTime) / seconds(copyTime);
    state.counters["fill_ns"] = 1e9 * seconds(fillTime) / double(state.iterations() * batch);
}
BENCHMARK(FillOutput);

} // namespace

BENCHMARK_MAIN();
