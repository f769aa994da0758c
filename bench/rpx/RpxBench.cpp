// RPX binary frames on their hot paths, and the memory an idle client costs.
//   BM_FrameBuild: the header and the saturating conversion of 2048 pairs into a client's frame
//     storage, against a plain double->float loop (the baseline) in batches taken in turn.
//   BM_FanOut/<readers>/0: a thread writes 16448-byte blocks to as many QTcpSocket readers;
//   BM_FanOut/<readers>/1: the RPX server thread sends 384 kHz IQ frames to as many WebSocket
//     readers. Time is the sending thread's CPU time per frame.
//   BM_ParseFrame/<entries>: the text parser takes a frame of that many unknown entries followed
//     by as many dds entries; twice the entries should cost about twice the time.
//   BM_IdleClientMemory/0: resident memory per idle plain WebSocket connection (the baseline);
//   BM_IdleClientMemory/1: per idle RPX client that took its burst;
//   BM_StreamingClientMemory/<clients>: per RPX client streaming IQ and audio at the program's
//   rates, and the resident size once the clients left against before they came.
// The ratios of the medians are printed at the end.
#include "BenchSupport.h"
#include "RpxControlItem.h"
#include "RpxFrameQueue.h"
#include "RpxParser.h"
#include "RpxManager.h"
#include "RpxServer.h"
#include "StreamServers.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Frame = Korvane::RpxControlItem::Frame;
constexpr int pairs = 2048;
constexpr int frameBytes = 64 + 8 * pairs;

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::vector<Frame> tone()
{
    std::vector<Frame> v(pairs);
    for (int i = 0; i < pairs; ++i)
        v[std::size_t(i)] = {0.5 * std::cos(0.01 * i), 0.5 * std::sin(0.01 * i)};
    return v;
}

// The plain loop and the frame build in short batches taken in turn, so both meet the machine as
// it is at that moment; the frame is built where a client builds it, in its queue's storage behind
// the room for the WebSocket header.
double g_frameBuildRatio = 0;

void BM_FrameBuild(benchmark::State& state)
{
    const auto in = tone();
    std::vector<float> out(2 * pairs);
    const double* values = reinterpret_cast<const double*>(in.data());
    Korvane::RpxFrameQueue queue;
    constexpr int prefix = Korvane::RpxControlItem::wirePrefix;
    char* const storage = queue.place(prefix + frameBytes);
    bool moved = false;
    const auto plain = [&] {
        for (int i = 0; i < 2 * pairs; ++i)
            out[std::size_t(i)] = float(values[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    };
    const auto build = [&] {
        char* frame = queue.place(prefix + frameBytes) + prefix;
        Korvane::RpxControlItem::writeHeader(frame, 0, 384000, 2 * pairs, 0);
        Korvane::RpxControlItem::toFloats(in.data(), pairs, frame + 64);
        moved = moved || frame != storage + prefix;
        benchmark::DoNotOptimize(frame);
        benchmark::ClobberMemory();
    };
    g_frameBuildRatio = vtr::bench::median(vtr::bench::pairedRatios(state, 200, build, plain));
    if (moved)
        state.SkipWithError("the frame storage was reallocated");
    state.counters["build_over_plain"] = g_frameBuildRatio;
    state.SetItemsProcessed(state.iterations() * 200 * pairs);
}
BENCHMARK(BM_FrameBuild)->Iterations(400)->Repetitions(1);

// Readers in a thread of their own that take and drop everything.
class Readers
{
public:
    Readers()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~Readers()
    {
        QMetaObject::invokeMethod(&m_context, [this] {
            m_ws.clear();
            m_tcp.clear();
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    void openWebSockets(int n, quint16 port)
    {
        QMetaObject::invokeMethod(&m_context, [this, n, port] {
            for (int i = 0; i < n; ++i) {
                auto socket = std::make_shared<QWebSocket>();
                socket->setMaxAllowedIncomingMessageSize(1 << 20);
                socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
                m_ws.push_back(socket);
            }
        }, Qt::BlockingQueuedConnection);
    }

    void openTcp(int n, quint16 port)
    {
        QMetaObject::invokeMethod(&m_context, [this, n, port] {
            for (int i = 0; i < n; ++i) {
                auto socket = std::make_shared<QTcpSocket>();
                QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(), [s = socket.get()] { s->readAll(); });
                socket->connectToHost(QHostAddress::LocalHost, port);
                m_tcp.push_back(socket);
            }
        }, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
    std::vector<std::shared_ptr<QWebSocket>> m_ws;
    std::vector<std::shared_ptr<QTcpSocket>> m_tcp;
};

// The plain baseline: a sender thread that owns a TCP server and writes every block to each peer.
class TcpSender
{
public:
    TcpSender()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&m_context, [this] {
            m_server = std::make_unique<QTcpServer>();
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
        }, Qt::BlockingQueuedConnection);
    }
    ~TcpSender()
    {
        QMetaObject::invokeMethod(&m_context, [this] {
            m_peers.clear();
            m_server.reset();
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }

    int accept(int n)
    {
        int got = 0;
        for (int tries = 0; tries < 500 && got < n; ++tries) {
            QMetaObject::invokeMethod(&m_context, [this, &got] {
                m_server->waitForNewConnection(10);
                while (QTcpSocket* s = m_server->nextPendingConnection())
                    m_peers.emplace_back(s);
                got = int(m_peers.size());
            }, Qt::BlockingQueuedConnection);
        }
        return got;
    }

    // Writes 'frames' blocks to every peer; the sender's CPU seconds.
    double send(int frames, const std::vector<Frame>& in)
    {
        double cpu = 0;
        QMetaObject::invokeMethod(&m_context, [&] {
            QByteArray block(frameBytes, '\0');
            Korvane::RpxControlItem::toFloats(in.data(), pairs, block.data() + 64);
            const double start = threadCpuSeconds();
            for (int f = 0; f < frames; ++f)
                for (auto& peer : m_peers)
                    peer->write(block);
            // Until the kernel took every byte, so both sides pay for all their writes.
            for (auto& peer : m_peers)
                while (peer->bytesToWrite() > 0)
                    peer->waitForBytesWritten(10);
            cpu = threadCpuSeconds() - start;
        }, Qt::BlockingQueuedConnection);
        return cpu;
    }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<QTcpServer> m_server;
    std::vector<std::unique_ptr<QTcpSocket>> m_peers;
    quint16 m_port = 0;
};

double serverCpu()
{
    double cpu = 0;
    RpxManager::instance()->runInServerThread([&](Korvane::RpxServer&) { cpu = threadCpuSeconds(); });
    return cpu;
}

// The server thread's CPU time once every client's socket has handed all its bytes to the kernel.
double serverCpuWhenWritten()
{
    for (;;) {
        double cpu = 0;
        bool written = true;
        RpxManager::instance()->runInServerThread([&](Korvane::RpxServer& server) {
            cpu = threadCpuSeconds();
            for (Korvane::RpxControlItem* item : server.control().items())
                written = written && item->socket()->bytesToWrite() == 0;
        });
        if (written)
            return cpu;
        QThread::usleep(500);
    }
}

void BM_FanOut(benchmark::State& state)
{
    const int readers = int(state.range(0));
    const bool rpx = state.range(1) == 1;
    const auto in = tone();
    constexpr int framesPerRound = 32;
    Readers sink;
    if (!rpx) {
        TcpSender sender;
        sink.openTcp(readers, sender.port());
        if (sender.accept(readers) != readers) {
            state.SkipWithError("readers did not connect");
            return;
        }
        for (auto _ : state)
            state.SetIterationTime(sender.send(framesPerRound, in) / framesPerRound);
        return;
    }
    RpxManager* manager = RpxManager::instance();
    manager->trxState()->setSampleRate(384000.0);
    manager->onEnable(true, 0);
    sink.openWebSockets(readers, manager->serverPort());
    int ready = 0;
    for (int tries = 0; tries < 500 && ready < readers; ++tries) {
        QThread::msleep(10);
        manager->runInServerThread([&](Korvane::RpxServer& server) {
            ready = 0;
            for (Korvane::RpxControlItem* item : server.control().items()) {
                item->ownState()->setIqOutSampleRate(384000);
                item->ownState()->setIqStart(0, true);
                ++ready;
            }
        });
    }
    if (ready != readers) {
        state.SkipWithError("readers did not connect");
        manager->onEnable(false, 0);
        return;
    }
    for (auto _ : state) {
        const double start = serverCpu();
        for (int f = 0; f < framesPerRound; ++f)
            IqServer::instance()->writeIq(0, in.data(), pairs);
        // Queued after the clients' announcements: by then every frame of the round was sent.
        state.SetIterationTime((serverCpuWhenWritten() - start) / framesPerRound);
    }
    quint64 dropped = 0;
    manager->runInServerThread([&](Korvane::RpxServer& server) {
        for (Korvane::RpxControlItem* item : server.control().items())
            dropped += item->droppedFrames();
    });
    state.counters["dropped"] = double(dropped);
    manager->onEnable(false, 0);
}
BENCHMARK(BM_FanOut)->ArgsProduct({{1, 8, 32}, {0, 1}})->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

// A command that takes "dds:<n>" entries and reads their number, like the frequency commands.
class DdsCommand : public Korvane::RpxParserCommandAbsract
{
public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    bool parse(QStringList& entries) override
    {
        return consumeEntries(entries, QStringLiteral("dds"), 2, 2, [this](const Entry& entry) {
            int v = 0;
            if (toInt(entry.args.value(0), v))
                sum += v;
        });
    }
    long long sum = 0;
};

void BM_ParseFrame(benchmark::State& state)
{
    const int n = int(state.range(0));
    QString frame;
    for (int i = 0; i < n; ++i)
        frame += QStringLiteral("unknown:%1;").arg(i);
    for (int i = 0; i < n; ++i)
        frame += QStringLiteral("dds:%1;").arg(i);
    Korvane::RpxParser parser;
    DdsCommand dds(&parser, nullptr);
    parser.addCommand(&dds);
    for (auto _ : state) {
        parser.parse(frame);
        benchmark::DoNotOptimize(dds.sum);
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_ParseFrame)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Resident memory of the process, in bytes.
double residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// The plain baseline of a connection: a WebSocket server in a thread of its own that accepts and
// holds its sockets and does nothing else.
class PlainWebSocketServer
{
public:
    PlainWebSocketServer()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&m_context, [this] {
            m_server = std::make_unique<QWebSocketServer>(QStringLiteral("plain"), QWebSocketServer::NonSecureMode);
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
            QObject::connect(m_server.get(), &QWebSocketServer::newConnection, &m_context, [this] {
                while (QWebSocket* s = m_server->nextPendingConnection())
                    m_sockets.emplace_back(s);
                m_count.store(int(m_sockets.size()));
            });
        }, Qt::BlockingQueuedConnection);
    }
    ~PlainWebSocketServer()
    {
        QMetaObject::invokeMethod(&m_context, [this] {
            m_sockets.clear();
            m_server.reset();
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }
    int count() const { return m_count.load(); }
    void closeAll()
    {
        QMetaObject::invokeMethod(&m_context, [this] {
            m_sockets.clear();
            m_count.store(0);
        }, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<QWebSocketServer> m_server;
    std::vector<std::unique_ptr<QWebSocket>> m_sockets;
    std::atomic<int> m_count{0};
    quint16 m_port = 0;
};

int rpxClientCount()
{
    int n = 0;
    RpxManager::instance()->runInServerThread([&](Korvane::RpxServer& server) { n = server.control().items().size(); });
    return n;
}

bool waitUntil(const std::function<bool()>& condition)
{
    for (int tries = 0; tries < 1000; ++tries) {
        if (condition())
            return true;
        QThread::msleep(10);
    }
    return false;
}

// Resident memory per idle connection (clients and server in this process): 32 clients connect,
// take their burst (RPX) and stay idle. /0: a plain WebSocket server; /1: the RPX server.
double g_bytesPerConnection[2] = {0, 0};

void BM_IdleClientMemory(benchmark::State& state)
{
    const bool rpx = state.range(0) == 1;
    constexpr int clients = Korvane::RpxServer::maxClients;
    RpxManager* manager = RpxManager::instance();
    std::unique_ptr<PlainWebSocketServer> plain;
    if (rpx) {
        manager->trxState()->setTrxCount(2);
        manager->trxState()->setSampleRate(192000.0);
        manager->onEnable(true, 0);
    } else {
        plain = std::make_unique<PlainWebSocketServer>();
    }
    const quint16 port = rpx ? manager->serverPort() : plain->port();
    const auto connected = [&] { return rpx ? rpxClientCount() : plain->count(); };
    double perConnection = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = residentBytes();
        {
            Readers sink;
            sink.openWebSockets(clients, port);
            if (!waitUntil([&] { return connected() == clients; })) {
                state.SkipWithError("clients did not connect");
                break;
            }
            QThread::msleep(200); // the bursts are sent and read
            // The largest growth of the rounds: a later round may reuse what an earlier one freed.
            perConnection = std::max(perConnection, (residentBytes() - before) / clients);
        }
        if (plain)
            plain->closeAll();
        waitUntil([&] { return connected() == 0; });
        state.SetIterationTime(1e-3);
    }
    if (rpx) {
        manager->onEnable(false, 0);
        manager->trxState()->setTrxCount(1);
    }
    g_bytesPerConnection[rpx ? 1 : 0] = perConnection;
    state.counters["KiB_per_client"] = perConnection / 1024.0;
}
BENCHMARK(BM_IdleClientMemory)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Repetitions(1);

// Resident memory per streaming client at the program's rates: 1, 8 or 32 RPX clients (two
// transceivers) stream the IQ of transceiver 0 (device 39062.5 Hz, client 48 kHz) and its audio
// (device 39062.5 Hz, client 48 kHz) for two seconds; then the streams stop and the clients leave,
// and the process's resident size is compared with before.
std::map<int, double> g_bytesPerStreamingClient;
std::map<int, double> g_residentAfterOverBefore;

void BM_StreamingClientMemory(benchmark::State& state)
{
    const int clients = int(state.range(0));
    constexpr double deviceRate = 39062.5;
    RpxManager* manager = RpxManager::instance();
    manager->trxState()->setTrxCount(2);
    manager->trxState()->setSampleRate(deviceRate);
    IqServer::instance()->setReceiverCount(2);
    AudioServer::instance()->setSampleRate(deviceRate);
    manager->onEnable(true, 0);
    const quint16 port = manager->serverPort();
    // 625 frames are 16 ms at the device's rate.
    std::vector<Korvane::RpxControlItem::Frame> iq(625), audio(625);
    for (std::size_t i = 0; i < iq.size(); ++i)
        iq[i] = {0.5 * std::cos(0.0327 * double(i)), 0.5 * std::sin(0.0327 * double(i))};
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = {0.1 * std::sin(0.05 * double(i)), 0.1 * std::cos(0.05 * double(i))};
    double perClient = 0;
    double afterOverBefore = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = residentBytes();
        double streaming = before;
        {
            Readers sink;
            sink.openWebSockets(clients, port);
            if (!waitUntil([&] { return rpxClientCount() == clients; })) {
                state.SkipWithError("clients did not connect");
                break;
            }
            manager->runInServerThread([](Korvane::RpxServer& server) {
                for (Korvane::RpxControlItem* item : server.control().items()) {
                    item->ownState()->setIqOutSampleRate(48000);
                    item->ownState()->setAudioSampleRate(48000);
                    item->ownState()->setIqStart(0, true);
                    item->ownState()->setAudioStart(0, true);
                }
            });
            for (int tick = 0; tick < 125; ++tick) { // 16 ms of each, two seconds
                IqServer::instance()->writeIq(0, iq.data(), int(iq.size()));
                AudioServer::instance()->writeRxAudio(0, audio.data(), int(audio.size()));
                QThread::msleep(16);
            }
            streaming = residentBytes();
            manager->runInServerThread([](Korvane::RpxServer& server) {
                for (Korvane::RpxControlItem* item : server.control().items()) {
                    item->ownState()->setIqStart(0, false);
                    item->ownState()->setAudioStart(0, false);
                }
            });
        }
        waitUntil([&] { return rpxClientCount() == 0; });
        QThread::msleep(200); // the server thread's clean-up
        const double after = residentBytes();
        perClient = std::max(perClient, (streaming - before) / clients);
        afterOverBefore = after / before; // the last round: one-time set-ups are behind it
        state.SetIterationTime(1e-3);
    }
    manager->onEnable(false, 0);
    manager->trxState()->setTrxCount(1);
    IqServer::instance()->setReceiverCount(1);
    g_bytesPerStreamingClient[clients] = perClient;
    g_residentAfterOverBefore[clients] = afterOverBefore;
    state.counters["KiB_per_client"] = perClient / 1024.0;
    state.counters["after_over_before"] = afterOverBefore;
}
BENCHMARK(BM_StreamingClientMemory)->Arg(1)->Arg(8)->Arg(32)->UseManualTime()->Iterations(2)->Repetitions(1);

class RatioReporter : public vtr::bench::MedianReporter
{
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\nResident memory per idle connection, two transceivers (RPX under 1024 KiB wanted):\n");
        std::printf("  %-40s %8.0f KiB\n", "plain WebSocket connection", g_bytesPerConnection[0] / 1024.0);
        std::printf("  %-40s %8.0f KiB\n", "RPX client", g_bytesPerConnection[1] / 1024.0);
        if (g_bytesPerConnection[0] > 0)
            std::printf("  %-40s %8.2fx\n", "RPX / plain", g_bytesPerConnection[1] / g_bytesPerConnection[0]);
        std::printf("\nResident memory per streaming client, IQ + audio 39062.5 Hz -> 48 kHz (under 4096 KiB wanted):\n");
        for (const auto& [clients, bytes] : g_bytesPerStreamingClient) {
            std::printf("  %-40s %8.0f KiB\n", (std::to_string(clients) + " clients").c_str(), bytes / 1024.0);
            std::printf("  %-40s %8.3fx\n", "  resident after they left / before", g_residentAfterOverBefore[clients]);
        }
        std::printf("\nIQ frame build / plain double->float loop (at most 1.5x wanted):\n");
        std::printf("  %-40s %8.2fx\n", "2048 pairs, batches in turn", g_frameBuildRatio);
        std::printf("\nServer-thread CPU per frame, RPX / plain TCP writes (at most 1.5x wanted):\n");
        for (int readers : {1, 8, 32}) {
            const std::string stem = "BM_FanOut/" + std::to_string(readers);
            const std::string tail = "/iterations:40/manual_time";
            ratio("  %-40s %8.2fx\n", std::to_string(readers) + " readers", stem + "/1" + tail,
                  stem + "/0" + tail);
        }
        std::printf("\nText frame parse, twice the entries / the entries (about 2x wanted, 4x is quadratic):\n");
        ratio("  %-40s %8.2fx\n", "50,000 / 25,000 of each kind", "BM_ParseFrame/50000", "BM_ParseFrame/25000");
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RatioReporter reporter;
    return vtr::bench::runInterleaved(argc, argv, 3, reporter);
}
