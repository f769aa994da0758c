// Frame measure of the panorama under Xvfb with Mesa's software renderer: a 1920 x 1000 panorama at
// a 312.5 kHz span is handed a 16384-bin spectrum every 10 ms, queued from another thread, for 10 s
// while its 18 ms tick offers the frames; then a bare frame (clear and one full-window textured
// quad) on the same tick for 10 s. Reported: the mean GUI-thread CPU time per frame around paintGL
// (up to its glFlush) for both, the process CPU, and frames painted against frames offered (ticks
// that asked for a repaint). The frame rate is the rasteriser's and only reported. The panorama
// shows fifty spots, its background picture, both band lists, 50 schedule and 20 memory stations,
// 8 notches, both VFO overlays with RIT and XIT, and the cursor read-out with its long lines.
// Options:
//   --no-overlays   leave out the VFO overlays and the cursor read-out (the frame without them)
//   --grab FILE     no timing: feed 40 fixed spectra, one frame each, and save the last frame to
//                   FILE (to compare the picture before and after a change of the drawing code)
//   --against REF   with --grab: count the pixels that differ from the picture REF and mark them
//                   in FILE-diff.png
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LP_NUM_THREADS=1 QT_QPA_PLATFORM=xcb
//       build/bench/bench_panorama_frame
#include "Manager.h"
#include "ManagerLoader.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "Spot.h"
#include "SpotServer.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SurfaceFormat.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QApplication>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_5>
#include <QOpenGLTexture>
#include "DirectGlWidget.h"
#include <QSurfaceFormat>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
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

// What both widgets count.
struct FrameCount
{
    int painted = 0;
    int offered = 0;
    double paintCpuMs = 0.0;
    std::vector<double> frameCpuMs;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

} // namespace

// Puts the pointer over the panorama, as a hovering operator does.
class PanoramaPeer
{
public:
    explicit PanoramaPeer(Panorama& p) : p(p) {}
    void hover(QPoint at)
    {
        p.mouseInside = true;
        p.cursorVisible = true;
        p.mousePos = at;
        p.cursorMode = 1;
    }
    Panorama& p;
};

namespace {

class MeasuredPanorama : public Panorama
{
public:
    using Panorama::Panorama;
    FrameCount count;

protected:
    void paintGL() override
    {
        const double t0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        Panorama::paintGL();
        const double spent = cpuMs(CLOCK_THREAD_CPUTIME_ID) - t0;
        count.paintCpuMs += spent;
        count.frameCpuMs.push_back(spent);
        ++count.painted;
    }
    void timerEvent(QTimerEvent* event) override
    {
        const bool asked = needsRepaint;
        Panorama::timerEvent(event);
        if (asked && !needsRepaint)
            ++count.offered;
    }
};

// Clears and draws one full-window textured quad, offered a frame every 18 ms.
class BareFrame : public DirectGlWidget
{
public:
    FrameCount count;
    BareFrame() { m_tick.start(18, Qt::CoarseTimer, this); }
    ~BareFrame() override
    {
        makeCurrent();
        m_texture.reset();
        doneCurrent();
    }

protected:
    void initializeGL() override
    {
        m_gl = context()->versionFunctions<QOpenGLFunctions_1_5>();
        m_gl->initializeOpenGLFunctions();
        QImage image(512, 512, QImage::Format_RGB32);
        image.fill(QColor(20, 60, 20));
        m_texture = std::make_unique<QOpenGLTexture>(image);
    }
    void paintGL() override
    {
        const double t0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        m_gl->glClearColor(0, 0, 0, 1);
        m_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_gl->glMatrixMode(GL_MODELVIEW);
        m_gl->glLoadIdentity();
        m_gl->glEnable(GL_TEXTURE_2D);
        m_texture->bind();
        m_gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        m_gl->glBegin(GL_QUADS);
        m_gl->glTexCoord2f(0, 0);
        m_gl->glVertex3f(-1, -1, -50);
        m_gl->glTexCoord2f(1, 0);
        m_gl->glVertex3f(1, -1, -50);
        m_gl->glTexCoord2f(1, 1);
        m_gl->glVertex3f(1, 1, -50);
        m_gl->glTexCoord2f(0, 1);
        m_gl->glVertex3f(-1, 1, -50);
        m_gl->glEnd();
        m_gl->glDisable(GL_TEXTURE_2D);
        m_gl->glFlush();
        const double spent = cpuMs(CLOCK_THREAD_CPUTIME_ID) - t0;
        count.paintCpuMs += spent;
        count.frameCpuMs.push_back(spent);
        ++count.painted;
    }
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() != m_tick.timerId())
            return DirectGlWidget::timerEvent(event);
        ++count.offered;
        update();
    }

private:
    QBasicTimer m_tick;
    QOpenGLFunctions_1_5* m_gl = nullptr;
    std::unique_ptr<QOpenGLTexture> m_texture;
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
    FrameCount frames;
    double gui = 0.0;
    double process = 0.0;
    double seconds = 0.0;
    int spectra = 0;
};

// Runs the event loop for RunMs with a device thread handing over spectra (when 'feed' is set).
template <typename Feed>
Run runFor(QWidget& widget, const FrameCount& count, Feed feed)
{
    widget.resize(Width, Height);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        std::printf("the widget was never shown\n");
    QTest::qWait(300);
    const FrameCount start = count;
    std::atomic<bool> running{true};
    std::atomic<int> spectra{0};
    const double gui0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), process0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    std::thread device([&] {
        auto next = std::chrono::steady_clock::now();
        for (int n = 0; running; ++n) {
            feed(n);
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
    Run run;
    run.gui = cpuMs(CLOCK_THREAD_CPUTIME_ID) - gui0;
    run.process = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0;
    run.seconds = wall.elapsed() / 1000.0;
    run.spectra = spectra;
    run.frames.painted = count.painted - start.painted;
    run.frames.offered = count.offered - start.offered;
    run.frames.paintCpuMs = count.paintCpuMs - start.paintCpuMs;
    run.frames.frameCpuMs.assign(count.frameCpuMs.begin() + std::ptrdiff_t(start.frameCpuMs.size()),
                                 count.frameCpuMs.end());
    QCoreApplication::processEvents();
    widget.hide();
    return run;
}

void report(const char* name, const Run& r)
{
    std::printf("%-9s %5d spectra, frames painted %d of %d offered, %.1f frames/s; paintGL %.3f ms GUI CPU "
                "per frame (median %.3f ms); GUI thread %.0f %%, process %.0f %% of a core\n",
                name, r.spectra, r.frames.painted, r.frames.offered, r.frames.painted / r.seconds,
                r.frames.paintCpuMs / std::max(1, r.frames.painted), median(r.frames.frameCpuMs),
                100.0 * r.gui / (r.seconds * 1000.0), 100.0 * r.process / (r.seconds * 1000.0));
}

// Pixels of a and b that differ, with the largest difference of a colour channel; the differing
// pixels are white in 'marks'.
void compare(const QImage& a, const QImage& b, QImage& marks)
{
    if (a.size() != b.size()) {
        std::printf("sizes differ\n");
        return;
    }
    marks = QImage(a.size(), QImage::Format_RGB32);
    marks.fill(Qt::black);
    int differing = 0, largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            if (d == 0)
                continue;
            ++differing;
            largest = std::max(largest, d);
            marks.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    std::printf("%d pixels differ, by at most %d\n", differing, largest);
}

// Shows the panorama, paints one frame for each of 40 fixed spectra and saves the last one.
int grab(MeasuredPanorama& panorama, const QString& file, const QString& against)
{
    panorama.resize(Width, Height);
    panorama.show();
    if (!QTest::qWaitForWindowExposed(&panorama)) {
        std::printf("the widget was never shown\n");
        return 1;
    }
    // Level glides run on the tick, and the waterfall's levels hold for its first frames: let both
    // end first.
    QTest::qWait(1500);
    for (int n = 0; n < 40; ++n)
        panorama.repaint();
    for (int n = 0; n < 40; ++n) {
        std::vector<float> line = spectrumLine(n);
        SpectrumView view;
        view.count = line.size();
        view.wfValues = line.data();
        view.traceValues = line.data();
        panorama.setRxSpectrum(view);
        // The row's colours are made on the worker pool: let them be ready, as they are in a run.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        panorama.needsRepaint = true;
        panorama.onTimeout();
        panorama.repaint();
    }
    const int painted = panorama.count.painted;
    const QImage shot = panorama.grabFramebuffer();
    std::printf("%d frames painted\n", painted);
    if (!shot.save(file)) {
        std::printf("cannot write %s\n", qPrintable(file));
        return 1;
    }
    std::printf("saved %s\n", qPrintable(file));
    if (!against.isEmpty()) {
        QImage marks;
        compare(shot.convertToFormat(QImage::Format_RGB32), QImage(against).convertToFormat(QImage::Format_RGB32),
                marks);
        if (!marks.isNull())
            marks.save(QFileInfo(file).path() + "/" + QFileInfo(file).completeBaseName() + "-diff.png");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    vtr::installProgramSurfaceFormat();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);
    RpxManager::instance()->trxState()->setTrxCount(1);
    const QStringList args = QCoreApplication::arguments();
    const bool overlays = !args.contains(QStringLiteral("--no-overlays"));
    const int grabAt = args.indexOf(QStringLiteral("--grab"));
    const QString grabFile = grabAt > 0 && grabAt + 1 < args.size() ? args[grabAt + 1] : QString();
    const int againstAt = args.indexOf(QStringLiteral("--against"));
    const QString against = againstAt > 0 && againstAt + 1 < args.size() ? args[againstAt + 1] : QString();

    Run panoramaRun;
    {
        vtrCommand command(true, false);
        ManagerLoader loader;
        loader.setManager(new Manager);
        vtrOptions options(&command, false);
        MeasuredPanorama panorama(&command, &options, 0, &loader);
        panorama.setSampleRate(312500);
        // Fifty spots across the span, drawn by the spot pass.
        options.panoramaOptions->ui->chbShowSpots->setChecked(true);
        const double low = panorama.centerFreq() - 150000.0;
        for (int i = 0; i < 50; ++i)
            SpotServer::instance().add(Spot(QStringLiteral("  SP%1T  ").arg(i), QStringLiteral("CW"),
                                            quint64(low + i * 6000.0), QColor(255, 80, 0), {}));
        // The background picture, both band lists, 50 schedule and 20 memory stations, 8 notches.
        panorama.setBackgroundType(2);
        auto* form = options.panoramaOptions->ui;
        form->chbRenderBands->setChecked(true);
        form->chbRenderBroadcastBands->setChecked(true);
        form->chbShowStationsfromMem->setChecked(true);
        panorama.setBandList({{1800000, 2000000, QStringLiteral("160M")}, {3500000, 3800000, QStringLiteral("80M")}});
        panorama.setEiBiEnabled(true);
        for (int i = 0; i < 50; ++i)
            panorama.eibiStations.append({low + i * 6000.0 + 1000.0, QStringLiteral("Station %1").arg(i)});
        for (int i = 0; i < 20; ++i)
            panorama.memoryStations.append({low + i * 15000.0 + 2000.0, QStringLiteral("Memory %1").arg(i)});
        panorama.setEnableNotchFilters(true);
        for (size_t i = 0; i < 8; ++i) {
            panorama.setNotchFilterEnable(i, true);
            panorama.setNotchFilterFrequency(i, low + 20000.0 + double(i) * 30000.0);
        }
        // Both VFOs, RIT and XIT on the transmitting VFO A, S-meter bars, and the pointer over the
        // spectrum with the read-out, the A-B difference and the long lines.
        if (overlays) {
            panorama.setVisibleFilterA(true);
            panorama.setVisibleFilterB(true);
            panorama.vfoB.pos = qint64((panorama.centerFreq() + 40000.0) * 10.0);
            panorama.vfoA.carriesTx = true;
            panorama.vfoA.ritEnabled = panorama.vfoA.xitEnabled = true;
            panorama.vfoA.rit = 3000;
            panorama.vfoA.xit = -5000;
            form->chbAutoHideCursor->setChecked(false);
            form->chbShowCursorInfo->setChecked(true);
            form->chbShowDiffVfoaVfob->setChecked(true);
            PanoramaPeer(panorama).hover(QPoint(700, 300));
        }
        if (!grabFile.isEmpty())
            return grab(panorama, grabFile, against);
        panoramaRun = runFor(panorama, panorama.count, [&](int n) {
            auto line = std::make_shared<std::vector<float>>(spectrumLine(n));
            QMetaObject::invokeMethod(
                &panorama,
                [&panorama, line] {
                    SpectrumView view;
                    view.count = line->size();
                    view.wfValues = line->data();
                    view.traceValues = line->data();
                    panorama.setRxSpectrum(view);
                },
                Qt::QueuedConnection);
        });
    }
    Run bareRun;
    {
        BareFrame bare;
        bareRun = runFor(bare, bare.count, [](int) {});
    }
    std::printf("\n1920 x 1000, 312.5 kHz, a 16384-bin spectrum every %d ms for %d s:\n", FeedMs, RunMs / 1000);
    report("panorama", panoramaRun);
    report("bare", bareRun);
    const double perFrame = panoramaRun.frames.paintCpuMs / std::max(1, panoramaRun.frames.painted);
    const double barePerFrame = bareRun.frames.paintCpuMs / std::max(1, bareRun.frames.painted);
    std::printf("paintGL GUI CPU per frame: panorama / bare = %.2f\n", perFrame / std::max(1e-9, barePerFrame));
    return 0;
}
