#include "DeviceLog.h"
#include "FakeDsp.h"
#include "FakeSensors.h"
#include "ManualClock.h"
#include "IQFile.h"
#include "SimStream.h"
#include "StreamMarlet2.h"
#include "StreamPorts.h"
#include "TestEnv.h"
#include "ThreadSwitches.h"
#include "sdrSensor.h"

#include <QElapsedTimer>
#include <QHash>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace streamtest;
using vtr::sim::SimSignal;
using vtr::sim::SimStream;
using vtr::sim::SimStreamAnswer;
using vtr::test::waitFor;

namespace {

constexpr quint16 kRx = 0xFFFE;
constexpr quint16 kTx = 0xFFFD;

// A 24-bit value from the top three bytes of the 32-bit integer trunc(x * (2^31 - 1)).
qint32 packed24(double x)
{
    const auto v = qint32(std::trunc(x * 2147483647.0));
    return qint32(std::floor(double(v) / 256.0));
}

qint32 s24At(const QByteArray& payload, int offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(payload.constData() + offset);
    return qint32(quint32(p[0]) << 8 | quint32(p[1]) << 16 | quint32(p[2]) << 24) >> 8;
}

// Whether all 200 frames of a payload hold this I and Q.
bool allFrames(const QByteArray& payload, qint32 i, qint32 q)
{
    if (payload.size() != 1200)
        return false;
    for (int n = 0; n < 200; ++n) {
        if (s24At(payload, 6 * n) != i || s24At(payload, 6 * n + 3) != q)
            return false;
    }
    return true;
}

// The radio and the program's stream on one port of this executable.
struct Link
{
    explicit Link(quint16 port, bool openStream = true)
    {
        EXPECT_TRUE(radio.start(kRadio, port));
        if (openStream) {
            EXPECT_TRUE(stream.open(port, kRadio));
        }
    }

    QList<SimStreamAnswer> waitAnswers(quint16 type, int count, int timeoutMs = 3000)
    {
        waitFor([&] { return radio.answers(type).size() >= count; }, timeoutMs);
        return radio.answers(type);
    }
    void waitRx(std::size_t count) { waitFor([&] { return dsp.rxCount() >= count; }, 10000); }

    FakeDsp dsp;
    SimStream radio;
    StreamMarlet2 stream{&dsp};
};

struct CadenceCase
{
    double rate;
    int receivers;
    quint16 port;
};

class StreamCadence : public testing::TestWithParam<CadenceCase>
{
};

} // namespace

// At the radio's own cadence every IQ datagram is answered once with a well-formed answer, each
// block reaches the DSP host with s24 / 8388607 * gain, and the host's audio goes back to the radio.
TEST_P(StreamCadence, EveryDatagramIsAnsweredAndEveryBlockProcessed)
{
    const CadenceCase c = GetParam();
    Link link(c.port);
    link.dsp.audio = true;
    link.stream.setGain(20.0); // x10
    link.radio.setRate(c.rate);
    link.radio.setReceivers(c.receivers);
    link.radio.setSignal(0, {SimSignal::Tone, 1000.0, 0.01});
    link.radio.setSignal(1, {SimSignal::Tone, -3000.0, 0.02});

    // The radio streams for at least [started, stopping] and at most [0, stopped] of this clock
    // (it sends what fell due before the stop however late its thread runs).
    QElapsedTimer clock;
    clock.start();
    link.radio.setStreaming(true);
    const qint64 started = clock.elapsed();
    QThread::msleep(600);
    const qint64 stopping = clock.elapsed();
    link.radio.setStreaming(false);
    const qint64 stopped = clock.elapsed();
    ASSERT_TRUE(waitFor([&] {
        const auto s = link.radio.stats(0);
        return s.rxAnswered == s.rxSent;
    }));

    const auto s = link.radio.stats(0);
    const double perMs = c.rate / 200.0 * c.receivers / 1000.0;
    EXPECT_GT(double(s.rxSent), 0.8 * perMs * double(stopping - started));
    EXPECT_LT(double(s.rxSent), 1.1 * perMs * double(stopped + 1));
    EXPECT_EQ(s.rxUnanswered, 0u);
    EXPECT_EQ(s.duplicateAnswers, 0u);
    EXPECT_EQ(s.unknownSequence, 0u);
    EXPECT_EQ(s.badLength, 0u);
    EXPECT_GT(s.audioAnswers, 0u);

    // One host call per block: with two receivers the second datagram completes it.
    const std::size_t blocks = std::size_t(s.rxSent) / std::size_t(c.receivers);
    ASSERT_TRUE(waitFor([&] { return link.dsp.rxCount() >= blocks; }));
    const auto calls = link.dsp.rx();
    EXPECT_EQ(calls.size(), blocks);
    for (const auto& call : calls) {
        ASSERT_EQ(call.receivers, c.receivers);
        for (int r = 0; r < c.receivers; ++r) {
            const COMPLEX v = call.first[r][0];
            const double amplitude = (r == 0 ? 0.01 : 0.02) * 10.0;
            EXPECT_NEAR(std::hypot(v.re, v.im), amplitude, 1e-5) << "receiver " << r;
        }
    }

    // The host's audio (0.25, -0.5) as packed 24-bit stereo.
    const auto answers = link.radio.answers(kRx);
    int withAudio = 0;
    for (const auto& a : answers) {
        if (a.length == 1200) {
            ++withAudio;
            EXPECT_TRUE(allFrames(a.payload, packed24(0.25), packed24(-0.5)));
        }
    }
    EXPECT_GT(withAudio, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, StreamCadence,
    testing::Values(CadenceCase{39062.5, 1, kPortCadence}, CadenceCase{312500.0, 1, kPortCadenceFast},
        CadenceCase{312500.0, 2, kPortCadenceTwo}),
    [](const testing::TestParamInfo<CadenceCase>& info) {
        return QStringLiteral("Rate%1Rx%2")
            .arg(qint64(info.param.rate))
            .arg(info.param.receivers)
            .toStdString();
    });

TEST(Stream, AnswerCarriesTheHeaderBackAndAudioOnlyWhenTheRingHoldsABlock)
{
    Link link(kPortAnswers);
    link.radio.sendRx(0, 0, 1, SimStream::constantPayload(100000, -50000));
    auto answers = link.waitAnswers(kRx, 1);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].size, 10);
    EXPECT_EQ(answers[0].length, 0);
    EXPECT_EQ(answers[0].header.mid(0, 2), QByteArray("\x5A\xA5"));
    EXPECT_EQ(quint8(answers[0].header[8]), 1);
    EXPECT_EQ(quint8(answers[0].header[9]), 0);

    link.waitRx(1);
    const COMPLEX v = link.dsp.rx()[0].first[0][0];
    EXPECT_DOUBLE_EQ(v.re, 100000.0 / 8388607.0);
    EXPECT_DOUBLE_EQ(v.im, -50000.0 / 8388607.0);

    // Once the host has produced a block, the next answer carries it.
    link.dsp.audio = true;
    link.radio.sendRx(1, 0, 1);
    link.waitRx(2);
    ASSERT_TRUE(waitFor([&] { return link.stream.audioReadable() >= 1200; }));
    link.radio.sendRx(2, 0, 1);
    answers = link.waitAnswers(kRx, 3);
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[2].length, 1200);
    EXPECT_EQ(answers[2].size, 1210);
    EXPECT_TRUE(allFrames(answers[2].payload, packed24(0.25), packed24(-0.5)));
}

TEST(Stream, LeavingTransmitPrefillsTwoSilentAnswers)
{
    Link link(kPortAfterTransmit);
    link.stream.setTx(true);
    link.stream.setTx(false);
    for (quint16 seq = 0; seq < 3; ++seq)
        link.radio.sendRx(seq, 0, 1);
    const auto answers = link.waitAnswers(kRx, 3);
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[0].length, 1200);
    EXPECT_EQ(answers[0].payload, QByteArray(1200, '\0'));
    EXPECT_EQ(answers[1].length, 1200);
    EXPECT_EQ(answers[1].payload, QByteArray(1200, '\0'));
    EXPECT_EQ(answers[2].length, 0);
}

TEST(Stream, DuplicateIsAnsweredTwiceAlikeAndProcessedOnce)
{
    Link link(kPortDuplicate);
    link.dsp.audio = true;
    link.radio.sendRx(0, 0, 1);
    link.waitRx(1);
    ASSERT_TRUE(waitFor([&] { return link.stream.audioReadable() >= 1200; }));
    link.radio.sendRx(1, 0, 1);
    link.waitAnswers(kRx, 2);
    link.radio.sendRx(1, 0, 1);
    link.radio.sendRx(2, 0, 1); // a barrier: in order after the duplicate
    const auto answers = link.waitAnswers(kRx, 4);
    ASSERT_EQ(answers.size(), 4);
    EXPECT_EQ(answers[1].sequence, 1);
    EXPECT_EQ(answers[1].length, 1200);
    EXPECT_EQ(answers[2].sequence, 1);
    EXPECT_EQ(answers[2].header, answers[1].header);
    EXPECT_EQ(answers[2].payload, answers[1].payload);
    link.waitRx(3);
    EXPECT_EQ(link.dsp.rxCount(), 3u) << "sequences 0, 1 and 2, the duplicate not again";
    const auto stats = link.radio.stats();
    EXPECT_EQ(stats.rxSent, 4u);
    EXPECT_EQ(stats.rxAnswered, 4u) << "each send of sequence 1 has its own answer";
    EXPECT_EQ(stats.duplicateAnswers, 0u);
}

TEST(Stream, ElevenDatagramsAheadResynchroniseSevenComeFromTheHistory)
{
    Link link(kPortResync);
    link.radio.sendRx(0, 0, 1);
    link.waitRx(1);
    // Ten out of order are only missed; the eleventh (110) takes the sequence to 118.
    for (quint16 seq = 100; seq <= 110; ++seq)
        link.radio.sendRx(seq, 0, 1);
    link.waitAnswers(kRx, 12);
    // 111 .. 117 are answered from the seeded history, header only, and not processed.
    for (quint16 seq = 111; seq <= 117; ++seq)
        link.radio.sendRx(seq, 0, 1);
    link.radio.sendRx(118, 0, 1);
    link.radio.sendRx(119, 0, 1);
    const auto answers = link.waitAnswers(kRx, 21);
    ASSERT_EQ(answers.size(), 21);
    for (const auto& a : answers)
        EXPECT_EQ(a.length, 0) << a.sequence;
    link.waitRx(3);
    QThread::msleep(50);
    EXPECT_EQ(link.dsp.rxCount(), 3u) << "0, then 118 and 119 in order again";
}

// Shorter datagrams than their type's layout, longer ones, foreign senders and unknown types are
// all ignored without disturbing the sequence.
TEST(Stream, ShortLongForeignAndUnknownDatagramsAreIgnored)
{
    // A second radio on the same port of another address, there before the program's socket.
    SimStream foreign;
    ASSERT_TRUE(foreign.start(kForeign, kPortIgnored));
    Link link(kPortIgnored);
    int powerSignals = 0;
    QObject::connect(&link.stream, &StreamMarlet2::sPower, &link.stream,
        [&](double) { ++powerSignals; }, Qt::DirectConnection);

    QByteArray rx;
    rx += QByteArray("\x5A\xA5\xFE\xFF\xB0\x04\x00\x00\x01\x00", 10);
    rx += SimStream::constantPayload(1, 1);
    link.radio.sendRaw(rx.left(1209));      // one byte short
    link.radio.sendRaw(rx + QByteArray(1, '\0')); // one byte long
    QByteArray sensors("\x00\x00\x00\x1F\x18\x00\x00\x00\x00\x00", 10);
    sensors.append(QByteArray(23, '\0'));
    link.radio.sendRaw(sensors);            // sensors need 34 bytes
    link.radio.sendRaw(QByteArray("\x00\x00\x34\x12\x00\x00\x00\x00\x00\x00", 10)); // unknown type
    link.radio.sendRaw(QByteArray("\x00\x00\xFE", 3));

    foreign.sendRx(0, 0, 1);

    // Barriers: a valid datagram of each queue after the ignored ones.
    link.radio.sendRx(0, 0, 1);
    link.radio.sendSensors();
    link.waitAnswers(kRx, 1);
    link.waitRx(1);
    ASSERT_TRUE(waitFor([&] { return powerSignals >= 1; }));
    QThread::msleep(100);
    EXPECT_EQ(link.radio.answers(kRx).size(), 1);
    EXPECT_EQ(link.radio.answers(kRx)[0].sequence, 0);
    EXPECT_EQ(link.dsp.rxCount(), 1u);
    EXPECT_EQ(powerSignals, 1);
    EXPECT_EQ(foreign.stats().rxAnswered, 0u);
    EXPECT_EQ(foreign.answers().size(), 0);
}

namespace {

// The plug-in's debug lines, shown for the life of this object.
struct DebugLines
{
    DebugLines()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("vantrel2.marlet2.debug=true"));
        previous = qInstallMessageHandler(&DebugLines::handle);
    }
    ~DebugLines()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    static QStringList matching(const QString& part)
    {
        QMutexLocker lock(&mutex);
        return lines.filter(part);
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg)
            return;
        QMutexLocker lock(&mutex);
        lines << text;
    }
    QtMessageHandler previous = nullptr;
    static inline QMutex mutex;
    static inline QStringList lines;
};

} // namespace

// A flood of datagrams of an unknown type writes one debug line a second, which counts the ones
// held back; they stay out of the log unless the plug-in's debug lines are asked for.
TEST(Stream, UnknownDatagramsWriteALineASecondAtMost)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock installed(&clock);
    EXPECT_FALSE(marlet2::deviceLog().isDebugEnabled()) << "hidden by default";
    DebugLines debug;
    Link link(kPortUnknownFlood);
    int powerSignals = 0;
    QObject::connect(&link.stream, &StreamMarlet2::sPower, &link.stream,
        [&](double) { ++powerSignals; }, Qt::DirectConnection);
    const QByteArray unknown("\x00\x00\x34\x12\x00\x00\x00\x00\x00\x00", 10);
    // The sensors' queue works in order: a sensors datagram after the others marks them handled.
    const auto flood = [&](int count) {
        const int before = powerSignals;
        for (int i = 0; i < count; ++i)
            link.radio.sendRaw(unknown);
        link.radio.sendSensors();
        return waitFor([&] { return powerSignals > before; }, 5000);
    };
    const QString line = QStringLiteral("StreamMarlet2QueueSensors::run() 4660");

    ASSERT_TRUE(flood(40));
    EXPECT_EQ(DebugLines::matching(line).size(), 1);
    clock.advance(999);
    ASSERT_TRUE(flood(5));
    EXPECT_EQ(DebugLines::matching(line).size(), 1);
    clock.advance(1);
    ASSERT_TRUE(flood(1));
    const QStringList lines = DebugLines::matching(line);
    ASSERT_EQ(lines.size(), 2);
    // Every datagram arrived (a loopback socket drops none of so few), so 44 were held back.
    EXPECT_TRUE(lines.last().contains(QStringLiteral("44 more held back"))) << lines.last().toStdString();
}

TEST(Stream, WatchdogClosesASilentStreamAtItsSecondTick)
{
    // Started before the stream opens, so a slow opening cannot make the close look early.
    QElapsedTimer clock;
    clock.start();
    Link link(kPortWatchdogSilent);
    int closes = 0;
    QObject::connect(&link.stream, &StreamMarlet2::forceClose, [&] { ++closes; });
    ASSERT_TRUE(waitFor([&] { return closes > 0; }, 10000));
    const qint64 ms = clock.elapsed();
    EXPECT_GE(ms, 900); // not at the first tick
    EXPECT_LT(ms, 10000);
    EXPECT_FALSE(link.stream.running());
    waitFor([] { return false; }, 700);
    EXPECT_EQ(closes, 1);
}

TEST(Stream, WatchdogWaitsWhileDataFlowsAndClosesOnceWhenItStops)
{
    Link link(kPortWatchdogLater);
    int closes = 0;
    QObject::connect(&link.stream, &StreamMarlet2::forceClose, [&] { ++closes; });
    link.radio.setStreaming(true);
    waitFor([] { return false; }, 1300);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(link.stream.running());

    link.radio.setStreaming(false);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitFor([&] { return closes > 0; }, 10000));
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_FALSE(link.stream.running());
    waitFor([] { return false; }, 700);
    EXPECT_EQ(closes, 1);
}

TEST(Stream, TransmitDatagramsAreAnsweredWithTransmitIqAndReceiveOnesHeaderOnly)
{
    Link link(kPortTransmit);
    link.stream.resetTx();
    link.stream.setTx(true);
    link.radio.sendTx(0, SimStream::constantPayload(1000, -1000));
    auto answers = link.waitAnswers(kTx, 1);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].length, 1200);
    EXPECT_TRUE(allFrames(answers[0].payload, packed24(0.5), packed24(-0.25)));

    link.radio.sendTx(0);           // a duplicate: the same answer, not processed again
    link.radio.sendTx(1);
    link.radio.sendRx(0, 0, 1);     // receive IQ while transmitting: header only, not processed
    // Three ahead: the third takes the sequence to 8.
    link.radio.sendTx(5);
    link.radio.sendTx(6);
    link.radio.sendTx(7);
    link.radio.sendTx(8);
    answers = link.waitAnswers(kTx, 7);
    ASSERT_EQ(answers.size(), 7);
    EXPECT_EQ(answers[1].payload, answers[0].payload);
    EXPECT_EQ(answers[2].length, 1200);
    for (int k = 3; k <= 5; ++k)
        EXPECT_EQ(answers[k].size, 10) << k;
    EXPECT_EQ(answers[6].sequence, 8);
    EXPECT_EQ(answers[6].length, 1200);
    EXPECT_EQ(link.dsp.txCount(), 3u);

    const auto rx = link.waitAnswers(kRx, 1);
    ASSERT_EQ(rx.size(), 1);
    EXPECT_EQ(rx[0].size, 10);
    QThread::msleep(50);
    EXPECT_EQ(link.dsp.rxCount(), 0u);
}

TEST(Stream, FailedTransmitProcessingAnswersSilenceNeverTheRadiosInput)
{
    Link link(kPortTransmitFails);
    link.stream.setTx(true);
    link.dsp.failTx = true;
    link.radio.sendTx(0, SimStream::constantPayload(700000, -700000));
    auto answers = link.waitAnswers(kTx, 1);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].length, 1200);
    EXPECT_TRUE(allFrames(answers[0].payload, 0, 0));

    // The sequence moved on: the next block is processed in order.
    link.dsp.failTx = false;
    link.radio.sendTx(1, SimStream::constantPayload(700000, -700000));
    answers = link.waitAnswers(kTx, 2);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_TRUE(allFrames(answers[1].payload, packed24(0.5), packed24(-0.25)));
    EXPECT_TRUE(link.stream.running());
}

TEST(Stream, MuteEmptiesNewAnswersButNotThoseResentFromTheHistory)
{
    Link link(kPortMute);
    link.dsp.audio = true;
    link.radio.sendRx(0, 0, 1);
    link.waitRx(1);
    ASSERT_TRUE(waitFor([&] { return link.stream.audioReadable() >= 1200; }));
    link.stream.radioMute = true;
    link.radio.sendRx(1, 0, 1);
    link.waitAnswers(kRx, 2);
    link.radio.sendRx(1, 0, 1);
    const auto answers = link.waitAnswers(kRx, 3);
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[1].size, 10);
    EXPECT_EQ(answers[2].length, 1200) << "the stored answer goes out as stored";
}

TEST(Stream, SensorsReachTheFeedAndTheStandInOrderAndTheSignalsAlways)
{
    Link link(kPortSensors);
    // Receive IQ keeps the watchdog from closing the stream (a second of silence) between the two
    // sensor datagrams on a slow machine; the radio sends no sensors of its own.
    link.radio.setSensorPeriod(0);
    link.radio.setButtonPeriod(0);
    link.radio.setStreaming(true);
    std::vector<std::pair<QString, double>> signalsSeen;
    std::mutex mutex;
    auto record = [&](const char* name) {
        return [&, name](double v) {
            std::lock_guard<std::mutex> guard(mutex);
            signalsSeen.emplace_back(QString::fromLatin1(name), v);
        };
    };
    QObject::connect(&link.stream, &StreamMarlet2::sPower, &link.stream, record("sPower"),
        Qt::DirectConnection);
    QObject::connect(&link.stream, &StreamMarlet2::sRmsPower, &link.stream, record("sRmsPower"),
        Qt::DirectConnection);
    QObject::connect(&link.stream, &StreamMarlet2::sSwr, &link.stream, record("sSwr"),
        Qt::DirectConnection);
    auto seen = [&] {
        std::lock_guard<std::mutex> guard(mutex);
        return signalsSeen.size();
    };

    vtr::sim::SimSensors values;
    values.currentTenths = 87;
    values.voltageTenths = 136;
    values.temperature = 38.25f;
    values.rmsPower = 4.5f;
    values.swr = 1.75f;
    values.peakPower = 9.5f;
    link.radio.setSensors(values);

    // No feed yet: the signals still come.
    link.radio.sendSensors();
    ASSERT_TRUE(waitFor([&] { return seen() >= 3; }));

    CallLog log;
    FakeSensors sensors(log);
    FakeStand stand(log);
    link.stream.sensor()->setSensors(&sensors);
    link.stream.sensor()->setStand(&stand);
    link.radio.sendSensors();
    ASSERT_TRUE(waitFor([&] { return seen() >= 6; }));

    const std::vector<std::pair<QString, double>> expected = {{"setU", 13.6f}, {"setI", 8.7f},
        {"setTemperature", 38.25}, {"setPowerPeak", 9.5}, {"setPowerRms", 4.5}, {"setSwr", 1.75},
        {"setUpit", 13.6f}, {"setIpit", 8.7f}, {"setPwr", 9.5}};
    const auto calls = log.calls();
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t k = 0; k < calls.size(); ++k) {
        EXPECT_EQ(calls[k].first, expected[k].first);
        EXPECT_NEAR(calls[k].second, expected[k].second, 1e-6) << calls[k].first.toStdString();
    }
    std::lock_guard<std::mutex> guard(mutex);
    ASSERT_EQ(signalsSeen.size(), 6u);
    EXPECT_EQ(signalsSeen[3], std::make_pair(QString("sPower"), 9.5));
    EXPECT_EQ(signalsSeen[4], std::make_pair(QString("sRmsPower"), 4.5));
    EXPECT_EQ(signalsSeen[5], std::make_pair(QString("sSwr"), 1.75));
}

TEST(Stream, ButtonPacketCarriesTheStatusWord)
{
    Link link(kPortButtons);
    QByteArray packet;
    std::mutex mutex;
    QObject::connect(&link.stream, &StreamMarlet2::buttons, &link.stream,
        [&](QByteArray data) {
            std::lock_guard<std::mutex> guard(mutex);
            packet = data;
        },
        Qt::DirectConnection);
    link.radio.setStatusWord(0xA1B2C3D4u);
    link.radio.sendButtons();
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> guard(mutex);
        return !packet.isEmpty();
    }));
    std::lock_guard<std::mutex> guard(mutex);
    ASSERT_EQ(packet.size(), 34);
    EXPECT_EQ(qFromLittleEndian<quint32>(packet.constData() + 18), 0xA1B2C3D4u);
}

TEST(Stream, BandScopeFrameSkipsALostPacketAndStillEndsAtTheLast)
{
    Link link(kPortBandScope);
    link.stream.setGain(0.0);
    for (quint16 i = 0; i < 16; ++i) {
        if (i != 2)
            link.radio.sendBandScope(i, 1000, -2000);
    }
    ASSERT_TRUE(waitFor([&] { return link.dsp.scopes().size() >= 1; }));
    auto frames = link.dsp.scopes();
    ASSERT_EQ(frames[0].size(), 512u);
    EXPECT_DOUBLE_EQ(frames[0][0].re, 1000.0 / 32767.0 * 0.1);
    EXPECT_DOUBLE_EQ(frames[0][511].im, -2000.0 / 32767.0 * 0.1);

    for (quint16 i = 0; i < 16; ++i)
        link.radio.sendBandScope(i, 3000, 0);
    ASSERT_TRUE(waitFor([&] { return link.dsp.scopes().size() >= 2; }));
    frames = link.dsp.scopes();
    ASSERT_EQ(frames[1].size(), 4096u);
    EXPECT_DOUBLE_EQ(frames[1][4095].re, 3000.0 / 32767.0 * 0.1);
}

// A sender counting on past the last packet must not grow the frame: only 16 packets make one.
TEST(Stream, BandScopePacketsPastTheLastAreNotAppended)
{
    Link link(kPortBandScopePast);
    link.stream.setGain(10.0);
    for (quint16 i = 0; i < 16; ++i)
        link.radio.sendBandScope(i, 1000, 0);
    for (quint16 i = 16; i < 40; ++i)
        link.radio.sendBandScope(i, 5000, 0);
    link.radio.sendBandScope(15, 1000, 0);
    ASSERT_TRUE(waitFor([&] { return link.dsp.scopes().size() >= 2; }));
    const auto frames = link.dsp.scopes();
    EXPECT_EQ(frames[0].size(), 4096u);
    EXPECT_EQ(frames[1].size(), 4096u);
}

TEST(Stream, RecordingWriterGetsTheRawPayloadAndTheGain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("rx0.wav");
    auto entry = std::make_shared<StreamMarlet2::IqFileEntry>();
    entry->file = std::make_shared<kv::file::IQFile>();
    entry->file->setFormat(kv::file::IQFile::Format::Vantrel2);

    Link link(kPortRecording);
    link.stream.setIqFiles({entry});
    link.stream.setGain(6.0);
    ASSERT_TRUE(entry->file->open(path));
    QByteArray sent;
    for (quint16 seq = 0; seq < 3; ++seq) {
        const QByteArray payload = SimStream::constantPayload(1000 * (seq + 1), -7 * (seq + 1));
        sent += payload;
        link.radio.sendRx(seq, 0, 1, payload);
    }
    link.waitRx(3);
    QThread::msleep(20);
    entry->file->stop();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 116 + sent.size());
    EXPECT_EQ(bytes.mid(116), sent);
    double gain = 0;
    std::memcpy(&gain, bytes.constData() + 100, sizeof gain);
    EXPECT_EQ(gain, 6.0);
}

TEST(Stream, OpenFailsAndStartsNothingWhenThePortIsTaken)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kPortBindFails);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);

    FakeDsp dsp;
    StreamMarlet2 stream(&dsp);
    EXPECT_FALSE(stream.open(kPortBindFails, kRadio));
    EXPECT_FALSE(stream.running());
    ::close(fd);
    EXPECT_TRUE(stream.open(kPortBindFails, kRadio));
    EXPECT_TRUE(stream.running());
    EXPECT_GT(stream.socketBufferSize(), 0);
    stream.close();
    EXPECT_FALSE(stream.running());
}

// While the host is busy the receive-IQ queue holds what arrives, up to its bound; beyond it the
// datagrams are still answered but dropped.
TEST(Stream, QueueHoldsABurstWhileTheHostIsBusy)
{
    std::mutex gate; // outlives the stream, whose queue thread may still take it
    Link link(kPortQueueBurst);
    std::unique_lock<std::mutex> closed(gate);
    link.dsp.gate = &gate;
    constexpr int burst = StreamMarlet2Queue::kCapacity + 1 + 50; // one is being handed on
    for (int seq = 0; seq < burst; ++seq) {
        link.radio.sendRx(quint16(seq), 0, 1);
        if (seq % 100 == 99)
            QThread::msleep(2); // the radio's socket buffer is not the subject here
    }
    ASSERT_EQ(link.waitAnswers(kRx, burst, 5000).size(), burst);
    EXPECT_EQ(link.stream.droppedRx(), 50u);
    closed.unlock();
    link.waitRx(std::size_t(burst - 50));
    QThread::msleep(50);
    EXPECT_EQ(link.dsp.rxCount(), std::size_t(burst - 50));
}

// Datagrams that arrive together are read and answered together; a repeat among them is answered
// from the history like its first answer, even when later datagrams of the same read overwrite
// the history entry it came from.
TEST(Stream, RepeatsInABurstAreAnsweredLikeTheirFirstAnswers)
{
    Link link(kPortRepeatBurst);
    link.dsp.audio = true;
    constexpr int sequences = 400;
    constexpr int back = 5; // within the history, and more than that many stores later in a batch
    for (int k = 0; k < sequences; ++k) {
        link.radio.sendRx(quint16(k), 0, 1);
        if (k >= back)
            link.radio.sendRx(quint16(k - back), 0, 1);
        if (k % 50 == 49)
            QThread::msleep(2); // the radio's socket buffer is not the subject here
    }
    constexpr int total = 2 * sequences - back;
    const auto answers = link.waitAnswers(kRx, total, 10000);
    ASSERT_EQ(answers.size(), total);
    // The first answer of each sequence, then every repeat against it.
    QHash<quint16, SimStreamAnswer> first;
    int repeats = 0;
    for (const SimStreamAnswer& a : answers) {
        const auto known = first.constFind(a.sequence);
        if (known == first.constEnd()) {
            first.insert(a.sequence, a);
            continue;
        }
        ++repeats;
        ASSERT_EQ(a.header, known->header) << "sequence " << a.sequence;
        ASSERT_EQ(a.payload, known->payload) << "sequence " << a.sequence;
    }
    EXPECT_EQ(first.size(), sequences);
    EXPECT_EQ(repeats, sequences - back);
    link.waitRx(std::size_t(sequences));
    EXPECT_EQ(link.dsp.rxCount(), std::size_t(sequences)) << "each sequence processed once";
}

// A stall long enough for the whole buffer pool to go round: the blocks queued before it reach the
// host unchanged and in order, and every datagram the full queue refused is counted.
TEST(Stream, AStallLongerThanThePoolKeepsTheQueuedBlocks)
{
    std::mutex gate; // outlives the stream, whose queue thread may still take it
    Link link(kPortPoolStall);
    std::unique_lock<std::mutex> closed(gate);
    link.dsp.gate = &gate;
    constexpr int held = StreamMarlet2Queue::kCapacity + 1; // one is being handed on
    constexpr int burst = held + StreamMarlet2::kPoolSize + 100;
    // In steps of 100 answered datagrams: the stream keeps seeing data (its watchdog would close
    // it, waiting for the stalled host), and no datagram is lost on the way.
    int answered = 0;
    for (int seq = 0; seq < burst && answered == seq; seq += 100) {
        const int end = std::min(seq + 100, burst);
        for (int k = seq; k < end; ++k)
            link.radio.sendRx(quint16(k), 0, 1, SimStream::constantPayload(1000 * (k + 1), 0));
        // The radio keeps only the latest answers; its count covers them all.
        waitFor([&] { return link.radio.stats().rxAnswered >= quint64(end); }, 5000);
        answered = int(link.radio.stats().rxAnswered);
    }
    const quint64 dropped = link.stream.droppedRx();
    closed.unlock();
    ASSERT_EQ(answered, burst);
    EXPECT_EQ(dropped, quint64(burst - held));
    link.waitRx(std::size_t(held));
    QThread::msleep(50);
    const auto calls = link.dsp.rx();
    ASSERT_EQ(calls.size(), std::size_t(held));
    for (int k = 0; k < held; ++k)
        ASSERT_DOUBLE_EQ(calls[std::size_t(k)].first[0][0].re, 1000.0 * (k + 1) / 8388607.0) << k;
}

namespace {

// A queue that notes the thread it hands on from and whether datagrams come in the order pushed
// (each carries its number as its size).
class NotingQueue : public StreamMarlet2Queue
{
public:
    NotingQueue() : StreamMarlet2Queue(nullptr) {}
    ~NotingQueue() override { stopQueue(); }

    std::atomic<int> handled{0};
    std::atomic<long> thread{0};
    std::atomic<bool> inOrder{true};

protected:
    // Asleep, the thread waits for the next push alone (no timed look in between), so a thread
    // that sleeps makes no switches at all, however busy the machine is.
    std::chrono::milliseconds waitTime() const override { return std::chrono::minutes(1); }

    void handle(StreamDatagramBuffer* datagram) override
    {
        thread.store(long(::syscall(SYS_gettid)));
        if (datagram->size != handled.load())
            inOrder.store(false);
        handled.fetch_add(1);
    }
};

long voluntarySwitches(long thread)
{
    return vtr::test::threadSwitches(std::to_string(thread), false);
}

} // namespace

// Datagrams that come faster than the queue's nap are collected by the queue thread on rounds of
// its own, not a wake-up each, all of them in order; once they stop, the thread sleeps again.
TEST(StreamQueue, FastDatagramsAreCollectedInRoundsAndTheThreadSleepsWhenTheyStop)
{
    NotingQueue queue;
    std::vector<StreamDatagramBuffer> buffers(600);
    for (std::size_t k = 0; k < buffers.size(); ++k)
        buffers[k].size = int(k);
    queue.startQueue();
    ASSERT_TRUE(queue.push(&buffers[0]));
    ASSERT_TRUE(waitFor([&] { return queue.handled.load() == 1; }, 5000));
    const long thread = queue.thread.load();
    const long before = voluntarySwitches(thread);
    ASSERT_GE(before, 0);

    // 500 datagrams 0.3 ms apart: 150 ms, about 75 naps.
    constexpr int fast = 500;
    auto next = std::chrono::steady_clock::now();
    for (int k = 1; k <= fast; ++k) {
        next += std::chrono::microseconds(300);
        while (std::chrono::steady_clock::now() < next) {
        }
        ASSERT_TRUE(queue.push(&buffers[std::size_t(k)]));
    }
    ASSERT_TRUE(waitFor([&] { return queue.handled.load() == fast + 1; }, 5000));
    const long during = voluntarySwitches(thread) - before;
    EXPECT_LT(during, fast / 2) << "woken for most datagrams";
    EXPECT_TRUE(queue.inOrder.load());

    // Asleep: no switch while nothing comes. A thread still napping every 2 ms makes about a
    // hundred in this time, and a busy machine that stretches its naps still leaves it many more
    // than two.
    QThread::msleep(30);
    const long idle = voluntarySwitches(thread);
    QThread::msleep(200);
    EXPECT_LE(voluntarySwitches(thread) - idle, 2) << "still napping with nothing coming";

    ASSERT_TRUE(queue.push(&buffers[std::size_t(fast + 1)]));
    EXPECT_TRUE(waitFor([&] { return queue.handled.load() == fast + 2; }, 5000));
    EXPECT_TRUE(queue.inOrder.load());
}
