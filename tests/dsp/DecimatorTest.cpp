// The receiver's decimation filter against the plain FFT filter followed by keeping every d-th
// sample, across blocks (the folded path transforms in float), and its fall-back for blocks off
// the decimation grid.
#include "BlockTestUtil.h"
#include "DspMarlet2DX.h"
#include "FftDecimator.h"
#include "vtrReceiverMarlet2.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<COMPLEX> noise(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> d(0.0, 0.3);
    std::vector<COMPLEX> v(static_cast<std::size_t>(n));
    for (COMPLEX& s : v)
        s = {d(gen), d(gen)};
    return v;
}

// Filters with FftFilter and keeps samples 0, d, 2d, ... of each block.
std::vector<COMPLEX> reference(FftFilter& f, std::vector<COMPLEX> x, int d)
{
    f.process(x.data(), static_cast<unsigned>(x.size()));
    std::vector<COMPLEX> kept;
    for (std::size_t j = 0; j < x.size(); j += static_cast<std::size_t>(d))
        kept.push_back(x[j]);
    kept.resize(x.size() / static_cast<std::size_t>(d));
    return kept;
}

} // namespace

TEST(FftDecimator, KeepsTheSamplesTheFullFilterWouldKeep)
{
    struct Case {
        int d;
        std::vector<int> blocks;
        bool staysDecimating;
    };
    const std::vector<Case> cases = {
        {8, {1600, 1600, 2048, 200, 1600, 3200, 8}, true},
        {4, {800, 2048, 1200, 400, 800}, true},
        {2, {400, 400, 2048, 1000}, true},
        {8, {1600, 1600, 1603, 1600, 1597}, false}, // off the grid: full-rate filter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        const double edge = 0.48 / c.d;
        FftDecimator dec;
        dec.filter().setBlockLength(200 * c.d);
        ASSERT_TRUE(dec.filter().init(-edge, edge, 1500));
        FftFilter ref;
        ref.setBlockLength(200 * c.d);
        ASSERT_TRUE(ref.init(-edge, edge, 1500));
        unsigned seed = 1;
        bool offGrid = false;
        for (int n : c.blocks) {
            auto x = noise(n, seed++);
            if (n % c.d != 0 && !offGrid) {
                // The switch starts the full-rate filter from an empty overlap.
                offGrid = true;
                ref.clear();
            }
            const auto expected = reference(ref, x, c.d);
            const int out = dec.process(x.data(), n, c.d);
            ASSERT_EQ(out, n / c.d);
            for (int k = 0; k < out; ++k) {
                ASSERT_NEAR(x[static_cast<std::size_t>(k)].re, expected[static_cast<std::size_t>(k)].re, 2e-6) << n << " " << k;
                ASSERT_NEAR(x[static_cast<std::size_t>(k)].im, expected[static_cast<std::size_t>(k)].im, 2e-6) << n << " " << k;
            }
        }
        EXPECT_EQ(dec.decimating(), c.staysDecimating);
        dec.clear();
        EXPECT_TRUE(dec.decimating());
    }
}

// The host wakes a receiver for whole datagrams that fill one transform of the decimation filter
// and give the band filter whole hops, within one block.
TEST(FftDecimator, WakeUpSizesFillOneTransform)
{
    const struct {
        double rate;
        int wake;
    } cases[] = {{39062.5, 200}, {78125.0, 400}, {156250.0, 1600}, {312500.0, 1600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        vtrReceiverMarlet2 rx(0);
        rx.setSampleRate(c.rate);
        const int d = rx.decimation();
        const int wake = DspMarlet2DX::wakeUpSize(rx);
        EXPECT_EQ(wake, c.wake);
        EXPECT_EQ(wake % (200 * d), 0);
        EXPECT_LE(wake, vtrReceiverMarlet2::kMaxBlock);
        if (d > 1) {
            EXPECT_LE(wake, FftDecimator::longestPiece(rx.decimationFilter(0), d));
        }
    }
}
