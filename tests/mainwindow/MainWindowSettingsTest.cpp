// The options file as the main window writes and reads it: every key through a fresh window,
// malformed and missing values, device groups, the working copy and its check file, applying
// the options and restoring the defaults.
#include "MainWindowFixture.h"

#include "ConfigDirectory.h"
#include "DeviceControl.h"
#include "DriveControl.h"
#include "FreeTx.h"
#include "KeyControl.h"
#include "KnobControl.h"
#include "RpxManager.h"
#include "SettingsBackup.h"
#include "SettingsWorkingCopy.h"
#include "SyncControl.h"
#include "SyncOptions.h"
#include "TestEnv.h"
#include "PanBandScope.h"
#include "VtrDockWidget.h"
#include "vtrBandScope.h"
#include "vtrReceiverWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPluginLoader>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSplitter>
#include <QWidgetAction>

using namespace mainwindowtest;
using vtr::test::waitFor;

namespace {

QString optionsPath() { return configDirectory() + QStringLiteral("/options.ini"); }

void prepareDevice(const QString& file, int receivers, const QStringList& preamps)
{
    QPluginLoader loader(file);
    QObject* device = loader.instance();
    ASSERT_NE(device, nullptr) << loader.errorString().toStdString();
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setReceiverCount", Q_ARG(int, receivers)));
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setTransmitterCount", Q_ARG(int, 1)));
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setBandScope", Q_ARG(bool, true)));
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setPreampNames", Q_ARG(QStringList, preamps)));
}

// The options file as a plain INI text, without a working copy or check file.
void writeOptions(const QByteArray& text)
{
    SettingsWorkingCopy::removeFiles();
    QFile file(optionsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A value of the working copy, where every write goes.
QVariant stored(const QString& key)
{
    return QSettings(SettingsBackup::instance()->workingCopyPath(), QSettings::IniFormat).value(key);
}

// The check box of the monitor menu at 'index' (MON for VAC, MON for the recorder, save drive).
QCheckBox* monitorBox(vtrMainWindow& w, int index)
{
    auto* menu = w.findChild<QMenu*>(QStringLiteral("MenuMonitor"));
    QList<QWidgetAction*> boxes;
    for (QAction* action : menu->actions())
        if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
            boxes << widgetAction;
    return qobject_cast<QCheckBox*>(boxes.at(index)->defaultWidget());
}

QAction* viewAction(vtrMainWindow& w, int index)
{
    return w.findChild<QMenu*>(QStringLiteral("MenuRx2"))->actions().at(index);
}

// A profile entry beside "Default" in the profile menu's group, as a stored profile gets one.
QAction* addProfileEntry(vtrMainWindow& w, const QString& name)
{
    QMenu* menu = w.findChild<QPushButton*>(QStringLiteral("ButtonProfiles"))->menu();
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Default")) {
            auto* entry = new QAction(name, menu);
            entry->setCheckable(true);
            action->actionGroup()->addAction(entry);
            menu->addAction(entry);
            return entry;
        }
    ADD_FAILURE() << "no Default entry";
    return nullptr;
}

} // namespace

class MainWindowSettingsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        saved = vtrMainWindow::delays;
        vtrMainWindow::delays.fullScreenEntry = 20;
        vtrMainWindow::delays.defaultsWait = 10;
        resetShared();
        clearSettings();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        vtrMainWindow::delays = saved;
        resetShared();
    }
    // The services outlive the window: back to their defaults, so a read shows in them.
    static void resetShared()
    {
        KnobControl::instance()->setCurrentStepId(0);
        KeyControl::instance()->setSwapDI(false);
        KeyControl::instance()->setRx2Enable(false);
        FreeTx::instance()->genTx = false;
    }
    vtrMainWindow& buildOn(int receivers, const QStringList& preamps = {"0 dB", "+10 dB"})
    {
        folder.recording("device", "RecordingDevice", "Device0");
        prepareDevice(folder.folder("device") + "/Device0.so", receivers, preamps);
        return build();
    }
    void rebuild(bool reset = true)
    {
        dropWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (reset)
            resetShared();
        build();
    }

    vtrMainWindow::Delays saved;
};

// Shown windows: on an X server (the CTest entry MainWindowSettings.UnderXvfb).
class MainWindowSettingsShownTest : public MainWindowSettingsTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (the CTest entry MainWindowSettings.UnderXvfb)";
        MainWindowSettingsTest::SetUp();
        vtrMainWindow::delays.viewModeShow = 20;
    }
};

// Every key of the window off its default comes back in a fresh window, under the names the
// file has always used.
TEST_F(MainWindowSettingsTest, EveryKeyRoundTripsIntoAFreshWindow)
{
    vtrMainWindow& w = buildOn(2);
    ASSERT_EQ(w.receiverWindows().size(), 2);
    child<QSlider>("SliderVolume")->setValue(-20);
    child<QPushButton>("ButtonMute")->setChecked(true);
    child<QSlider>("SliderMonitor")->setValue(40);
    child<QPushButton>("ButtonMonitor")->setChecked(true);
    monitorBox(w, 0)->setChecked(false);
    monitorBox(w, 1)->setChecked(false);
    monitorBox(w, 2)->setChecked(true);
    child<QPushButton>("ButtonPA")->setChecked(true);
    w.preampActions().at(1)->trigger();
    QAction* horizontal = viewAction(w, 1);
    horizontal->trigger();
    w.changedViewModeRx2(horizontal);
    child<QPushButton>("ButtonRx2Enabled")->setChecked(true);
    child<QPushButton>("ButtonBandScope")->setChecked(true);
    child<QPushButton>("ButtonMemory")->setChecked(true);
    auto* dock = child<VtrDockWidget>("DockMemory");
    dock->setFloating(true);
    emit dock->dockLocationChanged(Qt::LeftDockWidgetArea);
    KnobControl::instance()->setCurrentStepId(3);
    KeyControl::instance()->setSwapDI(true);
    FreeTx::instance()->genTx = true;
    w.applySettings();

    const QString main = QStringLiteral("Device0/MainWindow/");
    EXPECT_EQ(stored("Devices/currentDevice").toInt(), 0);
    EXPECT_EQ(stored(main + "VolumValue").toInt(), -20);
    EXPECT_EQ(stored(main + "MonValue").toInt(), 40);
    EXPECT_EQ(stored(main + "Preamp").toInt(), 1);
    EXPECT_EQ(stored(main + "SyncDrive").toBool(), false);
    EXPECT_EQ(stored(main + "Orientation").toInt(), 1);
    EXPECT_EQ(stored(main + "ViewModeRx2").toInt(), 1);
    EXPECT_EQ(stored(main + "memDockAread").toInt(), 1);
    EXPECT_TRUE(stored(main + "MemoryPanel/TableSate").isValid());
    EXPECT_TRUE(stored("Device0/GenTX").toBool());
    EXPECT_EQ(stored("KnobControl/StepID").toInt(), 3);
    EXPECT_TRUE(stored("KeyControl/DI").toBool());
    EXPECT_TRUE(stored("IqRecorder/format").isValid());

    rebuild();
    vtrMainWindow& f = *window;
    EXPECT_EQ(child<QSlider>("SliderVolume")->value(), -20);
    EXPECT_TRUE(child<QPushButton>("ButtonMute")->isChecked());
    EXPECT_EQ(child<QSlider>("SliderMonitor")->value(), 40);
    EXPECT_TRUE(child<QPushButton>("ButtonMonitor")->isChecked());
    EXPECT_FALSE(monitorBox(f, 0)->isChecked());
    EXPECT_FALSE(monitorBox(f, 1)->isChecked());
    EXPECT_TRUE(monitorBox(f, 2)->isChecked());
    EXPECT_FALSE(DriveControl::instance()->sync());
    EXPECT_TRUE(child<QPushButton>("ButtonPA")->isChecked());
    EXPECT_TRUE(f.preampActions().at(1)->isChecked());
    EXPECT_EQ(child<QSplitter>("SplitterItems")->orientation(), Qt::Horizontal);
    EXPECT_TRUE(viewAction(f, 1)->isChecked());
    EXPECT_TRUE(child<QPushButton>("ButtonRx2Enabled")->isChecked());
    EXPECT_TRUE(child<QPushButton>("ButtonBandScope")->isChecked());
    EXPECT_TRUE(child<QPushButton>("ButtonMemory")->isChecked());
    EXPECT_EQ(child<VtrDockWidget>("DockMemory")->allowedAreas(), Qt::DockWidgetAreas(Qt::LeftDockWidgetArea));
    EXPECT_TRUE(child<VtrDockWidget>("DockMemory")->isFloating());
    EXPECT_EQ(KnobControl::instance()->currentStepId(), 3);
    EXPECT_TRUE(KeyControl::instance()->swapDI());
    EXPECT_TRUE(FreeTx::instance()->genTx);
    EXPECT_EQ(RpxManager::instance()->trxState()->volume(), -20);
    // The offscreen platform only reports what it cannot do for the floating dock.
    for (const QString& warning : WarningTrap::take())
        EXPECT_TRUE(warning.startsWith(QLatin1String("This plugin does not support"))) << warning.toStdString();
}

// Values out of range or not numbers fall back as each key says.
TEST_F(MainWindowSettingsTest, MalformedValuesFallBack)
{
    const struct
    {
        const char* volume;
        const char* monitor;
    } rows[] = {{"999", "x"}, {"x", "101"}, {"-61", "-1"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.volume);
        writeOptions(QByteArray("[Devices]\ncurrentDevice=0\n[Device0]\nMainWindow\\VolumValue=") + row.volume
                     + "\nMainWindow\\MonValue=" + row.monitor
                     + "\nMainWindow\\Orientation=3\nMainWindow\\ViewModeRx2=7\nMainWindow\\Preamp=4\n"
                       "MainWindow\\memDockAread=0\n[KnobControl]\nStepID=5\n");
        KnobControl::instance()->setCurrentStepId(2);
        if (!window)
            buildOn(2);
        else
            rebuild(false);
        EXPECT_EQ(child<QSlider>("SliderVolume")->value(), 0);
        EXPECT_EQ(child<QSlider>("SliderMonitor")->value(), 100);
        EXPECT_EQ(child<QSplitter>("SplitterItems")->orientation(), Qt::Vertical);
        EXPECT_TRUE(viewAction(*window, 0)->isChecked());
        EXPECT_TRUE(window->preampActions().at(0)->isChecked());
        // A stored 0 would leave the memory dock nowhere to dock.
        EXPECT_EQ(child<VtrDockWidget>("DockMemory")->allowedAreas(), Qt::DockWidgetAreas(Qt::RightDockWidgetArea));
        EXPECT_EQ(KnobControl::instance()->currentStepId(), 0);
    }
}

// The sync server read at the start is the one the next write stores: the start's retranslation
// leaves the page's address alone.
TEST_F(MainWindowSettingsTest, SyncServerSurvivesTheStart)
{
    writeOptions("[Devices]\ncurrentDevice=0\n[Device0]\nSyncControl\\IP_Address=127.0.0.62\n"
                 "SyncControl\\Port=50062\n");
    vtrMainWindow& w = buildOn(2);
    SyncOptions* sync = SyncControl::instance()->options();
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->leAddr->text(), QStringLiteral("127.0.0.62"));
    EXPECT_TRUE(sync->leAddr->inputMask().startsWith(QLatin1String("000.000.000.000")));
    w.applySettings();
    EXPECT_EQ(stored("Device0/SyncControl/IP_Address").toString(), QStringLiteral("127.0.0.62"));
    EXPECT_EQ(stored("Device0/SyncControl/Port").toInt(), 50062);
}

// Without a file: shown normal after its delay, sliders at their maxima, MON options on, the
// drive kept together, the first preamplifier step, the memory dock on the right.
TEST_F(MainWindowSettingsShownTest, FirstStartDefaults)
{
    vtrMainWindow& w = buildOn(2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(waitFor([&] { return w.isVisible(); }, 10000));
    EXPECT_FALSE(w.isMaximized());
    EXPECT_FALSE(child<QPushButton>("ButtonShowNormal")->isChecked());
    EXPECT_EQ(child<QSlider>("SliderVolume")->value(), 0);
    EXPECT_EQ(child<QSlider>("SliderMonitor")->value(), 100);
    EXPECT_TRUE(monitorBox(w, 0)->isChecked());
    EXPECT_TRUE(monitorBox(w, 1)->isChecked());
    EXPECT_FALSE(monitorBox(w, 2)->isChecked());
    EXPECT_TRUE(DriveControl::instance()->sync());
    EXPECT_TRUE(w.preampActions().at(0)->isChecked());
    EXPECT_EQ(child<VtrDockWidget>("DockMemory")->allowedAreas(), Qt::DockWidgetAreas(Qt::RightDockWidgetArea));
}

// Closed before its delayed show in the saved state (a log-out just after start), the window stays
// closed: normal, maximized and full screen alike.
TEST_F(MainWindowSettingsShownTest, ClosedBeforeItsDelayedShowStaysClosed)
{
    for (const char* file : {"", "[Device0]\nMainWindow\\ViewMode=2\n", "[Device0]\nMainWindow\\ViewMode=1\n"}) {
        SCOPED_TRACE(file);
        writeOptions(file);
        vtrMainWindow& w = window ? (rebuild(), *window) : buildOn(1);
        w.close();
        bool past = false;
        QTimer::singleShot(5 * qMax(vtrMainWindow::delays.viewModeShow, vtrMainWindow::delays.fullScreenEntry),
                           &w, [&past] { past = true; });
        ASSERT_TRUE(waitFor([&] { return past; }, 10000));
        EXPECT_FALSE(w.isVisible());
        // The close quit the application: one turn of it, so the next window starts afresh.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
}

// The band scope's zoom comes back as stored, not a step in: a first start shows the radio's
// whole range, an operator's own zoom (anywhere in its range, its lower end included) stays.
TEST_F(MainWindowSettingsTest, BandScopeZoomComesBackAsStored)
{
    const struct
    {
        const char* file;
        float scale;
        float residual; // the scale within its power of two
    } rows[] = {{"", 1.0f, 1.0f}, {"ScaleFreq=1\n", 1.0f, 1.0f}, {"ScaleFreq=1.2\n", 1.2f, 1.2f},
                {"ScaleFreq=3.5\n", 3.5f, 1.75f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        writeOptions(*row.file ? QByteArray("[Device0]\nMainWindow\\BandScope\\PanoramaBS\\") + row.file : QByteArray());
        if (!window)
            buildOn(1);
        else
            rebuild(false);
        const PanBandScope* scope = window->findChild<vtrBandScope*>()->bandScope;
        EXPECT_FLOAT_EQ(scope->zoomScale, row.scale);
        EXPECT_FLOAT_EQ(scope->residualZoom, row.residual);
        EXPECT_EQ(scope->zoomPos.value, 0);
    }
}

// The band scope's and the memory panel's docks come back as their buttons' keys say, whatever the
// stored dock state of the window shows (a state kept from before, or from another set-up).
TEST_F(MainWindowSettingsTest, DocksFollowTheirRestoredButtons)
{
    buildOn(1);
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open);
        // The window's dock state stored with the docks the other way.
        child<QPushButton>("ButtonBandScope")->setChecked(!open);
        child<QPushButton>("ButtonMemory")->setChecked(!open);
        window->applySettings();
        const QVariant state = stored("Device0/MainWindow/MainWinState");
        ASSERT_TRUE(state.isValid());
        SettingsWorkingCopy::removeFiles();
        {
            QSettings file(optionsPath(), QSettings::IniFormat);
            file.clear();
            file.setValue("Devices/currentDevice", 0);
            file.setValue("Device0/MainWindow/MainWinState", state);
            file.setValue("Device0/MainWindow/BandScopeEnable", open);
            file.setValue("Device0/MainWindow/MemPanelVisible", open);
        }
        rebuild();
        EXPECT_EQ(child<QPushButton>("ButtonBandScope")->isChecked(), open);
        EXPECT_EQ(child<QPushButton>("ButtonMemory")->isChecked(), open);
        EXPECT_EQ(child("DockBandScope")->isVisibleTo(window.get()), open);
        EXPECT_EQ(child("DockMemory")->isVisibleTo(window.get()), open);
    }
}

// The preamplifier buttons: shown with steps, hidden with neither steps nor a gain.
TEST_F(MainWindowSettingsTest, NoPreampStepsNoGainHidesTheButtons)
{
    writeOptions("[Device0]\nMainWindow\\PreampValue=5\n");
    buildOn(2, {});
    EXPECT_TRUE(child<QPushButton>("ButtonPreampSwitch")->isHidden());
    EXPECT_TRUE(child<QPushButton>("ButtonPreamMenu")->isHidden());
    EXPECT_EQ(child<QSlider>("PreampSlider")->value(), 0);
}

// A one-receiver device neither reads nor writes the second receiver's keys.
TEST_F(MainWindowSettingsTest, OneReceiverDeviceLeavesTheSecondReceiversKeys)
{
    writeOptions("[Device0]\nMainWindow\\Orientation=1\nMainWindow\\ViewModeRx2=2\nMainWindow\\ShowRx2=true\n");
    vtrMainWindow& w = buildOn(1);
    EXPECT_EQ(child<QSplitter>("SplitterItems")->orientation(), Qt::Vertical);
    EXPECT_FALSE(child<QPushButton>("ButtonRx2Enabled")->isChecked());
    w.applySettings();
    EXPECT_EQ(stored("Device0/MainWindow/Orientation").toInt(), 1);
    EXPECT_EQ(stored("Device0/MainWindow/ViewModeRx2").toInt(), 2);
    EXPECT_TRUE(stored("Device0/MainWindow/ShowRx2").toBool());
}

// Each device keeps its own group; the keys after it are shared. The checked profile comes back
// by its UTF-8 name; an older file's Latin-1 name still reads.
TEST_F(MainWindowSettingsTest, TwoDevicesKeepTheirOwnGroups)
{
    folder.recording("device", "RecordingDevice", "Device1");
    prepareDevice(folder.folder("device") + "/Device1.so", 1, {"0 dB"});
    vtrMainWindow& w = buildOn(2);
    QComboBox* selector = w.deviceControl()->selector();
    auto* volume = child<QSlider>("SliderVolume");
    const QString name = QString::fromUtf8("\xce\xa9mega \xe2\x82\xac");
    QAction* profile = addProfileEntry(w, name);
    profile->trigger();
    volume->setValue(-20);
    auto* rx2 = child<QPushButton>("ButtonRx2Enabled");
    rx2->setChecked(true);

    // The first device's group is written as the second one is chosen.
    selector->setCurrentIndex(1);
    EXPECT_EQ(volume->value(), 0);
    EXPECT_EQ(stored("Device0/CurrentProfile").toByteArray(), name.toUtf8());
    profile->setChecked(false);
    volume->setValue(-35);
    KnobControl::instance()->setCurrentStepId(4);

    selector->setCurrentIndex(0);
    EXPECT_EQ(volume->value(), -20);
    EXPECT_TRUE(rx2->isChecked());
    EXPECT_TRUE(profile->isChecked());
    EXPECT_EQ(KnobControl::instance()->currentStepId(), 4);
    w.applySettings();
    EXPECT_EQ(stored("Device0/MainWindow/VolumValue").toInt(), -20);
    EXPECT_EQ(stored("Device1/MainWindow/VolumValue").toInt(), -35);
    EXPECT_EQ(stored("KnobControl/StepID").toInt(), 4);
    EXPECT_FALSE(stored("Device0/KnobControl/StepID").isValid());

    // A name stored as Latin-1 by an older version.
    QAction* old = addProfileEntry(w, QString::fromLatin1("Caf\xe9"));
    {
        std::unique_ptr<QSettings> copy = SettingsWorkingCopy::openForWriting();
        copy->setValue(QStringLiteral("Device1/CurrentProfile"), QByteArray("Caf\xe9"));
        SettingsWorkingCopy::commit(*copy);
    }
    selector->setCurrentIndex(1);
    EXPECT_TRUE(old->isChecked());
}

// The working copy and its check file: a valid copy wins over the settings file, an invalid one
// loses; the check file is the copy's MD5 as md5sum computes it.
TEST_F(MainWindowSettingsTest, WorkingCopyAndItsCheckFile)
{
    vtrMainWindow& w = buildOn(2);
    w.applySettings();
    const QString copy = SettingsBackup::instance()->workingCopyPath();
    const QString digest = SettingsBackup::instance()->digestPath();
    QProcess md5sum;
    md5sum.start(QStringLiteral("md5sum"), {copy});
    ASSERT_TRUE(md5sum.waitForFinished(5000));
    const QByteArray hex = md5sum.readAllStandardOutput().left(32);
    EXPECT_EQ(readAll(digest), QByteArray::fromHex(hex));
    EXPECT_EQ(readAll(digest).size(), 16);

    const struct
    {
        const char* name;
        bool valid;
        int volume;
    } rows[] = {{"valid copy wins", true, -33}, {"invalid copy loses", false, -20}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeOptions("[Device0]\nMainWindow\\VolumValue=-20\n");
        const QByteArray text = "[Device0]\nMainWindow\\VolumValue=-33\n";
        {
            QFile file(copy);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        }
        {
            QFile file(digest);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(row.valid ? QCryptographicHash::hash(text, QCryptographicHash::Md5) : QByteArray(16, '\0'));
        }
        rebuild();
        EXPECT_EQ(child<QSlider>("SliderVolume")->value(), row.volume);
    }
}

// Applying writes the working copy and promotes it; Python's configparser reads the result.
TEST_F(MainWindowSettingsTest, ApplyPromotesAFileOtherToolsRead)
{
    vtrMainWindow& w = buildOn(2);
    child<QSlider>("SliderVolume")->setValue(-12);
    w.applySettings();
    EXPECT_EQ(readAll(optionsPath()), readAll(SettingsBackup::instance()->workingCopyPath()));
    EXPECT_EQ(QSettings(optionsPath(), QSettings::IniFormat).value("Device0/MainWindow/VolumValue").toInt(), -12);

    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys\n"
                                 "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
                                 "c.optionxform=str\n"
                                 "c.read(sys.argv[1])\n"
                                 "print(' '.join(c.sections()))\n"
                                 "print(c['Device0']['MainWindow\\\\VolumValue'])\n"),
                  optionsPath()});
    ASSERT_TRUE(python.waitForFinished(10000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 2);
    const QStringList sections = lines.at(0).split(' ');
    for (const char* group : {"Devices", "Device0", "KnobControl", "KeyControl", "IqRecorder"})
        EXPECT_TRUE(sections.contains(QLatin1String(group))) << group << " in " << lines.at(0).toStdString();
    EXPECT_EQ(lines.at(1), QStringLiteral("-12"));
}

// The options dialog's "Global Default": power off, the three files gone, the defaults read.
TEST_F(MainWindowSettingsTest, DefaultSettingsDeleteTheFilesAndReadDefaults)
{
    vtrMainWindow& w = buildOn(2);
    auto* volume = child<QSlider>("SliderVolume");
    volume->setValue(-25);
    w.applySettings();
    SettingsBackup* files = SettingsBackup::instance();
    for (const QString& file : files->files())
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    child<QPushButton>("ButtonPower")->setChecked(true);

    w.changedDefaultSettings();
    EXPECT_FALSE(child<QPushButton>("ButtonPower")->isChecked());
    EXPECT_FALSE(QFile::exists(files->settingsPath()));
    EXPECT_FALSE(QFile::exists(files->digestPath()));
    // Reading may leave a working copy behind, but none of the old values.
    EXPECT_FALSE(stored("Device0/MainWindow/VolumValue").isValid());
    EXPECT_EQ(volume->value(), 0);
}

// After a device change the window comes back in the saved full screen, not only at start.
TEST_F(MainWindowSettingsShownTest, DeviceChangeWithFullScreenEntersFullScreen)
{
    folder.recording("device", "RecordingDevice", "Device1");
    prepareDevice(folder.folder("device") + "/Device1.so", 1, {"0 dB"});
    writeOptions("[Device1]\nMainWindow\\ViewMode=1\n");
    vtrMainWindow& w = buildOn(2);
    auto* full = child<QPushButton>("ButtonShowNormal");
    ASSERT_TRUE(waitFor([&] { return w.isVisible(); }, 10000));
    EXPECT_FALSE(full->isChecked());

    w.deviceControl()->selector()->setCurrentIndex(1);
    EXPECT_TRUE(waitFor([&] { return full->isChecked(); }, 10000));
}

// A profile whose name lies outside Latin-1 is the checked one again after a restart.
TEST_F(MainWindowSettingsTest, NonLatin1ProfileCheckedAgainAfterARestart)
{
    vtrMainWindow& w = buildOn(2);
    const QString name = QString::fromUtf8("\xce\xa9mega");
    w.addProfileFile(name);
    QAction* entry = addProfileEntry(w, name);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    w.applySettings();

    rebuild();
    QStringList checked;
    for (QAction* action : window->findChild<QPushButton*>(QStringLiteral("ButtonProfiles"))->menu()->actions())
        if (action->isCheckable() && action->isChecked())
            checked << action->text();
    EXPECT_EQ(checked, QStringList{name});
}
