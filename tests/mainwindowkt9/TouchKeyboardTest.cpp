// The touch-keyboard function against a counting keyboard service on a private session bus.
#include "MainWindowKT9.h"

#include "Manager.h"
#include "RpxTrxState.h"
#include "ScriptedPrompts.h"
#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString service = QStringLiteral("org.onboard.Onboard");

// Blocks for up to five seconds to ask the service for its own count. A reply without arguments
// gives -1, which cannot be mistaken for a real count.
int toggles()
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, "/org/onboard/Onboard/Keyboard",
                                                       "org.onboard.Onboard.Keyboard", "Count");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.arguments().value(0, -1).toInt();
}

} // namespace

TEST(TouchKeyboardBus, OneToggleVisiblePerPress)
{
    if (qEnvironmentVariableIsEmpty("VTR_FAKE_ONBOARD"))
        GTEST_SKIP() << "runs on a private bus only (ctest: TouchKeyboardBus.OnPrivateBus)";
    QProcess keyboard;
    keyboard.start(QStringLiteral("/usr/bin/python3"),
                   {QString::fromLocal8Bit(qgetenv("VTR_FAKE_ONBOARD"))});
    ASSERT_TRUE(keyboard.waitForStarted(5000));
    // The script having started does not mean that its name is on the bus yet, and a press before
    // that would find no service.
    ASSERT_TRUE(vtr::test::waitFor(
        [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value(); },
        10000));

    Manager manager;
    manager.setTranceivers(2);
    Korvane::RpxTrxState rpx(false);
    MainWindowKT9 window(&manager, nullptr, nullptr, nullptr, &rpx);
    window.doFunction(0, MainWindowKT9::KEYBOARD);
    // Three presses and three releases must give a count of 3, not 6, so a release must not toggle
    // the keyboard again.
    for (int press = 0; press < 3; ++press) {
        window.setFunctionFromKt9Panel(0, true);
        window.setFunctionFromKt9Panel(0, false);
    }
    EXPECT_EQ(toggles(), 3);
    EXPECT_TRUE(vtr::test::scriptedPrompts().asked().empty());

    // The name leaves the bus a little after the process ends, so the test waits for both before
    // it presses again.
    keyboard.kill();
    keyboard.waitForFinished(5000);
    ASSERT_TRUE(vtr::test::waitFor(
        [] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value(); },
        10000));
    window.setFunctionFromKt9Panel(0, true); // the service is gone: one warning
    // ASSERT stops the test here when the list is empty, because the next check reads element 0.
    ASSERT_EQ(vtr::test::scriptedPrompts().asked().size(), 1u);
    EXPECT_EQ(vtr::test::scriptedPrompts().asked()[0].text,
              QStringLiteral("The touch keyboard is not available!"));
}
