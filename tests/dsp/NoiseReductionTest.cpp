// The receiver's noise-reduction filter against the stated recurrence, its level correction and
// what it does to a tone in noise.
#include "BlockTestUtil.h"
#include "NoiseReduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <random>
#include <vector>

namespace {

using blocktest::kPi;

// The recurrence written out literally: a masked ring, complex weights, the level correction.
struct LiteralNoiseReduction {
    int taps = 60, delay = 64;
    double mu = 0.0007, leak = 0.00001, outputGain = 1.0;
    // The length is a power of two, which lets the mask wrap every index.
    std::vector<std::complex<double>> history = std::vector<std::complex<double>>(1024);
    std::vector<std::complex<double>> w = std::vector<std::complex<double>>(2048);
    int writeIndex = 0;
    const int mask = 1023;

    void process(std::vector<COMPLEX>& x)
    {
        // The input power has to be summed before the main loop, which overwrites the samples with
        // the output.
        double inNorm = 0.0, outNorm = 0.0;
        for (const COMPLEX& s : x)
            inNorm += s.re * s.re + s.im * s.im;
        for (COMPLEX& s : x) {
            const std::complex<double> xs(s.re, s.im);
            // The new sample is stored before the window is read. The write index moves downwards,
            // so an offset of delay + k reaches the sample that is delay + k steps old.
            history[static_cast<std::size_t>(writeIndex)] = xs;
            std::complex<double> y = 0.0;
            double P = 0.0;
            for (int k = 0; k < taps; ++k) {
                const auto r = history[static_cast<std::size_t>((writeIndex + delay + k) & mask)];
                y += std::conj(w[static_cast<std::size_t>(k)]) * r;
                P += std::norm(r);
            }
            const std::complex<double> e = xs - y;
            // Dividing by the window's power makes the step independent of the signal level; the
            // small constant keeps the division finite on silence.
            const double g = mu / (P + 1e-10);
            for (int k = 0; k < taps; ++k) {
                const auto r = history[static_cast<std::size_t>((writeIndex + delay + k) & mask)];
                // The conjugate of e matches the conjugated weights in the sum for y. Both must
                // change together, or the weights would no longer move towards a smaller error.
                // The leak shrinks each weight slightly: 0.001 * 0.01 gives a factor of 0.99999.
                w[static_cast<std::size_t>(k)] = (1.0 - leak * mu) * w[static_cast<std::size_t>(k)] + g * std::conj(e) * r;
            }
            // Adding 1023 under the mask steps back by one, so 0 becomes 1023.
            writeIndex = (writeIndex + mask) & mask;
            // The output is the prediction y, not the error e: what can be predicted across the
            // delay stays, and white noise mostly does not.
            s = {y.real(), y.imag()};
            outNorm += std::norm(y);
        }
        // The floors apply to each norm separately, so silence gives 1 * 0.5 instead of 0 / 0.
        const double c = std::max(0.001, std::sqrt(inNorm)) / std::max(0.001, std::sqrt(outNorm)) * 0.5;
        // One step per call whatever the block length, and the new gain already scales this same
        // block. Splitting a stream differently therefore changes the output.
        outputGain = 0.02 * std::min(c, 30.0) + 0.98 * outputGain;
        for (COMPLEX& s : x)
            s = {s.re * outputGain, s.im * outputGain};
    }
};

// The start position keeps the tone's phase continuous between calls, and the seed makes the noise
// repeatable. Sigma applies to each part, so the noise power is 2 sigma^2.
std::vector<COMPLEX> toneInNoise(int n, double f, double amplitude, double sigma, unsigned seed, long start)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<COMPLEX> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double ph = 2.0 * kPi * f * double(start + k);
        v[static_cast<std::size_t>(k)] = {amplitude * std::cos(ph) + noise(gen), amplitude * std::sin(ph) + noise(gen)};
    }
    return v;
}

} // namespace

TEST(NoiseReduction, FollowsTheStatedRecurrenceAcrossBlocks)
{
    struct Case {
        int taps, delay;
        double mu, leak;
    };
    // In the last case delay + k runs up to 1099 and wraps past the ring's 1024 places, so taps
    // from k = 124 read ages 0 to 75. The filter must agree there too.
    for (const Case c : {Case{60, 64, 0.0007, 0.00001}, Case{17, 3, 0.01, 0.001}, Case{200, 900, 0.002, 0.0}}) {
        NoiseReduction nr;
        nr.enabled = true;
        nr.taps = c.taps;
        nr.delay = c.delay;
        nr.gain = c.mu;
        nr.leak = c.leak;
        LiteralNoiseReduction ref;
        ref.taps = c.taps;
        ref.delay = c.delay;
        ref.mu = c.mu;
        ref.leak = c.leak;
        long at = 0;
        // The lengths include a single sample and a full ring of 1024, so weights, history and
        // index all have to carry over between calls.
        for (int block : {200, 1, 333, 1024, 57, 200}) {
            auto x = toneInNoise(block, 0.031, 0.3, 0.1, static_cast<unsigned>(at + 1), at);
            // Both filters work in place, so the reference gets its own copy.
            auto y = x;
            nr.process(x.data(), block);
            ref.process(y);
            for (int k = 0; k < block; ++k) {
                ASSERT_NEAR(x[static_cast<std::size_t>(k)].re, y[static_cast<std::size_t>(k)].re, 1e-12) << c.taps << " " << at + k;
                ASSERT_NEAR(x[static_cast<std::size_t>(k)].im, y[static_cast<std::size_t>(k)].im, 1e-12) << c.taps << " " << at + k;
            }
            ASSERT_NEAR(nr.outputGain, ref.outputGain, 1e-12);
            at += block;
        }
    }
}

TEST(NoiseReduction, SilenceMovesTheLevelCorrectionTwoPercentTowardsOneHalf)
{
    NoiseReduction nr;
    nr.enabled = true;
    std::vector<COMPLEX> zeros(200, COMPLEX{0.0, 0.0});
    nr.process(zeros.data(), 200);
    EXPECT_DOUBLE_EQ(nr.outputGain, 0.98 * 1.0 + 0.02 * 0.5);
    nr.process(zeros.data(), 200);
    // The first call left 0.99, so the second gives 0.9702 + 0.01 = 0.9802.
    EXPECT_DOUBLE_EQ(nr.outputGain, 0.98 * 0.99 + 0.02 * 0.5);
    for (const COMPLEX& s : zeros)
        EXPECT_EQ(s.re, 0.0);

    // Disabled: untouched, level correction kept.
    nr.enabled = false;
    auto x = toneInNoise(100, 0.05, 0.5, 0.1, 3, 0);
    const auto before = x;
    nr.process(x.data(), 100);
    EXPECT_EQ(x[17].re, before[17].re);
    EXPECT_DOUBLE_EQ(nr.outputGain, 0.98 * 0.99 + 0.02 * 0.5);
}

TEST(NoiseReduction, LowersNoiseAroundATone)
{
    // A tone at 0.02 cycles per sample in white noise at -3 dB SNR; after adaptation the
    // prediction keeps the tone and loses most of the noise.
    NoiseReduction nr;
    nr.enabled = true;
    nr.gain = 0.002;
    const double f = 0.02, a = 0.1, sigma = 0.1;
    long at = 0;
    // A thousand blocks of adaptation. The position carries on into the measured block, so the
    // tone has no phase jump there.
    for (; at < 200000; at += 200) {
        auto x = toneInNoise(200, f, a, sigma, static_cast<unsigned>(at), at);
        nr.process(x.data(), 200);
    }
    auto x = toneInNoise(20000, f, a, sigma, 99, at);
    // A single call scales all 20000 samples by one gain, which cancels in the ratio below.
    nr.process(x.data(), 20000);
    // SNR of the output: the tone's share of the power against the rest.
    const std::complex<double> amp = blocktest::project(x, f, 0, 20000);
    double total = 0.0;
    for (const COMPLEX& s : x)
        total += s.re * s.re + s.im * s.im;
    total /= 20000.0;
    const double tonePower = std::norm(amp);
    // 0.01 / 0.02 is -3 dB, so the output has to exceed about 7 dB.
    const double snrIn = 10.0 * std::log10(a * a / (2.0 * sigma * sigma));
    const double snrOut = 10.0 * std::log10(tonePower / (total - tonePower));
    EXPECT_GT(snrOut - snrIn, 10.0) << "in " << snrIn << " dB, out " << snrOut << " dB";
}
