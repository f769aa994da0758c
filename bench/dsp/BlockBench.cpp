// The receive and transmit blocks at their real configurations, one core: samples per second and
// the real-time factor at each block's rate. The FIR filters run beside a direct-form convolution
// of the same length and the automatic notch beside the plain masked-ring loop, in the same run.
#include "Agc.h"
#include "AutoNotch.h"
#include "BenchSupport.h"
#include "BiQuadEqualizer.h"
#include "CtcssDetector.h"
#include "DemodNFM.h"
#include "DemodSAM.h"
#include "FastFir.h"
#include "FftFilter.h"
#include "ToneMixer.h"
#include "vtrDemodAM.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 39062.5;
constexpr double kInputRate = 312500.0;

// The fixed seed gives the same samples for the same length, so paired cases get equal input. The
// envelope swings between 0.15 and 0.45, and the phase term of 2 rad at 500 Hz gives a peak
// deviation of 1000 Hz. These figures hold at kRate; blocks run at kInputRate see the same
// samples, hence every frequency eight times higher.
std::vector<COMPLEX> signal(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<COMPLEX> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        // A carrier 1 kHz off, AM and FM modulated, in noise.
        const double env = 0.3 * (1.0 + 0.5 * std::cos(2.0 * M_PI * 700.0 / kRate * k));
        const double ph = 2.0 * M_PI * 1000.0 / kRate * k + 2.0 * std::sin(2.0 * M_PI * 500.0 / kRate * k);
        v[static_cast<std::size_t>(k)] = {env * std::cos(ph) + noise(gen), env * std::sin(ph) + noise(gen)};
    }
    return v;
}

// Runs 'process' over a fresh copy of a long signal in blocks of 'block', as the owner does.
template <typename Process>
void run(benchmark::State& state, double rate, int block, Process process)
{
    const int total = block * 64;
    const auto input = signal(total, 1);
    std::vector<COMPLEX> work(input);
    long long samples = 0;
    int at = 0;
    for (auto _ : state) {
        // process() works in place, so a second pass over work would feed it its own output. The
        // copy is refreshed with the clock stopped, while the block under test keeps its state
        // across the jump.
        if (at + block > total) {
            state.PauseTiming();
            work = input;
            at = 0;
            state.ResumeTiming();
        }
        process(work.data() + at, block);
        benchmark::DoNotOptimize(work[static_cast<std::size_t>(at)].re);
        at += block;
        samples += block;
    }
    state.SetItemsProcessed(samples);
    // kIsRate divides by the run's measured time, which leaves seconds of signal handled per
    // second: 39062500 samples at 39062.5 Hz in one second give 1000.
    state.counters["realtime_x"] = benchmark::Counter(double(samples) / rate, benchmark::Counter::kIsRate);
}

// Direct-form complex FIR of the same length, the baseline of the FFT filters.
class DirectFir {
public:
    // The history is twice as long as the filter, so that the last N samples can be read as one
    // straight run without wrapping.
    explicit DirectFir(int taps)
        : m_taps(static_cast<std::size_t>(taps))
        , m_history(static_cast<std::size_t>(2 * taps))
    {
        std::mt19937 gen(2);
        std::uniform_real_distribution<double> d(-0.01, 0.01);
        // The cost of the loop depends on the number of taps, so random values serve as well as a
        // designed filter.
        for (auto& t : m_taps)
            t = {d(gen), d(gen)};
    }
    void process(COMPLEX* data, int n)
    {
        const int N = static_cast<int>(m_taps.size());
        for (int i = 0; i < n; ++i) {
            // The write position moves down and each sample is stored twice, N apart, so h[0] is
            // the newest and h[N - 1] the oldest. With N = 1500 a step from 0 goes to 1499, writes
            // 1499 and 2999, and reads 1499 to 2998.
            m_pos = (m_pos + N - 1) % N;
            m_history[static_cast<std::size_t>(m_pos)] = m_history[static_cast<std::size_t>(m_pos + N)] = data[i];
            const COMPLEX* h = m_history.data() + m_pos;
            double re = 0.0, im = 0.0;
            for (int k = 0; k < N; ++k) {
                re += m_taps[k].re * h[k].re - m_taps[k].im * h[k].im;
                im += m_taps[k].re * h[k].im + m_taps[k].im * h[k].re;
            }
            data[i] = {re, im};
        }
    }

private:
    std::vector<COMPLEX> m_taps;
    std::vector<COMPLEX> m_history;
    int m_pos = 0;
};

// The automatic notch as stated: a masked ring, complex values interleaved.
class LiteralNotch {
public:
    void process(COMPLEX* s, int n, int taps, int delay, double mu, double leak)
    {
        for (int i = 0; i < n; ++i) {
            const COMPLEX x = s[i];
            // m_w moves down by one per sample, so index m_w + d holds the sample d steps back.
            // With delay 64 and 60 taps the estimate uses samples 64 to 123 back, not the current
            // one.
            m_history[m_w] = x;
            double yr = 0.0, yi = 0.0, p = 0.0;
            for (int k = 0; k < taps; ++k) {
                const COMPLEX r = m_history[(m_w + delay + k) & 1023];
                // Sums conj(c) * r, an estimate of x from the delayed samples; p gathers their
                // power for the step size.
                yr += m_c[k].re * r.re + m_c[k].im * r.im;
                yi += m_c[k].re * r.im - m_c[k].im * r.re;
                p += r.re * r.re + r.im * r.im;
            }
            // The output is what the estimate misses: a steady tone can be predicted from older
            // samples and is cancelled, while noise mostly cannot.
            const double er = x.re - yr, ei = x.im - yi;
            // Dividing by the power keeps the adaptation speed independent of the level; the floor
            // avoids a division by zero on a silent history.
            const double g = mu / std::max(1e-10, p);
            for (int k = 0; k < taps; ++k) {
                const COMPLEX r = m_history[(m_w + delay + k) & 1023];
                // Moves c along conj(e) * r, matching the conjugate in the estimate. The factor 1
                // - leak * mu pulls coefficients that are no longer driven slowly back to zero.
                m_c[k].re = (1.0 - leak * mu) * m_c[k].re + g * (er * r.re + ei * r.im);
                m_c[k].im = (1.0 - leak * mu) * m_c[k].im + g * (er * r.im - ei * r.re);
            }
            s[i] = {er, ei};
            m_w = (m_w + 1023) & 1023;
        }
    }

private:
    COMPLEX m_history[1024] = {};
    COMPLEX m_c[2048] = {};
    int m_w = 0;
};

// Arg 0: direct form (baseline), 1: the block.
void BM_DecimationFilter(benchmark::State& state)
{
    if (state.range(0) == 0) {
        DirectFir fir(1500);
        run(state, kInputRate, 1600, [&](COMPLEX* d, int n) { fir.process(d, n); });
        return;
    }
    FftFilter f;
    f.setBlockLength(1600);
    // Cut-offs are fractions of the sample rate: 0.48 * 39062.5 / 312500 = 0.06, or 18750 Hz on
    // either side, just inside half of the lower rate.
    f.init(-0.48 * kRate / kInputRate, 0.48 * kRate / kInputRate, 1500);
    run(state, kInputRate, 1600, [&](COMPLEX* d, int n) { f.process(d, unsigned(n)); });
}

void BM_TxBandFilter(benchmark::State& state)
{
    if (state.range(0) == 0) {
        DirectFir fir(1537);
        run(state, kRate, 200, [&](COMPLEX* d, int n) { fir.process(d, n); });
        return;
    }
    FastFir f;
    f.init(10 / kRate, 3000 / kRate, 1537);
    run(state, kRate, 200, [&](COMPLEX* d, int n) { f.process(d, n); });
}

void BM_RxBandFilter(benchmark::State& state)
{
    if (state.range(0) == 0) {
        DirectFir fir(1500);
        run(state, kRate, 200, [&](COMPLEX* d, int n) { fir.process(d, n); });
        return;
    }
    FftFilter f;
    f.init(150 / kRate, 2850 / kRate, 1500);
    run(state, kRate, 200, [&](COMPLEX* d, int n) { f.process(d, unsigned(n)); });
}

void BM_AutoNotch(benchmark::State& state)
{
    if (state.range(0) == 0) {
        LiteralNotch notch;
        run(state, kRate, 200, [&](COMPLEX* d, int n) { notch.process(d, n, 60, 64, 0.0007, 0.00001); });
        return;
    }
    AutoNotch notch;
    notch.on = 1;
    run(state, kRate, 200, [&](COMPLEX* d, int n) { notch.process(d, n); });
}

void BM_Agc(benchmark::State& state)
{
    Agc agc;
    agc.attack = 2.2;
    agc.decay = 500;
    agc.hang = 500;
    agc.setMaxGain(90);
    agc.setRate(kRate);
    run(state, kRate, 200, [&](COMPLEX* d, int n) { agc.process(d, unsigned(n)); });
}

void BM_DemodAM(benchmark::State& state)
{
    vtrDemodAM am;
    run(state, kRate, 200, [&](COMPLEX* d, int n) { am.process(d, unsigned(n)); });
}

void BM_DemodNFM(benchmark::State& state)
{
    DemodNFM fm;
    run(state, kRate, 200, [&](COMPLEX* d, int n) { fm.process(d, unsigned(n)); });
}

void BM_DemodSAM(benchmark::State& state)
{
    DemodSAM sam;
    run(state, kRate, 200, [&](COMPLEX* d, int n) { sam.process(d, n); });
}

void BM_Ctcss(benchmark::State& state)
{
    CtcssDetector d;
    d.setCtcssEnabled(true);
    run(state, kRate, 200, [&](COMPLEX* x, int n) { d.process(x, unsigned(n), -50.0); });
}

void BM_Equalizer(benchmark::State& state)
{
    BiQuadEqualizer eq;
    eq.setGains(std::vector<int>(18, 3));
    eq.setEnable(true);
    run(state, kRate, 200, [&](COMPLEX* x, int n) { eq.process(x, n); });
}

void BM_ToneMixer(benchmark::State& state)
{
    ToneMixer m;
    // Frequencies are passed in cycles per sample: 5000 / 312500 = 0.016 and -1234 / 312500 =
    // -0.00395.
    m.setFrequency(5000 / kInputRate);
    m.setSecondFrequency(-1234 / kInputRate);
    m.setSecondStage(true);
    run(state, kInputRate, 1600, [&](COMPLEX* x, int n) { m.process(x, n); });
}

BENCHMARK(BM_DecimationFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TxBandFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RxBandFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutoNotch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Agc)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemodAM)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemodNFM)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemodSAM)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ctcss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Equalizer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToneMixer)->Unit(benchmark::kMicrosecond);

// Prints each block's real-time factor and the baseline ratios from the medians.
class BlockReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // With repetitions only the median aggregate becomes a row; without them the single
            // run is used. The other aggregates and the separate repetitions still reach the base
            // class but are skipped here.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && r.repetitions > 1)
                continue;
            const std::string name = strip(r.benchmark_name());
            const auto items = r.counters.find("items_per_second");
            const auto rt = r.counters.find("realtime_x");
            if (items != r.counters.end() && rt != r.counters.end())
                m_rows[name] = {items->second.value, rt->second.value};
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nBlock                          Msamples/s   real-time x\n");
        for (const auto& [name, row] : m_rows)
            std::printf("  %-28s %10.2f %12.0f\n", name.c_str(), row.first / 1e6, row.second);
        std::printf("\nRatios (baseline time / block time):\n");
        for (const char* b : {"BM_DecimationFilter", "BM_TxBandFilter", "BM_RxBandFilter", "BM_AutoNotch"}) {
            const auto base = m_rows.find(std::string(b) + "/0"), ours = m_rows.find(std::string(b) + "/1");
            // The rows hold rates, so block rate over baseline rate equals baseline time over
            // block time: 20 against 5 Msamples/s prints 4.00x. A pair with one side filtered out
            // of the run prints nothing.
            if (base != m_rows.end() && ours != m_rows.end() && base->second.first > 0)
                std::printf("  %-28s %8.2fx\n", b, ours->second.first / base->second.first);
        }
    }

private:
    static std::string strip(std::string name)
    {
        // Turns BM_AutoNotch/1/repeats:5_median into BM_AutoNotch/1, the form Finalize() looks up.
        // The statistic is cut from the end first, then everything from /repeats: on.
        for (const char* suffix : {"_median", "_mean", "_stddev", "_cv"}) {
            const std::string s(suffix);
            if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
                name = name.substr(0, name.size() - s.size());
        }
        const auto rep = name.find("/repeats:");
        return rep == std::string::npos ? name : name.substr(0, rep);
    }
    // Keyed by stripped name: samples per second, then real-time factor. A later report under the
    // same name replaces the earlier one.
    std::map<std::string, std::pair<double, double>> m_rows;
};

} // namespace

int main(int argc, char** argv)
{
    BlockReporter reporter;
    return vtr::bench::runInterleaved(argc, argv, 5, reporter);
}
