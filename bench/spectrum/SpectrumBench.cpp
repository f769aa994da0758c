// One panorama spectrum frame as a pool job computes it (ring read, conversion, windowed FFT,
// power, linear averaging over 12 lines, both lines in dB, slope cropping by cubic
// interpolation), after the push of one FFT length, against the raw FFTW transform of the same
// size measured in the same run. Prints frames per second and the ratio at the end.
#include "BenchSupport.h"
#include "FftReference.h"
#include "PanSpectrumMarlet2.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<COMPLEX> noiseAndTone(int n)
{
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<COMPLEX> x(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double phase = 2.0 * 3.14159265358979323846 * 0.1234 * k;
        x[k] = {0.3 * std::cos(phase) + noise(gen), 0.3 * std::sin(phase) + noise(gen)};
    }
    return x;
}

// The block in floats as the raw transform's input.
void load(vtr::bench::RawFftReference& raw, const std::vector<COMPLEX>& block)
{
    for (std::size_t k = 0; k < block.size(); ++k)
        raw.input()[k] = {float(block[k].re), float(block[k].im)};
}

// Receiver settings: 12 lines of linear averaging, slopes hidden; primed with one block.
void setUp(PanSpectrumMarlet2& spectrum, const std::vector<COMPLEX>& block)
{
    const int n = int(block.size());
    spectrum.setFftSize(n, 9);
    spectrum.setAveragingType(0);
    spectrum.setAveragingCount(12);
    spectrum.setHideSlopes(true);
    spectrum.setEnabled(true);
    spectrum.pushSamples(block.data(), n);
}

// The plan the spectrum's own transform runs (see FftReference.h).
void BM_FftRawFftw(benchmark::State& state)
{
    const int n = int(state.range(0));
    vtr::bench::RawFftReference raw(n);
    if (!raw.usable(state))
        return;
    load(raw, noiseAndTone(n));
    for (auto _ : state) {
        raw.run();
        benchmark::DoNotOptimize(raw.output()[0].re);
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SpectrumFrame(benchmark::State& state)
{
    const int n = int(state.range(0));
    const auto block = noiseAndTone(n);
    PanSpectrumMarlet2 spectrum(0, nullptr);
    setUp(spectrum, block);
    std::vector<float> line1, line2;
    for (auto _ : state) {
        spectrum.pushSamples(block.data(), n);
        spectrum.process();
    }
    spectrum.copySpectrum(line1, line2);
    benchmark::DoNotOptimize(line1.data());
    if (spectrum.isBlockReady())
        state.SkipWithError("the frame was not computed");
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The two above in turn in one loop: the frame's time over the raw transform's, per pair of
// batches, so both see the same load.
void BM_FramePaired(benchmark::State& state)
{
    const int n = int(state.range(0));
    vtr::bench::RawFftReference raw(n);
    if (!raw.usable(state))
        return;
    const auto block = noiseAndTone(n);
    load(raw, block);
    PanSpectrumMarlet2 spectrum(0, nullptr);
    setUp(spectrum, block);
    const auto ratios = vtr::bench::pairedRatios(
        state, 8,
        [&] {
            spectrum.pushSamples(block.data(), n);
            spectrum.process();
        },
        [&] {
            raw.run();
            benchmark::DoNotOptimize(raw.output()[0].re);
        });
    if (spectrum.isBlockReady())
        state.SkipWithError("the frame was not computed");
    state.counters["x_fft"] = vtr::bench::median(ratios);
}

BENCHMARK(BM_FftRawFftw)->Arg(4096)->Arg(16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpectrumFrame)->Arg(4096)->Arg(16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePaired)->Arg(4096)->Arg(16384)->Unit(benchmark::kMicrosecond);

// Prints frames per second and frame time over raw-transform time, from the medians.
class FrameReporter : public vtr::bench::MedianReporter
{
public:
    FrameReporter() : MedianReporter(1e6) {} // microseconds
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\nSpectrum frame (push + update) against the raw FFTW transform, one core:\n");
        for (const char* size : {"4096", "16384"}) {
            const auto frame = m_time.find(std::string("BM_SpectrumFrame/") + size);
            const auto fft = m_time.find(std::string("BM_FftRawFftw/") + size);
            if (frame == m_time.end() || fft == m_time.end() || frame->second <= 0)
                continue;
            std::printf("  %5s points: %8.0f frames/s, raw FFT %8.0f transforms/s, frame = %5.2fx the FFT time\n",
                        size, 1.0 / frame->second, 1.0 / fft->second, frame->second / fft->second);
        }
        for (const char* size : {"4096", "16384"}) {
            if (const double* x = counter(std::string("BM_FramePaired/") + size, "x_fft"))
                std::printf("  %5s points, frame and FFT in turn: frame = %5.2fx the FFT time\n", size, *x);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // for the spectrum's QObject base
    FrameReporter reporter;
    return vtr::bench::runInterleaved(argc, argv, 9, reporter);
}
