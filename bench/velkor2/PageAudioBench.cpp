// The panel page's audio path on 480-sample blocks: the microphone block handler (ring write,
// peak, level pacing, the audio server's notify) with the server reading the block out, and the
// headphone callback (gain glide, copy into the panel's headphone ring) with the panel reading it
// out; against a plain loop doing the same copies, max-abs and multiplies, in the same run.
#include "BenchSupport.h"
#include "KvAudioServer.h"
#include "PanelAudio.h"
#include "SampleRing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using kv::audio::AudioFrame;
using kv::audio::AudioSpan;

constexpr int rate = 48000;
constexpr int block = 480;
constexpr int blocksPerIteration = 100; // one second of audio

std::vector<AudioFrame> tone(double hz, long offset)
{
    std::vector<AudioFrame> b(block);
    for (int i = 0; i < block; ++i) {
        const float s = float(0.5 * std::sin(2 * M_PI * hz * double(offset + i) / rate));
        b[std::size_t(i)] = {s, s};
    }
    return b;
}

void BM_PageAudioPath(benchmark::State& state)
{
    kv::vtr2::KvAudioServer server;
    kv::velkor2::SampleRing headphones(9600);
    double shown = 0.0;
    kv::velkor2::PanelAudio audio(
        [&](AudioSpan b) { return headphones.write(b.frames, std::size_t(b.count)); },
        [&](double mic, double phone) { shown += mic + phone; },
        [&] { server.notifyListeners(); });
    audio.gain().enable(1.0f);
    audio.startLevelClock();
    std::vector<AudioFrame> mic = tone(440, 0), phone = tone(1000, 0), out(block);
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < blocksPerIteration; ++i, ++n) {
            if (n % 200 == 0) // "Audio output" toggled now and then: the gain keeps gliding
                audio.gain().setOutput(n % 400 == 0);
            audio.onMicrophone(AudioSpan{block, mic.data()});
            audio.source()->read(AudioSpan{block, out.data()});
            audio.onHeadphones(AudioSpan{block, phone.data()});
            headphones.read(out.data(), block);
        }
        benchmark::DoNotOptimize(out.data());
    }
    benchmark::DoNotOptimize(shown);
    state.counters["blocks/s"] = benchmark::Counter(double(state.iterations()) * blocksPerIteration,
                                                    benchmark::Counter::kIsRate);
}

// The same data movement without the page: copy in and out of two buffers, the block's max-abs
// and one multiply per sample.
void BM_PlainLoopBaseline(benchmark::State& state)
{
    std::vector<AudioFrame> ringA(4096), ringB(9600), scaled(block), out(block);
    std::vector<AudioFrame> mic = tone(440, 0), phone = tone(1000, 0);
    float gain = 0.9f;
    float peaks = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < blocksPerIteration; ++i) {
            std::memcpy(ringA.data(), mic.data(), block * sizeof(AudioFrame));
            float peak = 0.0f;
            for (int k = 0; k < block; ++k)
                peak = std::max(peak, std::max(std::fabs(mic[std::size_t(k)].left), std::fabs(mic[std::size_t(k)].right)));
            peaks += peak;
            std::memcpy(out.data(), ringA.data(), block * sizeof(AudioFrame));
            for (int k = 0; k < block; ++k) {
                scaled[std::size_t(k)].left = phone[std::size_t(k)].left * gain;
                scaled[std::size_t(k)].right = phone[std::size_t(k)].right * gain;
            }
            std::memcpy(ringB.data(), scaled.data(), block * sizeof(AudioFrame));
            std::memcpy(out.data(), ringB.data(), block * sizeof(AudioFrame));
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(out.data());
    }
    benchmark::DoNotOptimize(peaks);
    state.counters["blocks/s"] = benchmark::Counter(double(state.iterations()) * blocksPerIteration,
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PageAudioPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopBaseline)->Unit(benchmark::kMicrosecond);

class PathReporter : public vtr::bench::MedianReporter
{
public:
    PathReporter() : MedianReporter(1.0) {}
    void Finalize() override
    {
        MedianReporter::Finalize();
        const auto page = m_time.find("BM_PageAudioPath");
        const auto plain = m_time.find("BM_PlainLoopBaseline");
        if (page == m_time.end() || plain == m_time.end() || plain->second <= 0)
            return;
        const double perSecond = blocksPerIteration / (page->second * 1e-6);
        std::printf("\nPage audio path against the plain loop (480-sample blocks, both directions):\n"
                    "  page %10.0f blocks/s (real-time factor %8.0f), page = %4.2fx the plain loop's time"
                    " (target <= 2x)\n",
                    perSecond, perSecond * block / rate, page->second / plain->second);
    }
};

} // namespace

int main(int argc, char** argv)
{
    PathReporter reporter;
    return vtr::bench::runInterleaved(argc, argv, 9, reporter);
}
