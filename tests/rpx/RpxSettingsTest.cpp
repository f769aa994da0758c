/*
 * Tests the settings page through its widgets: ticks, values and clicks must reach the manager,
 * the shared state and the CW sender, and stored settings and state changes must come back to the
 * page. Manager and page outlive the single test, so a value left in a box is still there for the
 * next one; the fixture switches the server off after each test, and some tests put CW values back
 * themselves. Stored values go through an ini file in a directory made for the test.
 */
#include "CwStateMachine.h"
#include "RpxManager.h"
#include "RpxSettings.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextBrowser>

namespace {

// Holds plain pointers to the shared manager and its page and owns neither. A new fixture is built
// per test, but both objects and their values live on.
class RpxSettingsPage : public ::testing::Test
{
protected:
    RpxManager* manager = RpxManager::instance();
    RpxSettings* page = manager->settingsPage();

    // Finds a widget by type and object name; a miss is recorded as a failure with that name and
    // gives null.
    template <class T>
    T* child(const char* name)
    {
        auto* widget = page->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Runs after a failed ASSERT too, so a running server is not handed on to the next test.
    void TearDown() override
    {
        child<QCheckBox>("chbEnable")->setChecked(false);
        manager->onEnable(false, 0);
    }

    // Port 0 lets the system pick an unused port; the probe closes when it goes out of scope,
    // which leaves the number for the server to bind.
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
};

TEST_F(RpxSettingsPage, EnableStartsTheServerOnThePortBoxAndLocksThePort)
{
    ASSERT_NE(page, nullptr);
    auto* enable = child<QCheckBox>("chbEnable");
    auto* portBox = child<QSpinBox>("sbPort");
    const quint16 port = freePort();
    portBox->setValue(port);
    enable->setChecked(true);
    EXPECT_TRUE(manager->isServerRunning());
    EXPECT_EQ(manager->serverPort(), port);
    EXPECT_FALSE(portBox->isEnabled());
    EXPECT_FALSE(child<QLabel>("label")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("chbRemote")->isEnabled());
    enable->setChecked(false);
    EXPECT_FALSE(manager->isServerRunning());
    EXPECT_TRUE(portBox->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("chbRemote")->isEnabled());
}

TEST_F(RpxSettingsPage, TheLogKeepsPlainTextOnlyWhileTickedAndItsLastLines)
{
    auto* log = child<QCheckBox>("chbLog");
    auto* view = child<QTextBrowser>("tbLog");
    auto* clear = child<QPushButton>("pbClear");
    // isHidden() asks about the widget's own hidden state, so it works whether or not the page is
    // on screen; isVisible() would also need visible parents.
    EXPECT_TRUE(view->isHidden());
    EXPECT_TRUE(clear->isHidden());
    page->addLog(QStringLiteral("dropped;"));
    log->setChecked(true);
    EXPECT_FALSE(view->isHidden());
    EXPECT_FALSE(clear->isHidden());
    EXPECT_TRUE(view->toPlainText().isEmpty());
    // The tag must survive as typed: were the line taken as HTML, it would be missing from the
    // plain text.
    page->addLog(QStringLiteral("<img src=x>VFO:0,0,7074000;"));
    page->addLog(QStringLiteral("start;"));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("<img src=x>VFO:0,0,7074000;\nstart;"));
    // Adds 200 lines more than the log keeps, so the oldest, including the two above, fall out and
    // the block count stays at the limit.
    for (int i = 0; i < RpxSettings::logLines + 200; ++i)
        page->addLog(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(view->document()->blockCount(), RpxSettings::logLines);
    EXPECT_EQ(view->document()->lastBlock().text(), QStringLiteral("line %1").arg(RpxSettings::logLines + 199));
    clear->click();
    EXPECT_TRUE(view->toPlainText().isEmpty());
    log->setChecked(false);
    EXPECT_TRUE(view->isHidden());
}

TEST_F(RpxSettingsPage, StoredValuesAreReadWithTheirDefaults)
{
    const QString path = vtr::test::freshDir(QStringLiteral("rpxsettings")) + QStringLiteral("/options.ini");
    auto* portBox = child<QSpinBox>("sbPort");
    // Text, 70000, -5 and a missing key give the default 40001, while 0 is shown as 1 and 4555 is
    // taken as it is.
    const struct
    {
        QVariant stored;
        int shown;
    } ports[] = {{QStringLiteral("x"), 40001}, {70000, 40001}, {-5, 40001}, {0, 1}, {4555, 4555}, {QVariant(), 40001}};
    for (const auto& row : ports) {
        SCOPED_TRACE(row.stored.toString().toStdString());
        QSettings settings(path, QSettings::IniFormat);
        settings.clear();
        if (row.stored.isValid())
            settings.setValue(QStringLiteral("RPX/port"), row.stored);
        // No row expects 1234, so a box that readSettings() did not write would be noticed.
        portBox->setValue(1234);
        manager->readSettings(settings);
        EXPECT_EQ(portBox->value(), row.shown);
    }

    // CW values only when numeric.
    QSettings settings(path, QSettings::IniFormat);
    settings.clear();
    auto* wpm = child<QSpinBox>("sbCwWpm");
    auto* dot = child<QSpinBox>("sbCwDotLength");
    auto* dash = child<QSpinBox>("sbCwDashLength");
    wpm->setValue(30);
    dash->setValue(300);
    // Not a number, so the box keeps its 30, while dot and dash beside it are still read.
    settings.setValue(QStringLiteral("RPX/cw_macros_wpm"), QStringLiteral("fast"));
    settings.setValue(QStringLiteral("RPX/cw_macros_dot"), 120);
    settings.setValue(QStringLiteral("RPX/cw_macros_dash"), 350);
    manager->readSettings(settings);
    EXPECT_EQ(wpm->value(), 30);
    EXPECT_EQ(dot->value(), 120);
    EXPECT_EQ(dash->value(), 350);

    // Written back and read again.
    dot->setValue(90);
    manager->writeSettings(settings);
    EXPECT_EQ(settings.value(QStringLiteral("RPX/cw_macros_dot")).toInt(), 90);
    EXPECT_EQ(settings.value(QStringLiteral("RPX/enable")).toBool(), false);
    EXPECT_EQ(settings.value(QStringLiteral("RPX/remote")).toBool(), false);
    EXPECT_TRUE(settings.contains(QStringLiteral("RPX/allowed_origins")));
    dot->setValue(100);
    dash->setValue(300);
}

TEST_F(RpxSettingsPage, AStoredEnableTicksTheBoxAfterTheDelay)
{
    const QString path = vtr::test::freshDir(QStringLiteral("rpxenable")) + QStringLiteral("/options.ini");
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("RPX/enable"), true);
    settings.setValue(QStringLiteral("RPX/port"), freePort());
    // Set before readSettings() so that the stored enable takes effect after 200 ms instead of the
    // usual delay.
    manager->setEnableDelay(200);
    QElapsedTimer clock;
    clock.start();
    manager->readSettings(settings);
    EXPECT_FALSE(manager->isServerRunning());
    ASSERT_TRUE(vtr::test::waitFor([&] { return manager->isServerRunning(); }));
    EXPECT_GE(clock.elapsed(), 180); // coarse timers may fire up to 5 % early
    EXPECT_TRUE(child<QCheckBox>("chbEnable")->isChecked());
    manager->setEnableDelay(RpxManager::enableDelayMs);
}

TEST_F(RpxSettingsPage, CwValuesReachTheStateAndTheSenderAndComeBack)
{
    Korvane::RpxTrxState* state = manager->trxState();
    auto* wpm = child<QSpinBox>("sbCwWpm");
    auto* delay = child<QSpinBox>("sbCwDelayBefore");

    wpm->setValue(25);
    EXPECT_EQ(state->cwMakrosSpeed(), 25u);
    state->setCwMakrosSpeed(40);
    EXPECT_EQ(wpm->value(), 40);
    delay->setValue(200);
    EXPECT_EQ(state->cwMakrosDelay(), 200u);
    state->setCwMakrosDelay(300);
    EXPECT_EQ(delay->value(), 300);

    QSignalSpy speed(page, &RpxSettings::macrosSpeedChanged);
    // Steps move the box from 40 to 45 and then to 35 without the speed signal; setting the box
    // directly emits it once.
    page->setMacrosSpeedUp(5);
    EXPECT_EQ(wpm->value(), 45);
    page->setMacrosSpeedDown(10);
    EXPECT_EQ(wpm->value(), 35);
    EXPECT_EQ(speed.count(), 0);
    wpm->setValue(36);
    EXPECT_EQ(speed.count(), 1);

    const auto& sender = state->cwSender();
    ASSERT_TRUE(sender);
    child<QSpinBox>("sbCwDotLength")->setValue(120);
    child<QSpinBox>("sbCwDashLength")->setValue(400);
    child<QSpinBox>("sbCwDashDotPause")->setValue(80);
    child<QSpinBox>("sbCwPause")->setValue(250);
    EXPECT_EQ(sender->dotPercent(), 120u);
    EXPECT_EQ(sender->dashPercent(), 400u);
    EXPECT_EQ(sender->symbolPausePercent(), 80u);
    EXPECT_EQ(sender->charPausePercent(), 250u);

    state->setCwMakrosSpeed(30);
    state->setCwMakrosDelay(50);
}

} // namespace
