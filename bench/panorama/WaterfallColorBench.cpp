// Waterfall colouring of 8192-bin rows: DbmToRgb::process per palette (custom under the ramp
// editor's lock) against a plain loop of the same mapping (limit, index, lookup, store) with
// neither lock nor accumulation; the display's per-frame read (lock, takeColors of 8192 bins, a
// copy, unlock) against a plain copy of 8192 colours. Prints bins per second and the ratios at the end.
#include "BenchSupport.h"
#include "ColorRampEdit.h"
#include "DbmToRgb.h"
#include "WorkerPool.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Width shared by the benchmarks here. report() divides it by a measured time per row, so each of
// them must handle exactly this many bins per iteration.
constexpr int Bins = 8192;

// The fixed seed gives BM_Process and BM_PlainMapping identical levels. The window coloured is
// -130 to -60, so part of the noise falls below it and a few values above.
std::vector<float> levels()
{
    std::mt19937 gen(11);
    std::normal_distribution<float> noise(-110.0f, 15.0f);
    std::vector<float> row(Bins);
    for (float& v : row)
        v = noise(gen);
    return row;
}

// Built on the first call, so nothing may call this before main() has made the QApplication. It is
// never deleted, which keeps a widget destructor from running after the application is gone.
ColorRampEdit* editor()
{
    static ColorRampEdit* e = new ColorRampEdit;
    return e;
}

void BM_Process(benchmark::State& state)
{
    WorkerPool pool(1, 16);
    DbmToRgb converter(editor(), &pool);
    const std::vector<float> row = levels();
    converter.setSize(Bins);
    converter.push(row.data(), Bins);
    // Mode and levels change under the converter's lock, and all of it is set before
    // setRunning(true).
    converter.lock();
    converter.setRenderMode(int(state.range(0)));
    converter.setLevels(-130, -60);
    converter.unlock();
    converter.setRunning(true);
    for (auto _ : state) {
        converter.process();
        benchmark::ClobberMemory();
    }
    converter.setRunning(false);
    state.SetItemsProcessed(state.iterations() * Bins);
}

// The same mapping as a plain loop: limit, index, lookup, store.
void BM_PlainMapping(benchmark::State& state)
{
    const int mode = int(state.range(0));
    WorkerPool pool(1, 16);
    DbmToRgb converter(editor(), &pool);
    // The custom table is fetched once, ahead of the timed loop, so the loop itself takes no lock.
    const QVector<QRgb> palette = mode == 0 ? converter.rainbowPalette()
                                  : mode == 1 ? converter.monochromePalette()
                                              : editor()->colorTable();
    const int entries = palette.size();
    const float steps = mode == 2 ? float(entries) : mode == 0 ? 300.0f : 256.0f;
    const std::vector<float> row = levels();
    std::vector<QRgb> out(Bins);
    // The same -130 to -60 window that BM_Process sets; both must change together or the ratio
    // compares different mappings.
    const float bottom = -130.0f, scale = 1.0f / 70.0f;
    for (auto _ : state) {
        const QRgb* p = palette.constData();
        for (int i = 0; i < Bins; ++i) {
            float v = row[i];
            // Written so that a NaN fails the comparison and becomes -150, which keeps the int
            // conversion below defined.
            v = v >= -150.0f ? v : -150.0f;
            v = v <= 50.0f ? v : 50.0f;
            // The level is cut to whole dB towards zero: -109.7 becomes -109, x = 21 / 70 = 0.3,
            // and the monochrome index is 0.3 * 256 = 76.8, so entry 76. Rainbow runs the other
            // way, 300 - 90, about 210.
            float x = (float(int(v)) - bottom) * scale;
            float f = mode == 0 ? steps - x * steps : x * steps;
            // x leaves 0..1 because the limits -150 and 50 are wider than the window: -150 gives x
            // = -0.29, hence a negative monochrome index and a rainbow index near 386. Both ends
            // are clamped to keep the lookup inside the palette.
            f = f >= 0.0f ? f : 0.0f;
            f = f <= float(entries - 1) ? f : float(entries - 1);
            out[i] = p[int(f)];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Bins);
}

void BM_FrameRead(benchmark::State& state)
{
    WorkerPool pool(1, 16);
    DbmToRgb converter(editor(), &pool);
    std::vector<QRgb> line(Bins);
    for (auto _ : state) {
        converter.lock();
        // The copy finishes before unlock() because takeColors hands out a pointer, not a copy.
        std::memcpy(line.data(), converter.takeColors(Bins), Bins * sizeof(QRgb));
        converter.unlock();
        benchmark::DoNotOptimize(line.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Bins);
}

void BM_PlainCopy(benchmark::State& state)
{
    std::vector<QRgb> source(Bins, 0xff102030u), line(Bins);
    for (auto _ : state) {
        std::memcpy(line.data(), source.data(), Bins * sizeof(QRgb));
        benchmark::DoNotOptimize(line.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Bins);
}

// Finalize() looks results up by these names plus "/0" to "/2", so a renamed benchmark or a
// changed argument must be changed there too.
BENCHMARK(BM_PlainMapping)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Process)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameRead)->Unit(benchmark::kMicrosecond);

class RatioReporter : public vtr::bench::MedianReporter
{
public:
    RatioReporter() : MedianReporter(1e6) {}
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\nBins per second on %d-bin rows, against plain loops in the same run:\n", Bins);
        const char* names[] = {"rainbow", "monochrome", "custom"};
        for (int mode = 0; mode < 3; ++mode) {
            const std::string arg = "/" + std::to_string(mode);
            report(names[mode], "BM_Process" + arg, "BM_PlainMapping" + arg, 0.75);
        }
        report("frame read", "BM_FrameRead", "BM_PlainCopy", 0.5);
    }

private:
    // Prints nothing when either benchmark has no time, as after a filtered run, which also avoids
    // dividing by zero. The wanted value is printed but not compared.
    void report(const char* what, const std::string& name, const std::string& baseline, double wanted)
    {
        const auto a = m_time.find(name);
        const auto b = m_time.find(baseline);
        if (a == m_time.end() || b == m_time.end() || a->second <= 0 || b->second <= 0)
            return;
        // Times are seconds per row: 8192 bins in 4.096 us are 2000 Mbins/s. A ratio above 1 means
        // faster than the baseline.
        const double rate = Bins / a->second, base = Bins / b->second;
        std::printf("  %-10s %8.1f Mbins/s, baseline %8.1f Mbins/s, ratio %.2f (wanted >= %.2f)\n",
                    what, rate / 1e6, base / 1e6, rate / base, wanted);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the ramp editor is a widget
    RatioReporter reporter;
    return vtr::bench::runInterleaved(argc, argv, 9, reporter);
}
