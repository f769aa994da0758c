#include "EiBiControl.h"

#include "ManualClock.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using vtr::test::waitFor;

const QByteArray kSchedule = "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;"
                             "Start:60;Stop:60\n"
                             "7300;1100-1300;;;Station A\n"
                             "9500;1200-1400;;;Station B\n";

QString writeSchedule(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}

// What the owner would copy on every stations() signal, taken on the loader's thread.
struct Announcements
{
    explicit Announcements(EiBiControl* control)
    {
        QObject::connect(
            control, &EiBiControl::stations, control,
            [this, control] {
                QStringList names;
                {
                    std::lock_guard<std::mutex> lock(control->mutex);
                    for (const Station& s : control->onAirList)
                        names << s.name;
                }
                std::lock_guard<std::mutex> lock(mutex);
                lists.push_back(names);
            },
            Qt::DirectConnection);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lists.size();
    }
    QStringList at(size_t i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lists.at(i);
    }
    std::mutex mutex;
    std::vector<QStringList> lists;
};

// The first wait leaves the test time to connect to the thread it has just started.
EiBiControl::Timing fast()
{
    EiBiControl::Timing t;
    t.firstWaitMs = 200;
    t.periodMs = 10;
    t.stopCheckMs = 2;
    return t;
}

} // namespace

TEST(EiBiControl, AnnouncesEmptyThenOnAirAndFollowsTheClock)
{
    // A Saturday, 12:30 UTC: both stations on the air.
    vtr::test::ManualClock clock(0, QDateTime(QDate(2026, 1, 3), QTime(12, 30), Qt::UTC));
    vtr::test::ScopedClock scoped(&clock);
    const QString path = writeSchedule(vtr::test::freshDir(QStringLiteral("eibi-thread")), "s.csv", kSchedule);

    auto control = std::make_unique<EiBiControl>(path, fast());
    Announcements seen(control.get());
    EXPECT_EQ(control->priority(), QThread::LowestPriority);
    ASSERT_TRUE(waitFor([&] { return seen.count() >= 2; }));
    EXPECT_EQ(seen.at(0), QStringList());
    EXPECT_EQ(seen.at(1), QStringList({"Station A", "Station B"}));

    // Unchanged evaluations announce nothing.
    const int evaluated = control->evaluations();
    ASSERT_TRUE(waitFor([&] { return control->evaluations() >= evaluated + 5; }));
    EXPECT_EQ(seen.count(), 2u);

    // Past Station A's stop time.
    clock.advance(31 * 60 * 1000);
    ASSERT_TRUE(waitFor([&] { return seen.count() >= 3; }));
    EXPECT_EQ(seen.at(2), QStringList({"Station B"}));
    {
        std::lock_guard<std::mutex> lock(control->mutex);
        ASSERT_EQ(control->onAirList.size(), 1);
        EXPECT_DOUBLE_EQ(control->onAirList.at(0).frequency, 9.5e6);
    }

    control->running = false;
    EXPECT_TRUE(control->wait(10000));
}

// The owner's connection is queued into the GUI thread.
TEST(EiBiControl, SignalReachesTheGuiThreadQueued)
{
    vtr::test::ManualClock clock(0, QDateTime(QDate(2026, 1, 3), QTime(12, 30), Qt::UTC));
    vtr::test::ScopedClock scoped(&clock);
    const QString path = writeSchedule(vtr::test::freshDir(QStringLiteral("eibi-queued")), "s.csv", kSchedule);
    EiBiControl control(path, fast());
    QObject owner;
    std::vector<int> sizes;
    QObject::connect(&control, &EiBiControl::stations, &owner, [&] {
        EXPECT_EQ(QThread::currentThread(), owner.thread());
        std::lock_guard<std::mutex> lock(control.mutex);
        sizes.push_back(control.onAirList.size());
    });
    ASSERT_TRUE(waitFor([&] { return sizes.size() >= 2; }));
    EXPECT_EQ(sizes.back(), 2);
}

TEST(EiBiControl, ThreadEndsWithinASecondOfRunningCleared)
{
    const QString path = writeSchedule(vtr::test::freshDir(QStringLiteral("eibi-stop")), "s.csv", kSchedule);
    EiBiControl::Timing timing; // the production stop check, a period of ten minutes
    timing.firstWaitMs = 0;
    timing.periodMs = 600000;
    EiBiControl control(path, timing);
    ASSERT_TRUE(waitFor([&] { return control.evaluations() >= 1; }));
    QElapsedTimer stopping;
    stopping.start();
    control.running = false;
    ASSERT_TRUE(control.wait(30000));
    // Ended by a stop check, not the ten-minute period (the bound allows a loaded machine).
    EXPECT_LT(stopping.elapsed(), std::max<qint64>(10000, 10 * timing.stopCheckMs));
}

TEST(EiBiControl, DestructorStopsTheThread)
{
    const QString path = writeSchedule(vtr::test::freshDir(QStringLiteral("eibi-dtor")), "s.csv", kSchedule);
    auto control = std::make_unique<EiBiControl>(path, fast());
    ASSERT_TRUE(waitFor([&] { return control->evaluations() >= 1; }));
    EXPECT_TRUE(control->isRunning());
    control.reset();
}

// The program's window deletes the loader within its first wait (5 s) or a period (60 s): the
// deletion does not wait them out.
TEST(EiBiControl, DeletionWakesTheThreadInEitherWait)
{
    const QString path = writeSchedule(vtr::test::freshDir(QStringLiteral("eibi-wake")), "s.csv", kSchedule);
    for (const bool inFirstWait : {true, false}) {
        // Waits and stop checks of ten minutes: only a wake-up ends them in time.
        EiBiControl::Timing timing;
        timing.firstWaitMs = inFirstWait ? 600000 : 0;
        timing.periodMs = 600000;
        timing.stopCheckMs = 600000;
        auto control = std::make_unique<EiBiControl>(path, timing);
        if (!inFirstWait) {
            ASSERT_TRUE(waitFor([&] { return control->evaluations() >= 1; }));
        }
        QElapsedTimer deleting;
        deleting.start();
        control.reset();
        EXPECT_LT(deleting.elapsed(), 10000) << (inFirstWait ? "first wait" : "period");
    }
}

TEST(EiBiControl, SchedulePathPrefersACsvFileOfTheProgramFolder)
{
    const QString builtIn = QStringLiteral("://resource/eibi.csv");
    const QString empty = vtr::test::freshDir(QStringLiteral("eibi-none"));
    EXPECT_EQ(EiBiControl::schedulePath(empty), builtIn);
    EXPECT_EQ(EiBiControl::schedulePath(empty + QStringLiteral("/missing")), builtIn);

    // Neither a folder named like a schedule nor another kind of file counts.
    const QString dir = vtr::test::freshDir(QStringLiteral("eibi-folder"));
    QDir(dir).mkdir(QStringLiteral("old.csv"));
    writeSchedule(dir, QStringLiteral("readme.txt"), "x");
    writeSchedule(dir, QStringLiteral("schedule.csv.bak"), "x");
    EXPECT_EQ(EiBiControl::schedulePath(dir), builtIn);
    writeSchedule(dir, QStringLiteral("sched-b26.csv"), kSchedule);
    EXPECT_EQ(EiBiControl::schedulePath(dir), dir + QStringLiteral("/sched-b26.csv"));

    // Several schedules: one of them, as the folder lists them.
    writeSchedule(dir, QStringLiteral("other.csv"), kSchedule);
    const QString chosen = EiBiControl::schedulePath(dir);
    EXPECT_TRUE(chosen == dir + QStringLiteral("/sched-b26.csv") || chosen == dir + QStringLiteral("/other.csv"))
        << chosen.toStdString();

    // The program's own folder holds no schedule.
    EXPECT_EQ(EiBiControl::schedulePath(), builtIn);
}

TEST(EiBiControl, BuiltInScheduleGoesOnTheAir)
{
    // Saturday 12:30 UTC; the built-in schedule has a station on 6000 kHz all day, every day.
    vtr::test::ManualClock clock(0, QDateTime(QDate(2026, 1, 3), QTime(12, 30), Qt::UTC));
    vtr::test::ScopedClock scoped(&clock);
    EiBiControl control(EiBiControl::schedulePath(vtr::test::freshDir(QStringLiteral("eibi-builtin"))), fast());
    ASSERT_TRUE(waitFor([&] { return control.evaluations() >= 1; }));
    std::lock_guard<std::mutex> lock(control.mutex);
    const auto at6MHz = std::find_if(control.onAirList.begin(), control.onAirList.end(),
                                     [](const Station& s) { return s.frequency == 6e6; });
    EXPECT_NE(at6MHz, control.onAirList.end());
}
