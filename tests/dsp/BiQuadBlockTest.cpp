// Biquad designs against the analog prototypes they are prewarped from, and the equalisers.
#include "BiQuadEqualizer.h"
#include "BiQuadFilter.h"
#include "BlockTestUtil.h"
#include "DspTestUtil.h"
#include "ParametricEqualizer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace blocktest;
using cd = std::complex<double>;

namespace {

// Analog prototypes at s = j * tan(pi f) / tan(pi f0) (the bilinear map with prewarping).
double prototype(int type, double f0, double q, double gainDb, double f)
{
    // Dividing by tan(pi f0) puts s at exactly j when f equals f0, so s * s + 1 vanishes there. A
    // low-pass then has the gain q at its corner: 0.7071, or -3 dB, for q = 0.7071.
    const cd s(0.0, std::tan(kPi * f) / std::tan(kPi * f0));
    // The size of the gain only; its sign is dealt with on return. 12 dB gives V = 3.981, and -9
    // dB gives 2.818.
    const double V = std::pow(10.0, std::abs(gainDb) / 20.0);
    const double r2 = std::sqrt(2.0);
    cd h;
    switch (type) {
    case BiQuadFilter::LOWPASS: h = 1.0 / (s * s + s / q + 1.0); break;
    case BiQuadFilter::HIGHPASS: h = s * s / (s * s + s / q + 1.0); break;
    case BiQuadFilter::BANDPASS: h = (s / q) / (s * s + s / q + 1.0); break;
    case BiQuadFilter::NOTCH: h = (s * s + 1.0) / (s * s + s / q + 1.0); break;
    // At the centre only the middle terms remain, (V / q) / (1 / q) = V, whatever q is.
    case BiQuadFilter::PEAK: h = (s * s + s * V / q + 1.0) / (s * s + s / q + 1.0); break;
    // Tends to V for s near 0 and to 1 for large s; the high shelf is its mirror image. Both have
    // a fixed sqrt(2) damping, so the q of a shelf case doesn't enter the expected value.
    case BiQuadFilter::LOW_SHELF: h = (s * s + std::sqrt(2.0 * V) * s + V) / (s * s + r2 * s + 1.0); break;
    case BiQuadFilter::HIGH_SHELF: h = (V * s * s + std::sqrt(2.0 * V) * s + 1.0) / (s * s + r2 * s + 1.0); break;
    }
    const double g = std::abs(h);
    // A cut is the reciprocal of the boost of the same size: -9 dB at the centre gives 1 / 2.818 =
    // 0.355. The comparison needs both shelf types to be numbered above PEAK.
    return gainDb < 0 && type >= BiQuadFilter::PEAK ? 1.0 / g : g;
}

// Gain of an in-place process call at f, in cycles per sample. The unit tone goes through in one
// block, and the projection over the last 5000 samples gives the gain directly. The first 15000
// let the transient die out. The filter behind run keeps its state afterwards, so a caller that
// measures twice resets it in between.
template <typename Run>
double gainAt(Run run, double f, int n = 20000, int settle = 15000)
{
    auto x = tone(n, f);
    run(x.data(), n);
    return std::abs(project(x, f, settle, n));
}

} // namespace

// Measures the gain of each design at five frequencies and compares it with the analog magnitude,
// which checks the coefficients through the signal instead of against a table.
TEST(BiQuad, DesignsFollowTheirPrototypes)
{
    struct Case {
        int type;
        double f0, q, gain;
    };
    // The three types with a gain appear as both a boost and a cut, because the two take different
    // branches of the expected value. The 31 Hz shelf settles slowest: its poles decay by about
    // 0.0035 per sample, or e^-53 over the settling time.
    const Case cases[] = {{BiQuadFilter::LOWPASS, 2000, 0.7071, 0}, {BiQuadFilter::HIGHPASS, 300, 1.5, 0},
                          {BiQuadFilter::BANDPASS, 700, 5, 0},      {BiQuadFilter::NOTCH, 1000, 2, 0},
                          {BiQuadFilter::PEAK, 1000, 2, 12},        {BiQuadFilter::PEAK, 700, 0.35, -9},
                          {BiQuadFilter::LOW_SHELF, 31, 2, 6},      {BiQuadFilter::LOW_SHELF, 500, 2, -10},
                          {BiQuadFilter::HIGH_SHELF, 16000, 2, 6},  {BiQuadFilter::HIGH_SHELF, 4000, 2, -8}};
    for (const Case& c : cases) {
        BiQuadSection s;
        BiQuadSection::design(s, c.type, c.f0 / kRate, c.q, c.gain);
        // Includes the design frequency itself, where a peak or notch is most sensitive to an
        // error. 17000 Hz stays below half the rate, 19531.25 Hz, where the tangent has its pole.
        for (double hz : {60.0, c.f0, 1500.0, 9000.0, 17000.0}) {
            s.reset();
            const double g = gainAt([&](COMPLEX* d, int n) { s.process(d, unsigned(n)); }, hz / kRate);
            const double want = prototype(c.type, c.f0 / kRate, c.q, c.gain, hz / kRate);
            // The 1 in the tolerance keeps it usable at the notch centre, where the expected gain
            // is practically zero.
            EXPECT_NEAR(g, want, 1e-6 * (1.0 + want)) << "type " << c.type << " f0 " << c.f0 << " at " << hz;
        }
    }
}

// With 0 dB the numerator equals the denominator and nothing needs compensating. With 12 dB the
// compensation divides the output by the peak gain, so the centre stays at 1 and distant
// frequencies drop by 12 dB.
TEST(BiQuad, PeakFilterKeepsItsCentreAtUnityAndLowersTheRest)
{
    BiQuadFilter flat;
    flat.init(BiQuadFilter::PEAK, 0.05, 3, 0);
    const BiQuadCoefficients& c = flat.coefficients();
    EXPECT_DOUBLE_EQ(c.b0, 1.0);
    EXPECT_DOUBLE_EQ(c.b1, c.a1);
    EXPECT_DOUBLE_EQ(c.b2, c.a2);
    EXPECT_EQ(flat.compensation(), 1.0);

    BiQuadFilter peak;
    peak.init(BiQuadFilter::PEAK, 1000 / kRate, 2, 12);
    peak.setEnabled(true);
    auto run = [&](COMPLEX* d, int n) { peak.process(d, n, 0.0); };
    EXPECT_NEAR(gainAt(run, 1000 / kRate), 1.0, 1e-9);
    peak.reset();
    const double far = gainAt(run, 12000 / kRate);
    // The prototype still has about 0.05 dB of boost at 12000 Hz, so the exact level is about
    // -11.95 dB. The looser check that follows states the plain 12 dB drop.
    EXPECT_NEAR(dB(far), -12.0 + dB(prototype(BiQuadFilter::PEAK, 1000 / kRate, 2, 12, 12000 / kRate)), 1e-6);
    EXPECT_NEAR(dB(far), -12.0, 0.5);
    // The extra gain scales on top of the compensation.
    peak.reset();
    // The last argument is in dB: 6 dB on a centre of unity gives 10^0.3, about 1.995.
    EXPECT_NEAR(gainAt([&](COMPLEX* d, int n) { peak.process(d, n, 6.0); }, 1000 / kRate), std::pow(10.0, 0.3), 1e-9);
}

TEST(BiQuad, RefusesBadTypesAndBlocks)
{
    BiQuadFilter f;
    f.init(BiQuadFilter::LOWPASS, 0.1, 0.7, 0);
    // A copy, not a reference, so that it still holds the low-pass values after the second init.
    const BiQuadCoefficients before = f.coefficients();
    dsptest::MessageCapture log;
    // 7 is the first value past the valid types. The refused call must leave the earlier design in
    // place.
    f.init(static_cast<BiQuadFilter::Type>(7), 0.2, 1, 3);
    EXPECT_TRUE(log.contains("Incorrect filter type!"));
    EXPECT_EQ(f.coefficients().b0, before.b0);
    EXPECT_EQ(f.coefficients().a2, before.a2);

    EXPECT_FALSE(f.process(nullptr, 10, 0.0));
    COMPLEX one{1.0, 2.0};
    // A valid pointer with a zero length, so that only the length can cause the refusal.
    EXPECT_FALSE(f.process(&one, 0, true));
    EXPECT_TRUE(log.contains("): Incorrect input parameters!"));

    // Disabled: passes the data unchanged.
    auto x = dsptest::randomSignal(64, 4);
    auto y = x;
    EXPECT_TRUE(f.process(reinterpret_cast<COMPLEX*>(y.data()), 64, 0.0));
    EXPECT_EQ(x, y);

    // A section ignores a type outside 0..6.
    BiQuadSection s;
    // The section stays as it was constructed, flat, with equal numerator and denominator.
    BiQuadSection::design(s, 9, 0.2, 1, 3);
    EXPECT_DOUBLE_EQ(s.coefficients().b0, 1.0);
    EXPECT_DOUBLE_EQ(s.coefficients().b1, s.coefficients().a1);
}

// Gains set while disabled are stored, but the sections stay flat until the equaliser is enabled.
TEST(BiQuadEqualizer, GainsApplyOnlyWhileEnabled)
{
    BiQuadEqualizer eq;
    std::vector<int> gains(18, 0);
    gains[9] = 6; // 1000 Hz
    // The whole list is dropped, not applied as far as it goes: band 9 would otherwise read 9.
    eq.setGains(std::vector<int>(17, 9)); // wrong length: ignored
    EXPECT_EQ(eq.gains()[9], 0);
    eq.setGains(gains);
    EXPECT_EQ(eq.gains()[9], 6);
    EXPECT_DOUBLE_EQ(eq.section(9).coefficients().b0, 1.0); // still flat

    auto run = [&](COMPLEX* d, int n) { eq.process(d, n); };
    EXPECT_NEAR(gainAt(run, 1000 / kRate), 1.0, 1e-12); // disabled: bypassed
    eq.setEnable(true);
    eq.reset();
    // Every other band is flat at 0 dB; a peak is exactly its gain at its centre.
    EXPECT_NEAR(dB(gainAt(run, 1000 / kRate)), 6.0, 1e-6);
    eq.setEnable(false);
    eq.reset();
    EXPECT_NEAR(gainAt(run, 1000 / kRate), 1.0, 1e-12);

    dsptest::MessageCapture log;
    EXPECT_TRUE(eq.process(nullptr, 0)); // disabled: nothing to report
    eq.setEnable(true);
    EXPECT_TRUE(eq.process(nullptr, 0));
    // One message for each of the 18 sections, all from the enabled call; the disabled one
    // returned before reaching them.
    EXPECT_EQ(log.messages().size(), 18);
}

// The rate is changed last, so the enabled bands must be designed again. Otherwise the cut would
// stay at 4000 / 39062.5 = 0.1024 of the rate, which is 4915 Hz at 48000.
TEST(BiQuadEqualizer, SampleRateMovesTheBands)
{
    BiQuadEqualizer eq;
    std::vector<int> gains(18, 0);
    gains[13] = -12; // 4000 Hz
    eq.setGains(gains);
    eq.setEnable(true);
    eq.setSampleRate(48000.0);
    auto run = [&](COMPLEX* d, int n) { eq.process(d, n); };
    EXPECT_NEAR(dB(gainAt(run, 4000 / 48000.0)), -12.0, 1e-6);
}

TEST(ParametricEqualizer, SetBandLimitsItsValues)
{
    ParametricEqualizer eq;
    EXPECT_EQ(eq.bands().size(), 7u);
    eq.setBandCount(10);
    // Set before the bands because the upper frequency limit is half the rate, 19531.25 Hz here.
    eq.setSampleRate(39062.5);
    eq.setBand(3, 5, 40, 0.01);
    EXPECT_EQ(eq.bands()[3].frequency, 20.0);
    EXPECT_EQ(eq.bands()[3].gainDb, 15.0);
    EXPECT_EQ(eq.bands()[3].q, 0.1);
    eq.setBand(4, 30000, -40, 80);
    EXPECT_EQ(eq.bands()[4].frequency, 39062.5 / 2);
    EXPECT_EQ(eq.bands()[4].gainDb, -15.0);
    EXPECT_EQ(eq.bands()[4].q, 50.0);
    // The highest index is 9. The call must neither add a band nor a section.
    eq.setBand(10, 1000, 3, 1); // no band 10
    EXPECT_EQ(eq.bands().size(), 10u);
    EXPECT_EQ(eq.sections().size(), 10u);
}

TEST(TxEqualizer, BandsAndGainReachTheSignal)
{
    TxEqualizer tx;
    EXPECT_EQ(tx.engine().sampleRate(), 39062.5);
    ASSERT_EQ(tx.engine().bands().size(), 10u);
    EXPECT_EQ(tx.engine().bands()[9].frequency, 1000.0);
    EXPECT_EQ(tx.engine().bands()[0].q, 2.0);

    tx.setBandGain(5, 6.9); // kept as whole dB
    EXPECT_EQ(tx.engine().bands()[5].gainDb, 6.0);
    tx.setBandGain(10, 3); // no band 10
    tx.setEnabled(true);
    auto run = [&](COMPLEX* d, int n) { tx.process(d, unsigned(n)); };
    // 250 Hz: peak band 5 at +6 dB, all others flat.
    EXPECT_NEAR(dB(gainAt(run, 250 / kRate)), 6.0, 1e-6);
}

TEST(TxEqualizer, OverallGainMovesWithA50msTimeConstant)
{
    TxEqualizer tx;
    tx.setEnabled(true);
    tx.setGain(6.0);
    // 0.05 * 39062.5 is 1953.125, cut to whole samples.
    const int n = 1953; // 50 ms at 39062.5 Hz
    // Silence is enough, since the gain moves per sample regardless of the signal.
    std::vector<COMPLEX> x(n, COMPLEX{0.0, 0.0});
    tx.process(x.data(), n);
    const double target = std::pow(10.0, 6.0 / 20.0);
    // Each sample closes the fraction alpha of the remaining distance, so from a start of 1 the
    // distance left after n samples is (1 - target) * (1 - alpha)^n.
    const double want = target + (1.0 - target) * std::pow(1.0 - tx.engine().alpha(), n);
    EXPECT_NEAR(tx.engine().currentGain(), want, 1e-12);
    EXPECT_NEAR(tx.engine().alpha(), 1.0 - std::exp(-1000.0 / (39062.5 * 50.0)), 1e-15);
    // About 1 - 1/e of the way after one time constant.
    EXPECT_NEAR((tx.engine().currentGain() - 1.0) / (target - 1.0), 1.0 - std::exp(-1.0), 1e-3);
    tx.setGain(45); // limited
    EXPECT_EQ(tx.gainDb(), 30.0);
}
