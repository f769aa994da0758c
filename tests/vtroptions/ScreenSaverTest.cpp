// The screen-saver lock against a counting session service on a private bus, and without one.
#include "PanoramaOptions.h"

#include "AmateurRegion.h"
#include "TestEnv.h"
#include "PanoramaOptionsForm.h"
#include "vtrCommand.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// Serves both as the bus name to wait for and as the interface name in counts().
const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");

// Calls the slot by its name, so the spelling must match the slot exactly. The page lives in this
// thread, so the slot has finished when this returns. A failed ASSERT leaves only this helper, not
// the calling test.
void tick(PanoramaOptions& page)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&page, "getTimeotScreenSaver"));
}

// Starts a new service process for each test, so its counters begin at zero.
class ScreenSaverBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GoogleTest still runs TearDown() after this skip, which is why the state of the process
        // is checked there.
        if (qEnvironmentVariableIsEmpty("VTR_FAKE_SCREENSAVER"))
            GTEST_SKIP() << "runs on a private bus only (ctest: ScreenSaverBus.OnPrivateBus)";
        service.start(QStringLiteral("/usr/bin/python3"),
                      {QString::fromLocal8Bit(qgetenv("VTR_FAKE_SCREENSAVER"))});
        ASSERT_TRUE(service.waitForStarted(5000));
        // A started process has not necessarily claimed its name yet; a page ticking earlier would
        // find no service.
        ASSERT_TRUE(vtr::test::waitFor(
            [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(Service).value(); },
            10000));
    }

    void TearDown() override
    {
        if (service.state() != QProcess::NotRunning) {
            service.kill();
            // Waits for the end, so that the old process is gone before the next test starts its
            // own.
            service.waitForFinished(5000);
        }
    }

    // (Inhibit calls, UnInhibit calls, cookies held)
    QList<int> counts()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(Service, "/org/freedesktop/ScreenSaver",
                                                           Service, "Counts");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        QList<int> out;
        for (const QVariant& v : reply.arguments())
            out << v.toInt();
        return out;
    }

    QProcess service;
};

TEST_F(ScreenSaverBus, CheckedHoldsOneInhibitUncheckedReleasesAtTheNextTick)
{
    vtrCommand command;
    PanoramaOptions page(&command);
    // With the box unticked a tick must not call the service.
    tick(page);
    EXPECT_EQ(counts(), QList<int>({0, 0, 0}));

    page.ui->chbScreenSaver->setChecked(true);
    EXPECT_EQ(counts(), QList<int>({0, 0, 0})); // nothing before the tick
    // Three ticks lead to one Inhibit and one cookie: a held lock is not requested again.
    tick(page);
    tick(page);
    tick(page);
    EXPECT_EQ(counts(), QList<int>({1, 0, 1}));
    EXPECT_EQ(page.screenSaverLock().method(), ScreenSaverLock::Method::Session);

    page.ui->chbScreenSaver->setChecked(false);
    EXPECT_EQ(counts(), QList<int>({1, 0, 1}));
    tick(page);
    tick(page);
    EXPECT_EQ(counts(), QList<int>({1, 1, 0}));
    EXPECT_FALSE(page.screenSaverLock().isLocked());
}

TEST_F(ScreenSaverBus, DestroyingThePageReleasesTheLock)
{
    {
        vtrCommand command;
        PanoramaOptions page(&command);
        page.ui->chbScreenSaver->setChecked(true);
        tick(page);
        EXPECT_EQ(counts(), QList<int>({1, 0, 1}));
    }
    // No tick ran after the box was ticked and locked, so the UnInhibit comes from destroying the
    // page.
    EXPECT_EQ(counts(), QList<int>({1, 1, 0}));
}

TEST_F(ScreenSaverBus, TheTimerTicks)
{
    vtrCommand command;
    PanoramaOptions page(&command);
    page.ui->chbScreenSaver->setChecked(true);
    // A short period lets the page's own timer do what tick() does elsewhere. Further ticks may
    // pass before the count, which must still be one Inhibit.
    page.setScreenSaverPeriod(20);
    EXPECT_TRUE(vtr::test::waitFor([&] { return page.screenSaverLock().isLocked(); }, 5000));
    EXPECT_EQ(counts(), QList<int>({1, 0, 1}));
}

TEST(ScreenSaverNoBus, NoCrashAndOneLogLine)
{
    // The test process runs with the session bus disabled and the offscreen platform.
    std::ostringstream out;
    // Kept because the default logger is process-wide; the skip and the normal end both have to
    // restore it.
    auto previous = spdlog::default_logger();
    auto capture = std::make_shared<spdlog::logger>(
        "capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
    spdlog::set_default_logger(capture);
    {
        vtrCommand command;
        PanoramaOptions page(&command);
        page.ui->chbScreenSaver->setChecked(true);
        if (!qEnvironmentVariableIsEmpty("DISPLAY") || QDBusConnection::sessionBus().isConnected()) {
            spdlog::set_default_logger(previous);
            GTEST_SKIP() << "a bus or a display is present";
        }
        // Each tick tries to lock and fails, yet only one line may appear in the log.
        for (int i = 0; i < 3; ++i)
            tick(page);
        EXPECT_FALSE(page.screenSaverLock().isLocked());
        page.ui->chbScreenSaver->setChecked(false);
        tick(page);
    }
    // The page is already destroyed here, so anything its destructor logged is part of the counted
    // text.
    spdlog::set_default_logger(previous);
    const std::string text = out.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("Screen saver lock"), std::string::npos);
}

} // namespace
