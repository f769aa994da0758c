// The streams against real peers: python3 processes on loopback, served by a small tap that does
// what a remote connection does with its client sets.
#include "HeldPool.h"
#include "StreamServers.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using Frame = StreamClientCore::Frame;

namespace {

constexpr double deviceRate = 39062.5;
constexpr double toneHz = 1000.0;
constexpr qint64 unsentLimit = 256 * 1024;
constexpr unsigned framePairs = 4096;

// One peer's stream: the set it registered and the client it reads.
struct TapStream
{
    QTcpSocket* socket = nullptr;
    bool iq = true;
    quint32 trx = 0;
    quint32 rate = 0;
    std::unique_ptr<IqClientSet> iqSet;
    std::unique_ptr<AudioClientSet> audioSet;
    std::shared_ptr<StreamClientCore> client;
    QByteArray line;
};

// Accepts peers; each names "iq|audio RATE TRX" in a first line, gets a set registered at that
// rate and receives the client's output as frames while less than 256 KB wait unsent.
class Tap : public QObject
{
    Q_OBJECT

public:
    Tap(IqServer& iq, AudioServer& audio, WorkerPool& pool)
        : m_iq(iq), m_audio(audio), m_pool(pool)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &Tap::accept);
    }

    ~Tap() override
    {
        for (auto& s : m_streams)
            release(*s);
    }

    bool listen() { return m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0); }
    quint16 port() const { return m_server.serverPort(); }
    int registered() const { return m_registered; }

    // Sends everything that waits, then closes every connection.
    bool flushAndClose(int timeoutMs)
    {
        for (auto& s : m_streams) {
            if (!s->socket || !s->client)
                continue;
            QElapsedTimer timer;
            timer.start();
            while (s->client->output().readAvailable() > 0 || s->socket->bytesToWrite() > 0) {
                send(*s, true);
                if (s->socket->state() != QAbstractSocket::ConnectedState)
                    break;
                s->socket->waitForBytesWritten(100);
                if (timer.elapsed() > timeoutMs)
                    return false;
            }
            s->socket->disconnectFromHost();
        }
        return true;
    }

signals:
    void registeredChanged(int count);

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto stream = std::make_unique<TapStream>();
            stream->socket = socket;
            TapStream* s = stream.get();
            m_streams.push_back(std::move(stream));
            connect(socket, &QTcpSocket::readyRead, this, [this, s] { readLine(*s); });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, s] { send(*s, false); });
            connect(socket, &QTcpSocket::disconnected, this, [this, s] { release(*s); });
        }
    }

    void readLine(TapStream& s)
    {
        if (s.client)
            return;
        s.line += s.socket->readAll();
        if (!s.line.contains('\n'))
            return;
        const QList<QByteArray> words = s.line.trimmed().split(' ');
        if (words.size() != 3)
            return;
        s.iq = words[0] == "iq";
        s.rate = words[1].toUInt();
        s.trx = words[2].toUInt();
        if (s.iq) {
            s.iqSet = std::make_unique<IqClientSet>(&m_pool);
            s.iqSet->create(int(s.trx) + 1);
            s.iqSet->setSampleRate(deviceRate);
            s.iqSet->setClientRate(s.rate);
            auto client = s.iqSet->client(s.trx);
            connect(client.get(), &IQReceiverChannelClient::readyRead, this, [this, &s] { send(s, false); },
                    Qt::QueuedConnection);
            client->start();
            s.client = client;
            m_iq.addClientSet(s.iqSet.get());
        } else {
            s.audioSet = std::make_unique<AudioClientSet>(&m_pool);
            s.audioSet->create(int(s.trx) + 1);
            s.audioSet->setClientRate(s.rate);
            auto client = s.audioSet->receiver(s.trx);
            connect(client.get(), &AudioReceiverClient::readyRead, this, [this, &s] { send(s, false); },
                    Qt::QueuedConnection);
            m_audio.addClientSet(s.audioSet.get());
            client->start();
            s.client = client;
        }
        emit registeredChanged(++m_registered);
    }

    void send(TapStream& s, bool all)
    {
        if (!s.client || !s.socket || s.socket->state() != QAbstractSocket::ConnectedState)
            return;
        std::vector<Frame> pairs;
        while (all || s.socket->bytesToWrite() < unsentLimit) {
            const unsigned n = std::min(s.client->output().readAvailable(), framePairs);
            if (n == 0)
                return;
            pairs.resize(n);
            s.client->output().read(pairs.data(), n);
            QByteArray frame(64 + int(n) * 8, '\0');
            quint32 header[16] = {s.trx, s.rate, 3, 0, 0, 2 * n, s.iq ? 0u : 1u};
            for (int i = 0; i < 16; ++i)
                qToLittleEndian(header[i], frame.data() + 4 * i);
            char* payload = frame.data() + 64;
            for (unsigned i = 0; i < n; ++i) {
                qToLittleEndian(float(pairs[i].re), payload + 8 * i);
                qToLittleEndian(float(pairs[i].im), payload + 8 * i + 4);
            }
            s.socket->write(frame);
        }
    }

    // The connection removes its set from the server before stopping its clients.
    void release(TapStream& s)
    {
        if (s.iqSet) {
            m_iq.removeClientSet(s.iqSet.get());
            s.iqSet->stopAll();
        }
        if (s.audioSet) {
            m_audio.removeClientSet(s.audioSet.get());
            s.audioSet->stopAll();
        }
        s.client.reset();
    }

    IqServer& m_iq;
    AudioServer& m_audio;
    WorkerPool& m_pool;
    QTcpServer m_server;
    std::vector<std::unique_ptr<TapStream>> m_streams;
    int m_registered = 0;
};

struct Peer
{
    QString kind;
    int rate;
    int trx;
    QString mode;
    std::unique_ptr<QProcess> process;
    QJsonObject result;
};

} // namespace

TEST(StreamPeers, ReaderStallerAndLeaverAtOnce)
{
    streamtest::HeldPool held(1024);
    IqServer iq;
    iq.setReceiverCount(2);
    AudioServer audio;
    audio.setSampleRate(deviceRate);
    Tap tap(iq, audio, held.pool);
    ASSERT_TRUE(tap.listen());

    Peer peers[] = {{"iq", 48000, 0, "read", nullptr, {}},
                    {"audio", 24000, 0, "stall", nullptr, {}},
                    {"iq", 96000, 1, "leave", nullptr, {}}};
    QSignalSpy registered(&tap, &Tap::registeredChanged);
    for (Peer& p : peers) {
        p.process = std::make_unique<QProcess>();
        p.process->setProcessChannelMode(QProcess::SeparateChannels);
        p.process->start(QStringLiteral("python3"),
                         {QStringLiteral(STREAM_PEER_SCRIPT), QString::number(tap.port()), p.kind,
                          QString::number(p.rate), QString::number(p.trx), QString::number(toneHz), p.mode});
    }
    for (int i = 0; i < 50 && tap.registered() < 3; ++i)
        registered.wait(200);
    ASSERT_EQ(tap.registered(), 3);
    ASSERT_EQ(iq.hasClients(), true);

    // The device: a complex tone (audio: cosine left, sine right) in real time, the pace the python
    // reader keeps up with on a busy machine too.
    const double seconds = 3.0;
    const int block = 512;
    const long long blocks = (long long)(seconds * deviceRate / block);
    std::atomic<bool> fed{false};
    std::atomic<long long> longestCallUs{0};
    std::thread feeder([&] {
        std::vector<Frame> frames(block);
        const auto period = std::chrono::duration<double>(block / deviceRate);
        auto next = std::chrono::steady_clock::now();
        for (long long b = 0; b < blocks; ++b) {
            for (int k = 0; k < block; ++k) {
                const double phase = 2.0 * M_PI * toneHz / deviceRate * double(b * block + k);
                frames[std::size_t(k)] = {std::cos(phase), std::sin(phase)};
            }
            for (quint32 rx = 0; rx < 2; ++rx) {
                const auto start = std::chrono::steady_clock::now();
                iq.writeIq(rx, frames.data(), block);
                if (rx == 0)
                    audio.writeRxAudio(0, frames.data(), block);
                const long long us = std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count();
                if (us > longestCallUs.load())
                    longestCallUs.store(us);
            }
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next); // pacing the simulated device, not a wait
        }
        fed.store(true);
    });
    QElapsedTimer clock;
    clock.start();
    while (!fed.load() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    feeder.join();
    // The staller read nothing from its stall until now: a feeder held by it would not have fed.
    ASSERT_TRUE(fed.load());
    peers[1].process->write("go\n");
    // The conversions still queued finish, their signals arrive, then what waits is sent.
    ASSERT_TRUE(held.drain());
    ASSERT_TRUE(held.drain());
    QCoreApplication::processEvents();
    ASSERT_TRUE(tap.flushAndClose(20000));

    for (Peer& p : peers) {
        if (p.process->state() != QProcess::NotRunning) {
            ASSERT_TRUE(p.process->waitForFinished(30000)) << p.mode.toStdString();
        }
        ASSERT_EQ(p.process->exitStatus(), QProcess::NormalExit) << p.mode.toStdString();
        const QByteArray out = p.process->readAllStandardOutput();
        const QByteArray err = p.process->readAllStandardError();
        p.result = QJsonDocument::fromJson(out.trimmed()).object();
        std::printf("%s peer: %s\n", p.mode.toLocal8Bit().constData(), out.trimmed().constData());
        EXPECT_EQ(p.process->exitCode(), 0) << p.mode.toStdString() << ": " << out.toStdString() << err.toStdString();
    }
    const long long fedFrames = blocks * block;
    // The reader received the whole run at its rate; conversion leaves at most one block of
    // 100 frames unconverted.
    const double expected = double(fedFrames) * 48000.0 / deviceRate;
    EXPECT_NEAR(peers[0].result.value("pairs").toDouble(), expected, 200.0);
    EXPECT_EQ(peers[0].result.value("gapsAfterStall").toInt(), 0);
    // The staller stalled; whatever it missed came after its stall.
    EXPECT_TRUE(peers[1].result.value("stalled").toBool());
    EXPECT_LE(peers[1].result.value("pairs").toDouble(), double(fedFrames) * 24000.0 / deviceRate + 200.0);
    // The leaver went mid-run; its set was removed.
    EXPECT_LT(peers[2].result.value("pairs").toDouble(), double(fedFrames) * 96000.0 / deviceRate / 2.0);
    // No call waited for the staller, which stalled through the whole feed (a call takes well
    // under a millisecond).
    EXPECT_LT(longestCallUs.load(), 2500000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(iq.hasClients());
}

#include "StreamPeerTest.moc"
