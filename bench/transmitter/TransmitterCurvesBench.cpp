// The transmitter window's frequency-response curves, offscreen. The arithmetic of replotEqualizer
// (10 bands x 576 points and their sum) and of updateFilters (5 filters x 576 points) against a
// plain loop that designs the same sections and sums BiQuadFilter::magnitudeDb over the same
// grid (ratio wanted <= 1.2); then each whole call with its replot of the 450 px plot, in ms and
// as a share of one core at one call per 35 ms, the timer's pace during a dial drag (wanted < 15 %).
#include "BenchSupport.h"
#include "Manager.h"
#include "Transmitter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Keeps the one window that every benchmark here works on, together with the manager it is built
// on. The window is handed the manager's address, so the manager is declared first: members go in
// reverse order and the window is destroyed before it.
struct Setup
{
    Manager manager;
    std::unique_ptr<Transmitter> window;

    Setup()
    {
        window = std::make_unique<Transmitter>(&manager, 0u);
        Ui_Transmitter& ui = window->ui;
        QSlider* gains[] = {ui.slParametricEqBand_1, ui.slParametricEqBand_2, ui.slParametricEqBand_3,
                            ui.slParametricEqBand_4, ui.slParametricEqBand_5, ui.slParametricEqBand_6,
                            ui.slParametricEqBand_7, ui.slParametricEqBand_8, ui.slParametricEqBand_9,
                            ui.slParametricEqBand_10};
        // Gives the ten bands mixed settings, none of them zero: even bands ask for b - 3, odd
        // ones for 6 - b, which makes -3, 5, -1, 3, 1, 1, 3, -1, 5, -3.
        for (int b = 0; b < 10; ++b)
            gains[b]->setValue(b % 2 ? 6 - b : b - 3);
        // plainFilters sums all five sections without looking at these boxes, so they are all on
        // to keep the two sides comparable.
        for (QCheckBox* box : {ui.chbEnableFilter_1, ui.chbEnableFilter_2, ui.chbEnableFilter_3, ui.chbEnableFilter_4,
                               ui.chbEnableFilter_5})
            box->setChecked(true);
        window->resize(1442, 522);
        window->show();
        ui.tabWidget->setCurrentWidget(ui.tabTransmitterEqualizer);
        // Lets the pending show, resize and layout events run now, so that they don't fall into
        // the first timed call.
        QApplication::processEvents();
    }

    // The same magnitudes from the same designs, in the plainest form.
    double plainEqualizer(std::vector<double>& sum) const
    {
        const Ui_Transmitter& ui = window->ui;
        const QSlider* gains[] = {ui.slParametricEqBand_1, ui.slParametricEqBand_2, ui.slParametricEqBand_3,
                                  ui.slParametricEqBand_4, ui.slParametricEqBand_5, ui.slParametricEqBand_6,
                                  ui.slParametricEqBand_7, ui.slParametricEqBand_8, ui.slParametricEqBand_9,
                                  ui.slParametricEqBand_10};
        const QDial* freqs[] = {ui.slParametricEqFreq_1, ui.slParametricEqFreq_2, ui.slParametricEqFreq_3,
                                ui.slParametricEqFreq_4, ui.slParametricEqFreq_5, ui.slParametricEqFreq_6,
                                ui.slParametricEqFreq_7, ui.slParametricEqFreq_8, ui.slParametricEqFreq_9,
                                ui.slParametricEqFreq_10};
        // The first and last band have no quality dial; their null entries select the fixed 0.7 in
        // the design call below.
        const QDial* qs[] = {nullptr, ui.slParametricEqQuality_2, ui.slParametricEqQuality_3,
                             ui.slParametricEqQuality_4, ui.slParametricEqQuality_5, ui.slParametricEqQuality_6,
                             ui.slParametricEqQuality_7, ui.slParametricEqQuality_8, ui.slParametricEqQuality_9,
                             nullptr};
        const std::vector<double>& grid = window->frequencyGrid();
        // Decibels add where magnitudes multiply, so the overall gain is simply the starting value
        // of each point. The caller's vector must be at least as long as the grid, because the
        // loop below is bounded by the grid.
        std::fill(sum.begin(), sum.end(), double(ui.slParametricEqGain->value()));
        BiQuadFilter f;
        for (int b = 0; b < 10; ++b) {
            // The dial holds a thousand times the base-10 logarithm of the frequency: 3000 gives
            // 10^3 = 1000 Hz, and divided by 48000 about 0.0208 of the sample rate.
            const double fc = std::pow(10.0, freqs[b]->value() / 1000.0) / 48000.0;
            const int type = b == 0 ? 5 : b == 9 ? 6 : 4;
            // Quality dials count in hundredths, so a value of 150 means 1.5.
            f.design(type, fc, qs[b] ? qs[b]->value() / 100.0 : 0.7, gains[b]->value());
            for (size_t i = 0; i < grid.size(); ++i)
                sum[i] += f.magnitudeDb(grid[i] / 48000.0);
        }
        // One point is enough for the caller to keep the result in use; the index has no other
        // meaning, but the grid must reach past it.
        return sum[100];
    }

    // Works like plainEqualizer, but starts from 0 dB and takes the spin box values unscaled, with
    // the combo box index as the section type.
    double plainFilters(std::vector<double>& sum) const
    {
        const Ui_Transmitter& ui = window->ui;
        const QComboBox* types[] = {ui.cbFilterType_1, ui.cbFilterType_2, ui.cbFilterType_3, ui.cbFilterType_4,
                                    ui.cbFilterType_5};
        const QSpinBox* freqs[] = {ui.sbFilterFreq_1, ui.sbFilterFreq_2, ui.sbFilterFreq_3, ui.sbFilterFreq_4,
                                   ui.sbFilterFreq_5};
        const QDoubleSpinBox* qs[] = {ui.sbFilterQuality_1, ui.sbFilterQuality_2, ui.sbFilterQuality_3,
                                      ui.sbFilterQuality_4, ui.sbFilterQuality_5};
        const QDoubleSpinBox* gains[] = {ui.sbFilterGain_1, ui.sbFilterGain_2, ui.sbFilterGain_3, ui.sbFilterGain_4,
                                         ui.sbFilterGain_5};
        const std::vector<double>& grid = window->frequencyGrid();
        std::fill(sum.begin(), sum.end(), 0.0);
        BiQuadFilter f;
        for (int k = 0; k < 5; ++k) {
            f.design(types[k]->currentIndex(), freqs[k]->value() / 48000.0, qs[k]->value(), gains[k]->value());
            for (size_t i = 0; i < grid.size(); ++i)
                sum[i] += f.magnitudeDb(grid[i] / 48000.0);
        }
        return sum[100];
    }
};

// Not owned: main points it at its own Setup before the benchmarks run, because benchmark
// functions receive nothing but the state.
Setup* g_setup = nullptr;

// Brings the page holding the named plot to the front, as the operator sees it while dragging.
void showPageOf(Transmitter& w, const char* plot)
{
    QWidget* p = w.findChild<QWidget*>(QLatin1String(plot));
    for (int i = 0; i < w.ui.tabWidget->count(); ++i)
        if (w.ui.tabWidget->widget(i)->isAncestorOf(p))
            w.ui.tabWidget->setCurrentIndex(i);
    // The page change is worked off here, before the caller's timed loop begins.
    QApplication::processEvents();
}

Setup& setup()
{
    return *g_setup;
}

void BM_EqualizerArithmetic(benchmark::State& state)
{
    for (auto _ : state)
        setup().window->computeEqualizer();
}

void BM_EqualizerPlainLoop(benchmark::State& state)
{
    // Allocated outside the loop so only the arithmetic is timed. The size has to cover the
    // window's grid.
    std::vector<double> sum(576);
    for (auto _ : state)
        benchmark::DoNotOptimize(setup().plainEqualizer(sum));
}

void BM_FiltersArithmetic(benchmark::State& state)
{
    for (auto _ : state)
        setup().window->computeFilters();
}

void BM_FiltersPlainLoop(benchmark::State& state)
{
    std::vector<double> sum(576);
    for (auto _ : state)
        benchmark::DoNotOptimize(setup().plainFilters(sum));
}

void BM_ReplotEqualizer(benchmark::State& state)
{
    Transmitter& w = *setup().window;
    // Repetitions of the benchmarks are interleaved at random, so each replot benchmark brings up
    // its own page instead of relying on what ran before.
    showPageOf(w, "equalizerPlot");
    for (auto _ : state) {
        // Set anew for each call, so that every iteration starts with the flag raised.
        w.equalizerDirty = true;
        w.replotEqualizer();
    }
}

void BM_UpdateFilters(benchmark::State& state)
{
    Transmitter& w = *setup().window;
    showPageOf(w, "filtersPlot");
    for (auto _ : state)
        w.updateFilters(0);
}

// No unit is set, so times arrive in nanoseconds, which the reporter's divisor of 1e3 relies on.
// The function names are also the keys that Finalize looks up.
BENCHMARK(BM_EqualizerArithmetic);
BENCHMARK(BM_EqualizerPlainLoop);
BENCHMARK(BM_FiltersArithmetic);
BENCHMARK(BM_FiltersPlainLoop);
BENCHMARK(BM_ReplotEqualizer);
BENCHMARK(BM_UpdateFilters);

class Report : public vtr::bench::MedianReporter
{
public:
    Report() : MedianReporter(1e3) {} // microseconds

    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\nCurve arithmetic against a plain loop (median us per call, ratio wanted <= 1.2):\n");
        for (const char* what : {"Equalizer", "Filters"}) {
            const std::string a = std::string("BM_") + what + "Arithmetic", b = std::string("BM_") + what + "PlainLoop";
            // A command-line filter can leave either side out, and then the line is skipped.
            // Checking with count first matters because operator[] would insert a zero time.
            if (m_time.count(a) && m_time.count(b))
                std::printf("  %s: %.1f us vs %.1f us, ratio %.2f\n", what, m_time[a], m_time[b], m_time[a] / m_time[b]);
        }
        std::printf("Whole call with its replot, one call per 35 ms (share wanted < 15 %%):\n");
        // Stored times are microseconds: 3500 prints as 3.50 ms, and 3.5 of 35 ms is 10.0 %. The
        // name + 3 skips the "BM_" prefix.
        for (const char* name : {"BM_ReplotEqualizer", "BM_UpdateFilters"})
            if (m_time.count(name))
                std::printf("  %s: %.2f ms, %.1f %% of a core\n", name + 3, m_time[name] / 1e3,
                            100.0 * m_time[name] / 1e3 / 35.0);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // The platform is read when the application object is built, so it must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared after the application, so the widgets are destroyed while it still exists.
    auto s = std::make_unique<Setup>();
    g_setup = s.get();
    Report report;
    const int rc = vtr::bench::runInterleaved(argc, argv, 9, report);
    g_setup = nullptr;
    return rc;
}
