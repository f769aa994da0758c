#include "RpxBurst.h"
#include "RpxTestPeer.h"

#include "RpxTrxState.h"
#include "StreamServers.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <signal.h>

using rpxtest::Peer;

namespace {

// A python3 peer process (tests/rpx/rpx_peer.py) and its JSON lines.
class PyPeer
{
public:
    QProcess process;
    QList<QJsonObject> lines;

    explicit PyPeer(const QStringList& args)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("python3"), QStringList{QStringLiteral(RPX_PEER_SCRIPT)} + args);
    }

    ~PyPeer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Waits for the next JSON line that has 'key'.
    QJsonObject next(const QString& key, int timeoutMs = 20000)
    {
        QJsonObject found;
        vtr::test::waitFor(
            [&] {
                while (process.canReadLine()) {
                    const QJsonObject line = QJsonDocument::fromJson(process.readLine()).object();
                    lines << line;
                }
                for (int i = 0; i < lines.size(); ++i) {
                    if (lines[i].contains(key)) {
                        found = lines.takeAt(i);
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

    quint16 port() { return quint16(next(QStringLiteral("port")).value(QStringLiteral("port")).toInt()); }
    void go() { process.write("go\n"); }
};

QStringList strings(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out << v.toString();
    return out;
}

// The server side of a python peer, by its local port.
bool withItem(quint16 peerPort, const std::function<void(Korvane::RpxControlItem&)>& f)
{
    bool found = false;
    RpxManager::instance()->runInServerThread([&](Korvane::RpxServer& server) {
        for (Korvane::RpxControlItem* item : server.control().items())
            if (item->socket()->peerPort() == peerPort) {
                f(*item);
                found = true;
            }
    });
    return found;
}

void startIq(quint16 peerPort, uint rate)
{
    ASSERT_TRUE(withItem(peerPort, [rate](Korvane::RpxControlItem& item) {
        item.ownState()->setIqOutSampleRate(rate);
        item.ownState()->setIqStart(0, true);
    }));
}

// Writes a 1 kHz tone at 192 kHz (or the given rate) into receiver 0 in real time, 10 ms a call,
// and as much audio when an audio rate is given.
class Feeder
{
public:
    static constexpr double rate = 192000.0;

    explicit Feeder(double iqRate = rate, double audioRate = 0.0)
        : m_iqRate(iqRate)
        , m_audioRate(audioRate)
        , m_thread([this] { run(); })
    {
    }
    ~Feeder() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    double longestCallMs() const { return m_longest.load(); }

private:
    void run()
    {
        const int block = int(m_iqRate / 100);
        const int audioBlock = int(m_audioRate / 100);
        std::vector<Korvane::RpxControlItem::Frame> samples(static_cast<std::size_t>(block));
        const std::vector<Korvane::RpxControlItem::Frame> audio(static_cast<std::size_t>(audioBlock), {0.1, -0.1});
        const double step = 2 * M_PI * 1000.0 / m_iqRate;
        const long long period = (long long)m_iqRate;
        long long n = 0;
        auto next = std::chrono::steady_clock::now();
        while (!m_stop) {
            for (int i = 0; i < block; ++i, ++n)
                samples[std::size_t(i)] = {0.5 * std::cos(step * double(n % period)), 0.5 * std::sin(step * double(n % period))};
            const auto before = std::chrono::steady_clock::now();
            IqServer::instance()->writeIq(0, samples.data(), block);
            if (audioBlock > 0)
                AudioServer::instance()->writeRxAudio(0, audio.data(), audioBlock);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
            if (ms > m_longest.load())
                m_longest.store(ms);
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next); // the radio's pace, not a wait for a result
        }
    }

    const double m_iqRate;
    const double m_audioRate;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_longest{0.0};
    std::thread m_thread;
};

class RpxPeerTest : public ::testing::Test
{
protected:
    RpxManager* manager = RpxManager::instance();
    Korvane::RpxTrxState* state = manager->trxState();
    quint16 port = 0;

    void SetUp() override
    {
        state->setTrxCount(1);
        state->setSampleRate(48000.0);
        state->stop();
        state->setAppFocus(false);
        state->setDevice(QStringLiteral("Marlet2DX"));
        IqServer::instance()->setReceiverCount(1);
        manager->onEnable(true, 0);
        ASSERT_TRUE(manager->isServerRunning());
        port = manager->serverPort();
    }

    void TearDown() override { manager->onEnable(false, 0); }

    QString portText() const { return QString::number(port); }
};

TEST_F(RpxPeerTest, TheBurstByteForByte)
{
    const rpxtest::BurstValues values;
    rpxtest::setBurstState(*state, values);
    PyPeer peer({portText(), QStringLiteral("burst")});
    const QStringList texts = strings(peer.next(QStringLiteral("texts")).value(QStringLiteral("texts")));
    EXPECT_EQ(texts, rpxtest::expectedBurst(*state, values, false));
}

TEST_F(RpxPeerTest, SetsQueriesAndMalformedEntriesByteForByte)
{
    state->setModulation(0, QStringLiteral("usb"));
    state->setRxFilter(0, 100, 2800);
    state->setRitOffset(0, 0);
    state->setXitOffset(0, 0);
    state->setDdsFreq(0, 7000000.0);
    state->setIfFreq(0, 0, 0.0);
    state->setIfFreq(0, 1, 0.0);
    state->setTrx(0, false);
    state->setTxEnable(0, true);
    state->start(); // the radio runs: the replay keys it
    state->setVolume(-20);
    state->setRxBalance(0, 0, 0);
    state->setRxMute(0, false);
    state->setSqlLevel(0, -100);
    state->setCtcssLevel(0, 20);
    state->setCwMakrosSpeed(30);
    state->setCwMakrosDelay(50);
    state->setVelkorSwitchChannel(0, 0);
    PyPeer peer({portText(), QStringLiteral("replay"), QStringLiteral(RPX_REPLAY_FILE)});
    const QStringList texts = strings(peer.next(QStringLiteral("texts")).value(QStringLiteral("texts")));
    EXPECT_EQ(texts, (QStringList{"trx:0,false;", "tune:0,false;", "modulation:0,lsb;", "modulation:0,lsb;",
                                  "rx_filter_band:0,-2700,300;", "rit_offset:0,-150;", "xit_offset:0,50000;",
                                  "dds:0,7000000;", "if:0,0,0;", "if:0,1,0;", "trx:0,true;",
                                  "trx:0,true;", "trx:0,false;", "volume:-60;", "rx_balance:0,0,40;",
                                  "sql_level:0,-140;", "rx_mute:0,false;", "ctcss_level:0,10;", "volume:-60;",
                                  "iq_samplerate:96000;", "iq_start:0;", "iq_start:0;", "audio_samplerate:8000;",
                                  "audio_stop:0;", "cw_macros_speed:60;", "cw_macros_delay:10;",
                                  "velkor_switch_channel:0,1;", "velkor_switch_rx:25,0;", "cw_macros_speed:60;"}));
    EXPECT_FALSE(state->trx(0));
    EXPECT_EQ(state->velkorSwitchChannel(0), 1u);
    state->setVelkorSwitchChannel(0, 0);
    state->setCwMakrosSpeed(30);
    state->setCwMakrosDelay(50);
    state->setTxEnable(0, false);
    state->stop();
}

TEST_F(RpxPeerTest, ProtocolViolationsCloseOnlyTheirClient)
{
    Peer witness;
    ASSERT_TRUE(witness.open(port));
    const struct
    {
        const char* kind;
        int close;
    } rows[] = {{"badutf8", 1007}, {"reserved", 1002}, {"bigtext", 1009}, {"bigbinary", 1009}, {"badopcode", 1002}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        PyPeer peer({portText(), QStringLiteral("bad"), QLatin1String(row.kind)});
        const QJsonObject result = peer.next(QStringLiteral("close"));
        EXPECT_EQ(result.value(QStringLiteral("close")).toInt(), row.close);
        // Nothing but the switch-off texts every new client gets.
        for (const QString& t : strings(result.value(QStringLiteral("texts"))))
            EXPECT_TRUE(t.startsWith("trx:") || t.startsWith("tune:")) << t.toStdString();
    }
    // Bad entries are dropped in silence and the client stays.
    PyPeer entries({portText(), QStringLiteral("bad"), QStringLiteral("entries")});
    const QJsonObject result = entries.next(QStringLiteral("close"));
    EXPECT_EQ(strings(result.value(QStringLiteral("texts"))).filter(QRegularExpression("^(?!trx:|tune:)")),
              QStringList{"rx_smeter:0,0,-130;"});
    EXPECT_FALSE(state->isStart());

    EXPECT_FALSE(witness.closed);
    ASSERT_TRUE(witness.sync());
}

TEST_F(RpxPeerTest, ThreeReadersKeepTheirStreamsWhileAFourthStalls)
{
    state->setSampleRate(Feeder::rate);
    const double seconds = 5.0;
    std::vector<std::unique_ptr<PyPeer>> readers;
    QList<quint16> ports;
    for (int i = 0; i < 3; ++i) {
        readers.push_back(std::make_unique<PyPeer>(
            QStringList{portText(), "stream", QString::number(seconds), "1000", QString::number(int(Feeder::rate))}));
        ports << readers.back()->port();
    }
    // Stops reading until the readers are done (a minute at most).
    PyPeer staller({portText(), QStringLiteral("stall"), QStringLiteral("60")});
    const quint16 stallerPort = staller.port();
    for (quint16 p : ports)
        startIq(p, uint(Feeder::rate));
    startIq(stallerPort, uint(Feeder::rate));

    Feeder feeder;
    for (auto& reader : readers)
        reader->go();
    staller.go();
    // A state change every 100 ms while the peers read.
    QElapsedTimer clock;
    clock.start();
    bool focus = false;
    int changes = 0;
    while (clock.elapsed() < qint64(seconds * 1000) - 500) {
        vtr::test::waitFor([&] { return false; }, 100);
        focus = !focus;
        state->setAppFocus(focus);
        ++changes;
    }
    // The readers read at the full rate the whole time the staller held back: the feeder was never
    // held by it.
    for (auto& reader : readers) {
        const QJsonObject r = reader->next(QStringLiteral("frames"));
        EXPECT_TRUE(r.value(QStringLiteral("errors")).toArray().isEmpty())
            << QJsonDocument(r).toJson().toStdString();
        // The rate: the stream kept flowing while the staller held back (a reader held up with it
        // would have had nothing from the stall on); a busy machine delays some of it past the read
        // time, so the bound from below is half.
        const double got = r.value(QStringLiteral("pairs")).toDouble() / r.value(QStringLiteral("seconds")).toDouble();
        EXPECT_GT(got, Feeder::rate * 0.5);
        EXPECT_LT(got, Feeder::rate * 1.1);
        EXPECT_GE(strings(r.value(QStringLiteral("texts"))).size(), changes - 15);
    }
    staller.go(); // reads again
    const QJsonObject stalled = staller.next(QStringLiteral("frames"));
    feeder.stop();
    // No call waited for the staller, which read nothing for seconds (a call takes well under a
    // millisecond).
    EXPECT_LT(feeder.longestCallMs(), 2500.0);
    // The staller was neither closed nor starved: frames and the texts of its pause reach it.
    EXPECT_TRUE(stalled.value(QStringLiteral("close")).isNull());
    EXPECT_GT(stalled.value(QStringLiteral("frames")).toInt(), 0);
    EXPECT_GE(strings(stalled.value(QStringLiteral("texts"))).size(), 10);
}

TEST_F(RpxPeerTest, AClientThatStopsReadingLosesFramesNotTexts)
{
    state->setSampleRate(Feeder::rate);
    Peer peer;
    ASSERT_TRUE(peer.open(port));
    ASSERT_TRUE(rpxtest::withItem(peer, [](Korvane::RpxControlItem& item) {
        item.ownState()->setIqOutSampleRate(192000);
        item.ownState()->setIqStart(0, true);
    }));
    // The test thread feeds without running its event loop: its client reads nothing meanwhile.
    std::vector<Korvane::RpxControlItem::Frame> block(2048, Korvane::RpxControlItem::Frame{0.25, -0.25});
    quint64 dropped = 0;
    qint64 unsent = 0;
    qint64 queued = 0;
    qint64 limit = 0;
    for (int round = 0; round < 200 && dropped == 0; ++round) {
        for (int i = 0; i < 100; ++i)
            IqServer::instance()->writeIq(0, block.data(), 2048);
        rpxtest::withItem(peer, [&](Korvane::RpxControlItem& item) {
            dropped = item.droppedFrames();
            unsent = qMax(unsent, item.socket()->bytesToWrite());
            queued = qMax(queued, item.queuedBytes());
            limit = item.queueLimit();
        });
    }
    ASSERT_GT(dropped, 0u);
    // A second of the stream waits as frames, the socket holds at most the one being written.
    EXPECT_EQ(limit, 192000 * 8);
    EXPECT_LE(queued, limit);
    EXPECT_LE(unsent, 10 + 16448);
    state->setAppFocus(true);
    const int frames = peer.frames.size();
    ASSERT_TRUE(peer.waitText(QStringLiteral("app_focus:true;"), 0, 20000));
    EXPECT_GT(peer.frames.size(), frames);
    EXPECT_FALSE(peer.closed);
    state->setAppFocus(false);
}

// Two clients on thin links (250 kB/s through a 64 KiB receive buffer) with IQ and audio at
// 48 kHz, about 770 kB/s: a second of their streams waits as frames, the rest is dropped, and their
// queries are answered ahead of what waits. Both are kept while they read, also the one that
// answers no ping; the keyed one, stopped, is closed and released once its bytes stop moving.
TEST_F(RpxPeerTest, ThinLinksAreAnsweredFirstKeptWhileReadingAndReleasedWhenFrozen)
{
    constexpr int timeoutMs = 2000;
    struct Restore
    {
        Korvane::RpxTrxState* state;
        ~Restore()
        {
            Korvane::RpxControlItem::setSilenceTimeout(Korvane::RpxControlItem::defaultSilenceTimeoutMs);
            state->setTrx(0, false);
            state->setTxEnable(0, false);
            state->stop();
        }
    } restore{state};
    Korvane::RpxControlItem::setSilenceTimeout(timeoutMs);
    // Nothing keys a radio that is off.
    state->start();
    state->setSampleRate(48000.0);
    state->setReceiveOnly(false);
    state->setModulation(0, QStringLiteral("usb"));
    state->setTxEnable(0, true);
    AudioServer::instance()->setSampleRate(48000.0);

    const double seconds = 4.0 * timeoutMs / 1000.0;
    PyPeer keyer({portText(), QStringLiteral("slow"), QStringLiteral("250000"), QString::number(seconds)});
    PyPeer mute({portText(), QStringLiteral("slow"), QStringLiteral("250000"), QString::number(seconds),
                 QStringLiteral("noping")});
    const quint16 keyerPort = keyer.port();
    const quint16 mutePort = mute.port();
    for (PyPeer* peer : {&keyer, &mute})
        peer->process.write("iq_start:0;audio_start:0;\n");
    const auto streaming = [](quint16 peerPort) {
        bool both = false;
        withItem(peerPort, [&](Korvane::RpxControlItem& item) {
            both = item.ownState()->iqStart(0) && item.ownState()->audioStart(0);
        });
        return both;
    };
    ASSERT_TRUE(vtr::test::waitFor([&] { return streaming(keyerPort) && streaming(mutePort); }, 20000));

    Feeder feeder(48000.0, 48000.0);
    keyer.go();
    mute.go();
    // Transmit requests (as the device asks for transmit audio) go out ahead of the waiting frames.
    for (int i = 0; i < 10; ++i) {
        vtr::test::waitFor([] { return false; }, 300);
        AudioServer::instance()->requestTxAudio();
    }
    for (PyPeer* peer : {&keyer, &mute}) {
        const QJsonObject r = peer->next(QStringLiteral("answers"), 60000);
        const std::string text = QJsonDocument(r).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_TRUE(r.value(QStringLiteral("close")).isNull()) << text;
        EXPECT_FALSE(r.value(QStringLiteral("unanswered")).toBool(true)) << text;
        EXPECT_GT(r.value(QStringLiteral("frames")).toInt(), 0) << text;
        EXPECT_GE(r.value(QStringLiteral("requests")).toInt(), 5) << text;
        EXPECT_GT(r.value(QStringLiteral("pings")).toInt(), 0) << text;
        const QJsonArray answers = r.value(QStringLiteral("answers")).toArray();
        EXPECT_GE(answers.size(), 3) << text;
        // Ahead of the frames that waited: at most the frame being written, what the system's
        // socket holds unsent and the peer's receive window (a second of the streams is 768 kB).
        for (const QJsonValue& bytes : answers)
            EXPECT_LT(bytes.toDouble(), 400.0 * 1024) << text;
        std::printf("thin link%s: %s\n", peer == &mute ? " (no pings)" : "", text.c_str());
    }
    for (quint16 peerPort : {keyerPort, mutePort})
        EXPECT_TRUE(withItem(peerPort, [](Korvane::RpxControlItem& item) {
            EXPECT_GT(item.droppedFrames(), 0u);
            EXPECT_LE(item.queuedBytes(), item.queueLimit());
            EXPECT_EQ(item.queueLimit(), 2 * 48000 * 8);
        }));

    // Keyed, then frozen (SIGSTOP): released within the time-out and the few seconds its last
    // bytes take to stop moving; the other client reads on and stays.
    keyer.process.write("trx:0,true;\n");
    ASSERT_TRUE(vtr::test::waitFor([&] { return state->trx(0); }, 10000));
    const auto pid = pid_t(keyer.process.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    QElapsedTimer frozen;
    frozen.start();
    const bool released = vtr::test::waitFor([&] { return !state->trx(0); }, timeoutMs + 20000);
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(released);
    std::printf("released %lld ms after the stop (time-out %d ms)\n", static_cast<long long>(frozen.elapsed()),
                timeoutMs);
    EXPECT_TRUE(vtr::test::waitFor([&] { return !withItem(keyerPort, [](Korvane::RpxControlItem&) {}); }, 5000));
    EXPECT_TRUE(withItem(mutePort, [](Korvane::RpxControlItem& item) {
        EXPECT_EQ(item.socket()->state(), QAbstractSocket::ConnectedState);
    }));
}

} // namespace
