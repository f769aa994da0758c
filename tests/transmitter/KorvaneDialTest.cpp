// The equalizer dial driven by synthetic mouse, wheel and key events.
#include "KorvaneDial.h"

#include "TestEnv.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// The press lands at the centre of the 40 by 40 dial used for the drag table. With the origin
// below, its screen position is (320, 220).
const QPoint kPress(20, 20);
const QPoint kScreenOrigin(300, 200); // where the dial's (0, 0) is on the screen in these events

// Builds one mouse event and delivers it with sendEvent, which returns after the widget has
// handled it, so a test may check the dial on the next line. 'button' is the one that changed,
// NoButton for a move. 'held' is the state after the event, so a press lists its own button and a
// release does not.
void send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, kScreenOrigin + pos, button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// One row of the drag table: the dial's set-up, the pointer's path and the value the dial must end
// on.
struct Drag
{
    const char* name;
    Qt::MouseButton button;
    QVector<QPoint> moves; // pointer offsets from the press point, one move event each
    int minimum, maximum, start;
    bool wrapping;
    // The start value minus the sum of the vertical offsets, kept within minimum and maximum.
    // Screen y grows downwards, so {0, -5} from 50 gives 55. Thirty moves of {0, 10} from 200
    // would reach -100 and stop at the minimum, 1.
    int expected;
};

// Where the pointer goes back to the press point after every move (X11, offscreen), each event
// carries the travel since the previous one.
const Drag kDrags[] = {
    {"five up", Qt::LeftButton, {{0, -5}}, 0, 100, 50, false, 55},
    {"five down", Qt::LeftButton, {{0, 5}}, 0, 100, 50, false, 45},
    {"five single pixels up", Qt::LeftButton, {{0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}}, 0, 100, 50, false, 55},
    {"sideways", Qt::LeftButton, {{7, 0}, {-12, 0}}, 0, 100, 50, false, 50},
    {"a click", Qt::LeftButton, {}, 0, 100, 50, false, 50},
    {"long drag up stops at the maximum", Qt::LeftButton, QVector<QPoint>(30, {0, -10}), 1300, 4300, 4000, false, 4300},
    {"long drag down stops at the minimum", Qt::LeftButton, QVector<QPoint>(30, {0, 10}), 1, 3000, 200, false, 1},
    {"a wrapping dial does not wrap", Qt::LeftButton, QVector<QPoint>(3, {0, -10}), 0, 100, 95, true, 100},
    {"right button", Qt::RightButton, {{0, -5}}, 0, 100, 50, false, 55},
    {"middle button", Qt::MiddleButton, {{0, 5}}, 0, 100, 50, false, 45},
    {"a move at the press point", Qt::LeftButton, {{0, 0}}, 0, 100, 50, false, 50},
    {"diagonal counts only the vertical part", Qt::LeftButton, {{9, -3}}, 0, 100, 50, false, 53},
};

// Runs each row on a fresh dial, so no drag state passes from one case to the next. A press must
// leave the value alone, each pixel of vertical travel is one step, and the result is the same for
// the left, right and middle button.
TEST(KorvaneDial, DragsByVerticalTravel)
{
    for (const Drag& d : kDrags) {
        SCOPED_TRACE(d.name);
        KorvaneDial dial;
        dial.resize(40, 40);
        // The range comes before the value because setValue clamps to the current range: a start
        // of 4000 would be cut to 99 under a new dial's default of 0 to 99.
        dial.setRange(d.minimum, d.maximum);
        // A page step far above 1 shows that a drag does not use it: five pixels up still add 5.
        dial.setPageStep(50);
        dial.setWrapping(d.wrapping);
        dial.setValue(d.start);
        // The spies are created after setValue, so the set-up does not appear in their counts.
        QSignalSpy pressed(&dial, &QAbstractSlider::sliderPressed);
        QSignalSpy moved(&dial, &QAbstractSlider::sliderMoved);
        QSignalSpy released(&dial, &QAbstractSlider::sliderReleased);
        QSignalSpy changed(&dial, &QAbstractSlider::valueChanged);

        send(&dial, QEvent::MouseButtonPress, kPress, d.button, d.button);
        EXPECT_EQ(dial.cursor().shape(), Qt::BlankCursor);
        // The dial must not enter the slider's own pressed state, which is what would emit
        // sliderPressed and sliderReleased. The three signal counts are checked together at the
        // end of the case.
        EXPECT_FALSE(dial.isSliderDown());
        EXPECT_EQ(dial.value(), d.start) << "no jump to the angle under the pointer";
        for (const QPoint& offset : d.moves) {
            send(&dial, QEvent::MouseMove, kPress + offset, Qt::NoButton, d.button);
            EXPECT_FALSE(dial.isSliderDown());
        }
        // The release happens where the last move was. A click has no moves, and the null QPoint
        // then puts the release on the press point itself.
        send(&dial, QEvent::MouseButtonRelease, kPress + (d.moves.isEmpty() ? QPoint() : d.moves.last()), d.button,
             Qt::NoButton);
        EXPECT_EQ(dial.cursor().shape(), Qt::ArrowCursor);

        EXPECT_EQ(dial.value(), d.expected);
        EXPECT_EQ(pressed.count() + moved.count() + released.count(), 0);
        // valueChanged must be emitted exactly when the value ends up different. The number of
        // signals is left open, since a path may take several steps, but the last one has to carry
        // the final value.
        EXPECT_EQ(changed.isEmpty(), d.expected == d.start);
        if (!changed.isEmpty()) {
            EXPECT_EQ(changed.last().at(0).toInt(), d.expected);
        }
    }
}

// Three moves to the same spot, two pixels above the press, must count as 2 each and give 12, 14
// and 16. Three signals before the release show that the value is not held back until the drag
// ends.
TEST(KorvaneDial, EachStepIsAnnouncedAtOnce)
{
    KorvaneDial dial;
    dial.setRange(0, 100);
    dial.setValue(10);
    QSignalSpy changed(&dial, &QAbstractSlider::valueChanged);
    send(&dial, QEvent::MouseButtonPress, kPress, Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        send(&dial, QEvent::MouseMove, kPress + QPoint(0, -2), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 12);
    EXPECT_EQ(changed.at(2).at(0).toInt(), 16);
    send(&dial, QEvent::MouseButtonRelease, kPress, Qt::LeftButton, Qt::NoButton);
}

TEST(KorvaneDial, TheOffscreenPointerIsPutBackAtThePressPoint)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "offscreen platform only";
    KorvaneDial dial;
    dial.setRange(0, 100);
    send(&dial, QEvent::MouseButtonPress, kPress, Qt::LeftButton, Qt::LeftButton);
    // A synthetic event does not move the real cursor, so it is first placed 4 pixels above the
    // press point, at (320, 216). Without this the check below could not tell a warp from a
    // pointer that had never moved.
    QCursor::setPos(kScreenOrigin + kPress + QPoint(0, -4));
    send(&dial, QEvent::MouseMove, kPress + QPoint(0, -4), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(QCursor::pos(), kScreenOrigin + kPress);
    send(&dial, QEvent::MouseButtonRelease, kPress, Qt::LeftButton, Qt::NoButton);
}

// A platform that cannot move the pointer: the warp is refused and the pointer stays put.
class StuckPointerDial : public KorvaneDial
{
public:
    // Counts the requests to move the pointer, including the refused ones.
    int warps = 0;

protected:
    // Returning false reports that the pointer is still at the move's position. The dial must then
    // measure the next move from there and not from the press point.
    bool warpPointer(const QPoint&) override
    {
        ++warps;
        return false;
    }
};

// The offsets here are positions relative to the press, so the dial has to take differences: 50
// goes to 52, 55 and then 54. Counting each one from the press point would add 2, 5 and 4 and give
// 61.
TEST(KorvaneDial, WithoutAWarpEachMoveCountsFromThePreviousOne)
{
    StuckPointerDial dial;
    dial.setRange(0, 100);
    dial.setValue(50);
    send(&dial, QEvent::MouseButtonPress, kPress, Qt::LeftButton, Qt::LeftButton);
    // The pointer really travels 2, then 3 more, then 1 back down.
    send(&dial, QEvent::MouseMove, kPress + QPoint(0, -2), Qt::NoButton, Qt::LeftButton);
    send(&dial, QEvent::MouseMove, kPress + QPoint(0, -5), Qt::NoButton, Qt::LeftButton);
    send(&dial, QEvent::MouseMove, kPress + QPoint(0, -4), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dial.value(), 54) << "one pixel stays one step";
    // One request per move event: a refusal does not stop the dial from asking again.
    EXPECT_EQ(dial.warps, 3);
    send(&dial, QEvent::MouseButtonRelease, kPress + QPoint(0, -4), Qt::LeftButton, Qt::NoButton);
    // The next drag starts afresh at its own press point.
    send(&dial, QEvent::MouseButtonPress, QPoint(5, 30), Qt::LeftButton, Qt::LeftButton);
    // Three pixels down from the new press point take 54 to 51. Had the reference of the first
    // drag (y = 16) survived, the travel would be 17 and the value 37.
    send(&dial, QEvent::MouseMove, QPoint(5, 33), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dial.value(), 51);
    send(&dial, QEvent::MouseButtonRelease, QPoint(5, 33), Qt::LeftButton, Qt::NoButton);
}

// Sends the same input to a QDial and to the dial under test and compares the results, so no step
// size has to be written down here. Nine inputs run with and without wrapping.
TEST(KorvaneDial, WheelAndKeysAsOnAPlainDial)
{
    struct Input
    {
        const char* name;
        std::function<void(QWidget*)> send;
    };
    // Returns a sender that builds a new event on each call, because the same input goes to two
    // dials and one of them may change the event's accepted flag.
    auto key = [](Qt::Key k) {
        return [k](QWidget* w) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(w, &press);
        };
    };
    // A delta of 120 is one notch of a usual wheel, so -240 is two notches delivered in a single
    // event.
    auto wheel = [](int delta) {
        return [delta](QWidget* w) {
            QWheelEvent event(QPointF(20, 20), QPointF(320, 220), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &event);
        };
    };
    const Input inputs[] = {{"up", key(Qt::Key_Up)},          {"down", key(Qt::Key_Down)},
                            {"page up", key(Qt::Key_PageUp)}, {"page down", key(Qt::Key_PageDown)},
                            {"home", key(Qt::Key_Home)},      {"end", key(Qt::Key_End)},
                            {"right", key(Qt::Key_Right)},    {"wheel up", wheel(120)},
                            {"wheel down twice", wheel(-240)}};
    for (bool wrapping : {false, true}) {
        for (const Input& input : inputs) {
            SCOPED_TRACE(std::string(input.name) + (wrapping ? " wrapping" : ""));
            QDial plain;
            KorvaneDial ours;
            for (QDial* dial : {&plain, static_cast<QDial*>(&ours)}) {
                dial->setRange(1300, 4300);
                dial->setPageStep(50);
                dial->setWrapping(wrapping);
                dial->setValue(3000);
                input.send(dial);
            }
            // Guards the comparison below, which would also hold if an input moved neither dial.
            EXPECT_NE(plain.value(), 3000) << "the input does move a dial";
            EXPECT_EQ(ours.value(), plain.value());
        }
    }
}

// Under a real X server: the pointer is warped back to where the drag began.
TEST(KorvaneDialX11, PointerReturnsToThePressPoint)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    QWidget window;
    window.setGeometry(100, 100, 200, 200);
    KorvaneDial dial(&window);
    dial.setGeometry(50, 50, 60, 60);
    dial.setRange(0, 100);
    dial.setValue(50);
    window.show();
    // Screen coordinates mean something only after the window has been placed, so the test waits
    // until the dial's origin maps to a point other than (0, 0).
    ASSERT_TRUE(vtr::test::waitFor([&] { return window.isVisible() && dial.mapToGlobal(QPoint(0, 0)) != QPoint(); }));

    const QPoint press(30, 30);
    const QPoint globalPress = dial.mapToGlobal(press);
    QCursor::setPos(globalPress);
    // The X server moves the pointer asynchronously. The press must not be sent before the pointer
    // is really there, or a late move could be taken for the warp.
    ASSERT_TRUE(vtr::test::waitFor([&] { return QCursor::pos() == globalPress; }));
    QMouseEvent down(QEvent::MouseButtonPress, press, globalPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dial, &down);

    const QPoint moved = press + QPoint(0, -6);
    QCursor::setPos(dial.mapToGlobal(moved));
    // The pointer has to be seen away from the press point first; only then does finding it back
    // there prove that the dial moved it.
    ASSERT_TRUE(vtr::test::waitFor([&] { return QCursor::pos() == dial.mapToGlobal(moved); }));
    QMouseEvent move(QEvent::MouseMove, moved, dial.mapToGlobal(moved), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dial, &move);

    // The warp goes through the server too, so the position is polled and not read once. Six
    // pixels up also make 50 into 56.
    EXPECT_TRUE(vtr::test::waitFor([&] { return QCursor::pos() == globalPress; })) << "pointer left at the move";
    EXPECT_EQ(dial.value(), 56);
    QMouseEvent up(QEvent::MouseButtonRelease, press, globalPress, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&dial, &up);
}

} // namespace
