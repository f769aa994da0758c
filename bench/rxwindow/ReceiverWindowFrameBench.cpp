// Frame measure of the receiver window under Xvfb with Mesa's software renderer: the whole window of
// transceiver 0 at 1920 x 1000 beside its panorama alone in a bare widget of that size, same run. A
// 16384-bin spectrum at a 312.5 kHz span is queued from another thread every 10 ms for 10 s while
// the panorama's 18 ms tick offers the frames. Reported for both: spectra taken in, frames painted
// against frames offered, the rasteriser's frame rate, GUI-thread CPU per painted frame and the
// process CPU; then the window's GUI-thread CPU per frame over the panorama's alone. During the
// window's run a drag publishes VFO A every 10 ms and both meter channels arrive every 20 ms.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LP_NUM_THREADS=1 QT_QPA_PLATFORM=xcb
//       build/bench/bench_rxwindow_frame
#include "Manager.h"
#include "ManagerLoader.h"
#include "Panorama.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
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

// Counts the frames a panorama's tick offers (a tick that finds a repaint asked for) and paints.
class FrameCounter : public QObject
{
public:
    explicit FrameCounter(Panorama* panorama) : panorama(panorama)
    {
        panorama->installEventFilter(this);
        connect(panorama, &QOpenGLWidget::frameSwapped, this, [this] { ++painted; });
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == panorama && event->type() == QEvent::Timer && panorama->needsRepaint)
            ++offered;
        return false;
    }
    Panorama* panorama;
    int offered = 0;
    int painted = 0;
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
    const int offered0 = counter.offered, painted0 = counter.painted;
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
    widget.hide();
    return run;
}

double guiPerFrame(const Run& r)
{
    return r.gui / std::max(1, r.painted);
}

void report(const char* name, const Run& r)
{
    std::printf("%-9s %d of %d spectra taken in, frames painted %d of %d offered, %.1f frames/s; "
                "GUI thread %.3f ms CPU per frame; process %.0f %% of a core\n",
                name, r.taken, r.spectra, r.painted, r.offered, r.painted / r.seconds, guiPerFrame(r),
                100.0 * r.process / (r.seconds * 1000.0));
}

} // namespace

int main(int argc, char** argv)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(0);
    format.setSwapInterval(0);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setSwapBehavior(QSurfaceFormat::TripleBuffer);
    format.setVersion(1, 5);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    RpxManager::instance()->trxState()->setTrxCount(1);

    vtrCommand command(true, false);
    ManagerLoader loader;
    loader.setManager(new Manager);
    vtrOptions options(&command, false);

    Run alone;
    {
        QWidget bare;
        auto* layout = new QHBoxLayout(&bare);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* panorama = new Panorama(&command, &options, 0, &loader, &bare);
        layout->addWidget(panorama);
        alone = runFor(bare, panorama);
    }
    Run whole;
    {
        vtrReceiverWindow window(nullptr, &command, &options, &loader, 0, nullptr);
        auto* panorama = window.findChild<Panorama*>();
        // A drag publishing its frequency 100 times a second, both channels' meters 50 times.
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
                emit command.sMeterDbm(0, channel, -80.0 + channel);
        });
        drag.start(10);
        meters.start(20);
        whole = runFor(window, panorama);
    }
    std::printf("\n1920 x 1000, 312.5 kHz, a 16384-bin spectrum every %d ms for %d s:\n", FeedMs, RunMs / 1000);
    report("panorama", alone);
    report("window", whole);
    std::printf("GUI-thread CPU per frame: window / panorama alone = %.3f\n",
                guiPerFrame(whole) / std::max(1e-9, guiPerFrame(alone)));
    return 0;
}
