// Spectrum (64-bit) and Spectrum32f: size checks, scaling, windowing, round trip.
#include "DspTestUtil.h"
#include "Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using dsptest::MessageCapture;
using C64 = Korvane::complex<double>;
using C32 = Korvane::complex<float>;

TEST(Spectrum, InitAcceptsPowersOfTwoFrom16To16384)
{
    struct Case {
        int size;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {16, true, nullptr},          {16384, true, nullptr},         {8, false, "Size incorrect!"},
        {2, false, "Size incorrect!"}, {12, false, "Size isn't pow 2!"}, {1, false, "Size isn't pow 2!"},
        {0, false, "Size isn't pow 2!"}, {32768, false, "Size incorrect!"},
    };
    for (const Case& c : cases) {
        Spectrum s;
        MessageCapture log;
        EXPECT_EQ(c.ok, s.init(c.size, true, Window::HANN)) << c.size;
        EXPECT_EQ(c.ok ? c.size : 0, s.size());
        if (c.message) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.message))) << c.size << log.messages().join('|').toStdString();
        }
    }
    for (int size : {8, 12, 32768}) {
        Spectrum32f s;
        MessageCapture log;
        EXPECT_FALSE(s.init(size, true, Window::HANN));
        EXPECT_TRUE(log.messages().isEmpty()); // fails silently
    }
}

TEST(Spectrum, ConstantBlockGivesOneBinAndComesBack)
{
    Spectrum s;
    ASSERT_TRUE(s.init(64, true, Window::HANN)); // the window arguments are ignored: no windowing
    std::vector<C64> d(64, {0.75, -0.5});
    ASSERT_TRUE(s.dFft(d.data(), 64));
    EXPECT_NEAR(0.75, d[0].re, 1e-15);
    EXPECT_NEAR(-0.5, d[0].im, 1e-15);
    for (int k = 1; k < 64; ++k)
        EXPECT_NEAR(0.0, std::abs(std::complex<double>(d[k].re, d[k].im)), 1e-15) << k;
    ASSERT_TRUE(s.iFft(d.data(), 64));
    for (const auto& v : d) {
        EXPECT_NEAR(0.75, v.re, 1e-14);
        EXPECT_NEAR(-0.5, v.im, 1e-14);
    }
}

TEST(Spectrum, WrongSizeOrNullIsRejectedAndDataKept)
{
    Spectrum s;
    std::vector<C64> d(128, {1.0, 2.0});
    {
        MessageCapture log;
        EXPECT_FALSE(s.dFft(d.data(), 128)); // not initialised
        EXPECT_TRUE(log.contains(QStringLiteral("): Input parameters - error!")));
    }
    ASSERT_TRUE(s.init(256, false, Window::BLACKMAN_NUTTALL));
    MessageCapture log;
    EXPECT_FALSE(s.dFft(d.data(), 128));
    EXPECT_FALSE(s.iFft(d.data(), 128));
    EXPECT_FALSE(s.dFft(nullptr, 256));
    EXPECT_EQ(3, log.messages().size());
    for (const auto& v : d)
        ASSERT_TRUE(v.re == 1.0 && v.im == 2.0);
    // A failed re-init leaves the object rejecting transforms.
    EXPECT_FALSE(s.init(12, false, Window::BLACKMAN_NUTTALL));
    EXPECT_EQ(256, s.size()); // a size refused before any change keeps the old set-up
}

// A complex exponential of amplitude A on a bin reads A there (rectangular window), and with a
// real window the transform equals the FFT of the windowed block.
TEST(Spectrum, Spectrum32fScalesAndWindows)
{
    const int n = 1024, bin = 100;
    const float amp = 0.3f;
    std::vector<C32> tone(n);
    for (int i = 0; i < n; ++i)
        tone[i] = {float(amp * std::cos(2 * M_PI * bin * i / n)), float(amp * std::sin(2 * M_PI * bin * i / n))};

    Spectrum32f rect;
    ASSERT_TRUE(rect.init(n, false, Window::RECTANGULAR));
    std::vector<C32> d = tone;
    ASSERT_TRUE(rect.dFft(d.data(), n));
    EXPECT_NEAR(amp, std::abs(std::complex<float>(d[bin].re, d[bin].im)), 1e-6);
    EXPECT_NEAR(0.0, std::abs(std::complex<float>(d[bin + 1].re, d[bin + 1].im)), 1e-6);

    Spectrum32f bn;
    ASSERT_TRUE(bn.init(n, false, Window::BLACKMAN_NUTTALL));
    Window w;
    ASSERT_TRUE(w.init(Window::BLACKMAN_NUTTALL, n));
    std::vector<C32> pre = tone;
    w.apply(pre.data(), n);
    ASSERT_TRUE(rect.dFft(pre.data(), n));
    d = tone;
    ASSERT_TRUE(bn.dFft(d.data(), n));
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(pre[k].re, d[k].re, 1e-6) << k;
        EXPECT_NEAR(pre[k].im, d[k].im, 1e-6) << k;
    }
    // Window gain at the centre bin: the mean of the window.
    double mean = 0;
    for (int i = 0; i < n; ++i)
        mean += w.real64()[i] / n;
    EXPECT_NEAR(amp * mean, std::abs(std::complex<float>(d[bin].re, d[bin].im)), 1e-5);
}
