// Transmit chain: sidebands, AM carrier, FM deviation, the dynamics stages against their laws,
// and silence through every stage, mode and source.
#include "BlockTestUtil.h"
#include "FftEqualizer.h"
#include "TxStages.h"
#include "vtrTransmitter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace blocktest;

namespace {

constexpr int kBlock = 200;

// Runs 'blocks' blocks of the audio made by 'source' (sample index -> value) and returns out.
template <typename Source>
std::vector<COMPLEX> run(vtrTransmitter& tx, int blocks, int kind, Source source)
{
    std::vector<COMPLEX> all;
    std::vector<COMPLEX> in(kBlock), out(kBlock);
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < kBlock; ++i)
            in[std::size_t(i)] = source(long(b) * kBlock + i);
        tx.process(in.data(), out.data(), kBlock, kind);
        all.insert(all.end(), out.begin(), out.end());
    }
    return all;
}

// Energy of the positive and of the negative frequencies of y[from, from + n) by a naive DFT
// (bin 0 left out).
std::pair<double, double> sideEnergies(const std::vector<COMPLEX>& y, int from, int n)
{
    double pos = 0.0, neg = 0.0;
    for (int k = 1; k < n / 2; ++k) {
        pos += std::norm(project(y, double(k) / n, from, from + n) * double(n));
        neg += std::norm(project(y, -double(k) / n, from, from + n) * double(n));
    }
    return {pos, neg};
}

bool finite(const COMPLEX& s)
{
    return std::isfinite(s.re) && std::isfinite(s.im);
}

} // namespace

TEST(TxChain, SidebandsCarryTheirEnergyOnTheirSideOnly)
{
    // 1000 Hz sits on bin 32 of 1250 samples; the clipper's harmonics stay on the same side.
    struct Case { int mode; bool upper; };
    for (const Case c : {Case{4, true}, Case{3, false}}) {
        vtrTransmitter tx;
        tx.setMode(c.mode);
        tx.reset();
        const auto y = run(tx, 60, vtrTransmitter::SoundCardMic, [](long k) {
            const double s = 0.3 * std::sin(2.0 * kPi * 1000.0 / kRate * double(k));
            return COMPLEX{s, s};
        });
        const auto [pos, neg] = sideEnergies(y, 9000, 1250);
        const double wanted = c.upper ? pos : neg, unwanted = c.upper ? neg : pos;
        SCOPED_TRACE(c.mode);
        EXPECT_GT(wanted, 1e-6);
        EXPECT_GT(10.0 * std::log10(wanted / unwanted), 40.0);
        // The monitor copy (low latency) ends as the output.
        EXPECT_EQ(tx.monitorCopy().back().re, y.back().re);
    }
}

TEST(TxChain, AmCarrierIsHalfAndTheOutputRampRisesWithTheOnePoleLaw)
{
    vtrTransmitter tx;
    tx.setMode(0);
    tx.reset();
    const auto y = run(tx, 20, vtrTransmitter::SoundCardMic, [](long) { return COMPLEX{0.0, 0.0}; });
    // Output ramp 1 - 0.99^(k+1) from 0 towards 1 on the carrier 0.5 (1 + 0.9 * 0), seen through
    // the output AGC's look-ahead round(rate · 0.2 · 0.03), less one sample.
    const int delay = int(std::lround(kRate * 0.2 * 0.03)) - 1;
    ASSERT_EQ(delay, 233);
    EXPECT_EQ(y[std::size_t(delay - 1)].re, 0.0);
    for (int k : {0, 99, 399}) {
        const double ramp = 1.0 - std::pow(0.99, k + 1);
        EXPECT_NEAR(y[std::size_t(delay + k)].re, 0.5 * ramp, 1e-9) << k;
        EXPECT_NEAR(y[std::size_t(delay + k)].im, 0.5 * ramp, 1e-9) << k;
    }
    EXPECT_NEAR(y[std::size_t(delay + 99)].re / 0.5, 0.634, 0.001);
    EXPECT_NEAR(y.back().re, 0.5, 1e-9);
    EXPECT_NEAR(y.back().im, 0.5, 1e-9);
}

TEST(TxChain, AmEnvelopeFollowsTheModulationLaw)
{
    // Through the data path (DIG source 4 in AM takes the short path) the envelope is
    // 0.5 (1 + 0.9 x) of the filtered audio; the filtered audio is a 1 kHz tone in band.
    vtrTransmitter tx;
    tx.setMode(0);
    tx.setOutputGain(1.0);
    tx.dataAgc().on = false;
    tx.txAgc().on = false;
    const auto y = run(tx, 60, vtrTransmitter::AudioServer, [](long k) {
        const double s = 0.2 * std::sin(2.0 * kPi * 1000.0 / kRate * double(k));
        return COMPLEX{s, s};
    });
    // Peak of 0.5 (1 + 0.9 a x) with a x = 0.2 * 10^0.125 at the AGC's fixed gain 1.
    const double a = 0.2 * std::pow(10.0, 0.125);
    EXPECT_NEAR(maxAbs(y, 9000, 12000), 0.5 * (1.0 + 0.9 * a), 0.01);
    EXPECT_NEAR(realAmplitude(y, 1000.0 / kRate, 9000, 11500), 0.5 * 0.9 * a, 0.01);
}

TEST(TxChain, DigitalSourcesTakeTheShortPathAndOnlyTheCableIsMixed)
{
    // A real 1 kHz tone in both parts has 0.707 a at +1 kHz. DIGU keeps it; audio from a virtual
    // cable (kind 3) is moved up by the DIGU offset 1500 Hz, audio-server audio (kind 4) is not
    // moved but raised by 10^0.125. Both leave raised by 10^0.15.
    struct Case { int kind; double at; double gain; };
    for (const Case c : {Case{vtrTransmitter::AudioCable, 2500.0, std::pow(10.0, 0.15)},
                         Case{vtrTransmitter::AudioServer, 1000.0, std::pow(10.0, 0.275)}}) {
        vtrTransmitter tx;
        tx.setMode(8);
        tx.setOutputGain(1.0);
        const auto y = run(tx, 60, c.kind, [](long k) {
            const double s = 0.2 * std::sin(2.0 * kPi * 1000.0 / kRate * double(k));
            return COMPLEX{s, s};
        });
        SCOPED_TRACE(c.kind);
        EXPECT_NEAR(std::abs(project(y, c.at / kRate, 9000, 12000)), std::sqrt(0.5) * 0.2 * c.gain, 0.005);
        EXPECT_LT(std::abs(project(y, (c.at == 1000.0 ? 2500.0 : 1000.0) / kRate, 9000, 12000)), 1e-3);
    }
}

TEST(TxChain, NfmDeviationFollowsTheSetting)
{
    // Instantaneous frequency = deviation x the pre-emphasised audio's imaginary part.
    for (double deviation : {2500.0, 5000.0}) {
        NfmModulator nfm;
        nfm.setDeviation(deviation);
        EXPECT_DOUBLE_EQ(nfm.phaseStep(), 2.0 * kPi * deviation / kRate);
        FftEqualizer reference;
        reference.setSampleRate(kRate);
        reference.setGains({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 5, 6, 8, 10, 12, 0});
        reference.setEnabled(true);

        const int n = 40000;
        auto x = audio(n, 300.0 / kRate, 0.2);
        auto e = x;
        reference.process(e.data(), unsigned(n));
        for (int b = 0; b < n; b += kBlock)
            nfm.process(x.data() + b, kBlock);
        double peakF = 0.0, peakE = 0.0;
        for (int k = 20001; k < n; ++k) {
            const std::complex<double> a(x[std::size_t(k)].re, x[std::size_t(k)].im);
            const std::complex<double> b(x[std::size_t(k - 1)].re, x[std::size_t(k - 1)].im);
            peakF = std::max(peakF, std::abs(std::arg(a * std::conj(b))) * kRate / (2.0 * kPi));
            peakE = std::max(peakE, std::abs(e[std::size_t(k)].im));
        }
        EXPECT_NEAR(peakF / (deviation * peakE), 1.0, 0.03) << deviation;
    }
}

TEST(TxChain, BurstToneFadesOutWithItsWeight)
{
    NfmModulator nfm;
    nfm.setBurstEnabled(true);
    std::vector<COMPLEX> x(228, COMPLEX{0.0, 0.0});
    nfm.process(x.data(), 200);
    EXPECT_DOUBLE_EQ(nfm.burstWeight(), 1.0);
    nfm.setBurstEnabled(false);
    nfm.process(x.data(), 227);
    EXPECT_GT(nfm.burstWeight(), 0.01);
    nfm.process(x.data(), 1);
    EXPECT_LT(nfm.burstWeight(), 0.01);
}

TEST(TxChain, CwPassesTheBlockUnchangedAndReportsItsLevel)
{
    vtrTransmitter tx;
    tx.setMode(5);
    QSignalSpy meter(&tx, &vtrTransmitter::micMeter);
    auto in = audio(kBlock, 0.01, 0.5);
    const auto copy = in;
    std::vector<COMPLEX> out(kBlock);
    tx.process(in.data(), out.data(), kBlock, vtrTransmitter::RadioMic);
    for (int i = 0; i < kBlock; ++i) {
        EXPECT_EQ(out[std::size_t(i)].re, copy[std::size_t(i)].re);
        EXPECT_EQ(out[std::size_t(i)].im, copy[std::size_t(i)].im);
    }
    ASSERT_EQ(meter.count(), 1);
    EXPECT_NEAR(meter.at(0).at(0).toDouble(), 20.0 * std::log10(maxAbs(copy, 0, kBlock)), 1e-9);
    // WFM and DRM send nothing.
    for (int mode : {9, 10}) {
        tx.setMode(mode);
        tx.setOutputGain(1.0);
        tx.process(in.data(), out.data(), kBlock, vtrTransmitter::SoundCardMic);
        EXPECT_EQ(maxAbs(out, 0, kBlock), 0.0) << mode;
    }
}

TEST(TxStages, GateAndCompressorReachTheirStaticLaws)
{
    // Steady phasors, level = 20 log10 |x| for the gate and of the peak part for the compressor.
    struct Case {
        const char* what;
        double inDb;
        double outDb;
    };
    auto steady = [](double db, bool phasor) {
        const double a = std::pow(10.0, db / 20.0);
        return phasor ? tone(20000, 0.01, a) : std::vector<COMPLEX>(20000, COMPLEX{a, a});
    };
    auto levelOf = [](const std::vector<COMPLEX>& y, bool phasor) {
        const auto& s = y.back();
        return 20.0 * std::log10(phasor ? std::hypot(s.re, s.im) : std::max(std::fabs(s.re), std::fabs(s.im)));
    };
    // Fast 10^x near 0 dB is within about 7 %: 0.6 dB.
    for (const Case c : {Case{"gate below", -55.0, -65.0}, Case{"gate above", -30.0, -30.0}}) {
        TxNoiseGate gate;
        gate.enabled = true;
        auto y = steady(c.inDb, true);
        gate.process(y.data(), unsigned(y.size()));
        EXPECT_NEAR(levelOf(y, true), c.outDb, 0.6) << c.what;
    }
    for (const Case c : {Case{"0 dB", 0.0, 0.0}, Case{"threshold", -40.0, -13.33}, Case{"below", -60.0, -33.33}}) {
        TxCompressor comp;
        comp.enabled = true;
        EXPECT_NEAR(comp.makeup(), 26.667, 0.001);
        auto y = steady(c.inDb, false);
        comp.process(y.data(), unsigned(y.size()));
        EXPECT_NEAR(levelOf(y, false), c.outDb, 0.6) << c.what;
    }
    // Soft knee: the quadratic through (k0, k0), (T, T), (k1, T + W/ratio), joining both laws.
    TxCompressor soft;
    soft.setType(1);
    EXPECT_DOUBLE_EQ(soft.softCurve(-60.0), -60.0);
    EXPECT_NEAR(soft.softCurve(-50.0), -50.0, 1e-12);
    EXPECT_NEAR(soft.softCurve(-40.0), -40.0 - 10.0 / 6.0, 1e-12);
    EXPECT_NEAR(soft.softCurve(-30.0), -40.0 + 10.0 / 3.0, 1e-12);
    EXPECT_NEAR(soft.softCurve(-30.0 + 1e-9), soft.hardCurve(-30.0), 1e-6);
    EXPECT_NEAR(soft.softCurve(0.0), -40.0 + 40.0 / 3.0, 1e-12);
    soft.enabled = true;
    auto y = steady(-40.0, false);
    soft.process(y.data(), unsigned(y.size()));
    EXPECT_NEAR(levelOf(y, false), -40.0 - 10.0 / 6.0 + 26.667, 0.6);
}

TEST(TxStages, LimiterClipperPreProcessorAndRotator)
{
    PeakLimiter limiter;
    limiter.setSampleRate(kRate);
    limiter.setAttack(10.0);
    limiter.setCeiling(0.5);
    limiter.setEnabled(true);
    std::vector<COMPLEX> big(20000, COMPLEX{2.0, -2.0});
    limiter.process(big.data(), unsigned(big.size()));
    EXPECT_NEAR(big.back().re, 0.5, 1e-3);

    // Magnitude 2 at threshold 1 becomes (cos phi, cos phi); below the threshold, scaled.
    TxClipper clipper;
    clipper.setThreshold(1.0);
    for (double phi : {0.0, 0.7, 2.5, -1.2}) {
        COMPLEX s[2] = {{2.0 * std::cos(phi), 2.0 * std::sin(phi)}, {0.25 * std::cos(phi), 0.25 * std::sin(phi)}};
        clipper.clip(s, 2);
        EXPECT_NEAR(s[0].re, std::cos(phi), 1e-12);
        EXPECT_NEAR(s[0].im, std::cos(phi), 1e-12);
        EXPECT_NEAR(s[1].re, 0.25 * std::cos(phi), 1e-12);
    }

    // Mode 2, boost 1: the gain moves to (3x / (|x| + 2)) / x.
    for (const auto& [x, gain] : {std::pair{1.0, 1.0}, std::pair{0.1, 0.3 / 2.1 / 0.1}}) {
        PreProcessor pre;
        pre.enabled = true;
        pre.setMode(2);
        pre.setBoost(1.0);
        std::vector<COMPLEX> v(20000, COMPLEX{x, x});
        pre.process(v.data(), unsigned(v.size()));
        EXPECT_NEAR(pre.currentGain(), gain, 1e-5) << x;
        EXPECT_NEAR(v.back().re, x * gain, 1e-5) << x;
    }

    // One all-pass section at its own frequency: unit gain, a quarter turn of delay.
    PhaseRotator rotator;
    rotator.enabled = true;
    const double f = 340.0 / kRate;
    auto t = tone(40000, f);
    rotator.process(t.data(), unsigned(t.size()));
    const auto a = project(t, f, 20000, 40000);
    EXPECT_NEAR(std::abs(a), 1.0, 1e-3);
    EXPECT_NEAR(std::arg(a), -kPi / 2.0, 1e-3);
}

TEST(TxChain, SilenceStaysFiniteThroughEveryStageModeAndSource)
{
    vtrTransmitter tx;
    tx.rotator().enabled = true;
    tx.rotator().setSections(20);
    tx.preProcessor().enabled = true;
    for (int i = 0; i < vtrTransmitter::kTxFilters; ++i)
        tx.txFilter(i).setEnabled(true);
    tx.noiseGate().enabled = true;
    tx.compressor().enabled = true;
    tx.limiter().setEnabled(true);
    tx.equalizer().setEnabled(true);
    tx.clipper().enabled = true;
    tx.nfm().setCtcssEnabled(true);
    for (int type : {0, 1}) {
        tx.compressor().setType(type);
        for (int mode = 0; mode <= 10; ++mode) {
            tx.setMode(mode);
            tx.reset();
            for (int kind = 0; kind <= 4; ++kind) {
                QSignalSpy meter(&tx, &vtrTransmitter::micMeter);
                const auto y = run(tx, 8, kind, [](long) { return COMPLEX{0.0, 0.0}; });
                SCOPED_TRACE(testing::Message() << "type " << type << " mode " << mode << " kind " << kind);
                for (const auto& s : y)
                    ASSERT_TRUE(finite(s));
                for (const auto& s : tx.audioCopy())
                    ASSERT_TRUE(finite(s));
                for (const auto& s : tx.monitorCopy())
                    ASSERT_TRUE(finite(s));
                ASSERT_EQ(meter.count(), 8);
                EXPECT_EQ(meter.last().at(0).toDouble(), -100.0);
                EXPECT_TRUE(std::isfinite(tx.noiseGate().currentGain()));
                EXPECT_TRUE(std::isfinite(tx.compressor().currentGain()));
                EXPECT_TRUE(std::isfinite(tx.preProcessor().currentGain()));
                EXPECT_TRUE(std::isfinite(tx.limiter().currentGain()));
            }
        }
    }
    // The fast exponent stays in range at the extremes.
    EXPECT_GT(txfast::dbToGain(-2000.0f), 0.0f);
    EXPECT_TRUE(std::isfinite(txfast::dbToGain(2000.0f)));
    EXPECT_TRUE(std::isfinite(txfast::dbToGain(std::nanf(""))));
    // Close to 10^(dB/20): its slope constant is 0.4 % below 2^20 log2(10), so the error grows
    // with the level, to about 10 % at -100 dB.
    for (float db = -100.0f; db <= 60.0f; db += 0.37f)
        ASSERT_NEAR(txfast::dbToGain(db) / std::pow(10.0, db / 20.0), 1.0, 0.1) << db;
}

TEST(TxChain, SettersRebuildTheModeFilterOnlyForTheirOwnModes)
{
    vtrTransmitter tx; // LSB
    EXPECT_TRUE(tx.modeIir().enabled());
    tx.setAmBand(2500.0);
    EXPECT_FALSE(tx.modeIir().enabled());
    tx.setSsbBand(100.0, 2700.0);
    EXPECT_TRUE(tx.modeIir().enabled());
    EXPECT_DOUBLE_EQ(tx.lsbFilter().low * kRate, -2700.0);
    EXPECT_DOUBLE_EQ(tx.lsbFilter().high * kRate, -100.0);
    tx.setMode(0);
    tx.setSsbBand(100.0, 2800.0);
    EXPECT_FALSE(tx.modeIir().enabled());
    tx.setMode(7);
    EXPECT_FALSE(tx.modeIir().enabled());
    tx.setDiglBand(300.0, 2400.0);
    EXPECT_DOUBLE_EQ(tx.diglFilter().low * kRate, -2400.0);
    tx.setNfmDeviation(2500.0);
    EXPECT_DOUBLE_EQ(tx.nfm().deviation(), 2500.0);
    // A block of length 0 repeats the level.
    QSignalSpy meter(&tx, &vtrTransmitter::micMeter);
    COMPLEX dummy{};
    tx.process(&dummy, &dummy, 0, 0);
    ASSERT_EQ(meter.count(), 1);
    EXPECT_EQ(meter.at(0).at(0).toDouble(), -80.0);
    EXPECT_TRUE(tx.audioCopy().empty());
}
