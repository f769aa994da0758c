// Complex FFTs of every order against a naive DFT, and their round trip.
#include "DspFft.h"
#include "DspMemory.h"
#include "DspTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace vtr::dsp;

namespace {

// Empty fixture: it only carries the sample type, so each typed test below runs once for float and
// once for double.
template <typename R>
class FftTyped : public ::testing::Test {};
using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FftTyped, RealTypes);

// X[k] = 1/N sum x[n] e^{-j 2 pi k n / N}, in long double.
std::complex<long double> naiveBin(const std::vector<std::complex<double>>& x, int k)
{
    const long double N = x.size();
    std::complex<long double> acc = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        // Reducing k * n modulo N leaves the twiddle unchanged, since it repeats every N, and
        // keeps the angle within one turn, where cos and sin lose no accuracy. With N = 16, k = 3,
        // n = 7 the product 21 becomes 5.
        const long double a = -2.0L * static_cast<long double>(M_PI) * static_cast<long double>((k * n) % x.size()) / N;
        acc += std::complex<long double>(x[n].real(), x[n].imag()) * std::complex<long double>(std::cos(a), std::sin(a));
    }
    // The forward transform is expected to carry the 1/N, so the inverse must be unscaled for the
    // round trip to restore the input.
    return acc / N;
}

} // namespace

TYPED_TEST(FftTyped, EveryOrderMatchesNaiveDftAndRoundTrips)
{
    using R = TypeParam;
    using C = Korvane::complex<R>;
    const double tolerance = std::is_same_v<R, float> ? 2e-6 : 1e-14;
    for (int order = 4; order <= 14; ++order) {
        SCOPED_TRACE(order);
        const int n = 1 << order;
        FftC<R> fft;
        ASSERT_EQ(StsOk, fft.init(order));
        ASSERT_EQ(n, fft.size());
        const auto sig = dsptest::randomSignal(n, unsigned(order));
        std::vector<C> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n)), z(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            x[i] = {R(sig[i].real()), R(sig[i].imag())};
        std::vector<std::complex<double>> xs(static_cast<std::size_t>(n));
        // The reference input is read back from x after its rounding to R, so in the float run the
        // lost digits don't count as transform error.
        for (int i = 0; i < n; ++i)
            xs[i] = {double(x[i].re), double(x[i].im)};

        ASSERT_EQ(StsOk, fft.forward(x.data(), y.data()));
        // Every bin up to 1024 points, 40 spread bins above (the naive DFT is O(N^2)).
        const int step = n <= 1024 ? 1 : n / 40 + 1;
        // For n = 2048 the step is 2048 / 40 + 1 = 52, which visits bins 0, 52, ... 2028: 40 bins.
        for (int k = 0; k < n; k += step) {
            const auto e = naiveBin(xs, k);
            EXPECT_NEAR(double(e.real()), y[k].re, tolerance) << "bin " << k;
            EXPECT_NEAR(double(e.imag()), y[k].im, tolerance) << "bin " << k;
        }
        ASSERT_EQ(StsOk, fft.inverse(y.data(), z.data()));
        double worst = 0;
        for (int i = 0; i < n; ++i)
            worst = std::max(worst, std::abs(std::complex<double>(z[i].re - x[i].re, z[i].im - x[i].im)));
        // Looser than the bin tolerance: samples reach magnitude 1, while the bins are scaled down
        // by 1/N, and errors of both transforms add up here.
        EXPECT_LT(worst, (std::is_same_v<R, float> ? 1e-5 : 1e-13));
    }
}

// In place, into an unaligned destination, and with a window folded into the copy-in.
TYPED_TEST(FftTyped, BufferLayoutsAndWindowGiveTheSameTransform)
{
    using R = TypeParam;
    using C = Korvane::complex<R>;
    const int order = 10, n = 1 << order;
    FftC<R> fft;
    ASSERT_EQ(StsOk, fft.init(order));
    const auto sig = dsptest::randomSignal(n, 99);
    std::vector<C> x(static_cast<std::size_t>(n)), ref(static_cast<std::size_t>(n)), windowed(static_cast<std::size_t>(n));
    std::vector<R> w(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[i] = {R(sig[i].real()), R(sig[i].imag())};
        // Hann window: 0 at i = 0, rising to 1 at i = 512.
        w[i] = R(0.5 - 0.5 * std::cos(2 * M_PI * i / n));
        windowed[i] = {x[i].re * w[i], x[i].im * w[i]};
    }
    // The reference applies the window by hand and uses the overload without one, so the windowed
    // calls below are checked against a separate path.
    ASSERT_EQ(StsOk, fft.forward(windowed.data(), ref.data()));

    // Works on a copy because the transform overwrites its source, and x is needed again for the
    // unaligned case.
    std::vector<C> inPlace = x;
    ASSERT_EQ(StsOk, fft.forward(inPlace.data(), w.data(), inPlace.data()));
    std::vector<C> shifted(static_cast<std::size_t>(n) + 1); // one element off the alignment
    ASSERT_EQ(StsOk, fft.forward(x.data(), w.data(), shifted.data() + 1));
    const double tolerance = std::is_same_v<R, float> ? 1e-6 : 1e-15;
    for (int k = 0; k < n; ++k) {
        // Bin k of the unaligned result sits at k + 1, as its element 0 is only padding.
        EXPECT_NEAR(ref[k].re, inPlace[k].re, tolerance);
        EXPECT_NEAR(ref[k].im, shifted[k + 1].im, tolerance);
    }
    // Inverse from an unaligned source, in place.
    ASSERT_EQ(StsOk, fft.inverse(shifted.data() + 1, shifted.data() + 1));
    // The inverse returns the windowed signal, not x, because the window was folded in on the way
    // forward.
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR(windowed[k].re, shifted[k + 1].re, tolerance * 10);
}

TEST(Fft, RejectsOrdersOutsideTheRangeAndCallsBeforeInit)
{
    Fft32fc fft;
    std::vector<Cplx32f> x(64);
    // Must come before the first init, while the object has no plan.
    EXPECT_EQ(StsNotInitErr, fft.forward(x.data(), x.data()));
    // 3 and 15 lie just outside the accepted orders 4 to 14; after both refusals the size still
    // reads 0.
    EXPECT_EQ(StsFftOrderErr, fft.init(3));
    EXPECT_EQ(StsFftOrderErr, fft.init(15));
    EXPECT_EQ(0, fft.size());
    // Order 6 means 64 points, the length of x. The null check needs a successful init first, or
    // the call would report the missing set-up instead.
    ASSERT_EQ(StsOk, fft.init(6));
    EXPECT_EQ(StsNullPtrErr, fft.forward(nullptr, x.data()));
    // A failed re-init leaves the object unset, not half set.
    EXPECT_EQ(StsFftOrderErr, fft.init(20));
    EXPECT_EQ(StsNotInitErr, fft.inverse(x.data(), x.data()));
}
