// Windows at points worked out by hand from their formulas.
#include "Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks the tables a Window computes in init against values from the formulas, against their own
// mirror image, and through apply on sample blocks. Most expected values are a formula's result
// divided by a power of ten that belongs to the window type, so a peak of 1 appears in the table
// as more than 1 where that divisor is below 1. windowOf returns a copy of the double table,
// because the Window it is read from ends with the call.
std::vector<double> windowOf(int type, int size)
{
    Window w;
    EXPECT_TRUE(w.init(static_cast<Window::WINDOW>(type), size));
    return std::vector<double>(w.real64(), w.real64() + w.size());
}

double i0(double x)
{
    // Independent reference: the full series.
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        // After step k, term is (x/2)^k / k!, and its square is what the series adds. For x = 3
        // the first two steps add 2.25 and 1.265625.
        term *= (x / 2) / k;
        sum += term * term;
    }
    return sum;
}

} // namespace

TEST(Window, ValuesAtKnownPoints)
{
    // At either end the cosines are all 1 and only the alternating signs remain: 0.0003628 before
    // scaling, about 0.001 after.
    const double bn0 = (0.3635819 - 0.4891775 + 0.1365995 - 0.0106411) / std::pow(10.0, -0.44);
    struct Case {
        int type, size, n;
        double expected;
    };
    // Odd sizes put a sample exactly on the centre, such as n = 50 of 101, where Hann is 1; n = 25
    // lies a quarter of the way along, where it is 0.5. Kaiser's end sample sits at 0.8 of the
    // half width, hence 1 - 0.64 and a value of about 0.408. Gaussian at size 10 counts from
    // centre 4, so n = 9 is 5 away. The types 15 and -1 are accepted and give a flat, unscaled
    // window.
    const Case cases[] = {
        {Window::BLACKMAN_NUTTALL, 200, 0, bn0},
        {Window::BLACKMAN_NUTTALL, 200, 199, bn0},
        {Window::BLACKMAN_NUTTALL, 201, 100, 1.0 / std::pow(10.0, -0.44)},
        {Window::HANN, 101, 50, 1.0 / std::pow(10.0, -0.3)},
        {Window::HANN, 101, 25, 0.5 / std::pow(10.0, -0.3)},
        {Window::HAMMING, 64, 0, 0.08 / std::pow(10.0, -0.2685)},
        {Window::BLACKMAN, 9, 2, (0.42 - 0.5 * std::cos(M_PI / 2) + 0.08 * std::cos(M_PI)) / std::pow(10.0, -0.377)},
        {Window::BLACKMAN_HARRIS, 5, 0, (0.35875 - 0.48829 + 0.14128 - 0.01168) / std::pow(10.0, -0.4455)},
        {Window::NUTTALL, 5, 2, (0.355768 + 0.487396 + 0.144232 + 0.012604) / std::pow(10.0, -0.45)},
        {Window::FLAT_TOP, 3, 1, (1 + 1.93 + 1.29 + 0.388 + 0.032) / std::pow(10.0, 0.05)},
        {Window::SINE, 11, 5, 1.0 / std::pow(10.0, -0.1965)},
        {Window::SINE, 7, 1, std::sin(M_PI / 6) / std::pow(10.0, -0.1965)},
        {Window::SINC, 5, 0, std::sin(-1.0) / -1.0 / std::pow(10.0, -0.075)},
        {Window::SINC, 5, 1, std::sin(-0.5) / -0.5 / std::pow(10.0, -0.075)},
        {Window::GAUSSIAN_03, 11, 0, std::exp(-0.5 * std::pow(-5.0 / 1.5, 2)) / std::pow(10.0, -0.7)},
        {Window::GAUSSIAN_05, 10, 9, std::exp(-0.5 * std::pow(5.0 / 2.0, 2)) / std::pow(10.0, -0.474)},
        {Window::GAUSSIAN_12, 11, 5, 1.0 / std::pow(10.0, -0.298)},
        {Window::KAISER, 9, 0, i0(3 * std::sqrt(1 - 0.64)) / i0(3)},
        {Window::KAISER, 9, 4, 1.0},
        {Window::RECTANGULAR, 4, 3, 1.0},
        {15, 4, 2, 1.0},
        {-1, 4, 1, 1.0},
    };
    for (const Case& c : cases) {
        const auto w = windowOf(c.type, c.size);
        // The ten-term Bessel series differs from the full one by about 1e-9 at x = 3.
        EXPECT_NEAR(c.expected, w[static_cast<std::size_t>(c.n)], 1e-8) << "type " << c.type << " size " << c.size << " n " << c.n;
    }
}

TEST(Window, TriangleFromBothEnds)
{
    const double d = std::pow(10.0, -0.3);
    // Both lists are before scaling. Size 8 climbs by 0.25 from each end and has two samples at 1
    // in the middle, straight after 0.5; size 7 climbs by 1/3 to a single peak.
    const std::vector<double> even{0, 0.25, 0.5, 1, 1, 0.5, 0.25, 0};
    const std::vector<double> odd{0, 1.0 / 3, 2.0 / 3, 1, 2.0 / 3, 1.0 / 3, 0};
    const auto we = windowOf(Window::TRIANGULAR, 8);
    const auto wo = windowOf(Window::TRIANGULAR, 7);
    for (std::size_t i = 0; i < even.size(); ++i)
        EXPECT_NEAR(even[i] / d, we[i], 1e-12) << i;
    for (std::size_t i = 0; i < odd.size(); ++i)
        EXPECT_NEAR(odd[i] / d, wo[i], 1e-12) << i;
}

TEST(Window, SymmetryAndFloatCopies)
{
    for (int type = 0; type <= 14; ++type) {
        // Sizes 1 and 2 are the edge cases: a formula that divides by size - 1 would divide by
        // zero at size 1, which the finite check below would catch.
        for (int size : {1, 2, 200, 201}) {
            // With 10 samples and centre 4, the first lies 4 away and the last 5, so their values
            // differ and the mirror check is left out.
            const bool gaussianEven = type >= 11 && type <= 13 && size % 2 == 0; // centre Q is an integer
            Window w;
            ASSERT_TRUE(w.init(static_cast<Window::WINDOW>(type), size));
            for (int n = 0; n < size; ++n) {
                ASSERT_TRUE(std::isfinite(w.real64()[n])) << type << " " << size << " " << n;
                if (!gaussianEven) {
                    EXPECT_NEAR(w.real64()[n], w.real64()[size - 1 - n], 1e-12) << type << " " << size << " " << n;
                }
                // Exact comparison: the float table must be the double one rounded, not a separate
                // calculation in float.
                EXPECT_EQ(float(w.real64()[n]), w.real32()[n]);
                EXPECT_EQ(w.real64()[n], w.complex64()[n].re);
                EXPECT_EQ(0.0, w.complex64()[n].im);
                EXPECT_EQ(0.0f, w.complex32()[n].im);
            }
        }
    }
}

TEST(Window, InitRejectsEmptyAndApplyScalesBothParts)
{
    Window w;
    ASSERT_TRUE(w.init(Window::HANN, 5));
    // A refused init must keep the earlier window usable, not just report failure.
    EXPECT_FALSE(w.init(Window::HANN, 0));
    EXPECT_EQ(5, w.size()); // unchanged

    std::vector<Korvane::complex<double>> d(7, {2.0, -4.0});
    w.apply(d.data(), 7); // longer than the window: the tail is left alone
    for (int n = 0; n < 5; ++n) {
        // Real and imaginary parts get the same factor, so the phase of a sample is kept.
        EXPECT_DOUBLE_EQ(2.0 * w.real64()[n], d[n].re);
        EXPECT_DOUBLE_EQ(-4.0 * w.real64()[n], d[n].im);
    }
    // Index 5 is the first sample past the window's end.
    EXPECT_EQ(2.0, d[5].re);
    std::vector<Korvane::complex<float>> f(5, {1.0f, 1.0f});
    w.apply(f.data(), 5);
    // The input part is 1, so the centre sample must equal the float table's entry exactly.
    EXPECT_EQ(w.real32()[2], f[2].im);
}
