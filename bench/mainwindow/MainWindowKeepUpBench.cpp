// Keeping-up measure of the main window under Xvfb with Mesa's software renderer: the built device
// plug-in against the simulated radio at 312500 Hz, its spectra through the main window to receiver
// window 0's panorama, the main window at 1920 x 1000, for 10 s; beside it, in the same run,
// receiver window 0 alone in a bare widget of that size fed by the same device (the main window
// hidden and its spectrum feed cut meanwhile) for 10 s. Reported for both: spectra the device
// offered and the panorama took in, frames offered (ticks that found a repaint asked for) and
// painted, the rasteriser's frame rate, GUI-thread CPU per painted frame and the process CPU; then
// the main window's GUI-thread CPU per frame over the window's alone (limit 1.05). Each benchmark is
// a 10 s run timed by its GUI-thread CPU per painted frame; each runs three times, interleaved,
// and the medians are compared (a loaded machine moves single runs by several per cent).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LP_NUM_THREADS=1 QT_QPA_PLATFORM=xcb
//       build/bench/bench_mainwindow_keepup
#include "AudioManagers.h"
#include "BenchSupport.h"
#include "CalibrationRecord.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "Panorama.h"
#include "PromptService.h"
#include "SimRadio.h"
#include "SimStream.h"
#include "SurfaceFormat.h"
#include "vtrCommand.h"
#include "vtrMainWindow.h"
#include "vtrReceiverWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

constexpr int Width = 1920;
constexpr int Height = 1000;
constexpr int RunMs = 10000;
constexpr const char* kAddress = "127.0.0.5";
constexpr quint16 kPort = 50051;

double cpuMs(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Answers every question with its Yes or Ok and says so; no dialog is ever shown.
class NoDialogs : public vtr::PromptService
{
public:
    QMessageBox::StandardButton messageBox(const Message& box) override
    {
        std::printf("prompt: %s\n", qPrintable(box.text));
        return box.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    }
    bool getText(QWidget*, const QString&, const QString&, QLineEdit::EchoMode, QString*) override { return false; }
    bool getItem(QWidget*, const QString&, const QString&, const QStringList&, int, bool, QString*) override
    {
        return false;
    }
    QString getOpenFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            QFileDialog::Options) override
    {
        return {};
    }
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            QFileDialog::Options) override
    {
        return {};
    }
    QString getExistingDirectory(QWidget*, const QString&, const QString&, QFileDialog::Options) override
    {
        return {};
    }
    QColor getColor(const QColor&, QWidget*, const QString&, QColorDialog::ColorDialogOptions) override
    {
        return {};
    }
};

// Counts the frames a panorama's tick offers (a tick that finds a repaint asked for) and paints.
class FrameCounter : public QObject
{
public:
    explicit FrameCounter(Panorama* panorama) : panorama(panorama)
    {
        panorama->installEventFilter(this);
    }
    // A paint event of the panorama is one of its frames; frameSwapped fires on every composite of
    // the window, also those another widget caused.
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
};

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

// The program folder, the simulated radio and the main window, switched on at 312500 Hz.
struct Chain
{
    QTemporaryDir program;
    vtr::sim::SimRadio radio;
    vtr::sim::SimStream stream;
    std::unique_ptr<vtrMainWindow> window;
    DeviceControl* devices = nullptr;
    DeviceAbstract* device = nullptr;
    Panorama* panorama = nullptr;
    // The device's receiver-0 spectra as emitted, counted on the emitting thread.
    std::atomic<int> emitted{0};
    QMetaObject::Connection feed; // the main window's own spectrum feed while it is measured
    bool ready = false;

    bool build()
    {
        QDir().mkpath(program.path() + "/device");
        if (!QFile::link(QStringLiteral(VTR_BIN_DIR "/device/Marlet2dx.so"), program.path() + "/device/Marlet2dx.so"))
            return false;
        vtrMainWindow::setProgramFolder(program.path());
        if (!radio.start(QHostAddress(kAddress), kPort) || !stream.start(QHostAddress(kAddress), kPort + 1))
            return false;
        radio.setUserCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultUser()).mid(18));
        radio.setAdminCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultAdmin()).mid(18));
        radio.setCommandObserver(vtr::sim::followCommands(stream));
        stream.setSignal(0, {vtr::sim::SimSignal::Carrier, 7075000.0, 0.01, 1e-5});

        handAudioManagersToBridge();
        window = std::make_unique<vtrMainWindow>();
        devices = window->deviceControl();
        device = devices ? devices->devices().value(devices->selector()->currentIndex()) : nullptr;
        auto* address = devices ? devices->findChild<QLineEdit*>("leSdrAddr") : nullptr;
        auto* port = devices ? devices->findChild<QSpinBox*>("sbPort") : nullptr;
        auto* rates = devices ? devices->findChild<QComboBox*>("cbSampleRate") : nullptr;
        vtrReceiverWindow* rx0 = nullptr;
        for (vtrReceiverWindow* r : window->findChildren<vtrReceiverWindow*>())
            if (r->transceiver() == 0)
                rx0 = r;
        panorama = rx0 ? rx0->findChild<Panorama*>() : nullptr;
        auto* power = window->findChild<QPushButton*>("ButtonPower");
        if (!device || !address || !port || !rates || !panorama || !power) {
            std::printf("the main window lacks its device, its receiver window or its power button\n");
            return false;
        }
        address->setText(QString::fromLatin1(kAddress));
        port->setValue(kPort);
        rates->setCurrentIndex(3); // 312500 Hz

        QObject::connect(devices, &DeviceControl::rxSpectrum, devices, [this](uint receiver) {
            if (receiver == 0)
                ++emitted;
        }, Qt::DirectConnection);

        window->resize(Width, Height);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        power->click();
        QElapsedTimer waited;
        waited.start();
        while (emitted.load() == 0 && waited.elapsed() < 20000)
            QTest::qWait(50);
        if (emitted.load() == 0) {
            std::printf("the device gave no spectrum after power-on\n");
            return false;
        }
        ready = true;
        return true;
    }

    ~Chain()
    {
        if (auto* power = window ? window->findChild<QPushButton*>("ButtonPower") : nullptr)
            if (power->isChecked())
                power->click();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        radio.setCommandObserver(nullptr);
        stream.stop();
        vtrMainWindow::setProgramFolder(QString());
    }
};
Chain* chain = nullptr;

// The measure: 10 s of the event loop with 'shown' on screen and 'pan' counted; 'taken' counts the
// spectra handed to the panorama.
Run measure(QWidget& shown, Panorama* pan, std::atomic<int>& taken)
{
    FrameCounter counter(pan);
    if (!shown.isVisible()) {
        shown.resize(Width, Height);
        shown.show();
        if (!QTest::qWaitForWindowExposed(&shown))
            std::printf("the widget was never shown\n");
    }
    QTest::qWait(500);
    const int offered0 = counter.offered, painted0 = counter.painted;
    const int emitted0 = chain->emitted.load(), taken0 = taken.load();
    const double gui0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), process0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(RunMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    Run run;
    run.gui = cpuMs(CLOCK_THREAD_CPUTIME_ID) - gui0;
    run.process = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0;
    run.seconds = wall.elapsed() / 1000.0;
    run.offered = counter.offered - offered0;
    run.painted = counter.painted - painted0;
    // Spectra still queued at the end are taken once the loop runs them.
    const int emitted = chain->emitted.load() - emitted0;
    QTest::qWait(50);
    run.spectra = emitted;
    run.taken = std::min(taken.load() - taken0, emitted);
    return run;
}

void report(benchmark::State& state, const Run& r)
{
    state.SetIterationTime(r.gui / std::max(1, r.painted) / 1000.0);
    state.counters["spectra"] = r.spectra;
    state.counters["taken"] = r.taken;
    state.counters["offered"] = r.offered;
    state.counters["painted"] = r.painted;
    state.counters["frames_per_s"] = r.painted / r.seconds;
    state.counters["gui_ms_per_frame"] = r.gui / std::max(1, r.painted);
    state.counters["process_pct"] = 100.0 * r.process / (r.seconds * 1000.0);
    if (r.spectra == 0 || r.taken != r.spectra || r.painted + 1 < r.offered)
        state.SkipWithError("spectra or frames lost");
}

// The main window as the program shows it: the device's spectra through its own slot.
void BM_MainWindow(benchmark::State& state)
{
    if (!chain || !chain->ready) {
        state.SkipWithError("no chain");
        return;
    }
    std::atomic<int> taken{0};
    vtrMainWindow* w = chain->window.get();
    // The window's own feed, counted on its way in.
    QObject::disconnect(chain->devices, &DeviceControl::rxSpectrum, w, nullptr);
    QMetaObject::Connection counted = QObject::connect(chain->devices, &DeviceControl::rxSpectrum, w,
                                                       [w, &taken](uint receiver) {
                                                           if (receiver == 0)
                                                               ++taken;
                                                           w->onRxSpectrum(receiver);
                                                       });
    for (auto _ : state)
        report(state, measure(*w, chain->panorama, taken));
    QObject::disconnect(counted);
    QObject::connect(chain->devices, &DeviceControl::rxSpectrum, w, &vtrMainWindow::onRxSpectrum);
}

// Receiver window 0 alone in a bare widget of the same size, fed the same device's spectra as the
// main window feeds its own; the main window hidden and not fed meanwhile.
void BM_ReceiverWindowAlone(benchmark::State& state)
{
    if (!chain || !chain->ready) {
        state.SkipWithError("no chain");
        return;
    }
    vtrMainWindow* w = chain->window.get();
    std::atomic<int> taken{0};
    vtrCommand command(true, false);
    QWidget bare;
    auto* layout = new QHBoxLayout(&bare);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* window = new vtrReceiverWindow(nullptr, &command, w->optionsDialog(), w->managerLoader(), 0, &bare);
    layout->addWidget(window);
    window->reinitGui(chain->device->functions());
    auto* pan = window->findChild<Panorama*>();
    pan->setSampleRate(chain->panorama->sampleRate / 10.0);
    pan->setCenterFreq(chain->panorama->centerFreq(), false);
    QObject::disconnect(chain->devices, &DeviceControl::rxSpectrum, w, nullptr);
    w->hide();
    DeviceAbstract* device = chain->device;
    QMetaObject::Connection fed = QObject::connect(chain->devices, &DeviceControl::rxSpectrum, pan,
                                                   [pan, device, &taken](uint receiver) {
                                                       if (receiver != 0)
                                                           return;
                                                       ++taken;
                                                       pan->setRxSpectrum(device->rxSpectrumData(0));
                                                   });
    for (auto _ : state)
        report(state, measure(bare, pan, taken));
    QObject::disconnect(fed);
    bare.hide();
    QObject::connect(chain->devices, &DeviceControl::rxSpectrum, w, &vtrMainWindow::onRxSpectrum);
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        std::printf("the main window was never shown again\n");
}

BENCHMARK(BM_MainWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiverWindowAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

class RatioReporter : public vtr::bench::MedianReporter
{
public:
    std::string key(std::string name) const override
    {
        name = strip(std::move(name));
        return name.substr(0, name.find('/'));
    }

    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\n1920 x 1000, the device at 312.5 kHz for %d s each\n"
                    "GUI-thread CPU per frame (ms): main window %.3f, receiver window alone %.3f, "
                    "main window / window alone = %.3f (limit 1.05)\n",
                    RunMs / 1000, m_time["BM_MainWindow"], m_time["BM_ReceiverWindowAlone"],
                    m_time["BM_MainWindow"] / std::max(1e-9, m_time["BM_ReceiverWindowAlone"]));
    }
};

} // namespace

int main(int argc, char** argv)
{
    // A private home: the program's settings and logs stay out of the user's.
    QTemporaryDir home(QDir::tempPath() + QLatin1String("/vtr-bench-XXXXXX"));
    const QByteArray base = home.path().toLocal8Bit();
    for (const char* sub : {"config", "data", "cache", "runtime"})
        QDir().mkpath(home.path() + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(home.path() + QLatin1String("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("HOME", base.constData(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (base + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").constData(), 1);

    vtr::installProgramSurfaceFormat();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);
    NoDialogs prompts;
    vtr::setPromptService(&prompts);

    int rc = 1;
    {
        Chain built;
        chain = &built;
        if (built.build()) {
            RatioReporter reporter;
            rc = vtr::bench::runInterleaved(argc, argv, 3, reporter);
        }
        chain = nullptr;
    }
    vtr::setPromptService(nullptr);
    return rc;
}
