/*
 * Checks the CW warning by calling its setters and its timer slot directly and reading back what
 * the user would see: the label's picture and visibility, the tooltip and the showDialog signal.
 * Each test builds a fresh fixture, which puts the label into a shown window before the warning is
 * switched on. Blink steps come from calls to onTimer, not from elapsed time, so the step counts
 * are exact. Arming decides whether a switch is announced, while the icon appears either way.
 */
#include "CwWarning.h"

#include "TestEnv.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The texts name the delay, not the warning: switching the warning on reports the delay as
// disabled.
const QString kOn = QStringLiteral("PTT switching delay: disabled");
const QString kOff = QStringLiteral("PTT switching delay: enabled");

// The warning's label in a shown row, as the main window places it.
struct CwWarningFixture
{
    CwWarningFixture()
    {
        // A tooltip left by an earlier test is gone first.
        QToolTip::hideText();
        // Qt may take the tooltip down a little after hideText, so the fixture waits; a leftover
        // one would upset the checks on QToolTip::isVisible.
        vtr::test::waitFor([] { return !QToolTip::isVisible(); });
        host.setLayout(new QVBoxLayout);
        host.layout()->addWidget(warning.label());
        host.show();
        exposed = QTest::qWaitForWindowExposed(&host);
    }
    // Finds the timer through the QObject tree, so it must stay a child of the warning; otherwise
    // this returns null.
    QTimer* timer() { return warning.findChild<QTimer*>(); }
    bool shows(const char* picture)
    {
        const QPixmap shown = warning.label()->pixmap(Qt::ReturnByValue);
        // The null check matters because two null images compare equal, and a picture missing from
        // the resources would then pass as shown.
        return !shown.isNull() && shown.toImage() == QPixmap(QString::fromLatin1(picture)).toImage();
    }
    // Declared before the warning, so it is destroyed after it.
    QWidget host;
    CwWarning warning;
    bool exposed = false;
};

} // namespace

TEST(CwWarning, LabelAtCreation)
{
    CwWarningFixture f;
    ASSERT_TRUE(f.exposed);
    QLabel* label = f.warning.label();
    EXPECT_EQ(label->objectName(), QStringLiteral("LabelCwWarning"));
    // Showing a parent also shows children that were not hidden explicitly, so this holds only if
    // the label was hidden on purpose.
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(f.shows("://resource/warning.png"));
    EXPECT_FALSE(QPixmap(QStringLiteral("://resource/warning_2.png")).isNull());
    EXPECT_EQ(label->toolTip(),
              QStringLiteral("WARNING! PTT switching delays are disabled in CW mode, and with CW manipulation in SSB!\n"
                             "Be careful using an external PA!"));
    EXPECT_FALSE(f.timer()->isActive());
}

TEST(CwWarning, BlinksTwelveStepsAndEndsOnThePlainPicture)
{
    CwWarningFixture f;
    f.warning.setEnable(true);
    EXPECT_TRUE(f.warning.label()->isVisible());
    EXPECT_TRUE(f.shows("://resource/warning.png"));
    ASSERT_TRUE(f.timer()->isActive());
    EXPECT_EQ(f.timer()->interval(), 150);

    // Odd steps show the second picture and even steps the plain one, so step 12 ends on the plain
    // picture with the timer still running.
    for (int step = 1; step <= 12; ++step) {
        f.warning.onTimer();
        EXPECT_TRUE(f.shows(step % 2 ? "://resource/warning_2.png" : "://resource/warning.png")) << step;
        EXPECT_TRUE(f.timer()->isActive()) << step;
    }
    // The thirteenth call stops the timer and leaves picture and label as they are.
    f.warning.onTimer();
    EXPECT_FALSE(f.timer()->isActive());
    EXPECT_TRUE(f.shows("://resource/warning.png"));
    EXPECT_TRUE(f.warning.label()->isVisible());
}

TEST(CwWarning, SecondOnChangesNothingAndOffStopsAtOnce)
{
    CwWarningFixture f;
    f.warning.setEnable(true);
    f.warning.onTimer();
    f.warning.onTimer();
    f.warning.onTimer();
    // A restart would bring back the plain picture here; instead step 4 follows.
    f.warning.setEnable(true); // blinks on from step 3
    EXPECT_TRUE(f.shows("://resource/warning_2.png"));
    f.warning.onTimer();
    EXPECT_TRUE(f.shows("://resource/warning.png"));

    f.warning.setEnable(false);
    EXPECT_FALSE(f.warning.label()->isVisible());
    EXPECT_FALSE(f.timer()->isActive());

    // On again: a fresh blink from the start.
    f.warning.setEnable(true);
    EXPECT_TRUE(f.shows("://resource/warning.png"));
    f.warning.onTimer();
    EXPECT_TRUE(f.shows("://resource/warning_2.png"));
}

TEST(CwWarning, UnarmedShowsTheIconOnly)
{
    CwWarningFixture f;
    QSignalSpy dialogs(&f.warning, SIGNAL(showDialog(QString)));
    f.warning.setEnable(true);
    EXPECT_TRUE(f.warning.label()->isVisible());
    f.warning.setEnable(false);
    f.warning.setEnable(true);
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST(CwWarning, ArmedAnnouncesAndPopsUpTheTooltip)
{
    CwWarningFixture f;
    f.warning.setArmed(true);
    // Created after arming, so it counts just the signals from the switches below.
    QSignalSpy dialogs(&f.warning, SIGNAL(showDialog(QString)));
    f.warning.setEnable(true);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.at(0).at(0).toString(), kOn);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), kOn);

    f.warning.setEnable(false);
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.at(1).at(0).toString(), kOff);
}

TEST(CwWarning, TooltipSwitchedOffKeepsTheAnnouncement)
{
    CwWarningFixture f;
    f.warning.setArmed(true);
    // This setting holds back the popup alone; the signal is still sent.
    f.warning.setVisibleToolTip(false);
    QSignalSpy dialogs(&f.warning, SIGNAL(showDialog(QString)));
    f.warning.setEnable(true);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.at(0).at(0).toString(), kOn);
    EXPECT_FALSE(QToolTip::isVisible());
}
