// The receiver thread end to end: synthetic IQ of every modulation at every radio rate through the
// real thread and the real line-out resampler to 48 kHz audio; the block rules of one wake-up,
// the output formats, the modulation fade, the stream-server and sensor outputs, the callbacks.
#include "Modulation.h"
#include "ReceiverTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace rxtest;

namespace {

constexpr double kChannelOffset = 10000.0; // channel 0 tuned 10 kHz above the receiver centre

using Baseband = std::function<std::complex<double>(double)>;

struct ModeCase {
    int mode;
    const char* name;
    double low, high;  // band filter, Hz
    double carrier;    // relative to the channel, Hz
    Baseband signal;
    double audio;      // expected tone at 48 kHz, Hz (signed for complex outputs)
    bool complexOut;
    std::function<void(vtrReceiverMarlet2&)> setup;
};

std::complex<double> constant(double)
{
    return 0.3;
}

std::vector<ModeCase> modeCases()
{
    const Baseband am = [](double t) { return 0.3 * (1.0 + 0.5 * std::cos(2.0 * kPi * 1000.0 * t)); };
    const Baseband dsb = [](double t) { return 0.3 * std::cos(2.0 * kPi * 1000.0 * t); };
    const Baseband nfm = [](double t) { return std::polar(0.3, 2.5 * std::sin(2.0 * kPi * 1000.0 * t)); };
    const Baseband wfm = [](double t) { return std::polar(0.3, 50.0 * std::sin(2.0 * kPi * 1000.0 * t)); };
    const auto none = [](vtrReceiverMarlet2&) {};
    return {
        {Modulation::AM, "AM", -5000, 5000, 0, am, 1000, false, none},
        {Modulation::SAM, "SAM", -5000, 5000, 0, am, 1000, false, none},
        {Modulation::DSB, "DSB", -5000, 5000, 0, dsb, 1000, false, none},
        {Modulation::LSB, "LSB", -2900, -100, -1000, constant, 1000, false, none},
        {Modulation::USB, "USB", 100, 2900, 1000, constant, 1000, false, none},
        {Modulation::CW, "CW", -250, 250, 100, constant, 800, false, none},
        {Modulation::NFM, "NFM", -6000, 6000, 0, nfm, 1000, false, none},
        {Modulation::DIGL, "DIGL", -3000, -100, -1200, constant, -1200, true, none},
        {Modulation::DIGU, "DIGU", 100, 2900, 500, constant, 1500, true,
         [](vtrReceiverMarlet2& rx) { rx.setDigUOffset(1000); }},
        {Modulation::WFM, "WFM", -100000, 100000, 0, wfm, 1000, false, none},
        {Modulation::DRM, "DRM", -5000, 5000, -3000, constant, 2200, true, none},
    };
}

// A receiver at 'rate' in 'mode', running on its thread with the line-out open.
struct Running {
    vtrReceiverMarlet2 rx{0};
    std::shared_ptr<std::recursive_mutex> handle = std::make_shared<std::recursive_mutex>();
    LineOutRun run{rx, handle};

    Running(double rate, int mode, double low, double high)
    {
        rx.setHandleMutex(handle);
        rx.setSampleRate(rate);
        rx.setDownConverter(0, kChannelOffset);
        rx.setBandFilter(low, high);
        rx.setModulation(mode);
    }
    void start()
    {
        rx.reset();
        rx.startProcessing();
        rx.lineoutOpen();
    }
    ~Running()
    {
        rx.lineoutClose();
        rx.stopProcessing();
    }
};

double realAt48(const std::vector<float>& a, double f, int part)
{
    return realTone(a, kAudio, f, a.size() / 4, part); // the second half of the run
}

} // namespace

TEST(Receiver, EveryModulationAtEveryRateGivesItsToneAt48kHz)
{
    for (const ModeCase& c : modeCases()) {
        for (double rate : {39062.5, 78125.0, 156250.0, 312500.0}) {
            if (c.mode == Modulation::WFM && rate < 156250.0)
                continue; // wide FM needs the wide rates
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate));
            Running r(rate, c.mode, c.low, c.high);
            c.setup(r.rx);
            r.start();
            const int block = 200 * r.rx.decimation();
            ASSERT_TRUE(r.run.feed(iq(static_cast<int>(rate * 0.5), rate, kChannelOffset + c.carrier, c.signal), block));
            const std::vector<float>& a = r.run.audio;
            ASSERT_GT(a.size(), 2u * 16000u); // about 0.5 s at 48 kHz, less the resampler's latency
            const std::size_t from = a.size() / 4;
            if (c.complexOut) {
                const double tone = std::norm(complexTone(a, kAudio, c.audio, from));
                const double mirror = std::norm(complexTone(a, kAudio, -c.audio, from));
                const double total = power(a, from, -1);
                EXPECT_GT(tone / total, 0.9);
                EXPECT_LT(mirror / tone, 1e-3);
                EXPECT_GT(tone, 1e-4);
            } else {
                const double amp = realAt48(a, c.audio, 0);
                EXPECT_GT(amp * amp / 2.0 / power(a, from, 0), 0.9) << "amplitude " << amp;
                EXPECT_GT(amp, 0.01);
                if (c.mode != Modulation::WFM) {
                    for (std::size_t k = 0; k < a.size(); k += 2)
                        ASSERT_EQ(a[k], a[k + 1]) << k; // mono: right = left
                }
            }
        }
    }
}

TEST(Receiver, SidebandFilterRejectsTheOtherSidebandBy40dB)
{
    for (int mode : {Modulation::USB, Modulation::LSB}) {
        for (double rate : {39062.5, 78125.0, 156250.0, 312500.0}) {
            SCOPED_TRACE(std::to_string(mode) + " at " + std::to_string(rate));
            const double sign = mode == Modulation::USB ? 1.0 : -1.0;
            Running r(rate, mode, sign > 0 ? 100 : -2900, sign > 0 ? 2900 : -100);
            r.start();
            // Equal tones 1000 Hz inside and 1500 Hz on the other side of the carrier.
            const Baseband two = [sign](double t) {
                return std::polar(0.1, sign * 2.0 * kPi * 1000.0 * t) + std::polar(0.1, -sign * 2.0 * kPi * 1500.0 * t);
            };
            ASSERT_TRUE(r.run.feed(iq(static_cast<int>(rate * 0.5), rate, kChannelOffset, two), 200 * r.rx.decimation()));
            const double wanted = realAt48(r.run.audio, 1000.0, 0);
            const double other = realAt48(r.run.audio, 1500.0, 0);
            const double rejection = 20.0 * std::log10(wanted / other);
            EXPECT_GT(rejection, 40.0);
            std::printf("[ sideband ] %s at %.1f Hz: %.1f dB\n", mode == Modulation::USB ? "USB" : "LSB", rate, rejection);
        }
    }
}

TEST(Receiver, VacCarriesTheChainOutputAndLineOutSixtyNinePercentOfIt)
{
    Running r(78125.0, Modulation::USB, 100, 2900);
    r.rx.vacOpen();
    r.start();
    ASSERT_TRUE(r.run.feed(iq(39062, 78125.0, kChannelOffset + 1000.0, constant), 400));
    ASSERT_GT(r.run.vac.size(), 2u * 12000u);
    const double vac = realTone(r.run.vac, kAudio, 1000.0, r.run.vac.size() / 4, 0);
    const double line = realTone(r.run.audio, kAudio, 1000.0, r.run.audio.size() / 4, 0);
    // VAC: 0.5 into its resampler, 2.0 out of it; line-out: 0.5 into it, 1.38 out.
    EXPECT_NEAR(line / vac, 0.69, 0.01);
    EXPECT_GT(vac, 0.1);
    r.rx.vacClose();
}

TEST(Receiver, MixerStagesAtZeroFrequencyAndPhaseLeaveTheSamplesUntouched)
{
    ToneMixer mixer;
    mixer.setSecondStage(true);
    const auto input = iq(500, 39062.5, 1234.5, constant);
    auto x = input;
    mixer.process(x.data(), 500);
    for (std::size_t k = 0; k < x.size(); ++k) {
        ASSERT_EQ(x[k].re, input[k].re);
        ASSERT_EQ(x[k].im, input[k].im);
    }
    // A second stage in use keeps its phase running, and back at 0 Hz its phase still turns the samples.
    mixer.setSecondFrequency(0.01);
    mixer.process(x.data(), 37);
    mixer.setSecondFrequency(0.0);
    ASSERT_NE(mixer.secondPhase(), 0.0);
    x = input;
    mixer.process(x.data(), 500);
    const double turn = mixer.secondPhase();
    const std::complex<double> expected = std::complex<double>(input[3].re, input[3].im) * std::polar(1.0, turn);
    EXPECT_NEAR(x[3].re, expected.real(), 1e-12);
    EXPECT_NEAR(x[3].im, expected.imag(), 1e-12);
}

TEST(Receiver, WideFmStereoThroughTheReceiver)
{
    Running r(312500.0, Modulation::WFM, -120000, 120000);
    RecordingSensors sensors;
    r.rx.setSensors(&sensors);
    r.rx.setWfmStereo(true);
    r.start();
    // Left only: 1 kHz at 0.8 of the deviation, pilot at 0.1, carrier 10 kHz off the centre.
    double phase = 0.0;
    const double rate = 312500.0;
    std::vector<COMPLEX> samples(static_cast<std::size_t>(rate * 0.8));
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const double t = double(k) / rate;
        const double l = 0.8 * std::sin(2.0 * kPi * 1000.0 * t);
        const double p = 2.0 * kPi * 19000.0 * t;
        const double mpx = 0.5 * l + 0.5 * l * std::sin(2.0 * p) + 0.1 * std::sin(p);
        phase += 2.0 * kPi * (kChannelOffset + 75000.0 * mpx) / rate;
        samples[k] = {0.3 * std::cos(phase), 0.3 * std::sin(phase)};
    }
    ASSERT_TRUE(r.run.feed(samples, 1600));
    EXPECT_TRUE(sensors.stereo.load());
    EXPECT_TRUE(r.rx.stereoIndicator());
    // The last 0.2 s at 48 kHz: left carries the tone, right at least 20 dB less.
    const std::size_t from = r.run.audio.size() / 2 - 9600;
    const double left = realTone(r.run.audio, kAudio, 1000.0, from, 0);
    const double right = realTone(r.run.audio, kAudio, 1000.0, from, 1);
    EXPECT_GT(20.0 * std::log10(left / right), 20.0);
    std::printf("[ stereo ] through the receiver: %.1f dB\n", 20.0 * std::log10(left / right));

    // Stereo off: the indicator drops with the next block.
    {
        std::lock_guard<std::recursive_mutex> lock(*r.handle);
        r.rx.setWfmStereo(false);
    }
    ASSERT_TRUE(r.run.feed(std::vector<COMPLEX>(samples.begin(), samples.begin() + 1600), 1600));
    EXPECT_FALSE(sensors.stereo.load());
}

// ---- one block, driven directly ---------------------------------------------------------------

namespace {

std::vector<COMPLEX> readAll(SpinRingBuffer<COMPLEX>& ring)
{
    std::vector<COMPLEX> v(ring.readAvailable());
    if (!v.empty())
        ring.readInto(v);
    return v;
}

} // namespace

TEST(Receiver, OneWakeUpTakesAtMost2048SamplesAndDecimates)
{
    vtrReceiverMarlet2 rx(0);
    RecordingSensors sensors;
    rx.setSensors(&sensors);
    rx.setModulation(Modulation::USB);
    rx.reset();

    // Empty input: nothing happens.
    rx.processBlock();
    EXPECT_EQ(rx.outputRing().readAvailable(), 0u);
    EXPECT_EQ(sensors.writes.load(), 0);

    const auto input = iq(3000, 39062.5, 1000.0, constant);
    ASSERT_TRUE(rx.inputRing().write(input.data(), 3000));
    rx.processBlock();
    EXPECT_EQ(rx.outputRing().readAvailable(), 2048u);
    EXPECT_EQ(rx.inputRing().readAvailable(), 952u);
    EXPECT_EQ(sensors.writes.load(), 1);
    EXPECT_EQ(sensors.receiver.load(), 0u);
    EXPECT_FALSE(sensors.stereo.load());

    rx.setSampleRate(312500.0);
    rx.reset();
    EXPECT_EQ(rx.decimation(), 8);
    EXPECT_EQ(rx.inputRing().readAvailable(), 0u);
    const auto wide = iq(2048, 312500.0, 1000.0, constant);
    ASSERT_TRUE(rx.inputRing().write(wide.data(), 2048));
    rx.processBlock();
    EXPECT_EQ(rx.outputRing().readAvailable(), 256u);

    for (double rate : {39062.5, 78125.0, 156250.0, 312500.0, 100000.0}) {
        rx.setSampleRate(rate);
        EXPECT_EQ(rx.decimation(), static_cast<int>(std::floor(rate / 39062.5 + 0.5)));
    }
}

TEST(Receiver, NotANumberAtTheHeadSilencesTheBlockAndTheNextOneRecovers)
{
    vtrReceiverMarlet2 rx(0);
    rx.setModulation(Modulation::USB);
    rx.setBandFilter(100, 2900);
    rx.reset();
    auto input = iq(6000, 39062.5, 1000.0, constant);
    ASSERT_TRUE(rx.inputRing().write(input.data(), 200));
    rx.processBlock();
    readAll(rx.outputRing());
    const double before = rx.meter(0).fastLevel();
    input[200].re = std::nan("");
    ASSERT_TRUE(rx.inputRing().write(input.data() + 200, 200));
    rx.processBlock();
    for (const COMPLEX& s : readAll(rx.outputRing())) {
        ASSERT_EQ(s.re, 0.0);
        ASSERT_EQ(s.im, 0.0);
    }
    // The meter saw silence: its level step is invalid and counts as -100 dB.
    EXPECT_DOUBLE_EQ(rx.meter(0).fastLevel(), 0.95 * before + 0.05 * -100.0);
    // The filters do not keep the not-a-number: once the band filter and the AGC's look-ahead
    // have filled again, the signal is back.
    double peak = 0.0;
    for (int at = 400; at < 6000; at += 200) {
        ASSERT_TRUE(rx.inputRing().write(input.data() + at, 200));
        rx.processBlock();
        peak = 0.0;
        for (const COMPLEX& s : readAll(rx.outputRing())) {
            ASSERT_FALSE(std::isnan(s.re));
            peak = std::max(peak, std::abs(s.re));
        }
    }
    EXPECT_GT(peak, 0.1);
}

TEST(Receiver, SidebandAndCwOutputFormats)
{
    // LSB: binaural off gives the imaginary part on both sides; on, left = imaginary part and
    // right = real part, so left + j right turns the band-filtered tone at -1 kHz into +1 kHz.
    for (bool binaural : {false, true}) {
        vtrReceiverMarlet2 rx(0);
        rx.setModulation(Modulation::LSB);
        rx.setBandFilter(-2900, -100);
        rx.setBinaural(binaural);
        rx.reset();
        std::vector<COMPLEX> out;
        const auto input = iq(39062, 39062.5, -1000.0, constant);
        for (int at = 0; at + 200 <= 39062; at += 200) {
            ASSERT_TRUE(rx.inputRing().write(input.data() + at, 200));
            rx.processBlock();
            const auto block = readAll(rx.outputRing());
            out.insert(out.end(), block.begin(), block.end());
        }
        std::vector<float> lr;
        for (const COMPLEX& s : out) {
            lr.push_back(static_cast<float>(s.re));
            lr.push_back(static_cast<float>(s.im));
        }
        const std::size_t from = out.size() / 2;
        if (!binaural) {
            for (const COMPLEX& s : out)
                ASSERT_EQ(s.re, s.im);
            EXPECT_GT(realTone(lr, 39062.5, 1000.0, from, 0), 0.3);
        } else {
            const double plus = std::abs(complexTone(lr, 39062.5, 1000.0, from));
            const double minus = std::abs(complexTone(lr, 39062.5, -1000.0, from));
            EXPECT_GT(plus, 0.3);
            EXPECT_LT(minus, 0.01 * plus);
        }
    }

    // CW with the stereo effect on keeps its stereo output; off, mono from the real part.
    for (bool effect : {false, true}) {
        vtrReceiverMarlet2 rx(0);
        rx.setModulation(Modulation::CW);
        rx.setBandFilter(-400, 400);
        rx.setDse(effect);
        rx.reset();
        const auto input = iq(8000, 39062.5, 100.0, constant);
        bool stereo = false;
        for (int at = 0; at + 200 <= 8000; at += 200) {
            ASSERT_TRUE(rx.inputRing().write(input.data() + at, 200));
            rx.processBlock();
            for (const COMPLEX& s : readAll(rx.outputRing()))
                stereo |= s.re != s.im;
        }
        EXPECT_EQ(stereo, effect);
    }
}

TEST(Receiver, ModulationChangeFadesOutResetsAndFadesIn)
{
    vtrReceiverMarlet2 rx(0);
    rx.setModulation(Modulation::USB);
    rx.setBandFilter(100, 2900);
    rx.reset();
    const double rate = 39062.5;
    long at = 0;
    auto block = [&](std::vector<COMPLEX>& out) {
        const auto input = iq(200, rate, 1000.0, constant, at);
        at += 200;
        EXPECT_TRUE(rx.inputRing().write(input.data(), 200));
        rx.processBlock();
        out = readAll(rx.outputRing());
    };
    std::vector<COMPLEX> out;
    double steadySlope = 0.0, level = 0.0;
    for (int b = 0; b < 200; ++b) {
        block(out);
        if (b > 150)
            for (std::size_t k = 1; k < out.size(); ++k) {
                steadySlope = std::max(steadySlope, std::abs(out[k].re - out[k - 1].re));
                level = std::max(level, std::abs(out[k].re));
            }
    }
    ASSERT_GT(level, 0.1);

    rx.setModulation(Modulation::CW);
    EXPECT_EQ(rx.switcher().stage, 1);
    EXPECT_EQ(rx.currentModulation(), Modulation::USB);
    // Fade-out: the gain falls block by block to 10^-6.5; the chain is still USB.
    double previous = 1.0;
    double jump = 0.0;
    double last = out.back().re;
    auto track = [&] {
        for (const COMPLEX& s : out) {
            jump = std::max(jump, std::abs(s.re - last));
            last = s.re;
        }
    };
    int blocks = 0;
    while (rx.switcher().stage == 1 && blocks < 1000) {
        block(out);
        track();
        ++blocks;
        if (rx.switcher().stage == 1) {
            EXPECT_LT(rx.switcher().ramp.current(), previous);
            previous = rx.switcher().ramp.current();
        }
        EXPECT_EQ(rx.currentModulation(), Modulation::USB);
    }
    ASSERT_EQ(rx.switcher().stage, 2);
    EXPECT_TRUE(rx.switcher().resetPending);
    EXPECT_NEAR(rx.switcher().ramp.current(), std::pow(10.0, -6.5), 1e-5 * std::pow(10.0, -6.5));
    // Fade-out takes about ln(1e-5 ... ) / ln(k) samples: 15 ms time constant.
    EXPECT_GT(blocks * 200, 15000);
    EXPECT_LT(blocks * 200, 25000);
    double quiet = 0.0;
    for (const COMPLEX& s : out)
        quiet = std::max(quiet, std::abs(s.re));
    EXPECT_LT(quiet, 1e-5 * level);

    // The next block still runs as USB on freshly reset blocks while the fade-in starts.
    block(out);
    track();
    EXPECT_EQ(rx.switcher().stage, 3);
    EXPECT_EQ(rx.currentModulation(), Modulation::CW);
    // CW from the following block on; the fade-in completes and the tone is at 1000 + 700 Hz.
    for (int b = 0; b < 300; ++b) {
        block(out);
        track();
    }
    EXPECT_EQ(rx.switcher().stage, 0);
    double cwSlope = 0.0;
    for (std::size_t k = 1; k < out.size(); ++k)
        cwSlope = std::max(cwSlope, std::abs(out[k].re - out[k - 1].re));
    // No step anywhere: no sample moved further than the steadier of the two tones does.
    EXPECT_LE(jump, 1.05 * std::max(steadySlope, cwSlope));
}

TEST(Receiver, AgcRequestsFadeOnlyWhileRunning)
{
    vtrReceiverMarlet2 rx(0);
    auto handle = std::make_shared<std::recursive_mutex>();
    rx.setHandleMutex(handle);
    rx.setAgc(1.0, 200.0, 100, 1); // stopped: applied at once
    EXPECT_EQ(rx.switcher().stage, 0);
    rx.reset();
    rx.startProcessing();
    {
        std::lock_guard<std::recursive_mutex> lock(*handle);
        rx.setAgc(1.0, 200.0, 100, 1);
        EXPECT_EQ(rx.switcher().stage, 1);
    }
    rx.stopProcessing();
    EXPECT_FALSE(rx.isRunning());
}

TEST(Receiver, StreamServerFailuresStayInsideTheCallsAndTheReceiverAsksForItself)
{
    vtrReceiverMarlet2 rx(1);
    ScriptedAudioServer server;
    RecordingSensors sensors;
    rx.setAudioServer(&server);
    rx.setSensors(&sensors);
    rx.setModulation(Modulation::USB);
    rx.reset();
    const auto input = iq(200, 39062.5, 1000.0, constant);
    auto oneBlock = [&] {
        rx.inputRing().write(input.data(), 200);
        rx.processBlock();
        return readAll(rx.outputRing()).size();
    };

    // Only receiver 0 known: the server raises out_of_range for receiver 1.
    server.clients = 1;
    EXPECT_EQ(oneBlock(), 200u);
    EXPECT_EQ(server.asked.load(), 1);
    EXPECT_EQ(rx.audioServerFailures(), 1u);
    EXPECT_EQ(sensors.receiver.load(), 1u); // the rest of the block still went out

    server.clients = 2;
    EXPECT_EQ(oneBlock(), 200u);
    EXPECT_EQ(server.written.load(), 1);
    EXPECT_EQ(server.lastCount.load(), 200);

    server.queueFull = true;
    EXPECT_EQ(oneBlock(), 200u);
    EXPECT_EQ(rx.audioServerFailures(), 2u);
}

TEST(Receiver, CallbacksDeliverSilenceWithoutAudioAndMonitorAloneAtHalfLevel)
{
    vtrReceiverMarlet2 rx(0);
    std::vector<float> in(2 * 100, 0.25f), out(2 * 100, 1.0f);
    // Not running: silence; the VAC callback returns true, the line-out callback false.
    EXPECT_TRUE(rx.vacCallback(in, out, out.size(), 2));
    EXPECT_EQ(out[7], 0.0f);
    out.assign(out.size(), 1.0f);
    EXPECT_FALSE(rx.lineOutCallback(in, out, out.size(), 2));
    EXPECT_EQ(out[7], 0.0f);

    rx.reset();
    rx.startProcessing();
    rx.vacOpen();
    rx.lineoutOpen();
    EXPECT_TRUE(rx.isVacOpen());
    // VAC out holds nothing: silence out, the VAC input still passed on (100 frames, below the
    // resampler's threshold, so they stay in its ring).
    out.assign(out.size(), 1.0f);
    EXPECT_TRUE(rx.vacCallback(in, out, out.size(), 2));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(rx.vacInResampler().inputRing().readable(), 100);

    // Monitor audio only: 0.5 of the monitor's resampled constant.
    auto monitor = rx.monitorResampler();
    std::vector<COMPLEX> steady(3000, COMPLEX{0.4, -0.2});
    for (int at = 0; at < 3000; at += 300) {
        monitor->inputRing().write(steady.data() + at, 300);
        ASSERT_TRUE(awaitCondition([&] { return monitor->inputRing().readable() < 200; }, [&] { monitor->wake(); }));
    }
    std::vector<float> last;
    out.assign(2 * 240, 0.0f);
    while (rx.lineOutCallback(in, out, out.size(), 2))
        last = out;
    ASSERT_FALSE(last.empty());
    EXPECT_NEAR(last[478], 0.5f * 0.4f, 1e-3f);
    EXPECT_NEAR(last[479], 0.5f * -0.2f, 1e-3f);

    // A new VAC rate is refused while its resamplers run; the old ratio stays.
    EXPECT_FALSE(rx.setVacSampleRate(44100.0));
    EXPECT_EQ(rx.vacOutResampler().resampler().outputRate, 48000.0f);
    EXPECT_EQ(rx.vacInResampler().resampler().inputRate, 48000.0f);

    rx.vacClose();
    rx.lineoutClose();
    EXPECT_TRUE(rx.setVacSampleRate(44100.0));
    EXPECT_EQ(rx.vacOutResampler().resampler().outputRate, 44100.0f);
    EXPECT_EQ(rx.vacInResampler().resampler().inputRate, 44100.0f);
    EXPECT_FALSE(rx.vacOutResampler().running());
    EXPECT_FALSE(rx.monitorResampler()->running());
    rx.stopProcessing();
}
