// The main window's wiring to the CAT and panel plug-ins, the manager, the services and the RPX
// state, the power switched from outside and the initial state at the end of construction, with
// the recording plug-ins in the program folder.
#include "MainWindowFixture.h"

#include "CatAbstract.h"
#include "CatLoader.h"
#include "ConfigDirectory.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "KeyControl.h"
#include "Manager.h"
#include "ManagerLanguages.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RpxControlItem.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SettingsWorkingCopy.h"
#include "TestEnv.h"
#include "VelkorAbstract.h"
#include "VelkorLoader.h"
#include "VtrDockWidget.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QCheckBox>
#include <QDir>
#include <QPluginLoader>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QThread>
#include <QWebSocket>

#include <atomic>
#include <functional>
#include <thread>

using namespace mainwindowtest;

namespace {

Korvane::RpxTrxState* rpx() { return RpxManager::instance()->trxState(); }

// Loads the recording device of 'file' ahead of the window (the window's loader then gets the same
// instance) and gives it these preamplifier steps.
QObject* prepareDevice(const QString& file, const QStringList& preamps)
{
    QPluginLoader loader(file);
    QObject* device = loader.instance();
    EXPECT_NE(device, nullptr) << loader.errorString().toStdString();
    if (device) {
        EXPECT_TRUE(QMetaObject::invokeMethod(device, "setPreampNames", Q_ARG(QStringList, preamps)));
    }
    return device;
}

// The device's calls of one kind, e.g. "setPreamp".
QStringList callsOf(QObject* device, const char* name)
{
    QStringList out;
    for (const QString& line : loadertest::peekCalls(device))
        if (line == QLatin1String(name) || line.startsWith(QLatin1String(name) + QLatin1Char('(')))
            out << line;
    return out;
}

void send(QObject* plugin, const QVariantList& command)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(plugin, "send", Qt::DirectConnection, Q_ARG(QVariant, QVariant(command))));
}

} // namespace

class MainWindowWiringTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        saved = vtrMainWindow::delays;
        vtrMainWindow::delays.rpxStart = DelayMs;
        vtrMainWindow::delays.deviceUnlock = DelayMs;
        resetShared();
        SettingsWorkingCopy::resolve();
        SettingsWorkingCopy::removeFiles();
        QDir().mkpath(configDirectory());
        folder.recording("device", "RecordingDevice", "Device0");
        folder.recording("cat", "RecordingCat", "CatA");
        folder.recording("cat", "RecordingCat", "CatB");
        folder.recording("velkor", "RecordingPanel", "Panel0");
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        vtrMainWindow::delays = saved;
        resetShared();
    }
    // The singletons outlive the window: each test starts from their defaults.
    static void resetShared()
    {
        rpx()->stop();
        rpx()->setRxEnable(1, false);
        rpx()->setVolume(-10);
        KeyControl::instance()->setRx2Enable(false);
    }

    QPushButton* power() { return child<QPushButton>("ButtonPower"); }
    QPushButton* rx2() { return child<QPushButton>("ButtonRx2Enabled"); }
    QObject* device() { return window->deviceControl()->devices().first(); }

    static constexpr int DelayMs = 30;
    vtrMainWindow::Delays saved;
};

// Commands of the first CAT plug-in and of the panel reach the window and, through its command
// object, the radio; the second CAT plug-in reaches nothing.
TEST_F(MainWindowWiringTest, CatAndPanelCommandsReachTheWindowAndTheRadio)
{
    vtrMainWindow& w = build();
    ASSERT_EQ(w.catLoader()->plugins().size(), 2);
    ASSERT_EQ(w.velkorLoader()->plugins().size(), 1);
    QObject* catA = w.catLoader()->plugins().at(0);
    QObject* catB = w.catLoader()->plugins().at(1);
    QObject* panel = w.velkorLoader()->plugins().first();

    struct Row
    {
        const char* what;
        QObject* from;
        QVariantList command;
        bool power;       // ButtonPower afterwards
        const char* sent; // the command the window's command object sends on, or none
    };
    const Row rows[] = {
        {"second CAT: start", catB, {166, 0u, true}, false, nullptr},
        {"second CAT: transmit", catB, {6, 0u, 0u, false}, false, nullptr},
        {"CAT: start of transceiver 1", catA, {166, 1u, true}, false, nullptr},
        {"CAT: start", catA, {166, 0u, true}, true, nullptr},
        {"CAT: start again", catA, {166, 0u, true}, true, nullptr},
        {"CAT: transmit", catA, {6, 0u, 1u, false}, true, "6 0 1 0"},
        {"CAT: tune", catA, {7, 0u, 1u, false}, true, "7 0 1 0"},
        {"CAT: stop of transceiver 1", catA, {166, 1u, false}, true, nullptr},
        {"CAT: stop", catA, {166, 0u, false}, false, nullptr},
        {"panel: transmit", panel, {6, 0u, 2u, false}, false, "6 0 2 0"},
        {"panel: tune", panel, {7, 0u, 2u, false}, false, "7 0 2 0"},
        {"panel: keyer", panel, {94, 0u, 3u, true, false}, false, "94 0 3 1 0"},
        {"panel: power", panel, {124}, true, nullptr},
        {"panel: power again", panel, {124}, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QSignalSpy sent(w.command(), &vtrCommand::sCommand);
        send(row.from, row.command);
        EXPECT_EQ(power()->isChecked(), row.power);
        if (row.sent) {
            QStringList packed;
            for (const QList<QVariant>& args : sent)
                packed << loadertest::packed(args.at(0));
            EXPECT_EQ(packed.count(QLatin1String(row.sent)), 1) << packed.join(", ").toStdString();
        } else if (row.from == catB) {
            EXPECT_TRUE(sent.isEmpty());
        }
    }
    // The radio got the modes once each.
    EXPECT_EQ(callsOf(device(), "setTrxMode"), QStringList({"setTrxMode(0,1,0)", "setTrxMode(0,2,0)"}));
    EXPECT_TRUE(loadertest::peekCalls(catB).filter(QStringLiteral("setCommand")).isEmpty());

    // The same slots called directly.
    w.vtrStart(1, true);
    EXPECT_FALSE(power()->isChecked());
    w.vtrStart(0, true);
    EXPECT_TRUE(power()->isChecked());
    w.panelPower();
    EXPECT_FALSE(power()->isChecked());
}

// Wherever the power is switched, the paired CAT plug-in is told the new state once (its channels
// answer their clients' PS from it), and a CAT request that leaves the power as it was is answered
// with the state; the second CAT plug-in hears nothing.
TEST_F(MainWindowWiringTest, EveryPowerChangeReachesThePairedCatPlugin)
{
    vtrMainWindow& w = build();
    ASSERT_EQ(w.catLoader()->plugins().size(), 2);
    QObject* catA = w.catLoader()->plugins().at(0);
    QObject* catB = w.catLoader()->plugins().at(1);
    QObject* panel = w.velkorLoader()->plugins().first();
    struct Row
    {
        const char* what;
        std::function<void()> act;
        bool power; // ButtonPower afterwards, and what the plug-in is told
    };
    const Row rows[] = {
        {"button", [&] { power()->click(); }, true},
        {"the radio closed", [&] { w.command()->setCommand(QVariant(QVariantList{0, false})); }, false},
        {"RPX start", [] { rpx()->start(); }, true},
        {"RPX stop", [] { rpx()->stop(); }, false},
        {"panel", [&] { send(panel, {124}); }, true},
        {"CAT stop of transceiver 1", [&] { send(catA, {166, 1u, false}); }, true},
        {"CAT stop", [&] { send(catA, {166, 0u, false}); }, false},
    };
    loadertest::takeCalls(catA);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.act();
        EXPECT_EQ(power()->isChecked(), row.power);
        const QString told = QStringLiteral("setCommand([1 %1])").arg(int(row.power));
        EXPECT_EQ(loadertest::takeCalls(catA).filter(QStringLiteral("setCommand([1 ")), QStringList{told});
    }
    EXPECT_TRUE(loadertest::peekCalls(catB).filter(QStringLiteral("setCommand")).isEmpty());
}

// Services and the window's own controls: each signal has its effect once.
TEST_F(MainWindowWiringTest, ServicesAndControlsReachTheirPartners)
{
    vtrMainWindow& w = build();
    Manager* mgr = w.manager();

    QSignalSpy filter(mgr, &DeviceManagerAbstract::waterfallFilterChanged);
    QCheckBox* licker = w.optionsDialog()->panoramaOptions->ui->checkBoxchbWfLicker;
    licker->setChecked(!licker->isChecked());
    ASSERT_EQ(filter.size(), 1);
    EXPECT_EQ(filter.first().at(0).toBool(), licker->isChecked());

    QSignalSpy retranslated(mgr, &DeviceManagerAbstract::retranslate);
    emit ManagerLanguages::instance()->retranslate();
    EXPECT_EQ(retranslated.size(), 1);

    // The key control and the button follow each other.
    QSignalSpy rx2Toggled(rx2(), &QPushButton::toggled);
    emit KeyControl::instance()->rx2EnableChanged(true);
    EXPECT_TRUE(rx2()->isChecked());
    EXPECT_EQ(rx2Toggled.size(), 1);
    rx2()->setChecked(false);
    QSignalSpy keyRx2(KeyControl::instance(), qOverload<bool>(&KeyControl::rx2EnableChanged));
    rx2()->setChecked(true);
    ASSERT_EQ(keyRx2.size(), 1);
    EXPECT_TRUE(keyRx2.first().at(0).toBool());

    // The memory button shows and hides its dock.
    auto* memoryDock = child<VtrDockWidget>("DockMemory");
    QPushButton* memory = child<QPushButton>("ButtonMemory");
    for (bool on : {true, false, true}) {
        memory->setChecked(on);
        EXPECT_EQ(!memoryDock->isHidden(), on) << on;
    }
}

// The second receiver mirrored to the RPX state: only transceiver 1 moves the button, and the
// state's echo of the button's own change changes nothing.
TEST_F(MainWindowWiringTest, SecondReceiverFollowsTheRpxStateOfTransceiverOne)
{
    build();
    QSignalSpy toggled(rx2(), &QPushButton::toggled);

    emit rpx()->rxEnableChanged(0, true);
    EXPECT_FALSE(rx2()->isChecked());
    EXPECT_TRUE(toggled.isEmpty());

    QSignalSpy echo(rpx(), &Korvane::RpxTrxState::rxEnableChanged);
    rx2()->setChecked(true);
    EXPECT_TRUE(rpx()->rxEnable(1));
    EXPECT_EQ(echo.size(), 1);
    EXPECT_TRUE(rx2()->isChecked());
    EXPECT_EQ(toggled.size(), 1);

    rpx()->setRxEnable(1, false);
    EXPECT_FALSE(rx2()->isChecked());
    EXPECT_EQ(toggled.size(), 2);
}

// An RPX client's volume moves the slider; the slider's own moves reach the RPX state.
TEST_F(MainWindowWiringTest, VolumeFollowsTheRpxStateBothWays)
{
    build();
    auto* slider = child<QSlider>("SliderVolume");
    QSignalSpy moved(slider, &QSlider::valueChanged);
    rpx()->setVolume(-33);
    EXPECT_EQ(slider->value(), -33);
    EXPECT_EQ(moved.size(), 1);

    slider->setValue(-7);
    EXPECT_EQ(rpx()->volume(), -7);
    EXPECT_EQ(moved.size(), 2);
}

// The RPX state changes on the server's thread: the window acts on its own thread.
TEST_F(MainWindowWiringTest, RpxSignalsFromAnotherThreadActOnTheGuiThread)
{
    build();
    std::atomic<int> offThread{0};
    auto watch = [&](bool) {
        if (QThread::currentThread() != qApp->thread())
            ++offThread;
    };
    QObject::connect(power(), &QPushButton::toggled, power(), watch, Qt::DirectConnection);
    QObject::connect(rx2(), &QPushButton::toggled, rx2(), watch, Qt::DirectConnection);
    auto onServerThread = [](const std::function<void()>& f) { std::thread(f).join(); };

    onServerThread([] { rpx()->setRxEnable(1, true); });
    EXPECT_TRUE(vtr::test::waitFor([&] { return rx2()->isChecked(); }));

    onServerThread([] { rpx()->start(); });
    EXPECT_TRUE(vtr::test::waitFor([&] { return power()->isChecked(); }));

    onServerThread([] { rpx()->stop(); });
    EXPECT_TRUE(vtr::test::waitFor([&] { return !power()->isChecked(); }));
    EXPECT_EQ(offThread.load(), 0);
}

// A plug-in's notice for the operator (an outside rig lost, and back) shows in the status bar.
TEST_F(MainWindowWiringTest, ANoticeShowsInTheStatusBar)
{
    vtrMainWindow& w = build();
    auto* label = w.findChild<QLabel*>(QStringLiteral("LabelStatusNotice"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(w.findChild<QWidget*>(QStringLiteral("WidgetStatusBar"))->isAncestorOf(label));
    const QString text = QStringLiteral("OmniRig RX1: the rig is lost (not configured)");
    w.manager()->showStatusNotice(text);
    EXPECT_TRUE(vtr::test::waitFor([&] { return label->text() == text; }));
}

// The initial state at the end of construction: a preamplifier index only when one is checked.
TEST_F(MainWindowWiringTest, InitialStateSendsAPreampIndexOnlyWhenOneIsChecked)
{
    struct Case
    {
        QStringList preamps;
        QStringList expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{"-10dB", "0dB", "+10dB"}, {"setPreamp(0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preamps.join(QLatin1Char(' ')).toStdString());
        QObject* radio = prepareDevice(folder.folder("device") + "/Device0.so", c.preamps);
        ASSERT_NE(radio, nullptr);
        loadertest::takeCalls(radio);
        vtrMainWindow& w = build();
        ASSERT_EQ(w.preampActions().size(), c.preamps.size());
        const QStringList preamps = callsOf(device(), "setPreamp");
        if (c.expected.isEmpty())
            EXPECT_TRUE(preamps.isEmpty()) << preamps.join(' ').toStdString();
        else
            EXPECT_TRUE(preamps.contains(c.expected.first())) << preamps.join(' ').toStdString();
        // The rest of the initial state reached the radio all the same.
        EXPECT_FALSE(callsOf(device(), "setMute").isEmpty());
        EXPECT_FALSE(callsOf(device(), "setPA").isEmpty());
        dropWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// End to end: an RPX client's "start;" switches the radio on through the power button, "stop;"
// switches it off again; the server answers on its own thread.
TEST_F(MainWindowWiringTest, RpxClientStartsAndStopsTheRadio)
{
    vtrMainWindow& w = build();
    RpxManager* server = RpxManager::instance();
    // The client lives on the window's thread: the server waits for its answers as long as the test
    // lasts, however long the window's work keeps it.
    Korvane::RpxControlItem::setSilenceTimeout(30 * 60 * 1000);
    struct Restore
    {
        ~Restore() { Korvane::RpxControlItem::setSilenceTimeout(Korvane::RpxControlItem::defaultSilenceTimeoutMs); }
    } restore;
    server->onEnable(true, 0);
    ASSERT_TRUE(server->isServerRunning());
    QWebSocket peer;
    peer.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server->serverPort())));
    ASSERT_TRUE(vtr::test::waitFor([&] { return peer.state() == QAbstractSocket::ConnectedState; }, 20000));
    loadertest::takeCalls(device());

    peer.sendTextMessage(QStringLiteral("start;"));
    EXPECT_TRUE(vtr::test::waitFor([this] { return power()->isChecked(); }));
    EXPECT_TRUE(w.manager()->started());
    EXPECT_TRUE(callsOf(device(), "open").size() == 1 && callsOf(device(), "start").size() == 1)
        << loadertest::peekCalls(device()).join(' ').toStdString();

    peer.sendTextMessage(QStringLiteral("stop;"));
    EXPECT_TRUE(vtr::test::waitFor([this] { return !power()->isChecked(); }));
    EXPECT_FALSE(w.manager()->started());
    EXPECT_EQ(callsOf(device(), "stop").size(), 1);

    peer.close();
    server->onEnable(false, 0);
}
