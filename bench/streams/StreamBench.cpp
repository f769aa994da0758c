// Stream servers and clients on their hot paths.
//   BM_FanOut: one writeIq / writeRxAudio of a 512-frame block into 1, 4 and 16 running clients
//     while the pool converts, timed on the calling thread, against copying the block into as
//     many ring-sized buffers timed in turn with it.
//   BM_Convert: one client converting 1 s of signal (IQ 312500->384000 and 39062.5->384000,
//     audio 39062.5->48000 and 48000->39062.5) on this thread, against a plain copy.
//   BM_Resample: the resampler alone against the literal two-channel stride-L loop.
// Each pair's ratio of medians is printed at the end.
#include "BenchSupport.h"
#include "StreamClients.h"
#include "StreamServers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Frame = StreamClientCore::Frame;
using Clock = std::chrono::steady_clock;

std::vector<Frame> toneBlock(int n, double f)
{
    std::vector<Frame> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        v[std::size_t(k)] = {std::cos(2.0 * M_PI * f * k), std::sin(2.0 * M_PI * f * k)};
    return v;
}

// ---- fan-out -------------------------------------------------------------------------------

// Drains the clients' output rings, as the remote connections do.
class Drainer
{
public:
    explicit Drainer(std::vector<StreamClientCore*> clients)
        : m_clients(std::move(clients))
        , m_thread([this] { loop(); })
    {
    }
    ~Drainer()
    {
        m_run.store(false);
        m_thread.join();
    }

private:
    void loop()
    {
        std::vector<Frame> sink(65536);
        while (m_run.load()) {
            for (StreamClientCore* c : m_clients) {
                const unsigned n = std::min<unsigned>(c->output().readAvailable(), 65536u);
                if (n)
                    c->output().read(sink.data(), n);
            }
            std::this_thread::yield();
        }
    }

    std::vector<StreamClientCore*> m_clients;
    std::atomic<bool> m_run{true};
    std::thread m_thread;
};

// Arg 0: 0 IQ, 1 receiver audio; arg 1: clients. Each iteration times one walk of the server and
// the plain copies of the block into as many ring-sized buffers (the baseline), in turn, which goes
// first alternating: both meet the machine as it is at that moment. The figure is the ratio of
// their sums; the iteration time is the walk's.
void BM_FanOut(benchmark::State& state)
{
    const bool iq = state.range(0) == 0;
    const int clients = int(state.range(1));
    const std::vector<Frame> block = toneBlock(512, 0.01);

    WorkerPool pool(std::max(2u, std::thread::hardware_concurrency()), 1024);
    IqServer iqServer;
    AudioServer audioServer;
    audioServer.setSampleRate(39062.5);
    std::vector<std::unique_ptr<IqClientSet>> iqSets;
    std::vector<std::unique_ptr<AudioClientSet>> audioSets;
    std::vector<StreamClientCore*> cores;
    for (int i = 0; i < clients; ++i) {
        if (iq) {
            auto set = std::make_unique<IqClientSet>(&pool);
            set->setSampleRate(39062.5);
            set->setClientRate(48000);
            set->client(0)->start();
            cores.push_back(set->client(0).get());
            iqServer.addClientSet(set.get());
            iqSets.push_back(std::move(set));
        } else {
            auto set = std::make_unique<AudioClientSet>(&pool);
            audioServer.addClientSet(set.get());
            set->receiver(0)->start();
            cores.push_back(set->receiver(0).get());
            audioSets.push_back(std::move(set));
        }
    }
    // The baseline copies into buffers of the rings' size, at a moving position as a ring
    // write does, so both write the same amount of memory.
    const std::size_t ringSize = cores.front()->input().capacity();
    std::vector<std::vector<Frame>> copies(static_cast<std::size_t>(clients), std::vector<Frame>(ringSize));
    std::size_t at = 0;
    auto drainer = std::make_unique<Drainer>(cores);

    const auto timed = [](auto&& f) {
        const auto start = Clock::now();
        f();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto copy = [&] {
        for (auto& c : copies)
            std::memcpy(static_cast<void*>(c.data() + at), block.data(), 512 * sizeof(Frame));
        at = (at + 512) % ringSize;
        benchmark::ClobberMemory();
    };
    const auto walk = [&] {
        if (iq)
            iqServer.writeIq(0, block.data(), 512);
        else
            audioServer.writeRxAudio(0, block.data(), 512);
    };
    double walks = 0;
    double copied = 0;
    bool walkFirst = true;
    for (auto _ : state) {
        // Not timed: wait until the pool has caught up, so every write fits and posts.
        for (StreamClientCore* c : cores)
            while (c->input().readAvailable() > c->input().capacity() / 8)
                std::this_thread::yield();
        double w = 0;
        double b = 0;
        if (walkFirst) {
            w = timed(walk);
            b = timed(copy);
        } else {
            b = timed(copy);
            w = timed(walk);
        }
        walkFirst = !walkFirst;
        walks += w;
        copied += b;
        state.SetIterationTime(w);
    }
    drainer.reset();
    for (auto& set : iqSets) {
        iqServer.removeClientSet(set.get());
        set->stopAll();
    }
    for (auto& set : audioSets) {
        audioServer.removeClientSet(set.get());
        set->stopAll();
    }
    state.counters["over_copies"] = copied > 0 ? walks / copied : 0.0;
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_FanOut)
    ->ArgsProduct({{0, 1}, {1, 4, 16}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// ---- conversion ----------------------------------------------------------------------------

struct Case
{
    const char* name;
    StreamClientCore::Kind kind;
    double in, out;
};

const Case cases[] = {
    {"IQ 312500->384000", StreamClientCore::Kind::Iq, 312500, 384000},
    {"IQ 39062.5->384000", StreamClientCore::Kind::Iq, 39062.5, 384000},
    {"audio 39062.5->48000", StreamClientCore::Kind::AudioReceiver, 39062.5, 48000},
    {"audio 48000->39062.5", StreamClientCore::Kind::AudioTransmitter, 48000, 39062.5},
};

// A client whose pool never runs its task: the benchmark converts on its own thread.
class HeldClient
{
public:
    explicit HeldClient(const Case& c)
        : m_pool(1, 4)
    {
        m_pool.tryPost([this] {
            std::unique_lock<std::mutex> guard(m_mutex);
            m_released.wait(guard, [this] { return m_release; });
        });
        switch (c.kind) {
        case StreamClientCore::Kind::Iq:
            client = std::make_shared<IqChannelCore>(0, &m_pool);
            break;
        case StreamClientCore::Kind::AudioReceiver:
            client = std::make_shared<AudioReceiverCore>(0, &m_pool);
            break;
        case StreamClientCore::Kind::AudioTransmitter:
            client = std::make_shared<AudioTransmitterCore>(0, &m_pool);
            break;
        }
        if (c.kind == StreamClientCore::Kind::AudioTransmitter) {
            client->setSampleRate(c.in);
            client->setServerRate(c.out);
        } else {
            client->setInputRate(c.in);
            client->setOutputRate(c.out);
        }
        client->start();
    }
    ~HeldClient()
    {
        client.reset();
        std::lock_guard<std::mutex> guard(m_mutex);
        m_release = true;
        m_released.notify_all();
    }

    std::shared_ptr<StreamClientCore> client;

private:
    WorkerPool m_pool;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
};

// Arg 0: case; arg 1: 0 plain copy of the same frames (baseline), 1 the client.
void BM_Convert(benchmark::State& state)
{
    const Case& c = cases[state.range(0)];
    const bool base = state.range(1) == 0;
    HeldClient held(c);
    StreamClientCore& client = *held.client;
    const int block = 2048; // fed per step; the client converts in its own blocks
    const std::vector<Frame> in = toneBlock(block, 0.01);
    std::vector<Frame> sink(65536);
    std::vector<Frame> copy(block);
    long long consumed = 0;
    for (auto _ : state) {
        if (base) {
            std::memcpy(static_cast<void*>(copy.data()), in.data(), block * sizeof(Frame));
            benchmark::ClobberMemory();
        } else {
            client.push(in.data(), block);
            client.convert();
            const unsigned n = client.output().readAvailable();
            if (n)
                client.output().read(sink.data(), n);
        }
        consumed += block;
    }
    state.SetItemsProcessed(consumed);
    state.counters["realtime_x"] = benchmark::Counter(double(consumed) / c.in, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Convert)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

// ---- the resampler alone -------------------------------------------------------------------

// The literal loop: per channel a ring of doubles and a stride-L walk over the prototype.
class LiteralChannel
{
public:
    LiteralChannel(const std::vector<double>& prototype, int L, int M)
        : m_h(prototype), m_L(L), m_M(M), m_history(131072, 0.0)
    {
    }
    int process(const double* in, int n, double* out)
    {
        const int mask = int(m_history.size()) - 1;
        const int taps = int(m_h.size());
        int count = 0;
        for (int k = 0; k < n; ++k) {
            m_history[std::size_t(m_write)] = in[k];
            const int newest = m_write;
            m_write = (m_write + 1) & mask;
            while (m_phase < m_L) {
                double y = 0.0;
                for (int j = 0; m_phase + j * m_L < taps; ++j)
                    y += m_h[std::size_t(m_phase + j * m_L)] * m_history[std::size_t((newest - j) & mask)];
                out[count++] = m_L * y;
                m_phase += m_M;
            }
            m_phase -= m_L;
        }
        return count;
    }

private:
    std::vector<double> m_h;
    int m_L, m_M;
    std::vector<double> m_history;
    int m_write = 0;
    int m_phase = 0;
};

// Arg 0: case; arg 1: 0 literal loop (baseline), 1 AudioResampler. Blocks as the clients use.
void BM_Resample(benchmark::State& state)
{
    const Case& c = cases[state.range(0)];
    const bool base = state.range(1) == 0;
    AudioResampler r;
    r.setRates(c.in * 10.0, c.out * 10.0);
    const int L = r.up();
    const int M = r.down();
    LiteralChannel re(r.realChannel()->prototype(), L, M);
    LiteralChannel im(r.realChannel()->prototype(), L, M);
    const int n = c.kind == StreamClientCore::Kind::Iq ? 400 : 512;
    const std::vector<Frame> in = toneBlock(n, 0.01);
    std::vector<double> reIn(n), imIn(n);
    std::vector<Frame> out(std::size_t(std::ceil(double(n) * L / M)) + 1);
    std::vector<double> reOut(out.size()), imOut(out.size());
    long long consumed = 0;
    for (auto _ : state) {
        if (base) {
            for (int i = 0; i < n; ++i) {
                reIn[std::size_t(i)] = in[std::size_t(i)].re;
                imIn[std::size_t(i)] = in[std::size_t(i)].im;
            }
            const int count = re.process(reIn.data(), n, reOut.data());
            im.process(imIn.data(), n, imOut.data());
            for (int i = 0; i < count; ++i)
                out[std::size_t(i)] = {reOut[std::size_t(i)], imOut[std::size_t(i)]};
        } else {
            r.process(in.data(), n, out.data());
        }
        benchmark::DoNotOptimize(out[0].re);
        consumed += n;
    }
    state.SetItemsProcessed(consumed);
    state.counters["realtime_x"] = benchmark::Counter(double(consumed) / c.in, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Resample)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Prints baseline/measured ratios of the medians (or of single runs without repetitions).
class RatioReporter : public vtr::bench::MedianReporter
{
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\nFan-out, time on the calling thread / plain copies timed in turn (at most 8x wanted):\n");
        for (int kind : {0, 1})
            for (int clients : {1, 4, 16}) {
                const std::string name = "BM_FanOut/" + std::to_string(kind) + "/" + std::to_string(clients)
                                         + "/manual_time";
                if (const double* r = counter(name, "over_copies"))
                    std::printf("  %-40s %8.2fx\n",
                                (std::string(kind == 0 ? "writeIq" : "writeRxAudio") + " into " + std::to_string(clients))
                                    .c_str(),
                                *r);
            }
        std::printf("\nConversion, client time / plain copy:\n");
        for (int i = 0; i < 4; ++i)
            pair(cases[i].name, "BM_Convert/" + std::to_string(i) + "/1", "BM_Convert/" + std::to_string(i) + "/0");
        std::printf("\nResampler, literal loop time / ours (at least 3x wanted):\n");
        for (int i = 0; i < 4; ++i)
            pair(cases[i].name, "BM_Resample/" + std::to_string(i) + "/0", "BM_Resample/" + std::to_string(i) + "/1");
    }

private:
    void pair(const std::string& label, const std::string& numerator, const std::string& denominator) const
    {
        ratio("  %-40s %8.2fx\n", label, numerator, denominator);
    }
};

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return vtr::bench::runInterleaved(argc, argv, 5, reporter);
}
