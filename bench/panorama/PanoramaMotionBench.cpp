// The panorama's GUI-thread work between frames, offscreen, slots called directly:
// - setRxSpectrum at 16384 and 4096 bins against a plain loop of its steps (copy, squares and sum,
//   pairwise maxima, row maxima, copy out);
// - a redraw tick with the automatic waterfall range over 8192 bins against a plain min/max loop;
// - one second of a 312.5 kHz receiver: 100 spectra of 16384 bins, 56 redraw ticks, 50 highlight
//   ticks, 100 publisher runs during a VFO drag and the colouring of those rows, as a share of one
//   core (pin it: taskset -c 2 build/bench/bench_panorama_motion).
#include "DbmToRgb.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaRig.h"
#include "WorkerPool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using vtr::bench::levels;
using vtr::bench::rig;

// Times setRxSpectrum alone: the two input arrays come from the same levels() calls as in
// BM_PlainIntake and are built before the loop, so both intake benchmarks chew the same numbers
// and neither counts the set-up.
void BM_RxIntake(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<float> trace = levels(n, 1), wf = levels(n, 2);
    SpectrumView view;
    view.count = quint64(n);
    view.traceValues = trace.data();
    view.wfValues = wf.data();
    Panorama& pan = *rig().pan;
    pan.wfSuspended = true; // the converter's hand-over is measured with the colouring below
    for (auto _ : state) {
        pan.setRxSpectrum(view);
        benchmark::ClobberMemory();
    }
    pan.wfSuspended = false;
    // Counting bins rather than calls makes the 16384 and 4096 runs comparable as bins per second.
    state.SetItemsProcessed(state.iterations() * n);
}

// The same steps as a plain loop.
void BM_PlainIntake(benchmark::State& state)
{
    const int n = int(state.range(0));
    // Both registered sizes fit this limit: 16384 bins are halved to exactly 8192, and 4096 are
    // kept whole.
    const int kept = std::min(n, 8192);
    std::vector<float> trace = levels(n, 1), wf = levels(n, 2);
    // Allocated once, outside the timed loop, so the baseline measures arithmetic and copying
    // only.
    std::vector<float> lastTrace(n), lastWf(n), squares(n), halfTrace(n), halfWf(n), out(8192), row(8192);
    float floor = -80.0f;
    for (auto _ : state) {
        std::memcpy(lastTrace.data(), trace.data(), sizeof(float) * std::size_t(n));
        std::memcpy(lastWf.data(), wf.data(), sizeof(float) * std::size_t(n));
        float s = 0.0f;
        for (int i = 0; i < n; ++i) {
            squares[std::size_t(i)] = lastTrace[std::size_t(i)] * lastTrace[std::size_t(i)];
            s += squares[std::size_t(i)];
        }
        // Squaring loses the sign, so the root mean square is negated to get back to a negative
        // level. From a floor of -80, a spectrum with an RMS of 100 gives 0.85 * -80 + 0.15 * -100
        // = -83.
        floor = 0.85f * floor + 0.15f * -std::sqrt(s / float(n));
        const float* t = lastTrace.data();
        const float* w = lastWf.data();
        if (n > 8192) {
            for (int i = 0; i < n / 2; ++i) {
                // The larger of two neighbours survives, so a one-bin carrier is not lost: -110
                // and -30 become -30.
                halfTrace[std::size_t(i)] = std::max(lastTrace[std::size_t(2 * i)], lastTrace[std::size_t(2 * i + 1)]);
                halfWf[std::size_t(i)] = std::max(lastWf[std::size_t(2 * i)], lastWf[std::size_t(2 * i + 1)]);
            }
            t = halfTrace.data();
            w = halfWf.data();
        }
        std::memcpy(out.data(), t, sizeof(float) * std::size_t(kept));
        for (int i = 0; i < kept; ++i)
            row[std::size_t(i)] = std::max(row[std::size_t(i)], w[i]);
        // Nothing else reads these results; without the calls the compiler could drop the work
        // being timed.
        benchmark::DoNotOptimize(floor);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// One spectrum is handed over before the loop, so each pass measures a tick over unchanged data
// and no intake.
void BM_TickAutoRange(benchmark::State& state)
{
    Panorama& pan = *rig().pan;
    std::vector<float> trace = levels(16384, 3);
    SpectrumView view;
    view.count = trace.size();
    view.traceValues = trace.data();
    pan.wfSuspended = true;
    pan.setRxSpectrum(view); // 8192 bins kept
    pan.wfSuspended = false;
    for (auto _ : state) {
        // Set again for each pass, since a tick can clear the request and later passes would then
        // time a different path.
        pan.needsRepaint = true;
        pan.onTimeout();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 8192);
}

// Baseline for BM_TickAutoRange: one scan for the extremes, then one smoothing step for each end
// of the range.
void BM_PlainMinMax(benchmark::State& state)
{
    std::vector<float> trace = levels(8192, 3);
    float top = -60.0f, bottom = -140.0f;
    for (auto _ : state) {
        float lo = trace[2], hi = trace[2];
        // The scan covers bins 2 to 8189, leaving out two at either end.
        for (int i = 3; i < 8190; ++i) {
            lo = std::min(lo, trace[std::size_t(i)]);
            hi = std::max(hi, trace[std::size_t(i)]);
        }
        // A tenth of the way to the new extreme per pass: top at -60 with hi at -40 moves to -58.
        top = 0.9f * top + 0.1f * hi;
        bottom = 0.9f * bottom + 0.1f * lo;
        benchmark::DoNotOptimize(top);
        benchmark::DoNotOptimize(bottom);
    }
    state.SetItemsProcessed(state.iterations() * 8192);
}

// One second of a 312.5 kHz receiver's GUI-thread work for its panorama.
void BM_OneSecond(benchmark::State& state)
{
    Panorama& pan = *rig().pan;
    // Declared before the converter that holds its address, so it is destroyed after it.
    WorkerPool pool(1, 16);
    DbmToRgb colouring(rig().options->panoramaOptions->rampEditor, &pool);
    std::vector<float> trace = levels(16384, 4), wf = levels(16384, 5);
    std::vector<float> row = levels(8192, 6);
    colouring.setSize(8192);
    colouring.push(row.data(), 8192);
    colouring.setRunning(true);
    SpectrumView view;
    view.count = trace.size();
    view.traceValues = trace.data();
    view.wfValues = wf.data();
    for (auto _ : state) {
        pan.wfSuspended = true;
        int tick = 0, alpha = 0;
        // Simulated time, with no waiting: 100 steps of 10 ms, each with one spectrum, one
        // process() call and one frequency update.
        for (int ms = 0; ms < 1000; ms += 10) {
            pan.setRxSpectrum(view);
            colouring.process();
            pan.vfoA.pos += 100; // a drag
            pan.updateFreq();
            // Runs the ticks due by the end of this step, at most one as 18 exceeds 10. Tick 1
            // falls in the step at 10 ms (18 <= 19); the last step, at 990, admits tick 55, which
            // makes 56.
            for (; tick * 18 <= ms + 9 && tick < 56; ++tick)
                pan.onTimeout();
            // Due in every second step, at 0, 20, 40 and so on up to 980: 50 calls.
            for (; alpha * 20 <= ms + 9 && alpha < 50; ++alpha)
                pan.updateAlpha();
        }
        pan.wfSuspended = false;
        // Takes back the 100 drag steps of 100, so the VFO does not wander further with each
        // iteration.
        pan.vfoA.pos -= 100 * 100;
    }
    colouring.setRunning(false);
    state.SetItemsProcessed(state.iterations());
}

// RatioReporter looks results up by these function names plus the argument, as in
// "BM_RxIntake/16384". After a rename here alone, its line silently disappears from the summary.
BENCHMARK(BM_PlainIntake)->Arg(16384)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RxIntake)->Arg(16384)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMinMax)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickAutoRange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneSecond)->Unit(benchmark::kMicrosecond);

class RatioReporter : public vtr::bench::MedianReporter
{
public:
    RatioReporter() : MedianReporter(1e6) {} // seconds
    void Finalize() override
    {
        // Runs first, so the comparison is printed below whatever the base class reports.
        MedianReporter::Finalize();
        std::printf("\nAgainst plain loops in the same run:\n");
        ratio("intake 16384", "BM_RxIntake/16384", "BM_PlainIntake/16384", 0.6);
        ratio("intake 4096", "BM_RxIntake/4096", "BM_PlainIntake/4096", 0.6);
        ratio("tick 8192", "BM_TickAutoRange", "BM_PlainMinMax", 0.8);
        // The time is in seconds per simulated second, so it is also the share of a core: 0.02
        // prints as 20.00 ms and 2.00 %.
        const auto one = m_time.find("BM_OneSecond");
        if (one != m_time.end())
            std::printf("  one second of a 312.5 kHz receiver: %.2f ms of GUI-thread time = %.2f %% of a core "
                        "(wanted <= 5 %%)\n",
                        one->second * 1e3, one->second * 100.0);
    }

private:
    // Baseline time over measured time, so higher is better: 3 us against 5 us gives 0.60, and
    // above 1 the panorama beats the plain loop. The wanted value is only printed; missing it
    // changes no result.
    void ratio(const char* what, const std::string& name, const std::string& baseline, double wanted)
    {
        const auto a = m_time.find(name);
        const auto b = m_time.find(baseline);
        // Either result is absent when a benchmark filter leaves it out; the line is then skipped,
        // and a zero time never becomes a divisor.
        if (a == m_time.end() || b == m_time.end() || a->second <= 0 || b->second <= 0)
            return;
        std::printf("  %-13s %8.2f us, baseline %8.2f us, rate ratio %.2f (wanted >= %.2f)\n", what,
                    a->second * 1e6, b->second * 1e6, b->second / a->second, wanted);
    }
};

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return vtr::bench::runOffscreen(argc, argv, reporter);
}
