/*
 * Checks that a receiver window's settings, profiles and translated texts survive being written,
 * read and switched, also with damaged input. The fixture builds a window on a small radio with
 * shortened delays; save() and read() carry its state through ini files in a temporary directory.
 * Results are checked on the widgets, in the window's own tables and in the commands it sends. A
 * window must be built before anything is saved or read, and part of the reading happens later in
 * the event loop, so several tests hinge on whether events have run yet.
 */
#include "DriveControl.h"
#include "Equalizer.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "ManualClock.h"
#include "MicSync.h"
#include "Modulation.h"
#include "ModulationWidget.h"
#include "NumPad.h"
#include "Panorama.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SmallRadio.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

// The window's tables and menu controls that have no object name.
struct ReceiverWindowTestAccess
{
    using W = vtrReceiverWindow;
    // The tables are returned by reference, so a test can put a value straight into them without
    // going through a control and its signals.
    static QVector<double>& centre(W& w) { return w.bandCenterFreq; }
    static QVector<double>& vfoOffset(W& w) { return w.bandFilterAFreq; }
    static QVector<float>& panOffset(W& w) { return w.bandPanOffset; }
    static QVector<float>& panScale(W& w) { return w.bandPanScale; }
    static QVector<qint64>& zoomPos(W& w) { return w.bandZoomPos; }
    static QVector<float>& zoomScale(W& w) { return w.bandZoomScale; }
    static QVector<int>& mode(W& w) { return w.bandMode; }
    static QVector<int>& preamp(W& w) { return w.bandPreamp; }
    static QVector<bool>& nb1(W& w) { return w.bandNb1; }
    static QVector<int>& agc(W& w) { return w.modAgcMode; }
    static QVector<int>& step(W& w) { return w.modVfoStep; }
    static QVector<int>& sqlLevel(W& w) { return w.modSqlLevel; }
    // The nested tables are indexed by band first and modulation second, as are their keys:
    // rf[3][0] is stored as RF_3_0.
    static QVector<QVector<int>>& rf(W& w) { return w.bandModeRf; }
    static QVector<QVector<int>>& filter(W& w) { return w.bandModeFilter; }
    static QVector<QVector<QPair<double, double>>>& edges(W& w) { return w.bandModeFilterEdges; }
    static QVector<QVector<float>>& drive(W& w) { return w.bandModeDrive; }
    static QVector<double>& vfoB(W& w) { return w.vfoBBandFreq; }
    static QVector<float>& toneDrive(W& w) { return w.bandToneDrive; }
    static int& band(W& w) { return w.currentBand; }
    // A single value for the window, stored as preampLpf; it is separate from the per-band table
    // behind preamp(), stored as preamp0, preamp1 and so on.
    static int& lpf(W& w) { return w.preamp; }
    static float& txPanOffset(W& w) { return w.txPanOffset; }
    static float& txPanScale(W& w) { return w.txPanScale; }
    static RptrState& rptrRead(W& w) { return w.rptrStateRead; }
    static QSpinBox* pitch(W& w) { return w.keyerBoxes.pitch; }
    static QSpinBox* macroSpeed(W& w) { return w.macroSpeed; }
    static QComboBox* rxTone(W& w) { return w.ctcssRxTone; }
    static QDoubleSpinBox* rptrShift(W& w) { return w.spinBoxRptrShift; }
    static QLabel* rptrShiftLabel(W& w) { return w.labelRptrShift; }
    static QList<QLabel*> toneLabels(W& w) { return w.burstToneLabels; }
    static QSpinBox* burstTimeout(W& w) { return w.burstToneTimeout; }
    static QList<VtrSlider*> mics(W& w) { return w.micGainSliders; }
    static bool initInProgress(W& w) { return w.initInProgress; }
    static QTimer* bandStackTimer(W& w) { return w.bandStackTimer; }
    static QPushButton* stereo(W& w) { return w.buttonStereo; }
};

namespace {

using Access = ReceiverWindowTestAccess;

// At namespace scope because a Qt message handler is a plain function and has no object to store
// into.
QStringList warnings;

// Debug and info messages are dropped; warnings and worse are kept and make TearDown() fail the
// test.
void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << text;
}

class ReceiverWindowSettingsTest : public ::testing::Test
{
protected:
    // The delays and the RpxManager state are shared by the whole process, so they are set again
    // for each test, before a window is built.
    void SetUp() override
    {
        warnings.clear();
        previous = qInstallMessageHandler(collect);
        vtrReceiverWindow::delays = {5, 10, 5, 5};
        vtrReceiverWindow::settingsDelays = {5, 10, 11, 20, 10, 10};
        scopedClock = std::make_unique<vtr::test::ScopedClock>(&clock);
        RpxManager::instance()->trxState()->setTrxCount(2);
        RpxManager::instance()->trxState()->setVfoLimits(0, 160000000);
        manager = new Manager;
        manager->setTranceivers(2);
        manager->setBands(4);
        loader.setManager(manager);
        options = std::make_unique<vtrOptions>(&pageCommand, false);
        // What the window sends through its command object is passed on to a second one, so spies
        // on radio see what a radio would be told.
        QObject::connect(&command, &vtrCommand::sCommand, &radio, &vtrCommand::setCommand);
        ASSERT_TRUE(dir.isValid());
    }
    // The window goes first because it was given pointers to the options, the loader and the
    // command object. The message handler is put back only after these are destroyed, so warnings
    // from their destruction count too.
    void TearDown() override
    {
        window.reset();
        options.reset();
        scopedClock.reset();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    // Replaces the current window, so references and child pointers from an earlier build() are
    // dangling afterwards. With rebuild false the window is left as constructed, without the
    // radio's functions.
    vtrReceiverWindow& build(uint trx = 0, bool rebuild = true)
    {
        // Without this reset, make_unique would construct the new window while the old one still
        // existed.
        window.reset();
        window = std::make_unique<vtrReceiverWindow>(nullptr, &command, options.get(), &loader, trx, nullptr);
        if (rebuild)
            window->reinitGui(&functions);
        clock.advance(1000);
        return *window;
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Replaces the whole content. The file is closed on return, so a QSettings opened next sees
    // the complete text.
    void writeFile(const QString& name, const QByteArray& text)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The settings object is local, and its destructor writes the file out before this returns.
    // The group must be empty again afterwards: an unmatched beginGroup() in the window would push
    // the caller's later keys into a subgroup.
    void save(const QString& name)
    {
        QSettings settings(path(name), QSettings::IniFormat);
        window->writeSettings(&settings);
        EXPECT_TRUE(settings.group().isEmpty());
    }
    void read(const QString& name)
    {
        QSettings settings(path(name), QSettings::IniFormat);
        window->readSettings(&settings);
        EXPECT_TRUE(settings.group().isEmpty());
    }
    // Both type and name must match, so a child of another class counts as missing. That is
    // reported by name, and null is returned.
    template<typename T = QPushButton>
    T* child(const char* name)
    {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    Panorama* panorama() { return window->findChild<Panorama*>(); }

    // Every control and table entry the reader fills lies in its range.
    void expectAllInRange()
    {
        vtrReceiverWindow& w = *window;
        // The last table entry belongs to no amateur band and so has no band edges to be checked
        // against. With the four bands set here it is index 3.
        const int bands = Access::centre(w).size() - 1;
        for (int i = 0; i < bands; ++i) {
            const auto band = functions.amateurBands()[i];
            EXPECT_TRUE(Access::centre(w)[i] >= band.lower && Access::centre(w)[i] <= band.upper) << i;
            EXPECT_TRUE(Access::panOffset(w)[i] >= 0 && Access::panOffset(w)[i] <= 220) << i;
            EXPECT_TRUE(Access::panScale(w)[i] >= 30 && Access::panScale(w)[i] <= 200) << i;
            EXPECT_TRUE(Access::zoomScale(w)[i] >= 1 && Access::zoomScale(w)[i] <= 32) << i;
        }
        for (int i = 0; i < Access::mode(w).size(); ++i) {
            // This loop includes the last entry, whose centre need only be finite. Elsewhere the
            // range tests also catch NaN, because a comparison with NaN is false.
            EXPECT_TRUE(std::isfinite(Access::centre(w)[i]));
            EXPECT_TRUE(Access::mode(w)[i] >= 0 && Access::mode(w)[i] <= 10);
            EXPECT_TRUE(Access::preamp(w)[i] >= 0 && Access::preamp(w)[i] <= 1);
            EXPECT_TRUE(Access::toneDrive(w)[i] >= 0 && Access::toneDrive(w)[i] <= 100);
            for (int m = 0; m < 11; ++m) {
                EXPECT_TRUE(Access::filter(w)[i][m] >= 0 && Access::filter(w)[i][m] <= 9);
                EXPECT_TRUE(Access::rf(w)[i][m] >= -20 && Access::rf(w)[i][m] <= 120);
                const auto e = Access::edges(w)[i][m];
                // Both edges are limited separately; nothing is asked about their order.
                EXPECT_TRUE(e.first >= -10000 && e.first <= 10000 && e.second >= -10000 && e.second <= 10000);
            }
        }
        EXPECT_TRUE(Access::lpf(w) >= 0 && Access::lpf(w) <= 1);
        for (int m = 0; m < Access::agc(w).size(); ++m) {
            EXPECT_TRUE(Access::agc(w)[m] >= 0 && Access::agc(w)[m] <= 5);
            EXPECT_TRUE(Access::step(w)[m] >= 0 && Access::step(w)[m] <= 20);
            EXPECT_TRUE(Access::sqlLevel(w)[m] >= -140 && Access::sqlLevel(w)[m] <= 0);
        }
        // The same limits as given to setVfoLimits() in SetUp().
        for (double f : Access::vfoB(w))
            EXPECT_TRUE(f >= 0 && f <= 160000000);
        // The upper limit is included, since the entry after the amateur bands can be the current
        // one too: 3 is valid here, 4 is not.
        EXPECT_TRUE(Access::band(w) >= 0 && Access::band(w) <= bands);
        EXPECT_TRUE(std::isfinite(Access::txPanOffset(w)) && Access::txPanOffset(w) >= 0 && Access::txPanOffset(w) <= 220);
        // The transmit scale may go down to 1, the band scales only to 30, so 20 is valid here and
        // not there.
        EXPECT_TRUE(std::isfinite(Access::txPanScale(w)) && Access::txPanScale(w) >= 1 && Access::txPanScale(w) <= 200);
        EXPECT_TRUE(std::isfinite(Access::rptrRead(w).vfoBFreq));
        EXPECT_TRUE(std::isfinite(Access::rptrShift(w)->value()));
    }

    QtMessageHandler previous = nullptr;
    // Declared before scopedClock, which holds its address, and so destroyed after it.
    vtr::test::ManualClock clock;
    std::unique_ptr<vtr::test::ScopedClock> scopedClock;
    SmallRadio functions;
    vtrCommand command{true, false};
    vtrCommand radio{true, false};
    // The options page has a command object of its own, which is not connected to radio, so its
    // commands do not reach the spies.
    vtrCommand pageCommand{true, false};
    Manager* manager = nullptr;
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
    // Declared after the objects it points to, so it is destroyed before them even if TearDown()
    // did not reset it.
    std::unique_ptr<vtrReceiverWindow> window;
    QTemporaryDir dir;
};

// Goes from one window to a file to a second window. The file is also examined on its own in three
// ways, so a writer and reader that share the same mistake do not pass unnoticed. Transceiver 1 is
// used so that the 1 in Receiver1, EnableCTCSS1 and geometry1 cannot be mistaken for a default of
// 0.
TEST_F(ReceiverWindowSettingsTest, RoundTripRestoresControlsAndTables)
{
    vtrReceiverWindow& a = build(1);
    // The values differ from the defaults wherever EmptyGroupGivesTheDefaults shows one, such as
    // pitch 900 against 700 or shift -1200 against -600. A value that was not read back would
    // therefore show.
    Access::pitch(a)->setValue(900);
    Access::macroSpeed(a)->setValue(44);
    child("ButtonDspBin")->setChecked(true);
    child("ButtonMuteRx")->setChecked(true);
    child("ButtonCTCSSEnable")->setChecked(true);
    Access::rxTone(a)->setCurrentIndex(5);
    Access::rptrShift(a)->setValue(-1200);
    Access::stereo(a)->setChecked(true);
    Access::mics(a)[1]->setValue(33);
    child<VtrSlider>("SliderCwSpeed")->setValue(41);
    Access::panOffset(a)[1] = 120.5f;
    Access::panScale(a)[2] = 60.0f;
    Access::zoomPos(a)[1] = 12345;
    Access::zoomScale(a)[0] = 4.0f;
    Access::centre(a)[2] = 14100000;
    Access::vfoOffset(a)[2] = 2000; // VFO A 2 kHz above the centre
    Access::mode(a)[1] = CW;
    Access::nb1(a)[0] = true;
    Access::preamp(a)[1] = 1;
    Access::agc(a)[4] = 3;
    Access::step(a)[4] = 7;
    Access::sqlLevel(a)[6] = -77;
    Access::rf(a)[3][0] = 55;
    Access::filter(a)[3][0] = 9;
    Access::edges(a)[1][4] = {300.0, 2700.0};
    Access::drive(a)[1][4] = 66.0f;
    Access::txPanScale(a) = 20.0f;
    save("options.ini");

    // The file on its own, as text.
    {
        QSettings file(path("options.ini"), QSettings::IniFormat);
        file.beginGroup("Receiver1");
        EXPECT_TRUE(file.value("EnableCTCSS1").toBool());
        // The stored centre is the table's centre plus the VFO A offset: 14100000 + 2000 =
        // 14102000. The second window takes this sum as its centre.
        EXPECT_DOUBLE_EQ(file.value("freqCenter2").toDouble(), 14102000);
        EXPECT_EQ(file.value("RF_3_0").toInt(), 55);
        // The gain is stored under two keys that differ only in the case of the first letter, and
        // both must be there.
        EXPECT_EQ(file.value("MicValue_1").toInt(), 33);
        EXPECT_EQ(file.value("micValue_1").toInt(), 33);
        EXPECT_TRUE(file.contains("CurrentMic"));
        EXPECT_FALSE(file.contains("BandB")); // one VFO B band
        EXPECT_TRUE(file.contains("RxBFreq0"));
        EXPECT_TRUE(file.contains("geometry1"));
        EXPECT_TRUE(file.childGroups().contains("TransmitterGui"));
        EXPECT_TRUE(file.childGroups().contains("Panorama"));
        EXPECT_TRUE(file.childGroups().contains("VolumeControl"));
    }
    // A reader of its own: Python's configparser, case kept, no interpolation.
    const char* script = R"(
import configparser, sys
c = configparser.ConfigParser(interpolation=None)
c.optionxform = str
c.read(sys.argv[1])
r = c['Receiver1']
assert r['EnableCTCSS1'] == 'true', r['EnableCTCSS1']
assert float(r['freqCenter2']) == 14102000, r['freqCenter2']
assert r['panScale2'] == '60', r['panScale2']
assert r['RF_3_0'] == '55'
assert r['MicValue_1'] == '33' and r['micValue_1'] == '33'
assert 'CurrentMic' in r and 'BandB' not in r and 'geometry1' in r
assert any(k.startswith('TransmitterGui\\') for k in r)
assert any(k.startswith('Panorama\\') for k in r)
)";
    // The path arrives as sys.argv[1] because -c itself takes index 0. The script keeps the case
    // of keys since configparser lowercases them by default, and MicValue_1 and micValue_1 would
    // then collide. QSettings writes subgroups inside a section as keys with a backslash, hence
    // the prefixes looked for. A python3 that cannot be started fails the wait.
    QProcess python;
    python.start("python3", {"-c", QString::fromUtf8(script), path("options.ini")});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    QFile text(path("options.ini"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    // QSettings falls back to an @Variant(...) form for types it has no plain text for. The line
    // end in the searched text makes sure that nothing follows the 60.
    EXPECT_TRUE(bytes.contains("panScale2=60\n")) << "floats stored as plain numbers";
    EXPECT_FALSE(bytes.contains("panScale2=@Variant"));

    // This destroys the first window; the reference a must not be used from here on.
    vtrReceiverWindow& b = build(1);
    read("options.ini");
    EXPECT_EQ(Access::pitch(b)->value(), 900);
    EXPECT_EQ(Access::macroSpeed(b)->value(), 44);
    EXPECT_EQ(child<VtrSlider>("SliderCwSpeed")->value(), 41);
    EXPECT_TRUE(child("ButtonDspBin")->isChecked());
    EXPECT_TRUE(child("ButtonMuteRx")->isChecked());
    EXPECT_TRUE(child("ButtonCTCSSEnable")->isChecked());
    EXPECT_EQ(Access::rxTone(b)->currentIndex(), 5);
    EXPECT_DOUBLE_EQ(Access::rptrShift(b)->value(), -1200);
    EXPECT_TRUE(Access::stereo(b)->isChecked());
    EXPECT_EQ(Access::mics(b)[1]->value(), 33);
    EXPECT_FLOAT_EQ(Access::panOffset(b)[1], 120.5f);
    EXPECT_FLOAT_EQ(Access::panScale(b)[2], 60.0f);
    EXPECT_EQ(Access::zoomPos(b)[1], 0); // the zoom position is not restored
    EXPECT_FLOAT_EQ(Access::zoomScale(b)[0], 4.0f);
    EXPECT_DOUBLE_EQ(Access::centre(b)[2], 14102000); // reopens centred on its VFO A
    EXPECT_EQ(Access::mode(b)[1], int(CW));
    EXPECT_TRUE(Access::nb1(b)[0]);
    EXPECT_EQ(Access::preamp(b)[1], 1);
    EXPECT_EQ(Access::agc(b)[4], 3);
    EXPECT_EQ(Access::step(b)[4], 7);
    EXPECT_EQ(Access::sqlLevel(b)[6], -77);
    EXPECT_EQ(Access::rf(b)[3][0], 55);
    EXPECT_EQ(Access::filter(b)[3][0], 9);
    EXPECT_EQ(Access::edges(b)[1][4], qMakePair(300.0, 2700.0));
    EXPECT_FLOAT_EQ(Access::drive(b)[1][4], 66.0f);
    EXPECT_FLOAT_EQ(Access::txPanScale(b), 20.0f);
    // No event loop has run since the read, so the deferred steps are still pending and the window
    // still counts as being initialised.
    EXPECT_TRUE(Access::initInProgress(b));
}

TEST_F(ReceiverWindowSettingsTest, EmbeddedWindowWritesNoGeometry)
{
    // The window gets a parent only for the save: with one, its geometry is left out while the
    // other keys are written as usual.
    build(0);
    QWidget host;
    window->setParent(&host);
    save("embedded.ini");
    // The host would delete the window as its child at the end of the test, and the fixture would
    // then delete it a second time.
    window->setParent(nullptr);
    QSettings file(path("embedded.ini"), QSettings::IniFormat);
    EXPECT_FALSE(file.contains("Receiver0/geometry0"));
    EXPECT_TRUE(file.contains("Receiver0/currentBand"));
}

// An empty file has no Receiver0 group at all, so each value checked here is what the reader uses
// for a missing key.
TEST_F(ReceiverWindowSettingsTest, EmptyGroupGivesTheDefaults)
{
    vtrReceiverWindow& w = build(0);
    writeFile("empty.ini", "");
    read("empty.ini");
    EXPECT_EQ(Access::band(w), 0);
    EXPECT_EQ(child<VtrSlider>("SliderCwSpeed")->value(), 30);
    EXPECT_EQ(Access::pitch(w)->value(), 700);
    EXPECT_EQ(Access::macroSpeed(w)->value(), 30);
    EXPECT_FLOAT_EQ(Access::txPanOffset(w), 80.0f);
    EXPECT_FLOAT_EQ(Access::txPanScale(w), 80.0f);
    // The middle of the band: (3500000 + 3800000) / 2 = 3650000, the same value an out-of-band
    // centre falls back to in the next test.
    EXPECT_DOUBLE_EQ(Access::centre(w)[1], (3500000 + 3800000) / 2);
    EXPECT_EQ(Access::mode(w)[2], int(USB));
    EXPECT_EQ(Access::filter(w)[0][4], 0);
    EXPECT_EQ(Access::sqlLevel(w)[0], -100);
    EXPECT_EQ(Access::rf(w)[1][1], 100);
    EXPECT_EQ(Access::rxTone(w)->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(Access::rptrShift(w)->value(), -600);
    EXPECT_TRUE(Access::rptrRead(w).txOnVfoA);
}

TEST_F(ReceiverWindowSettingsTest, FallbacksForBadValues)
{
    // One key with one text, and a check that runs on the window after reading them.
    struct Row
    {
        const char* key;
        const char* value;
        std::function<void(vtrReceiverWindow&)> check;
    };
    // Several rows stand on either side of a limit: filter 9 is kept, 10 becomes 0. Bad values are
    // replaced by the default, not moved to the nearest limit: -1e300 gives a squelch level of
    // -100, not -140. A fraction is cut off towards zero, so -50.7 gives -50. A centre of 5000000
    // is refused for band 1, which ends at 3800000, but accepted at index 3, which only needs a
    // usable number. An invalid tone index gives 0, although a missing key gives 1.
    const Row rows[] = {
        {"currentBand", "3", [](auto& w) { EXPECT_EQ(Access::band(w), 3); }},
        {"currentBand", "4", [](auto& w) { EXPECT_EQ(Access::band(w), 0); }},
        {"FilterId_1_4", "9", [](auto& w) { EXPECT_EQ(Access::filter(w)[1][4], 9); }},
        {"FilterId_1_4", "10", [](auto& w) { EXPECT_EQ(Access::filter(w)[1][4], 0); }},
        {"mode2", "11", [](auto& w) { EXPECT_EQ(Access::mode(w)[2], int(USB)); }},
        {"freqCenter1", "5000000", [](auto& w) { EXPECT_DOUBLE_EQ(Access::centre(w)[1], 3650000); }},
        {"freqCenter3", "5000000", [](auto& w) { EXPECT_DOUBLE_EQ(Access::centre(w)[3], 5000000); }},
        {"freqCenter3", "nan", [](auto& w) { EXPECT_DOUBLE_EQ(Access::centre(w)[3], 1500000); }},
        {"freqCenter3", "inf", [](auto& w) { EXPECT_DOUBLE_EQ(Access::centre(w)[3], 1500000); }},
        {"panScale1", "20", [](auto& w) { EXPECT_FLOAT_EQ(Access::panScale(w)[1], 80.0f); }},
        {"panScaleTX", "20", [](auto& w) { EXPECT_FLOAT_EQ(Access::txPanScale(w), 20.0f); }},
        {"sqlLevel3", "-50.7", [](auto& w) { EXPECT_EQ(Access::sqlLevel(w)[3], -50); }},
        {"sqlLevel3", "nan", [](auto& w) { EXPECT_EQ(Access::sqlLevel(w)[3], -100); }},
        {"sqlLevel3", "-1e300", [](auto& w) { EXPECT_EQ(Access::sqlLevel(w)[3], -100); }},
        {"cwSpeed", "x", [](auto& w) { EXPECT_EQ(w.template findChild<VtrSlider*>("SliderCwSpeed")->value(), 30); }},
        {"cwPitch", "3000", [](auto& w) { EXPECT_EQ(Access::pitch(w)->value(), 700); }},
        {"preamp1", "7", [](auto& w) { EXPECT_EQ(Access::preamp(w)[1], 0); }},
        {"preamp1", "-1", [](auto& w) { EXPECT_EQ(Access::preamp(w)[1], 0); }},
        {"preamp1", "x", [](auto& w) { EXPECT_EQ(Access::preamp(w)[1], 0); }},
        {"preamp1", "1", [](auto& w) { EXPECT_EQ(Access::preamp(w)[1], 1); }},
        {"preampLpf", "2", [](auto& w) { EXPECT_EQ(Access::lpf(w), 0); }},
        {"vfobRPTR0", "nan", [](auto& w) { EXPECT_DOUBLE_EQ(Access::rptrRead(w).vfoBFreq, 1800000); }},
        {"OffsetRPTR0", "inf", [](auto& w) { EXPECT_DOUBLE_EQ(Access::rptrShift(w)->value(), -600); }},
        {"RxBFreq0", "nan", [](auto& w) { EXPECT_DOUBLE_EQ(Access::vfoB(w)[0], 1900000); }},
        {"RxToneCTCSS0", "99", [](auto& w) { EXPECT_EQ(Access::rxTone(w)->currentIndex(), 0); }},
    };
    for (const Row& row : rows) {
        // A new window for each row, so no value from the row before can make a check pass. All
        // other keys are missing from the file and take their defaults.
        vtrReceiverWindow& w = build(0);
        writeFile("bad.ini", QByteArray("[Receiver0]\n") + row.key + "=" + row.value + "\n");
        read("bad.ini");
        SCOPED_TRACE(std::string(row.key) + "=" + row.value);
        row.check(w);
    }
}

// The key list comes from a file the window has just written, so a key added to the writer is
// covered here without changing the test.
TEST_F(ReceiverWindowSettingsTest, HostileValuesInEveryKeyStayInRange)
{
    build(0);
    save("all.ini");
    QSettings written(path("all.ini"), QSettings::IniFormat);
    const QStringList keys = written.allKeys();
    // Guards against a nearly empty list, with which the loops below would prove little.
    ASSERT_GT(keys.size(), 300);
    // Text that is no number, a NaN, a finite number too large for a float, a negative one, and 2
    // to the power of 40, which does not fit into a 32-bit int.
    for (const char* hostile : {"x", "nan", "1e300", "-1", "1099511627776"}) {
        QByteArray text = "[Receiver0]\n";
        // Only keys directly in the group are taken; those of subgroups such as Panorama contain a
        // second slash. mid(10) removes "Receiver0/", so Receiver0/panScale1 becomes panScale1=nan
        // in the second round.
        for (const QString& key : keys)
            if (key.startsWith("Receiver0/") && key.count('/') == 1)
                text += key.mid(10).toUtf8() + "=" + hostile + "\n";
        writeFile("hostile.ini", text);
        // The file is also read by a window that has not had reinitGui(). There the tables are not
        // checked, only that the read returns and leaves the repeater's VFO B frequency finite.
        for (bool rebuilt : {true, false}) {
            SCOPED_TRACE(std::string(hostile) + (rebuilt ? " after rebuild" : " before rebuild"));
            build(0, rebuilt);
            read("hostile.ini");
            if (rebuilt)
                expectAllInRange();
            EXPECT_TRUE(std::isfinite(Access::rptrRead(*window).vfoBFreq));
        }
    }
}

TEST_F(ReceiverWindowSettingsTest, SlidersStaySilentWhileReadingAndConnectOnce)
{
    build(0);
    save("quiet.ini");
    QSignalSpy gains(&radio, &vtrCommand::sRxAgcGain);
    writeFile("quiet.ini", "[Receiver0]\ncwSpeed=12\ndriveValue=20\n");
    read("quiet.ini");
    // The second read is the point: had each read connected the slider once more, the single
    // change below would send its command twice.
    read("quiet.ini");
    // Drops whatever was recorded so far, so the count below belongs to the one slider change.
    gains.clear();
    // Setting a slider to the value it already has emits nothing, so 11 is used if it stands at
    // 10.
    child<VtrSlider>("SliderRf")->setValue(child<VtrSlider>("SliderRf")->value() == 10 ? 11 : 10);
    EXPECT_EQ(gains.size(), 1);
}

// The stored VAC switch read before the window is on screen only shows: the cable opens when the
// main window, once shown, asks (so that a cable that cannot open is told over it), and once. A
// window on screen follows what it reads (a profile) at once.
TEST_F(ReceiverWindowSettingsTest, StoredVacOpensOnceTheWindowIsShown)
{
    vtrReceiverWindow& w = build(0);
    QSignalSpy vac(&radio, &vtrCommand::sVacEnable);
    writeFile("vac.ini", "[Receiver0]\nVAC=true\n");
    read("vac.ini");
    EXPECT_TRUE(child("ButtonVac")->isChecked());
    EXPECT_TRUE(vac.isEmpty());
    w.openStoredVac();
    // The first call uses up the pending request, so the second must send nothing.
    w.openStoredVac();
    ASSERT_EQ(vac.size(), 1);
    // The transceiver number and the switch state. The number is unsigned, as in the signal.
    EXPECT_EQ(vac[0], (QList<QVariant>{0u, true}));

    w.show();
    // Some platform plugins print this when a window is shown. It has nothing to do with the
    // settings, and TearDown() would fail the test for it.
    warnings.removeAll(QStringLiteral("This plugin does not support propagateSizeHints()"));
    writeFile("off.ini", "[Receiver0]\nVAC=false\n");
    read("off.ini");
    EXPECT_FALSE(child("ButtonVac")->isChecked());
    // No call to openStoredVac() this time: the window is on screen, so the read itself sends the
    // command.
    ASSERT_EQ(vac.size(), 2);
    EXPECT_EQ(vac[1], (QList<QVariant>{0u, false}));
}

TEST_F(ReceiverWindowSettingsTest, DeferredStepsRunAndNotAfterTheWindowIsGone)
{
    vtrReceiverWindow& w = build(0);
    writeFile("later.ini", "");
    read("later.ini");
    // The timer is started by the last deferred step, so inactive here means that the steps have
    // not all run, and active below that they have.
    EXPECT_FALSE(Access::bandStackTimer(w)->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Access::bandStackTimer(w)->isActive(); }, 10000));

    build(0);
    read("later.ini");
    // No events have run since the read, so the deferred steps are still pending when the window
    // is deleted. The wait then gives them the chance to fire.
    window.reset();
    QTest::qWait(40); // past every deferred step: none may touch the deleted window
}

// A tune made right after the read, before the deferred steps run, is kept by them.
TEST_F(ReceiverWindowSettingsTest, TuneBeforeTheDeferredStepsHolds)
{
    // The file names band 0 at 1900000, and the tuning goes to another band. A deferred step that
    // applied the values from the file again would undo the tuning.
    vtrReceiverWindow& w = build(0);
    writeFile("start.ini", "[Receiver0]\ncurrentBand=0\nfreqCenter0=1900000\n");
    read("start.ini");
    ASSERT_EQ(Access::band(w), 0);
    auto* keypad = w.findChild<NumPad*>();
    ASSERT_NE(keypad, nullptr);
    clock.advance(60000); // past the RPX state's hold-off after values published in earlier tests
    // The digits make 14074, which the kHz key turns into 14074000 Hz; the last key sends it to
    // VFO A.
    for (int digit : {1, 4, 0, 7, 4})
        keypad->button(digit)->click();
    keypad->button(NumPad::KHz)->click();
    keypad->button(NumPad::VfoA)->click();
    Panorama* pan = panorama();
    // The VFO position is counted in tenths of a hertz from the centre: a position of 20000 lies
    // 2000 Hz above it.
    const auto tuned = [pan] { return pan->centerFreq() + pan->vfoA.pos * 0.1; };
    ASSERT_DOUBLE_EQ(tuned(), 14074000.0);
    ASSERT_EQ(Access::band(w), 2);
    // Remembered separately, because a shifted centre with an opposite VFO position would give the
    // same tuned frequency.
    const double centre = pan->centerFreq();

    // The band stack's start is the last of the steps.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Access::bandStackTimer(w)->isActive(); }, 10000));
    QTest::qWait(40);
    EXPECT_EQ(Access::band(w), 2);
    EXPECT_DOUBLE_EQ(pan->centerFreq(), centre);
    EXPECT_DOUBLE_EQ(tuned(), 14074000.0);
    EXPECT_EQ(int(w.findChild<ModulationWidget*>()->modulation()), int(USB)); // the new band's mode
}

TEST_F(ReceiverWindowSettingsTest, ProfileRestoresWhatItReadsBack)
{
    vtrReceiverWindow& w = build(0);
    child("ButtonDspNr")->setChecked(true);
    child("ButtonVox")->setChecked(true);
    child<VtrSlider>("SliderDrive")->setValue(37);
    Access::mics(w)[0]->setValue(21);
    {
        QSettings profile(path("p.prfl"), QSettings::IniFormat);
        window->saveProfile(&profile);
        EXPECT_TRUE(profile.group().isEmpty());
        EXPECT_TRUE(profile.contains("Receiver0/FilterLow"));
        EXPECT_TRUE(profile.contains("Receiver0/CompThreshold"));
        EXPECT_TRUE(profile.contains("Receiver0/geometry"));
        profile.setValue("Receiver0/Filter", 5); // written only: never read back
    }
    // Everything set above is changed again, so the values checked at the end can only come from
    // the profile.
    child("ButtonDspNr")->setChecked(false);
    child("ButtonVox")->setChecked(false);
    child<VtrSlider>("SliderDrive")->setValue(80);
    Access::mics(w)[0]->setValue(5);
    QSettings profile(path("p.prfl"), QSettings::IniFormat);
    // Put into the profile by hand so that loading it changes the manager's split state and the
    // spy has something to count.
    profile.setValue("Receiver0/Split", true);
    QSignalSpy split(manager, &Manager::splitChanged);
    // The load runs the event loop while it waits and returns when it is done, so the results can
    // be checked without a further wait.
    window->loadProfile(&profile);
    ASSERT_EQ(split.size(), 1); // reaches the manager once, at the end
    EXPECT_TRUE(manager->split(0));
    EXPECT_TRUE(child("ButtonDspNr")->isChecked());
    EXPECT_TRUE(child("ButtonVox")->isChecked());
    EXPECT_EQ(child<VtrSlider>("SliderDrive")->value(), 37);
    EXPECT_EQ(Access::mics(w)[0]->value(), 21);
}

TEST_F(ReceiverWindowSettingsTest, ProfileIgnoresBadAndMismatchedValues)
{
    vtrReceiverWindow& w = build(0);
    Access::mics(w)[0]->setValue(9);
    // Saved with another microphone count, a gain out of range and no modulation.
    writeFile("odd.prfl", "[Receiver0]\nMicCount=2\nMic0=40\nRX_EQ0_3=16\nDrive=1e300\n");
    Equalizer* eq = w.findChild<Equalizer*>();
    ASSERT_NE(eq, nullptr);
    // The present state is noted before the load. Unlike readSettings(), which puts a default in
    // place of a bad value, loading a profile leaves the control as it was.
    const int level3 = eq->rxLevels().value(3);
    const int mode = int(w.findChild<ModulationWidget*>()->modulation());
    const int drive = child<VtrSlider>("SliderDrive")->value();
    QSettings profile(path("odd.prfl"), QSettings::IniFormat);
    window->loadProfile(&profile);
    // The stored 40 is not taken because MicCount=2 does not match this window's number of
    // microphones.
    EXPECT_EQ(Access::mics(w)[0]->value(), 9);
    EXPECT_EQ(child<VtrSlider>("SliderDrive")->value(), drive);
    EXPECT_EQ(eq->rxLevels().value(3), level3);
    EXPECT_EQ(int(w.findChild<ModulationWidget*>()->modulation()), mode);
}

// loadProfile() runs the event loop while it waits, so other code can start a second load or
// delete the window in the middle of it. Zero timers are used here to make both happen at that
// point.
TEST_F(ReceiverWindowSettingsTest, CloseOrSecondLoadDuringTheWaitStopsTheFirstLoad)
{
    build(0);
    writeFile("first.prfl", "[Receiver0]\nDrive=11\n");
    writeFile("second.prfl", "[Receiver0]\nDrive=22\n");
    {
        QSettings first(path("first.prfl"), QSettings::IniFormat);
        QSettings second(path("second.prfl"), QSettings::IniFormat);
        // Fires inside the wait of the first load. The second load then runs to its end while the
        // first is still on the stack; if the first carried on afterwards, the drive would end at
        // 11 instead of 22.
        QTimer::singleShot(0, window.get(), [&] { window->loadProfile(&second); });
        window->loadProfile(&first);
        EXPECT_EQ(child<VtrSlider>("SliderDrive")->value(), 22);
    }
    QSettings first(path("first.prfl"), QSettings::IniFormat);
    QTimer::singleShot(0, [&] { window.reset(); });
    // The plain pointer is taken beforehand, since the timer empties the unique_ptr during the
    // call.
    vtrReceiverWindow* raw = window.get();
    raw->loadProfile(&first); // returns without touching the deleted window
    // Also shows that the timer fired during the load and not after it. The reset in TearDown()
    // then has nothing to delete.
    EXPECT_EQ(window, nullptr);
}

TEST_F(ReceiverWindowSettingsTest, RetranslateSetsTheTableTexts)
{
    vtrReceiverWindow& w = build(0);
    // This label has no text until retranslate() is called, so the text checked next must come
    // from there.
    EXPECT_TRUE(Access::rptrShiftLabel(w)->text().isEmpty());
    w.retranslate();
    EXPECT_EQ(Access::rptrShiftLabel(w)->text(), "Shift:");
    EXPECT_EQ(Access::toneLabels(w)[0]->text(), "Timeout:");
    EXPECT_EQ(Access::toneLabels(w)[2]->text(), "Deviation:");
    EXPECT_EQ(Access::burstTimeout(w)->suffix(), " ms");
    EXPECT_EQ(Access::rptrShift(w)->suffix(), " kHz");
    EXPECT_EQ(child<QSpinBox>("SpinBoxRitOffset")->suffix(), " Hz");
    EXPECT_EQ(child("ButtonMox")->text(), "MOX");
    EXPECT_EQ(child("ButtonMox")->toolTip(), "On/Off transmit mode");
    EXPECT_EQ(child("ButtonDspApf")->toolTip(), "Audio Peak Filter For SSB/CW");
    EXPECT_EQ(child<QLabel>("LabelXitOffset")->text(), "Xit offset:");
    EXPECT_EQ(Access::stereo(w)->text(), "Stereo");
    // The keypad's input field is recognised by its placeholder, so finding one is itself the
    // check of that text.
    QLineEdit* keypad = nullptr;
    for (QLineEdit* edit : w.findChildren<QLineEdit*>())
        if (edit->placeholderText() == "Enter fequency")
            keypad = edit;
    EXPECT_NE(keypad, nullptr);
}

TEST_F(ReceiverWindowSettingsTest, RetranslateFollowsTheLanguage)
{
    vtrReceiverWindow& w = build(0);
    QTranslator german;
    // The compiled translation file, whose path is built in. If it is missing, load() returns
    // false and the test stops here, before it compares texts.
    ASSERT_TRUE(german.load(QStringLiteral(RXWINDOW_QM)));
    QCoreApplication::installTranslator(&german);
    w.retranslate();
    // Removed before the checks: the widgets keep the strings they were given, and later tests
    // must not see German texts.
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(child("ButtonMox")->text(), "SENDEN");
    EXPECT_EQ(child("ButtonMox")->toolTip(), "Sendebetrieb ein/aus");
    EXPECT_EQ(Access::rptrShiftLabel(w)->text(), "Ablage:");
    EXPECT_EQ(Access::toneLabels(w)[0]->text(), "Zeitlimit:");
    // The translated units are spelled differently from the source texts, " ms." against " ms", so
    // an untranslated suffix would be noticed.
    EXPECT_EQ(Access::burstTimeout(w)->suffix(), " ms.");
    EXPECT_EQ(Access::rptrShift(w)->suffix(), " KHz");
    EXPECT_EQ(child<QSpinBox>("SpinBoxXitOffset")->suffix(), " Hertz");
    // Collects the captions of buttons and labels in one list. The checks below therefore show
    // that a text is present somewhere in the window, not on which widget.
    QStringList texts;
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        texts << b->text();
    for (QLabel* l : w.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Nur RX"));
    EXPECT_TRUE(texts.contains("RX-Ton (Hz):"));
    EXPECT_TRUE(texts.contains("In TX bleiben:"));
    bool keypad = false;
    for (QLineEdit* edit : w.findChildren<QLineEdit*>())
        keypad = keypad || edit->placeholderText() == "Frequenz eingeben";
    EXPECT_TRUE(keypad);
    // Texts set only at construction keep it.
    EXPECT_EQ(Access::stereo(w)->text(), "Stereo");
    EXPECT_FALSE(texts.contains("Jambisch"));
}

} // namespace
