/*
 * Builds the main window in a GoogleTest fixture and checks from outside what it chose, laid out,
 * connected and let go. A test first clears the settings, then puts recording plug-ins in the
 * fixture's folder and writes stored values where it needs them, and calls build() last, because
 * the checks are about what the window finds when it starts. The choice of the settings file is
 * the exception: it is a static call and needs no window. Many checks go through process-wide
 * services such as SpotServer, RpxManager and CwKeyControl, which are reached by instance() and
 * not through the window, so a test sets or counts their state relative to what it finds. Signal
 * spies and thread waits cover the paths where a change has to travel from one object to another.
 */
#include "MainWindowFixture.h"
#include "KeepGlDriverLoaded.h"

#include "AntSwitcher.h"
#include "AtuControl.h"
#include "Bridge.h"
#include "GlobalConstants.h"
#include "StyleSheetControl.h"
#include "CatAbstract.h"
#include "DeviceAbstract.h"
#include "VelkorAbstract.h"
#include "CwSync.h"
#include "CwCoreAbstract.h"
#include "Spot.h"
#include "IqRecorder.h"
#include "KeySequence.h"
#include "SkimmerControl.h"
#include "SpotServer.h"
#include "SyncControl.h"
#include "VacManager.h"
#include "CatLoader.h"
#include "ConfigDirectory.h"
#include "CwKeyControl.h"
#include "CwWarning.h"
#include "DeviceControl.h"
#include "Manager.h"
#include "MemoryPanel.h"
#include "PanBandScope.h"
#include "PanoramaOptions.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SensorsControl.h"
#include "SettingsWorkingCopy.h"
#include "SoundOut.h"
#include "SoundOutOptions.h"
#include "SoundOutStatusbar.h"
#include "SyncOptions.h"
#include "SpotSettings.h"
#include "RpxSettings.h"
#include "VacManagerOptions.h"
#include "IqRecorderOption.h"
#include "TrafficManager.h"
#include "VelkorLoader.h"
#include "VolumeMenu.h"
#include "VtrDockWidget.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMetaType>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QTest>
#include <QImage>
#include <QGuiApplication>
#include <QScreen>
#include <QWidgetAction>

#include <algorithm>

using namespace mainwindowtest;

namespace {

// The initializer runs before main(), so the environment is registered before the tests start.
// GoogleTest takes ownership of the pointer, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const lentWidgets = ::testing::AddGlobalTestEnvironment(new LentWidgets);

QString optionsFile(const QString& name = QStringLiteral("options.ini"))
{
    return configDirectory() + QLatin1Char('/') + name;
}

// Replaces the whole content of the file, so it must run before any other value a test wants to
// keep there. An invalid QVariant leaves the file without the key, which is a different case from
// a stored 0.
void writeCurrentDevice(const QString& file, const QVariant& value)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.clear();
    if (value.isValid())
        settings.setValue(QStringLiteral("Devices/currentDevice"), value);
    // Puts the values on disk now, so that whoever opens the file by its path afterwards finds
    // them.
    settings.sync();
}

} // namespace

// --- Device choice --------------------------------------------------------------------------

struct DeviceChoice
{
    const char* name;
    // Number of plug-ins made for the case, named Device0, Device1 and so on; the selector's valid
    // indexes are 0 to devices - 1.
    int devices;
    // A QVariant so that one table can hold a number, a text that is no number, and no value at
    // all (invalid, key not written).
    QVariant saved;
    int selected; // the selector's current index
};

// MainWindowTest brings the plug-in folder and the window, WithParamInterface brings GetParam();
// TEST_P needs both in one class.
class DeviceChoiceTest : public MainWindowTest, public ::testing::WithParamInterface<DeviceChoice>
{
};

// The plug-ins and the stored index have to be in place before build(), since the selection is
// checked straight after it.
TEST_P(DeviceChoiceTest, SavedIndexSelectsTheDevice)
{
    const DeviceChoice& c = GetParam();
    for (int i = 0; i < c.devices; ++i)
        folder.recording("device", "RecordingDevice", QStringLiteral("Device%1").arg(i));
    // Cleared before the case's index is written; the other way round the index could be lost
    // before the window reads it.
    clearSettings();
    writeCurrentDevice(optionsFile(), c.saved);

    vtrMainWindow& w = build();
    // The window's own index follows the selector once the receiver windows are set up.
    EXPECT_EQ(w.selectedDevice(), c.selected);
    EXPECT_EQ(w.deviceControl()->selector()->currentIndex(), c.selected);
}

// A stored index counts only if a device has it: 1 with two devices stays 1, while 1 with one
// device, -1 and "x" all end at 0. The lambda turns the name field into the test's name, so names
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceChoiceTest,
    ::testing::Values(DeviceChoice{"Absent", 1, QVariant(), 0}, DeviceChoice{"OneWithOneDevice", 1, 1, 0},
                      DeviceChoice{"OneWithTwoDevices", 2, 1, 1}, DeviceChoice{"Negative", 2, -1, 0},
                      DeviceChoice{"NotANumber", 2, QStringLiteral("x"), 0}),
    [](const ::testing::TestParamInfo<DeviceChoice>& info) { return std::string(info.param.name); });

// The choice is saved to the working copy of the window's file; a complete working copy wins.
TEST_F(MainWindowTest, DeviceChoiceReadsAValidWorkingCopy)
{
    folder.recording("device", "RecordingDevice", "Device0");
    folder.recording("device", "RecordingDevice", "Device1");
    clearSettings();
    // The file says 0, which is also where a missing or bad index ends up. The 1 written to the
    // working copy further down is therefore the only source that can make the selector show 1.
    writeCurrentDevice(optionsFile(), 0);
    SettingsWorkingCopy::resolve();
    {
        // The inner scope destroys the settings object after the commit and before the window is
        // built, so nothing of this test still holds the copy open.
        std::unique_ptr<QSettings> copy = SettingsWorkingCopy::openForWriting();
        copy->setValue(QStringLiteral("Devices/currentDevice"), 1);
        SettingsWorkingCopy::commit(*copy);
    }
    vtrMainWindow& w = build();
    EXPECT_EQ(w.deviceControl()->selector()->currentIndex(), 1);
}

// Calls the static chooser directly with made-up argument lists, so no fixture or window is
// involved. It has a side effect that is checked as well: the chosen file exists afterwards.
TEST(SettingsFileChoice, FirstArgumentOfFiveOrMoreEndingInIniWins)
{
    QDir().mkpath(configDirectory());
    // Removed first, so that finding the files at the end shows that the calls made them and not
    // an earlier run.
    QFile::remove(optionsFile("x.ini"));
    QFile::remove(optionsFile("y.ini"));
    // The dot counts towards the length: ".ini" has four characters and is too short, "x.ini" has
    // five and fits. The ending is compared with its case, so "X.INI" is passed over. A refused
    // argument does not end the search: in the fifth row y.ini is taken after two misfits and
    // ahead of x.ini, and in the seventh x.ini is reached after two names with folders.
    const struct
    {
        QStringList arguments;
        QString chosen;
    } cases[] = {
        {{"Vantrel2"}, QString()},
        {{"Vantrel2", ".ini"}, QString()},
        {{"Vantrel2", "X.INI"}, QString()},
        {{"Vantrel2", "x.ini"}, "x.ini"},
        {{"Vantrel2", ".ini", "X.INI", "y.ini", "x.ini"}, "y.ini"},
        // A name with a folder is refused: nothing is made outside the configuration folder.
        {{"Vantrel2", "../z.ini"}, QString()},
        {{"Vantrel2", "sub/z.ini", "..\\z.ini", "x.ini"}, "x.ini"},
        {{"Vantrel2", "/tmp/z.ini"}, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vtrMainWindow::chooseSettingsFile(c.arguments), c.chosen) << c.arguments.join(' ').toStdString();
    // A missing file is made empty.
    EXPECT_TRUE(QFileInfo(optionsFile("x.ini")).isFile());
    EXPECT_EQ(QFileInfo(optionsFile("y.ini")).size(), 0);
    EXPECT_FALSE(QFileInfo(configDirectory() + "/../z.ini").exists());
    EXPECT_FALSE(QFileInfo(configDirectory() + "/sub/z.ini").exists());
    // Where the backslash is no separator, this path means a file literally called "..\z.ini"
    // inside the configuration folder; where it is one, it means z.ini in the folder above.
    EXPECT_FALSE(QFileInfo(configDirectory() + "/..\\z.ini").exists());
}

TEST_F(MainWindowTest, WithoutADeviceNothingReadsOne)
{
    clearSettings();
    Korvane::RpxTrxState* rpx = RpxManager::instance()->trxState();
    // A marker set before the window is built. With no device there is no name to hand over, so
    // finding "kept" afterwards shows that the start did not overwrite it, not even with an empty
    // name.
    rpx->setDevice(QStringLiteral("kept"));
    vtrMainWindow& w = build();
    // -1 is the index of an empty selector; code that uses selectedDevice() as a list index has to
    // expect it.
    EXPECT_EQ(w.selectedDevice(), -1);
    EXPECT_EQ(w.deviceControl()->selector()->count(), 0);
    EXPECT_EQ(w.bandScope()->bandScope->device, nullptr);
    EXPECT_EQ(w.manager()->sampleRateCount(), 0u);
    EXPECT_EQ(CwKeyControl::instance()->device(), nullptr);
    EXPECT_EQ(rpx->deviceName(), QStringLiteral("kept"));
    EXPECT_TRUE(w.manager()->receiveOnly);
    EXPECT_TRUE(w.volumeMenu()->receiveOnly());
    // One receive-only receiver: 800 wide; 800 high, or the screen's height when that is less
    // (the offscreen platform's 600).
    EXPECT_EQ(w.minimumWidth(), 800);
    EXPECT_EQ(w.height(), std::min(800, QGuiApplication::primaryScreen()->availableGeometry().height()));
}

TEST_F(MainWindowTest, TheFirstDeviceGoesToTheKeyAndTheSelectedOneToTheBandScope)
{
    folder.recording("device", "RecordingDevice", "Device0");
    folder.recording("device", "RecordingDevice", "Device1");
    clearSettings();
    // The second device is selected on purpose. With index 0 the first and the selected device
    // would be the same one, and the checks below could not tell which of them the key and the
    // band scope were given.
    writeCurrentDevice(optionsFile(), 1);
    vtrMainWindow& w = build();
    const QList<DeviceAbstract*>& devices = w.deviceControl()->devices();
    // Stops the test here if a plug-in did not load, since first() on an empty list is not
    // allowed.
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(CwKeyControl::instance()->device(), devices.first());
    EXPECT_EQ(w.bandScope()->bandScope->device, w.deviceControl()->deviceFunctions());
    EXPECT_EQ(RpxManager::instance()->trxState()->deviceName(), QStringLiteral("Device1"));
}

// --- Inventory ------------------------------------------------------------------------------

namespace {

// The widgets of a box layout in order; null for a spacer.
QList<QObject*> layoutWidgets(QLayout* layout)
{
    QList<QObject*> out;
    // QLayoutItem::widget() returns null for anything that is not a widget, so a nested layout
    // would look like a spacer here.
    for (int i = 0; i < layout->count(); ++i)
        out << layout->itemAt(i)->widget();
    return out;
}

// Makes a readable line for failure messages: the object name, or the class name when there is
// none, or "-" for null. Two unnamed widgets of one class look the same in it, so it cannot
// replace a comparison of the pointers.
QString describe(const QList<QObject*>& objects)
{
    QStringList names;
    for (QObject* o : objects)
        names << (o ? (o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName())
                    : QStringLiteral("-"));
    return names.join(QLatin1Char(','));
}

} // namespace

// One window serves all the checks, so their order matters: the buttons are checked as unchecked
// at first, and the dock section further down switches two of them on and off.
TEST_F(MainWindowTest, InventoryOfWidgetsLayoutsDocksAndPages)
{
    clearSettings();
    folder.recording("device", "RecordingDevice", "Device0");
    vtrMainWindow& w = build();

    // Buttons: name, checkable, text or tool tip.
    const struct
    {
        const char* name;
        bool checkable;
        QString text;
        QString toolTip;
    } buttons[] = {
        {"ButtonPower", true, {}, "On/Off Vantrel2"},
        {"ButtonDevice", false, {}, "Device options"},
        {"ButtonPreampSwitch", false, "0 dB", "Change Preamp level"},
        {"ButtonPreamMenu", false, {}, "Open and set Preamp level"},
        {"ButtonPA", true, "PA", "On/Off external PA control"},
        {"ButtonSC", true, {}, "On/Off audio output to PC's sound card"},
        {"ButtonMute", true, {}, "On/Off volume"},
        {"ButtonMonitor", true, "MON", "On/Off Monitor"},
        {"ButtonMonitorMenu", false, {}, {}},
        {"ButtonOptions", false, "Options", "Show options of Vantrel2"},
        {"ButtonProfiles", false, {}, "Profile manager"},
        {"ButtonAbout", false, "About", "Information about software"},
        {"ButtonHide", false, {}, {}},
        {"ButtonShowNormal", true, {}, "Fullscreen mode"},
        {"ButtonClose", false, {}, "Close Vantrel2"},
        {"ButtonMemory", true, "MEM", "Memory panel"},
        {"ButtonRx2Enabled", true, "RX2", "On/Off Second Receiver"},
        {"ButtonBandScope", true, "BS", "On/Off wide Band Scope"},
        {"ButtonRx2Menu", false, {}, "Second Receiver's display options"},
    };
    for (const auto& b : buttons) {
        QPushButton* button = child<QPushButton>(b.name);
        // Ends the test at the first missing button, because the checks after it use the pointer.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isCheckable(), b.checkable) << b.name;
        EXPECT_FALSE(button->isChecked()) << b.name;
        EXPECT_EQ(button->text(), b.text) << b.name;
        EXPECT_EQ(button->toolTip(), b.toolTip) << b.name;
    }
    // Our own pictures at the paths the style and the window name.
    EXPECT_FALSE(child<QPushButton>("ButtonDevice")->icon().isNull());
    EXPECT_EQ(child<QPushButton>("ButtonDevice")->iconSize(), QSize(16, 16));
    EXPECT_FALSE(child<QPushButton>("ButtonSC")->icon().isNull());
    // Loads each picture by its path, apart from the widgets that show it; a QPixmap is null when
    // the path is not in the resources or the picture cannot be read.
    for (const char* path : {"://resource/mainWindow/radio.png", "://resource/SoundCard/SoundCard.png",
                             "://resource/connect/disconnected.png", "://resource/connect/connecting.png",
                             "://resource/connect/connected.png", "://resource/mainWindow/fan_on.png",
                             "://resource/mainWindow/fan_off.png"})
        EXPECT_FALSE(QPixmap(QLatin1String(path)).isNull()) << path;
    EXPECT_EQ(child<QLabel>("LabelMainVolume")->text(), QStringLiteral("Volume:"));
    EXPECT_TRUE(child<QLabel>("LabelTimeLoc")->text().contains(QLatin1String(" UTC      ")));
    EXPECT_TRUE(child<QLabel>("LabelTimeLoc")->text().endsWith(QLatin1String(" LOC")));
    EXPECT_EQ(child<QLabel>("LabelTimeUTC")->alignment(), Qt::AlignCenter);

    // Sliders: range, steps, value.
    const struct
    {
        const char* name;
        int minimum, maximum, value;
    } sliders[] = {{"SliderVolume", -60, 0, 0}, {"SliderMonitor", 0, 100, 100}, {"PreampSlider", -63, 12, 0}}; // as read at a first start
    for (const auto& s : sliders) {
        QSlider* slider = child<QSlider>(s.name);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->orientation(), Qt::Horizontal) << s.name;
        EXPECT_EQ(slider->minimum(), s.minimum) << s.name;
        EXPECT_EQ(slider->maximum(), s.maximum) << s.name;
        EXPECT_EQ(slider->value(), s.value) << s.name;
        EXPECT_EQ(slider->pageStep(), 1) << s.name;
    }

    // The main bar: left-aligned controls, a spacer, the volume menu's button, right-aligned buttons.
    QLayout* bar = child<QHBoxLayout>("LayoutMainBar");
    ASSERT_NE(bar, nullptr);
    QWidget* preampContainer = child<QPushButton>("ButtonPreampSwitch")->parentWidget();
    // The ATU button is looked up by its type under the widget that holds ButtonPA, not by an
    // object name as the other buttons are.
    QWidget* atuButton = child<QPushButton>("ButtonPA")->parentWidget()->findChild<AtuControlDX*>();
    // In order from left to right, with nullptr for the spacer. Hidden widgets keep their place in
    // a layout, so the list includes those that are not shown at this width or for this device. A
    // new control in the bar has to be entered here at its position.
    const QList<QObject*> expectedBar{
        child("ButtonPower"), child("WidgetRx2"), preampContainer, child("ButtonBandScope"),
        AntSwitcher::instance()->rowWidget(), AtuControl::instance()->widget(), atuButton, child("ButtonPA"),
        child("ButtonSC"), child("ButtonMemory"), child("WidgetSliders"), nullptr, w.volumeMenu()->button(),
        child("ButtonProfiles"), child("ButtonDevice"), child("ButtonOptions"), child("ButtonAbout"),
        child("ButtonHide"), child("ButtonShowNormal"), child("ButtonClose")};
    // The text comparison comes first because its failure names the widgets; the next line
    // compares the pointers, which also tells apart widgets of the same name.
    EXPECT_EQ(describe(layoutWidgets(bar)), describe(expectedBar));
    EXPECT_EQ(layoutWidgets(bar), expectedBar);
    EXPECT_EQ(bar->itemAt(0)->alignment(), Qt::AlignLeft);
    EXPECT_EQ(bar->itemAt(bar->count() - 1)->alignment(), Qt::AlignRight);
    EXPECT_EQ(bar->contentsMargins(), QMargins(1, 2, 1, 0));

    // The status bar lies on the centred clock text.
    QLayout* status = child<QHBoxLayout>("LayoutStatusBar");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->parentWidget(), child("LabelTimeUTC"));
    QList<QObject*> statusWidgets = layoutWidgets(status);
    // The two nulls are spacers. They set the CW warning and the notice between the readouts on
    // the left and the clock on the right.
    const QList<QObject*> expectedStatus{
        child("LabelWindowSize"), child("LabelCpuUsageIcon"), child("LabelCpuUsage"), SoundOut::instance()->statusbar(),
        child("LabelServerIcon"), TrafficManager::instance()->widget(), child("LabelFan"),
        SensorsControl::instance()->readoutWidget(), nullptr, w.cwWarning()->label(), child("LabelStatusNotice"), nullptr, child("LabelTimeLoc")};
    EXPECT_EQ(describe(statusWidgets), describe(expectedStatus));
    EXPECT_EQ(statusWidgets, expectedStatus);

    // Hidden at the end of construction.
    for (const char* name : {"LabelServerIcon", "DockBandScope", "DockMemory"})
        EXPECT_TRUE(child(name)->isHidden()) << name;
    // The recording device has two receivers: the second receiver's controls are shown.
    EXPECT_FALSE(child("WidgetRx2")->isHidden());
    // The window has not been shown in this test, so isVisible() would be false for all its
    // children. isHidden() tells whether the widget itself was hidden, which is what the window
    // decides at the start.
    EXPECT_TRUE(atuButton->isHidden());
    for (const char* name : {"ButtonPower", "ButtonDevice"})
        EXPECT_FALSE(child(name)->isHidden()) << name;
    // The volume controls do not fit the start width (the volume menu has them then).
    ASSERT_LE(w.width(), 890);
    for (const char* name : {"ButtonMute", "SliderVolume", "LabelMainVolume"})
        EXPECT_TRUE(child(name)->isHidden()) << name;

    // Docks: areas, heights, and closing unchecks the toggle button.
    auto* items = child<QMainWindow>("WindowItems");
    auto* scopeDock = child<VtrDockWidget>("DockBandScope");
    auto* memoryDock = child<VtrDockWidget>("DockMemory");
    EXPECT_EQ(items->dockWidgetArea(scopeDock), Qt::BottomDockWidgetArea);
    EXPECT_EQ(items->dockWidgetArea(memoryDock), Qt::RightDockWidgetArea);
    EXPECT_EQ(scopeDock->allowedAreas(), Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    // The remembered area, the right one at a first start, is the only one allowed.
    EXPECT_EQ(memoryDock->allowedAreas(), Qt::DockWidgetAreas(Qt::RightDockWidgetArea));
    EXPECT_EQ(scopeDock->maximumHeight(), 500);
    EXPECT_EQ(scopeDock->widget(), w.bandScope());
    EXPECT_EQ(memoryDock->widget(), MemoryPanel::instance());
    EXPECT_EQ(scopeDock->windowTitle(), QStringLiteral("Bandscope"));
    EXPECT_EQ(memoryDock->windowTitle(), QStringLiteral("Memory panel"));
    EXPECT_EQ(items->centralWidget(), child("SplitterItems"));
    EXPECT_EQ(child<QSplitter>("SplitterItems")->orientation(), Qt::Vertical);
    for (const char* button : {"ButtonBandScope", "ButtonMemory"}) {
        // Checked first, so that the unchecked state below can come only from closing the dock;
        // nothing here touches the button in between.
        child<QPushButton>(button)->setChecked(true);
        (QString(button) == "ButtonMemory" ? memoryDock : scopeDock)->close();
        EXPECT_FALSE(child<QPushButton>(button)->isChecked()) << button;
    }

    // The monitor menu, the three boxes that share one name, the second-receiver views.
    auto* monitorMenu = child<QMenu>("MenuMonitor");
    const QList<QAction*> monitorActions = monitorMenu->actions();
    ASSERT_EQ(monitorActions.size(), 4);
    // findChild() would return just one of the boxes that share this name; findChildren() returns
    // all of them, so their number can be checked.
    const QList<QCheckBox*> boxes = w.findChildren<QCheckBox*>(QStringLiteral("CheckBoxMonSsbVac"));
    ASSERT_EQ(boxes.size(), 3);
    // Entries 0 and 3 carry a check box inside a QWidgetAction and entry 2 is a separator. The
    // static_cast is not checked at run time, so the indexes must follow any change to the menu's
    // order.
    EXPECT_EQ(static_cast<QWidgetAction*>(monitorActions[0])->defaultWidget()->objectName(), "CheckBoxMonSsbVac");
    EXPECT_EQ(qobject_cast<QCheckBox*>(static_cast<QWidgetAction*>(monitorActions[0])->defaultWidget())->text(),
              QStringLiteral("Always enabled MON in SSB for VAC"));
    EXPECT_TRUE(monitorActions[2]->isSeparator());
    EXPECT_EQ(qobject_cast<QCheckBox*>(static_cast<QWidgetAction*>(monitorActions[3])->defaultWidget())->text(),
              QStringLiteral("Save drive by band and mode."));
    QMenu* rx2Menu = child<QPushButton>("ButtonRx2Menu")->menu();
    ASSERT_NE(rx2Menu, nullptr);
    // The star marks the checked entry, so that a single comparison covers the texts, their order
    // and the view chosen at a first start.
    QStringList views;
    for (QAction* a : rx2Menu->actions())
        views << a->text() + (a->isChecked() ? "*" : "");
    EXPECT_EQ(views, QStringList({"Vertical*", "Horizontal", "Window"}));

    // Options pages: the window's widgets on every page but 3 (the dialog's own) and 13 (no
    // manager plug-in); the dialog's size.
    vtrOptions* options = w.optionsDialog();
    // The position in the list is the page number, so each null holds a place. Page 6 is
    // recognised by its object name in the loop instead, page 13 is skipped there, and the spots
    // and RPX places are filled through the dialog's own page constants.
    QList<QWidget*> expectedPages;
    expectedPages << w.deviceControl() << SoundOut::instance()->options() << VacManager::instance()->options()
                  << options->panoramaOptions << w.catLoader() << w.velkorLoader() << nullptr << SyncControl::instance()->options()
                  << w.skimmerControl()->tabWidget << KeySequence::instance() << IqRecorder::instance()->page
                  << nullptr << nullptr << nullptr;
    // The dialog lists spots before RPX; each widget goes to the page its list entry names.
    expectedPages[vtrOptions::PageSpots] = SpotServer::instance().settings();
    expectedPages[vtrOptions::PageRpx] = RpxManager::instance()->settingsPage();
    // Checked before the loop, which uses the indexes 0 to 13.
    ASSERT_EQ(options->layouts.size(), 14);
    for (int page = 0; page < 14; ++page) {
        QHBoxLayout* layout = options->layouts[page];
        if (page == 13) {
            EXPECT_EQ(layout->count(), 0) << page;
            // The layout of this page is empty, so there is no item 0 to look at.
            continue;
        }
        ASSERT_EQ(layout->count(), 1) << page;
        if (page == 6)
            EXPECT_EQ(layout->itemAt(0)->widget()->objectName(), QStringLiteral("WidgetFutures"));
        else
            EXPECT_EQ(layout->itemAt(0)->widget(), expectedPages[page]) << page;
    }
    EXPECT_EQ(options->size(), QSize(980, 500));
    EXPECT_EQ(options->minimumWidth(), 850);

    // The window: 800 high (or as high as a smaller screen), as wide as the size rule says for a
    // local transceiver (860); the device menu as the plug-in sends it.
    EXPECT_EQ(w.height(), std::min(800, QGuiApplication::primaryScreen()->availableGeometry().height()));
    EXPECT_EQ(w.minimumWidth(), 860);
    EXPECT_EQ(w.width(), 860);
    EXPECT_EQ(w.objectName(), QStringLiteral("MainWindow"));
    // The application property holds the window's address as a number. It must be gone once the
    // window is deleted, which the life cycle test checks.
    EXPECT_EQ(qApp->property("AppMainWindow").toULongLong(), qulonglong(quintptr(&w)));
    // This menu lives on the test's stack, while the manager and the button live on with the
    // window. It is therefore handed in for one check and taken back before the scope ends.
    QMenu deviceMenu;
    w.manager()->setDeviceMenu(&deviceMenu);
    EXPECT_EQ(child<QPushButton>("ButtonDevice")->menu(), &deviceMenu);
    w.manager()->setDeviceMenu(nullptr);
}

// --- Plug-ins and services ------------------------------------------------------------------

TEST_F(MainWindowTest, PlugInsSeeTheManagerWithItsServicesAndPanelsCloseFirst)
{
    clearSettings();
    folder.recording("device", "RecordingDevice", "Device0");
    folder.recording("cat", "RecordingCat", "Cat0");
    folder.recording("velkor", "RecordingPanel", "Panel0");
    vtrMainWindow& w = build();

    ASSERT_EQ(w.catLoader()->plugins().size(), 1);
    ASSERT_EQ(w.velkorLoader()->plugins().size(), 1);
    QObject* cat = w.catLoader()->plugins().first();
    QObject* panel = w.velkorLoader()->plugins().first();
    // The order of the names is part of the comparison with what each plug-in answers.
    const QString every = QStringLiteral("monButton,highResTimer,sensors,antennaSwitcher,cwKeyControl");
    for (QObject* plugin : {cat, panel}) {
        // The plug-in is called by its method's name through the meta-object, so the test needs no
        // plug-in header. The direct connection makes the call run at once, which a return value
        // requires. Both the cat and the panel plug-in must report the full list.
        QString services;
        ASSERT_TRUE(QMetaObject::invokeMethod(plugin, "servicesAtSetManager", Qt::DirectConnection,
                                              Q_RETURN_ARG(QString, services)));
        EXPECT_EQ(services, every) << plugin->metaObject()->className();
        EXPECT_TRUE(loadertest::peekCalls(plugin).contains(QStringLiteral("setManager(set)")));
    }
    // Code 184 on both loaders' command objects: the panel's own command object holds the key.
    EXPECT_EQ(w.catLoader()->command()->cwKeyObject, CwKeyControl::instance());
    // Asked from the panel itself, since the key sits in a command object that the panel owns and
    // not in the loader's.
    QObject* key = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(panel, "keyObject", Qt::DirectConnection, Q_RETURN_ARG(QObject*, key)));
    EXPECT_EQ(key, static_cast<QObject*>(CwKeyControl::instance()));

    // The shared CW record goes to the device once at start; the manager and CwSync follow each other.
    QObject* device = w.deviceControl()->devices().first();
    // Counted before the test sets a record of its own, so the one call found comes from the start
    // of the window.
    EXPECT_EQ(loadertest::peekCalls(device).filter(QStringLiteral("setCwParam")).size(), 1);
    SDR::CwParam param;
    // 17 goes in through CwSync and is read from the manager, then 23 goes the other way. The
    // values differ so that the second check cannot pass on what the first one left behind.
    param.speed = 17;
    CwSync::instance()->setCwParam(param);
    EXPECT_EQ(w.manager()->cwParam().speed, 17);
    param.speed = 23;
    w.manager()->setCwParam(param);
    EXPECT_EQ(CwSync::instance()->cwParam().speed, 23);

    // Closing: the panel is closed before it goes.
    loadertest::takeCalls(panel);
    // The panel goes with the window and cannot be asked for its calls afterwards. It sends them
    // out in a signal instead, so the catcher has to be connected before dropWindow(). The
    // connection is made by text and checked only at run time, hence the assertion on its result.
    CallsCatcher recorder;
    const bool captured = QObject::connect(panel, SIGNAL(finalCalls(QStringList)), &recorder, SLOT(take(QStringList)));
    ASSERT_TRUE(captured);
    dropWindow();
    // Without any call the next line would take the first element of an empty list.
    ASSERT_FALSE(recorder.calls.isEmpty());
    EXPECT_EQ(recorder.calls.first(), QStringLiteral("close"));
}

TEST_F(MainWindowTest, MetaTypesAndBridgeServices)
{
    clearSettings();
    build();
    // Signals that carry these types across threads by a queued connection need them registered.
    // The lookup goes by the spelled name, which is why size_t and std::size_t are both listed.
    for (const char* name : {"Modulation", "size_t", "std::size_t", "kv::file::IQFile::Format", "NfmSync::CtcssTone",
                             "MixerControl::MixerMode", "SDR::CwParam"})
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
    Bridge* bridge = Bridge::instance();
    EXPECT_NE(bridge->soundDeviceManager(), nullptr);
    EXPECT_NE(bridge->cwCoreManager(), nullptr);
    EXPECT_NE(bridge->soundOut(), nullptr);
    EXPECT_NE(bridge->trafficManager(), nullptr);
    EXPECT_NE(bridge->vacManager(), nullptr);
    EXPECT_NE(bridge->lineOutManager(), nullptr);
    EXPECT_NE(bridge->workerPool(), nullptr);
    EXPECT_NE(bridge->signalAnalyzerManager(), nullptr);
    EXPECT_NE(bridge->iqRecorderConfigure(), nullptr);
    EXPECT_NE(bridge->radioNotchFilterControl(), nullptr);
    EXPECT_NE(bridge->audioServer(), nullptr);
}

// --- RPX state ------------------------------------------------------------------------------

TEST_F(MainWindowTest, RpxStateFollowsTheWindowAndTheManager)
{
    clearSettings();
    vtrMainWindow& w = build();
    Manager* manager = w.manager();
    Korvane::RpxTrxState* rpx = RpxManager::instance()->trxState();

    // Panel table: ids below 20 stored and re-emitted on change, 20 and above ignored.
    EXPECT_EQ(rpx->velkorSwitchRx(0), manager->velkorSwitchRx(0));
    // The spy covers the two calls that follow, on either side of the limit: 19 is the last id
    // that is stored and gives the one signal, while 20 reads back as 0 and gives none.
    QSignalSpy rxSpy(rpx, &Korvane::RpxTrxState::velkorSwitchRxChanged);
    manager->setVelkorSwitchRx(19, 1);
    EXPECT_EQ(rpx->velkorSwitchRx(19), 1u);
    manager->setVelkorSwitchRx(20, 1);
    EXPECT_EQ(rpx->velkorSwitchRx(20), 0u);
    EXPECT_EQ(rxSpy.count(), 1);
    // The other direction: a channel set on the RPX state has to arrive in the manager's table.
    rpx->setVelkorSwitchChannel(3, 1);
    EXPECT_EQ(manager->velkorSwitchChannel(3), 1u);

    // Mute both ways, once each.
    auto* mute = child<QPushButton>("ButtonMute");
    QSignalSpy muteSpy(rpx, &Korvane::RpxTrxState::muteChanged);
    mute->setChecked(true);
    EXPECT_TRUE(rpx->mute());
    rpx->setMute(false);
    EXPECT_FALSE(mute->isChecked());
    // One signal for the mute from the button and one for the unmute from the RPX state. If either
    // side sent a change back to the other as a new one, there would be more than two.
    EXPECT_EQ(muteSpy.count(), 2);

    // Transmit transfer re-emitted.
    QSignalSpy transfer(rpx, &Korvane::RpxTrxState::txTransfer);
    manager->setTxTransfer(1, true);
    ASSERT_EQ(transfer.count(), 1);
    EXPECT_EQ(transfer.at(0).at(0).toUInt(), 1u);
    EXPECT_TRUE(transfer.at(0).at(1).toBool());

    // Emitted on the server's thread, the window's functors run on the GUI thread.
    SpotServer::instance().add(Spot(QStringLiteral("N0CALL"), QStringLiteral("CW"), 14025000, Qt::red, QString()));
    // The list must hold a spot at this point, or finding it empty later would prove nothing.
    ASSERT_FALSE(SpotServer::instance().spots().empty());
    // The signals are emitted on another thread than the one the window lives in, so Qt queues the
    // calls for the window's thread instead of running them in the emitting one.
    std::unique_ptr<QThread> server(QThread::create([rpx] {
        emit rpx->clearAllSpots();
        emit rpx->activateMainWindow();
    }));
    server->start();
    // Waiting for the thread blocks this one without handling its events. The queued clearing is
    // therefore still pending at the next line, and takes effect once the wait after that lets
    // events run.
    ASSERT_TRUE(server->wait(10000));
    EXPECT_FALSE(SpotServer::instance().spots().empty()); // not yet: queued to the window's thread
    EXPECT_TRUE(vtr::test::waitFor([] { return SpotServer::instance().spots().empty(); }));
}

// --- Transmit availability and memory stations ----------------------------------------------

TEST_F(MainWindowTest, RemoteDeviceChangeReachesMediatorManagerAndCores)
{
    clearSettings();
    vtrMainWindow& w = build();
    auto* mediator = const_cast<MediatorTxControls*>(&w.txControlsMediator());
    QSignalSpy mediatorSpy(mediator, &MediatorTxControls::txAvalibleChanged);
    QSignalSpy managerSpy(w.manager(), &DeviceManagerAbstract::txAvalibleChanged);
    // Holding the shared pointer keeps this core alive for the checks below.
    std::shared_ptr<CwCoreAbstract> core = SoundOut::instance()->cwCore();
    ASSERT_NE(core, nullptr);

    // The same state is reported twice. The mediator signals only a change, so it counts 1, while
    // the manager passes on both reports and counts 2; the change to false then adds one to each,
    // giving 2 and 3.
    w.onRemoteDeviceChanged(true);
    w.onRemoteDeviceChanged(true);
    EXPECT_EQ(mediatorSpy.count(), 1);
    EXPECT_EQ(managerSpy.count(), 2);
    EXPECT_TRUE(core->isEnabled());
    w.onRemoteDeviceChanged(false);
    EXPECT_EQ(mediatorSpy.count(), 2);
    EXPECT_EQ(managerSpy.count(), 3);
    EXPECT_FALSE(core->isEnabled());
}

// Column 0 holds the frequency as text and column 2 the name. "14 074 000.0 Hz" is read as
// 14074000.0 with its spaces and unit, the form grouped with dots gives no station, and the last
// row has no name and is left out.
TEST_F(MainWindowTest, MemoryStationsKeepRowsWithAFrequencyAndAName)
{
    clearSettings();
    vtrMainWindow& w = build();
    QTableWidget* table = MemoryPanel::instance()->table();
    table->setSortingEnabled(false); // rows stay where they are put
    // The memory panel is a shared instance and may hold rows already, so the test's rows are
    // added after them.
    const int first = table->rowCount();
    table->setRowCount(first + 3);
    if (table->columnCount() < 3)
        table->setColumnCount(3);
    // The table takes ownership of the items, so they are not deleted here.
    table->setItem(first, 0, new QTableWidgetItem(QStringLiteral("14 074 000.0 Hz")));
    table->setItem(first, 2, new QTableWidgetItem(QStringLiteral("FT8")));
    table->setItem(first + 1, 0, new QTableWidgetItem(QStringLiteral("14.074.000.0")));
    table->setItem(first + 1, 2, new QTableWidgetItem(QStringLiteral("grouped")));
    table->setItem(first + 2, 0, new QTableWidgetItem(QStringLiteral("7000000")));
    w.onListStations();
    EXPECT_TRUE(w.memStations().contains(qMakePair(14074000.0, QStringLiteral("FT8"))));
    // Counts only the two names this test wrote, so that stations from other rows do not matter;
    // of the two, just "FT8" may appear.
    int ours = 0;
    for (const auto& station : w.memStations())
        ours += station.second == QLatin1String("FT8") || station.second == QLatin1String("grouped") ? 1 : 0;
    EXPECT_EQ(ours, 1);
}

// --- Life cycle -----------------------------------------------------------------------------

TEST_F(MainWindowTest, BuiltAndDeletedThreeTimesWithAndWithoutADevice)
{
    clearSettings();
    // Round 0 runs without a device and expects index -1. The plug-in added in round 1 stays in
    // the folder, so rounds 1 and 2 both find it and expect 0.
    for (int round = 0; round < 3; ++round) {
        if (round == 1)
            folder.recording("device", "RecordingDevice", "Device0");
        // The reference is valid only until dropWindow() and must not be used after it.
        vtrMainWindow& w = build();
        EXPECT_EQ(w.selectedDevice(), round == 0 ? -1 : 0);
        dropWindow();
        // Objects given to deleteLater() are destroyed only when their deferred delete event is
        // handled, and no event loop runs here. This delivers those events for all objects, so the
        // next round starts without leftovers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(qApp->property("AppMainWindow").isValid());
        EXPECT_EQ(CwKeyControl::instance()->device(), nullptr); // the device went with the window
    }
}

// --- The look -------------------------------------------------------------------------------

// The window as shown at start with the dark style, grabbed on an X server. With
// VTR_MAINWINDOW_GRAB naming a folder the picture is kept there as main-window.png.
TEST_F(MainWindowTest, LookUnderXvfb)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (the CTest entry MainWindowLook.UnderXvfb)";
    clearSettings();
    // The style sheet is set on the application before the window is built, so the window gets its
    // sizes and colours with the style already in place.
    qApp->setStyleSheet(StyleSheetControl::readStyleSheet(darkStyleSheet));
    vtrMainWindow& w = build();
    w.show();
    // Positions and contents are settled only after the window system has shown the window, so
    // nothing is measured before this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    vtr::test::keepGlDriverLoaded(); // the band scope's GL context exists now
    QTest::qWait(200);

    const QRect bar = child("WidgetMainBar")->geometry();
    const QRect status = child("WidgetStatusBar")->geometry();
    // Maps a widget's corner to the window's coordinates. geometry() would be relative to the
    // widget's own parent, and the limits below are distances from the window's edges. The name
    // must exist, as the result is used without a check.
    const auto at = [&w](const char* name) {
        QWidget* widget = w.findChild<QWidget*>(QLatin1String(name));
        return QRect(widget->mapTo(&w, QPoint(0, 0)), widget->size());
    };
    EXPECT_LE(bar.top(), 4);
    EXPECT_LE(at("ButtonPower").left(), 4);
    EXPECT_LE(at("ButtonPower").top(), 6);
    EXPECT_LE(at("ButtonClose").top(), 6);
    // QRect::right() is left + width - 1: in a window 860 wide, a button flush with the edge has
    // 859, and the limit of 854 leaves five pixels for margins.
    EXPECT_GE(at("ButtonClose").right(), w.width() - 6);
    EXPECT_GE(status.bottom(), w.height() - 2);
    EXPECT_GE(at("LabelTimeLoc").right(), w.width() - 6);
    EXPECT_GT(at("LabelTimeLoc").top(), w.height() - 40);

    const QImage frame = w.grab().toImage();
    ASSERT_FALSE(frame.isNull());
    // The middle is plain: one colour across a row in the window's middle.
    const int y = w.height() / 2;
    const QRgb middle = frame.pixel(w.width() / 2, y);
    // Samples the middle half of the row at every seventh pixel: for a width of 860 that is x =
    // 215, 222 and so on up to 642. A line or widget edge crossing the samples shows up with its x
    // in the message.
    for (int x = w.width() / 4; x < 3 * w.width() / 4; x += 7)
        EXPECT_EQ(frame.pixel(x, y), middle) << x;
    // This local name hides the fixture's folder member for the rest of the test.
    const QString folder = qEnvironmentVariable("VTR_MAINWINDOW_GRAB");
    if (!folder.isEmpty()) {
        // The folder is made first because QImage::save() does not create it.
        QDir().mkpath(folder);
        EXPECT_TRUE(frame.save(folder + QStringLiteral("/main-window.png")));
    }
}
