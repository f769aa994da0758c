// Outside programs against the whole program and the simulated radio's executable: a TS-480
// client (hamlib's rigctl, model 2028) on a socat pty pair into the Sorrelv1 port the program
// loaded from its folder, which sees the radio on and off as the program switches it; and a helper
// of the Features page that dies while it runs.
#include "CatLoader.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "Futures.h"
#include "KeepGlDriverLoaded.h"
#include "Panorama.h"
#include "PtyPair.h"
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

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <csignal>

using vtr::test::waitFor;

namespace {

constexpr double kCarrier = 7075000.0;

// The main window shown, with its GL views, against a radio of this run; false when it is not.
bool setUp(vtrMainWindow*& w, RadioProcess& radio)
{
    w = findMainWindow();
    if (!w || !QTest::qWaitForWindowExposed(w))
        return false;
    vtr::test::keepGlDriverLoaded();
    if (!radio.start(kCarrier, -80.0, -100.0))
        return false;
    auto* address = w->deviceControl()->findChild<QLineEdit*>("leSdrAddr");
    auto* port = w->deviceControl()->findChild<QSpinBox*>("sbPort");
    if (!address || !port)
        return false;
    address->setText(radio.address().toString());
    port->setValue(radio.port());
    return true;
}

// The RPX server switched on from its page on a free loopback port, and a client connected to it
// that keeps every text it receives. The client lives on the window's thread, which the window's
// work on a busy machine may keep from answering pings for long: the server waits for it meanwhile.
struct RpxClient
{
    RpxClient() { Korvane::RpxControlItem::setSilenceTimeout(30 * 60 * 1000); }
    ~RpxClient() { Korvane::RpxControlItem::setSilenceTimeout(Korvane::RpxControlItem::defaultSilenceTimeoutMs); }
    RpxClient(const RpxClient&) = delete;
    RpxClient& operator=(const RpxClient&) = delete;

    QWebSocket socket;
    QStringList texts;

    bool open()
    {
        RpxManager* server = RpxManager::instance();
        RpxSettings* page = server->settingsPage();
        auto* portBox = page ? page->findChild<QSpinBox*>(QStringLiteral("sbPort")) : nullptr;
        auto* enable = page ? page->findChild<QCheckBox*>(QStringLiteral("chbEnable")) : nullptr;
        if (!portBox || !enable)
            return false;
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return false;
            portBox->setValue(probe.serverPort());
        }
        enable->setChecked(true);
        if (!server->isServerRunning())
            return false;
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) { texts << t; });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server->serverPort())));
        return waitFor([&] { return !texts.isEmpty(); }, 5000);
    }
};

// The last code-06 command the radio answered for transmitter 0: 1 keyed, 0 receiving, -1 none.
int lastKey(RadioProcess& radio)
{
    const QList<RadioProcess::Command> commands = radio.commands();
    for (int i = commands.size() - 1; i >= 0; --i)
        if (commands[i].code == 0x06 && commands[i].address == 0)
            return int(commands[i].value);
    return -1;
}

// A TS-480 client on the client end of a pty pair whose other end is channel 0 of the program's
// Sorrelv1 port.
class CatClient
{
public:
    explicit CatClient(const QString& dir) : m_pty(dir) {}

    bool ok() const { return m_pty.ok(); }

    // The pty's other end typed into channel 0's "Port name" box, then "Enable CAT" ticked; or
    // "Enable CAT" cleared.
    bool enableChannel(vtrMainWindow* w, bool on = true)
    {
        auto* tabs = w->catLoader()->findChild<QTabWidget*>();
        QWidget* page = tabs && tabs->count() > 0 ? tabs->widget(0) : nullptr;
        auto* name = page ? page->findChild<QComboBox*>(QStringLiteral("cbPortName")) : nullptr;
        auto* enable = page ? page->findChild<QCheckBox*>(QStringLiteral("chbEnable")) : nullptr;
        if (!name || !name->lineEdit() || !enable)
            return false;
        if (!on) {
            enable->setChecked(false);
            return !enable->isChecked();
        }
        name->lineEdit()->clear();
        QTest::keyClicks(name->lineEdit(), m_pty.channel);
        QTest::keyClick(name->lineEdit(), Qt::Key_Return);
        if (name->currentText() != m_pty.channel)
            return false;
        enable->setChecked(true);
        return enable->isChecked();
    }

    // One rigctl run; what it printed on standard output (its errors after a "!" line).
    QString rigctl(const QStringList& commands)
    {
        QProcess process;
        process.start(QStringLiteral("rigctl"),
                      QStringList{"-m", "2028", "-r", m_pty.client, "-s", "9600"} + commands);
        if (!process.waitForStarted(5000))
            return QStringLiteral("! not started");
        waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000);
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        const QString out = QString::fromLatin1(process.readAllStandardOutput()).trimmed();
        const QString err = QString::fromLatin1(process.readAllStandardError()).trimmed();
        return err.isEmpty() ? out : out + QStringLiteral("\n!") + err;
    }

    // The rig's answer to a raw "PS;" (rigctl sends nothing to a rig it takes for switched off).
    std::string power()
    {
        cattest::Client client(m_pty.client);
        return client.isOpen() ? client.ask("PS;").toStdString() : std::string("not open");
    }

private:
    cattest::PtyPair m_pty;
};

bool haveCatPeers()
{
    return !QStandardPaths::findExecutable(QStringLiteral("rigctl")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty();
}

} // namespace

// Switched on by the power button, the TS-480 port says the radio runs: the client tunes, reads
// back, reads the mode and keys the radio; switched off, by the button, or after an RPX client's
// "start;" by the radio's lost stream, the port says so. While it is off, the RPX client keys and
// tunes nothing either.
TEST(EndToEnd, CatPortFollowsThePower)
{
    ASSERT_TRUE(haveCatPeers()) << "rigctl or socat missing (scripts/setup.sh installs them)";
    vtrMainWindow* w = nullptr;
    RadioProcess radio;
    ASSERT_TRUE(setUp(w, radio)) << radio.output().toStdString();
    DeviceAbstract* device = w->deviceControl()->selected();
    ASSERT_NE(device, nullptr);
    auto* power = w->findChild<QPushButton*>("ButtonPower");
    ASSERT_NE(power, nullptr);

    CatClient cat(vtr::test::freshDir(QStringLiteral("cat-port")));
    ASSERT_TRUE(cat.ok());
    ASSERT_TRUE(cat.enableChannel(w));
    EXPECT_EQ(cat.power(), "PS0;");

    QTest::mouseClick(power, Qt::LeftButton);
    ASSERT_TRUE(power->isChecked());
    ASSERT_TRUE(waitFor([&] { return device->isStart(); }, 20000)) << radio.output().toStdString();
    EXPECT_EQ(cat.power(), "PS1;");
    // The channel switched off and on again while the radio runs.
    ASSERT_TRUE(cat.enableChannel(w, false));
    ASSERT_TRUE(cat.enableChannel(w, true));
    EXPECT_EQ(cat.power(), "PS1;");

    {
        SCOPED_TRACE("the client tunes and reads back");
        EXPECT_EQ(cat.rigctl({"F", "7074000"}).toStdString(), "");
        EXPECT_EQ(cat.rigctl({"f"}).toStdString(), "7074000");
        vtrReceiverWindow* rx = findReceiverWindow(w, 0);
        ASSERT_NE(rx, nullptr);
        auto* pan = rx->findChild<Panorama*>();
        ASSERT_NE(pan, nullptr);
        EXPECT_TRUE(waitFor([&] { return pan->centerFreq() + pan->vfoA.pos * 0.1 == 7074000.0; }, 5000))
            << pan->centerFreq() + pan->vfoA.pos * 0.1;
        EXPECT_EQ(cat.rigctl({"M", "USB", "0"}).toStdString(), "");
        EXPECT_EQ(cat.rigctl({"m"}).section(QLatin1Char('\n'), 0, 0).toStdString(), "USB");
    }
    {
        SCOPED_TRACE("the client keys the radio and releases it");
        EXPECT_EQ(cat.rigctl({"T", "1"}).toStdString(), "");
        EXPECT_TRUE(waitFor([&] { return lastKey(radio) == 1; }, 10000)) << radio.output().toStdString();
        EXPECT_EQ(cat.rigctl({"T", "0"}).toStdString(), "");
        EXPECT_TRUE(waitFor([&] { return lastKey(radio) == 0; }, 10000)) << radio.output().toStdString();
    }

    QTest::mouseClick(power, Qt::LeftButton);
    ASSERT_FALSE(power->isChecked());
    EXPECT_EQ(cat.power(), "PS0;");
    EXPECT_EQ(cat.rigctl({"f"}).toStdString(), "") << "read from a rig switched off";

    {
        SCOPED_TRACE("on by an RPX client, off by the lost stream");
        RpxClient rpx;
        ASSERT_TRUE(rpx.open());
        // The radio off: transmit and tune requests are answered with the state, nothing keys.
        ASSERT_TRUE(waitFor([&] { return rpx.texts.contains(QStringLiteral("tune:0,false;")); }, 5000));
        rpx.texts.clear();
        const int commands = radio.commands().size();
        rpx.socket.sendTextMessage(QStringLiteral("tx_enable:0,true;trx:0,true;tune:0,true;"));
        EXPECT_TRUE(waitFor([&] { return rpx.texts.contains(QStringLiteral("trx:0,false;"))
                                         && rpx.texts.contains(QStringLiteral("tune:0,false;")); }, 5000))
            << rpx.texts.join(' ').toStdString();
        QTest::qWait(300);
        EXPECT_FALSE(rpx.texts.contains(QStringLiteral("trx:0,true;")) || rpx.texts.contains(QStringLiteral("tune:0,true;")))
            << rpx.texts.join(' ').toStdString();
        vtrReceiverWindow* rx = findReceiverWindow(w, 0);
        ASSERT_NE(rx, nullptr);
        EXPECT_FALSE(rx->findChild<QPushButton*>("ButtonMox")->isChecked());
        EXPECT_FALSE(rx->findChild<QPushButton*>("ButtonTone")->isChecked());
        EXPECT_EQ(radio.commands().size(), commands) << "sent to a radio switched off";

        rpx.socket.sendTextMessage(QStringLiteral("start;"));
        ASSERT_TRUE(waitFor([&] { return power->isChecked() && device->isStart(); }, 20000));
        EXPECT_EQ(cat.power(), "PS1;");
        radio.stop();
        EXPECT_TRUE(waitFor([&] { return !power->isChecked(); }, 30000));
        EXPECT_EQ(cat.power(), "PS0;");
        rpx.socket.close();
    }
    vtr::test::scriptedPrompts().clear();
}

// A helper of the Features page killed while it runs, with the radio keyed by an RPX client: the
// program is told once, answers the client within a second and puts the radio back to receive.
TEST(EndToEnd, HelperKilledWhileRunningLeavesTheProgramAnswering)
{
    vtrMainWindow* w = nullptr;
    RadioProcess radio;
    ASSERT_TRUE(setUp(w, radio)) << radio.output().toStdString();
    vtr::test::scriptedPrompts().clear();
    auto* features = w->optionsDialog()->findChild<Futures*>(QStringLiteral("WidgetFutures"));
    ASSERT_NE(features, nullptr);
    QCheckBox* enable = features->enableBoxes.value(0);
    ASSERT_NE(enable, nullptr);
    features->pathLabels[0]->setText(QStringLiteral("/bin/sleep"));
    features->argumentFields[0]->setText(QStringLiteral("600"));
    enable->setChecked(true);
    QProcess* helper = features->processes[0];
    ASSERT_EQ(helper->state(), QProcess::Running);

    RpxClient rpx;
    ASSERT_TRUE(rpx.open());
    rpx.socket.sendTextMessage(QStringLiteral("start;"));
    auto* power = w->findChild<QPushButton*>("ButtonPower");
    ASSERT_TRUE(waitFor([&] { return power->isChecked() && w->deviceControl()->selected()->isStart(); }, 20000));
    ASSERT_TRUE(waitFor([&] { return rpx.texts.contains(QStringLiteral("tx_enable:0,true;")); }, 10000))
        << "the radio's transmit permission";
    rpx.socket.sendTextMessage(QStringLiteral("trx:0,true;"));
    ASSERT_TRUE(waitFor([&] { return lastKey(radio) == 1; }, 10000)) << radio.output().toStdString();

    ::kill(pid_t(helper->processId()), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return !enable->isChecked(); }, 5000));
    // A program frozen by the dead helper would never answer.
    rpx.texts.clear();
    rpx.socket.sendTextMessage(QStringLiteral("trx:0,false;"));
    ASSERT_TRUE(waitFor([&] { return rpx.texts.contains(QStringLiteral("trx:0,false;")); }, 10000));
    EXPECT_TRUE(waitFor([&] { return lastKey(radio) == 0; }, 5000)) << radio.output().toStdString();

    int notices = 0;
    for (const auto& asked : vtr::test::scriptedPrompts().asked())
        notices += asked.dialog == vtr::test::ScriptedPrompts::Dialog::Notice
            && asked.text == QLatin1String("The program /bin/sleep stopped unexpectedly.");
    EXPECT_EQ(notices, 1);

    rpx.socket.sendTextMessage(QStringLiteral("stop;"));
    EXPECT_TRUE(waitFor([&] { return !power->isChecked(); }, 10000));
    rpx.socket.close();
    vtr::test::scriptedPrompts().clear();
}
