// The band scope's spectrum intake of a 4096-bin view while the radio decimates (level
// correction, middle half, copies into the display, the converter's size and push to a
// one-worker pool), against a plain loop of the same additions and copies. Prints microseconds
// for each spectrum and the ratio of the rates at the end.
#include "BenchSupport.h"
#include "DbmToRgb.h"
#include "PanBandScope.h"
#include "WorkerPool.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"

#include <QApplication>
#include <QComboBox>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int Bins = 4096;

std::vector<float> levels(float base)
{
    std::vector<float> v(Bins);
    for (int i = 0; i < Bins; ++i)
        v[i] = base + static_cast<float>(i % 97) * 0.5f;
    return v;
}

// Arg 0: spectra back to back, so each push meets the worker still converting the previous row
// under the converter's lock. Arg 1: paced as the radio delivers them, the timer paused until the
// worker has converted the row (a marker task behind it on the one-worker pool has run).
void BM_SetSpectrum(benchmark::State& state)
{
    const bool paced = state.range(0) != 0;
    WorkerPool pool(1, 1024);
    vtrCommand command;
    vtrBandScope window(&command, nullptr, nullptr, nullptr, nullptr, &pool);
    window.ui.cbDecimate->setCurrentIndex(3);
    const std::vector<float> trace0 = levels(-120.0f), row0 = levels(-125.0f);
    std::vector<float> trace = trace0, row = row0;
    std::atomic<bool> converted{false};
    for (auto _ : state) {
        // The view is changed in place: start each spectrum from the same levels.
        std::memcpy(trace.data(), trace0.data(), sizeof(float) * Bins);
        std::memcpy(row.data(), row0.data(), sizeof(float) * Bins);
        window.setSpectrum({Bins, row.data(), trace.data()});
        benchmark::DoNotOptimize(window.bandScope->spectrum.get());
        if (paced) {
            state.PauseTiming();
            converted = false;
            while (!pool.tryPost([&converted] { converted = true; }))
                std::this_thread::yield();
            while (!converted.load())
                std::this_thread::yield();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainLoop(benchmark::State& state)
{
    std::vector<float> correction(Bins);
    for (int i = 0; i < Bins; ++i) {
        const double x = (i - 2048) / 2048.0 * 0.45;
        correction[i] = x == 0 ? 0.0f
                               : static_cast<float>(-20 * std::log10(std::pow(std::fabs(std::sin(3.14 * x) / (3.14 * x)), 7)));
    }
    const std::vector<float> trace0 = levels(-120.0f), row0 = levels(-125.0f);
    std::vector<float> trace = trace0, row = row0;
    std::vector<float> shownTrace(8192), shownRow(8192), converterRow(16384);
    const int h = Bins / 2, q = Bins / 4;
    for (auto _ : state) {
        std::memcpy(trace.data(), trace0.data(), sizeof(float) * Bins);
        std::memcpy(row.data(), row0.data(), sizeof(float) * Bins);
        for (int i = 0; i < Bins; ++i)
            trace[i] += correction[i];
        for (int i = 0; i < Bins; ++i)
            row[i] += correction[i];
        std::memmove(trace.data(), trace.data() + q, sizeof(float) * h);
        std::memmove(row.data(), row.data() + q, sizeof(float) * h);
        std::memcpy(shownTrace.data(), trace.data(), sizeof(float) * h);
        std::memcpy(shownRow.data(), row.data(), sizeof(float) * h);
        std::memcpy(converterRow.data(), shownRow.data(), sizeof(float) * h);
        benchmark::DoNotOptimize(shownTrace.data());
        benchmark::DoNotOptimize(converterRow.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetSpectrum)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

class RatioReporter : public vtr::bench::MedianReporter
{
public:
    RatioReporter() : MedianReporter(1.0) {}
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\n%d-bin band-scope spectrum while decimating:\n", Bins);
        report("back to back", "BM_SetSpectrum/0");
        report("paced", "BM_SetSpectrum/1");
    }

private:
    void report(const char* what, const std::string& name) const
    {
        const auto a = m_time.find(name), b = m_time.find("BM_PlainLoop");
        if (a == m_time.end() || b == m_time.end() || a->second <= 0 || b->second <= 0)
            return;
        std::printf("  setSpectrum, %-12s %6.2f us each, plain loop %.2f us: rate ratio %.2f "
                    "(wanted >= 0.50)\n",
                    what, a->second, b->second, b->second / a->second);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);
    RatioReporter reporter;
    return vtr::bench::runInterleaved(argc, argv, 9, reporter);
}
