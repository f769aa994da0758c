// One microphone packet cycle of the second panel (two reports in through the link's reader,
// decode, listener, headphone ring, encode, three reports out to a null device) against raw
// opus_decode_float + opus_encode_float on the same packets, measured in the same run. Prints
// blocks per second, the real-time factor and the ratio at the end.
#include "BenchSupport.h"
#include "HidApi.h"
#include "Velkor2.h"

#include <benchmark/benchmark.h>
#include <opus.h>

#include <QCoreApplication>

#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int rate = 48000;
constexpr int block = 480;
constexpr int packetsPerIteration = 500; // 5 s of audio: one thread hand-off per iteration
const QString panelPath = QStringLiteral("bench-panel");

// 80-byte microphone packets of speech-like sound: two tones and some noise.
std::vector<std::vector<unsigned char>> micPackets(int count)
{
    int error = 0;
    OpusEncoder* enc = opus_encoder_create(rate, 1, OPUS_APPLICATION_AUDIO, &error);
    opus_encoder_ctl(enc, OPUS_SET_VBR(0));
    opus_encoder_ctl(enc, OPUS_SET_BITRATE(64000));
    std::mt19937 gen(3);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    std::vector<std::vector<unsigned char>> packets;
    std::vector<float> pcm(block);
    long n = 0;
    for (int p = 0; p < count; ++p) {
        for (float& s : pcm) {
            const double t = double(n++) / rate;
            s = float(0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 1270 * t)) + noise(gen);
        }
        unsigned char out[200];
        const int bytes = opus_encode_float(enc, pcm.data(), block, out, sizeof(out));
        packets.emplace_back(out, out + bytes);
    }
    opus_encoder_destroy(enc);
    return packets;
}

// The panel as the benchmark plays it: hands out queued microphone reports as fast as they are
// read, and takes every write without keeping it.
struct Feed
{
    std::mutex mutex;
    std::condition_variable more;
    std::vector<std::array<quint8, 64>> reports;
    std::size_t next = 0;
    long pending = 0;
    std::mutex doneMutex;
    std::condition_variable done;
    long phoneReports = 0;
    long target = 0; // phoneReports that end the iteration
    double readerCpuSeconds = 0.0; // the reader thread's CPU time at the last headphone report
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

class FeedDevice final : public vtr::HidDevice
{
public:
    explicit FeedDevice(Feed& feed) : m_feed(feed) {}
    int read(quint8* data, std::size_t length, int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(m_feed.mutex);
        if (!m_feed.more.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_feed.pending > 0; }))
            return 0;
        std::memcpy(data, m_feed.reports[m_feed.next].data(), length);
        m_feed.next = (m_feed.next + 1) % m_feed.reports.size();
        --m_feed.pending;
        return int(length);
    }
    int write(const quint8* data, std::size_t length) override
    {
        if (data[1] == 16) {
            const double cpu = threadCpuSeconds();
            std::lock_guard<std::mutex> lock(m_feed.doneMutex);
            m_feed.readerCpuSeconds = cpu;
            if (++m_feed.phoneReports == m_feed.target)
                m_feed.done.notify_all();
        }
        return int(length);
    }
    bool setBlocking(bool) override { return true; }
    bool isBlocking() const override { return true; }

private:
    Feed& m_feed;
};

class FeedApi final : public vtr::HidApi
{
public:
    explicit FeedApi(Feed& feed) : m_feed(feed) {}
    QVector<vtr::HidDeviceInfo> enumerate(quint16 vendorId, quint16 productId) override
    {
        vtr::HidDeviceInfo info;
        info.path = panelPath;
        info.vendorId = vendorId;
        info.productId = productId;
        return {info};
    }
    std::unique_ptr<vtr::HidDevice> open(quint16, quint16, const QString&) override { return nullptr; }
    std::unique_ptr<vtr::HidDevice> openPath(const QString& path) override
    {
        return path == panelPath ? std::make_unique<FeedDevice>(m_feed) : nullptr;
    }

private:
    Feed& m_feed;
};

void BM_PanelPacketCycle(benchmark::State& state)
{
    Feed feed;
    for (const auto& p : micPackets(packetsPerIteration)) {
        std::array<quint8, 64> first{}, second{};
        first[0] = second[0] = 17;
        first[1] = 62;
        second[1] = quint8(p.size() - 62);
        std::memcpy(&first[2], p.data(), 62);
        std::memcpy(&second[2], p.data() + 62, p.size() - 62);
        feed.reports.push_back(first);
        feed.reports.push_back(second);
    }
    FeedApi api(feed);
    vtr::setHidApi(&api);
    {
        Velkor2 panel;
        // The page's part: the microphone goes back out to the headphones.
        panel.setMicrophoneListener([&panel](kv::audio::AudioSpan b) { panel.writeHeadphones(b); });
        if (!panel.open(panelPath)) {
            state.SkipWithError("the panel did not open");
            vtr::setHidApi(nullptr);
            return;
        }
        double cpuAtStart = -1.0;
        for (auto _ : state) {
            {
                std::lock_guard<std::mutex> lock(feed.doneMutex);
                feed.target = feed.phoneReports + 3 * packetsPerIteration;
            }
            {
                std::lock_guard<std::mutex> lock(feed.mutex);
                feed.pending += 2 * packetsPerIteration;
            }
            feed.more.notify_all();
            std::unique_lock<std::mutex> lock(feed.doneMutex);
            if (cpuAtStart < 0.0)
                cpuAtStart = feed.readerCpuSeconds;
            feed.done.wait(lock, [&] { return feed.phoneReports >= feed.target; });
        }
        // The reader's own CPU time per iteration (the first iteration's start is not seen; the
        // open's own reports count as its start).
        state.counters["reader_cpu_ms"] =
            1e3 * (feed.readerCpuSeconds - cpuAtStart) / double(state.iterations());
        panel.close();
    }
    vtr::setHidApi(nullptr);
    const double blocks = double(state.iterations()) * packetsPerIteration;
    state.SetItemsProcessed(std::int64_t(blocks));
    state.counters["rtf"] = benchmark::Counter(blocks * block / rate, benchmark::Counter::kIsRate);
}

void BM_RawOpusBaseline(benchmark::State& state)
{
    const auto packets = micPackets(packetsPerIteration);
    int error = 0;
    OpusDecoder* dec = opus_decoder_create(rate, 1, &error);
    OpusEncoder* enc = opus_encoder_create(rate, 2, OPUS_APPLICATION_AUDIO, &error);
    opus_encoder_ctl(enc, OPUS_SET_VBR(0));
    opus_encoder_ctl(enc, OPUS_SET_BITRATE(128000));
    std::vector<float> mono(block);
    std::vector<float> stereo(2 * block);
    unsigned char out[200];
    for (auto _ : state) {
        for (const auto& p : packets) {
            const int k = opus_decode_float(dec, p.data(), opus_int32(p.size()), mono.data(), block, 0);
            for (int i = 0; i < block; ++i)
                stereo[std::size_t(2 * i)] = stereo[std::size_t(2 * i + 1)] = i < k ? mono[std::size_t(i)] : 0.0f;
            benchmark::DoNotOptimize(opus_encode_float(enc, stereo.data(), block, out, sizeof(out)));
        }
    }
    opus_decoder_destroy(dec);
    opus_encoder_destroy(enc);
    const double blocks = double(state.iterations()) * packetsPerIteration;
    state.SetItemsProcessed(std::int64_t(blocks));
    state.counters["rtf"] = benchmark::Counter(blocks * block / rate, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PanelPacketCycle)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOpusBaseline)->UseRealTime()->Unit(benchmark::kMillisecond);

// Prints blocks per second, the real-time factor and the cycle's time over the baseline's.
class CycleReporter : public vtr::bench::MedianReporter
{
public:
    CycleReporter() : MedianReporter(1e3) {} // milliseconds
    void Finalize() override
    {
        MedianReporter::Finalize();
        const auto cycle = m_time.find("BM_PanelPacketCycle");
        const auto raw = m_time.find("BM_RawOpusBaseline");
        if (cycle == m_time.end() || raw == m_time.end() || raw->second <= 0)
            return;
        const double cycleBlocks = packetsPerIteration / cycle->second;
        const double rawBlocks = packetsPerIteration / raw->second;
        std::printf("\nPanel packet cycle against raw Opus decode + encode:\n"
                    "  cycle %8.0f blocks/s (real-time factor %6.1f), raw %8.0f blocks/s (%6.1f),"
                    " cycle = %4.2fx the raw time\n",
                    cycleBlocks, cycleBlocks * block / rate, rawBlocks, rawBlocks * block / rate,
                    cycle->second / raw->second);
    }

private:
    std::string key(std::string name) const override
    {
        const auto real = name.find("/real_time");
        if (real != std::string::npos)
            name.erase(real, std::strlen("/real_time"));
        return strip(std::move(name));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the command objects' event loops
    CycleReporter reporter;
    return vtr::bench::runInterleaved(argc, argv, 9, reporter);
}
