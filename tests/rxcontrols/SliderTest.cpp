// The hover-aware slider: enter and leave, the leave timer, the reset on a right release.
#include "VtrSlider.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Delivers the event synchronously, so hover state can be checked on the next line without a real
// pointer over the widget.
void sendEnter(QWidget* widget)
{
    QEvent event(QEvent::Enter);
    QApplication::sendEvent(widget, &event);
}

void sendLeave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

TEST(VtrSlider, ReportsEnterAndLeave)
{
    // Hover reporting must be the same with the right-click reset on or off.
    for (const bool reset : {false, true}) {
        VtrSlider slider;
        slider.setResetOnRightClick(reset);
        QSignalSpy entered(&slider, &VtrSlider::entered);
        QSignalSpy leaved(&slider, &VtrSlider::leaved);
        sendEnter(&slider);
        EXPECT_TRUE(slider.isHovered());
        EXPECT_EQ(entered.count(), 1) << reset;
        EXPECT_EQ(leaved.count(), 0);
        sendLeave(&slider);
        EXPECT_FALSE(slider.isHovered());
        EXPECT_EQ(entered.count(), 1);
        EXPECT_EQ(leaved.count(), 1) << reset;
    }
}

// A value change without hover starts a repeating timer. With an interval of 30 ms nothing is
// reported at once, then leaved comes after about 30 ms and again after about 60 ms. The 10000 ms
// waits are upper limits for slow machines.
TEST(VtrSlider, ChangeOutsideReportsLeaveEveryIntervalAndNoneInside)
{
    VtrSlider slider;
    EXPECT_EQ(slider.leaveInterval(), 1000);
    slider.setRange(-60, 0);
    slider.setLeaveInterval(30);
    QSignalSpy leaved(&slider, &VtrSlider::leaved);

    slider.setValue(-5);
    EXPECT_EQ(leaved.count(), 0);
    ASSERT_TRUE(leaved.wait(10000));
    ASSERT_TRUE(leaved.wait(10000));
    EXPECT_EQ(leaved.count(), 2);

    // Entering must stop the running timer, and a change while hovered must not restart it: 200 ms
    // would hold about six intervals.
    sendEnter(&slider);
    leaved.clear();
    slider.setValue(-6);
    EXPECT_FALSE(leaved.wait(200));
}

TEST(VtrSlider, ChangeInsideStartsNoTimer)
{
    VtrSlider slider;
    slider.setRange(-60, 0);
    slider.setLeaveInterval(20);
    sendEnter(&slider);
    slider.setValue(-5);
    QSignalSpy leaved(&slider, &VtrSlider::leaved);
    sendLeave(&slider);
    // This one report comes directly from the leave event.
    EXPECT_EQ(leaved.count(), 1);
    EXPECT_FALSE(leaved.wait(150)); // no timer was started while inside
}

// The reset value is 0, inside the range of -40 to 40, and the start value 7 differs from it, so a
// reset shows.
TEST(VtrSlider, RightReleaseResetsOnlyWithTheFlag)
{
    const struct {
        bool reset;
        Qt::MouseButton button;
        int expected;
    } cases[] = {
        {true, Qt::RightButton, 0},
        {true, Qt::LeftButton, 7},
        {false, Qt::RightButton, 7},
        {false, Qt::LeftButton, 7},
    };
    for (const auto& c : cases) {
        VtrSlider slider;
        slider.setOrientation(Qt::Horizontal);
        slider.setRange(-40, 40);
        slider.resize(200, 24);
        slider.setResetOnRightClick(c.reset);
        slider.setValue(7);
        // A release without a press is enough, since the reset hangs on the release event.
        QTest::mouseRelease(&slider, c.button);
        EXPECT_EQ(slider.value(), c.expected) << c.reset << ' ' << c.button;
        if (c.button == Qt::RightButton) {
            // The release above may have reset the value, so 7 is restored before the full click.
            // The left button is left out here because its press can itself move a slider.
            slider.setValue(7);
            QTest::mouseClick(&slider, c.button);
            EXPECT_EQ(slider.value(), c.expected) << "click " << c.reset;
        }
    }
}

} // namespace
