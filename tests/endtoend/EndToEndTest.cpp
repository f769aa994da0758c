// The program whole, started as scripts/run.sh starts it, against the simulated radio's executable
// on its default address with a carrier on the air: receiver 0 tuned as a user tunes it, the power
// button clicked, and then what the program gives out: the line-out recording holds the carrier as
// a 1 kHz tone (only while the radio is on), and the panorama shows it at its pixel, also after the
// device page switches to the widest sample rate.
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
#include "RadioProcess.h"
#include "ScriptedPrompts.h"
#include "TestEnv.h"
#include "vtrMainWindow.h"
#include "vtrReceiverWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <vector>

using vtr::test::waitFor;

namespace {

constexpr double kCarrier = 7075000.0; // Hz on the air
// About -70 dBm in the panorama at the band's "0dB" preamplifier step, over noise near its bottom.
constexpr double kCarrierDbfs = -80.0;
constexpr double kNoiseDbfs = -100.0;

QString picturesDir()
{
    const QString dir = qEnvironmentVariable("VTR_PICTURES_DIR", vtr::test::testRoot() + "/pictures");
    QDir().mkpath(dir);
    return dir;
}

vtrMainWindow* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<vtrMainWindow*>(w))
            return window;
    return nullptr;
}

vtrReceiverWindow* receiverWindow(QWidget* main, uint trx)
{
    for (vtrReceiverWindow* r : main->findChildren<vtrReceiverWindow*>())
        if (r->transceiver() == trx)
            return r;
    return nullptr;
}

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
    vtrMainWindow* w = mainWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    vtr::test::keepGlDriverLoaded(); // the panoramas' GL contexts exist now
    w->resize(1600, 900);

    // The device: the built plug-in, its page showing the radio's default address.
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

    // Receiver 0 tuned as a user tunes it: 7074 kHz typed on the keypad into VFO A, then USB.
    vtrReceiverWindow* rx = receiverWindow(w, 0);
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
    // A new radio's user calibration does not check out: a user lets the program write defaults.
    vtr::test::scriptedPrompts().answer(QMessageBox::Yes);
    vtr::test::scriptedPrompts().answer(QMessageBox::Yes);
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
        const QImage frame = freshFrame(pan, 1000);
        frame.save(picturesDir() + "/panorama-39k.png");
        const Columns c = carrierColumns(pan, frame);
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
        const QImage frame = freshFrame(pan, 1500);
        frame.save(picturesDir() + "/panorama-312k.png");
        const Columns c = carrierColumns(pan, frame);
        EXPECT_NEAR(c.traceTop, c.expected, 2.0);
        EXPECT_NEAR(c.waterfall, c.expected, 2.0);
        std::printf("312500 Hz: carrier at x %.1f, trace top %d, waterfall %d\n", c.expected, c.traceTop,
                    c.waterfall);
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
    EXPECT_EQ(vtr::test::scriptedPrompts().asked().size(), 2u);
    radio.stop();
}
