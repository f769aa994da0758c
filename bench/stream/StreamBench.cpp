// The stream receiver against the simulated radio on loopback: two receivers at 312500 Hz (3125
// datagrams/s) for VTR_BENCH_STREAM_SECONDS (default 60), and a ten-fold burst (31250 datagrams/s)
// for 5 s. Reported: datagrams sent, unanswered, blocks lost before the DSP host, and the receive
// thread's CPU time per datagram against a baseline measured in the same run: a bare loop that
// receives each datagram and sends a header back on its own socket.
#include "SimStream.h"
#include "StreamDspAbstract.h"
#include "StreamMarlet2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

const QHostAddress kRadio{QStringLiteral("127.0.0.51")};
// One port per benchmark, so late datagrams of one run cannot land in the next run's socket.
constexpr quint16 kPortRealTime = 27801;
constexpr quint16 kPortBurst = 27803;
constexpr quint16 kPortBaseline = 27805;

// The benchmarks leave their results here for main to print as ratios; 0 means the benchmark did
// not run or measured nothing.
double g_baselineUs = 0;   // CPU per datagram of the bare echo
double g_streamUs = 0;     // CPU per datagram of the stream at the real cadence
double g_burstUs = 0;

// Unset, non-numeric, zero and negative values all fall back to 60.
int seconds()
{
    const char* s = std::getenv("VTR_BENCH_STREAM_SECONDS");
    const int v = s ? std::atoi(s) : 60;
    return v > 0 ? v : 60;
}

// Counts the blocks and gives the radio audio back, as the DSP host does.
class CountingDsp : public StreamDspAbstract
{
public:
    // A call covers one datagram from each of the two receivers. At 3125 datagrams/s that is
    // 1562.5 calls/s, and 200 audio frames per call give back 312500 frames/s, the stream's own
    // rate.
    void onRxProcess(QVector<COMPLEX>*, int) override
    {
        blocks.fetch_add(1, std::memory_order_relaxed);
        ring.write(audio.data(), int(audio.size()));
    }
    void onBandScopeProcess(QVector<COMPLEX>*) override {}
    void onTxProcess(std::vector<COMPLEX>&, std::vector<COMPLEX>& out) override
    {
        std::fill(out.begin(), out.end(), COMPLEX{0.0, 0.0});
    }
    // The ring belongs to this object, which therefore has to outlive the stream using it.
    CircularBuffer<COMPLEX>* radioAudioRing() override { return &ring; }

    std::atomic<quint64> blocks{0};
    CircularBuffer<COMPLEX> ring{16384};
    std::vector<COMPLEX> audio = std::vector<COMPLEX>(200, COMPLEX{0.1, -0.1});
};

// CPU seconds of the first thread of this process with this name.
double threadCpuSeconds(const QByteArray& name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        // A thread that ended after the listing fails to open and is skipped. Linux keeps only 15
        // characters of a thread name, so a longer name would never match.
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        // The name in parentheses may itself contain spaces, so splitting starts after the last
        // ')'. Index 0 is then field 3, the state, which puts utime at index 11 and stime at 12.
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        return (f.value(11).toDouble() + f.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    // No match gives 0, which a caller cannot tell from a thread that used no CPU.
    return 0;
}

// Covers the calling thread only, so the measured thread has to call it itself, as the echo thread
// does. It avoids the clock-tick steps of the /proc figures.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void runStream(benchmark::State& state, quint16 port, double speed, int durationS, double& perDatagram)
{
    for (auto _ : state) {
        // Declared first so that it is destroyed last, after the stream that holds a pointer to
        // it.
        CountingDsp dsp;
        vtr::sim::SimStream radio;
        StreamMarlet2 stream(&dsp);
        if (!radio.start(kRadio, port) || !stream.open(port, kRadio)) {
            state.SkipWithError("cannot bind the loopback ports");
            return;
        }
        radio.setRate(312500.0);
        radio.setReceivers(2);
        // The speed multiplies the datagram rate: 3125/s at 1.0, 31250/s at 10.0.
        radio.setSpeed(speed);
        radio.setSensorPeriod(100);
        // Taken after opening and before streaming, so the difference leaves out the setup cost.
        const double cpuBefore = threadCpuSeconds("StreamMarlet2");
        radio.setStreaming(true);
        QThread::sleep(ulong(durationS));
        radio.setStreaming(false);
        // Gives the last datagrams time to be processed and answered before the counters are read.
        QThread::msleep(300);
        // Read before close(), because a thread that has ended no longer appears in /proc.
        const double cpu = threadCpuSeconds("StreamMarlet2") - cpuBefore;
        const auto s = radio.stats(100);
        stream.close();
        state.counters["sent"] = double(s.rxSent);
        state.counters["per_s"] = double(s.rxSent) / durationS;
        state.counters["unanswered"] = double(s.rxUnanswered);
        state.counters["bad_answers"] = double(s.badLength + s.unknownSequence + s.duplicateAnswers);
        // Two datagrams, one per receiver, make one block: 187500 sent in 60 s should give 93750
        // blocks.
        state.counters["lost_blocks"] = double(s.rxSent / 2) - double(dsp.blocks.load());
        state.counters["queue_drops"] = double(stream.droppedRx());
        state.counters["audio_answers"] = double(s.audioAnswers);
        state.counters["cpu_s"] = cpu;
        // For example, 0.9 s of CPU over 187500 datagrams is 4.8 us each. With nothing sent the
        // result is 0 instead of a division by zero.
        perDatagram = s.rxSent ? cpu * 1e6 / double(s.rxSent) : 0;
        state.counters["cpu_us_per_datagram"] = perDatagram;
        state.counters["socket_buffer"] = double(stream.socketBufferSize());
    }
}

void BM_StreamTwoReceivers312500(benchmark::State& state)
{
    runStream(state, kPortRealTime, 1.0, seconds(), g_streamUs);
}

void BM_StreamBurstTenfold(benchmark::State& state)
{
    // The burst always lasts 5 s, whatever the environment variable says.
    runStream(state, kPortBurst, 10.0, 5, g_burstUs);
}

// Baseline: receive each datagram and answer with a header, nothing else.
void BM_BareEchoBaseline(benchmark::State& state)
{
    // Capped at 10 s; the figure is per datagram, so the baseline need not run as long as the
    // stream.
    const int durationS = std::min(seconds(), 10);
    for (auto _ : state) {
        vtr::sim::SimStream radio;
        if (!radio.start(kRadio, kPortBaseline)) {
            state.SkipWithError("cannot bind the loopback ports");
            return;
        }
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(kPortBaseline);
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        std::atomic<bool> run{true};
        // Needs no atomic: the echo thread writes it before ending and this thread reads it only
        // after join().
        double cpu = 0;
        std::thread echo([&] {
            const double before = threadCpuSeconds();
            char buffer[2048];
            while (run.load()) {
                pollfd p{fd, POLLIN, 0};
                // The 100 ms timeout bounds how long an idle thread takes to notice that run was
                // cleared.
                if (::poll(&p, 1, 100) <= 0)
                    continue;
                // Empties the socket after each wake-up, so one poll can serve several datagrams.
                // An empty queue returns -1 and leaves the loop, as does a datagram shorter than
                // the 10 bytes sent back.
                for (;;) {
                    sockaddr_in from{};
                    socklen_t len = sizeof from;
                    const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT,
                        reinterpret_cast<sockaddr*>(&from), &len);
                    if (n < 10)
                        break;
                    // Only these two bytes change; the other eight of the answer go back as
                    // received.
                    buffer[4] = buffer[5] = 0;
                    ::sendto(fd, buffer, 10, 0, reinterpret_cast<const sockaddr*>(&from), len);
                }
            }
            cpu = threadCpuSeconds() - before;
        });
        // Same rate and receiver count as the stream runs, so the per-datagram costs compare.
        radio.setRate(312500.0);
        radio.setReceivers(2);
        radio.setStreaming(true);
        QThread::sleep(ulong(durationS));
        radio.setStreaming(false);
        QThread::msleep(300);
        run = false;
        // Joined before the socket is closed, so the thread never polls a closed descriptor.
        echo.join();
        ::close(fd);
        const auto s = radio.stats(100);
        state.counters["sent"] = double(s.rxSent);
        state.counters["unanswered"] = double(s.rxUnanswered);
        state.counters["cpu_s"] = cpu;
        g_baselineUs = s.rxSent ? cpu * 1e6 / double(s.rxSent) : 0;
        state.counters["cpu_us_per_datagram"] = g_baselineUs;
    }
}

// One iteration, since each body already runs for a fixed time. Real time is reported because the
// benchmark thread mostly sleeps and its CPU time would say little.
BENCHMARK(BM_BareEchoBaseline)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_StreamTwoReceivers312500)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_StreamBurstTenfold)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Skipped when the baseline was filtered out or failed, which would mean dividing by zero.
    // With 4.8 us against a baseline of 3.0 us it prints 1.60x.
    if (g_baselineUs > 0) {
        std::printf("receive-thread CPU per datagram / bare echo: real time %.2fx, burst %.2fx\n",
            g_streamUs / g_baselineUs, g_burstUs / g_baselineUs);
    }
    return 0;
}
