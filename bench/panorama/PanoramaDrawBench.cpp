// The panorama's per-frame CPU work, offscreen, against plain loops in the same run:
// - the trace reduction and vertex fill over 8192 bins on 1920 px at zoom 1 and 8, against a loop
//   taking the maximum of fixed stretches of the same row;
// - the waterfall row step without its upload (lock, 8192 colours taken and split to RGB, unlock),
//   against splitting 8192 packed colours.
#include "DbmToRgb.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaRig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Reaches the panorama's frame work.
class PanoramaDrawPeer
{
public:
    explicit PanoramaDrawPeer(Panorama& p) : p(p) {}
    // The row is copied without a size check, so the panorama's buffer must already hold at least
    // row.size() values. The bin count follows the row's length.
    void setTrace(const std::vector<float>& row, int width, float zoom)
    {
        std::copy(row.begin(), row.end(), p.rxSpectrum.data());
        p.binCount = int(row.size());
        p.widthPx = width;
        p.zoomScale = zoom;
        p.spectrMode = 0;
    }
    // The reduction runs first because the vertices are filled from its result; the returned value
    // gives the benchmark something to keep alive.
    int trace()
    {
        p.reduceTrace();
        return p.fillTraceVertices();
    }
    // Sets the state for rowStep() but writes no spectrum, so the step works on what the rig's
    // panorama already holds. The count has to equal bins, which the item rate is based on.
    void prepareRow()
    {
        p.binCount = 8192;
        p.wfLevelHoldFrames = 0;
        p.wfSuspended = false;
    }
    void rowStep() { p.updateSubWaterfall(); }
    const std::uint8_t* row() const { return p.wfRowRgb.data(); }
    Panorama& p;
};

namespace {

using vtr::bench::levels;
using vtr::bench::rig;

constexpr int bins = 8192;
constexpr int width = 1920;

// The benchmark argument is the zoom. The row is copied in before the loop, so only the reduction
// and the vertex fill are timed.
void BM_Trace(benchmark::State& state)
{
    PanoramaDrawPeer peer(*rig().pan);
    const std::vector<float> row = levels(bins);
    peer.setTrace(row, width, float(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(peer.trace());
    state.SetItemsProcessed(state.iterations() * bins);
}

// The same row cut into fixed stretches of the reduction's length, each reduced to its maximum.
void BM_PlainStretchMax(benchmark::State& state)
{
    const std::vector<float> row = levels(bins);
    // A bin is 2 / 8192 = 0.000244 wide. At zoom 1 the step is 2.2 / 1920 = 0.001146, or 4.69
    // bins, rounded to stretches of 5. At zoom 8 the second term falls to 0.000143, below one bin,
    // so the stretch is 1.
    const double step = std::max(2.0 / bins, 2.2 / (double(width) * double(state.range(0))));
    const int stretch = std::max(1, int(std::lround(step / (2.0 / bins))));
    // Sized for the worst case, a stretch of 1, where each bin yields its own output.
    std::vector<float> out(bins);
    for (auto _ : state) {
        int k = 0;
        for (int j = 0; j < bins; j += stretch) {
            // The last stretch may be short: with stretches of 5 it starts at 8190 and covers just
            // two bins.
            const int end = std::min(bins, j + stretch);
            float m = row[std::size_t(j)];
            for (int i = j + 1; i < end; ++i)
                m = std::max(m, row[std::size_t(i)]);
            out[std::size_t(k++)] = m;
        }
        // Together these two calls make the compiler treat the output as read, so the loop's
        // stores can't be dropped.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bins);
}

void BM_RowStep(benchmark::State& state)
{
    PanoramaDrawPeer peer(*rig().pan);
    peer.prepareRow();
    for (auto _ : state) {
        peer.rowStep();
        benchmark::DoNotOptimize(peer.row());
    }
    state.SetItemsProcessed(state.iterations() * bins);
}

void BM_PlainSplit(benchmark::State& state)
{
    std::vector<std::uint32_t> colours(bins);
    // A fixed seed gives the same colours on every run; the mask below keeps the 24 colour bits.
    std::mt19937 gen(3);
    for (auto& c : colours)
        c = gen() & 0xFFFFFFu;
    std::vector<std::uint8_t> rgb(std::size_t(bins) * 3);
    for (auto _ : state) {
        for (int i = 0; i < bins; ++i) {
            // The narrowing casts drop the higher bits: 0x123456 becomes 0x12, 0x34, 0x56.
            const std::uint32_t c = colours[std::size_t(i)];
            rgb[std::size_t(3 * i)] = std::uint8_t(c >> 16);
            rgb[std::size_t(3 * i + 1)] = std::uint8_t(c >> 8);
            rgb[std::size_t(3 * i + 2)] = std::uint8_t(c);
        }
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bins);
}

// The arguments become part of the registered names, such as BM_Trace/8, and the reporter looks
// the times up by exactly those names.
BENCHMARK(BM_Trace)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainStretchMax)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSplit)->Unit(benchmark::kMicrosecond);

class RatioReporter : public vtr::bench::MedianReporter
{
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\nBins per second against plain loops in the same run:\n");
        ratio("trace, zoom 1", "BM_Trace/1", "BM_PlainStretchMax/1", 0.8);
        ratio("trace, zoom 8", "BM_Trace/8", "BM_PlainStretchMax/8", 0.8);
        ratio("waterfall row", "BM_RowStep", "BM_PlainSplit", 0.5);
    }

private:
    // Both sides process the same number of bins, so baseline time over measured time equals the
    // ratio of their rates: 10 us against a baseline of 8 us gives 0.80. If either benchmark was
    // filtered out or has no positive time, nothing is printed.
    void ratio(const char* what, const std::string& name, const std::string& baseline, double wanted)
    {
        const auto a = m_time.find(name);
        const auto b = m_time.find(baseline);
        if (a == m_time.end() || b == m_time.end() || a->second <= 0 || b->second <= 0)
            return;
        std::printf("  %-14s %8.2f us, baseline %8.2f us, ratio %.2f (wanted >= %.2f)\n", what, a->second,
                    b->second, b->second / a->second, wanted);
    }
};

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return vtr::bench::runOffscreen(argc, argv, reporter);
}
