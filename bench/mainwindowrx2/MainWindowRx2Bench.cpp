// Two receivers keeping up, under Xvfb with Mesa's software renderer: the main window at 1920 x 1000
// with the second receiver shown "Horizontal", both receivers at 312.5 kS/s, and a device thread
// that hands over a 16384-bin spectrum every 10 ms for each receiver as the device's rxSpectrum(0)
// and rxSpectrum(1), queued to the GUI thread, for 10 s while the panoramas' 18 ms ticks offer
// the frames. Then, in the same run, the two receiver windows alone as top levels at the sizes they
// had, their panoramas handed the same views directly (queued from the same thread) for 10 s.
// Reported per panorama: spectra taken in, frames painted against frames offered (ticks that asked
// for a repaint) and the frame rate (the rasteriser's, only reported); per run: GUI-thread CPU per
// painted frame and process CPU; last the main window's GUI CPU per frame over the windows alone.
// The device is the recording test plug-in in a program folder of the bench's own.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LP_NUM_THREADS=1 QT_QPA_PLATFORM=xcb
//       build/bench/bench_mainwindow_rx2
#include "AudioManagers.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "Panorama.h"
#include "SurfaceFormat.h"
#include "vtrMainWindow.h"
#include "vtrReceiverWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

// Reads whether a panorama's next tick will repaint.
class PanoramaPeer
{
public:
    static bool asked(const Panorama* p) { return p->needsRepaint; }
};

namespace {

constexpr int Bins = 16384;
constexpr int FeedMs = 10;
constexpr int RunMs = 10000;
constexpr double SampleRate = 312500.0;

double cpuMs(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Frames of one panorama: offered (a tick that found a repaint due) and painted (swapped).
class FrameCounter : public QObject
{
public:
    explicit FrameCounter(Panorama* p) : panorama(p)
    {
        p->installEventFilter(this);
        connect(p, &DirectGlWidget::frameSwapped, this, [this] { ++painted; });
        connect(p, &Panorama::destroyed, this, [this] { panorama = nullptr; });
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == panorama && event->type() == QEvent::Timer && PanoramaPeer::asked(panorama))
            ++offered;
        return false;
    }
    Panorama* panorama;
    int painted = 0;
    int offered = 0;
};

struct PanoramaRun
{
    int spectra = 0;
    int painted = 0;
    int offered = 0;
};

struct Run
{
    std::array<PanoramaRun, 2> panoramas;
    double gui = 0.0;
    double process = 0.0;
    double seconds = 0.0;
    int painted() const { return panoramas[0].painted + panoramas[1].painted; }
};

// Runs the event loop for RunMs while a device thread calls 'feed(receiver)' for both receivers
// every FeedMs; 'taken' counts what reached the panoramas.
template <typename Feed>
Run runFor(std::array<FrameCounter*, 2> counters, const std::array<std::atomic<int>, 2>& taken, Feed feed)
{
    QTest::qWait(500);
    std::array<int, 2> painted0{}, offered0{}, taken0{};
    for (int i = 0; i < 2; ++i) {
        painted0[i] = counters[i]->painted;
        offered0[i] = counters[i]->offered;
        taken0[i] = taken[i];
    }
    std::atomic<bool> running{true};
    const double gui0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), process0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    std::thread device([&] {
        auto next = std::chrono::steady_clock::now();
        while (running) {
            feed(0);
            feed(1);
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
    run.seconds = double(wall.elapsed()) / 1000.0;
    QCoreApplication::processEvents(); // the last queued spectra
    for (int i = 0; i < 2; ++i) {
        run.panoramas[size_t(i)].painted = counters[size_t(i)]->painted - painted0[size_t(i)];
        run.panoramas[size_t(i)].offered = counters[size_t(i)]->offered - offered0[size_t(i)];
        run.panoramas[size_t(i)].spectra = taken[size_t(i)] - taken0[size_t(i)];
    }
    return run;
}

void report(const char* name, const Run& r, int fed)
{
    std::printf("%s: GUI thread %.3f ms CPU per painted frame (%.0f %% of a core), process %.0f %% of a core\n", name,
                r.gui / std::max(1, r.painted()), 100.0 * r.gui / (r.seconds * 1000.0),
                100.0 * r.process / (r.seconds * 1000.0));
    for (int i = 0; i < 2; ++i) {
        const PanoramaRun& p = r.panoramas[size_t(i)];
        std::printf("  panorama %d: %d of %d spectra taken in, frames painted %d of %d offered, %.1f frames/s\n", i,
                    p.spectra, fed, p.painted, p.offered, p.painted / r.seconds);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + QLatin1String("/vtr-bench-XXXXXX"));
    if (!root.isValid())
        return 2;
    const QByteArray base = root.path().toLocal8Bit();
    for (const char* sub : {"home", "config", "runtime", "program/device"})
        QDir().mkpath(root.path() + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(root.path() + QLatin1String("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("HOME", (base + "/home").constData(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").constData(), 1);
    const QString program = root.path() + QLatin1String("/program");
    if (!QFile::copy(QStringLiteral(VTR_RECORDING_PLUGIN_DIR "/RecordingDevice.so"),
                     program + QLatin1String("/device/Device0.so"))) {
        std::fprintf(stderr, "no recording device plug-in in %s\n", VTR_RECORDING_PLUGIN_DIR);
        return 2;
    }

    vtr::installProgramSurfaceFormat();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);

    // One spectrum line for both receivers, filled once; the panoramas copy it in.
    std::vector<float> trace(Bins), wf(Bins);
    for (int i = 0; i < Bins; ++i) {
        trace[size_t(i)] = -110.0f + 6.0f * std::sin(0.013f * float(i));
        wf[size_t(i)] = trace[size_t(i)] + 3.0f;
    }

    vtrMainWindow::setProgramFolder(program);
    handAudioManagersToBridge();
    int fed = 0;
    Run inWindow, alone;
    {
        vtrMainWindow window;
        DeviceAbstract* device = window.deviceControl()->devices().value(0);
        if (!device || window.receiverWindows().size() != 2) {
            std::fprintf(stderr, "the main window has no two receiver windows\n");
            return 2;
        }
        QMetaObject::invokeMethod(device, "setRates", Qt::DirectConnection, Q_ARG(double, SampleRate),
                                  Q_ARG(double, SampleRate), Q_ARG(double, 10000.0));
        QMetaObject::invokeMethod(device, "setSpectrum", Qt::DirectConnection, Q_ARG(int, 0),
                                  Q_ARG(qulonglong, qulonglong(Bins)), Q_ARG(quintptr, quintptr(wf.data())),
                                  Q_ARG(quintptr, quintptr(trace.data())));
        window.setSampleRate(SampleRate);

        const QList<vtrReceiverWindow*> receivers = window.receiverWindows();
        std::array<Panorama*, 2> panoramas{receivers.at(0)->findChild<Panorama*>(),
                                           receivers.at(1)->findChild<Panorama*>()};
        std::array<FrameCounter*, 2> counters{new FrameCounter(panoramas[0]), new FrameCounter(panoramas[1])};
        std::array<std::atomic<int>, 2> taken{};

        // Spectra that reached the main window's hand-off, counted on the GUI thread beside it.
        QObject::connect(window.deviceControl(), &DeviceControl::rxSpectrum, &window,
                         [&taken](quint32 r) { ++taken[r & 1]; });

        window.resize(1920, 1000);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            std::printf("the main window was never shown\n");
        window.findChild<QPushButton*>(QStringLiteral("ButtonRx2Enabled"))->setChecked(true);
        window.changedViewModeRx2(true);
        for (QAction* action : window.findChild<QMenu*>(QStringLiteral("MenuRx2"))->actions())
            if (action->text() == QLatin1String("Horizontal")) {
                action->trigger();
                window.changedViewModeRx2(action);
            }

        std::atomic<int> sent{0};
        inWindow = runFor(counters, taken, [&](quint32 r) {
            QMetaObject::invokeMethod(device, "rxSpectrum", Qt::DirectConnection, Q_ARG(quint32, r));
            if (r == 0)
                ++sent;
        });
        fed = sent;

        // The windows alone at the sizes they had.
        const std::array<QSize, 2> sizes{receivers.at(0)->size(), receivers.at(1)->size()};
        QSplitter* splitter = window.findChild<QSplitter*>(QStringLiteral("SplitterItems"));
        window.hide();
        for (int i = 0; i < 2; ++i) {
            receivers.at(i)->setParent(nullptr);
            receivers.at(i)->resize(sizes[size_t(i)]);
            receivers.at(i)->move(i * sizes[0].width(), 0);
            receivers.at(i)->show();
            if (!QTest::qWaitForWindowExposed(receivers.at(i)))
                std::printf("receiver window %d was never shown\n", i);
        }
        const SpectrumView view = device->rxSpectrumData(0);
        sent = 0;
        alone = runFor(counters, taken, [&](quint32 r) {
            Panorama* p = panoramas[r];
            QMetaObject::invokeMethod(
                p,
                [p, view, r, &taken] {
                    p->setRxSpectrum(view);
                    ++taken[r];
                },
                Qt::QueuedConnection);
            if (r == 0)
                ++sent;
        });
        fed = std::max(fed, int(sent));

        for (vtrReceiverWindow* w : receivers) {
            w->hide();
            splitter->addWidget(w);
        }
        delete counters[0];
        delete counters[1];
    }
    vtrMainWindow::setProgramFolder(QString());

    std::printf("\nTwo receivers at 312.5 kS/s, a 16384-bin spectrum every %d ms each for %d s:\n", FeedMs,
                RunMs / 1000);
    report("main window 1920 x 1000, Horizontal", inWindow, fed);
    report("receiver windows alone", alone, fed);
    const double perFrame = inWindow.gui / std::max(1, inWindow.painted());
    const double alonePerFrame = alone.gui / std::max(1, alone.painted());
    std::printf("GUI CPU per painted frame: main window / windows alone = %.3f (wanted <= 1.05)\n",
                perFrame / std::max(1e-9, alonePerFrame));
    return 0;
}
