// The analyser window's take-over of a 4096-value spectrum line (throttle and visibility test,
// copy out of the manager, raise and floor at -D, peak hold or held = current, copy into the plot,
// and the envelope it reads after each spectrum) against a plain loop doing the same on the same
// data. Prints the ratio (wanted <= 1.5).
#include "AudioSpectrumWidget.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "DspTypes.h"
#include "SignalAnalyzerGui.h"
#include "SignalAnalyzerManager.h"
#include "TimeSeriesWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

namespace {

using Sample = SignalAnalyzerAbstract::Sample;
using Point = AudioSpectrumWidget::Point;
constexpr int N = 4096;

// Each reading is 30 ms after the previous one, so every spectrum passes the throttle.
class SteppingClock : public vtr::Clock
{
public:
    qint64 monotonicMs() const override { return m_ms += 30; }
    QDateTime now() const override { return QDateTime(); }

private:
    mutable qint64 m_ms = 0;
};

std::vector<float> spectrum()
{
    std::mt19937 gen(5);
    std::normal_distribution<float> noise(-70.0f, 15.0f);
    std::vector<float> v(N);
    for (float& x : v)
        x = noise(gen);
    return v;
}

void BM_OnReadSpectrum(benchmark::State& state)
{
    SteppingClock clock;
    vtr::setClock(&clock);
    SignalAnalyzerManager manager;
    manager.setTxSpectrum(spectrum());
    {
        SignalAnalyzerGui window(&manager);
        window.findChild<QCheckBox*>(QStringLiteral("chbAccum"))->setChecked(state.range(0) != 0);
        window.show();
        for (auto _ : state) {
            emit manager.txSpectrumReadyRead(); // same thread: the slot runs at once
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(window.spectrumPlot()->current[7].y);
    }
    vtr::setClock(nullptr);
    state.SetItemsProcessed(state.iterations() * N);
}

// The same work as a plain loop on plain vectors.
void BM_PlainLoop(benchmark::State& state)
{
    const bool accumulate = state.range(0) != 0;
    const std::vector<float> source = spectrum();
    const std::vector<Sample> history(N, Sample{0.25, 0.0});
    std::vector<float> line;
    std::vector<Point> current(N, Point{0, -100}), held(N, Point{0, -100});
    std::vector<float> values(N);
    std::vector<std::pair<float, float>> points(N);
    const float floor = -60.0f;
    for (auto _ : state) {
        line.assign(source.begin(), source.end());
        const float* v = line.data() + N / 2;
        if (accumulate) {
            for (int i = 0; i < N / 2; ++i) {
                const float s = v[i] + 1.5f;
                current[i].y = std::max(floor, s);
                held[i].y = std::max(floor, std::max(held[i].y, s));
            }
        } else {
            for (int i = 0; i < N / 2; ++i)
                current[i].y = std::max(floor, v[i] + 1.5f);
            held = current;
        }
        // No new samples between spectra: the history is converted as it stands.
        for (int k = 0; k < N; ++k)
            values[k] = float(history[k].re);
        float x = -1.0f;
        for (int k = 0; k < N; ++k, x += 2.0f / N)
            points[k] = {x, values[k]};
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}

BENCHMARK(BM_OnReadSpectrum)->Arg(0)->Arg(1);
BENCHMARK(BM_PlainLoop)->Arg(0)->Arg(1);

class RatioReporter : public vtr::bench::MedianReporter
{
public:
    RatioReporter() : MedianReporter(1e3) {}

    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\nSpectrum take-over against a plain loop (median us per line, ratio wanted <= 1.5):\n");
        for (const char* arg : {"0", "1"}) {
            const std::string a = std::string("BM_OnReadSpectrum/") + arg, b = std::string("BM_PlainLoop/") + arg;
            if (m_time.count(a) && m_time.count(b))
                std::printf("  accumulate %s: %.2f us vs %.2f us, ratio %.2f\n", arg, m_time[a], m_time[b],
                            m_time[a] / m_time[b]);
        }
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
