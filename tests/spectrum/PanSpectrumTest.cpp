// Panorama spectrum: bins and levels of a tone, size limits, update timing on a stepped clock,
// slope cropping, and the spectrum ring.
#include "CubicInterpolator.h"
#include "DspTestUtil.h"
#include "ManualClock.h"
#include "PanSpectrumMarlet2.h"
#include "SpectrumRingBuffer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kBlackmanNuttall = 9;

// A complex tone of amplitude a at 'bin' FFT bins from 0 Hz (negative: below).
std::vector<COMPLEX> tone(int n, int size, double bin, double a)
{
    std::vector<COMPLEX> x(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double phase = 2.0 * kPi * bin * k / size;
        x[static_cast<std::size_t>(k)] = {a * std::cos(phase), a * std::sin(phase)};
    }
    return x;
}

// Power of a bin-centred tone of amplitude a after the symmetric 4-term Blackman-Nuttall window
// (coefficients 0.3635819, 0.4891775, 0.1365995, 0.0106411, peak-normalised by 10^0.44) and a
// forward transform scaled by 1/N: each cosine term sums to 1 over the N points.
double windowedTonePower(int n, double a)
{
    const double sum = n * 0.3635819 - 0.4891775 + 0.1365995 - 0.0106411;
    const double gain = sum / n * std::pow(10.0, 0.44);
    return a * a * gain * gain;
}

int peakIndex(const std::vector<float>& line)
{
    return static_cast<int>(std::max_element(line.begin(), line.end()) - line.begin());
}

class PanSpectrumTest : public testing::Test
{
protected:
    // Pushes one FFT length to fill the ring, then one block more so an update is due.
    static void prime(PanSpectrumMarlet2& s, const std::vector<COMPLEX>& block)
    {
        s.pushSamples(block.data(), static_cast<int>(block.size()));
        s.pushSamples(block.data(), static_cast<int>(block.size()));
    }

    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scopedClock{&clock};
};

TEST_F(PanSpectrumTest, ToneLandsInItsBinWithTheWindowedLevel)
{
    constexpr int n = 4096;
    constexpr double a = 0.5;
    const double level = 10.0 * std::log10(windowedTonePower(n, a));
    for (int bin : {0, 1, 100, -300, 2047, -2048}) {
        PanSpectrumMarlet2 s(0, nullptr);
        ASSERT_TRUE(s.setFftSize(n, kBlackmanNuttall));
        s.setEnabled(true);
        QSignalSpy updates(&s, &PanSpectrumMarlet2::spectrum);
        prime(s, tone(n, n, bin, a));
        s.process();
        ASSERT_EQ(updates.count(), 1) << bin;

        std::vector<float> line1, line2;
        s.copySpectrum(line1, line2);
        ASSERT_EQ(line1.size(), std::size_t(n));
        ASSERT_EQ(line2.size(), std::size_t(n));
        const int expected = n / 2 + bin;
        EXPECT_EQ(peakIndex(line1), expected) << bin;
        EXPECT_EQ(peakIndex(line2), expected) << bin;
        // Line 2 is the plain power; line 1 a one-line linear average, 0.7 dB above it.
        EXPECT_NEAR(line2[expected], level, 0.01) << bin;
        EXPECT_NEAR(line1[expected], level + 0.7, 0.01) << bin;
    }
}

TEST_F(PanSpectrumTest, SizeLimits)
{
    struct Case {
        int size;
        bool accepted;
    };
    const Case cases[] = {
        {1000, false}, {1, false},  {0, false},    {-4, false},    {3, false},    {32768, false},
        {65536, false}, {2, true},  {8, true},     {16, true},     {4096, true},  {16384, true},
    };
    for (const Case& c : cases) {
        PanSpectrumMarlet2 s(0, nullptr);
        ASSERT_TRUE(s.setFftSize(1024, kBlackmanNuttall));
        EXPECT_EQ(s.setFftSize(c.size, kBlackmanNuttall), c.accepted) << c.size;
        EXPECT_EQ(s.fftSize(), c.accepted ? c.size : 1024) << c.size;
        EXPECT_TRUE(s.isReady());
        std::vector<float> a, b;
        s.copySpectrum(a, b);
        EXPECT_EQ(a.size(), std::size_t(s.fftSize()));
    }
}

TEST_F(PanSpectrumTest, SizesTheTransformRefusesGiveTheUntransformedPower)
{
    PanSpectrumMarlet2 s(0, nullptr);
    ASSERT_TRUE(s.setFftSize(2, kBlackmanNuttall));
    s.setEnabled(true);
    const std::vector<COMPLEX> block = {{3.0, 4.0}, {1.0, 0.0}};
    prime(s, block);
    dsptest::MessageCapture log;
    s.process();
    std::vector<float> line1, line2;
    s.copySpectrum(line1, line2);
    ASSERT_EQ(line2.size(), 2u);
    // Halves swapped: the second sample's power first.
    EXPECT_NEAR(line2[0], 0.0, 1e-5);
    EXPECT_NEAR(line2[1], 10.0 * std::log10(25.0), 1e-5);
    EXPECT_FALSE(log.messages().isEmpty()); // the transform's warning
}

TEST_F(PanSpectrumTest, BlocksLongerThanTheRingKeepTheirNewestSamples)
{
    // A 4096-sample block into a 1024-point spectrum: the tone's last 1024 samples are analysed.
    constexpr int n = 1024;
    PanSpectrumMarlet2 s(0, nullptr);
    ASSERT_TRUE(s.setFftSize(n, kBlackmanNuttall));
    s.setEnabled(true);
    prime(s, tone(4 * n, n, -37, 0.25));
    s.process();
    std::vector<float> line1, line2;
    s.copySpectrum(line1, line2);
    EXPECT_EQ(peakIndex(line2), n / 2 - 37);
    EXPECT_NEAR(line2[n / 2 - 37], 10.0 * std::log10(windowedTonePower(n, 0.25)), 0.01);
}

TEST(SpectrumRingBuffer, KeepsTheNewestCapacitySamplesOldestFirst)
{
    auto ramp = [](int from, int count) {
        std::vector<COMPLEX> v;
        for (int i = 0; i < count; ++i)
            v.push_back({double(from + i), -double(from + i)});
        return v;
    };
    auto reals = [](const std::vector<COMPLEX>& v) {
        std::vector<double> r;
        for (const auto& c : v)
            r.push_back(c.re);
        return r;
    };
    auto expected = [](int from, int count) {
        std::vector<double> r;
        for (int i = 0; i < count; ++i)
            r.push_back(from + i);
        return r;
    };

    SpectrumRingBuffer ring(5);
    EXPECT_EQ(ring.capacity(), 8);
    std::vector<COMPLEX> out(8);
    EXPECT_FALSE(ring.readAll(out.data(), 8)); // not filled yet

    auto block = ramp(0, 20);
    ring.write(block.data(), 20); // longer than the ring
    EXPECT_EQ(ring.count(), 8);
    EXPECT_FALSE(ring.readAll(out.data(), 4)); // only the whole ring
    ASSERT_TRUE(ring.readAll(out.data(), 8));
    EXPECT_EQ(reals(out), expected(12, 8));
    EXPECT_FALSE(ring.readAll(out.data(), 8)); // nothing new

    block = ramp(20, 3);
    ring.write(block.data(), 3);
    ASSERT_TRUE(ring.readAll(out.data(), 8));
    EXPECT_EQ(reals(out), expected(15, 8));

    block = ramp(23, 13); // longer again, from a write index in the middle
    ring.write(block.data(), 13);
    ASSERT_TRUE(ring.readAll(out.data(), 8));
    EXPECT_EQ(reals(out), expected(28, 8));

    // Shrinking after the write index passed the new end starts the ring over inside it.
    SpectrumRingBuffer big(16);
    block = ramp(0, 13);
    big.write(block.data(), 13);
    big.setCapacity(4);
    EXPECT_EQ(big.count(), 0);
    EXPECT_FALSE(big.full());
    block = ramp(100, 6);
    big.write(block.data(), 6);
    std::vector<COMPLEX> four(4);
    ASSERT_TRUE(big.readAll(four.data(), 4));
    EXPECT_EQ(reals(four), expected(102, 4));

    // Read into floats across the wrap: the same samples, oldest first.
    block = ramp(200, 5);
    big.write(block.data(), 5);
    std::vector<Korvane::complex<float>> floats(4);
    ASSERT_TRUE(big.readAll(floats.data(), 4));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(floats[std::size_t(i)].re, float(201 + i));
        EXPECT_EQ(floats[std::size_t(i)].im, -float(201 + i));
    }
    EXPECT_FALSE(big.readAll(floats.data(), 4)); // nothing new
}

TEST_F(PanSpectrumTest, UpdatesAreDueAfterTheUpdateTimeOnly)
{
    PanSpectrumMarlet2 s(3, nullptr);
    ASSERT_TRUE(s.setFftSize(256, kBlackmanNuttall));
    const auto block = tone(64, 256, 5, 0.1);
    EXPECT_EQ(s.updateTime(), 16);
    EXPECT_FALSE(s.pushSamples(block.data(), 64));
    clock.advance(16);
    EXPECT_FALSE(s.pushSamples(block.data(), 64)); // not more than 16 ms yet
    clock.advance(1);
    EXPECT_TRUE(s.pushSamples(block.data(), 64));
    EXPECT_FALSE(s.pushSamples(block.data(), 64)); // the timer restarted

    struct Case {
        int set;
        int got;
    };
    for (const Case& c : {Case{5, 10}, Case{100, 40}, Case{25, 25}, Case{10, 10}, Case{40, 40}}) {
        s.setUpdateTime(c.set);
        EXPECT_EQ(s.updateTime(), c.got) << c.set;
    }
    s.setUpdateTime(30);
    clock.advance(30);
    EXPECT_FALSE(s.pushSamples(block.data(), 64));
    clock.advance(1);
    EXPECT_TRUE(s.pushSamples(block.data(), 64));

    EXPECT_FALSE(s.pushSamples(nullptr, 64));
    EXPECT_FALSE(s.pushSamples(block.data(), 0));

    for (const Case& c : {Case{7, 2}, Case{-1, 0}, Case{1, 1}, Case{2, 2}}) {
        s.setAveragingType(c.set);
        EXPECT_EQ(s.averagingType(), c.got) << c.set;
    }
}

TEST_F(PanSpectrumTest, AfterAResetAnUpdateWaitsForAFullLengthAndOneBlockMore)
{
    constexpr int n = 1024;
    PanSpectrumMarlet2 s(1, nullptr);
    ASSERT_TRUE(s.setFftSize(n, kBlackmanNuttall));
    QSignalSpy updates(&s, &PanSpectrumMarlet2::spectrum);
    const auto full = tone(n, n, 9, 0.3);
    const auto small = tone(100, n, 9, 0.3);

    prime(s, full);
    s.process();
    EXPECT_EQ(updates.count(), 0); // not enabled
    s.setEnabled(true);
    s.process();
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates.at(0).at(0).toUInt(), 1u);
    s.process();
    EXPECT_EQ(updates.count(), 1); // nothing new since

    EXPECT_TRUE(s.reset());
    EXPECT_FALSE(s.isPrimed());
    s.pushSamples(full.data(), 1000);
    s.pushSamples(full.data(), 24); // one full length
    s.process();
    EXPECT_EQ(updates.count(), 1);
    EXPECT_FALSE(s.isBlockReady());
    s.pushSamples(small.data(), 100);
    EXPECT_TRUE(s.isBlockReady());
    s.process();
    EXPECT_EQ(updates.count(), 2);
    EXPECT_TRUE(s.reset());
    EXPECT_FALSE(s.reset());
}

TEST_F(PanSpectrumTest, WaterfallFilterAveragesLineTwoExponentially)
{
    constexpr int n = 512;
    PanSpectrumMarlet2 s(0, nullptr);
    ASSERT_TRUE(s.setFftSize(n, kBlackmanNuttall));
    s.setEnabled(true);
    s.setWaterfallAveraging(true);
    const auto block = tone(n, n, 20, 0.5);
    const double p = windowedTonePower(n, 0.5);
    const double a = 0.74f + 3 * 0.0068965517f;
    const double offset = 0.005 * 9 - 0.0002 * 27 + 0.0449 * 3 - 0.01 - 0.27 * 3 - 3.6;
    double y = 0.0;
    s.pushSamples(block.data(), n);
    std::vector<float> line1, line2;
    for (int update = 0; update < 3; ++update) {
        s.pushSamples(block.data(), n);
        s.process();
        y = a * (p + y);
        s.copySpectrum(line1, line2);
        EXPECT_NEAR(line2[n / 2 + 20], 10.0 * std::log10(y) + offset, 0.01) << update;
    }
}

TEST_F(PanSpectrumTest, HideSlopesStretchesTheFilterBandOverTheLine)
{
    constexpr int n = 4096;
    PanSpectrumMarlet2 s(0, nullptr);
    ASSERT_TRUE(s.setFftSize(n, kBlackmanNuttall));
    // width = round(4096 * 36000 / 39062.5) + 2 = 3777 values from index (4096 - 3777) / 2 + 1 = 160.
    // Output k is the source at (k + 3) * 3777 / 4099 - 2 (three start-up values are dropped); a
    // cubic through a ramp is the ramp itself.
    constexpr double width = 3777.0;
    constexpr double first = 160.0;
    std::vector<float> line(n);
    for (int i = 0; i < n; ++i)
        line[i] = float(i);
    s.cropSlopes(line.data());
    for (int k = 1; k < n; ++k)
        ASSERT_NEAR(line[k], first + (k + 3) * width / (n + 3) - 2.0, 0.01) << k;
    EXPECT_EQ(line[0], line[1]);
    EXPECT_NEAR(line[n - 1], 3934.08, 0.01);

    // Through an update: a tone at source index 2048 + 300 moves to where the stretch puts it.
    s.setEnabled(true);
    s.setHideSlopes(true);
    prime(s, tone(n, n, 300, 0.5));
    s.process();
    std::vector<float> line1, line2;
    s.copySpectrum(line1, line2);
    const double at = (n / 2 + 300 - first + 2.0) * (n + 3) / width - 3.0;
    EXPECT_NEAR(peakIndex(line1), at, 1.0);
    EXPECT_NEAR(peakIndex(line2), at, 1.0);
    EXPECT_EQ(line1[0], line1[1]);
}

// The interpolator against its stream form (each source sample shifted into a four-value
// history over zeros, outputs emitted while a running phase stays inside the sample, the first
// three dropped), on a rough line: stretching, shrinking, in place and out of place.
TEST(CubicInterpolatorTest, MatchesTheStreamFormOnStretchAndShrink)
{
    auto streamForm = [](const std::vector<float>& src, int dstCount) {
        const int srcCount = int(src.size());
        std::vector<float> out;
        double phase = 0.0;
        const double step = 1.0 / srcCount, outStep = 1.0 / (dstCount + 3);
        float y0 = 0, y1 = 0, y2 = 0, y3 = 0;
        for (int i = 0; i < srcCount; ++i) {
            y0 = y1;
            y1 = y2;
            y2 = y3;
            y3 = src[std::size_t(i)];
            const float c3 = (y1 - y2) * 0.5f + (y3 - y0) / 6.0f;
            const float c1 = (y3 - y1) * 0.5f - c3;
            const float c2 = y3 - y2 - c1 - c3;
            while (phase < step) {
                const float d = float(phase * srcCount - 1.0);
                out.push_back(((c3 * d + c2) * d + c1) * d + y2);
                phase += outStep;
            }
            phase -= step;
        }
        out.erase(out.begin(), out.begin() + 3);
        out.resize(std::size_t(dstCount));
        return out;
    };
    CubicInterpolator interpolator;
    const std::pair<int, int> cases[] = {{3777, 4096}, {15101, 16384}, {5, 16}, {17, 16}, {4096, 1000}, {1, 7}};
    for (const auto& [srcCount, dstCount] : cases) {
        SCOPED_TRACE(std::to_string(srcCount) + " -> " + std::to_string(dstCount));
        std::vector<float> src(static_cast<std::size_t>(srcCount));
        for (int i = 0; i < srcCount; ++i)
            src[std::size_t(i)] = float(std::sin(0.37 * i) * 40.0 + 0.01 * i * i - 120.0);
        const auto expected = streamForm(src, dstCount);
        std::vector<float> dst(std::size_t(dstCount), std::numeric_limits<float>::quiet_NaN());
        interpolator.resample(src.data(), srcCount, dst.data(), dstCount);
        for (int k = 0; k < dstCount; ++k)
            ASSERT_NEAR(expected[std::size_t(k)], dst[std::size_t(k)], 1e-3 * std::max(1.0f, std::abs(expected[std::size_t(k)]))) << k;

        // In place, the source inside the destination as the slope cropping passes it.
        if (srcCount < dstCount) {
            const int from = (dstCount - srcCount) / 2;
            std::vector<float> line(std::size_t(dstCount), 0.0f);
            std::copy(src.begin(), src.end(), line.begin() + from);
            interpolator.resample(line.data() + from, srcCount, line.data(), dstCount);
            EXPECT_EQ(dst, line);
        }
    }
}

TEST_F(PanSpectrumTest, HideSlopesReadsNothingPastTheEndOfASmallLine)
{
    // At 16 points the band would be 17 values wide.
    PanSpectrumMarlet2 s(0, nullptr);
    ASSERT_TRUE(s.setFftSize(16, kBlackmanNuttall));
    std::vector<float> line(32, std::numeric_limits<float>::quiet_NaN());
    for (int i = 0; i < 16; ++i)
        line[i] = float(i);
    s.cropSlopes(line.data());
    for (int k = 0; k < 16; ++k)
        EXPECT_TRUE(std::isfinite(line[k])) << k;
}

} // namespace
