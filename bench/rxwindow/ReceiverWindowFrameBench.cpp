// Frame measure of the receiver window under Xvfb with Mesa's software renderer: the whole window of
// transceiver 0 at 1920 x 1000 beside its panorama alone in a bare widget of that size, same run. A
// 16384-bin spectrum at a 312.5 kHz span is queued from another thread every 10 ms for 10 s while
// the panorama's 18 ms tick offers the frames. Reported for both: spectra taken in, frames painted
// (the panorama's paint events) against frames offered, the window's compositions, the
// rasteriser's frame rate, GUI-thread CPU per painted frame and the process CPU; then the window's
// GUI-thread CPU per frame over the panorama's alone. Each benchmark
// is one 10 s run timed by its GUI-thread CPU per painted frame. During the window's run a drag
// publishes VFO A every 10 ms and both meter channels arrive every 20 ms; in one more run band,
// modulation and MOX are switched as well.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LP_NUM_THREADS=1 QT_QPA_PLATFORM=xcb
//       build/bench/bench_rxwindow_frame
#include "BenchSupport.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "Panorama.h"
#include "RpxManager.h"
#include "SmallRadio.h"
#include "RpxTrxState.h"
#include "SurfaceFormat.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QSurfaceFormat>
#include <QTemporaryDir>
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

constexpr int Width = 1920;
constexpr int Height = 1000;
constexpr int Bins = 16384;
constexpr int FeedMs = 10;
constexpr int RunMs = 10000;

double cpuMs(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Counts the frames a panorama's tick offers (a tick that finds a repaint asked for) and paints
// (its paint events), and the window's compositions (frameSwapped fires on each, also on one that
// only another widget's repaint caused).
class FrameCounter : public QObject
{
public:
    explicit FrameCounter(Panorama* panorama) : panorama(panorama)
    {
        panorama->installEventFilter(this);
        connect(panorama, &DirectGlWidget::frameSwapped, this, [this] { ++composed; });
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == panorama && event->type() == QEvent::Timer && panorama->needsRepaint)
            ++offered;
        if (watched == panorama && event->type() == QEvent::Paint)
            ++painted;
        return false;
    }
    Panorama* panorama;
    int offered = 0;
    int painted = 0;
    int composed = 0;
    std::atomic<int> taken{0};
};

std::vector<float> spectrumLine(int n)
{
    std::vector<float> line(Bins);
    for (int i = 0; i < Bins; ++i)
        line[size_t(i)] = -110.0f + 6.0f * std::sin(0.013f * float(i) + 0.2f * float(n));
    line[size_t((n * 37) % Bins)] = -30.0f;
    return line;
}

struct Run
{
    int spectra = 0;
    int taken = 0;
    int offered = 0;
    int painted = 0;
    int composed = 0;
    double gui = 0.0;
    double process = 0.0;
    double seconds = 0.0;
};

Run runFor(QWidget& widget, Panorama* panorama)
{
    panorama->setSampleRate(312500);
    FrameCounter counter(panorama);
    widget.resize(Width, Height);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        std::printf("the widget was never shown\n");
    QTest::qWait(300);
    const int offered0 = counter.offered, painted0 = counter.painted, composed0 = counter.composed;
    std::atomic<bool> running{true};
    std::atomic<int> spectra{0};
    const double gui0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), process0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    std::thread device([&] {
        auto next = std::chrono::steady_clock::now();
        for (int n = 0; running; ++n) {
            auto line = std::make_shared<std::vector<float>>(spectrumLine(n));
            QMetaObject::invokeMethod(
                panorama,
                [panorama, line, &counter] {
                    SpectrumView view;
                    view.count = line->size();
                    view.wfValues = line->data();
                    view.traceValues = line->data();
                    panorama->setRxSpectrum(view);
                    ++counter.taken;
                },
                Qt::QueuedConnection);
            ++spectra;
            next += std::chrono::milliseconds(FeedMs);
            std::this_thread::sleep_until(next);
        }
    });
    QEventLoop loop;
    QTimer::singleShot(RunMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    running = false;
    device.join();
    QCoreApplication::processEvents();
    Run run;
    run.gui = cpuMs(CLOCK_THREAD_CPUTIME_ID) - gui0;
    run.process = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0;
    run.seconds = wall.elapsed() / 1000.0;
    run.spectra = spectra;
    run.taken = counter.taken;
    run.offered = counter.offered - offered0;
    run.painted = counter.painted - painted0;
    run.composed = counter.composed - composed0;
    widget.hide();
    return run;
}

double guiPerFrame(const Run& r)
{
    return r.gui / std::max(1, r.painted);
}

struct Setup
{
    vtrCommand command{true, false};
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
    SmallRadio radio;
};
Setup* setup = nullptr;

void report(benchmark::State& state, const Run& r)
{
    state.SetIterationTime(guiPerFrame(r) / 1000.0);
    state.counters["spectra"] = r.spectra;
    state.counters["taken"] = r.taken;
    state.counters["offered"] = r.offered;
    state.counters["painted"] = r.painted;
    state.counters["composed"] = r.composed;
    state.counters["frames_per_s"] = r.painted / r.seconds;
    state.counters["process_pct"] = 100.0 * r.process / (r.seconds * 1000.0);
    if (r.taken != r.spectra || r.painted + 1 < r.offered)
        state.SkipWithError("spectra or frames lost");
}

void BM_PanoramaAlone(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget bare;
        auto* layout = new QHBoxLayout(&bare);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* panorama = new Panorama(&setup->command, setup->options.get(), 0, &setup->loader, &bare);
        layout->addWidget(panorama);
        report(state, runFor(bare, panorama));
    }
}

// The window's run: a drag publishing its frequency 100 times a second, both channels' meters 50
// times.
Run runWindow(vtrReceiverWindow& window)
{
    auto* panorama = window.findChild<Panorama*>();
    QTimer drag;
    double hz = 7000000.0;
    QObject::connect(&drag, &QTimer::timeout, [&] {
        hz += 10.0;
        emit panorama->changedVfoA(hz);
        RpxManager::instance()->trxState()->setVfo(0, 0, qlonglong(hz));
    });
    QTimer meters;
    QObject::connect(&meters, &QTimer::timeout, [&] {
        for (quint32 channel : {0u, 1u})
            emit setup->command.sMeterDbm(0, channel, -80.0 + channel);
    });
    drag.start(10);
    meters.start(20);
    return runFor(window, panorama);
}

void BM_Window(benchmark::State& state)
{
    for (auto _ : state) {
        vtrReceiverWindow window(nullptr, &setup->command, setup->options.get(), &setup->loader, 0, nullptr);
        report(state, runWindow(window));
    }
}

// Window 0 of a small radio, rebuilt for it, without a settings read: the baseline of the next.
void BM_WindowRebuilt(benchmark::State& state)
{
    for (auto _ : state) {
        vtrReceiverWindow window(nullptr, &setup->command, setup->options.get(), &setup->loader, 0, nullptr);
        window.reinitGui(&setup->radio);
        report(state, runWindow(window));
    }
}

// Window 0 of a small radio built from a settings read: its deferred steps and the GUI-update timer
// run during the measure.
void BM_WindowFromSettings(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = dir.filePath("options.ini");
        {
            vtrReceiverWindow first(nullptr, &setup->command, setup->options.get(), &setup->loader, 0, nullptr);
            first.reinitGui(&setup->radio);
            QSettings settings(path, QSettings::IniFormat);
            first.writeSettings(&settings);
        }
        vtrReceiverWindow window(nullptr, &setup->command, setup->options.get(), &setup->loader, 0, nullptr);
        window.reinitGui(&setup->radio);
        {
            QSettings settings(path, QSettings::IniFormat);
            window.readSettings(&settings);
        }
        report(state, runWindow(window));
    }
}

// The small radio's rebuilt window while an operator works it: besides the drag and the meters,
// every 500 ms the next band, the next of four modulations, or MOX switched over, in turn.
void BM_WindowSwitching(benchmark::State& state)
{
    for (auto _ : state) {
        vtrReceiverWindow window(nullptr, &setup->command, setup->options.get(), &setup->loader, 0, nullptr);
        window.reinitGui(&setup->radio);
        auto* mox = window.findChild<QPushButton*>(QStringLiteral("ButtonMox"));
        QTimer operatorTimer;
        int step = 0;
        QObject::connect(&operatorTimer, &QTimer::timeout, &window, [&] {
            switch (step++ % 3) {
            case 0:
                QMetaObject::invokeMethod(&window, "changedBand", Q_ARG(int, (step / 3) % 3), Q_ARG(bool, false));
                break;
            case 1: {
                static constexpr int modes[] = {Modulation::LSB, Modulation::USB, Modulation::CW, Modulation::AM};
                QMetaObject::invokeMethod(&window, "changedMode", Q_ARG(int, modes[(step / 3) % 4]));
                break;
            }
            default:
                if (mox && mox->isEnabled())
                    mox->toggle();
                break;
            }
        });
        operatorTimer.start(500);
        report(state, runWindow(window));
        operatorTimer.stop();
        if (mox && mox->isChecked())
            mox->toggle();
        state.counters["switches"] = step;
    }
}

BENCHMARK(BM_PanoramaAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Window)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRebuilt)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFromSettings)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowSwitching)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

class RatioReporter : public vtr::bench::MedianReporter
{
public:
    // Keyed by the function name alone.
    std::string key(std::string name) const override
    {
        name = strip(std::move(name));
        return name.substr(0, name.find('/'));
    }

    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\n1920 x 1000, 312.5 kHz, a 16384-bin spectrum every %d ms for %d s\n"
                    "GUI-thread CPU per frame (ms): window %.3f, panorama alone %.3f, "
                    "window / panorama alone = %.3f (limit 1.15)\n",
                    FeedMs, RunMs / 1000, m_time["BM_Window"], m_time["BM_PanoramaAlone"],
                    m_time["BM_Window"] / std::max(1e-9, m_time["BM_PanoramaAlone"]));
        std::printf("small radio's window: rebuilt %.3f, built from a settings read %.3f, "
                    "read / rebuilt = %.3f\n",
                    m_time["BM_WindowRebuilt"], m_time["BM_WindowFromSettings"],
                    m_time["BM_WindowFromSettings"] / std::max(1e-9, m_time["BM_WindowRebuilt"]));
        std::printf("small radio's window with band, mode and MOX switched every 500 ms: %.3f, "
                    "switching / rebuilt = %.3f\n",
                    m_time["BM_WindowSwitching"],
                    m_time["BM_WindowSwitching"] / std::max(1e-9, m_time["BM_WindowRebuilt"]));
    }
};

} // namespace

int main(int argc, char** argv)
{
    vtr::installProgramSurfaceFormat();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);
    RpxManager::instance()->trxState()->setTrxCount(1);

    Setup shared;
    auto* manager = new Manager;
    manager->setTranceivers(1);
    manager->setBands(4);
    shared.loader.setManager(manager);
    shared.options = std::make_unique<vtrOptions>(&shared.command, false);
    setup = &shared;
    RatioReporter reporter;
    const int rc = vtr::bench::runInterleaved(argc, argv, 1, reporter);
    setup = nullptr;
    return rc;
}
