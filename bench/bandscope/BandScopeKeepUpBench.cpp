// Keeping up: a 1000 x 400 band scope under Xvfb with Mesa's software renderer, handed one
// 4096-bin spectrum per 22 ms tick for 10 s. Reported: the GUI thread's CPU time per frame for the
// band scope's own work (intake, trace reduction, waterfall read, label texts; timed around those
// calls, the GL driver excluded), the whole GUI-thread CPU per frame, frames painted against
// spectra offered, and paintGL's wall time (a separate run of grabbed frames, read-back included).
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" env LP_NUM_THREADS=1 QT_QPA_PLATFORM=xcb
//       build/bench/bench_bandscope_keepup
#include "PanBandScope.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int Bins = 4096;
constexpr int TickMs = 22;
constexpr int RunMs = 10000;

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(1, 5);
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);

    vtrCommand command;
    vtrBandScope window(&command, nullptr, nullptr, nullptr);
    PanBandScope* display = window.bandScope;
    window.resize(1004, 400);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)
        || !QTest::qWaitFor([&] { return display->context() && display->context()->isValid(); })) {
        std::fprintf(stderr, "no OpenGL window: run under xvfb-run\n");
        return 1;
    }
    display->rulerPos.set(200);

    int painted = 0;
    QObject::connect(display, &DirectGlWidget::frameSwapped, [&] { ++painted; });
    std::vector<float> trace(Bins), row(Bins);
    int offered = 0;
    double ownMs = 0;
    const double gui0 = cpuMs();
    QElapsedTimer clock;
    clock.start();
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        for (int i = 0; i < Bins; ++i) {
            const float peak = 40.0f * std::exp(-std::pow((i - 2048 - offered % 500) / 8.0f, 2.0f));
            trace[static_cast<std::size_t>(i)] = -125.0f + static_cast<float>((i * 31 + offered) % 7) + peak;
        }
        row = trace;
        const double t0 = cpuMs();
        window.setSpectrum({Bins, row.data(), trace.data()});
        ownMs += cpuMs() - t0;
        ++offered;
        if (clock.elapsed() >= RunMs)
            app.quit();
    });
    const int paintedBefore = painted;
    feed.start(TickMs);
    app.exec();
    feed.stop();
    const double gui = cpuMs() - gui0;
    const int frames = painted - paintedBefore;

    // The painting's own work, timed per frame outside the driver: reduction, waterfall read and
    // the label texts (the span label and a cursor readout).
    const double t0 = cpuMs();
    for (int i = 0; i < frames; ++i) {
        display->reduceTrace();
        display->takeWaterfallRow();
        const QString label = QStringLiteral("Bandwidth: %1 MHz").arg(80.0 / display->residualZoom, 0, 'f', 1);
        const QString vfo = QStringLiteral("VFO: %L1 Hz").arg(display->pixelToFreq(500) / 10);
        (void)label.size();
        (void)vfo.size();
    }
    ownMs += cpuMs() - t0;

    QElapsedTimer wall;
    wall.start();
    constexpr int Repaints = 100;
    for (int i = 0; i < Repaints; ++i)
        display->grabFramebuffer();
    const double paintWall = static_cast<double>(wall.nsecsElapsed()) / 1e6 / Repaints;

    const double perFrame = frames > 0 ? ownMs / frames : 0;
    std::printf("band scope 1000 x 400, %d-bin spectra every %d ms for %d s:\n", Bins, TickMs, RunMs / 1000);
    std::printf("  spectra offered %d, frames painted %d: ratio %.3f (wanted >= 0.95)\n", offered, frames,
                offered ? double(frames) / offered : 0.0);
    std::printf("  own GUI-thread work per frame %.3f ms (wanted < 0.5 ms); whole GUI thread %.3f ms per frame\n",
                perFrame, frames ? gui / frames : 0.0);
    std::printf("  paintGL wall time %.3f ms per frame (with the read-back of grabFramebuffer)\n", paintWall);
    return 0;
}
