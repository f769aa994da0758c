// The squelch state, the blinking record indicator and the right-click button.
#include "QRightClickButton.h"
#include "recIndicator.h"
#include "sqlControl.h"

#include "Modulation.h"

#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlControl, ShowsSquelchForTheButtonOrCtcssInNfm)
{
    sqlControl sql;
    // takeFirst() empties the spy again after a check, so the next count covers one step alone.
    QSignalSpy spy(&sql, &sqlControl::smSql);
    sql.modulation = Modulation::USB;
    // In USB the CTCSS hold does not count: the call still emits once, but with false.
    sql.setCtcssSql(true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.takeFirst().at(0).toBool());

    sql.modulation = Modulation::NFM;
    // modulation is a plain field, so assigning it sends nothing. refresh() works the state out
    // again and emits it; the hold set while in USB now counts and gives true.
    sql.refresh();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.takeFirst().at(0).toBool());

    sql.setCtcssSql(true); // already held
    EXPECT_EQ(spy.count(), 0);

    sql.setCtcssSql(false);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.takeFirst().at(0).toBool());

    // CTCSS was released above and the mode is no longer NFM, so the true below can come from the
    // button alone.
    sql.sqlButton = true;
    sql.modulation = Modulation::USB;
    sql.refresh();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.takeFirst().at(0).toBool());
}

QIcon solidIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

class RecordIndicator : public ::testing::Test
{
protected:
    // setChecked() has no effect on a button that is not checkable, and the indicator starts and
    // stops with the checked state.
    void SetUp() override { button.setCheckable(true); }

    QPushButton button;
    // Copies of a QIcon share its cacheKey(), so the tests can tell by key which of the two icons
    // the button carries.
    const QIcon idle = solidIcon(Qt::green);
    const QIcon blink = solidIcon(Qt::red);
};

TEST_F(RecordIndicator, BlinksWhileCheckedStartingWithTheBlinkIcon)
{
    recIndicator indicator(&button, idle, blink);
    EXPECT_EQ(indicator.blinkInterval(), 500);
    indicator.setBlinkInterval(20);
    const qint64 before = button.icon().cacheKey();
    button.setChecked(true);
    EXPECT_TRUE(indicator.isBlinking());
    EXPECT_EQ(button.icon().cacheKey(), before); // the first change comes one interval later

    // waitFor() has to let the timer run between looks at the icon. Finding blink, idle and blink
    // in this order proves that the icon alternates and does not just change once.
    for (const QIcon& expected : {blink, idle, blink}) {
        const qint64 key = expected.cacheKey();
        EXPECT_TRUE(vtr::test::waitFor([&] { return button.icon().cacheKey() == key; }, 10000));
    }
    // No waiting here: unchecking has to stop the blinking and put the idle icon back within the
    // call itself.
    button.setChecked(false);
    EXPECT_FALSE(indicator.isBlinking());
    EXPECT_EQ(button.icon().cacheKey(), idle.cacheKey());
}

TEST_F(RecordIndicator, CheckAndUncheckLeavesTheIdleIconAndNoTimer)
{
    recIndicator indicator(&button, idle, blink);
    button.setChecked(true);
    // Nothing runs the event loop between the two calls, so no blink can happen and the idle icon
    // has to be there without one.
    button.setChecked(false);
    EXPECT_FALSE(indicator.isBlinking());
    EXPECT_EQ(button.icon().cacheKey(), idle.cacheKey());
}

TEST(RecordIndicatorDeathTest, RefusesANullButton)
{
    // EXPECT_DEATH runs the constructor in a child process and looks for the text in its error
    // output, so the process has to end with that message.
    EXPECT_DEATH(recIndicator(nullptr, QIcon(), QIcon()), "record button is null");
}

TEST(QRightClickButton, ClicksByButtonAndCheckability)
{
    // A row holds the state before the click, the mouse button, the signals in their exact order
    // and the state after. A left click on a checkable button gives toggled, clicked, leftToggled;
    // a right click gives toggled, rightToggled and no clicked. Without checkability only
    // leftClicked or rightClicked appears, and the middle button does nothing.
    const struct {
        bool checkable;
        bool checked;
        Qt::MouseButton mouse;
        QStringList log;
        bool checkedAfter;
    } cases[] = {
        {true, true, Qt::RightButton, {"toggled 0", "rightToggled 0"}, false},
        {true, false, Qt::RightButton, {"toggled 1", "rightToggled 1"}, true},
        {true, false, Qt::LeftButton, {"toggled 1", "clicked", "leftToggled 1"}, true},
        {true, true, Qt::LeftButton, {"toggled 0", "clicked", "leftToggled 0"}, false},
        {true, true, Qt::MiddleButton, {}, true},
        {false, false, Qt::RightButton, {"rightClicked"}, false},
        {false, false, Qt::LeftButton, {"leftClicked"}, false},
        {false, false, Qt::MiddleButton, {}, false},
    };
    for (const auto& c : cases) {
        QRightClickButton button;
        button.resize(80, 30);
        button.setCheckable(c.checkable);
        // This comes before the connections, so the toggle that prepares the row does not enter
        // the log.
        button.setChecked(c.checked);
        QStringList log;
        QObject::connect(&button, &QPushButton::toggled, [&](bool on) { log << QString("toggled %1").arg(on); });
        QObject::connect(&button, &QPushButton::clicked, [&] { log << "clicked"; });
        QObject::connect(&button, &QRightClickButton::leftClicked, [&] { log << "leftClicked"; });
        QObject::connect(&button, &QRightClickButton::rightClicked, [&] { log << "rightClicked"; });
        QObject::connect(&button, &QRightClickButton::leftToggled, [&](bool on) { log << QString("leftToggled %1").arg(on); });
        QObject::connect(&button, &QRightClickButton::rightToggled,
            [&](bool on) { log << QString("rightToggled %1").arg(on); });

        QTest::mouseClick(&button, c.mouse);
        const std::string what = std::to_string(c.checkable) + " " + std::to_string(c.checked) + " " + std::to_string(c.mouse);
        EXPECT_EQ(log, c.log) << what;
        EXPECT_EQ(button.isChecked(), c.checkedAfter) << what;
        EXPECT_FALSE(button.isDown()) << what; // a plain button's left click lets it up again
    }
}

} // namespace
