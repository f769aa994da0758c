// One receiver, both channels, on one core: real-time factor of the whole chain of one wake-up
// (input ring to output ring, meters and the stream-server check included) for USB and NFM at the
// lowest and the highest radio rate, USB at every rate with the host's wake-up size, and wide-FM
// stereo at 312500 Hz. Each USB and WFM case also reports the IQ-to-audio latency: a tone burst
// fed in 200-sample datagrams, the thread woken as the host wakes it, from the burst's energy
// centre at the radio to the energy centre of the audio's availability, plus one wake-up's
// processing time.
// Baseline in the same run:
// the two-stage down-converter of both channels with per-sample sine and cosine, beside the
// tone-table mixers the receiver uses.
#include "BenchSupport.h"
#include "DspMarlet2DX.h"
#include "Modulation.h"
#include "ToneMixer.h"
#include "vtrReceiverMarlet2.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793238462643383279;

// A band with an SSB-like tone pair, an FM carrier and noise; for WFM a stereo multiplex.
std::vector<COMPLEX> signal(int n, double rate, bool wideFm)
{
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<COMPLEX> v(static_cast<std::size_t>(n));
    double phase = 0.0;
    for (int k = 0; k < n; ++k) {
        const double t = k / rate;
        std::complex<double> x;
        if (wideFm) {
            const double l = 0.4 * std::sin(2.0 * kPi * 1000.0 * t), r = 0.4 * std::sin(2.0 * kPi * 400.0 * t);
            const double p = 2.0 * kPi * 19000.0 * t;
            const double mpx = 0.5 * (l + r) + 0.5 * (l - r) * std::sin(2.0 * p) + 0.1 * std::sin(p);
            phase += 2.0 * kPi * (10000.0 + 75000.0 * mpx) / rate;
            x = std::polar(0.3, phase);
        } else {
            x = std::polar(0.1, 2.0 * kPi * 11000.0 * t) + std::polar(0.05, 2.0 * kPi * 11700.0 * t)
                + std::polar(0.2, 2.0 * kPi * -19000.0 * t + 2.0 * std::sin(2.0 * kPi * 800.0 * t));
        }
        v[static_cast<std::size_t>(k)] = {x.real() + noise(gen), x.imag() + noise(gen)};
    }
    return v;
}

void configure(vtrReceiverMarlet2& rx, int mode, double rate)
{
    rx.setSampleRate(rate);
    rx.setDownConverter(0, 10000.0);
    rx.setDownConverter(1, -19000.0);
    rx.setSecondChannel(true);
    rx.setWfmStereo(true);
    if (mode == Modulation::USB)
        rx.setBandFilter(100.0, 2900.0);
    else if (mode == Modulation::NFM)
        rx.setBandFilter(-6000.0, 6000.0);
    else
        rx.setBandFilter(-100000.0, 100000.0);
    rx.setModulation(mode);
}

// Milliseconds from the energy centre of a 20 ms tone burst (its samples timed as the radio takes
// them) to the energy centre of the audio, each output sample timed by the datagram whose arrival
// woke the block that made it. USB: the burst is a tone in the passband of channel 0, the AGC off.
// WFM: the burst is a 1 kHz tone at half the deviation on channel 0's carrier, no pilot (the audio
// comes out as mono pairs); the audio counts from 0.1 s on, past the filters' start.
double latencyMs(int mode, double rate, int wake)
{
    vtrReceiverMarlet2 rx(0);
    configure(rx, mode, rate);
    rx.setAgc(2.2, 700.0, 700, 0);
    rx.reset();
    const bool wideFm = mode == Modulation::WFM;
    const int datagram = 200;
    const int total = static_cast<int>(0.4 * rate) / datagram * datagram;
    const double centre = 0.2, width = 0.02, tone = wideFm ? 1000.0 : 11500.0, settled = wideFm ? 0.1 : 0.0;
    std::vector<COMPLEX> x(static_cast<std::size_t>(total));
    double inEnergy = 0.0, inMoment = 0.0, phase = 0.0;
    for (int k = 0; k < total; ++k) {
        const double t = k / rate, u = (t - centre) / width;
        const double w = std::abs(u) < 0.5 ? 0.5 + 0.5 * std::cos(2.0 * kPi * u) : 0.0;
        if (wideFm) {
            phase += 2.0 * kPi * (10000.0 + 75000.0 * 0.5 * w * std::sin(2.0 * kPi * tone * t)) / rate;
            x[static_cast<std::size_t>(k)] = {0.3 * std::cos(phase), 0.3 * std::sin(phase)};
        } else {
            const double a = 0.1 * w;
            x[static_cast<std::size_t>(k)] = {a * std::cos(2.0 * kPi * tone * t), a * std::sin(2.0 * kPi * tone * t)};
        }
        inEnergy += w * w;
        inMoment += w * w * t;
    }
    std::vector<COMPLEX> out(vtrReceiverMarlet2::kBufferSize);
    double outEnergy = 0.0, outMoment = 0.0;
    for (int at = 0; at < total; at += datagram) {
        rx.inputRing().write(x.data() + at, datagram);
        if (rx.inputRing().readAvailable() < unsigned(wake))
            continue;
        rx.processBlock();
        const unsigned produced = rx.outputRing().readAvailable();
        rx.outputRing().read(out.data(), produced);
        const double available = (at + datagram) / rate;
        if (available < settled)
            continue;
        for (unsigned j = 0; j < produced; ++j) {
            const double e = out[j].re * out[j].re + out[j].im * out[j].im;
            outEnergy += e;
            outMoment += e * available;
        }
    }
    if (!(outEnergy > 0.0) || !(inEnergy > 0.0))
        return 0.0;
    return 1000.0 * (outMoment / outEnergy - inMoment / inEnergy);
}

// state.range(0): modulation; range(1): input rate in Hz; range(2): samples per wake-up, 0 for
// the host's wake-up size.
void BM_Receiver(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const double rate = static_cast<double>(state.range(1)) + (state.range(1) % 2 ? 0.5 : 0.0);
    vtrReceiverMarlet2 rx(0);
    configure(rx, mode, rate);
    rx.reset();
    const int block = state.range(2) > 0 ? static_cast<int>(state.range(2)) : DspMarlet2DX::wakeUpSize(rx);
    const bool timed = mode == Modulation::USB || mode == Modulation::WFM;
    const double buffered = timed ? latencyMs(mode, rate, block) : 0.0;

    const int total = block * 256;
    const auto input = signal(total, rate, mode == Modulation::WFM);
    std::vector<COMPLEX> out(static_cast<std::size_t>(block));
    int at = 0;
    long long samples = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        rx.inputRing().write(input.data() + at, static_cast<unsigned>(block));
        rx.processBlock();
        const unsigned produced = rx.outputRing().readAvailable();
        rx.outputRing().read(out.data(), produced);
        benchmark::DoNotOptimize(out[0].re);
        at = at + 2 * block > total ? 0 : at + block;
        samples += block;
    }
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(samples);
    state.counters["realtime_x"] = benchmark::Counter(double(samples) / rate, benchmark::Counter::kIsRate);
    state.counters["wake"] = block;
    if (timed)
        state.counters["latency_ms"] = buffered + (state.iterations() > 0 ? elapsed / double(state.iterations()) : 0.0);
}

// Both channels' down-converters with both stages running (incremental tuning on): range(0) 0 is
// the per-sample sine and cosine baseline, 1 the receiver's tone mixers.
void BM_DownConverter(benchmark::State& state)
{
    const double rate = 312500.0;
    const int block = 1600;
    const auto input = signal(block * 16, rate, false);
    std::vector<COMPLEX> work(static_cast<std::size_t>(block));
    ToneMixer mixers[2];
    const double offsets[2] = {10000.0 / rate, -19000.0 / rate};
    for (int c = 0; c < 2; ++c) {
        mixers[c].setSecondStage(true);
        mixers[c].setFrequency(offsets[c]);
        mixers[c].setSecondFrequency(130.0 / rate);
    }
    double phase[2][2] = {{0, 0}, {0, 0}};
    int at = 0;
    long long samples = 0;
    for (auto _ : state) {
        for (int c = 0; c < 2; ++c) {
            std::copy(input.begin() + at, input.begin() + at + block, work.begin());
            if (state.range(0) == 0) {
                const double w1 = -2.0 * kPi * offsets[c], w2 = -2.0 * kPi * 130.0 / rate;
                double& p1 = phase[c][0];
                double& p2 = phase[c][1];
                for (COMPLEX& s : work) {
                    for (auto [p, w] : {std::pair<double*, double>{&p1, w1}, {&p2, w2}}) {
                        const double cr = std::cos(*p), ci = std::sin(*p);
                        s = {s.re * cr - s.im * ci, s.re * ci + s.im * cr};
                        *p = std::fmod(*p + w, 2.0 * kPi);
                    }
                }
            } else {
                mixers[c].process(work.data(), block);
            }
            benchmark::DoNotOptimize(work[0].re);
        }
        at = at + 2 * block > static_cast<int>(input.size()) ? 0 : at + block;
        samples += block;
    }
    state.SetItemsProcessed(samples);
    state.counters["realtime_x"] = benchmark::Counter(double(samples) / rate, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_Receiver)
    ->ArgNames({"mode", "rate", "block"})
    ->Args({Modulation::USB, 39062, 200})
    ->Args({Modulation::USB, 39062, 0})
    ->Args({Modulation::USB, 78125, 0})
    ->Args({Modulation::USB, 156250, 0})
    ->Args({Modulation::USB, 312500, 0})
    ->Args({Modulation::USB, 312500, 1600})
    ->Args({Modulation::USB, 312500, 2048})
    ->Args({Modulation::NFM, 39062, 200})
    ->Args({Modulation::NFM, 312500, 1600})
    ->Args({Modulation::NFM, 312500, 2048})
    ->Args({Modulation::WFM, 312500, 1600})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DownConverter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

namespace {

// Prints the real-time factors and the down-converter ratio from the medians.
class ReceiverReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && r.repetitions > 1)
                continue;
            std::string name = r.benchmark_name();
            for (const char* cut : {"_median", "/repeats:"}) {
                const auto p = name.find(cut);
                if (p != std::string::npos)
                    name = name.substr(0, p);
            }
            const auto rt = r.counters.find("realtime_x");
            if (rt != r.counters.end())
                m_rows[name] = rt->second.value;
            const auto lat = r.counters.find("latency_ms");
            const auto wake = r.counters.find("wake");
            if (lat != r.counters.end() && wake != r.counters.end())
                m_latency[name] = {wake->second.value, lat->second.value};
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nReal-time factor (one core)\n");
        for (const auto& [name, x] : m_rows)
            std::printf("  %-48s %8.1fx\n", name.c_str(), x);
        std::printf("\nIQ-to-audio latency (wake-up size, ms)\n");
        for (const auto& [name, v] : m_latency)
            std::printf("  %-48s %6.0f %8.2f\n", name.c_str(), v.first, v.second);
        const auto base = m_rows.find("BM_DownConverter/0"), ours = m_rows.find("BM_DownConverter/1");
        if (base != m_rows.end() && ours != m_rows.end() && base->second > 0)
            std::printf("\nDown-converter, tone mixers vs per-sample sin/cos: %.2fx faster\n", ours->second / base->second);
    }

private:
    std::map<std::string, double> m_rows;
    std::map<std::string, std::pair<double, double>> m_latency;
};

} // namespace

int main(int argc, char** argv)
{
    ReceiverReporter reporter;
    return vtr::bench::runInterleaved(argc, argv, 5, reporter);
}
