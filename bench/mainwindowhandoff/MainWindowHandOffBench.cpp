// The main window's receive-spectrum hand-off, offscreen: onRxSpectrum with a 16384-bin view of
// the device into receiver window 0's panorama, against Panorama::setRxSpectrum with the same view
// in the same run. The device is the recording test plug-in in a program folder of the bench's own,
// handing out a view of arrays the bench fills once; settings go to a temporary folder.
//
//   build/bench/bench_mainwindow_handoff
#include "AudioManagers.h"
#include "BenchSupport.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "Panorama.h"
#include "vtrMainWindow.h"
#include "vtrReceiverWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int Bins = 16384;

// Both benchmarks share one instance, so the window, the device and the arrays are set up once,
// outside the timed loops. It needs a live QApplication because it creates widgets.
struct Fixture
{
    explicit Fixture(const QString& programFolder)
    {
        // The folder is set before the window is built, so that the window's device control finds
        // the plug-in there.
        vtrMainWindow::setProgramFolder(programFolder);
        handAudioManagersToBridge();
        window = std::make_unique<vtrMainWindow>();
        // value(0) gives null for an empty list, so a missing device leaves the later steps
        // skipped and ready() false instead of crashing.
        device = window->deviceControl()->devices().value(0);
        if (device && !window->receiverWindows().isEmpty())
            panorama = window->receiverWindows().first()->findChild<Panorama*>();
        trace.resize(Bins);
        wf.resize(Bins);
        // 37 and 100 share no factor, so the levels run through 100 different values before
        // repeating, from -120 up to -83.37; bin 3 gives 111 % 100 = 11, hence -115.93.
        for (int i = 0; i < Bins; ++i) {
            trace[std::size_t(i)] = -120.0f + 0.37f * float((i * 37) % 100);
            wf[std::size_t(i)] = trace[std::size_t(i)] + 3.0f;
        }
        // The slot is called by name, with the array addresses passed as integers. The device
        // hands out these same arrays, so neither vector may be resized afterwards.
        if (device)
            QMetaObject::invokeMethod(device, "setSpectrum", Qt::DirectConnection, Q_ARG(int, 0),
                                      Q_ARG(qulonglong, qulonglong(Bins)), Q_ARG(quintptr, quintptr(wf.data())),
                                      Q_ARG(quintptr, quintptr(trace.data())));
        if (device)
            view = device->rxSpectrumData(0);
    }
    ~Fixture() { vtrMainWindow::setProgramFolder(QString()); }

    // Comparing the pointer as well as the count proves that the view refers to this fixture's
    // array and not to some other spectrum of equal length.
    bool ready() const { return panorama && view.count == quint64(Bins) && view.traceValues == trace.data(); }

    // Members are destroyed in reverse order, so declaring the arrays before the window keeps them
    // alive until the window is gone.
    std::vector<float> trace;
    std::vector<float> wf;
    std::unique_ptr<vtrMainWindow> window;
    DeviceAbstract* device = nullptr;
    Panorama* panorama = nullptr;
    SpectrumView view;
};

std::unique_ptr<Fixture> shared;

void BM_OnRxSpectrum(benchmark::State& state)
{
    vtrMainWindow* window = shared->window.get();
    for (auto _ : state)
        window->onRxSpectrum(0);
    state.SetItemsProcessed(state.iterations());
}

void BM_PanoramaSetRxSpectrum(benchmark::State& state)
{
    Panorama* panorama = shared->panorama;
    const SpectrumView view = shared->view;
    for (auto _ : state)
        panorama->setRxSpectrum(view);
    // One iteration is one spectrum, so the reported item rate is spectra per second.
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_OnRxSpectrum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanoramaSetRxSpectrum)->Unit(benchmark::kMicrosecond);

class RatioReporter : public vtr::bench::MedianReporter
{
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\nSpectra per second through the main window against the panorama's intake alone "
                    "(intake time / hand-off time), 16384 bins, same run:\n");
        // The intake time is divided by the hand-off time: 19 us against 20 us gives 0.950, just
        // enough.
        ratio("  %-14s ratio %.3f (wanted >= 0.95)\n", "onRxSpectrum", "BM_PanoramaSetRxSpectrum", "BM_OnRxSpectrum");
    }
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + QLatin1String("/vtr-bench-XXXXXX"));
    if (!root.isValid())
        return 2;
    const QByteArray base = root.path().toLocal8Bit();
    for (const char* sub : {"home", "config", "runtime", "program/device"})
        QDir().mkpath(root.path() + QLatin1Char('/') + QLatin1String(sub));
    // Qt expects the runtime directory to be accessible to its owner alone.
    QFile::setPermissions(root.path() + QLatin1String("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The environment is redirected before QApplication exists, so settings and runtime files land
    // in the temporary folder. The platform below is set without overwriting, so a caller's own
    // choice stays.
    setenv("HOME", (base + "/home").constData(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const QString program = root.path() + QLatin1String("/program");
    if (!QFile::copy(QStringLiteral(VTR_RECORDING_PLUGIN_DIR "/RecordingDevice.so"),
                     program + QLatin1String("/device/Device0.so"))) {
        std::fprintf(stderr, "no recording device plug-in in %s\n", VTR_RECORDING_PLUGIN_DIR);
        return 2;
    }

    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);
    shared = std::make_unique<Fixture>(program);
    if (!shared->ready()) {
        std::fprintf(stderr, "the main window has no receiver window with the device's view\n");
        return 2;
    }
    RatioReporter reporter;
    const int result = vtr::bench::runInterleaved(argc, argv, 9, reporter);
    // The widgets have to go before app leaves scope, and a global would otherwise outlive it.
    shared.reset();
    return result;
}
