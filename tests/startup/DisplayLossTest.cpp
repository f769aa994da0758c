// Qt's report of a broken X connection, in child processes: the program's own end runs on the GUI
// thread with every event loop stopped, and the process ends with 0 in place of Qt's exit(1).
#include "DisplayLoss.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

const char* const kFromEvents = "The X11 connection broke (error 1). Did the X11 server die?";
const char* const kFromXlib = "The X11 connection broke: I/O error (code 1)";

// An event loop started now: -1 when it returned at once, without looking at any event.
int nestedLoop()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(5); });
    return loop.exec();
}

} // namespace

TEST(DisplayLossDeathTest, EitherReportEndsThroughTheProgramsEndWithZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* report : {kFromEvents, kFromXlib}) {
        SCOPED_TRACE(report);
        EXPECT_EXIT(
            {
                vtr::DisplayLoss loss;
                loss.setEnd([] {
                    std::fprintf(stderr, "end on the GUI thread %d, loop %d\n",
                                 int(QThread::currentThread() == qApp->thread()), nestedLoop());
                });
                qWarning("%s", report);
                std::fprintf(stderr, "Qt's own exit would follow\n");
                std::_Exit(1);
            },
            ::testing::ExitedWithCode(0), "end on the GUI thread 1, loop -1\n$");
    }
}

// Other warnings pass on; the report on another thread parks that thread, and the program goes on
// until its GUI thread meets the broken connection too. An end that reaches the display again
// ends the process with 1.
TEST(DisplayLossDeathTest, OnlyTheGuiThreadsReportEndsAndOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vtr::DisplayLoss loss;
            loss.setEnd([] { std::fprintf(stderr, "end\n"); });
            qWarning("The X11 connection is fine");
            std::thread([] { qWarning("%s", kFromEvents); }).detach();
            QThread::msleep(200);
            std::fprintf(stderr, "still running\n");
            qWarning("%s", kFromEvents);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "still running\n.*end\n$");
    EXPECT_EXIT(
        {
            vtr::DisplayLoss loss;
            // As Qt does when the end draws: its report, then exit(1).
            loss.setEnd([] {
                qWarning("%s", kFromXlib);
                std::exit(1);
            });
            qWarning("%s", kFromEvents);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1), "reached again");
}
