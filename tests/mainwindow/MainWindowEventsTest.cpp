// The main window's status-bar clock and load, width rule, 4K switch, window states, automatic
// start and ordered close, with the recording device in the program folder.
#include "MainWindowFixture.h"

#include "DeviceControl.h"
#include "Futures.h"
#include "HighResTimer.h"
#include "KeyControl.h"
#include "KeySequence.h"
#include "LineOutChannel.h"
#include "LineOutChannelOptions.h"
#include "LineOutManager.h"
#include "Manager.h"
#include "ManualClock.h"
#include "MemoryPanel.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RpxControlItem.h"
#include "RpxManager.h"
#include "RpxSettings.h"
#include "RpxTrxState.h"
#include "ScriptedPrompts.h"
#include "SkimmerControl.h"
#include "StyleSheetControl.h"
#include "StreamServers.h"
#include "SysInfo.h"
#include "TestEnv.h"
#include "TxProfiles.h"
#include "VolumeMenu.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPluginLoader>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QWebSocket>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using namespace mainwindowtest;

namespace {

// A load sampler that reports what the test sets.
class ScriptedLoad : public SysInfo
{
public:
    // The window makes its own sampler through a factory, so the test never holds the object.
    // Static members let it set the load and read the counts from outside. They outlive a test, so
    // a test that checks the counts has to zero them first.
    static inline double value = 0;
    static inline int made = 0;
    static inline int initialized = 0;
    ScriptedLoad() { ++made; }
    void initialize() override { ++initialized; }
    double cpuLoad() override { return value; }
    double memoryLoad() override { return 0; }
};

// Sets the recording device's transmitter count before the window's loader takes the plug-in.
void setTransmitters(const QString& file, int transmitters)
{
    // Loaders of the same file share one plug-in instance, and destroying a loader does not unload
    // the library. The count set here is therefore still there when the window loads the same
    // file.
    QPluginLoader loader(file);
    QObject* device = loader.instance();
    // A failed ASSERT leaves this helper only. The test is marked as failed, but the caller
    // carries on.
    ASSERT_NE(device, nullptr) << loader.errorString().toStdString();
    // The call goes by name through the meta-object, so the test needs no header of the device. It
    // yields false if the plug-in has no such invokable method.
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setTransmitterCount", Q_ARG(int, transmitters)));
}

// Runs the window's timer handler at once, without waiting for a real timer. sendEvent returns
// after the handler has finished, so the labels can be checked right away.
void tick(QWidget& w)
{
    QTimerEvent event(1); // any timer of the window
    QCoreApplication::sendEvent(&w, &event);
}

// Delivers a resize event with the wanted width but leaves the real size of the widget alone. The
// window's handler sees the new width in the event, while w.width() keeps its old value.
void resizeTo(QWidget& w, int width)
{
    QResizeEvent event(QSize(width, 700), w.size());
    QCoreApplication::sendEvent(&w, &event);
}

} // namespace

// Fixture for the tests below. It shortens the window's shared delays, starts from cleared
// settings and a stopped RPX state, and puts the delays back afterwards. A test that needs a
// device calls withDevice() before build().
class MainWindowEventsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The delays are static and shared by all windows of the process, so they are copied
        // before the first one is changed.
        saved = vtrMainWindow::delays;
        vtrMainWindow::delays.rpxStart = 20;
        vtrMainWindow::delays.deviceUnlock = 20;
        vtrMainWindow::delays.autoStartRetry = 20;
        vtrMainWindow::delays.launcherGrace = 300;
        clearSettings();
        // The RPX state belongs to a singleton and outlives the window. A test that left it
        // started would otherwise change the starting point of the next one.
        RpxManager::instance()->trxState()->stop();
    }
    void TearDown() override
    {
        // The base teardown comes first, so it still runs with the short delays of the test.
        MainWindowTest::TearDown();
        vtrMainWindow::delays = saved;
        // Takes back the factory a test may have set, so that no later window gets its scripted
        // sampler.
        vtrMainWindow::setLoadSource(nullptr);
        RpxManager::instance()->trxState()->stop();
    }
    // Puts the recording device into the program folder and sets its transmitter count. Call it
    // before build(), because the count must be in place when the window loads the plug-in. A
    // count of 0 makes a receive-only device.
    void withDevice(int transmitters = 1)
    {
        folder.recording("device", "RecordingDevice", "Device0");
        setTransmitters(folder.folder("device") + "/Device0.so", transmitters);
    }
    // The 4K check box of the options dialog. It is reached through the window, so build() must
    // have run. Toggling it takes the same way through the program as a user's click.
    QCheckBox* display4K() { return window->optionsDialog()->panoramaOptions->ui->chbDisplay4K; }

    // The delays as they were before SetUp shortened them.
    vtrMainWindow::Delays saved;
};

// --- Clock and load -------------------------------------------------------------------------

TEST_F(MainWindowEventsTest, ClockAndRoundedClampedLoadAtEveryTick)
{
    ScriptedLoad::made = ScriptedLoad::initialized = 0;
    vtrMainWindow::setLoadSource([] { return std::make_unique<ScriptedLoad>(); });
    // A fixed UTC time makes the clock label predictable. Later the test moves the time on by
    // hand.
    vtr::test::ManualClock clock(0, QDateTime(QDate(2026, 12, 18), QTime(4, 5, 6), Qt::UTC));
    vtr::test::ScopedClock scoped(&clock);
    vtrMainWindow& w = build();
    QLabel* load = child<QLabel>("LabelCpuUsage");
    QLabel* time = child<QLabel>("LabelTimeLoc");

    // Each load is rounded to a whole number and kept within 0 to 100. 100.6 would round to 101
    // and is cut to 100, -0.2 becomes a plain 0 without a sign, 42.5 rounds up to 43 and 7.49 down
    // to 7.
    const struct
    {
        double load;
        const char* shown;
    } rows[] = {{100.4, "100%"}, {100.6, "100%"}, {-0.2, "0%"}, {42.5, "43%"}, {7.49, "7%"}};
    for (const auto& row : rows) {
        // The value has to be set before the tick, because the handler reads it during the tick.
        ScriptedLoad::value = row.load;
        tick(w);
        EXPECT_EQ(load->text(), QLatin1String(row.shown)) << row.load;
    }
    // One sampler, made and given its reference at the first tick.
    EXPECT_EQ(ScriptedLoad::made, 1);
    // Five ticks have passed by now. A count of 5 would mean a new sampler at each tick, which
    // would lose the reference a load is measured against.
    EXPECT_EQ(ScriptedLoad::initialized, 1);

    // Only the UTC part has a fixed value. The date and the local time are checked by their shape,
    // so the result does not depend on the time zone of the machine.
    const QRegularExpression format(
        QStringLiteral("^04:05:06 UTC      \\w+ \\d\\d \\w+ \\d{4}     \\d\\d:\\d\\d:\\d\\d LOC$"));
    EXPECT_TRUE(format.match(time->text()).hasMatch()) << time->text().toStdString();
    // 2000 ms take the clock from 04:05:06 to 04:05:08. The label follows at the next tick, not
    // when the clock moves.
    clock.advance(2000);
    tick(w);
    EXPECT_TRUE(time->text().startsWith(QLatin1String("04:05:08 UTC"))) << time->text().toStdString();
}

// --- Width rule ------------------------------------------------------------------------------

TEST_F(MainWindowEventsTest, WidthRuleShowsWhatFitsPerRow)
{
    withDevice();
    vtrMainWindow& w = build();
    VolumeMenu* menu = w.volumeMenu();
    // The rows stand in pairs on both sides of each limit, and the limit itself still hides the
    // control. Without 4K the volume needs more than 890 and the monitor more than 1100; with 4K
    // these are 1280 and 1620. So 1100 shows the volume alone and 1101 shows both.
    const struct
    {
        bool display4K;
        int width;
        bool monitor;
        bool volume;
    } rows[] = {
        {false, 1100, false, true}, {false, 1101, true, true}, {false, 890, false, false}, {false, 891, false, true},
        {true, 1620, false, true},  {true, 1621, true, true},  {true, 1280, false, false}, {true, 1281, false, true},
    };
    for (const auto& row : rows) {
        // The mode is set before the resize, so that the width is judged by the limits of this
        // row.
        display4K()->setChecked(row.display4K);
        resizeTo(w, row.width);
        EXPECT_EQ(menu->monitorVisible(), row.monitor) << row.display4K << " " << row.width;
        EXPECT_EQ(menu->volumeVisible(), row.volume) << row.display4K << " " << row.width;
    }
    // The label gives the window's real size. The event's width of 1234 differs from it on purpose
    // of the comparison below, which uses w.width() and w.height().
    resizeTo(w, 1234);
    EXPECT_EQ(child<QLabel>("LabelWindowSize")->text(),
              QString::number(w.width()) + QLatin1Char('x') + QString::number(w.height()));
}

TEST_F(MainWindowEventsTest, ReceiveOnlyDeviceKeepsVolumeAndNeverShowsMonitor)
{
    withDevice(0);
    vtrMainWindow& w = build();
    // 850 lies below the 890 at which a transmitting device loses its volume control, and 2000
    // lies above the limit for the monitor. Neither width may have an effect without a
    // transmitter.
    for (int width : {850, 2000}) {
        resizeTo(w, width);
        EXPECT_FALSE(w.volumeMenu()->monitorVisible()) << width;
        EXPECT_TRUE(w.volumeMenu()->volumeVisible()) << width;
    }
}

// --- 4K --------------------------------------------------------------------------------------

TEST_F(MainWindowEventsTest, FourKWithoutADeviceOnlyReportsTheFailure)
{
    vtrMainWindow& w = build();
    vtr::test::ScriptedPrompts& prompts = vtr::test::scriptedPrompts();
    // Drops the prompts that building the window may have raised, so that the list holds just
    // those of the 4K switch.
    prompts.clear();
    QPushButton* sc = child<QPushButton>("ButtonSC");

    w.on4K(true);
    const std::deque<vtr::test::ScriptedPrompts::Asked> asked = prompts.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().kind, vtr::PromptService::Kind::Critical);
    EXPECT_EQ(asked.front().title, QCoreApplication::applicationName());
    EXPECT_EQ(asked.front().text, QStringLiteral("Failed to load SDR module! Please reinstall software. \n If you use "
                                                 "WendrikNANO make sure that FTDI drivers are installed on your PC."));
    EXPECT_EQ(asked.front().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The failed switch must leave the window as it was, with small icons and the manager out of
    // 4K mode.
    EXPECT_EQ(sc->iconSize(), QSize(16, 16));
    EXPECT_FALSE(w.manager()->display4kMode());
}

TEST_F(MainWindowEventsTest, FourKSwitchesIconsManagerAndKeepsSelectorTexts)
{
    withDevice();
    vtrMainWindow& w = build();
    vtr::test::scriptedPrompts().clear();
    LineOutChannelOptions* lineOutPage = LineOutManager::instance()->lineOutChannel(0)->options();
    ASSERT_NE(lineOutPage, nullptr);
    QComboBox* lineOutCards = lineOutPage->ui.cbDevicesOut;
    // Known entries are added by hand, so the test does not depend on the sound cards of the
    // machine. If the switch refilled or cleared the selector, the texts would differ afterwards.
    lineOutCards->addItems({QStringLiteral("Card A"), QStringLiteral("Card B")});
    // The lambda is called on the spot, which allows the finished list to be const.
    const QStringList before = [&] {
        QStringList texts;
        for (int i = 0; i < lineOutCards->count(); ++i)
            texts << lineOutCards->itemText(i);
        return texts;
    }();

    display4K()->setChecked(true);
    EXPECT_EQ(child<QPushButton>("ButtonSC")->iconSize(), QSize(24, 24));
    EXPECT_EQ(child<QPushButton>("ButtonDevice")->iconSize(), QSize(24, 24));
    EXPECT_TRUE(w.manager()->display4kMode());
    QStringList after;
    for (int i = 0; i < lineOutCards->count(); ++i)
        after << lineOutCards->itemText(i);
    EXPECT_EQ(after, before);

    // The way back is checked too: the icons return from 24 to 16 pixels and the manager leaves
    // the mode.
    display4K()->setChecked(false);
    EXPECT_EQ(child<QPushButton>("ButtonSC")->iconSize(), QSize(16, 16));
    EXPECT_FALSE(w.manager()->display4kMode());
    EXPECT_TRUE(vtr::test::scriptedPrompts().asked().empty());
}

// A style change re-applies the 4K sizes: the main bar's height and the sliders' place in it.
TEST_F(MainWindowEventsTest, StyleUpdateReappliesTheFourKBar)
{
    withDevice();
    build();
    QWidget* bar = child("WidgetMainBar");
    auto* barLayout = child<QHBoxLayout>("LayoutMainBar");
    QWidget* sliders = child("WidgetSliders");
    // The count before the switch tells a move from a second insertion, which would leave one more
    // item in the layout.
    const int itemsBefore = barLayout->count();
    display4K()->setChecked(true);
    emit StyleSheetControl::instance()->updateGuiControls();
    // Equal minimum and maximum heights fix the bar at 36 pixels.
    EXPECT_EQ(bar->minimumHeight(), 36);
    EXPECT_EQ(bar->maximumHeight(), 36);
    EXPECT_EQ(barLayout->indexOf(sliders), 9);
    EXPECT_EQ(barLayout->count(), itemsBefore) << "moved, not added twice";
    // A second update finds the sliders already in place and must not add anything, since styles
    // can change any number of times.
    emit StyleSheetControl::instance()->updateGuiControls();
    EXPECT_EQ(barLayout->count(), itemsBefore);
}

// --- Window states ---------------------------------------------------------------------------

// Shown windows need an X server: the panoramas are OpenGL widgets.
class MainWindowEventsShownTest : public MainWindowEventsTest
{
protected:
    // GTEST_SKIP returns from this function before the base SetUp runs, and the test body is then
    // left out.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (the CTest entries MainWindowEventsShown.*)";
        MainWindowEventsTest::SetUp();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a skip in SetUp. Without this condition the base
        // would write a copy of the delays that was never filled over the real ones.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            MainWindowEventsTest::TearDown();
    }
};

TEST_F(MainWindowEventsShownTest, CloseStoresTheStateCodeAndSavesTheNormalGeometry)
{
    withDevice();
    vtrMainWindow& w = build();
    w.show();
    // Read once the window is shown and before its state changes. After each close the window must
    // be back at this geometry.
    const QRect normal = w.geometry();
    // The codes do not follow the order of the rows: 0 is normal, 1 full screen, 2 maximized and 3
    // minimized.
    const struct
    {
        const char* name;
        void (QWidget::*show)();
        int code;
    } rows[] = {{"minimized", &QWidget::showMinimized, 3},
                {"full screen", &QWidget::showFullScreen, 1},
                {"maximized", &QWidget::showMaximized, 2},
                {"normal", &QWidget::showNormal, 0}};
    for (const auto& row : rows) {
        // Each row starts from the normal state, so the state of the row before does not carry
        // over. The same window is closed four times, so the close must bear repeating.
        w.showNormal();
        (w.*row.show)();
        w.close();
        EXPECT_EQ(w.windowStateCode(), row.code) << row.name;
        // The mask leaves out other state bits, such as the one for the active window.
        EXPECT_EQ(w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen),
                  Qt::WindowNoState)
            << row.name;
        EXPECT_EQ(w.geometry(), normal) << row.name;
    }
}

TEST_F(MainWindowEventsShownTest, FullScreenShowsItsButtonsAndStaysOnTopMovesBothWindows)
{
    withDevice();
    vtrMainWindow& w = build();
    w.show();
    w.fullscreen(true);
    EXPECT_TRUE(w.isFullScreen());
    // isVisibleTo asks whether the button would show inside the window, whatever the state of the
    // window itself on the screen.
    EXPECT_TRUE(child<QPushButton>("ButtonHide")->isVisibleTo(&w));
    EXPECT_TRUE(child<QPushButton>("ButtonClose")->isVisibleTo(&w));
    w.fullscreen(false);
    EXPECT_FALSE(w.isFullScreen());
    EXPECT_FALSE(child<QPushButton>("ButtonHide")->isVisibleTo(&w));
    EXPECT_FALSE(child<QPushButton>("ButtonClose")->isVisibleTo(&w));

    // Qt hides a window when its flags change, and it has to be shown again. Starting minimized
    // checks that this does not bring the window up.
    w.showMinimized();
    w.changedStaysOnTop(true);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.optionsDialog()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isMinimized()) << "a minimized window stays minimized";
    w.changedStaysOnTop(false);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(w.optionsDialog()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// Activation: the RPX clients learn whether the program has the focus; the shortcuts move to the
// window that becomes active.
TEST_F(MainWindowEventsTest, ActivationReachesTheRpxStateAndTheShortcuts)
{
    withDevice();
    vtrMainWindow& w = build();
    Korvane::RpxTrxState* rpx = RpxManager::instance()->trxState();
    QWidget other;
    // The shortcuts are first given to another widget. Otherwise finding them at the window would
    // not show that the activation moved them.
    KeySequence::instance()->setParentWidget(&other);
    QSignalSpy focus(rpx, &Korvane::RpxTrxState::appFocusChanged);

    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(rpx->appFocus());
    EXPECT_EQ(KeySequence::instance()->shortcutWindow(), &w);
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(rpx->appFocus());
    // The focus is already gone, so this second call must not send a signal. The spy counts two
    // changes for three calls.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(focus.size(), 2) << "a change only";
    EXPECT_EQ(focus.at(0).at(0).toBool(), true);
    EXPECT_EQ(focus.at(1).at(0).toBool(), false);
    // The local widget ends with this test, so the shortcuts must not be left with it.
    KeySequence::instance()->setParentWidget(&w);
}

// --- Automatic start -------------------------------------------------------------------------

TEST_F(MainWindowEventsTest, AutoStartTriesUntilTheDeviceAnswers)
{
    withDevice();
    vtrMainWindow& w = build();
    QPushButton* power = child<QPushButton>("ButtonPower");
    // The count of questions starts at 1, so an answerAt of 0 never matches and the start gives up
    // after 10 attempts. With 3, the third question gets a yes and the power button goes on.
    const struct
    {
        const char* name;
        int answerAt; // 0: never
        int asked;
        bool on;
    } rows[] = {{"third try", 3, 3, true}, {"never", 0, 10, false}};
    for (const auto& row : rows) {
        power->setChecked(false);
        int asked = 0;
        // The context ends with each pass of the loop and takes the connection with it. The lambda
        // refers to locals of the pass and must not be called after them.
        QObject context;
        // The signal has a return value. With a direct connection the emitter gets what the slot
        // returned, so this lambda plays the device's answer.
        QObject::connect(w.manager(), &DeviceManagerAbstract::sDeviceAvalible, &context,
                         [&] { return ++asked == row.answerAt; });
        QElapsedTimer elapsed;
        elapsed.start();
        w.autoStart();
        EXPECT_EQ(asked, row.asked) << row.name;
        EXPECT_EQ(power->isChecked(), row.on) << row.name;
        // The waits ran between the attempts, not after the last.
        // Coarse timers may fire up to 5 % early.
        EXPECT_GE(elapsed.elapsed(), (row.asked - 1) * vtrMainWindow::delays.autoStartRetry * 9 / 10) << row.name;
    }
    // Already on: nothing is asked.
    int asked = 0;
    QObject context;
    // This answer is yes from the first question on, so a start that did ask would be seen in the
    // count.
    QObject::connect(w.manager(), &DeviceManagerAbstract::sDeviceAvalible, &context, [&] { return ++asked > 0; });
    power->setChecked(true);
    w.autoStart();
    EXPECT_EQ(asked, 0);
}

TEST_F(MainWindowEventsTest, CloseWhileAutoStartWaitsEndsItsLoop)
{
    withDevice();
    vtrMainWindow& w = build();
    // With a minute between attempts, only the close can end the wait within the 20 seconds
    // allowed below.
    vtrMainWindow::delays.autoStartRetry = 60000;
    int asked = 0;
    QObject context;
    // The first question sets off the close 10 ms later, while autoStart() is still waiting. That
    // wait has to process events, or the timer would not fire.
    QObject::connect(w.manager(), &DeviceManagerAbstract::sDeviceAvalible, &context, [&] {
        if (++asked == 1)
            QTimer::singleShot(10, &w, [&w] { w.close(); });
        return false;
    });
    QElapsedTimer elapsed;
    elapsed.start();
    w.autoStart();
    EXPECT_LT(elapsed.elapsed(), 20000); // the close ended the wait for the next attempt
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(w.manager()->closing);
    EXPECT_FALSE(child<QPushButton>("ButtonPower")->isChecked());
}

// --- Close -----------------------------------------------------------------------------------

// What the close does, in its order, seen from outside: the radio's commands, the RPX state, the
// key control's shut-down, the options dialog closing and the application's quit.
TEST_F(MainWindowEventsTest, CloseRunsItsStepsInOrder)
{
    withDevice();
    vtrMainWindow& w = build();
    Manager* mgr = w.manager();
    QPushButton* power = child<QPushButton>("ButtonPower");
    power->setChecked(true);
    Korvane::RpxTrxState* rpx = RpxManager::instance()->trxState();
    ASSERT_TRUE(vtr::test::waitFor([rpx] { return rpx->isStart(); }));
    // The ticks are started so that the "ticks 0" in the log shows the close stopping them.
    HighResTimer::instance()->startTicks();
    QTabWidget* skimmerTabs = w.skimmerControl()->tabWidget;
    ASSERT_NE(skimmerTabs, nullptr);
    // Becomes null when the widget is deleted, so it can be asked safely at any point of the
    // close.
    QPointer<QTabWidget> skimmerWidget(skimmerTabs);
    const QString memoryFile = MemoryPanel::instance()->filePath();
    // With the old files gone, a file found later was written by this close.
    QFile::remove(memoryFile);
    QFile::remove(txEqualizerProfiles().filePath());
    QFile::remove(txProcProfiles().filePath());

    QStringList log;
    auto flag = [](bool b) { return QString::number(int(b)); };
    vtrCommand radio{false, false};
    // A second command object receives what the window sends and turns it into separate signals,
    // such as start and open. The log entries note the state of the program at that moment.
    QObject::connect(w.command(), &vtrCommand::sCommand, &radio, &vtrCommand::setCommand);
    QObject::connect(&radio, QOverload<bool>::of(&vtrCommand::sStart), &radio, [&](bool on) {
        log << "start " + flag(on) + " closing " + flag(mgr->closing) + " ticks " + flag(HighResTimer::instance()->isStarted())
                   + " memory " + flag(QFile::exists(memoryFile));
    });
    QObject::connect(&radio, QOverload<bool>::of(&vtrCommand::sOpen), &radio,
                     [&](bool on) { log << "open " + flag(on); });
    QObject::connect(rpx, &Korvane::RpxTrxState::stoped, &radio, [&] {
        log << "rpx stoped selector " + flag(w.deviceControl()->selector()->isEnabled());
    });
    QObject::connect(KeyControl::instance(), &KeyControl::shutDown, &radio, [&] {
        log << "shutDown iq " + flag(IqServer::instance()->isRunning()) + " audio "
                   + flag(AudioServer::instance()->isRunning());
    });
    // Sees the dialog's close event before the dialog itself does. Returning false passes the
    // event on, so the close goes its normal way.
    struct CloseWatch : QObject
    {
        std::function<void()> onClose;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Close)
                onClose();
            return false;
        }
    } watch;
    watch.onClose = [&] {
        log << "options close iq " + flag(IqServer::instance()->isRunning()) + " profiles "
                   + flag(QFile::exists(txEqualizerProfiles().filePath()) && QFile::exists(txProcProfiles().filePath()))
                   + " skimmer " + flag(skimmerWidget && skimmerWidget->parent() != nullptr);
    };
    w.optionsDialog()->installEventFilter(&watch);

    QEventLoop loop;
    // The close runs from inside the loop, because a quit before exec() would have no effect on
    // it. The quit ends the loop with 0; if it does not come, the timer below ends it with 1 after
    // five seconds.
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0) << "the close quits the event loop";

    // The RPX state's stop also switches the power button off, whose power-off sends the pair again.
    EXPECT_EQ(log, QStringList({"start 0 closing 1 ticks 0 memory 1", "open 0", "start 0 closing 1 ticks 0 memory 1",
                                "open 0", "rpx stoped selector 1", "shutDown iq 1 audio 1",
                                "options close iq 0 profiles 1 skimmer 1"}));
    EXPECT_FALSE(power->isChecked());
    // Objects given to deleteLater() wait for an event loop, and this one has ended. The call
    // carries out those deletions now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(skimmerWidget.isNull()) << "the skimmer page goes after the close";
    EXPECT_EQ(w.skimmerControl()->tabWidget, nullptr);
    EXPECT_TRUE(w.skimmerControl()->items.isEmpty()) << "the items went with their tabs";
    w.setSkimmerFreq(0, 7000000.0); // a receiver's late report reaches no deleted item
    EXPECT_FALSE(rpx->isStart());
    EXPECT_TRUE(mgr->closing);
}

// A launched program ends when asked; one that ignores the request is killed when the grace ends.
TEST_F(MainWindowEventsTest, CloseEndsLaunchedProgramsWithinTheGrace)
{
    withDevice();
    vtrMainWindow& w = build();
    Futures* futures = w.optionsDialog()->findChild<Futures*>(QStringLiteral("WidgetFutures"));
    ASSERT_NE(futures, nullptr);
    QProcess* polite = futures->processes.at(0);
    QProcess* stubborn = futures->processes.at(1);
    polite->start(QStringLiteral("sleep"), {QStringLiteral("30")});
    // The shell ignores SIGTERM and becomes the sleep, which keeps it ignored.
    const QString ready = vtr::test::freshDir(QStringLiteral("launcher")) + QStringLiteral("/ready");
    stubborn->start(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("trap '' TERM; touch '%1'; exec sleep 30").arg(ready)});
    ASSERT_TRUE(polite->waitForStarted(5000));
    ASSERT_TRUE(stubborn->waitForStarted(5000));
    ASSERT_TRUE(vtr::test::waitFor([&ready] { return QFile::exists(ready); }));
    // Kept now, because QProcess reports 0 as the id once the process has ended.
    const qint64 pids[] = {polite->processId(), stubborn->processId()};

    QElapsedTimer elapsed;
    elapsed.start();
    w.close();
    const qint64 took = elapsed.elapsed();

    EXPECT_EQ(polite->state(), QProcess::NotRunning);
    EXPECT_EQ(stubborn->state(), QProcess::NotRunning);
    // Signal 0 is not delivered; it only asks whether the process exists. An ended child that
    // nobody has waited for would still count as existing.
    for (qint64 pid : pids)
        EXPECT_NE(::kill(pid_t(pid), 0), 0) << pid << " is gone";
    EXPECT_GE(took, vtrMainWindow::delays.launcherGrace) << "the stubborn one had its grace";
    // Ten times the grace is 3 seconds, far less than the 30 seconds of the sleep.
    EXPECT_LT(took, 10 * vtrMainWindow::delays.launcherGrace) << "the stubborn one did not run out its sleep";
}

// A line-out WAV being recorded when the window closes is a whole file afterwards.
TEST_F(MainWindowEventsTest, CloseFinishesALineOutRecording)
{
    withDevice();
    vtrMainWindow& w = build();
    // The shared pointer keeps the channel alive past the close, so its state can still be
    // checked.
    std::shared_ptr<LineOutChannel> channel = LineOutManager::instance()->lineOutChannel(0);
    ASSERT_TRUE(channel && channel->options());
    const QString folder = vtr::test::freshDir(QStringLiteral("lineout"));
    channel->options()->ui.lePath->setText(folder);
    // Kept as recorded: a conversion after the close would replace the file being read.
    channel->options()->ui.chbConvertToMp3->setChecked(false);
    std::atomic<int> blocks{0};
    // Gives up to 200 blocks of a constant level, at least one millisecond apart, and then reports
    // that there is no more. The pause keeps the recording going long enough for the close to meet
    // it.
    channel->setSource([&blocks](std::vector<float>&, std::vector<float>& out, std::uint64_t, std::uint64_t) {
        if (blocks.load() >= 200)
            return false;
        std::fill(out.begin(), out.end(), 0.25f);
        ++blocks;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    });
    channel->openWave();
    ASSERT_TRUE(channel->isOpenedWave());
    // At 50 blocks there is data in the file and the source still has more to give.
    ASSERT_TRUE(vtr::test::waitFor([&] { return blocks.load() >= 50; }));

    w.close();
    EXPECT_FALSE(channel->isOpenedWave());
    // The source refers to the local counter, so it is dropped before a failing ASSERT below can
    // leave the test.
    channel->setSource(nullptr);
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.wav")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString path = folder + QLatin1Char('/') + files.first();
    auto soxi = [&path](const char* option) {
        QProcess process;
        process.start(QStringLiteral("soxi"), {QLatin1String(option), path});
        EXPECT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput().trimmed().toLongLong();
    };
    // The header the close wrote agrees with the data in the file.
    const qint64 samples = soxi("-s");
    const qint64 channels = soxi("-c");
    const qint64 bits = soxi("-b");
    EXPECT_EQ(soxi("-r"), 48000);
    EXPECT_GT(samples, 0);
    // A plain WAV header takes 44 bytes: 12 for RIFF, 24 for the format and 8 for the data chunk's
    // head. With 48000 samples, 2 channels and 16 bits, the file would be 192000 + 44 bytes long.
    EXPECT_EQ(QFileInfo(path).size() - 44, samples * channels * bits / 8);
}

// A connected RPX client sees the server go when the window closes.
TEST_F(MainWindowEventsTest, CloseEndsTheRpxServerForItsClients)
{
    withDevice();
    vtrMainWindow& w = build();
    RpxManager* server = RpxManager::instance();
    RpxSettings* page = server->settingsPage();
    ASSERT_NE(page, nullptr);
    auto* portBox = page->findChild<QSpinBox*>(QStringLiteral("sbPort"));
    auto* enable = page->findChild<QCheckBox*>(QStringLiteral("chbEnable"));
    ASSERT_TRUE(portBox && enable);
    quint16 port = 0;
    {
        // Listening on port 0 lets the system choose a free port. The probe closes at the end of
        // this block, which frees the port for the RPX server.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    // The port is set before the server is enabled, so that it starts on the free one.
    portBox->setValue(port);
    enable->setChecked(true);
    ASSERT_TRUE(server->isServerRunning());

    // The client lives on the window's thread: the server waits for its answers as long as the test
    // lasts, however long the window's work keeps it.
    Korvane::RpxControlItem::setSilenceTimeout(30 * 60 * 1000);
    // The timeout is static. The destructor restores it even when an ASSERT leaves the test early.
    struct Restore
    {
        ~Restore() { Korvane::RpxControlItem::setSilenceTimeout(Korvane::RpxControlItem::defaultSilenceTimeoutMs); }
    } restore;
    QWebSocket peer;
    QStringList texts;
    bool closed = false;
    QObject::connect(&peer, &QWebSocket::textMessageReceived, [&texts](const QString& t) { texts << t; });
    QObject::connect(&peer, &QWebSocket::disconnected, [&closed] { closed = true; });
    peer.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server->serverPort())));
    // Connected once the state burst has arrived.
    ASSERT_TRUE(vtr::test::waitFor([&] { return !texts.isEmpty() || closed; }, 20000));
    ASSERT_FALSE(closed);

    w.close();
    EXPECT_FALSE(enable->isChecked());
    EXPECT_FALSE(server->isServerRunning());
    // The server's own state is settled when close() returns, but the client learns of it through
    // its socket and needs the event loop to run.
    EXPECT_TRUE(vtr::test::waitFor([&closed] { return closed; })) << "the client saw the server go";
}
