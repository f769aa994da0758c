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

// Writes a 1 kHz tone at 192 kHz into receiver 0 in real time, 10 ms a call.
class Feeder
{
public:
    static constexpr double rate = 192000.0;
    static constexpr int block = 1920;

    Feeder()
        : m_thread([this] { run(); })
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
        std::vector<Korvane::RpxControlItem::Frame> samples(block);
        const double step = 2 * M_PI * 1000.0 / rate;
        long long n = 0;
        auto next = std::chrono::steady_clock::now();
        while (!m_stop) {
            for (int i = 0; i < block; ++i, ++n)
                samples[std::size_t(i)] = {0.5 * std::cos(step * double(n % 192000)), 0.5 * std::sin(step * double(n % 192000))};
            const auto before = std::chrono::steady_clock::now();
            IqServer::instance()->writeIq(0, samples.data(), block);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
            if (ms > m_longest.load())
                m_longest.store(ms);
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next); // the radio's pace, not a wait for a result
        }
    }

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
    qint64 backlog = 0;
    for (int round = 0; round < 200 && dropped == 0; ++round) {
        for (int i = 0; i < 100; ++i)
            IqServer::instance()->writeIq(0, block.data(), 2048);
        rpxtest::withItem(peer, [&](Korvane::RpxControlItem& item) {
            dropped = item.droppedFrames();
            backlog = qMax(backlog, item.socket()->bytesToWrite());
        });
    }
    ASSERT_GT(dropped, 0u);
    EXPECT_LT(backlog, Korvane::RpxControlItem::thinBacklog + 2 * 16448);
    state->setAppFocus(true);
    const int frames = peer.frames.size();
    ASSERT_TRUE(peer.waitText(QStringLiteral("app_focus:true;"), 0, 20000));
    EXPECT_GT(peer.frames.size(), frames);
    EXPECT_FALSE(peer.closed);
    state->setAppFocus(false);
}

} // namespace
