// The program whole, started as scripts/run.sh starts it, against the simulated radio's executable
// on a loopback address of its own with a carrier on the air: receiver 0 tuned as a user tunes it,
// the power button clicked, and then what the program gives out: the line-out recording holds the
// carrier as a 1 kHz tone (only while the radio is on), and the panorama shows it at its pixel, also
// after the device page switches to the widest sample rate.
#include "DeviceAbstract.h"
#include "KeepGlDriverLoaded.h"
#include "DeviceControl.h"
#include "DeviceFunctionsAbstract.h"
#include "LineOutChannel.h"
#include "LineOutChannelOptions.h"
#include "LineOutManager.h"
#include "ModulationWidget.h"
#include "NumPad.h"
#include "Panorama.h"
#include "PanoramaDrawPeer.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "PictureInk.h"
#include "Pictures.h"
#include "ProgramWindows.h"
#include "RadioProcess.h"
#include "RpxControlItem.h"
#include "RpxManager.h"
#include "RpxSettings.h"
#include "ScriptedPrompts.h"
#include "TestEnv.h"
#include "vtrMainWindow.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cmath>
#include <vector>

using vtr::test::picturesDir;
using vtr::test::waitFor;

using picture::rectIn;

namespace {

constexpr double kCarrier = 7075000.0; // Hz on the air
// About -70 dBm in the panorama at the band's "0dB" preamplifier step, over noise near its bottom.
constexpr double kCarrierDbfs = -80.0;
constexpr double kNoiseDbfs = -100.0;

// Lets the event loop run for 'ms'.
void runFor(int ms)
{
    QTest::qWait(ms);
}

// --- Audio ------------------------------------------------------------------------------------

// The left channel's power spectrum as sox measures it (resampled to 8 kHz, 4096-point windows,
// averaged over the windows), in dB.
struct Spectrum
{
    std::vector<double> hz;
    std::vector<double> db;

    bool empty() const { return db.empty(); }
    double median() const
    {
        std::vector<double> sorted = db;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return sorted[sorted.size() / 2];
    }
    // The strongest bin between lo and hi Hz: its level and, refined by a parabola through it and
    // its neighbours, its frequency.
    std::pair<double, double> peak(double lo = 0.0, double hi = 1e9) const
    {
        std::size_t best = 0;
        bool found = false;
        for (std::size_t i = 1; i + 1 < db.size(); ++i)
            if (hz[i] >= lo && hz[i] <= hi && (!found || db[i] > db[best])) {
                best = i;
                found = true;
            }
        if (!found)
            return {0.0, -1e9};
        const double a = db[best - 1], b = db[best], c = db[best + 1];
        const double shift = (a - 2 * b + c) != 0.0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
        return {hz[best] + shift * (hz[best + 1] - hz[best]), b};
    }
};

Spectrum measure(const QString& wav)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"), {wav, QStringLiteral("-n"), QStringLiteral("remix"), QStringLiteral("1"),
                                      QStringLiteral("rate"), QStringLiteral("8000"), QStringLiteral("stat"),
                                      QStringLiteral("-freq")});
    EXPECT_TRUE(sox.waitForFinished(30000));
    Spectrum s;
    std::vector<double> sum;
    std::vector<int> windows;
    std::size_t bin = 0;
    double previousHz = -1.0;
    for (const QByteArray& line : sox.readAllStandardError().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool hzOk = false, powerOk = false;
        const double hz = fields.value(0).toDouble(&hzOk);
        const double power = fields.value(1).toDouble(&powerOk);
        if (fields.size() != 2 || !hzOk || !powerOk)
            continue;
        if (hz <= previousHz) // the next window starts
            bin = 0;
        previousHz = hz;
        if (bin == sum.size()) {
            s.hz.push_back(hz);
            sum.push_back(0.0);
            windows.push_back(0);
        }
        sum[bin] += power;
        ++windows[bin];
        ++bin;
    }
    for (std::size_t i = 0; i < sum.size(); ++i)
        s.db.push_back(10.0 * std::log10(std::max(sum[i] / windows[i], 1e-30)));
    return s;
}

// What the line-out recording of receiver 0 holds, recorded through its wave-file button for 'ms'.
struct Recording
{
    int files = 0;
    Spectrum spectrum;
    bool holdsTone() const
    {
        if (spectrum.empty())
            return false;
        const auto [hz, level] = spectrum.peak(100.0, 3900.0);
        return std::abs(hz - 1000.0) <= 5.0 && level >= spectrum.median() + 20.0;
    }
    double toneAboveMedian() const
    {
        return spectrum.empty() ? -1e9 : spectrum.peak(995.0, 1005.0).second - spectrum.median();
    }
};

Recording record(QPushButton* waveButton, const QString& folder, int ms)
{
    QDir dir(folder);
    for (const QString& old : dir.entryList({QStringLiteral("*.wav")}, QDir::Files))
        dir.remove(old);
    waveButton->click();
    EXPECT_TRUE(waveButton->isChecked());
    runFor(ms);
    waveButton->click();
    EXPECT_FALSE(waveButton->isChecked());
    Recording r;
    const QStringList files = dir.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    r.files = files.size();
    if (!files.isEmpty())
        r.spectrum = measure(dir.filePath(files.last()));
    return r;
}

// --- Panorama ---------------------------------------------------------------------------------

// Where the carrier is drawn in a grabbed frame, and where the panorama's frequency-to-pixel rule
// puts it: x = w/2 + w/span (zoomPos + zoomScale (f - centre - zoomPos)), in tenths of a hertz.
struct Columns
{
    double expected = 0.0;
    int traceTop = -1;
    int waterfall = -1;
};

bool traceLine(QRgb c)
{
    return qGreen(c) > 150 && qGreen(c) - std::max(qRed(c), qBlue(c)) > 80;
}

Columns carrierColumns(Panorama* pan, const QImage& shot)
{
    PanoramaDrawPeer peer(*pan);
    Columns c;
    const double w = shot.width();
    const double offset = kCarrier * 10.0 + double(pan->ddsPos);
    c.expected = w / 2.0
        + w / double(pan->sampleRate)
            * (double(pan->zoomPos) + double(pan->zoomScaleValue()) * (offset - double(pan->zoomPos)));

    // The trace's top: the column whose line lies highest in the spectrum area.
    const int bottom = int(peer.rulePos() - peer.scaleBarHeight());
    int topY = bottom;
    std::vector<int> topColumns;
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < bottom; ++y)
            if (traceLine(shot.pixel(x, y))) {
                if (y < topY) {
                    topY = y;
                    topColumns.clear();
                }
                if (y == topY)
                    topColumns.push_back(x);
                break;
            }
    if (!topColumns.empty())
        c.traceTop = topColumns[topColumns.size() / 2];

    // The waterfall's brightest column over its newest rows.
    const int first = int(peer.rulePos()) + 2;
    const int last = std::min(shot.height() - 1, first + 6);
    long best = -1;
    for (int x = 0; x < shot.width(); ++x) {
        long sum = 0;
        for (int y = first; y <= last; ++y)
            sum += qRed(shot.pixel(x, y)) + qGreen(shot.pixel(x, y)) + qBlue(shot.pixel(x, y));
        if (sum > best) {
            best = sum;
            c.waterfall = x;
        }
    }
    return c;
}

// Waits until the panorama has painted new frames, then grabs one.
QImage freshFrame(Panorama* pan, int ms)
{
    runFor(ms);
    return pan->grabFramebuffer();
}

// Frames until the trace and the waterfall show the carrier where the span puts it (a loaded
// machine draws the waterfall's new rows late), at most 30 s; the last frame and its columns.
Columns settledColumns(Panorama* pan, QImage& frame)
{
    Columns c;
    waitFor(
        [&] {
            frame = freshFrame(pan, 300);
            c = carrierColumns(pan, frame);
            return std::abs(c.traceTop - c.expected) <= 2.0 && std::abs(c.waterfall - c.expected) <= 2.0;
        },
        30000);
    return c;
}

// The radio's address and command port typed into the device options.
void typeRadioAddress(vtrMainWindow* w, const RadioProcess& radio)
{
    auto* address = w->deviceControl()->findChild<QLineEdit*>("leSdrAddr");
    auto* port = w->deviceControl()->findChild<QSpinBox*>("sbPort");
    ASSERT_TRUE(address && port);
    address->setText(radio.address().toString());
    port->setValue(radio.port());
    ASSERT_EQ(address->text(), radio.address().toString());
}

unsigned long long lastTune(RadioProcess& radio, unsigned receiver)
{
    unsigned long long value = 0;
    for (const RadioProcess::Command& c : radio.commands())
        if (c.code == 0x08 && c.address == receiver)
            value = c.value;
    return value;
}

} // namespace

TEST(EndToEnd, CarrierHeardAndSeenFromPowerOnToPowerOff)
{
    vtrMainWindow* w = findMainWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    vtr::test::keepGlDriverLoaded(); // the panoramas' GL contexts exist now
    w->resize(1600, 900);

    // The device: the built plug-in, its page showing the radio's default address, where the
    // address and port of this run's radio are typed.
    DeviceControl* devices = w->deviceControl();
    ASSERT_NE(devices, nullptr);
    ASSERT_FALSE(devices->devices().isEmpty());
    DeviceAbstract* device = devices->devices().value(devices->selector()->currentIndex());
    ASSERT_NE(device, nullptr);
    EXPECT_NE(device->qt_metacast("Marlet2DX"), nullptr);
    auto* address = devices->findChild<QLineEdit*>("leSdrAddr");
    auto* port = devices->findChild<QSpinBox*>("sbPort");
    auto* rates = devices->findChild<QComboBox*>("cbSampleRate");
    ASSERT_TRUE(address && port && rates);
    EXPECT_EQ(address->text(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(port->value(), 50001);

    RadioProcess radio;
    ASSERT_TRUE(radio.start(kCarrier, kCarrierDbfs, kNoiseDbfs)) << radio.output().toStdString();
    ASSERT_NO_FATAL_FAILURE(typeRadioAddress(w, radio));

    // Receiver 0 tuned as a user tunes it: 7074 kHz typed on the keypad into VFO A, then USB.
    vtrReceiverWindow* rx = findReceiverWindow(w, 0);
    ASSERT_NE(rx, nullptr);
    auto* modes = rx->findChild<ModulationWidget*>();
    auto* keypad = rx->findChild<NumPad*>();
    auto* pan = rx->findChild<Panorama*>();
    ASSERT_TRUE(modes && keypad && pan);
    for (int digit : {7, 0, 7, 4})
        keypad->button(digit)->click();
    keypad->button(NumPad::KHz)->click();
    keypad->button(NumPad::VfoA)->click();
    EXPECT_DOUBLE_EQ(pan->centerFreq() + pan->vfoA.pos * 0.1, kCarrier - 1000.0);
    // The band's own mode came with the new band: USB after it.
    modes->buttonGroup()->button(Modulation::USB)->click();
    EXPECT_EQ(modes->modulation(), Modulation::USB);

    // The spectrum area opened by dragging the frequency scale down, as a user does while the
    // panorama has no stored layout.
    {
        PanoramaDrawPeer peer(*pan);
        const QPoint from(40, int(peer.rulePos() - peer.scaleBarHeight() / 2));
        const QPoint to(40, pan->height() / 2);
        auto send = [pan](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, pan->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(pan, &e);
        };
        send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        runFor(200); // a frame picks what lies under the pointer
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int y = from.y(); y <= to.y(); y += 20)
            send(QEvent::MouseMove, QPoint(40, y), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        EXPECT_NEAR(double(peer.rulePos()), double(to.y() + peer.scaleBarHeight() / 2), 2.0);
    }

    // Its line-out recording: into the page's folder, as WAV only.
    std::shared_ptr<LineOutChannel> lineOut = LineOutManager::instance()->lineOutChannel(0);
    ASSERT_TRUE(lineOut && lineOut->options());
    lineOut->options()->ui.chbConvertToMp3->setChecked(false);
    const QString folder = lineOut->options()->ui.lePath->text();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QList<QPushButton*> lineOutButtons = rx->findChildren<QPushButton*>("ButtonLineout");
    ASSERT_EQ(lineOutButtons.size(), 2);
    QPushButton* waveButton = lineOutButtons[0];

    // Off: nothing is heard.
    {
        SCOPED_TRACE("before power-on");
        const Recording silent = record(waveButton, folder, 1000);
        EXPECT_FALSE(silent.holdsTone()) << silent.toneAboveMedian() << " dB at 1 kHz";
        EXPECT_EQ(radio.count(0x01), 0);
    }

    // On: the radio is opened and started, streams, and gets answers.
    auto* power = w->findChild<QPushButton*>("ButtonPower");
    ASSERT_NE(power, nullptr);
    // A new radio's calibration checks out: nothing is asked.
    QTest::mouseClick(power, Qt::LeftButton);
    ASSERT_TRUE(power->isChecked());
    ASSERT_TRUE(waitFor([&] { return radio.count(0x01) >= 1 && radio.answered() > 200; }, 20000))
        << radio.output().toStdString();
    EXPECT_GE(radio.count(0x1A), 1) << "the device information asked when opening";
    EXPECT_GT(radio.audioAnswers(), 0u);
    // The radio was tuned where the panorama is centred.
    const auto centreTenths = [pan] { return static_cast<unsigned long long>(std::llround(pan->centerFreq() * 10.0)); };
    EXPECT_TRUE(waitFor([&] { return lastTune(radio, 0) == centreTenths(); }, 5000))
        << lastTune(radio, 0) << " vs " << centreTenths();

    {
        SCOPED_TRACE("after power-on");
        runFor(1500); // the AGC settles
        const Recording heard = record(waveButton, folder, 2000);
        EXPECT_EQ(heard.files, 1);
        EXPECT_TRUE(heard.holdsTone()) << heard.spectrum.peak(100.0, 3900.0).first << " Hz, "
                                       << heard.toneAboveMedian() << " dB above the median";
        std::printf("line out: strongest at %.1f Hz, %.1f dB above the median\n",
                    heard.spectrum.peak(100.0, 3900.0).first, heard.toneAboveMedian());
    }

    // The panorama: the trace's top and the waterfall's brightest column at the carrier's x.
    {
        SCOPED_TRACE("39062.5 Hz");
        QImage frame;
        const Columns c = settledColumns(pan, frame);
        frame.save(picturesDir() + "/panorama-39k.png");
        EXPECT_NEAR(c.traceTop, c.expected, 2.0);
        EXPECT_NEAR(c.waterfall, c.expected, 2.0);
        std::printf("39062.5 Hz: carrier at x %.1f, trace top %d, waterfall %d\n", c.expected, c.traceTop,
                    c.waterfall);
        const QImage whole = w->grab().toImage();
        EXPECT_TRUE(whole.save(picturesDir() + "/main-window-carrier.png"));
    }

    // The device page switches to 312500 Hz: the span follows the device, and the column the span.
    {
        SCOPED_TRACE("312500 Hz");
        DeviceFunctionsAbstract* functions = device->functions();
        rates->setCurrentIndex(3);
        ASSERT_DOUBLE_EQ(functions->rxSampleRate(), 312500.0);
        EXPECT_TRUE(waitFor([&] { return double(pan->sampleRate) == functions->rxBandwidth() * 10.0; }, 5000))
            << pan->sampleRate;
        QImage frame;
        const Columns c = settledColumns(pan, frame);
        frame.save(picturesDir() + "/panorama-312k.png");
        EXPECT_NEAR(c.traceTop, c.expected, 2.0);
        EXPECT_NEAR(c.waterfall, c.expected, 2.0);
        std::printf("312500 Hz: carrier at x %.1f, trace top %d, waterfall %d\n", c.expected, c.traceTop,
                    c.waterfall);
    }

    // The band scope: switched on, the radio is told and sends its frames, which the program turns
    // into spectra; switched off, the radio is told again.
    {
        SCOPED_TRACE("band scope");
        auto* scope = w->findChild<QPushButton*>("ButtonBandScope");
        ASSERT_NE(scope, nullptr);
        QSignalSpy spectra(device, SIGNAL(bsSpectrum()));
        const int told = radio.count(0x22);
        scope->click();
        EXPECT_TRUE(scope->isChecked());
        EXPECT_TRUE(waitFor([&] { return radio.count(0x22) > told; }, 10000));
        EXPECT_TRUE(waitFor([&] { return spectra.count() >= 5; }, 10000)) << spectra.count();
        runFor(500);
        EXPECT_TRUE(w->grab().toImage().save(picturesDir() + "/main-window-band-scope.png"));
        const int on = radio.count(0x22);
        scope->click();
        EXPECT_FALSE(scope->isChecked());
        EXPECT_TRUE(waitFor([&] { return radio.count(0x22) > on; }, 10000));
    }

    // Off again: the radio is stopped and nothing more is heard.
    QTest::mouseClick(power, Qt::LeftButton);
    EXPECT_FALSE(power->isChecked());
    EXPECT_TRUE(waitFor([&] { return radio.count(0x02) >= 1; }, 5000));
    {
        SCOPED_TRACE("after power-off");
        runFor(300);
        const Recording silent = record(waveButton, folder, 1000);
        EXPECT_FALSE(silent.holdsTone()) << silent.toneAboveMedian() << " dB at 1 kHz";
    }
    EXPECT_TRUE(vtr::test::scriptedPrompts().asked().empty()) << vtr::test::scriptedPrompts().asked().front().text.toStdString();
    radio.stop();
}

namespace {

// A fingerprint of the spectrum a panorama last took in: changes with every new noisy spectrum.
double spectrumPrint(Panorama* pan)
{
    PanoramaDrawPeer peer(*pan);
    double sum = 0.0;
    for (int i = 0; i < peer.binCount(); ++i)
        sum += double(peer.rxSpectrum()[std::size_t(i)]) * double(i % 97 + 1);
    return sum;
}

// Whether a panorama takes in new spectra over 'ms'.
bool takesSpectra(Panorama* pan, int ms)
{
    const double before = spectrumPrint(pan);
    return waitFor([&] { return spectrumPrint(pan) != before; }, ms);
}

// The background of checked buttons in the program's style sheet.
QColor checkedColour()
{
    static const QRegularExpression rule(QStringLiteral(
        R"(QPushButton:checked[^{]*\{[^}]*background-color:\s*rgb\(\s*(\d+),\s*(\d+),\s*(\d+)\s*\))"));
    const QRegularExpressionMatch m = rule.match(qApp->styleSheet());
    return m.hasMatch() ? QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QColor();
}

// The share of pixels in 'rect' of 'image' within 'tolerance' of 'colour' in every channel.
double shareOf(const QImage& image, const QRect& rect, QColor colour, int tolerance = 6)
{
    long hits = 0, all = 0;
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            hits += std::abs(qRed(c) - colour.red()) <= tolerance && std::abs(qGreen(c) - colour.green()) <= tolerance
                    && std::abs(qBlue(c) - colour.blue()) <= tolerance;
            ++all;
        }
    return all ? double(hits) / double(all) : 0.0;
}

// The distinct colours in 'rect' of 'image'.
int coloursIn(const QImage& image, const QRect& rect)
{
    QSet<QRgb> seen;
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            seen.insert(image.pixel(x, y));
    return seen.size();
}

// The pixels of a button's icon as drawn: those inside its border that stand out from the
// button's own (most common) colour. Saved as 'name' in the pictures' folder.
int iconPixels(QPushButton* button, const QString& name)
{
    const QImage image = button->grab().toImage();
    image.save(picturesDir() + QLatin1Char('/') + name);
    return picture::inkPixels(image);
}

// Seconds between a clock readout's "hh:mm:ss" and 'now', across midnight.
int secondsApart(const QString& hms, const QTime& now)
{
    const QTime shown = QTime::fromString(hms, QStringLiteral("hh:mm:ss"));
    if (!shown.isValid())
        return 86400;
    const int d = std::abs(shown.secsTo(now));
    return std::min(d, 86400 - d);
}

QAction* rx2View(vtrMainWindow* w, const char* text)
{
    for (QAction* action : w->findChild<QMenu*>(QStringLiteral("MenuRx2"))->actions())
        if (action->text() == QLatin1String(text))
            return action;
    return nullptr;
}

} // namespace

// Both receivers switched on and off by an RPX client: "start;" checks the power button through
// the RPX state, spectra reach both panoramas, the main window shows its clock, load and both
// receivers; "stop;" unchecks the button and the radio's streams stop.
TEST(EndToEnd, RpxClientSwitchesBothReceiversOnAndOff)
{
    vtrMainWindow* w = findMainWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    vtr::test::keepGlDriverLoaded();
    w->showNormal();
    w->resize(1600, 900);
    ASSERT_TRUE(waitFor([w] { return w->size() == QSize(1600, 900); }, 5000)) << w->width() << "x" << w->height();

    RadioProcess radio;
    ASSERT_TRUE(radio.start(kCarrier, kCarrierDbfs, kNoiseDbfs)) << radio.output().toStdString();
    ASSERT_NO_FATAL_FAILURE(typeRadioAddress(w, radio));

    // The RPX server on a free loopback port, switched on from its page; a client connected.
    RpxManager* server = RpxManager::instance();
    RpxSettings* page = server->settingsPage();
    ASSERT_NE(page, nullptr);
    auto* portBox = page->findChild<QSpinBox*>(QStringLiteral("sbPort"));
    auto* enable = page->findChild<QCheckBox*>(QStringLiteral("chbEnable"));
    ASSERT_TRUE(portBox && enable);
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        portBox->setValue(probe.serverPort());
    }
    // The client lives on the window's thread, which the window's work on a busy machine may keep
    // from answering pings for long: the server waits for it as long as the test lasts.
    Korvane::RpxControlItem::setSilenceTimeout(30 * 60 * 1000);
    struct Restore
    {
        ~Restore() { Korvane::RpxControlItem::setSilenceTimeout(Korvane::RpxControlItem::defaultSilenceTimeoutMs); }
    } restore;
    enable->setChecked(true);
    ASSERT_TRUE(server->isServerRunning());
    QWebSocket peer;
    QStringList texts;
    QObject::connect(&peer, &QWebSocket::textMessageReceived, [&texts](const QString& t) { texts << t; });
    peer.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server->serverPort())));
    ASSERT_TRUE(waitFor([&] { return !texts.isEmpty(); }, 5000)) << "the state burst";

    // The second receiver shown, side by side with the first.
    ASSERT_EQ(w->receiverWindows().size(), 2);
    vtrReceiverWindow* first = findReceiverWindow(w, 0);
    vtrReceiverWindow* second = findReceiverWindow(w, 1);
    ASSERT_TRUE(first && second);
    auto* rx2 = w->findChild<QPushButton*>(QStringLiteral("ButtonRx2Enabled"));
    auto* power = w->findChild<QPushButton*>(QStringLiteral("ButtonPower"));
    auto* splitter = w->findChild<QSplitter*>(QStringLiteral("SplitterItems"));
    ASSERT_TRUE(rx2 && power && splitter);
    rx2->click();
    ASSERT_TRUE(rx2->isChecked());
    EXPECT_TRUE(second->isVisible());
    QAction* horizontal = rx2View(w, "Horizontal");
    QAction* ownWindow = rx2View(w, "Window");
    ASSERT_TRUE(horizontal && ownWindow);
    horizontal->trigger();
    runFor(200);
    EXPECT_EQ(splitter->orientation(), Qt::Horizontal);
    auto* pan0 = first->findChild<Panorama*>();
    auto* pan1 = second->findChild<Panorama*>();
    ASSERT_TRUE(pan0 && pan1);

    const QColor checked = checkedColour();
    ASSERT_TRUE(checked.isValid()) << "no checked-button colour in the style sheet";
    {
        const QImage off = w->grab().toImage();
        EXPECT_LT(shareOf(off, rectIn(power, w), checked), 0.05) << "unchecked";
    }

    // "start;": the power button is checked through the RPX state and both receivers stream.
    peer.sendTextMessage(QStringLiteral("start;"));
    ASSERT_TRUE(waitFor([power] { return power->isChecked(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return radio.count(0x01) >= 1 && radio.answered() > 200; }, 20000))
        << radio.output().toStdString();
    EXPECT_TRUE(takesSpectra(pan0, 3000)) << "first receiver";
    EXPECT_TRUE(takesSpectra(pan1, 3000)) << "second receiver";

    // The picture at 1600 x 900.
    {
        SCOPED_TRACE("picture");
        ASSERT_TRUE(waitFor([w] { return !w->findChild<QLabel*>(QStringLiteral("LabelCpuUsage"))->text().isEmpty(); },
                            3000));
        runFor(1000); // fresh frames in both panoramas
        const QImage shot = w->grab().toImage();
        EXPECT_EQ(shot.size(), QSize(1600, 900) * w->devicePixelRatioF());
        EXPECT_TRUE(shot.save(picturesDir() + "/rpx-both-receivers.png"));

        // The clock: UTC time, the local date and the local time.
        const QString clock = w->findChild<QLabel*>(QStringLiteral("LabelTimeLoc"))->text();
        static const QRegularExpression shape(
            QStringLiteral(R"(^(\d\d:\d\d:\d\d) UTC {6}\S+ \d\d \S+ \d{4} +(\d\d:\d\d:\d\d) LOC$)"));
        const QRegularExpressionMatch m = shape.match(clock);
        ASSERT_TRUE(m.hasMatch()) << clock.toStdString();
        const QDateTime now = QDateTime::currentDateTime();
        EXPECT_LE(secondsApart(m.captured(1), now.toUTC().time()), 3) << clock.toStdString();
        EXPECT_LE(secondsApart(m.captured(2), now.time()), 3) << clock.toStdString();
        EXPECT_TRUE(clock.contains(now.toString(QStringLiteral("ddd dd MMMM yyyy")))
                    || clock.contains(now.addSecs(-5).toString(QStringLiteral("ddd dd MMMM yyyy"))))
            << clock.toStdString();

        // The load in whole percent.
        const QString load = w->findChild<QLabel*>(QStringLiteral("LabelCpuUsage"))->text();
        static const QRegularExpression percent(QStringLiteral(R"(^(\d{1,3})%$)"));
        const QRegularExpressionMatch p = percent.match(load);
        ASSERT_TRUE(p.hasMatch()) << load.toStdString();
        EXPECT_LE(p.captured(1).toInt(), 100);

        // The power button in the checked colour.
        EXPECT_GT(shareOf(shot, rectIn(power, w), checked), 0.4);

        // Side by side, each half the splitter but for its handle; both panoramas drawn.
        const double half = (splitter->width() - splitter->handleWidth()) / 2.0;
        EXPECT_NEAR(first->width(), half, 2.0);
        EXPECT_NEAR(second->width(), half, 2.0);
        EXPECT_EQ(first->y(), second->y());
        EXPECT_LT(first->x() + first->width(), second->x());
        const QColor background = w->palette().color(QPalette::Window);
        for (Panorama* pan : {pan0, pan1}) {
            const QRect r = rectIn(pan, w);
            EXPECT_GT(r.width() * r.height(), 0);
            EXPECT_LT(shareOf(shot, r, background, 2), 0.1) << "panorama of receiver " << (pan == pan0 ? 0 : 1);
            EXPECT_GT(coloursIn(shot, r), 100) << "panorama of receiver " << (pan == pan0 ? 0 : 1);
        }
    }

    // "Window": the second receiver in a top level of its own.
    {
        SCOPED_TRACE("own window");
        ownWindow->trigger();
        EXPECT_TRUE(second->isWindow());
        EXPECT_TRUE(waitFor([second] { return second->isVisible() && second->windowHandle()
                                                  && second->windowHandle()->isExposed(); },
                            5000));
        int tops = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            tops += (top == w || top == second) && top->isVisible();
        EXPECT_EQ(tops, 2);
        EXPECT_TRUE(takesSpectra(pan1, 3000)) << "the second receiver's panorama in its own window";
        runFor(500);
        EXPECT_TRUE(w->grab().save(picturesDir() + "/rpx-main-rx2-apart.png"));
        EXPECT_TRUE(second->grab().save(picturesDir() + "/rpx-rx2-own-window.png"));
        horizontal->trigger();
        EXPECT_FALSE(second->isWindow());
        EXPECT_EQ(second->parentWidget(), splitter);
    }

    // 4K: the main bar's icons at 24 pixels, and back.
    {
        SCOPED_TRACE("4K");
        auto* sc = w->findChild<QPushButton*>(QStringLiteral("ButtonSC"));
        auto* deviceButton = w->findChild<QPushButton*>(QStringLiteral("ButtonDevice"));
        ASSERT_TRUE(sc && deviceButton);
        EXPECT_EQ(sc->iconSize(), QSize(16, 16));
        const int scSmall = iconPixels(sc, QStringLiteral("rpx-sc-16.png"));
        const int deviceSmall = iconPixels(deviceButton, QStringLiteral("rpx-device-16.png"));
        QCheckBox* display4K = w->optionsDialog()->panoramaOptions->ui->chbDisplay4K;
        display4K->setChecked(true);
        EXPECT_TRUE(waitFor([&] { return sc->iconSize() == QSize(24, 24) && deviceButton->iconSize() == QSize(24, 24); },
                            3000));
        runFor(500);
        EXPECT_TRUE(w->grab().save(picturesDir() + "/rpx-4k.png"));
        // Drawn bigger too: (24/16)^2 = 2.25 times the pixels, give or take the icons' edges.
        const int scLarge = iconPixels(sc, QStringLiteral("rpx-sc-24.png"));
        const int deviceLarge = iconPixels(deviceButton, QStringLiteral("rpx-device-24.png"));
        EXPECT_GT(scSmall, 20);
        EXPECT_GT(deviceSmall, 20);
        EXPECT_NEAR(double(scLarge) / scSmall, 2.25, 0.5) << scSmall << " -> " << scLarge;
        EXPECT_NEAR(double(deviceLarge) / deviceSmall, 2.25, 0.5) << deviceSmall << " -> " << deviceLarge;
        std::printf("4K: icon pixels ButtonSC %d -> %d, ButtonDevice %d -> %d\n", scSmall, scLarge, deviceSmall,
                    deviceLarge);
        display4K->setChecked(false);
        EXPECT_TRUE(waitFor([&] { return sc->iconSize() == QSize(16, 16); }, 10000));
    }

    // "stop;": the button unchecked through the RPX state, the radio stopped, no more spectra.
    // (A stop is also sent when the second receiver joins at power-on: count from here.)
    ASSERT_TRUE(power->isChecked()) << "switched off before stop;: the stream took the radio for lost";
    const int stops = radio.count(0x02);
    peer.sendTextMessage(QStringLiteral("stop;"));
    EXPECT_TRUE(waitFor([power] { return !power->isChecked(); }, 10000));
    EXPECT_TRUE(waitFor([&] { return radio.count(0x02) > stops; }, 5000)) << radio.output().toStdString();
    runFor(500); // what was on its way is taken in
    EXPECT_FALSE(takesSpectra(pan0, 1500)) << "first receiver";
    EXPECT_FALSE(takesSpectra(pan1, 1500)) << "second receiver";
    const quint64 sent = radio.sent();
    runFor(1000);
    EXPECT_EQ(radio.sent(), sent) << "the radio sent receive datagrams after stop";

    EXPECT_TRUE(vtr::test::scriptedPrompts().asked().empty()) << vtr::test::scriptedPrompts().asked().front().text.toStdString();
    peer.close();
    enable->setChecked(false);
    radio.stop();
}

namespace {

// The power switched on against the radio at 'address':'port'; true once the device runs.
bool switchOn(vtrMainWindow* w, const QString& address, quint16 port)
{
    auto* addressBox = w->deviceControl()->findChild<QLineEdit*>("leSdrAddr");
    auto* portBox = w->deviceControl()->findChild<QSpinBox*>("sbPort");
    auto* power = w->findChild<QPushButton*>("ButtonPower");
    DeviceAbstract* device = w->deviceControl()->selected();
    if (!addressBox || !portBox || !power || !device)
        return false;
    addressBox->setText(address);
    portBox->setValue(port);
    QTest::mouseClick(power, Qt::LeftButton);
    return power->isChecked() && waitFor([&] { return device->isStart(); }, 20000);
}

// Whether the radio was told to transmit and, after that, to receive again.
bool keyedThenReceive(RadioProcess& radio, int from = 0)
{
    const QList<RadioProcess::Command> commands = radio.commands().mid(from);
    bool keyed = false;
    for (const RadioProcess::Command& c : commands) {
        if (c.code == 0x06 && c.value == 1)
            keyed = true;
        else if (keyed && c.code == 0x06 && c.value == 0)
            return true;
    }
    return false;
}

QPushButton* txButton(vtrReceiverWindow* window, const char* name)
{
    return window->findChild<QPushButton*>(QLatin1String(name));
}

bool keyed(RadioProcess& radio)
{
    const QList<RadioProcess::Command> commands = radio.commands();
    for (int i = commands.size() - 1; i >= 0; --i)
        if (commands[i].code == 0x06)
            return commands[i].value == 1;
    return false;
}

} // namespace

// The radio's own transmit watchdog (alarm 7, after 2 s here): the program shows the alarm and
// every window is back in receive, and the radio is told so.
TEST(EndToEnd, RadioTransmitTimeoutShowsTheAlarmAndEveryWindowReceives)
{
    vtrMainWindow* w = findMainWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    vtr::test::keepGlDriverLoaded(); // the panoramas' GL contexts exist now
    RadioProcess radio;
    ASSERT_TRUE(radio.start(kCarrier, kCarrierDbfs, kNoiseDbfs, {QStringLiteral("--tx-timeout"), QStringLiteral("2")}))
        << radio.output().toStdString();
    ASSERT_TRUE(switchOn(w, radio.address().toString(), radio.port())) << radio.output().toStdString();
    vtrReceiverWindow* rx = findReceiverWindow(w, 0);
    ASSERT_NE(rx, nullptr);
    vtr::test::scriptedPrompts().clear();

    QPushButton* mox = txButton(rx, "ButtonMox");
    ASSERT_NE(mox, nullptr);
    QTest::mouseClick(mox, Qt::LeftButton);
    ASSERT_TRUE(mox->isChecked());
    ASSERT_TRUE(waitFor([&] { return keyed(radio); }, 20000)) << radio.output().toStdString();
    const auto alarmShown = [] {
        for (const auto& asked : vtr::test::scriptedPrompts().asked())
            if (asked.text.contains(QLatin1String("TX mode timeout (no more than 5 minutes)")))
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor(alarmShown, 30000)) << "no alarm shown";
    for (vtrReceiverWindow* window : w->findChildren<vtrReceiverWindow*>()) {
        SCOPED_TRACE(window->transceiver());
        EXPECT_FALSE(txButton(window, "ButtonMox")->isChecked());
        EXPECT_FALSE(txButton(window, "ButtonTone")->isChecked());
    }
    EXPECT_TRUE(waitFor([&] { return keyedThenReceive(radio); }, 10000)) << radio.output().toStdString();

    QTest::mouseClick(w->findChild<QPushButton*>("ButtonPower"), Qt::LeftButton);
    vtr::test::scriptedPrompts().clear();
    radio.stop();
}

// Run as a child by the test below: the program keyed against the radio named in
// VTR_E2E_KEYED_RADIO ("address:port"), until something ends it.
TEST(EndToEnd, KeyedUntilEnded)
{
    const QStringList radioAt = qEnvironmentVariable("VTR_E2E_KEYED_RADIO").split(QLatin1Char(':'));
    if (radioAt.size() != 2)
        GTEST_SKIP() << "run by EndToEnd.ProgramEndedWhileTransmittingLeavesTheRadioReceiving";
    vtrMainWindow* w = findMainWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(switchOn(w, radioAt[0], quint16(radioAt[1].toUInt())));
    vtrReceiverWindow* rx = findReceiverWindow(w, 0);
    ASSERT_NE(rx, nullptr);
    QPushButton* mox = txButton(rx, "ButtonMox");
    ASSERT_NE(mox, nullptr);
    QTest::mouseClick(mox, Qt::LeftButton);
    ASSERT_TRUE(mox->isChecked());
    std::printf("KEYED\n");
    std::fflush(stdout);
    // Until a signal ends the process, or its termination closes the window.
    QPointer<vtrMainWindow> window(w);
    waitFor([&] { return !window || !window->isVisible(); }, 600000);
}

// The program ended while it transmits: killed by a fault signal, its crash handler tells the
// radio to receive; terminated, it puts the radio to receive before it switches the external
// controls off and stops it.
TEST(EndToEnd, ProgramEndedWhileTransmittingLeavesTheRadioReceiving)
{
    // This process runs the program too, with its GL views.
    vtrMainWindow* w = findMainWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    vtr::test::keepGlDriverLoaded();
    struct Case
    {
        const char* name;
        int signal;
    };
    for (const Case& c : {Case{"SIGSEGV", SIGSEGV}, Case{"SIGTERM", SIGTERM}}) {
        SCOPED_TRACE(c.name);
        RadioProcess radio;
        ASSERT_TRUE(radio.start(kCarrier, kCarrierDbfs, kNoiseDbfs)) << radio.output().toStdString();
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VTR_E2E_KEYED_RADIO"),
                   radio.address().toString() + QLatin1Char(':') + QString::number(radio.port()));
        // The program's own crash handler takes the fault signal, not the address sanitizer's.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + QLatin1Char(':'))
                                                       + QStringLiteral("handle_segv=0:detect_leaks=0"));
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EndToEnd.KeyedUntilEnded")});
        ASSERT_TRUE(program.waitForStarted(10000));
        QByteArray out;
        ASSERT_TRUE(waitFor([&] {
            out += program.readAllStandardOutput();
            return (out.contains("KEYED") && keyed(radio)) || program.state() == QProcess::NotRunning;
        }, 180000));
        ASSERT_TRUE(out.contains("KEYED")) << out.toStdString() << program.readAllStandardError().toStdString();
        const int before = radio.commands().size();

        ::kill(pid_t(program.processId()), c.signal);
        ASSERT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 120000));
        if (c.signal == SIGSEGV) {
            EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
        }
        ASSERT_TRUE(waitFor([&] { return !keyed(radio); }, 10000)) << radio.output().toStdString();
        if (c.signal == SIGTERM) {
            QList<unsigned> codes;
            for (const RadioProcess::Command& command : radio.commands().mid(before))
                if (command.code == 0x06 || command.code == 0x07 || command.code == 0x02)
                    codes << command.code;
            EXPECT_EQ(codes, (QList<unsigned>{0x06, 0x07, 0x02})) << radio.output().toStdString();
        }
        radio.stop();
    }
}

// A radio an earlier run left in its transmit watchdog's alarm (killed while keyed): the start
// tells the alarm once, however many status words repeat it, puts the radio back in receive, and
// transmit is allowed again once the alarm has cleared.
TEST(EndToEnd, RadioInAlarmAtTheStartIsToldOnceAndReceives)
{
    vtrMainWindow* w = findMainWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    vtr::test::keepGlDriverLoaded();
    RadioProcess radio;
    ASSERT_TRUE(radio.start(kCarrier, kCarrierDbfs, kNoiseDbfs, {QStringLiteral("--alarm"), QStringLiteral("7")}))
        << radio.output().toStdString();
    vtr::test::scriptedPrompts().clear();
    ASSERT_TRUE(switchOn(w, radio.address().toString(), radio.port())) << radio.output().toStdString();
    const auto receiveAfterStart = [&] {
        bool started = false;
        for (const RadioProcess::Command& c : radio.commands()) {
            started = started || c.code == 0x01;
            if (started && c.code == 0x06)
                return c.value == 0;
        }
        return false;
    };
    ASSERT_TRUE(waitFor(receiveAfterStart, 20000)) << radio.output().toStdString();
    vtrReceiverWindow* rx = findReceiverWindow(w, 0);
    ASSERT_NE(rx, nullptr);
    QPushButton* mox = txButton(rx, "ButtonMox");
    ASSERT_NE(mox, nullptr);
    EXPECT_TRUE(waitFor([&] { return mox->isEnabled(); }, 20000)) << "transmit allowed once the alarm clears";
    runFor(1500); // status words every 200 ms meanwhile
    QStringList told;
    for (const auto& asked : vtr::test::scriptedPrompts().asked()) {
        if (asked.text.contains(QLatin1String("TX mode timeout (no more than 5 minutes)"))) {
            told << asked.text;
            EXPECT_EQ(asked.dialog, vtr::test::ScriptedPrompts::Dialog::Notice) << "the start does not wait for it";
        }
    }
    EXPECT_EQ(told.size(), 1) << told.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(mox->isEnabled());

    QTest::mouseClick(w->findChild<QPushButton*>("ButtonPower"), Qt::LeftButton);
    vtr::test::scriptedPrompts().clear();
    radio.stop();
}

// Run as a child by the test below, on the X server it made: the program receiving from the radio
// named in VTR_E2E_RECEIVING_RADIO ("address:port"), its volume changed, until something ends it.
TEST(EndToEnd, ReceivingUntilEnded)
{
    const QStringList radioAt = qEnvironmentVariable("VTR_E2E_RECEIVING_RADIO").split(QLatin1Char(':'));
    if (radioAt.size() != 2)
        GTEST_SKIP() << "run by EndToEnd.DisplayLostWhileReceivingEndsCleanly";
    vtrMainWindow* w = findMainWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(switchOn(w, radioAt[0], quint16(radioAt[1].toUInt())));
    auto* volume = w->findChild<QAbstractSlider*>("SliderVolume");
    ASSERT_NE(volume, nullptr);
    volume->setValue(-37);
    std::printf("RECEIVING\n");
    std::fflush(stdout);
    QPointer<vtrMainWindow> window(w);
    waitFor([&] { return !window || !window->isVisible(); }, 600000);
}

// The display goes while the program receives (a remote desktop closed, the X server ended): the
// program puts the radio to receive and stops it, writes its settings with the volume changed a
// moment before, and ends with code 0, without a crash.
TEST(EndToEnd, DisplayLostWhileReceivingEndsCleanly)
{
    // This process runs the program too, with its GL views.
    vtrMainWindow* w = findMainWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    vtr::test::keepGlDriverLoaded();
    QProcess xserver;
    xserver.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("1366x768x24")});
    ASSERT_TRUE(xserver.waitForStarted(10000));
    QByteArray display;
    ASSERT_TRUE(waitFor([&] {
        display += xserver.readAllStandardOutput();
        return display.contains('\n') || xserver.state() == QProcess::NotRunning;
    }, 30000));
    ASSERT_TRUE(display.trimmed().toInt() > 0) << display.toStdString();

    RadioProcess radio;
    ASSERT_TRUE(radio.start(kCarrier, kCarrierDbfs, kNoiseDbfs)) << radio.output().toStdString();
    QTemporaryDir root(QDir::tempPath() + QLatin1String("/vtr-e2e-display-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display.trimmed()));
    env.insert(QStringLiteral("XAUTHORITY"), QStringLiteral("/dev/null"));
    env.insert(QStringLiteral("VTR_E2E_ROOT"), root.path());
    env.insert(QStringLiteral("VTR_E2E_RECEIVING_RADIO"),
               radio.address().toString() + QLatin1Char(':') + QString::number(radio.port()));
    // A fault signal would reach the program's own crash handler, which leaves its back-trace.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("handle_segv=0"));
    program.setProcessEnvironment(env);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EndToEnd.ReceivingUntilEnded")});
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(waitFor([&] {
        out += program.readAllStandardOutput();
        return out.contains("RECEIVING") || program.state() == QProcess::NotRunning;
    }, 180000));
    ASSERT_TRUE(out.contains("RECEIVING")) << out.toStdString() << program.readAllStandardError().toStdString();
    const quint64 answered = radio.answered();
    ASSERT_TRUE(waitFor([&] { return radio.answered() > answered + 100; }, 20000)) << "receiving";
    const int before = radio.commands().size();

    xserver.kill();
    ASSERT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 120000));
    const QByteArray err = program.readAllStandardError();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << err.toStdString();
    const QString config = root.path() + QLatin1String("/config/Korvane/Vantrel2");
    EXPECT_FALSE(QFile::exists(config + QLatin1String("/backtrace.dump")));

    ASSERT_TRUE(waitFor([&] { return radio.count(0x02) > 0; }, 10000)) << radio.output().toStdString();
    QList<unsigned> codes;
    for (const RadioProcess::Command& c : radio.commands().mid(before))
        if (c.code == 0x01 || c.code == 0x02 || c.code == 0x06 || c.code == 0x07)
            codes << (c.code == 0x06 ? 0x0600 + unsigned(c.value) : c.code);
    EXPECT_EQ(codes, (QList<unsigned>{0x0600, 0x07, 0x02})) << radio.output().toStdString();

    QFile copy(config + QLatin1String("/options.ini.back"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    QFile digest(config + QLatin1String("/options.ini.back.md5"));
    ASSERT_TRUE(digest.open(QIODevice::ReadOnly));
    EXPECT_EQ(digest.readAll(), QCryptographicHash::hash(copy.readAll(), QCryptographicHash::Md5));
    EXPECT_EQ(QSettings(copy.fileName(), QSettings::IniFormat).value(QStringLiteral("Marlet2DX/MainWindow/VolumValue")).toInt(),
              -37);
    radio.stop();
}
