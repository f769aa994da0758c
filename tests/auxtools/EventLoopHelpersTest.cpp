/*
 * Checks two helpers that work with the GUI event loop: a wait that keeps the thread's events
 * running, and a combo box refresh that must leave the box as it was. The wait is measured with a
 * monotonic clock and probed with a queued call and a timer. The refresh is compared entry by
 * entry, along with the signals it lets out.
 */
#include "EventLoopHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPixmap>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

TEST(EventLoopWait, WaitsAtLeastTheTimeGivenAndAtLeastOneMillisecond)
{
    struct Case
    {
        int ms;
        qint64 atLeast;
        qint64 below; // the wait ends; a busy machine may stretch it
    } cases[] = {{0, 1, 10000}, {-5, 1, 10000}, {1, 1, 10000}, {100, 100, 10000}};
    // Zero and -5 must still wait one millisecond, like 1 itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        QElapsedTimer clock;
        clock.start();
        waitWithEventLoop(c.ms);
        const qint64 elapsed = clock.elapsed();
        EXPECT_GE(elapsed, c.atLeast);
        EXPECT_LT(elapsed, c.below);
    }
}

TEST(EventLoopWait, RunsQueuedCallsAndTimersOfTheThreadMeanwhile)
{
    bool queued = false;
    bool timer = false;
    QMetaObject::invokeMethod(qApp, [&] { queued = true; }, Qt::QueuedConnection);
    QTimer::singleShot(10, qApp, [&] { timer = true; });
    // Neither call can run before the wait, so whatever is set afterwards was run by it.
    ASSERT_FALSE(queued);
    // 60 ms leaves ample room for the 10 ms timer, whose lambda refers to locals of this test.
    waitWithEventLoop(60);
    EXPECT_TRUE(queued);
    EXPECT_TRUE(timer);
}

TEST(ComboRefresh, KeepsTextsDataIconsAndCurrentEntry)
{
    QComboBox box;
    QPixmap red(8, 8);
    red.fill(Qt::red);
    const QIcon icon(red);
    // The three entries differ on purpose: icon with data, data without icon, icon without data.
    box.addItem(icon, QStringLiteral("48 kHz"), 48000);
    box.addItem(QStringLiteral("96 kHz"), 96000);
    box.addItem(icon, QStringLiteral("192 kHz"), QVariant());
    box.setItemData(1, QStringLiteral("tip"), Qt::ToolTipRole);
    box.setCurrentIndex(1);
    const qint64 iconKey = box.itemIcon(0).cacheKey();
    // Attached after the setup, since adding the first item and choosing entry 1 change the index
    // too.
    QSignalSpy indexChanges(&box, SIGNAL(currentIndexChanged(int)));

    refreshComboBoxItems(&box);

    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(0), QStringLiteral("48 kHz"));
    EXPECT_EQ(box.itemText(1), QStringLiteral("96 kHz"));
    EXPECT_EQ(box.itemText(2), QStringLiteral("192 kHz"));
    EXPECT_EQ(box.itemData(0), QVariant(48000));
    EXPECT_EQ(box.itemData(1), QVariant(96000));
    EXPECT_FALSE(box.itemData(2).isValid());
    EXPECT_EQ(box.itemData(1, Qt::ToolTipRole), QVariant(QStringLiteral("tip")));
    // An equal cache key means the same icon contents, not just a similar picture.
    EXPECT_EQ(box.itemIcon(0).cacheKey(), iconKey);
    EXPECT_TRUE(box.itemIcon(1).isNull());
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.currentText(), QStringLiteral("96 kHz"));
    // Listeners must not see the refresh as a new choice by the user.
    EXPECT_EQ(indexChanges.count(), 0);

    QComboBox empty;
    refreshComboBoxItems(&empty);
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.currentIndex(), -1);
}
