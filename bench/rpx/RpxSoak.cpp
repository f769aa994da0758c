// Soak run of the RPX server (not run by CI): many clients in a python3 process read IQ and audio at
// 48 kHz, fed in real time at the program's 39062.5 Hz, while the state changes every 100 ms and
// some clients stop reading for a while (less than the silence time-out, so they are kept). Prints
// the resident memory and the dropped frames every 10 s, each client's frame rates, the clients that
// got less than they should, and the longest feeder call.
//   soak_rpx [SECONDS=600] [CLIENTS=32] [STALLERS=2] [STALL_SECONDS=10]
#include "RpxControlItem.h"
#include "RpxManager.h"
#include "RpxServer.h"
#include "StreamServers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The second field of statm counts resident pages, hence the page size. If the file can't be read
// the result is 0.
double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Returns the first line from the process that is a JSON object holding the key. Lines without it,
// or that aren't JSON, are consumed and lost, so answers must be awaited in the order they are
// sent. An empty object means the time ran out.
QJsonObject nextJson(QProcess& process, const char* key, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Lines already buffered are taken first, since waitForReadyRead waits for new data. The
        // short wait lets the events below run between attempts.
        if (process.canReadLine() || process.waitForReadyRead(100)) {
            while (process.canReadLine()) {
                const QJsonObject line = QJsonDocument::fromJson(process.readLine()).object();
                if (line.contains(QLatin1String(key)))
                    return line;
            }
        }
        QCoreApplication::processEvents();
    }
    return {};
}

} // namespace

// Exits with 1 if the server doesn't run and 2 if the peer gives no "ports" line within a minute.
// Clients that fall short are only printed and leave the exit code at 0.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 600.0;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 32;
    const int stallers = argc > 3 ? std::atoi(argv[3]) : 2;
    const double stallFor = argc > 4 ? std::atof(argv[4]) : 10.0;
    constexpr double deviceRate = 39062.5;
    constexpr uint clientRate = 48000;

    RpxManager* manager = RpxManager::instance();
    manager->trxState()->setSampleRate(deviceRate);
    AudioServer::instance()->setSampleRate(deviceRate);
    manager->onEnable(true, 0);
    if (!manager->isServerRunning())
        return 1;

    QProcess peer;
    // The peer's errors go straight to this process's stderr, leaving its stdout to the JSON lines
    // that nextJson reads.
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QStringLiteral("python3"),
               {QStringLiteral(RPX_SOAK_PEER), QString::number(manager->serverPort()), QString::number(clients),
                QString::number(stallers), QString::number(std::min(60.0, seconds / 4)), QString::number(stallFor),
                QString::number(seconds)});
    if (nextJson(peer, "ports", 60000).isEmpty())
        return 2;
    // Reaches only the clients the server holds at this moment, so it has to come after the peer's
    // first answer.
    manager->runInServerThread([](Korvane::RpxServer& server) {
        for (Korvane::RpxControlItem* item : server.control().items()) {
            item->ownState()->setIqOutSampleRate(clientRate);
            item->ownState()->setAudioSampleRate(clientRate);
            item->ownState()->setIqStart(0, true);
            item->ownState()->setAudioStart(0, true);
        }
    });

    // Shared by the feeder and the main thread. Only the feeder stores longestMs, so its separate
    // compare and store lose no update.
    std::atomic<bool> stop{false};
    std::atomic<double> longestMs{0};
    // 625 frames are 16 ms at the device's rate.
    std::thread feeder([&] {
        std::vector<Korvane::RpxControlItem::Frame> iq(625), audio(625);
        long long n = 0;
        auto next = std::chrono::steady_clock::now();
        while (!stop) {
            // n runs on from block to block, so the tone continues across them; the modulo
            // restarts it every 390625 samples, which is 10 s at the device's rate.
            for (int i = 0; i < 625; ++i, ++n)
                iq[std::size_t(i)] = {0.5 * std::cos(0.0327 * double(n % 390625)), 0.5 * std::sin(0.0327 * double(n % 390625))};
            for (int i = 0; i < 625; ++i)
                audio[std::size_t(i)] = {0.1 * std::sin(0.05 * i), 0.1 * std::cos(0.05 * i)};
            // Taken after the blocks are computed, so the time covers the two server calls
            // together and not the sines.
            const auto before = std::chrono::steady_clock::now();
            IqServer::instance()->writeIq(0, iq.data(), 625);
            AudioServer::instance()->writeRxAudio(0, audio.data(), 625);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
            if (ms > longestMs)
                longestMs = ms;
            // The deadline advances from the last deadline, not from now, so delays don't add up.
            // After a 40 ms hold-up the next sleeps return at once until the feeder has caught up
            // with real time.
            next += std::chrono::milliseconds(16);
            std::this_thread::sleep_until(next);
        }
    });

    peer.write("go\n");
    QElapsedTimer clock;
    clock.start();
    qint64 nextReport = 0;
    bool focus = false;
    quint64 lastDropped = 0;
    std::printf("time_s rss_mib dropped_frames\n");
    while (clock.elapsed() < qint64(seconds * 1000)) {
        // Flipped on each pass so that the value set always differs from the previous one.
        focus = !focus;
        manager->trxState()->setAppFocus(focus);
        if (clock.elapsed() >= nextReport) {
            // Summed afresh over the clients present, so the count of a client that has left drops
            // out of the total.
            quint64 dropped = 0;
            manager->runInServerThread([&](Korvane::RpxServer& server) {
                for (Korvane::RpxControlItem* item : server.control().items())
                    dropped += item->droppedFrames();
            });
            std::printf("%6.0f %8.1f %llu\n", double(clock.elapsed()) / 1000.0, residentMiB(),
                        static_cast<unsigned long long>(dropped));
            lastDropped = dropped;
            std::fflush(stdout);
            nextReport += 10000;
        }
        // Spends the 100 ms handling events instead of sleeping, so the main thread's event queue
        // keeps moving.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The feeder still runs while this waits, so the clients aren't starved before the peer
    // reports its results.
    const QJsonObject result = nextJson(peer, "clients", 60000);
    stop = true;
    feeder.join();
    std::printf("longest feeder call: %.2f ms\n", longestMs.load());
    const QJsonArray list = result.value(QStringLiteral("clients")).toArray();
    // Frames per second at 2048 IQ pairs and 4096 audio units per frame: 48000 / 2048 = 23.44 and
    // 48000 / 4096 = 11.72. With the 1 % allowance below, a client needs about 23.20 and 11.60.
    const double iqExpected = clientRate / 2048.0;
    const double audioExpected = clientRate / 4096.0;
    int short_ = 0;
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject c = list[i].toObject();
        const double iq = c.value("iq_per_s").toDouble();
        const double audio = c.value("audio_per_s").toDouble();
        // A client that read all the time gets every frame but those at the run's two ends.
        const bool got = iq >= 0.99 * iqExpected && audio >= 0.99 * audioExpected;
        // The first 'stallers' entries of the list are taken as the clients that paused; they are
        // printed but not counted as short.
        if (i >= stallers && !got)
            ++short_;
        std::printf("client %2d: IQ %.2f frames/s (%.2f expected), audio %.2f frames/s (%.2f expected), %d texts%s%s\n",
                    i, iq, iqExpected, audio, audioExpected, c.value("texts").toInt(), i < stallers ? ", stalled" : "",
                    c.value("closed").toBool() ? ", CLOSED" : "");
    }
    std::printf("clients that read all the time and got less than 99 %% of their frames: %d of %d; frames dropped "
                "at the last report: %llu\n",
                short_, int(list.size()) - stallers, static_cast<unsigned long long>(lastDropped));
    // The peer gets up to 10 s to exit while the server is still up.
    peer.waitForFinished(10000);
    manager->onEnable(false, 0);
    return 0;
}
