// Signal-processing hot paths against baselines measured in the same run: the FFT primitive
// against a raw FFTW plan, the vector kernels against scalar loops, the polyphase resampler
// against the literal stride-L loop. Each pair's ratio of medians is printed at the end.
#include "BenchSupport.h"
#include "DspFft.h"
#include "DspVector.h"
#include "FftReference.h"
#include "Resampler.h"
#include "ScalarBaseline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace vtr::dsp;

namespace {

// Draws in double and then converts, so a float vector is the rounded form of the double vector
// with the same seed. Complex elements take re from the first draw and im from the second, since
// braces evaluate in order. The default range stays above zero.
template <typename T>
std::vector<T> randomVec(int n, unsigned seed, double lo = 0.01, double hi = 1.0)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(lo, hi);
    std::vector<T> v(static_cast<std::size_t>(n));
    for (auto& x : v) {
        if constexpr (std::is_same_v<T, Cplx32f>)
            x = {float(d(gen)), float(d(gen))};
        else if constexpr (std::is_same_v<T, Cplx64f>)
            x = {d(gen), d(gen)};
        else
            x = T(d(gen));
    }
    return v;
}

// ---- FFT ------------------------------------------------------------------------------------

// Both cases run the same plan on the same buffers (see FftReference.h).
void BM_FftRawFftw(benchmark::State& state)
{
    const int n = int(state.range(0));
    vtr::bench::RawFftReference raw(n);
    if (!raw.usable(state))
        return;
    const auto data = randomVec<Cplx32f>(n, 1);
    // The input is filled after the reference is set up, because FFTW planning, except with
    // FFTW_ESTIMATE, overwrites the arrays it is given.
    std::copy(data.begin(), data.end(), raw.input());
    for (auto _ : state) {
        raw.run();
        benchmark::DoNotOptimize(raw.output()[0].re);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The scaled transform from an aligned block into an aligned output.
void BM_FftPrimitive(benchmark::State& state)
{
    const int n = int(state.range(0));
    // Only the buffers of the reference are used here; its plan is not run.
    vtr::bench::RawFftReference buffers(n);
    Fft32fc fft;
    // init() takes the power of two: 4096 gives 12 and 16384 gives 14. Another length would be
    // truncated, 3000 to 11 and thus 2048 points, while the buffers and the item count stay at
    // 3000.
    fft.init(int(std::log2(n)));
    const auto data = randomVec<Cplx32f>(n, 1);
    std::copy(data.begin(), data.end(), buffers.input());
    for (auto _ : state) {
        fft.forward(buffers.input(), buffers.output());
        benchmark::DoNotOptimize(buffers.output()[0].re);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The wrapper and the raw plan in turn in one loop: the wrapper's time over the raw plan's, per
// pair of batches. Second argument 1: the scaled forward(), 0: forwardUnscaled(), the transform
// alone for callers that fold 1/N into a pass of their own.
void BM_FftPaired(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool scaled = state.range(1) != 0;
    vtr::bench::RawFftReference raw(n);
    Fft32fc fft;
    if (!raw.usable(state) || fft.init(int(std::log2(n))) != StsOk)
        return;
    const auto data = randomVec<Cplx32f>(n, 1);
    std::copy(data.begin(), data.end(), raw.input());
    // The first callable is the wrapper and the second the raw plan, so a ratio above 1 means the
    // wrapper took longer. Both work on the same buffers and end in the same DoNotOptimize, which
    // leaves the transforms as the difference.
    const auto ratios = vtr::bench::pairedRatios(
        state, 16,
        [&] {
            if (scaled)
                fft.forward(raw.input(), raw.output());
            else
                fft.forwardUnscaled(raw.input(), raw.output());
            benchmark::DoNotOptimize(raw.output()[0].re);
        },
        [&] {
            raw.run();
            benchmark::DoNotOptimize(raw.output()[0].re);
        });
    // The median keeps a batch pair disturbed by other load from shifting the reported figure.
    state.counters["x_raw"] = vtr::bench::median(ratios);
}
BENCHMARK(BM_FftRawFftw)->Arg(4096)->Arg(16384);
BENCHMARK(BM_FftPrimitive)->Arg(4096)->Arg(16384);
// Registers four cases; their names, such as BM_FftPaired/4096/1, are looked up by RatioReporter.
BENCHMARK(BM_FftPaired)->ArgsProduct({{4096, 16384}, {1, 0}});

// ---- vector kernels -------------------------------------------------------------------------

constexpr int kVec = 2048; // cache resident

template <typename R>
void BM_Mul(benchmark::State& state)
{
    const auto a = randomVec<R>(kVec, 1), b = randomVec<R>(kVec, 2);
    std::vector<R> d(kVec);
    // Chosen once, but tested in every pass for both cases, so the branch costs them the same.
    const bool base = state.range(0) == 0;
    for (auto _ : state) {
        if (base)
            baseline::mul(a.data(), b.data(), d.data(), kVec);
        else
            mul(a.data(), b.data(), d.data(), kVec);
        // Makes the compiler assume that memory is read here, so the stores into d cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVec);
}

template <typename C, typename R>
void BM_Power(benchmark::State& state)
{
    // C is the complex element read and R the real one written, one result per complex input.
    const auto a = randomVec<C>(kVec, 1);
    std::vector<R> d(kVec);
    const bool base = state.range(0) == 0;
    for (auto _ : state) {
        if (base)
            baseline::power(a.data(), d.data(), kVec);
        else
            power(a.data(), d.data(), kVec);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVec);
}

template <typename C, typename R>
void BM_Magnitude(benchmark::State& state)
{
    const auto a = randomVec<C>(kVec, 1);
    std::vector<R> d(kVec);
    const bool base = state.range(0) == 0;
    for (auto _ : state) {
        if (base)
            baseline::magnitude(a.data(), d.data(), kVec);
        else
            magnitude(a.data(), d.data(), kVec);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVec);
}

template <typename R>
void BM_Log10(benchmark::State& state)
{
    // The values are spread evenly over the linear range, so only about one in a thousand lies
    // below 1, some two of the 2048. BM_Decibels draws the exponent instead and covers its decades
    // alike.
    const auto a = randomVec<R>(kVec, 1, 1e-6, 1e3);
    std::vector<R> d(kVec);
    const bool base = state.range(0) == 0;
    for (auto _ : state) {
        // log10 is qualified in the second call to keep it apart from the log10 that the cmath
        // header may place in the global namespace.
        if (base)
            baseline::log10(a.data(), d.data(), kVec);
        else
            vtr::dsp::log10(a.data(), d.data(), kVec);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVec);
}

// Spectrum powers (1e-14 .. 1, as after the 1/N-scaled transform) to decibels, in place.
void BM_Decibels(benchmark::State& state)
{
    std::vector<float> power(kVec);
    std::mt19937 gen(4);
    // A uniform exponent gives each decade from 1e-14 to 1 the same share of the values. The
    // results go to d, a buffer apart from the powers.
    std::uniform_real_distribution<float> exponent(-14.0f, 0.0f);
    for (float& p : power)
        p = std::pow(10.0f, exponent(gen));
    std::vector<float> d(kVec);
    const bool base = state.range(0) == 0;
    for (auto _ : state) {
        if (base)
            baseline::decibels(power.data(), 1e-17f, 0.7f, d.data(), kVec);
        else
            toDecibels(power.data(), 1e-17f, 0.7f, d.data(), kVec);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVec);
}

// Arg 0: scalar baseline, 1: primitive.
BENCHMARK_TEMPLATE(BM_Mul, float)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_Mul, double)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_Mul, Cplx32f)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_Mul, Cplx64f)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_Power, Cplx32f, float)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_Power, Cplx64f, double)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_Magnitude, Cplx32f, float)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_Magnitude, Cplx64f, double)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_Log10, float)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_Log10, double)->Arg(0)->Arg(1);
BENCHMARK(BM_Decibels)->Arg(0)->Arg(1);

// ---- resampler ------------------------------------------------------------------------------

// Arg 0: 39062.5 -> 48000 (L/M 768/625), 1: 48000 -> 39062.5 (625/768); second arg 0: literal
// loop, 1: polyphase. Chunks of 512 inputs as the resampler thread runs them.
void BM_Resampler(benchmark::State& state)
{
    const bool up = state.range(0) == 0;
    const bool base = state.range(1) == 0;
    const int L = up ? 768 : 625, M = up ? 625 : 768;
    const double inRate = up ? 39062.5 : 48000.0;
    Resampler r;
    r.init(L, M);
    // Built from the coefficients of r, so init() has to come first; both cases then run the same
    // filter.
    baseline::LiteralResampler literal(r.coefficients(), L, M);
    const auto in = randomVec<Cplx64f>(512, 3, -1.0, 1.0);
    std::vector<Cplx64f> out(std::size_t(r.maxOutput(512)));
    long long produced = 0, consumed = 0;
    for (auto _ : state) {
        // The literal loop carries its phase from pass to pass, so the count varies: 512 * 768 /
        // 625 = 629.1, hence 629 or 630 outputs. The counts are therefore added up, not computed
        // from the number of passes.
        int count = 0;
        if (base)
            count = literal.process(in.data(), 512, out.data());
        else
            r.process(in.data(), out.data(), 512, count);
        benchmark::DoNotOptimize(out[0].re);
        produced += count;
        consumed += 512;
    }
    // Items are output samples, while the real-time factor counts input: 512 samples at 39062.5 Hz
    // are 13.1 ms of signal per pass.
    state.SetItemsProcessed(produced);
    // Seconds of signal per second of processing, on this one core.
    state.counters["realtime_x"] = benchmark::Counter(double(consumed) / inRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Resampler)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// Prints baseline/primitive ratios of the medians (or of single runs without repetitions).
class RatioReporter : public vtr::bench::MedianReporter {
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\nRatios (baseline time / measured time, >1 means faster than the baseline):\n");
        pair("FFT 4096 float (raw plan / primitive)", "BM_FftRawFftw/4096", "BM_FftPrimitive/4096");
        pair("FFT 16384 float (raw plan / primitive)", "BM_FftRawFftw/16384", "BM_FftPrimitive/16384");
        for (const char* size : {"4096", "16384"}) {
            // These lines run the other way from the heading: x_raw is primitive time over raw
            // time, so below 1 is faster. A null counter skips the line.
            if (const double* x = counter(std::string("BM_FftPaired/") + size + "/1", "x_raw"))
                std::printf("  FFT %-5s float scaled, in turn (primitive / raw)     %6.3fx\n", size, *x);
            if (const double* x = counter(std::string("BM_FftPaired/") + size + "/0", "x_raw"))
                std::printf("  FFT %-5s float unscaled, in turn (primitive / raw)   %6.3fx\n", size, *x);
        }
        // The type list is part of the registered case name, comma and space included, so these
        // strings must match the BENCHMARK_TEMPLATE lines exactly.
        const char* kernels[] = {"BM_Mul<float>", "BM_Mul<double>", "BM_Mul<Cplx32f>", "BM_Mul<Cplx64f>",
                                 "BM_Power<Cplx32f, float>", "BM_Power<Cplx64f, double>",
                                 "BM_Magnitude<Cplx32f, float>", "BM_Magnitude<Cplx64f, double>",
                                 "BM_Log10<float>", "BM_Log10<double>", "BM_Decibels"};
        for (const char* k : kernels)
            pair(k, std::string(k) + "/0", std::string(k) + "/1");
        // The first number in the name is the direction, the second picks the literal loop or the
        // polyphase one.
        pair("Resampler 39062.5->48000 (literal / polyphase)", "BM_Resampler/0/0", "BM_Resampler/0/1");
        pair("Resampler 48000->39062.5 (literal / polyphase)", "BM_Resampler/1/0", "BM_Resampler/1/1");
    }

private:
    void pair(const std::string& label, const std::string& base, const std::string& ours) const
    {
        ratio("  %-50s %6.2fx\n", label, base, ours);
    }
};

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return vtr::bench::runInterleaved(argc, argv, 9, reporter);
}
