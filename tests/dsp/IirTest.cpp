// IIR design checked against the closed-form magnitude of the bilinear-transformed prototypes,
// and the section runner against the design's own response.
#include "DspIir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace vtr::dsp;

namespace {

// Uses the cosine form where |x| <= 1 and the hyperbolic form beyond, since acos and acosh are
// each real only on their own range. For example T2(2) = cosh(2 acosh 2) = 7, the same as 2x^2 -
// 1. The sign flip makes odd orders odd functions; expectedGain squares the result, so it does not
// depend on it.
double chebyshevT(int n, double x)
{
    if (std::abs(x) <= 1.0)
        return std::cos(n * std::acos(x));
    return std::cosh(n * std::acosh(std::abs(x))) * ((x < 0 && n % 2) ? -1.0 : 1.0);
}

// |H|^2 of the digital filter from the analog prototype, with the bilinear frequency warping.
double expectedGain(IirFamily family, IirPass pass, double fc, int order, double ripple, double f)
{
    // The tangents undo the bilinear warping, so the ratio is exactly 1 at f = fc. Butterworth
    // then gives 1/sqrt(2) for every order, and Chebyshev, with T(1) = 1, lies the full ripple
    // below unity.
    double ratio = std::tan(M_PI * f) / std::tan(M_PI * fc);
    if (pass == IirPass::HighPass)
        ratio = 1.0 / ratio;
    if (family == IirFamily::Butterworth)
        return std::sqrt(1.0 / (1.0 + std::pow(ratio, 2 * order)));
    // Ripple is in dB: 3.0 gives eps2 = 10^0.3 - 1, about 0.995.
    const double eps2 = std::pow(10.0, ripple / 10.0) - 1.0;
    const double t = chebyshevT(order, ratio);
    return std::sqrt(1.0 / (1.0 + eps2 * t * t));
}

// Evaluates the cascade on the unit circle, with z1 as a delay of one sample. The denominator is 1
// + a1 z1 + a2 z1^2, so a design that stored its feedback terms with the opposite sign would fail
// here.
double designGain(const IirTaps& taps, double f)
{
    const std::complex<double> z1 = std::polar(1.0, -2 * M_PI * f);
    std::complex<double> h = 1.0;
    for (int s = 0; s < taps.sections; ++s) {
        const Biquad& q = taps.sos[s];
        h *= (q.b0 + q.b1 * z1 + q.b2 * z1 * z1) / (1.0 + q.a1 * z1 + q.a2 * z1 * z1);
    }
    return std::abs(h);
}

} // namespace

TEST(Iir, DesignsFollowTheirPrototypes)
{
    struct Case {
        IirFamily family;
        IirPass pass;
        double fc;
        double ripple;
    };
    const Case cases[] = {
        {IirFamily::Butterworth, IirPass::LowPass, 0.1, 0},
        {IirFamily::Butterworth, IirPass::HighPass, 300.0 / 39062.5, 0},
        {IirFamily::ChebyshevI, IirPass::LowPass, 0.2, 0.5},
        {IirFamily::ChebyshevI, IirPass::HighPass, 0.05, 1.0},
        {IirFamily::ChebyshevI, IirPass::LowPass, 0.45, 3.0},
    };
    for (const Case& c : cases) {
        for (int order = 1; order <= 8; ++order) {
            SCOPED_TRACE(::testing::Message() << "family " << int(c.family) << " pass " << int(c.pass) << " fc "
                                              << c.fc << " order " << order);
            IirTaps taps;
            ASSERT_EQ(StsOk, iirDesign(c.family, c.pass, c.fc, order, c.ripple, &taps));
            // Odd orders need one more section than order / 2: order 7 takes 4.
            EXPECT_EQ((order + 1) / 2, taps.sections);
            for (double f : {0.001, 0.3 * c.fc, c.fc, 0.9 * c.fc, 1.1 * c.fc, 2 * c.fc, 0.49}) {
                // 2 * fc reaches 0.9 for the last case, beyond half the sample rate, where the
                // comparison is skipped.
                if (f >= 0.5)
                    continue;
                EXPECT_NEAR(expectedGain(c.family, c.pass, c.fc, order, c.ripple, f), designGain(taps, f), 1e-9)
                    << "f " << f;
            }
            // Poles inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
            for (int s = 0; s < taps.sections; ++s) {
                EXPECT_LT(std::abs(taps.sos[s].a2), 1.0);
                EXPECT_LT(std::abs(taps.sos[s].a1), 1.0 + taps.sos[s].a2);
            }
        }
    }
}

TEST(Iir, RejectsBadDesigns)
{
    IirTaps taps;
    // Orders 0 and 9 lie just outside the range 1 to 8 that the previous test designs
    // successfully.
    EXPECT_EQ(StsSizeErr, iirDesign(IirFamily::Butterworth, IirPass::LowPass, 0.1, 0, 0, &taps));
    EXPECT_EQ(StsSizeErr, iirDesign(IirFamily::Butterworth, IirPass::LowPass, 0.1, 9, 0, &taps));
    // Both ends of the cutoff range are excluded: the prewarping tangent is 0 at 0 and unbounded
    // at 0.5.
    EXPECT_EQ(StsBadArgErr, iirDesign(IirFamily::Butterworth, IirPass::LowPass, 0.5, 2, 0, &taps));
    EXPECT_EQ(StsBadArgErr, iirDesign(IirFamily::Butterworth, IirPass::LowPass, 0.0, 2, 0, &taps));
    // Zero ripple would make eps2 zero and leave no Chebyshev response to design, while
    // Butterworth accepts it.
    EXPECT_EQ(StsBadArgErr, iirDesign(IirFamily::ChebyshevI, IirPass::LowPass, 0.1, 2, 0.0, &taps));
    EXPECT_EQ(StsNullPtrErr, iirDesign(IirFamily::ChebyshevI, IirPass::LowPass, 0.1, 2, 1.0, nullptr));
    IirState state;
    double x[4] = {1, 2, 3, 4};
    // A state without taps must report the error and leave the buffer as it was.
    EXPECT_EQ(StsNotInitErr, state.process(x, 4));
    EXPECT_EQ(1.0, x[0]);
}

// A sine through the runner settles at the design's gain; splitting the stream into blocks does
// not change a single sample.
TEST(Iir, RunnerSettlesAtDesignGainAndIgnoresBlockBoundaries)
{
    IirTaps taps;
    ASSERT_EQ(StsOk, iirDesign(IirFamily::ChebyshevI, IirPass::HighPass, 0.02, 8, 0.5, &taps));
    const int n = 20000;
    for (double f : {0.005, 0.03, 0.2}) {
        SCOPED_TRACE(f);
        std::vector<double> x(n);
        for (int i = 0; i < n; ++i)
            x[i] = std::sin(2 * M_PI * f * i);
        // The runner filters in place, so each of the two needs its own copy of the input.
        std::vector<double> whole = x, pieces = x;
        IirState a, b;
        ASSERT_EQ(StsOk, a.init(taps));
        ASSERT_EQ(StsOk, b.init(taps));
        ASSERT_EQ(StsOk, a.process(whole.data(), n));
        // Lengths run 1, 2, ... 97 and start again at 1; std::min cuts the last block to what is
        // left.
        for (int i = 0, len = 1; i < n; i += len, len = len % 97 + 1)
            ASSERT_EQ(StsOk, b.process(pieces.data() + i, std::min(len, n - i)));
        // Amplitude from the power over whole periods of the settled half.
        double power = 0;
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(whole[i], pieces[i]);
            if (i >= n / 2)
                power += whole[i] * whole[i];
        }
        // A sine of amplitude A has mean power A^2 / 2, hence the factor 2. The last 10000 samples
        // hold 50, 300 and 2000 whole periods at the three frequencies.
        EXPECT_NEAR(designGain(taps, f), std::sqrt(2 * power / (n / 2)), 2e-3);
    }
}
