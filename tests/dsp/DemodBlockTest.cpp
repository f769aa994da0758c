// Demodulators, CTCSS squelch, DC blocker and the receive mixer with its limiter and clipper,
// against the signals they are meant to recover and the laws they are meant to follow.
#include "BlockTestUtil.h"
#include "CtcssDetector.h"
#include "DcBlocker.h"
#include "DemodNFM.h"
#include "DspTestUtil.h"
#include "FrequencyShifter.h"
#include "PeakLimiter.h"
#include "vtrDemodAM.h"
#include "vtrMixerMarlet2.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace blocktest;
using cd = std::complex<double>;

namespace {

// A carrier at fc with amplitude a (1 + m cos(2 pi fm k)), starting phase 0.7 rad.
std::vector<COMPLEX> amSignal(int n, double fc, double a, double m, double fm)
{
    std::vector<COMPLEX> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double env = a * (1.0 + m * std::cos(2.0 * kPi * fm * k));
        const double ph = 0.7 + 2.0 * kPi * fc * k;
        v[static_cast<std::size_t>(k)] = {env * std::cos(ph), env * std::sin(ph)};
    }
    return v;
}

// A carrier frequency-modulated by deviation d * cos(2 pi fa k) (fractions of the rate).
std::vector<COMPLEX> fmSignal(int n, double d, double fa)
{
    std::vector<COMPLEX> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double ph = d / fa * std::sin(2.0 * kPi * fa * k);
        v[static_cast<std::size_t>(k)] = {std::cos(ph), std::sin(ph)};
    }
    return v;
}

// Response of the loop's frequency integrator to the input phase phi: with
// freq[k] = freq[k-1] + beta e[k], theta[k+1] = theta[k] + alpha e[k] + freq[k], e = phi - theta.
cd loopResponse(double alpha, double beta, double f)
{
    const cd z = std::polar(1.0, 2.0 * kPi * f);
    const cd integ = 1.0 / (1.0 - 1.0 / z);
    const cd G = (alpha + beta * integ) / (z - 1.0);
    return beta * integ / (1.0 + G);
}

// DC blocker response at f: (1 - z^-1) / (1 - R z^-1).
double dcBlockerGain(double R, double f)
{
    const cd z1 = std::polar(1.0, -2.0 * kPi * f);
    return std::abs((1.0 - z1) / (1.0 - R * z1));
}

} // namespace

TEST(DemodAM, RecoversTheEnvelopeAndBlocksTheCarrier)
{
    vtrDemodAM am;
    const int n = 40000;
    // A carrier 700 Hz off with 60 % modulation by 1000 Hz.
    auto x = amSignal(n, 700 / kRate, 0.3, 0.6, 1000 / kRate);
    for (int k = 0; k < n; k += 200)
        ASSERT_TRUE(am.process(x.data() + k, 200));
    const double want = 0.3 * 0.6 * dcBlockerGain(0.995, 1000 / kRate);
    EXPECT_NEAR(realAmplitude(x, 1000 / kRate, 20000, n), want, want * 0.005);
    EXPECT_NEAR(realAmplitude(x, 1000 / kRate, 20000, n, true), want, want * 0.005);
    for (int k = 0; k < n; ++k)
        ASSERT_NEAR(x[k].re, x[k].im, 1e-12);

    // A steady carrier: the DC blocker takes its magnitude away.
    vtrDemodAM still;
    std::vector<COMPLEX> c(20000, COMPLEX{3.0, -4.0});
    still.process(c.data(), 20000);
    EXPECT_LT(maxAbs(c, 19000, 20000), 1e-3);
    EXPECT_GT(maxAbs(c, 0, 1000), 1.0);

    EXPECT_FALSE(am.process(nullptr, 10));
    EXPECT_FALSE(am.process(x.data(), 0));
}

TEST(DemodNFM, MutesItsStartAndRecoversTheTone)
{
    DemodNFM fm;
    EXPECT_DOUBLE_EQ(fm.alpha(), 0.4825486315913922);
    EXPECT_DOUBLE_EQ(fm.beta(), 0.058213295462681294);
    EXPECT_DOUBLE_EQ(fm.scale(), 0.5595290968074446);

    const double dev = 2000 / kRate, fa = 1000 / kRate;
    const int n = 30000;
    auto x = fmSignal(n, dev, fa);
    fm.reset();
    // Two blocks of 1024: both muted, the second ends the mute.
    ASSERT_TRUE(fm.process(x.data(), 1024));
    EXPECT_TRUE(fm.muting());
    ASSERT_TRUE(fm.process(x.data() + 1024, 1024));
    EXPECT_FALSE(fm.muting());
    EXPECT_EQ(maxAbs(x, 0, 2048), 0.0);
    for (int k = 2048; k < n; k += 200)
        fm.process(x.data() + k, unsigned(std::min(200, n - k)));
    EXPECT_GT(maxAbs(x, 2048, 4000), 0.01);

    // Audio = integrator * scale; the integrator follows the input phase (peak dev / fa radians)
    // through the loop's response, then the DC blocker.
    const double want = dev / fa * fm.scale() * std::abs(loopResponse(fm.alpha(), fm.beta(), fa))
                      * dcBlockerGain(0.995, fa);
    EXPECT_NEAR(realAmplitude(x, fa, 10000, n), want, want * 0.01);
}

TEST(DemodNFM, FirstSixteenHundredSamplesAreMutedAfterReset)
{
    DemodNFM fm;
    auto x = fmSignal(4000, 3000 / kRate, 500 / kRate);
    for (int k = 0; k < 4000; k += 100)
        fm.process(x.data() + k, 100);
    EXPECT_EQ(maxAbs(x, 0, 1600), 0.0);
    EXPECT_GT(maxAbs(x, 1600, 4000), 0.01);
}

TEST(DemodNFM, OffsetCarrierSettlesToSilence)
{
    DemodNFM fm;
    fm.reset();
    const int n = 150000;
    auto x = tone(n, 1000 / kRate);
    for (int k = 0; k < n; k += 200)
        fm.process(x.data() + k, 200);
    EXPECT_NEAR(fm.frequency(), 2.0 * kPi * 1000 / kRate, 1e-9);
    EXPECT_NEAR(fm.dc(), fm.frequency(), 1e-5);
    EXPECT_LT(maxAbs(x, n - 1000, n), 1e-4);
    EXPECT_GT(std::abs(fm.theta()), 0.0);
    EXPECT_LT(std::abs(fm.theta()), 2.0 * kPi);
}

TEST(FrequencyShifter, ShiftsByItsFrequency)
{
    FrequencyShifter s;
    s.setFrequency(700 / kRate);
    const int n = 10000;
    auto x = tone(n, -700 / kRate);
    for (int k = 0; k < n; k += 256) // longer than nothing, shorter than its buffer
        s.process(x.data() + k, unsigned(std::min(256, n - k)));
    for (int k = 0; k < n; ++k) {
        ASSERT_NEAR(x[k].re, 1.0, 1e-9);
        ASSERT_NEAR(x[k].im, 0.0, 1e-9);
    }
    s.setFrequency(-0.25);
    EXPECT_DOUBLE_EQ(s.frequency(), 0.75);
    // Blocks longer than the tone buffer are shifted piece by piece.
    s.setBufferSize(64);
    s.setPhase(0.0);
    auto y = tone(1000, 0.25);
    s.process(y.data(), 1000);
    for (int k = 0; k < 1000; ++k)
        ASSERT_NEAR(y[k].re, 1.0, 1e-9);
}

namespace {

// Feeds a tone of f Hz to a detector in 200-sample blocks until it locks or 'limit' samples have
// passed; returns the number of samples fed (limit when it never locked).
long feedUntilLocked(CtcssDetector& d, double f, long limit, std::vector<COMPLEX>* out = nullptr)
{
    for (long k = 0; k < limit; k += 200) {
        auto x = audio(200, f / kRate, 0.2, k);
        d.process(x.data(), 200, -50.0);
        if (out)
            out->insert(out->end(), x.begin(), x.end());
        if (d.tonePresent())
            return k + 200;
    }
    return limit;
}

} // namespace

TEST(CtcssDetector, Locks67HzAfterTheMatchingCrossingsAddUp)
{
    CtcssDetector d;
    d.setCtcssEnabled(true);
    d.setThreshold(-120.0);
    std::vector<COMPLEX> heard;
    const long locked = feedUntilLocked(d, 67.0, 60000, &heard);
    // The estimate needs some 30 to 35 crossings to come within 1.8 Hz (it moves 10 % per crossing), then
    // 20 matching crossings of 200 samples each must exceed 3906: 20 * 200 = 4000 hits.
    EXPECT_EQ(d.hits(), 4000);
    EXPECT_GE(locked, 28000);
    EXPECT_LE(locked, 34000);
    EXPECT_NEAR(d.frequency(), 67.0, 1.8);
    // Muted until the lock, heard after it (without the tone, which the high-pass removes).
    EXPECT_LT(maxAbs(heard, 0, int(locked) - 200), 1e-8);
    auto after = audio(4000, 67.0 / kRate, 0.2, locked);
    auto voice = audio(4000, 1000.0 / kRate, 0.2, locked);
    for (int k = 0; k < 4000; ++k)
        after[k] = {after[k].re + voice[k].re, after[k].im + voice[k].im};
    for (int k = 0; k < 4000; k += 200)
        d.process(after.data() + k, 200, -50.0);
    EXPECT_TRUE(d.tonePresent());
    EXPECT_NEAR(realAmplitude(after, 1000.0 / kRate, 2000, 4000), 0.2, 0.01);
    EXPECT_LT(realAmplitude(after, 67.0 / kRate, 2000, 4000), 0.2 * 0.01);
}

// A crossing that falls between two blocks is measured too, so every tone of the table locks at
// the receiver's 200-sample blocks, the highest ones included.
TEST(CtcssDetector, EveryToneOfTheTableLocks)
{
    for (int i = 0; i < CtcssDetector::kTones; ++i) {
        CtcssDetector d;
        d.setCtcssEnabled(true);
        d.setThreshold(-120.0);
        d.setTone(i);
        const long locked = feedUntilLocked(d, CtcssDetector::tones()[i], 80000);
        EXPECT_LT(locked, 80000) << CtcssDetector::tones()[i] << " Hz never locked";
        EXPECT_GT(d.hits(), 3906);
        EXPECT_NEAR(d.frequency(), CtcssDetector::tones()[i], 1.8);
    }
}

TEST(CtcssDetector, OtherTonesAndOutOfTableIndexesStayClosed)
{
    CtcssDetector d;
    d.setCtcssEnabled(true);
    d.setThreshold(-120.0);
    d.setTone(-3);
    EXPECT_EQ(d.toneIndex(), 0);
    EXPECT_EQ(feedUntilLocked(d, 71.9, 60000), 60000);

    CtcssDetector high;
    high.setCtcssEnabled(true);
    high.setThreshold(-120.0);
    high.setTone(50);
    EXPECT_EQ(high.toneIndex(), 50);
    EXPECT_EQ(feedUntilLocked(high, 67.0, 60000), 60000);

    // A lost tone lets the squelch close again after a sixth of a second of other estimates.
    CtcssDetector lost;
    lost.setCtcssEnabled(true);
    lost.setThreshold(-120.0);
    ASSERT_LT(feedUntilLocked(lost, 67.0, 60000), 60000);
    lost.reset(); // keeps the detector state
    EXPECT_TRUE(lost.tonePresent());
    long k = 0;
    for (; k < 60000 && lost.tonePresent(); k += 200) {
        auto x = audio(200, 100.0 / kRate, 0.2, k);
        lost.process(x.data(), 200, -50.0);
    }
    EXPECT_FALSE(lost.tonePresent());
    EXPECT_GT(k, 6510);
}

TEST(CtcssDetector, SquelchWithoutToneFollowsTheLevel)
{
    CtcssDetector d;
    auto x = dsptest::randomSignal(500, 5);
    auto y = x;
    d.process(reinterpret_cast<COMPLEX*>(y.data()), 500, -200.0);
    EXPECT_EQ(x, y); // neither tone nor level squelch
    d.setSquelchEnabled(true);
    d.setThreshold(-110.0);
    d.process(reinterpret_cast<COMPLEX*>(y.data()), 500, -112.5); // -110 > -109.5 is false
    EXPECT_EQ(x, y);
    d.process(reinterpret_cast<COMPLEX*>(y.data()), 500, -114.0);
    EXPECT_NEAR(std::abs(y[7]), std::abs(x[7]) * 1e-8, 1e-20);
}

TEST(DcBlockFilter, RemovesDcWithItsPole)
{
    DcBlockFilter f;
    f.setPole(0.99);
    std::vector<COMPLEX> x(500, COMPLEX{1.0, -2.0});
    f.process(x.data(), 200);
    f.process(x.data() + 200, 300);
    for (int k = 0; k < 500; ++k) {
        ASSERT_NEAR(x[k].re, std::pow(0.99, k), 1e-12);
        ASSERT_NEAR(x[k].im, -2.0 * std::pow(0.99, k), 1e-12);
    }
    f.setEnabled(false);
    std::vector<COMPLEX> y(10, COMPLEX{1.0, 1.0});
    f.process(y.data(), 10);
    EXPECT_EQ(y[9].re, 1.0);
}

TEST(PeakLimiter, AttacksAtOnceAndReleasesAfterTheHang)
{
    PeakLimiter l;
    l.setEnabled(true);
    l.setSampleRate(kRate);
    l.setAttack(10);
    l.setRelease(100);
    l.setHang(100);
    const double aA = 1.0 - std::exp(-1000.0 / (kRate * 10));
    const double aR = 1.0 - std::exp(-1000.0 / (kRate * 100));
    std::vector<COMPLEX> x(2000, COMPLEX{2.0, -1.0});
    l.process(x.data(), 2000);
    for (int k : {0, 100, 1999}) {
        const double gain = 0.5 + 0.5 * std::pow(1.0 - aA, k + 1);
        ASSERT_NEAR(x[k].re, 2.0 * gain, 1e-12) << k;
    }
    // The signal drops: the gain holds for the hang time (3906.25 samples), then rises.
    const double held = l.currentGain();
    const int hang = 3907;
    std::vector<COMPLEX> quiet(hang + 100, COMPLEX{0.1, 0.0});
    l.process(quiet.data(), unsigned(quiet.size()));
    EXPECT_NEAR(quiet[hang - 1].re, 0.1 * held, 1e-15);
    EXPECT_NEAR(quiet[hang].re, 0.1 * (held * (1.0 - aR) + aR), 1e-15);
    EXPECT_GT(quiet.back().re, quiet[hang].re);
}

TEST(AudioClipper, HardAndSoftLaws)
{
    AudioClipper c;
    c.setEnabled(true);
    COMPLEX v[2] = {{1.7, -3.0}, {0.5, -0.25}};
    c.process(v, 2);
    EXPECT_EQ(v[0].re, 1.0);
    EXPECT_EQ(v[0].im, -1.0);
    EXPECT_EQ(v[1].re, 0.5);

    c.setSoft(true);
    EXPECT_DOUBLE_EQ(c.softLevel(-1.0), (1 - 0.25) * (1 - 0.25) * -2.0);
    EXPECT_DOUBLE_EQ(c.softLevel(-6.0), -6.0);
    EXPECT_DOUBLE_EQ(c.softLevel(3.0), 0.0);
    COMPLEX s{-std::pow(10.0, -1.0 / 20.0), 0.1};
    c.process(&s, 1);
    EXPECT_NEAR(s.re, -std::pow(10.0, -1.125 / 20.0), 1e-12);
    EXPECT_NEAR(s.im, 0.1, 1e-12);
    c.setInputDb(6.0);
    c.setOutputDb(-6.0);
    c.setSoft(false);
    COMPLEX h{1.0, 4.0};
    c.process(&h, 1);
    EXPECT_NEAR(h.re, std::pow(10.0, -6.0 / 20.0) * std::pow(10.0, -6.0 / 20.0), 1e-12);
    EXPECT_NEAR(h.im, std::pow(10.0, -6.0 / 20.0), 1e-12);
}

TEST(vtrMixerMarlet2, SumsRisesToItsVolumeAndMutes)
{
    vtrMixerMarlet2 mixer;
    EXPECT_EQ(mixer.currentGain(), 0.0f);
    const unsigned n = 100;
    QVector<COMPLEX> inputs[2] = {QVector<COMPLEX>(n, COMPLEX{0.1, 0.05}), QVector<COMPLEX>(n, COMPLEX{0.2, -0.05})};
    std::vector<COMPLEX> out(n);
    mixer.process(inputs, out.data(), n, 2);
    const float a = std::exp(-0.000512f);
    for (unsigned k : {0u, 50u, 99u}) {
        const double gain = 1.0 - std::pow(double(a), double(k + 1));
        EXPECT_NEAR(out[k].re, 0.3 * gain, 1e-6) << k;
        EXPECT_NEAR(out[k].im, 0.0, 1e-12);
    }
    // Muted: silence, and the gain jumps to the volume.
    mixer.setMute2(true);
    mixer.process(inputs, out.data(), n, 2);
    EXPECT_EQ(out[10].re, 0.0);
    EXPECT_EQ(mixer.currentGain(), 1.0f);
    mixer.setMute2(false);
    mixer.process(inputs, out.data(), n, 2);
    EXPECT_NEAR(out[10].re, 0.3, 1e-12);
    // Loud sums are limited and clipped to +-1.
    QVector<COMPLEX> loud[1] = {QVector<COMPLEX>(n, COMPLEX{5.0, -5.0})};
    mixer.process(loud, out.data(), n, 1);
    EXPECT_LE(maxAbs(out, 0, int(n)), 1.0);
}
