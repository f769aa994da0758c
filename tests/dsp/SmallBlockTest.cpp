// Tone mixer, gain ramp, automatic notch, synchronous AM, CW stereo effect and binaural delay.
#include "AutoNotch.h"
#include "BlockTestUtil.h"
#include "DemodSAM.h"
#include "DspTestUtil.h"
#include "SurrounfCW.h"
#include "ToneMixer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace blocktest;

TEST(ToneMixer, MovesTheGivenFrequencyToZero)
{
    ToneMixer m;
    m.setFrequency(0.25);
    // The mixer turns by the negated frequency, kept modulo 1: 0.75 turns per sample is the same
    // rotation as -0.25.
    EXPECT_DOUBLE_EQ(m.frequency(), 0.75);
    auto x = tone(5000, 0.25);
    m.process(x.data(), 1000);
    // Uneven calls on one signal show that the oscillator phase carries over; a restart at sample
    // 1000 would go unnoticed only if the phase happened to be a whole turn there.
    m.process(x.data() + 1000, 4000);
    for (int k = 0; k < 5000; ++k) {
        ASSERT_NEAR(x[k].re, 1.0, 1e-9);
        ASSERT_NEAR(x[k].im, 0.0, 1e-9);
    }
    EXPECT_GE(m.phase(), 0.0);
    EXPECT_LT(m.phase(), 2.0 * kPi);

    // The DRM mixer: -5200 Hz moves the spectrum up by 5200 Hz; the second stage adds its own shift.
    ToneMixer drm;
    drm.setFrequency(-5200 / kRate);
    drm.setSecondFrequency(1000 / kRate);
    drm.setSecondStage(true);
    auto y = tone(4000, 0.0);
    drm.process(y.data(), 4000);
    // The first stage lifts the zero-frequency tone to 5200 Hz, and the second, set to +1000 Hz,
    // lowers it to 4200 Hz.
    EXPECT_NEAR(std::abs(project(y, 4200 / kRate, 0, 4000)), 1.0, 1e-9);

    ToneMixer wide;
    wide.setFrequency(-0.7);
    // Inputs are limited to half a turn either way, and +0.5 and -0.5 are the same rotation, so
    // both read back as 0.5.
    EXPECT_DOUBLE_EQ(wide.frequency(), 0.5);
    wide.setFrequency(0.7);
    EXPECT_DOUBLE_EQ(wide.frequency(), 0.5);
}

TEST(GainRamp, TargetsAndRamp)
{
    GainRamp r;
    EXPECT_EQ(r.setTarget(3), 1.0);
    EXPECT_DOUBLE_EQ(r.setTarget(-59), std::pow(10.0, -2.95));
    // Targets above 0 dB are held at gain 1. At -59 the gain still follows 10^(dB/20), while -59.5
    // already drops to the floor of 10^-6.5, which is -130 dB.
    EXPECT_EQ(r.setTarget(-59.5), std::pow(10.0, -6.5));
    EXPECT_EQ(r.setTarget(-130), std::pow(10.0, -6.5));

    r.setTimeConstant(15, kRate);
    EXPECT_DOUBLE_EQ(r.coefficient(), std::exp(-1000.0 / (kRate * 15)));
    r.setCurrent(0.0);
    r.setTarget(0.0);
    std::vector<COMPLEX> x(586, COMPLEX{1.0, -1.0}); // 15 ms
    r.apply(x.data(), 586);
    // Sample 585 already carries 586 updates, because the gain moves before it is applied. After
    // one time constant it has covered 1 - 1/e, about 0.632, of the way.
    EXPECT_NEAR(x[585].re, 1.0 - std::pow(r.coefficient(), 586), 1e-12);
    EXPECT_NEAR(r.current(), 1.0 - std::exp(-1.0), 2e-3);
}

namespace {

// The enhancer exactly as stated, over a plain masked ring.
struct ReferenceNotch {
    std::vector<std::complex<double>> history = std::vector<std::complex<double>>(1024);
    std::vector<std::complex<double>> c = std::vector<std::complex<double>>(2048);
    int w = 0;

    void process(COMPLEX* s, int n, int taps, int delay, double mu, double leak)
    {
        for (int i = 0; i < n; ++i) {
            const std::complex<double> x(s[i].re, s[i].im);
            history[w] = x;
            std::complex<double> y = 0.0;
            double p = 0.0;
            for (int k = 0; k < taps; ++k) {
                // Since w steps backwards, w + a is the slot of the sample a steps old. The mask
                // also wraps negative offsets: with delay -5, tap 0 reads age 1019 and tap 5 the
                // current sample. More than 1024 taps read some slots twice.
                const auto r = history[(w + delay + k) & 1023];
                y += std::conj(c[k]) * r;
                p += std::norm(r);
            }
            const auto e = x - y;
            // The floor keeps the step finite when the tapped history is all zero.
            const double g = mu / std::max(1e-10, p);
            for (int k = 0; k < taps; ++k)
                c[k] = (1.0 - leak * mu) * c[k] + g * std::conj(e) * history[(w + delay + k) & 1023];
            s[i] = {e.real(), e.imag()};
            w = (w + 1023) & 1023;
        }
    }
};

} // namespace

TEST(AutoNotch, MatchesTheStatedRecurrence)
{
    struct Case {
        int taps, delay;
    };
    // The cases cover a plain set-up, a delay plus taps running past the 1024-slot ring, more taps
    // than slots, the full 2048 coefficients and a negative delay.
    for (const Case c : {Case{60, 64}, Case{100, 1000}, Case{1500, 3}, Case{2048, 64}, Case{20, -5}}) {
        AutoNotch notch;
        notch.on = 1;
        notch.taps = c.taps;
        notch.delay = c.delay;
        notch.mu = 0.01;
        ReferenceNotch ref;
        auto x = dsptest::randomSignal(3000, 6);
        auto tonal = tone(3000, 0.05, 0.8);
        for (int k = 0; k < 3000; ++k)
            x[k] += std::complex<double>(tonal[k].re, tonal[k].im);
        auto y = x;
        for (int k = 0; k < 3000; k += 250) {
            notch.process(reinterpret_cast<COMPLEX*>(x.data()) + k, 250);
            ref.process(reinterpret_cast<COMPLEX*>(y.data()) + k, 250, c.taps, c.delay, 0.01, 0.00001);
        }
        for (int k = 0; k < 3000; ++k)
            ASSERT_LT(std::abs(x[k] - y[k]), 1e-9) << c.taps << "/" << c.delay << " at " << k;
        // 3000 backward steps from 0 end at 3072 - 3000 = 72 in both.
        EXPECT_EQ(notch.writeIndex(), ref.w);
    }
}

TEST(AutoNotch, RemovesASteadyToneAndPassesNoise)
{
    AutoNotch notch;
    notch.on = 1;
    notch.mu = 0.01;
    const int n = 60000;
    auto noise = dsptest::randomSignal(n, 7);
    std::vector<COMPLEX> x(n);
    auto t = tone(n, 1000 / kRate, 1.0);
    for (int k = 0; k < n; ++k)
        x[k] = {0.05 * noise[k].real() + t[k].re, 0.05 * noise[k].imag() + t[k].im};
    for (int k = 0; k < n; k += 200)
        notch.process(x.data() + k, 200);
    // Only the last 10000 samples are measured, leaving the weights 50000 samples to adapt. The
    // tone went in at amplitude 1, so the level reads directly as attenuation.
    EXPECT_LT(dB(std::abs(project(x, 1000 / kRate, n - 10000, n))), -30.0);

    // Taps 0: the prediction is 0, so the output is the input and nothing adapts.
    AutoNotch idle;
    idle.on = 1;
    idle.taps = 0;
    auto in = dsptest::randomSignal(500, 8);
    auto out = in;
    idle.process(reinterpret_cast<COMPLEX*>(out.data()), 500);
    EXPECT_EQ(in, out);
    EXPECT_EQ(idle.coefficient(0).re, 0.0);
    // Off: nothing happens.
    AutoNotch off;
    off.process(reinterpret_cast<COMPLEX*>(out.data()), 500);
    EXPECT_EQ(in, out);
}

TEST(DemodSAM, LocksAndRecoversTheEnvelope)
{
    DemodSAM sam;
    EXPECT_DOUBLE_EQ(sam.alpha(), 188.49555921538757 / kRate);
    EXPECT_DOUBLE_EQ(sam.beta(), sam.alpha() * sam.alpha() * 0.25);
    const int n = 80000;
    // A carrier 20 Hz off, 50 % modulated by 800 Hz.
    std::vector<COMPLEX> x(n);
    for (int k = 0; k < n; ++k) {
        const double env = 0.4 * (1.0 + 0.5 * std::cos(2.0 * kPi * 800 / kRate * k));
        const double ph = 1.0 + 2.0 * kPi * 20 / kRate * k;
        x[k] = {env * std::cos(ph), env * std::sin(ph)};
    }
    for (int k = 0; k < n; k += 200) {
        ASSERT_TRUE(sam.process(x.data() + k, 200));
        ASSERT_LT(std::abs(sam.phase()), 2.0 * kPi);
    }
    // Locked in phase: the integrator is the carrier's offset and the audio is the envelope itself.
    EXPECT_NEAR(sam.integrator(), 2.0 * kPi * 20 / kRate, 1e-6);
    // The loop phase is kept within a turn while the carrier's grows without limit, so remainder
    // compares them modulo 2 pi.
    const double residual = std::remainder(sam.phase() - (1.0 + 2.0 * kPi * 20 / kRate * n), 2.0 * kPi);
    EXPECT_LT(std::abs(residual), 0.01);
    const double z1 = 2.0 * kPi * 800 / kRate;
    // This is the gain of the DC blocker (1 - z^-1) / (1 - 0.995 z^-1) at 800 Hz, about 1.002. It
    // scales the expected audio amplitude 0.4 * 0.5 = 0.2, while the constant 0.4 is blocked.
    const double dc = std::abs((1.0 - std::polar(1.0, -z1)) / (1.0 - 0.995 * std::polar(1.0, -z1)));
    EXPECT_NEAR(realAmplitude(x, 800 / kRate, n - 20000, n), 0.2 * dc, 0.2 * 0.005);
}

TEST(DemodSAM, RefusesEmptyBlocksAndKeepsTheSignOfItsPhase)
{
    DemodSAM sam;
    dsptest::MessageCapture log;
    COMPLEX one{1.0, 0.0};
    EXPECT_FALSE(sam.process(&one, 0));
    EXPECT_FALSE(sam.process(nullptr, 5));
    EXPECT_TRUE(log.contains("DemodSAM::process("));
    EXPECT_TRUE(log.contains("): Incorrect input parameters!"));

    // A carrier 15 Hz below pulls the loop's phase negative; it stays within (-2 pi, 0].
    auto x = tone(40000, -15 / kRate);
    for (int k = 0; k < 40000; k += 200) {
        sam.process(x.data() + k, 200);
        ASSERT_GT(sam.phase(), -2.0 * kPi);
        ASSERT_LT(sam.phase(), 2.0 * kPi);
    }
    EXPECT_LT(sam.phase(), 0.0);
    EXPECT_LT(sam.integrator(), 0.0);
    sam.setRate(0.0); // ignored
    EXPECT_EQ(sam.rate(), kRate);
}

TEST(SurrounfCW, SplitsAroundThePitchAndSwaps)
{
    SurrounfCW cw;
    auto x = dsptest::randomSignal(300, 9);
    auto y = x;
    cw.process(reinterpret_cast<COMPLEX*>(y.data()), 300); // off
    EXPECT_EQ(x, y);

    cw.setTaps(1000); // sharp enough to part 300 and 1100 Hz around 700 Hz
    cw.setOn(true);
    for (const bool swap : {false, true}) {
        cw.setSwap(swap);
        for (const double hz : {300.0, 1100.0}) {
            // Each tone starts from cleared filters, so the tail of the previous one cannot leak
            // into the channel that should be silent.
            cw.reset();
            auto t = tone(8000, hz / kRate);
            cw.process(t.data(), 8000);
            // Left is the real part and right the imaginary part; the first 4000 samples are
            // skipped to let the filters settle.
            const double left = realAmplitude(t, hz / kRate, 4000, 8000, false);
            const double right = realAmplitude(t, hz / kRate, 4000, 8000, true);
            // Swapping inverts the choice: 300 Hz goes left without it, and 1100 Hz goes left with
            // it.
            const bool toLeft = (hz < 700.0) != swap;
            // Normalised by the largest real or imaginary part of the response, a narrow band
            // passes at unity or a little above.
            EXPECT_GE(toLeft ? left : right, 0.99) << hz << " swap " << swap;
            EXPECT_LE(toLeft ? left : right, 1.1) << hz << " swap " << swap;
            EXPECT_LT(toLeft ? right : left, 1e-3) << hz << " swap " << swap;
        }
    }
    dsptest::MessageCapture log;
    cw.process(nullptr, 3);
    EXPECT_TRUE(log.contains("): Incorrect input parameters!"));
}

TEST(BinauralDelay, DelaysTheRightChannel)
{
    BinauralDelay b;
    // The count follows the object's own default rate, 16 * 48000 / 1000 = 768, until setRate
    // changes it.
    EXPECT_EQ(b.delaySamples(), 768u); // 16 ms at 48000 Hz
    b.setRate(kRate);
    b.setDelay(25); // limited to 20 ms: 781.25 samples, truncated
    EXPECT_EQ(b.delay(), 20.0);
    EXPECT_EQ(b.delaySamples(), 781u);
    b.setDelay(10);
    // 10 ms gives 390.625 samples, truncated like the limit case.
    EXPECT_EQ(b.delaySamples(), 390u);
    b.setDelay(-3);
    EXPECT_EQ(b.delaySamples(), 0u);
    b.setDelay(10);

    auto x = dsptest::randomSignal(2000, 10);
    auto y = x;
    b.process(reinterpret_cast<COMPLEX*>(y.data()), 2000); // off
    EXPECT_EQ(x, y);
    b.setOn(true);
    // The 390-sample delay is longer than a 300-sample block, so delayed samples must survive from
    // one call to the next. The last block has only 200.
    for (int k = 0; k < 2000; k += 300)
        b.process(reinterpret_cast<COMPLEX*>(y.data()) + k, unsigned(std::min(300, 2000 - k)));
    for (int k = 0; k < 2000; ++k) {
        ASSERT_EQ(y[k].real(), x[k].real());
        // The first 390 right samples must be zero, so the earlier pass with the effect off may
        // leave nothing behind in the delay line.
        ASSERT_EQ(y[k].imag(), k < 390 ? 0.0 : x[k - 390].imag());
    }
}
