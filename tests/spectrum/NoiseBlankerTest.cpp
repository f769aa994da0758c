// Noise blanker: the delayed output with seven blanked samples around a pulse, the smoothed
// replacement of blanker 2, and the delay line's indices.
#include "NoiseBlanker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kPulse = 30;

// A unit-power rotating phasor with one pulse of power 100 at kPulse.
std::vector<COMPLEX> signalWithPulse(int n)
{
    std::vector<COMPLEX> x(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        x[k] = {std::cos(0.1 * k), std::sin(0.1 * k)};
    x[kPulse] = {10.0, 0.0};
    return x;
}

// Runs the blanker over x in blocks of the given sizes (cycled), checking the delay indices.
std::vector<COMPLEX> run(NoiseBlanker& nb, std::vector<COMPLEX> x, const std::vector<int>& blocks)
{
    std::size_t at = 0;
    for (std::size_t b = 0; at < x.size(); ++b) {
        const int n = std::min<int>(blocks[b % blocks.size()], int(x.size() - at));
        EXPECT_TRUE(nb.process(x.data() + at, n));
        at += std::size_t(n);
        EXPECT_GE(nb.writeIndex(), 0);
        EXPECT_LT(nb.writeIndex(), NoiseBlanker::kDelay);
        EXPECT_EQ(nb.readIndex(), (nb.writeIndex() + 2) % NoiseBlanker::kDelay);
    }
    return x;
}

} // namespace

TEST(NoiseBlanker, AnIsolatedPulseBlanksSevenSamplesFromTwoBeforeIt)
{
    constexpr int n = 64;
    const auto input = signalWithPulse(n);
    for (const std::vector<int>& blocks : {std::vector<int>{n}, {1}, {7}, {3, 13, 5}, {31, 2}}) {
        NoiseBlanker nb;
        nb.init(2.65, 2.48);
        nb.setNb1Enabled(true);
        const auto out = run(nb, input, blocks);
        for (int k = 0; k < n; ++k) {
            // Outputs kPulse .. kPulse + 6 carry inputs kPulse - 2 .. kPulse + 4: all zero.
            const bool blanked = k >= kPulse && k < kPulse + 7;
            const COMPLEX expected = blanked || k < 2 ? COMPLEX{0.0, 0.0} : input[k - 2];
            EXPECT_EQ(out[k].re, expected.re) << "sample " << k << " blocks " << blocks.size();
            EXPECT_EQ(out[k].im, expected.im) << "sample " << k << " blocks " << blocks.size();
        }
    }
}

TEST(NoiseBlanker, DelayIndicesStayInsideTheirEightEntries)
{
    NoiseBlanker nb;
    nb.init(2.65, 2.48);
    nb.setNb1Enabled(true);
    EXPECT_EQ(nb.writeIndex(), 0);
    EXPECT_EQ(nb.readIndex(), 2);
    std::vector<COMPLEX> x(1001, COMPLEX{0.5, -0.5});
    run(nb, x, {1, 2, 3, 5, 8, 13, 21});
    // 1001 steps down from 0 round eight entries.
    EXPECT_EQ(nb.writeIndex(), ((0 - 1001) % 8 + 8) % 8);
}

TEST(NoiseBlanker, BlankerTwoReplacesAPeakWithTheSmoothedSample)
{
    constexpr int n = 40;
    constexpr int pulse = 20;
    std::vector<COMPLEX> x(n, COMPLEX{1.0, 0.0});
    x[pulse] = {10.0, 0.0};
    NoiseBlanker nb;
    nb.init(2.65, 2.48);
    nb.setNb2Enabled(true);
    auto out = x;
    ASSERT_TRUE(nb.process(out.data(), n));
    // smoothed(k) = 0.25 x(k) + 0.75 smoothed(k - 1) from 0: 1 - 0.75^(k+1) before the pulse.
    const double before = 1.0 - std::pow(0.75, pulse);
    for (int k = 0; k < n; ++k) {
        if (k == pulse) {
            EXPECT_NEAR(out[k].re, 0.25 * 10.0 + 0.75 * before, 1e-12);
            EXPECT_EQ(out[k].im, 0.0);
        } else {
            EXPECT_EQ(out[k].re, 1.0) << k;
        }
    }
}

TEST(NoiseBlanker, OffOrWithoutDataItLeavesTheBlockAlone)
{
    NoiseBlanker nb;
    EXPECT_EQ(nb.threshold1(), 1.65);
    EXPECT_EQ(nb.threshold2(), 2.48);
    EXPECT_FALSE(nb.nb1Enabled());
    EXPECT_FALSE(nb.nb2Enabled());
    const auto input = signalWithPulse(64);
    auto x = input;
    EXPECT_TRUE(nb.process(x.data(), 64));
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(x[k].re, input[k].re) << k;
    nb.setNb1Enabled(true);
    EXPECT_FALSE(nb.process(nullptr, 64));
    EXPECT_FALSE(nb.process(x.data(), 0));
    EXPECT_FALSE(nb.process(x.data(), -3));
    EXPECT_EQ(x[0].re, input[0].re);

    // init clears the state and switches both blankers off.
    nb.setNb2Enabled(true);
    nb.process(x.data(), 64);
    EXPECT_TRUE(nb.init(3.0, 4.0));
    EXPECT_FALSE(nb.nb1Enabled());
    EXPECT_FALSE(nb.nb2Enabled());
    EXPECT_EQ(nb.average(), 1.0);
    EXPECT_EQ(nb.writeIndex(), 0);
    EXPECT_EQ(nb.readIndex(), 2);
}
