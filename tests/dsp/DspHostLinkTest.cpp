// The stream receiver and the DSP host against the simulated radio's stream on loopback, switched
// directly (no radio control).
#include "BlockTestUtil.h"
#include "DspHostFixture.h"
#include "MicrophoneMarlet2.h"
#include "SimStream.h"
#include "StreamMarlet2.h"
#include "StreamServerAbstract.h"
#include "TestEnv.h"
#include "vtrReceiverMarlet2.h"
#include "vtrResamplerThread.h"

#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

using namespace blocktest;
using hosttest::HostFixture;
using vtr::sim::SimSignal;
using vtr::sim::SimStream;
using vtr::sim::SimStreamAnswer;
using vtr::test::waitFor;

namespace {

const QHostAddress kRadio{QStringLiteral("127.0.0.61")};
constexpr quint16 kRx = 0xFFFE;
constexpr quint16 kTx = 0xFFFD;

qint32 s24At(const QByteArray& payload, int offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(payload.constData() + offset);
    return qint32(quint32(p[0]) << 8 | quint32(p[1]) << 16 | quint32(p[2]) << 24) >> 8;
}

// The frames of every full answer of one type, in order of arrival.
std::vector<COMPLEX> framesOf(const QList<SimStreamAnswer>& answers)
{
    std::vector<COMPLEX> v;
    for (const auto& a : answers) {
        if (a.length != 1200 || a.payload.size() != 1200)
            continue;
        for (int n = 0; n < 200; ++n)
            v.push_back(COMPLEX{s24At(a.payload, 6 * n) / 8388607.0, s24At(a.payload, 6 * n + 3) / 8388607.0});
    }
    return v;
}

struct Link
{
    Link(quint16 port, int rateIndex) : fixture(rateIndex)
    {
        EXPECT_TRUE(radio.start(kRadio, port));
        EXPECT_TRUE(stream.open(port, kRadio));
    }
    // USB transmission of receiver 0 with the radio's own microphone silent, the radio asking
    // for transmit IQ.
    void transmitUsb()
    {
        host.setDspMode(0, 4);
        host.setStart(true);
        stream.resetTx();
        stream.setTx(true);
        host.setTx(true);
        radio.setSignal(0, {SimSignal::Silence, 0.0, 0.0});
        radio.setTransmitting(true);
        radio.setStreaming(true);
    }
    ~Link()
    {
        radio.setStreaming(false);
        radio.setTransmitting(false);
        stream.close();
        fixture.host->setStart(false);
    }

    HostFixture fixture;
    DspMarlet2DX& host = *fixture.host;
    SimStream radio;
    StreamMarlet2 stream{fixture.host.get()};
};

struct RateCase
{
    int index;
    double rate;
    quint16 port;
};

class HostReceive : public testing::TestWithParam<RateCase>
{
};

} // namespace

// A carrier 1 kHz above the tuned frequency in USB comes back to the radio as a 1 kHz tone.
TEST_P(HostReceive, CarrierAboveTheTunedFrequencyIsHeardAsAOneKilohertzTone)
{
    const RateCase c = GetParam();
    Link link(c.port, c.index);
    link.host.setDspMode(0, 4);
    link.host.receiver(0).lock()->setBandFilter(60.0, 3000.0); // the device object's filter choice
    link.host.setStart(true);
    link.radio.setRate(c.rate);
    link.radio.setReceivers(1);
    link.radio.setSignal(0, {SimSignal::Tone, 1000.0, 0.01});
    link.radio.setStreaming(true);
    // About 1.5 s of audio at 39062.5 Hz after the filters and the start mute have settled.
    ASSERT_TRUE(waitFor([&] { return framesOf(link.radio.answers(kRx)).size() >= 60000; }, 20000));
    link.radio.setStreaming(false);

    // Measured by the radio, answer by answer over the last 100 answers with audio.
    const SimStream::AudioTone tone = link.radio.audioTone(1000.0, 100);
    ASSERT_EQ(tone.answers, 100);
    EXPECT_GT(tone.amplitude, 1e-3);
    EXPECT_GT(tone.share, 0.9) << "mean share of the 1 kHz tone in the audio power";
}

INSTANTIATE_TEST_SUITE_P(Rates, HostReceive,
    testing::Values(RateCase{0, 39062.5, 27951}, RateCase{3, 312500.0, 27953}),
    [](const testing::TestParamInfo<RateCase>& info) { return "Index" + std::to_string(info.param.index); });

namespace {

// The remote transmit audio: a tone on request, as a connected remote client would send it.
struct RemoteTx : AudioServerAbstract
{
    void setSampleRate(double) override {}
    bool isRxAudioActive(quint32) override { return true; }
    void writeRxAudio(quint32, const Frame*, int) override {}
    bool readTxAudio(quint32, Frame* frames, int count) override
    {
        for (int k = 0; k < count; ++k, ++phase) {
            const double s = 0.3 * std::sin(2.0 * kPi * hz / kRate * double(phase));
            frames[k] = Frame{s, s};
        }
        return true;
    }
    void requestTxAudio() override {}
    void advanceTxClock(quint32, float) override {}
    long phase = 0;
    double hz = 1000.0;
};

struct RemoteIq : IqServerAbstract
{
    void writeIq(quint32, const Sample*, int) override {}
    bool hasClients() override { return true; }
    void setTxRequest(bool) override {}
    bool txRequest() override { return true; }
    void setTxSource(int) override {}
    int txSource() override { return source.load(); }
    std::atomic<int> source{0}; // what the remote client named: 0 nothing, 1 "mic", 2 "vac"
};

double rms(const std::vector<COMPLEX>& v, std::size_t from)
{
    double sum = 0.0;
    for (std::size_t k = from; k < v.size(); ++k)
        sum += v[k].re * v[k].re + v[k].im * v[k].im;
    return v.size() > from ? std::sqrt(sum / double(v.size() - from)) : 0.0;
}

// A 1 kHz tone at 48 kHz fed to a receiver's VAC input, 480 frames every 10 ms, while it lives.
class VacTone
{
public:
    explicit VacTone(const Guarded<vtrReceiverMarlet2>& receiver)
        : m_thread([this, receiver] {
              std::vector<float> in(960), out(960);
              long phase = 0;
              while (m_feeding.load()) {
                  for (std::size_t k = 0; k < 480; ++k, ++phase)
                      in[2 * k] = in[2 * k + 1] = float(0.3 * std::sin(2.0 * kPi * 1000.0 / 48000.0 * double(phase)));
                  receiver.object()->vacCallback(in, out, 480, 2);
                  QThread::msleep(10);
              }
          })
    {
    }
    ~VacTone()
    {
        m_feeding.store(false);
        m_thread.join();
    }

private:
    std::atomic<bool> m_feeding{true};
    std::thread m_thread;
};

// Mean power of the tone at +-hz in the answers' frames, taken answer by answer (a lost answer
// breaks the phase).
double tonePower(const std::vector<COMPLEX>& frames, double hz)
{
    double sum = 0.0;
    int windows = 0;
    for (std::size_t from = 0; from + 200 <= frames.size(); from += 200, ++windows) {
        const std::vector<COMPLEX> w(frames.begin() + long(from), frames.begin() + long(from + 200));
        sum += std::norm(project(w, hz / kRate, 0, 200)) + std::norm(project(w, -hz / kRate, 0, 200));
    }
    return windows ? sum / windows : 0.0;
}

} // namespace

// Every transmit source gives transmit IQ that reaches the radio in the answers to its transmit
// datagrams.
class HostTransmit : public testing::TestWithParam<RateCase>
{
};

TEST_P(HostTransmit, EachSourceReachesTheRadio)
{
    Link link(GetParam().port, GetParam().index);
    DspMarlet2DX& host = link.host;
    link.transmitUsb();

    // Collects this many transmit answers after the switch and tells the IQ's level.
    auto level = [&](const char* what) {
        const int start = link.radio.answers(kTx).size();
        EXPECT_TRUE(waitFor([&] { return link.radio.answers(kTx).size() >= start + 100; }, 10000)) << what;
        const auto all = link.radio.answers(kTx);
        return rms(framesOf(all.mid(start + 40)), 0);
    };

    // Tone generator.
    link.fixture.options.ui.chbToneEnable->setChecked(true);
    EXPECT_GT(level("tone"), 1e-3);
    link.fixture.options.ui.chbToneEnable->setChecked(false);

    // Remote transmit audio.
    RemoteTx remote;
    RemoteIq iq;
    host.setAudioServer(&remote);
    host.setIqServer(&iq);
    EXPECT_GT(level("remote audio"), 1e-3);
    host.setIqServer(nullptr);
    host.setAudioServer(nullptr);

    // The computer's microphone through the sound card (48 kHz in).
    MicrophoneMarlet2* mic = MicrophoneMarlet2::instance();
    host.setMicID(2);
    mic->setMicId(2);
    mic->resampler().init(48000.0, 39062.5);
    mic->resampler().startResampling();
    std::atomic<bool> feeding{true};
    std::thread soundCard([&] {
        std::vector<float> in(960), out(960);
        long phase = 0;
        while (feeding.load()) {
            for (std::size_t k = 0; k < 480; ++k, ++phase)
                in[2 * k] = in[2 * k + 1] = float(0.3 * std::sin(2.0 * kPi * 1000.0 / 48000.0 * double(phase)));
            host.soundCardCallback(in, out, 2, 2);
            QThread::msleep(10);
        }
    });
    const double micLevel = level("microphone");
    feeding.store(false);
    soundCard.join();
    mic->resampler().stopResampling();
    mic->setMicId(0);
    host.setMicID(0);
    EXPECT_GT(micLevel, 1e-3);

    // Silence from the radio's own microphone stays (near) silent: the sources above made the IQ.
    EXPECT_LT(level("radio microphone, silent"), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Rates, HostTransmit,
    testing::Values(RateCase{0, 39062.5, 27955}, RateCase{3, 312500.0, 27959}),
    [](const testing::TestParamInfo<RateCase>& info) { return "Index" + std::to_string(info.param.index); });

// VAC input and voice playback as sources of the transmitting receiver.
TEST(HostTransmitSources, VacAndVoicePlaybackReachTheRadio)
{
    Link link(27957, 0);
    DspMarlet2DX& host = link.host;
    link.transmitUsb();

    auto level = [&](const char* what) {
        const int start = link.radio.answers(kTx).size();
        EXPECT_TRUE(waitFor([&] { return link.radio.answers(kTx).size() >= start + 100; }, 10000)) << what;
        return rms(framesOf(link.radio.answers(kTx).mid(start + 40)), 0);
    };

    // VAC: the receiver's VAC-in resampler output is the source while VAC is active.
    Guarded<vtrReceiverMarlet2> r0 = host.receiver(0);
    r0.lock()->vacOpen();
    host.setVacState(true);
    double vacLevel = 0.0;
    {
        VacTone vac(r0);
        vacLevel = level("vac");
    }
    host.setVacState(false);
    r0.lock()->vacClose();
    EXPECT_GT(vacLevel, 1e-3);

    // Voice playback: record a tone through the monitor path, then play it.
    voiceRecorder& recorder = *host.voiceRecorders()[0];
    ASSERT_TRUE(recorder.init());
    ASSERT_TRUE(recorder.startRecord(true));
    std::vector<COMPLEX> tone = audio(200, 1000.0 / kRate, 0.3);
    for (int b = 0; b < 100; ++b)
        recorder.process(tone.data(), 200);
    recorder.stop();
    ASSERT_TRUE(recorder.startPlay(true));
    EXPECT_GT(level("voice playback"), 1e-3);
    recorder.stop();
}

// A remote client's transmit request takes the audio it names, whatever else is open: nothing
// named gives its own audio stream (2 kHz), "mic" the microphone (the radio's, silent here),
// "vac" the receiver's cable (1 kHz).
TEST(HostTransmitSources, RemoteRequestsTakeTheAudioTheyName)
{
    Link link(27961, 0);
    DspMarlet2DX& host = link.host;
    link.transmitUsb();

    Guarded<vtrReceiverMarlet2> r0 = host.receiver(0);
    r0.lock()->vacOpen();
    auto vac = std::make_unique<VacTone>(r0);
    RemoteTx remote;
    remote.hz = 2000.0;
    RemoteIq iq;
    host.setAudioServer(&remote);
    host.setIqServer(&iq);

    struct Case
    {
        int source;
        double hz; // the tone that must carry the IQ, 0 for silence
    };
    for (const Case c : {Case{0, 2000.0}, Case{1, 0.0}, Case{2, 1000.0}}) {
        SCOPED_TRACE(c.source);
        iq.source.store(c.source);
        const int start = link.radio.answers(kTx).size();
        ASSERT_TRUE(waitFor([&] { return link.radio.answers(kTx).size() >= start + 140; }, 10000));
        const std::vector<COMPLEX> frames = framesOf(link.radio.answers(kTx).mid(start + 40));
        const double vacTone = tonePower(frames, 1000.0), remoteTone = tonePower(frames, 2000.0);
        if (c.hz == 0.0) {
            EXPECT_LT(rms(frames, 0), 1e-3);
        } else {
            EXPECT_GT(rms(frames, 0), 1e-3);
            EXPECT_GT(c.hz == 1000.0 ? vacTone : remoteTone, 10.0 * (c.hz == 1000.0 ? remoteTone : vacTone));
        }
    }
    host.setIqServer(nullptr);
    host.setAudioServer(nullptr);
    vac.reset();
    r0.lock()->vacClose();
}
