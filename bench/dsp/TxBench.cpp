// The whole transmit chain per 200-sample block at 39062.5 Hz, every voice stage on, in the
// sideband, FM and AM paths. Budget: 250 us per block (5 % of its 5.12 ms). Beside it, in the
// same run, the sideband filter alone (one 1537-tap FFT convolution per block), the chain's
// largest single step: the chain's time is reported as a multiple of it.
#include "FastFir.h"
#include "vtrTransmitter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kRate = 39062.5;
constexpr int kBlock = 200;
constexpr int kBlocks = 64;

std::vector<COMPLEX> voice()
{
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<COMPLEX> v(std::size_t(kBlock * kBlocks));
    for (std::size_t k = 0; k < v.size(); ++k) {
        const double t = double(k) / kRate;
        const double s = 0.2 * std::sin(2.0 * M_PI * 300.0 * t) + 0.1 * std::sin(2.0 * M_PI * 1100.0 * t)
                         + 0.05 * std::sin(2.0 * M_PI * 2300.0 * t) + noise(gen);
        v[k] = {s, s};
    }
    return v;
}

void allStagesOn(vtrTransmitter& tx)
{
    tx.rotator().enabled = true;
    tx.rotator().setSections(20);
    tx.preProcessor().enabled = true;
    for (int i = 0; i < vtrTransmitter::kTxFilters; ++i) {
        BiQuadSection::design(tx.txFilter(i), 4, (200.0 + 500.0 * i) / kRate, 1.0, 3.0);
        tx.txFilter(i).setEnabled(true);
    }
    tx.noiseGate().enabled = true;
    tx.compressor().enabled = true;
    tx.compressor().setType(1);
    tx.limiter().setEnabled(true);
    tx.limiter().setCeiling(0.707);
    tx.equalizer().setEnabled(true);
    for (unsigned b = 0; b < 10; ++b)
        tx.equalizer().setBandGain(b, double(b % 4) - 1.0);
    tx.clipper().enabled = true;
    tx.nfm().setCtcssEnabled(true);
}

void report(benchmark::State& state, long long blocks)
{
    state.SetItemsProcessed(blocks * kBlock);
    // One iteration is one block: the time column is the time per block.
    state.counters["realtime_x"] = benchmark::Counter(double(blocks) * kBlock / kRate, benchmark::Counter::kIsRate);
}

void BM_TxChain(benchmark::State& state)
{
    const int mode = int(state.range(0));
    vtrTransmitter tx;
    allStagesOn(tx);
    tx.setMode(mode);
    tx.reset();
    const auto input = voice();
    std::vector<COMPLEX> in(kBlock), out(kBlock);
    long long blocks = 0;
    std::size_t at = 0;
    for (auto _ : state) {
        std::copy(input.begin() + long(at), input.begin() + long(at + kBlock), in.begin());
        tx.process(in.data(), out.data(), kBlock, vtrTransmitter::SoundCardMic);
        benchmark::DoNotOptimize(out[0].re);
        at = (at + kBlock) % input.size();
        ++blocks;
    }
    report(state, blocks);
}
// USB, NFM (with CTCSS), AM.
BENCHMARK(BM_TxChain)->Arg(4)->Arg(6)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_SidebandFilterAlone(benchmark::State& state)
{
    FastFir fir;
    fir.init(60.0 / kRate, 3000.0 / kRate, vtrTransmitter::kBandTaps);
    const auto input = voice();
    std::vector<COMPLEX> in(kBlock);
    long long blocks = 0;
    std::size_t at = 0;
    for (auto _ : state) {
        std::copy(input.begin() + long(at), input.begin() + long(at + kBlock), in.begin());
        fir.process(in.data(), kBlock);
        benchmark::DoNotOptimize(in[0].re);
        at = (at + kBlock) % input.size();
        ++blocks;
    }
    report(state, blocks);
}
BENCHMARK(BM_SidebandFilterAlone)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
