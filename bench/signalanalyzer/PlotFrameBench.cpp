// Frame time of the analyser's plots under Xvfb with Mesa's software renderer, each beside the same
// size of OpenGL widget drawing an empty frame; then the window fed one spectrum per 30 ms for
// 10 s (and per 31 ms), with the spectra taken, the frames painted and the CPU time of the GUI thread
// and of the process.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" env LP_NUM_THREADS=1 QT_QPA_PLATFORM=xcb
//       build/bench/bench_signalanalyzer_gl
#include "AudioSpectrumWidget.h"
#include "BenchSupport.h"
#include "DspTypes.h"
#include "SignalAnalyzerGui.h"
#include "SignalAnalyzerManager.h"
#include "SurfaceFormat.h"
#include "TimeSeriesWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Sample = SignalAnalyzerAbstract::Sample;
constexpr double Pi = 3.14159265358979323846;

// A widget of the same kind that only clears its frame.
class EmptyPlot : public QOpenGLWidget, protected QOpenGLFunctions
{
public:
    int framesDrawn() const { return m_frames; }

protected:
    void initializeGL() override { initializeOpenGLFunctions(); }
    void paintGL() override
    {
        glClearColor(0.31f, 0.31f, 0.31f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ++m_frames;
    }

private:
    int m_frames = 0;
};

double cpuMs(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::vector<float> toneLine(int bin)
{
    std::vector<float> line(4096);
    for (int i = 0; i < 4096; ++i)
        line[i] = -70.0f + 5.0f * std::sin(0.37f * float(i));
    line[2048 + bin] = -10.0f;
    return line;
}

std::vector<Sample> envelope(double phase)
{
    std::vector<Sample> v(4096);
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = Sample{0.8 * std::sin(2 * Pi * 3 * double(k) / 4096 + phase), 0.0};
    return v;
}

template <typename Widget>
void frames(benchmark::State& state, Widget& widget)
{
    widget.resize(560, 250);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        state.SkipWithError("the widget was never shown");
    for (auto _ : state) {
        // One frame painted and put on the screen.
        const int before = widget.framesDrawn();
        widget.update();
        while (widget.framesDrawn() == before)
            QCoreApplication::processEvents();
    }
    widget.hide();
}

void BM_SpectrumPlot(benchmark::State& state)
{
    AudioSpectrumWidget plot;
    for (int i = 0; i < 2048; ++i)
        plot.current[i].y = -40.0f + 10.0f * std::sin(0.1f * float(i));
    frames(state, plot);
    state.counters["points"] = plot.pointsDrawn();
}
void BM_TimePlot(benchmark::State& state)
{
    TimeSeriesWidget plot;
    plot.points.resize(4096);
    for (int k = 0; k < 4096; ++k)
        plot.points[k] = {-1.0f + 2.0f * float(k) / 4096, 0.8f * std::sin(0.01f * float(k))};
    frames(state, plot);
}
void BM_EmptyFrame(benchmark::State& state)
{
    EmptyPlot plot;
    frames(state, plot);
}

BENCHMARK(BM_SpectrumPlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimePlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

class FrameReporter : public vtr::bench::MedianReporter
{
public:
    FrameReporter() : MedianReporter(1.0) {}

    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\nFrame time (median ms): spectrum %.2f, time %.2f, empty %.2f; ratios %.1f and %.1f\n",
                    m_time["BM_SpectrumPlot"], m_time["BM_TimePlot"], m_time["BM_EmptyFrame"],
                    m_time["BM_SpectrumPlot"] / m_time["BM_EmptyFrame"],
                    m_time["BM_TimePlot"] / m_time["BM_EmptyFrame"]);
    }
};

// The window at its form size, fed from a worker thread as the device does.
void feedFor10s(int intervalMs)
{
    SignalAnalyzerManager manager;
    SignalAnalyzerGui window(&manager);
    window.resize(879, 546);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::printf("the window was never shown\n");
    QTest::qWait(200);
    const int spectrum0 = window.spectrumPlot()->framesDrawn(), time0 = window.timePlot()->framesDrawn();

    // Runs after the window's own slot for each delivery: a taken spectrum moved the tone.
    int taken = 0;
    std::vector<float> last(512);
    QObject::connect(&manager, &SignalAnalyzerAbstract::txSpectrumReadyRead, &window, [&] {
        const auto& current = window.spectrumPlot()->current;
        bool changed = false;
        for (size_t i = 0; i < last.size(); ++i) {
            changed = changed || current[i].y != last[i];
            last[i] = current[i].y;
        }
        taken += changed ? 1 : 0;
    });
    std::atomic<bool> running{true};
    std::atomic<int> offered{0};
    const double gui0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), process0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    std::thread device([&] {
        auto next = std::chrono::steady_clock::now();
        for (int n = 0; running; ++n) {
            manager.writeTxSignal(envelope(0.05 * n));
            manager.setTxSpectrum(toneLine(20 + n % 400));
            ++offered;
            next += std::chrono::milliseconds(intervalMs);
            std::this_thread::sleep_until(next);
        }
    });
    QEventLoop loop;
    QTimer::singleShot(10000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    running = false;
    device.join();
    QCoreApplication::processEvents();
    const double gui = cpuMs(CLOCK_THREAD_CPUTIME_ID) - gui0, process = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0;
    const double seconds = wall.elapsed() / 1000.0;
    const int spectra = window.spectrumPlot()->framesDrawn() - spectrum0, times = window.timePlot()->framesDrawn() - time0;
    std::printf("\nFed one spectrum per %d ms for %.1f s: %d offered, %d taken, frames painted: spectrum %d, "
                "time %d\n",
                intervalMs, seconds, offered.load(), taken, spectra, times);
    std::printf("GUI-thread CPU %.0f ms = %.2f ms per pair of frames (wanted <= 12), %.0f %% of a core; "
                "process CPU %.0f ms = %.0f %% of a core\n",
                gui, gui / std::max(1, std::min(spectra, times)), 100.0 * gui / (seconds * 1000.0), process,
                100.0 * process / (seconds * 1000.0));
}

} // namespace

int main(int argc, char** argv)
{
    vtr::installProgramSurfaceFormat();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);
    FrameReporter reporter;
    const int rc = vtr::bench::runInterleaved(argc, argv, 5, reporter);
    // At exactly the window's 30 ms, deliveries that come a little early fall under its throttle;
    // 31 ms shows every offered spectrum taken.
    feedFor10s(30);
    feedFor10s(31);
    return rc;
}
