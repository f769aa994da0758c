// Receive-side settings of the DSP host, measured on what comes out: the receiver's line-out for
// the channel settings, the IQ blocks for the blankers and manual notches.
#include "AmateurRegion.h"
#include "DspHostFixture.h"
#include "IQNotchFilter.h"
#include "Modulation.h"
#include "NoiseBlanker.h"
#include "PanSpectrumMarlet2.h"
#include "ReceiverTestUtil.h"
#include "vtrReceiverMarlet2.h"
#include "vtrTransmitter.h"

#include <gtest/gtest.h>

#include <random>

using hosttest::HostFixture;
using namespace rxtest;

namespace {

constexpr double kRate = 39062.5; // rate index 0

// Receiver 0 of a host, running on its thread with the line-out open; stopped without its lock.
class HostLineOut
{
public:
    explicit HostLineOut(DspMarlet2DX& host) : m_rx(host.receiver(0))
    {
        m_rx.lock()->reset();
        m_rx.lock()->lineoutOpen();
        m_rx.object()->startProcessing();
    }
    ~HostLineOut()
    {
        m_rx.object()->stopProcessing();
        m_rx.lock()->lineoutClose();
    }
    // Feeds 'seconds' of the given carriers (absolute offsets from the centre, amplitude 0.1 each)
    // plus 'noise' (standard deviation per part) and returns the line-out.
    const std::vector<float>& feed(const std::vector<double>& carriers, double seconds, double noise = 0.0)
    {
        std::vector<COMPLEX> x(std::size_t(kRate * seconds), COMPLEX{0.0, 0.0});
        for (double f : carriers) {
            const auto c = iq(int(x.size()), kRate, f, [](double) { return std::complex<double>(0.1); });
            for (std::size_t k = 0; k < x.size(); ++k) {
                x[k].re += c[k].re;
                x[k].im += c[k].im;
            }
        }
        std::mt19937 gen(7);
        std::normal_distribution<double> gauss(0.0, noise > 0.0 ? noise : 1.0);
        if (noise > 0.0)
            for (COMPLEX& s : x) {
                s.re += gauss(gen);
                s.im += gauss(gen);
            }
        m_run.audio.clear();
        EXPECT_TRUE(m_run.feed(x, 200));
        return m_run.audio;
    }

private:
    Guarded<vtrReceiverMarlet2> m_rx;
    LineOutRun m_run{*m_rx.object(), m_rx.mutex()};
};

double tailTone(const std::vector<float>& a, double f)
{
    return realTone(a, kAudio, f, a.size() / 4, 0);
}

} // namespace

// Receiver 0 in LSB (band -3000..-60 Hz). A reference carrier 2 kHz below channel 0 keeps its
// AGC busy; the probe carrier lies 1 kHz below where the setting under test should put a channel.
TEST(DspHostReceive, ChannelSettingsMoveWhatTheReceiverHears)
{
    struct Case {
        const char* name;
        std::function<void(DspMarlet2DX&)> setup;
        double channel0;  // channel 0's frequency after the setup
        double probe;     // the probe carrier
        bool heard;       // 1 kHz in the audio
    };
    const double half = kRate / 2.0;
    const std::vector<Case> cases{
        {"sub-receiver enabled at +9 kHz",
         [](DspMarlet2DX& h) { h.setDownConverter(0, 1, 9000.0); h.receiverChannelEnable(0, true); }, 0.0,
         8000.0, true},
        {"sub-receiver placed but not enabled", [](DspMarlet2DX& h) { h.setDownConverter(0, 1, 9000.0); }, 0.0,
         8000.0, false},
        {"sub-receiver at exactly half the rate",
         [half](DspMarlet2DX& h) { h.receiverChannelEnable(0, true); h.setDownConverter(0, 1, half); }, 0.0,
         half - 1000.0, false},
        {"sub-receiver at minus half the rate",
         [half](DspMarlet2DX& h) { h.receiverChannelEnable(0, true); h.setDownConverter(0, 1, -half); }, 0.0,
         -half - 1000.0, false},
        {"sub-receiver back inside the band",
         [half](DspMarlet2DX& h) {
             h.receiverChannelEnable(0, true);
             h.setDownConverter(0, 1, half);
             h.setDownConverter(0, 1, -9000.0);
         },
         0.0, -10000.0, true},
        {"sub-receiver of receiver 2 is ignored",
         [](DspMarlet2DX& h) { h.setDownConverter(2, 1, 9000.0); h.receiverChannelEnable(2, true); }, 0.0,
         8000.0, false},
        {"channel 0 moved to +5 kHz", [](DspMarlet2DX& h) { h.setDownConverter(0, 0, 5000.0); }, 5000.0, 4000.0,
         true},
        {"channel 2 changes nothing", [](DspMarlet2DX& h) { h.setDownConverter(0, 2, 5000.0); }, 0.0, 4000.0,
         false},
        {"RIT of +3 kHz on channel 0", [](DspMarlet2DX& h) { h.setRit(0, 0, 3000.0); }, 3000.0, 2000.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostFixture f(0);
        c.setup(*f.host);
        HostLineOut out(*f.host);
        const std::vector<float>& a = out.feed({c.channel0 - 2000.0, c.probe}, 0.4);
        ASSERT_GT(a.size(), 2u * 12000u);
        const double reference = tailTone(a, 2000.0);
        const double probe = tailTone(a, 1000.0);
        ASSERT_GT(reference, 0.01);
        if (c.heard)
            EXPECT_GT(probe / reference, 0.3);
        else
            EXPECT_LT(probe / reference, 0.01);
    }
}

TEST(DspHostReceive, SubReceiverRunsOnlyWhileEnabledAndInRange)
{
    HostFixture f(0);
    DspMarlet2DX& h = *f.host;
    const double half = kRate / 2.0;
    struct Step {
        std::function<void()> apply;
        bool active;
    };
    const std::vector<Step> steps{
        {[&] { h.receiverChannelEnable(0, true); }, false}, // no offset placed yet
        {[&] { h.setDownConverter(0, 1, half - 1.0); }, true},
        {[&] { h.setDownConverter(0, 1, half); }, false},
        {[&] { h.setDownConverter(0, 1, -half + 1.0); }, true},
        {[&] { h.receiverChannelEnable(0, false); }, false},
        {[&] { h.receiverChannelEnable(0, true); }, true},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].apply();
        EXPECT_EQ(h.subReceiverActive(0), steps[i].active) << "step " << i;
        EXPECT_FALSE(h.subReceiverActive(1));
    }
}

// DIGU with the host's offset of 1000 Hz: a carrier 500 Hz up is heard at +1500 Hz.
TEST(DspHostReceive, DigitalOffsetTunesTheReceivers)
{
    HostFixture f(0);
    f.host->setDspMode(0, Modulation::DIGU);
    f.host->receiver(0).lock()->setBandFilter(100.0, 2900.0);
    f.host->setDigUOffset(1000);
    f.host->setDigLOffset(-1800);
    EXPECT_EQ(f.host->digUOffset(), 1000.0);
    EXPECT_EQ(f.host->digLOffset(), -1800.0);
    EXPECT_EQ(f.host->transmitter().lock()->diguOffset(), 1000.0); // in Hz, as the receivers
    EXPECT_EQ(f.host->transmitter().lock()->diglOffset(), -1800.0);
    HostLineOut out(*f.host);
    const std::vector<float>& a = out.feed({500.0}, 0.4);
    const std::size_t from = a.size() / 4;
    const double tone = std::norm(complexTone(a, kAudio, 1500.0, from));
    EXPECT_GT(tone / power(a, from, -1), 0.9);
}

// Noise reduction lowers the noise around a steady tone and keeps the tone.
TEST(DspHostReceive, NoiseReductionLowersNoiseAndKeepsTheTone)
{
    auto toneShare = [](bool nr) {
        HostFixture f(0);
        f.host->setNr(0, nr);
        HostLineOut out(*f.host);
        const std::vector<float>& a = out.feed({-1000.0}, 1.0, 0.1);
        const double amp = tailTone(a, 1000.0);
        return std::make_pair(amp * amp / 2.0 / power(a, a.size() / 4, 0), amp);
    };
    const auto off = toneShare(false);
    const auto on = toneShare(true);
    // The share of the audio power that is not the tone at least halves.
    EXPECT_LT(1.0 - on.first, 0.5 * (1.0 - off.first)) << "tone share " << off.first << " -> " << on.first;
    EXPECT_GT(on.second, 0.01);
}

// The blankers work on the IQ before anything else: with no receiver running, the processed block
// is what the radio sent after the blanker and the notch bank.
TEST(DspHostReceive, BlankerSwitchesAndThresholdsActOnTheIq)
{
    HostFixture f(0);
    auto block = [] {
        QVector<COMPLEX> v(400, COMPLEX{0.01, 0.0});
        v[300] = COMPLEX{1.0, 0.0};
        return v;
    };
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "NB1 on" : "NB1 off");
        f.host->setNb1(0, on);
        f.host->setNb1(2, !on); // ignored
        QVector<COMPLEX> v[2];
        for (int lead = 0; lead < 15; ++lead) { // the running mean settles on the steady level
            v[0] = v[1] = QVector<COMPLEX>(400, COMPLEX{0.01, 0.0});
            f.host->onRxProcess(v, 2);
        }
        v[0] = block();
        v[1] = block();
        f.host->onRxProcess(v, 2);
        // Delayed by two samples: the pulse is at 302; blanked from 300 to 306.
        int zeros = 0;
        for (int k = 290; k < 320; ++k)
            zeros += v[0][k].re == 0.0 ? 1 : 0;
        EXPECT_EQ(zeros, on ? 7 : 0);
        EXPECT_EQ(v[1][300].re, 1.0); // receiver 1's blanker stays off
    }

    f.options.ui.sbDspRxNb1Threshold->setValue(2.0);
    EXPECT_DOUBLE_EQ(f.host->noiseBlanker(0).lock()->threshold1(), 4.0);
    EXPECT_DOUBLE_EQ(f.host->noiseBlanker(1).lock()->threshold1(), 4.0);
    f.host->setNb2(1, true);
    EXPECT_TRUE(f.host->noiseBlanker(1).lock()->nb2Enabled());
    EXPECT_FALSE(f.host->noiseBlanker(0).lock()->nb2Enabled());
}

class DspHostNotch : public testing::Test
{
protected:
    void SetUp() override
    {
        functions = FunctionsMarlet2DX::create();
        band160 = functions->bandIndex(1.9e6);
        band20 = functions->bandIndex(14.1e6);
        ASSERT_GE(band160, 0);
        ASSERT_GE(band20, 0);
        ASSERT_NE(band160, band20);
    }
    void TearDown() override { delete AmateurRegion::instance(); }

    // Receiver 0 centred on 1.9 MHz, receiver 1 on 14.1 MHz, each hearing a tone 1 kHz up.
    void tune(DspMarlet2DX& h)
    {
        h.setCentreFrequency(0, 1.9e6);
        h.notchFilter(0).lock()->setCentre(1.9e6);
        h.setCentreFrequency(1, 14.1e6);
        h.notchFilter(1).lock()->setCentre(14.1e6);
    }

    // Tone power in the last block after a second of IQ through the host.
    static std::array<double, 2> toneAfter(DspMarlet2DX& h)
    {
        std::array<double, 2> p{};
        const int n = 400;
        for (long at = 0; at < long(kRate); at += n) {
            QVector<COMPLEX> v[2];
            for (auto& b : v) {
                const auto x = iq(n, kRate, 1000.0, [](double) { return std::complex<double>(1.0); }, at);
                b = QVector<COMPLEX>(x.begin(), x.end());
            }
            h.onRxProcess(v, 2);
            for (int r = 0; r < 2; ++r) {
                p[std::size_t(r)] = 0.0;
                for (const COMPLEX& s : v[r])
                    p[std::size_t(r)] += (s.re * s.re + s.im * s.im) / n;
            }
        }
        return p;
    }

    std::shared_ptr<FunctionsMarlet2DX> functions;
    int band160 = -1, band20 = -1;
};

TEST_F(DspHostNotch, ManualNotchRemovesItsToneOnlyOnTheTunedBand)
{
    HostFixture f(0, nullptr, functions);
    DspMarlet2DX& h = *f.host;
    tune(h);
    EXPECT_EQ(h.bandOf(0), band160);
    EXPECT_EQ(h.bandOf(1), band20);

    h.onRnfParam(std::size_t(band160), 3, true, 1.9e6 + 1000.0, 100.0);
    h.onRnfEnabled(std::size_t(band160), true);
    auto p = toneAfter(h);
    EXPECT_LT(p[0], 1e-4);         // -40 dB
    EXPECT_NEAR(p[1], 1.0, 1e-6); // receiver 1 is on another band: untouched
    EXPECT_FALSE(h.notchFilter(1).lock()->enabled());

    // A notch for a band neither receiver is on changes nothing.
    h.onRnfEnabled(std::size_t(band160), false);
    const int elsewhere = functions->bandIndex(7.1e6);
    h.onRnfParam(std::size_t(elsewhere), 4, true, 1.9e6 + 1000.0, 100.0);
    h.onRnfEnabled(std::size_t(elsewhere), true);
    EXPECT_FALSE(h.notchFilter(0).lock()->notch(4).enabled);
    p = toneAfter(h);
    EXPECT_NEAR(p[0], 1.0, 1e-6);

    // The channel-0 offset counts: receiver 1 moved by 1 kHz stays on its band.
    h.setDownConverter(1, 0, 1000.0);
    EXPECT_EQ(h.bandOf(1), band20);
}

TEST_F(DspHostNotch, NotchIdBeyondTheBankIsIgnored)
{
    HostFixture f(0, nullptr, functions);
    DspMarlet2DX& h = *f.host;
    tune(h);
    const std::size_t count = h.notchFilter(0).lock()->count();
    ASSERT_EQ(count, 8u);
    EXPECT_NO_THROW(h.onRnfParam(std::size_t(band160), 8, true, 1.9e6 + 1000.0, 100.0));
    EXPECT_NO_THROW(h.onRnfParam(std::size_t(band160), std::size_t(-1), true, 1.9e6 + 1000.0, 100.0));
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_FALSE(h.notchFilter(0).lock()->notch(i).enabled) << i;
}

TEST(DspHostReceive, SwitchesAndSpectrumFlagsReachEveryObject)
{
    HostFixture f(0);
    DspMarlet2DX& h = *f.host;
    for (bool state : {true, false}) {
        h.setWaterfallFilter(state);
        for (unsigned i = 0; i < 2; ++i) {
            EXPECT_EQ(h.receiveSpectrum(i).lock()->waterfallAveraging(), state);
            EXPECT_EQ(h.transmitSpectrum(i).lock()->waterfallAveraging(), state);
        }
        EXPECT_EQ(h.bandScopeSpectrum().lock()->waterfallAveraging(), state);
    }
    EXPECT_TRUE(h.setZone(1));
    EXPECT_FALSE(h.setZone(1));
    EXPECT_EQ(h.zone(), 1);
    EXPECT_THROW(h.modulation(2), std::out_of_range);
    h.setCentreFrequency(5, 7e6); // ignored
    EXPECT_EQ(h.centreFrequency(0), 1.9e6);
}
