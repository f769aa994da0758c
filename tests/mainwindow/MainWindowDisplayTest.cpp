// The main window's second receiver (switching, its three layouts, its own close), the CW
// warning, the title and the server icon, with the recording device in the program folder.
#include "MainWindowFixture.h"

#include "CwWarning.h"
#include "DeviceControl.h"
#include "ScreenFit.h"
#include "KeyControl.h"
#include "LandingLineSplitter.h"
#include "Manager.h"
#include "MemoryPanel.h"
#include "ModulationWidget.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "ProfileManager.h"
#include "SkimmerControl.h"
#include "SkimmerControlItem.h"
#include "TelnetClient.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QPixmap>
#include <QPluginLoader>
#include <QPushButton>
#include <QRubberBand>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

using namespace mainwindowtest;

namespace {

void setCapabilities(const QString& file, int receivers, int transmitters)
{
    QPluginLoader loader(file);
    QObject* device = loader.instance();
    ASSERT_NE(device, nullptr) << loader.errorString().toStdString();
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setReceiverCount", Q_ARG(int, receivers)));
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setTransmitterCount", Q_ARG(int, transmitters)));
}

} // namespace

class MainWindowDisplayTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        clearSettings();
        KeyControl::instance()->setRx2Enable(false);
        folder.recording("device", "RecordingDevice", "Device0");
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        KeyControl::instance()->setRx2Enable(false);
    }

    // A window on a device of 'receivers' receivers and 'transmitters' transmitters.
    vtrMainWindow& buildWith(int receivers, int transmitters)
    {
        setCapabilities(folder.folder("device") + "/Device0.so", receivers, transmitters);
        return build();
    }
    QPushButton* rx2Button() { return child<QPushButton>("ButtonRx2Enabled"); }
    QAction* view(const char* text)
    {
        for (QAction* action : child<QMenu>("MenuRx2")->actions())
            if (action->text() == QLatin1String(text))
                return action;
        ADD_FAILURE() << text;
        return nullptr;
    }
    // Chooses a second-receiver layout as the menu does.
    void choose(const char* text)
    {
        QAction* action = view(text);
        action->trigger();
        window->changedViewModeRx2(action);
    }
    // The receiver window's mode, and with it whether it keys CW.
    static void setMode(vtrReceiverWindow* w, Modulation mode)
    {
        w->findChild<ModulationWidget*>()->setModulation(mode);
    }
};

// Shown windows: on an X server (the CTest entry MainWindowDisplay.UnderXvfb), where the panoramas
// get their GL contexts.
class MainWindowShownTest : public MainWindowDisplayTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (the CTest entry MainWindowDisplay.UnderXvfb)";
        MainWindowDisplayTest::SetUp();
    }
};

namespace {

// With VTR_MAINWINDOW_GRAB naming a folder, the widget as shown is kept there under 'name'.
void keep(QWidget& widget, const char* name)
{
    const QString folder = qEnvironmentVariable("VTR_MAINWINDOW_GRAB");
    if (folder.isEmpty())
        return;
    QTest::qWait(300);
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name))) << name;
}

} // namespace

// The second receiver's half of the splitter in each direction, and its own top level.
TEST_F(MainWindowShownTest, SecondReceiverLayouts)
{
    vtrMainWindow& w = build();
    ASSERT_EQ(w.receiverWindows().size(), 2);
    vtrReceiverWindow* first = w.receiverWindows().at(0);
    vtrReceiverWindow* second = w.receiverWindows().at(1);
    QSplitter* splitter = child<QSplitter>("SplitterItems");
    w.resize(1800, 1000);
    w.show();
    rx2Button()->setChecked(true);
    w.changedViewModeRx2(true);
    EXPECT_TRUE(second->isVisible());

    // Half the splitter but for half its handle, and still so after the next layouts.
    const int slack = splitter->handleWidth() / 2 + 1;
    choose("Vertical");
    QTest::qWait(100);
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
    EXPECT_EQ(second->parentWidget(), splitter);
    EXPECT_NEAR(first->height(), splitter->height() / 2, slack);
    EXPECT_NEAR(second->height(), splitter->height() / 2, slack);

    choose("Horizontal");
    QTest::qWait(100);
    EXPECT_EQ(splitter->orientation(), Qt::Horizontal);
    EXPECT_NEAR(first->width(), splitter->width() / 2, slack);
    EXPECT_NEAR(second->width(), splitter->width() / 2, slack);
    keep(w, "rx2-horizontal.png");

    choose("Window");
    EXPECT_EQ(second->parentWidget(), nullptr);
    EXPECT_TRUE(second->isWindow());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->pos(), w.pos() + QPoint(100, 100));
    keep(w, "rx2-window-main.png");
    keep(*second, "rx2-window-second.png");

    // Back into the splitter from its own window.
    choose("Horizontal");
    EXPECT_EQ(second->parentWidget(), splitter);
    EXPECT_EQ(splitter->indexOf(second), 1);
    EXPECT_TRUE(second->isVisible());
    w.changedViewModeRx2(false);
    EXPECT_TRUE(second->isHidden());
}

// The divider between the two receivers, dragged up over the first one's panorama: where it will
// land shows as a line of its own above the panorama's native window, in the X server's picture
// too; the release moves the divider there and the line goes.
TEST_F(MainWindowShownTest, DividersLandingLineShowsOverThePanorama)
{
    vtrMainWindow& w = build();
    ASSERT_EQ(w.receiverWindows().size(), 2);
    vtrReceiverWindow* first = w.receiverWindows().at(0);
    auto* splitter = child<QSplitter>("SplitterItems");
    w.resize(1400, 1000);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    rx2Button()->setChecked(true);
    w.changedViewModeRx2(true);
    choose("Vertical");
    auto* panorama = first->findChild<Panorama*>();
    ASSERT_NE(panorama, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panorama->isVisible() && panorama->height() > 100; }, 10000));
    QTest::qWait(300);
    QSplitterHandle* handle = splitter->handle(1);
    ASSERT_NE(handle, nullptr);

    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, handle->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &e);
    };
    const auto screen = [] { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); };
    const QPoint press(handle->width() / 2, handle->height() / 2);
    const QRect over(panorama->mapToGlobal(QPoint(0, 0)), panorama->size());
    const QPoint target = press - QPoint(0, 60); // 60 pixels up: over the panorama's lower part
    const int row = handle->mapToGlobal(target).y(); // the middle of the line drawn there
    ASSERT_TRUE(over.contains(handle->mapToGlobal(target)));
    send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    QTest::qWait(300);
    const QImage before = screen();
    send(QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
    // The line across the panorama in the X server's picture; the panorama's rows above it as
    // they were.
    const int columns = (over.width() - 20) / 10;
    const auto across = [&](const QImage& now, int y) {
        int changed = 0;
        for (int col = over.left() + 10; col < over.right() - 10; col += 10)
            changed += before.pixel(col, y) != now.pixel(col, y);
        return changed;
    };
    QImage after;
    EXPECT_TRUE(QTest::qWaitFor([&] { return across(after = screen(), row) >= columns * 9 / 10; }, 10000))
        << across(after, row) << " of " << columns;
    EXPECT_LE(across(after, row - 15), columns / 10);
    auto* landing = qobject_cast<LandingLineHandle*>(handle);
    ASSERT_NE(landing, nullptr);
    ASSERT_NE(landing->landingLine(), nullptr);
    EXPECT_TRUE(landing->landingLine()->isWindow());
    EXPECT_EQ(landing->landingLine()->width(), splitter->width());

    const int height = first->height();
    send(QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(first->height(), height - 60, 2);
    EXPECT_EQ(landing->landingLine(), nullptr);
}

// Remembered first-receiver widths: from 800 on the main window takes it back when the second
// receiver goes, below it keeps its size.
TEST_F(MainWindowShownTest, RememberedWidthRestoresTheMainWindowFrom800)
{
    vtrMainWindow& w = build();
    vtrReceiverWindow* first = w.receiverWindows().at(0);
    w.show();
    first->setMinimumWidth(0);
    for (int remembered : {700, 900}) {
        SCOPED_TRACE(remembered);
        w.resize(1700, 900);
        first->resize(remembered, first->height());
        w.changedViewModeRx2(true);
        w.resize(1650, 900);
        w.changedViewModeRx2(false);
        EXPECT_EQ(w.width(), remembered < 800 ? 1650 : remembered);
        EXPECT_EQ(w.height(), 900);
    }
    // The receivers menu's second entry follows.
    w.changedViewModeRx2(true);
    EXPECT_TRUE(w.receiverActions().at(1)->isEnabled());
    w.changedViewModeRx2(false);
    EXPECT_FALSE(w.receiverActions().at(1)->isEnabled());
}

// One receiver (or none): the layouts and the second receiver's switch change nothing.
TEST_F(MainWindowDisplayTest, OneReceiverDeviceKeepsItsLayout)
{
    for (int receivers : {1, 0}) {
        SCOPED_TRACE(receivers);
        dropWindow();
        vtrMainWindow& w = buildWith(receivers, 1);
        ASSERT_EQ(w.receiverWindows().size(), receivers);
        QSplitter* splitter = child<QSplitter>("SplitterItems");
        const Qt::Orientation orientation = splitter->orientation();
        w.resize(1500, 900);
        for (const char* text : {"Vertical", "Horizontal", "Window"}) {
            w.changedViewModeRx2(view(text));
            EXPECT_EQ(splitter->orientation(), orientation) << text;
        }
        w.changedViewModeRx2(true);
        w.changedViewModeRx2(false);
        EXPECT_EQ(w.size(), QSize(1500, 900));
        EXPECT_EQ(splitter->count(), receivers);
    }
}

// Switching the second receiver on and off: the radio, the key control, the manager and the
// memory panel follow; a close of the second window switches it off with one command.
TEST_F(MainWindowDisplayTest, SecondReceiverOnOffAndItsOwnClose)
{
    vtrMainWindow& w = build();
    vtrCommand radio(false, false);
    QObject::connect(w.command(), &vtrCommand::sCommand, &radio, &vtrCommand::setCommand);
    QSignalSpy enables(&radio, &vtrCommand::sReceiverEnable);
    QSignalSpy keys(KeyControl::instance(), qOverload<bool>(&KeyControl::rx2EnableChanged));
    QSignalSpy active(w.manager(), &DeviceManagerAbstract::activeTranceiverChanged);

    rx2Button()->setChecked(true);
    ASSERT_EQ(enables.size(), 1);
    EXPECT_EQ(enables.at(0), QVariantList({1u, true}));
    EXPECT_TRUE(KeyControl::instance()->rx2Enable());
    EXPECT_EQ(keys.size(), 1);
    EXPECT_EQ(w.manager()->activeTranceivers(), 2u);
    EXPECT_EQ(active.size(), 1);
    QComboBox* memoryReceivers = MemoryPanel::instance()->findChild<QComboBox*>("CbMemRxSwitch");
    ASSERT_NE(memoryReceivers, nullptr);
    EXPECT_EQ(memoryReceivers->count(), 2);
    enables.clear();

    // The first window's close request is not the second receiver's.
    ASSERT_TRUE(QMetaObject::invokeMethod(w.receiverWindows().at(0), "sClose"));
    EXPECT_TRUE(rx2Button()->isChecked());
    EXPECT_TRUE(enables.isEmpty());

    ASSERT_TRUE(QMetaObject::invokeMethod(w.receiverWindows().at(1), "sClose"));
    EXPECT_FALSE(rx2Button()->isChecked());
    ASSERT_EQ(enables.size(), 1);
    EXPECT_EQ(enables.at(0), QVariantList({1u, false}));
    EXPECT_FALSE(KeyControl::instance()->rx2Enable());
    EXPECT_EQ(w.manager()->activeTranceivers(), 1u);
    EXPECT_EQ(memoryReceivers->count(), 1);
    EXPECT_TRUE(memoryReceivers->isHidden());

    // The connection is back: the button works as before.
    enables.clear();
    rx2Button()->setChecked(true);
    EXPECT_EQ(enables.size(), 1);
}

// The CW warning: the first receiver decides, both do while the second is on; a receive-only
// device never warns.
TEST_F(MainWindowDisplayTest, CwWarningFollowsTheActiveReceivers)
{
    struct Row
    {
        const char* name;
        int receivers;
        int transmitters;
        bool rx2On;
        Modulation first;
        Modulation second;
        bool warning;
    };
    const Row rows[] = {
        {"first in CW", 2, 1, false, Modulation::CW, Modulation::USB, true},
        {"second in CW while off", 2, 1, false, Modulation::USB, Modulation::CW, false},
        {"second in CW while on", 2, 1, true, Modulation::USB, Modulation::CW, true},
        {"neither in CW while on", 2, 1, true, Modulation::LSB, Modulation::USB, false},
        {"one receiver in CW", 1, 1, false, Modulation::CW, Modulation::CW, true},
        {"receive only", 2, 0, true, Modulation::CW, Modulation::CW, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dropWindow();
        vtrMainWindow& w = buildWith(row.receivers, row.transmitters);
        ASSERT_EQ(w.receiverWindows().size(), row.receivers);
        QLabel* label = w.cwWarning()->label();
        // Without break-in only CW keys: the mode decides.
        for (vtrReceiverWindow* rx : w.receiverWindows())
            rx->findChild<QPushButton*>(QStringLiteral("ButtonBreakInEnable"))->setChecked(false);
        setMode(w.receiverWindows().at(0), row.first);
        if (row.receivers > 1)
            setMode(w.receiverWindows().at(1), row.second);
        rx2Button()->setChecked(row.rx2On);
        w.onCwWarning(0);
        EXPECT_EQ(!label->isHidden(), row.warning);
    }
}

// The title: "Vantrel2", the device between blanks, the text after three blanks, and the
// profile in brackets when asked for.
TEST_F(MainWindowDisplayTest, TitleCarriesDeviceTextAndProfile)
{
    vtrMainWindow& w = build();
    const QString device = w.deviceControl()->selector()->currentText();
    ASSERT_FALSE(device.isEmpty());
    Ui_PanoramaOptions* page = w.optionsDialog()->panoramaOptions->ui;
    QMenu* profiles = child<QPushButton>("ButtonProfiles")->menu();
    ASSERT_NE(profiles, nullptr);
    QAction* defaultProfile = nullptr;
    for (QAction* action : profiles->actions())
        if (action->text() == QLatin1String("Default"))
            defaultProfile = action;
    ASSERT_NE(defaultProfile, nullptr);

    const QString head = "Vantrel2 " + device + " ";
    struct Row
    {
        bool showProfile;
        bool profileChosen;
        QString text;
        QString title;
    };
    const Row rows[] = {
        {false, false, "", head + "   "},
        {false, false, "Contest", head + "   Contest"},
        {true, false, "Contest", head + "   Contest"},
        {false, true, "Contest", head + "   Contest"},
        {true, true, "", head + "   [Default]"},
        {true, true, "Contest", head + "   Contest   [Default]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title.toStdString());
        if (row.profileChosen && !defaultProfile->isChecked())
            defaultProfile->trigger();
        if (!row.profileChosen && defaultProfile->isChecked())
            defaultProfile->setChecked(false);
        page->chbProfileNameInTitle->setChecked(row.showProfile);
        w.setTitleText(row.text);
        EXPECT_EQ(w.windowTitle(), row.title);
    }

    // The profile slots take the text of the title field.
    page->leWindowTitle->setText("Field Day");
    w.onProfileChanged();
    EXPECT_EQ(w.windowTitle(), head + "   Field Day   [Default]");
}

TEST_F(MainWindowDisplayTest, TitleWithoutADeviceHasNoDeviceText)
{
    QDir(folder.folder("device")).removeRecursively();
    QDir().mkpath(folder.folder("device"));
    vtrMainWindow& w = build();
    w.optionsDialog()->panoramaOptions->ui->chbProfileNameInTitle->setChecked(false);
    w.setTitleText("Portable");
    EXPECT_EQ(w.windowTitle(), "Vantrel2   Portable");
}

TEST_F(MainWindowDisplayTest, ServerIconShowsTheConnectionState)
{
    vtrMainWindow& w = build();
    QLabel* icon = child<QLabel>("LabelServerIcon");
    ASSERT_TRUE(icon->isHidden());
    const std::pair<int, const char*> rows[] = {{1, "://resource/connect/connecting.png"},
                                                {7, "://resource/connect/connected.png"},
                                                {0, "://resource/connect/disconnected.png"}};
    for (const auto& [status, file] : rows) {
        w.setServerStatus(status);
        EXPECT_FALSE(icon->isHidden()) << status;
        const QImage expected = QPixmap(QLatin1String(file)).toImage();
        ASSERT_FALSE(expected.isNull()) << file;
        EXPECT_EQ(icon->pixmap(Qt::ReturnByValue).toImage(), expected) << status;
    }
}

// The second-receiver button from the manager, the keys and the availability report; hidden
// (one receiver) it stays as it is.
TEST_F(MainWindowDisplayTest, SecondReceiverButtonFromOutside)
{
    for (int receivers : {2, 1}) {
        SCOPED_TRACE(receivers);
        dropWindow();
        vtrMainWindow& w = buildWith(receivers, 1);
        QPushButton* button = rx2Button();
        const bool shown = receivers == 2;

        w.switchShowRx2();
        EXPECT_EQ(button->isChecked(), shown);
        w.onSwitchRx2Enable();
        EXPECT_FALSE(button->isChecked());

        // Counts: 2 checks, 1 unchecks, others change nothing.
        for (const auto& [count, checked] : {std::pair{2u, true}, {3u, true}, {0u, true}, {1u, false}}) {
            w.setActiveReceiversFromManager(count);
            EXPECT_EQ(button->isChecked(), checked) << count;
        }

        button->setChecked(true);
        w.onRx2Avalible(false);
        EXPECT_EQ(button->isChecked(), !shown);
        EXPECT_EQ(button->isEnabled(), !shown);
        w.onRx2Avalible(true);
        EXPECT_TRUE(button->isEnabled());
    }
}

// The band scope's and the memory panel's docks and the manager's display flags.
TEST_F(MainWindowDisplayTest, DocksAndDisplayFlags)
{
    vtrMainWindow& w = build();
    QWidget* scopeDock = child("DockBandScope");
    QWidget* memoryDock = child("DockMemory");
    QPushButton* scopeButton = child<QPushButton>("ButtonBandScope");
    QPushButton* memoryButton = child<QPushButton>("ButtonMemory");
    Manager* m = w.manager();

    w.setEnableBandScope(true);
    EXPECT_FALSE(scopeDock->isHidden());
    w.setEnableBandScope(false);
    EXPECT_TRUE(scopeDock->isHidden());

    const bool before = scopeButton->isChecked();
    w.setBandScopeSw();
    EXPECT_NE(scopeButton->isChecked(), before);
    scopeButton->setChecked(before);
    scopeButton->hide();
    w.switchShowBandScope();
    EXPECT_EQ(scopeButton->isChecked(), before);
    scopeButton->show();
    w.switchShowBandScope();
    EXPECT_NE(scopeButton->isChecked(), before);

    QSignalSpy scope(m, &DeviceManagerAbstract::bandScopeChanged);
    w.onBandScope(!m->bandScope());
    w.onBandScope(m->bandScope());
    EXPECT_EQ(scope.size(), 1);

    const bool memory = memoryButton->isChecked();
    w.switchShowMemoryPanel();
    EXPECT_NE(memoryButton->isChecked(), memory);
    memoryDock->hide();
    double hz = 0;
    quint32 mode = 0;
    w.showMem(0, hz, mode);
    EXPECT_FALSE(memoryDock->isHidden());

    // The manager's 4K flag follows the display page's box.
    QSignalSpy display4k(m, &DeviceManagerAbstract::display4kModeChanged);
    QCheckBox* box = w.optionsDialog()->panoramaOptions->ui->chbDisplay4K;
    box->setChecked(!m->display4kMode());
    w.updateGuiControls();
    w.updateGuiControls();
    EXPECT_EQ(m->display4kMode(), box->isChecked());
    EXPECT_EQ(display4k.size(), 1);
}

// The keypad's frequencies go to the first receiver window only.
TEST_F(MainWindowDisplayTest, KeypadTunesTheFirstReceiver)
{
    vtrMainWindow& w = build();
    ASSERT_EQ(w.receiverWindows().size(), 2);
    QSignalSpy first(w.receiverWindows().at(0), &vtrReceiverWindow::currentVfoChanged);
    QSignalSpy second(w.receiverWindows().at(1), &vtrReceiverWindow::currentVfoChanged);
    w.setVfoAFromNumPad(7050000.0);
    w.setVfoBFromNumPad(7060000.0);
    QStringList seen;
    for (const QList<QVariant>& args : qAsConst(first))
        seen << QStringLiteral("%1 %2 %3").arg(args.at(0).toUInt()).arg(args.at(1).toUInt()).arg(args.at(2).toDouble(), 0, 'f', 0);
    EXPECT_TRUE(seen.contains("0 0 7050000")) << seen.join(", ").toStdString();
    EXPECT_TRUE(seen.contains("0 1 7060000")) << seen.join(", ").toStdString();
    EXPECT_TRUE(second.isEmpty());
}

// Tuning and LO frequencies reach the skimmer link of their own receiver only.
TEST_F(MainWindowDisplayTest, SkimmerFrequenciesGoToTheirReceiversLink)
{
    vtrMainWindow& w = build();
    const QList<SkimmerControlItem*> items = w.skimmerControl()->items;
    ASSERT_EQ(items.size(), 2);
    QSignalSpy sent0(items.at(0)->telnetClient(), &TelnetClient::sending);
    QSignalSpy sent1(items.at(1)->telnetClient(), &TelnetClient::sending);
    for (SkimmerControlItem* item : items) {
        QCheckBox* sync = item->findChild<QCheckBox*>("chbQsy"); // "Sync frequency"
        ASSERT_NE(sync, nullptr);
        sync->setChecked(true); // sends the link's current frequency
    }
    sent0.clear();
    sent1.clear();

    w.changedQsy(1, 7010000.0);
    w.setSkimmerFreq(0, 14000000.0);
    w.setSkimmerFreq(5, 3500000.0); // no such receiver
    ASSERT_EQ(sent0.size(), 1);
    EXPECT_EQ(sent0.at(0).at(0).toString(), QStringLiteral("SKIMMER/LO_FREQ 14000000"));
    ASSERT_EQ(sent1.size(), 1);
    EXPECT_EQ(sent1.at(0).at(0).toString(), QStringLiteral("SKIMMER/QSY 7010.000"));
}

// A window placed or restored partly off its screen comes back whole on it: moved first, shrunk
// where it is larger than the screen, never below its least size (then its top left stays on).
TEST(ScreenFit, FrameIsMovedAndShrunkOntoTheAvailableArea)
{
    const QRect laptop(0, 0, 1366, 736); // 768 less a panel
    const QRect right(1920, 0, 1366, 768); // a second screen right of a first one
    const struct
    {
        const char* what;
        QRect frame;
        QSize minimum;
        QRect available;
        QRect fitted;
    } rows[] = {
        {"on it", {100, 50, 860, 600}, {800, 400}, laptop, {100, 50, 860, 600}},
        {"bottom off", {0, 20, 860, 800}, {800, 400}, laptop, {0, 0, 860, 736}},
        {"right and bottom off", {900, 300, 860, 600}, {800, 400}, laptop, {506, 136, 860, 600}},
        {"above and left", {-50, -30, 860, 600}, {800, 400}, laptop, {0, 0, 860, 600}},
        {"least size taller", {0, 100, 860, 900}, {800, 877}, laptop, {0, 0, 860, 877}},
        {"second screen", {1900, 10, 860, 800}, {800, 400}, right, {1920, 0, 860, 768}},
        {"no screen", {5, 5, 10, 10}, {0, 0}, QRect(), {5, 5, 10, 10}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(screenfit::fitted(row.frame, row.minimum, row.available), row.fitted) << row.what;
}
