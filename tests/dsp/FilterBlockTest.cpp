// FFT and IIR filters against their ideal pass and stop bands and the analog prototypes.
#include "BlockTestUtil.h"
#include "DspTestUtil.h"
#include "FastFir.h"
#include "FftEqualizer.h"
#include "FftFilter.h"
#include "IirFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace blocktest;

namespace {

// Steady-state complex gain of a block at f (cycles per sample), skipping the first 'settle' samples.
template <typename Run>
std::complex<double> gainAt(Run run, double f, int n = 12000, int settle = 6000)
{
    auto x = tone(n, f);
    run(x.data(), n);
    return project(x, f, settle, n);
}

double chebyshevT(int n, double x)
{
    if (std::abs(x) <= 1.0)
        return std::cos(n * std::acos(x));
    return std::cosh(n * std::acosh(std::abs(x)));
}

// Magnitude of the bilinear-transformed analog prototype at f (fractions of the rate).
double prototypeGain(bool chebyshev, bool high, double fc, int order, double ripple, double f)
{
    double ratio = std::tan(kPi * f) / std::tan(kPi * fc);
    if (high)
        ratio = 1.0 / ratio;
    if (!chebyshev)
        return 1.0 / std::sqrt(1.0 + std::pow(ratio, 2 * order));
    const double eps2 = std::pow(10.0, ripple / 10.0) - 1.0;
    const double t = chebyshevT(order, ratio);
    return 1.0 / std::sqrt(1.0 + eps2 * t * t);
}

} // namespace

TEST(FftFilter, DesignSizesAndNormalisation)
{
    FftFilter f;
    ASSERT_TRUE(f.init(-12500 / kRate, 12500 / kRate, 500));
    EXPECT_EQ(f.fftSize(), 1024);
    double largest = -1.0;
    for (int i = 0; i < f.fftSize(); ++i)
        largest = std::max({largest, f.response()[i].re, f.response()[i].im});
    EXPECT_NEAR(largest, 1.0, 1e-12);

    // The receiver's decimation filter at 312500 Hz: 1500 taps over blocks of 1600 samples.
    FftFilter decimation;
    ASSERT_TRUE(decimation.setBlockLength(1600));
    ASSERT_TRUE(decimation.init(-0.48 * kRate / 312500.0, 0.48 * kRate / 312500.0, 1500));
    EXPECT_EQ(decimation.fftSize(), 4096);

    // Edges beyond Nyquist are limited; transforms beyond 16384 points are refused.
    ASSERT_TRUE(f.init(-0.9, 0.7, 500));
    EXPECT_EQ(f.low(), -0.5);
    EXPECT_EQ(f.high(), 0.5);
    dsptest::MessageCapture log;
    EXPECT_FALSE(f.init(-0.1, 0.1, 16200));
    EXPECT_FALSE(decimation.setBlockLength(15000));
    EXPECT_FALSE(f.init(-0.1, 0.1, 0));
    EXPECT_EQ(f.taps(), 500);
    EXPECT_EQ(decimation.blockLength(), 1600);
    EXPECT_TRUE(log.contains("Incorrect input parameters!"));
}

TEST(FftFilter, PassesItsBandAndStopsTheRest)
{
    struct Case {
        double low, high; // Hz
        int taps;
        int block;
        double rate;
        double pass[3];
        double stop[3];
    };
    const Case cases[] = {
        {-12500, 12500, 500, 200, kRate, {0, 5000, -11000}, {14000, -15000, 18000}},
        // Asymmetric complex band, as a receiver's USB filter.
        {150, 2850, 1500, 200, kRate, {300, 1500, 2700}, {-1500, 3500, -300}},
        // Decimation filter at the input rate.
        {-18750, 18750, 1500, 1600, 312500.0, {0, 10000, -15000}, {22000, -30000, 100000}},
    };
    for (const Case& c : cases) {
        for (const auto precision : {FftFilter::Precision::Double, FftFilter::Precision::Float}) {
            SCOPED_TRACE(precision == FftFilter::Precision::Float ? "float" : "double");
            FftFilter f(precision);
            ASSERT_TRUE(f.setBlockLength(c.block));
            ASSERT_TRUE(f.init(c.low / c.rate, c.high / c.rate, c.taps));
            for (double hz : c.pass) {
                f.clear();
                const double g = std::abs(gainAt([&](COMPLEX* d, int n) { f.process(d, unsigned(n)); }, hz / c.rate));
                EXPECT_NEAR(g, 1.0, 0.01) << c.low << ".." << c.high << " at " << hz;
            }
            for (double hz : c.stop) {
                f.clear();
                const double g = std::abs(gainAt([&](COMPLEX* d, int n) { f.process(d, unsigned(n)); }, hz / c.rate));
                EXPECT_LT(dB(g), -80.0) << c.low << ".." << c.high << " at " << hz;
            }
        }
    }
}

// The taps the filter applies: the unscaled inverse transform of its one-transform response,
// divided by its size.
namespace {

std::vector<std::complex<double>> effectiveTaps(const FftFilter& f)
{
    const std::size_t M = std::size_t(f.fftSize());
    std::vector<std::complex<double>> turn(M);
    for (std::size_t i = 0; i < M; ++i)
        turn[i] = std::polar(1.0, 2.0 * kPi * double(i) / double(M));
    std::vector<std::complex<double>> g(static_cast<std::size_t>(f.taps()));
    for (std::size_t k = 0; k < g.size(); ++k) {
        std::complex<double> sum = 0.0;
        for (std::size_t i = 0; i < M; ++i)
            sum += std::complex<double>(f.response()[i].re, f.response()[i].im) * turn[(i * k) % M];
        g[k] = sum / double(M);
    }
    return g;
}

std::vector<std::complex<double>> convolve(const std::vector<std::complex<double>>& g, const std::vector<std::complex<double>>& x)
{
    std::vector<std::complex<double>> y(x.size());
    for (std::size_t t = 0; t < x.size(); ++t)
        for (std::size_t j = 0; j < g.size() && j <= t; ++j)
            y[t] += g[j] * x[t - j];
    return y;
}

} // namespace

// Blocks of any length through the partitioned filter give the plain convolution with the taps
// of the one-transform response: partitions of one hop, of several hops, a single partition,
// in double and (to float's precision) in float.
// A new design of the same length carries the input history over: the next samples are the new
// taps applied to all of the input.
TEST(FftFilter, EqualsTheDirectConvolution)
{
    struct Case {
        int taps, hop, partitions;
        FftFilter::Precision precision;
    };
    constexpr auto kDouble = FftFilter::Precision::Double, kFloat = FftFilter::Precision::Float;
    const Case cases[] = {{1500, 200, 8, kDouble}, {1500, 800, 2, kDouble}, {1500, 1600, 1, kDouble},
                          {500, 200, 3, kDouble},  {37, 5, 4, kDouble},     {101, 200, 1, kDouble},
                          {1500, 200, 8, kFloat},  {37, 5, 4, kFloat}};
    const int lengths[] = {200, 1, 199, 333, 2048, 7, 400, 1600, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps);
        SCOPED_TRACE(c.hop);
        SCOPED_TRACE(c.precision == kFloat ? "float" : "double");
        FftFilter f(c.precision);
        ASSERT_TRUE(f.setBlockLength(c.hop));
        ASSERT_TRUE(f.init(-0.1, 0.23, c.taps));
        EXPECT_EQ(f.partitions(), c.partitions);
        const int n = 6000, half = 3000;
        const auto x = dsptest::randomSignal(n, 5);
        const auto before = convolve(effectiveTaps(f), x);
        auto y = x;
        auto* data = reinterpret_cast<COMPLEX*>(y.data());
        int done = 0;
        for (int i = 0; done < half; ++i) {
            const int len = std::min(lengths[i % 9], half - done);
            f.process(data + done, unsigned(len));
            done += len;
        }
        ASSERT_TRUE(f.init(-0.3, 0.05, c.taps));
        const auto after = convolve(effectiveTaps(f), x);
        for (int i = 3; done < n; ++i) {
            const int len = std::min(lengths[i % 9], n - done);
            f.process(data + done, unsigned(len));
            done += len;
        }
        double worst = 0.0;
        for (int k = 0; k < n; ++k) {
            const auto want = k < half ? before[std::size_t(k)] : after[std::size_t(k)];
            worst = std::max(worst, std::abs(y[std::size_t(k)] - want));
        }
        EXPECT_LT(worst, c.precision == kFloat ? 2e-6 : 1e-10);
    }
}

TEST(FftFilter, DoesNothingBeforeInitAndClearsItsOverlap)
{
    FftFilter f;
    auto x = dsptest::randomSignal(300, 1);
    auto y = x;
    EXPECT_FALSE(f.process(reinterpret_cast<COMPLEX*>(y.data()), 300));
    EXPECT_EQ(x, y);

    // After clear() the filter starts from rest: the same block gives the same output twice.
    ASSERT_TRUE(f.init(-0.2, 0.2, 101));
    auto a = x, b = x;
    f.process(reinterpret_cast<COMPLEX*>(a.data()), 300);
    f.clear();
    f.process(reinterpret_cast<COMPLEX*>(b.data()), 300);
    EXPECT_EQ(a, b);
}

// An empty band designs all-zero taps; scaling them by 1/largest would fill the overlap with NaN
// for good. The filter then gives silence, and a later design works again.
TEST(FftFilter, EmptyBandGivesSilenceNotNaN)
{
    FftFilter f;
    FastFir g;
    ASSERT_TRUE(f.init(0.1, 0.1, 101));
    ASSERT_TRUE(g.init(0.1, 0.1, 101));
    auto x = tone(1000, 0.1);
    auto y = x;
    f.process(x.data(), 1000);
    g.process(y.data(), 1000);
    for (int k = 0; k < 1000; ++k) {
        ASSERT_EQ(x[k].re, 0.0);
        ASSERT_EQ(y[k].im, 0.0);
    }
    ASSERT_TRUE(f.init(0.05, 0.15, 101));
    auto z = tone(3000, 0.1);
    f.process(z.data(), 3000);
    EXPECT_NEAR(std::abs(project(z, 0.1, 1000, 3000)), 1.0, 0.01);
}

TEST(FastFir, DesignAndBands)
{
    FastFir idle;
    auto before = tone(50, 0.1);
    auto same = before;
    idle.process(same.data(), 50); // nothing before init
    EXPECT_EQ(same[7].re, before[7].re);

    FastFir f;
    EXPECT_FALSE(f.initialised());
    ASSERT_TRUE(f.init(-0.1, 0.1, 1500));
    EXPECT_EQ(f.fftSize(), 2048);
    double largest = 0.0;
    for (int i = 0; i < f.fftSize(); ++i)
        largest = std::max({largest, std::abs(f.response()[i].re), std::abs(f.response()[i].im)});
    EXPECT_NEAR(largest, 1.0, 1e-12);

    // The transmit band filter: 1537 taps, 10 .. 3000 Hz.
    ASSERT_TRUE(f.init(10 / kRate, 3000 / kRate, 1537));
    EXPECT_EQ(f.fftSize(), 2048);
    for (double hz : {300.0, 1000.0, 2800.0}) {
        f.clear();
        EXPECT_NEAR(std::abs(gainAt([&](COMPLEX* d, int n) { f.process(d, n); }, hz / kRate)), 1.0, 0.01) << hz;
    }
    for (double hz : {-1000.0, 3500.0, 8000.0}) {
        f.clear();
        EXPECT_LT(dB(std::abs(gainAt([&](COMPLEX* d, int n) { f.process(d, n); }, hz / kRate))), -80.0) << hz;
    }
}

TEST(IirFilter, FollowsTheAnalogPrototypes)
{
    struct Case {
        int family, highpass;
        double cutoff;
        int order;
        double ripple;
    };
    const Case cases[] = {
        {0, 0, 1000, 4, 0}, {0, 1, 350, 4, 0}, {1, 0, 2000, 4, 1.0}, {1, 1, 300, 5, 0.5}, {0, 1, 300, 8, 0}};
    for (const Case& c : cases) {
        IirFilter f;
        ASSERT_TRUE(f.init(c.family, c.highpass, c.cutoff, kRate, c.order, c.ripple));
        for (double hz : {67.0, 150.0, c.cutoff, 1000.0, 2500.0, 6000.0}) {
            f.clear();
            const double g = std::abs(gainAt([&](COMPLEX* d, int n) { f.process(d, unsigned(n)); }, hz / kRate, 40000, 30000));
            const double want = prototypeGain(c.family == 1, c.highpass == 1, c.cutoff / kRate, c.order, c.ripple, hz / kRate);
            EXPECT_NEAR(g, want, 1e-6 + want * 1e-6) << c.family << c.highpass << " " << c.cutoff << " at " << hz;
        }
    }
}

TEST(IirFilter, ChebyshevRippleStaysInsideItsBand)
{
    IirFilter f;
    ASSERT_TRUE(f.init(1, 0, 3000, kRate, 6, 1.0));
    double lo = 10.0, hi = 0.0;
    for (double hz = 50; hz <= 3000; hz += 50) {
        f.clear();
        const double g = std::abs(gainAt([&](COMPLEX* d, int n) { f.process(d, unsigned(n)); }, hz / kRate, 8000, 6000));
        lo = std::min(lo, g);
        hi = std::max(hi, g);
    }
    EXPECT_NEAR(hi, 1.0, 1e-3);
    EXPECT_NEAR(dB(lo), -1.0, 0.01);
}

TEST(IirFilter, DisabledOrFailedLeavesTheData)
{
    IirFilter f;
    ASSERT_TRUE(f.init(0, 0, 1000, kRate, 4, 0));
    f.setEnabled(false);
    auto x = dsptest::randomSignal(500, 2);
    auto y = x;
    EXPECT_TRUE(f.process(reinterpret_cast<COMPLEX*>(y.data()), 500));
    EXPECT_EQ(x, y);

    dsptest::MessageCapture log;
    EXPECT_FALSE(f.init(0, 0, 1000, kRate, 9, 0));
    EXPECT_FALSE(f.init(1, 1, 30000, kRate, 4, 1.0));
    EXPECT_TRUE(log.contains("IirFilter::init("));
    EXPECT_TRUE(log.contains("Can't genLowpass()"));
    f.setEnabled(true);
    EXPECT_TRUE(f.process(reinterpret_cast<COMPLEX*>(y.data()), 500));
    EXPECT_EQ(x, y);
}

TEST(FftEqualizer, OutputGainFollowsThePositiveGains)
{
    FftEqualizer eq;
    EXPECT_FALSE(eq.enabled());
    eq.setSampleRate(kRate);
    eq.setGains(QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(eq.outputGain(), 1.0);
    QList<int> twelve;
    for (int i = 0; i < 18; ++i)
        twelve << 12;
    eq.setGains(twelve);
    EXPECT_NEAR(eq.outputGain(), std::pow(10.0, -216.0 / 240.0), 1e-15);
    EXPECT_NEAR(eq.outputGain(), 0.126, 0.0005);
    eq.setGains(QList<int>{12, -6}); // wrong length: ignored
    EXPECT_NEAR(eq.outputGain(), std::pow(10.0, -0.9), 1e-15);

    std::vector<COMPLEX> x(100, COMPLEX{1.0, 0.0});
    EXPECT_FALSE(eq.process(x.data(), 100));
    EXPECT_EQ(x[5].re, 1.0);
}

// With equal gains the 36 kernels add up to one impulse of -2 at tap 99 (the bands tile the whole
// spectrum), windowed by the Hann window (which the windows divide by 10^-0.3) and scaled by
// 250/1024: the equaliser is a pure delay of 99 samples times that gain, times the band gain and
// the output gain once.
TEST(FftEqualizer, EqualGainsGiveAScaledDelay)
{
    const double hann99 = (0.5 - 0.5 * std::cos(2.0 * kPi * 99.0 / 199.0)) / std::pow(10.0, -0.3);
    const double base = 250.0 / 1024.0 * -2.0 * hann99;
    struct Case {
        int gain;
        double expected;
    };
    for (const Case c : {Case{0, base}, Case{12, base * std::pow(10.0, 0.6) * std::pow(10.0, -0.9)},
                         Case{-6, base * std::pow(10.0, -0.3)}}) {
        FftEqualizer eq;
        eq.setSampleRate(kRate);
        QList<int> gains;
        for (int i = 0; i < 18; ++i)
            gains << c.gain;
        eq.setGains(gains);
        eq.setEnabled(true);
        const auto in = dsptest::randomSignal(1024, 3);
        auto y = in;
        ASSERT_TRUE(eq.process(reinterpret_cast<COMPLEX*>(y.data()), 1024));
        for (int k = 99; k < 1024; ++k)
            ASSERT_LT(std::abs(y[k] - c.expected * in[k - 99]), 1e-9) << c.gain << " at " << k;
        for (int k = 0; k < 99; ++k)
            ASSERT_LT(std::abs(y[k]), 1e-9);
    }
}

TEST(FftEqualizer, RaisedBandsLiftTheirFrequencies)
{
    FftEqualizer eq;
    eq.setSampleRate(kRate);
    // The pre-emphasis of the NFM modulator.
    eq.setGains(QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 5, 6, 8, 10, 12, 0});
    eq.setEnabled(true);
    auto run = [&](COMPLEX* d, int n) {
        eq.process(d, unsigned(n));
    };
    eq.clear();
    const double low = std::abs(gainAt(run, 100 / kRate, 4000, 1000));
    eq.clear();
    const double high = std::abs(gainAt(run, -5700 / kRate, 4000, 1000)); // mirror bands as well
    // 200 taps cannot resolve single bands; the raised upper bands still stand well above the low ones.
    EXPECT_GT(dB(high) - dB(low), 6.0);
}
