/*
 * Checks when the HID device notifier watches, what it logs and on which thread its notices
 * arrive. The tests pass it the path of a control file in a temporary directory, so the file's
 * presence decides the outcome and not the machine's own udev. The last test uses the process-wide
 * functions and requires that nothing earlier in the process has created the shared notifier.
 */
#include "HidNotifier.h"

#include "LogCapture.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

using vtr::HidDeviceNotifier;
using vtr::test::LogCapture;

TEST(HidNotifier, WithoutUdevSaysSoOnceAndStaysSilent)
{
    QTemporaryDir dir;
    // Capturing starts before the notifier exists, so a line logged by its constructor is counted.
    LogCapture log;
    HidDeviceNotifier notifier(dir.filePath("control"));
    QSignalSpy changed(&notifier, &HidDeviceNotifier::devicesChanged);
    // Gives a queued notice the chance to arrive before the spy is expected to be empty.
    QCoreApplication::processEvents();
    EXPECT_FALSE(notifier.isWatching());
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(log.lines(), 1) << log.out.str();
    EXPECT_NE(log.out.str().find("udev"), std::string::npos);
}

TEST(HidNotifier, WithUdevWatchesWithoutALogLine)
{
    QTemporaryDir dir;
    // The temporary stream creates the file and closes it within this statement, before the
    // notifier looks for it.
    std::ofstream(dir.filePath("control").toStdString()) << "";
    LogCapture log;
    HidDeviceNotifier notifier(dir.filePath("control"));
    EXPECT_TRUE(notifier.isWatching());
    EXPECT_EQ(log.lines(), 0) << log.out.str();
}

TEST(HidNotifier, RaisedNoticesArriveOnTheNotifiersThread)
{
    QTemporaryDir dir;
    HidDeviceNotifier notifier(dir.filePath("control"));
    QList<QThread*> threads;
    // A direct connection runs the lambda on whichever thread emits, so the list shows where the
    // signal was really raised; a queued one would hide that.
    QObject::connect(&notifier, &HidDeviceNotifier::devicesChanged, &notifier,
                     [&] { threads << QThread::currentThread(); }, Qt::DirectConnection);

    notifier.raise();
    EXPECT_EQ(threads, QList<QThread*>{QThread::currentThread()}); // at once on its own thread

    // After join() the call has returned, yet this thread has not run its event loop, so the
    // second notice must still be pending.
    std::thread([&] { notifier.raise(); }).join();
    EXPECT_EQ(threads.size(), 1); // from elsewhere: queued
    ASSERT_TRUE(vtr::test::waitFor([&] { return threads.size() == 2; }, 10000));
    EXPECT_EQ(threads.last(), QThread::currentThread());
}

TEST(HidNotifier, OneProcessWideNotifierOwnedByTheApplication)
{
    HidDeviceNotifier* first = nullptr;
    // Has to come before the first call on the application's thread; once the notifier exists,
    // other threads receive it too, as checked further down.
    std::thread([&] { first = vtr::hidDeviceNotifier(); }).join();
    EXPECT_EQ(first, nullptr); // not made off the application's thread

    vtr::raiseHidDevicesChanged(); // none yet: nothing to do
    HidDeviceNotifier* notifier = vtr::hidDeviceNotifier();
    ASSERT_NE(notifier, nullptr);
    EXPECT_EQ(notifier->parent(), QCoreApplication::instance());
    EXPECT_EQ(vtr::hidDeviceNotifier(), notifier);
    HidDeviceNotifier* again = nullptr;
    std::thread([&] { again = vtr::hidDeviceNotifier(); }).join();
    EXPECT_EQ(again, notifier);

    QSignalSpy changed(notifier, &HidDeviceNotifier::devicesChanged);
    vtr::raiseHidDevicesChanged();
    // Raised on the notifier's own thread, the signal arrives before the call returns, so no event
    // processing is needed.
    EXPECT_EQ(changed.size(), 1);
}
