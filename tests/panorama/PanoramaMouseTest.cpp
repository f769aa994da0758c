// Mouse input on the panorama: the hit test, presses, drags, releases and the wheel, driven by
// real mouse and wheel events sent to the widget (offscreen, no GL context).
#include "PanoramaFixture.h"

#include "ManualClock.h"
#include "Spot.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

// 960 px for a 48 kHz span: 50 Hz (500 tenths) per pixel, the centre at x = 480, zoomed columns
// X(f) = 480 + f / 500 for an offset f in 0.1 Hz.
constexpr int kWidth = 960;
constexpr int kHeight = 600;
constexpr int kRule = 320;
constexpr int kCentreX = 480;
int column(qint64 offset)
{
    return kCentreX + static_cast<int>(offset / 500);
}

} // namespace

class PanoramaMouseTest : public PanoramaTest
{
protected:
    void SetUp() override
    {
        PanoramaTest::SetUp();
        peer().stopTimers();
        tune(7050000.0, 0.0, 48000.0);
        pan->resize(kWidth, kHeight); // not shown: the GL size below is set by hand
        PanoramaPeer p = peer();
        p.widthPx() = kWidth;
        p.heightPx() = kHeight;
        p.rulePos() = p.rulePosBase() = kRule;
        p.rulePosDelta() = 0;
        p.scaleBarHeight() = 20;
        p.notchFiltersEnabled() = true;
        pan->vfoA.visible = true;
        pan->vfoA.filterLow = pan->vfoA.filterLowBase = -100;
        pan->vfoA.filterHigh = pan->vfoA.filterHighBase = 30000;
    }

    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, pos, pan->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(pan.get(), &e);
    }
    // The pointer comes to pos (as a frame would pick there), then a press there.
    void hoverAt(QPoint pos)
    {
        send(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
        peer().hoverObject() = peer().pickObjectAt(pos);
        send(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
        peer().pickHoverAsAFrame();
    }
    void press(QPoint pos, Qt::MouseButton button)
    {
        hoverAt(pos);
        send(QEvent::MouseButtonPress, pos, button, button);
    }
    void drag(QPoint to, Qt::MouseButton button) { send(QEvent::MouseMove, to, Qt::NoButton, button); }
    void release(QPoint pos, Qt::MouseButton button) { send(QEvent::MouseButtonRelease, pos, button, Qt::NoButton); }
    void wheel(QPoint pos, QPoint angle)
    {
        QWheelEvent e(QPointF(pos), QPointF(pan->mapToGlobal(pos)), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(pan.get(), &e);
    }
    void addNotch(std::size_t j, qint64 offset, qint64 width, bool enabled = true)
    {
        auto& item = peer().notchFilters()[j];
        item.frequency = offset - pan->ddsPos;
        item.width = width;
        item.enabled = enabled;
    }
};

// ---- Picking -------------------------------------------------------------------------------------

TEST_F(PanoramaMouseTest, PicksFollowTheDrawingOrder)
{
    addNotch(0, -100000, 20000);         // line 280, edges 260 and 300
    addNotch(1, 100000, 20000, false);   // disabled: a gap
    addNotch(2, 150000, 20000);          // line 780
    peer().spotRects().append({QRect(100, 27, 50, 10), "DL1ABC", 7040000});

    struct Case
    {
        int x, y, name;
        const char* what;
    };
    const Case cases[] = {
        {kCentreX, 310, 13, "zoom handle inside the scale bar"},
        {kCentreX + 9, 310, 13, "zoom handle, 9 px aside"},
        {800, 310, 1, "scale bar"},
        {120, 30, 100, "spot label"},
        {20, 100, 2, "level scale"},
        {280, 100, 20, "notch 0 line"},
        {283, 100, 20, "notch 0 band beside its line"},
        {260, 100, 30, "notch 0 low edge"},
        {300, 100, 31, "notch 0 high edge"},
        {column(100000), 100, 3, "disabled notch 1: nothing"},
        {780, 100, 22, "notch 2 keeps its name"},
        {kCentreX, 100, 4, "VFO A line over its low edge"},
        {column(30000), 100, 7, "filter A high edge"},
        {kCentreX + 30, 100, 5, "filter A body"},
        {700, 100, 3, "spectrum"},
        {700, 400, 12, "waterfall"},
        {700, 4, 0, "above everything"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(peer().pickObjectAt(QPoint(c.x, c.y)), c.name) << c.what;

    // While filter A's body is dragged its edges win over VFO A's line.
    peer().activeObject() = 5;
    EXPECT_EQ(peer().pickObjectAt(QPoint(kCentreX, 100)), 6);
    peer().activeObject() = 0;

    // VFO A hidden: its objects go; the notch is still picked when the notches are hidden but
    // the hide option is off.
    pan->vfoA.visible = false;
    EXPECT_EQ(peer().pickObjectAt(QPoint(kCentreX, 100)), 3);
    peer().notchFiltersEnabled() = false;
    ui()->chbHideDisabledNF->setChecked(true);
    EXPECT_EQ(peer().pickObjectAt(QPoint(280, 100)), 3);
    ui()->chbHideDisabledNF->setChecked(false);
    EXPECT_EQ(peer().pickObjectAt(QPoint(280, 100)), 20);
}

TEST_F(PanoramaMouseTest, VfoBWinsExactlyWhenAClickTunesB)
{
    pan->vfoB.visible = true;
    pan->vfoB.pos = -pan->ddsPos + 1000; // B 100 Hz above A: 2 px right
    pan->vfoB.filterLow = -100;
    pan->vfoB.filterHigh = 30000;
    const QPoint overBoth(kCentreX + 1, 100); // the 3 x 3 box touches both lines
    peer().clickTunesA() = false;
    EXPECT_EQ(peer().pickObjectAt(QPoint(kCentreX + 3, 100)), 8);
    EXPECT_EQ(peer().pickObjectAt(overBoth), 8);
    // A middle click in the spectrum hands the priority to A.
    press(QPoint(700, 100), Qt::MiddleButton);
    release(QPoint(700, 100), Qt::MiddleButton);
    EXPECT_TRUE(peer().clickTunesA());
    EXPECT_EQ(peer().pickObjectAt(overBoth), 4);
    // Transmitting on B hides A's overlay, and with it A's objects.
    pan->vfoB.carriesTx = true;
    peer().txEnabled() = true;
    EXPECT_EQ(peer().pickObjectAt(QPoint(kCentreX - 1, 100)), 3);
}

TEST_F(PanoramaMouseTest, ManySpotLabelsAndTheLabelLimit)
{
    for (int i = 0; i < 5001; ++i)
        peer().spotRects().append({QRect(i % 900, 40, 2, 2), QString("C%1").arg(i), 7000000u + i});
    // Only the first label covering a point is picked: index 500 is the first at x = 500.
    EXPECT_EQ(peer().pickObjectAt(QPoint(501, 41)), 100 + 499);
    // A press on a label above index 4900 does nothing.
    auto& rects = peer().spotRects();
    for (int i = 0; i < 4901; ++i)
        rects[i].rect = QRect(0, 0, 0, 0);
    rects[4901].rect = QRect(600, 200, 20, 20);
    QSignalSpy clicked(rpx(), &Korvane::RpxTrxState::clickedOnSpot);
    const qint64 before = pan->vfoA.pos;
    press(QPoint(610, 210), Qt::LeftButton);
    EXPECT_EQ(peer().activeObject(), 100 + 4901);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(pan->vfoA.pos, before);
    release(QPoint(610, 210), Qt::LeftButton);

    // A label within the limit tunes VFO A to the spot, unrounded, and tells the RPX clients.
    rects[4].rect = QRect(300, 200, 20, 20);
    rects[4].frequency = 7051234;
    rects[4].call = "K1AA";
    press(QPoint(310, 210), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), "K1AA");
    EXPECT_EQ(clicked.at(0).at(1).toULongLong(), 7051234u);
    EXPECT_EQ(vfoA(), 7051234.0);
    EXPECT_EQ(peer().dragMode(), 0);
}

// ---- Click to tune -------------------------------------------------------------------------------

TEST_F(PanoramaMouseTest, ClickTunesToTheStepCellUnderThePointer)
{
    peer().stepIndex() = 9; // 1 kHz
    struct Case
    {
        int x;
        double vfoOffsetHz;
    };
    // +12.3 kHz -> +12 kHz; exactly +12 kHz -> +11 kHz (half a step below, rounded); a negative
    // offset is cut toward zero: -5.2 kHz - 0.5 kHz -> -5 kHz.
    const Case cases[] = {{column(123000), 12000.0}, {column(120000), 11000.0}, {column(-52000), -5000.0}};
    for (const Case& c : cases) {
        pan->vfoA.pos = pan->vfoA.posBase = 0;
        press(QPoint(c.x, 100), Qt::LeftButton);
        EXPECT_EQ(peer().dragMode(), 91);
        release(QPoint(c.x, 100), Qt::LeftButton);
        EXPECT_EQ(vfoA() - centre(), c.vfoOffsetHz) << c.x;
    }
    EXPECT_EQ(peer().clickOffset(column(123000)), 123000);

    // RIT on: the click sets RIT, unrounded, within the limit; beyond +-50 kHz the warning flashes.
    pan->vfoA.ritEnabled = true;
    pan->vfoA.pos = pan->vfoA.posBase = 0;
    press(QPoint(column(-12340), 100), Qt::LeftButton);
    EXPECT_EQ(peer().activeObject(), 17); // the RIT zone
    release(QPoint(column(-12340), 100), Qt::LeftButton);
    EXPECT_EQ(pan->vfoA.rit, -12000); // the column's offset: 24 px = 1200 Hz
    EXPECT_EQ(pan->vfoA.pos, 0);
    pan->vfoA.pos = pan->vfoA.posBase = -300000;
    press(QPoint(column(230000), 100), Qt::LeftButton);
    release(QPoint(column(230000), 100), Qt::LeftButton);
    EXPECT_EQ(pan->vfoA.rit, -12000);
    EXPECT_EQ(pan->vfoA.warnAlpha, 1.0f);
}

// A move and a press in the same tick, no frame between them: the press acts on what lies under
// it, not on what the last frame saw under the pointer.
TEST_F(PanoramaMouseTest, PressRightAfterAMoveActsWhereItLands)
{
    peer().stepIndex() = 9; // 1 kHz
    pan->vfoA.filterLow = pan->vfoA.filterLowBase = 3000;
    pan->vfoA.filterHigh = pan->vfoA.filterHighBase = 30000;
    const QPoint edge(column(3000), 100);
    const QPoint away(column(123000), 100);
    pan->vfoA.pos = pan->vfoA.posBase = 0;

    hoverAt(edge); // the last frame picked the low filter edge
    ASSERT_EQ(peer().hoverObject(), 6);
    send(QEvent::MouseMove, away, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, away, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(peer().dragMode(), 91); // click-to-tune, not an edge drag
    release(away, Qt::LeftButton);
    EXPECT_EQ(vfoA() - centre(), 12000.0);
    EXPECT_EQ(pan->vfoA.filterLow, 3000);

    // And the other way round: the pointer arrives on the edge and presses at once.
    pan->vfoA.pos = pan->vfoA.posBase = 0;
    const qint64 before = pan->vfoA.pos;
    hoverAt(QPoint(column(-150000), 100));
    send(QEvent::MouseMove, edge, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(peer().activeObject(), 6);
    release(edge, Qt::LeftButton);
    EXPECT_EQ(pan->vfoA.pos, before);
}

// The spot row after a move over one spot and a press on another, no frame between: the pressed
// one is tuned.
TEST_F(PanoramaMouseTest, PressRightAfterAMoveTunesTheSpotItLandsOn)
{
    peer().stepIndex() = 9; // 1 kHz
    ui()->chbShowSpots->setChecked(true);
    peer().visibleSpots().emplace_back(QStringLiteral("  K1AA  "), QStringLiteral("CW"), 7048000, Qt::red, QString());
    peer().visibleSpots().emplace_back(QStringLiteral("  K1AB  "), QStringLiteral("CW"), 7060000, Qt::red, QString());
    const QPoint first(column(-20000), 30);
    const QPoint second(column(100000), 30);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(pan.get(), &enter);

    hoverAt(first);
    ASSERT_EQ(peer().hoverSpotCall().trimmed(), "K1AA");
    send(QEvent::MouseMove, second, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, second, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(peer().dragMode(), 91);
    release(second, Qt::LeftButton);
    EXPECT_EQ(vfoA(), 7060000.0);

    // Off both spots, the press tunes by column.
    const QPoint between(column(60000), 30);
    hoverAt(second);
    send(QEvent::MouseMove, between, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, between, Qt::LeftButton, Qt::LeftButton);
    release(between, Qt::LeftButton);
    EXPECT_EQ(vfoA() - centre(), 5000.0);
}

TEST_F(PanoramaMouseTest, LocksAndSpectRefuseAndASecondButtonIsIgnored)
{
    const qint64 before = pan->vfoA.pos;
    peer().lockFilter() = true;
    press(QPoint(column(100000), 100), Qt::LeftButton);
    EXPECT_EQ(peer().dragMode(), 0);
    release(QPoint(column(100000), 100), Qt::LeftButton);
    peer().lockFilter() = false;
    pan->spect = true;
    press(QPoint(column(100000), 100), Qt::LeftButton);
    EXPECT_EQ(peer().dragMode(), 0);
    release(QPoint(column(100000), 100), Qt::LeftButton);
    EXPECT_EQ(pan->vfoA.pos, before);
    pan->spect = false;

    // lockDds: no right drag of the spectrum.
    peer().lockDds() = true;
    const qint64 centreBefore = pan->ddsPos;
    press(QPoint(700, 100), Qt::RightButton);
    EXPECT_EQ(peer().dragMode(), 0);
    drag(QPoint(600, 100), Qt::RightButton);
    release(QPoint(600, 100), Qt::RightButton);
    EXPECT_EQ(pan->ddsPos, centreBefore);
    peer().lockDds() = false;

    // A right press during a level drag changes nothing; the first release ends the drag.
    press(QPoint(20, 100), Qt::LeftButton);
    EXPECT_EQ(peer().dragMode(), 88);
    hoverAt(QPoint(700, 100));
    send(QEvent::MouseButtonPress, QPoint(700, 100), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(peer().dragMode(), 88);
    EXPECT_EQ(peer().activeObject(), 2);
    release(QPoint(700, 100), Qt::LeftButton);
    EXPECT_EQ(peer().dragMode(), 0);
}

// ---- Drags ---------------------------------------------------------------------------------------

TEST_F(PanoramaMouseTest, LevelAndZoomDragsStayInTheirRangesAndAreReportedOnRelease)
{
    QSignalSpy offset(pan.get(), &Panorama::panOffsetChanged);
    QSignalSpy scale(pan.get(), &Panorama::panScaleChanged);
    const float start = peer().dbmOffset();
    press(QPoint(20, 100), Qt::LeftButton);
    drag(QPoint(20, 150), Qt::LeftButton);
    // 50 px x 80 dB / (20 - 320) px
    EXPECT_NEAR(peer().dbmOffset(), start + 50.0f * 80.0f / (20.0f - 320.0f), 1e-3f);
    drag(QPoint(20, -5000), Qt::LeftButton);
    EXPECT_EQ(peer().dbmOffset(), 220.0f);
    drag(QPoint(20, 5000), Qt::LeftButton);
    EXPECT_EQ(peer().dbmOffset(), 0.0f);
    drag(QPoint(20, 150), Qt::LeftButton);
    release(QPoint(20, 150), Qt::LeftButton);
    ASSERT_EQ(offset.count(), 1);
    EXPECT_NEAR(offset.at(0).at(0).toFloat(), start - 13.333f, 1e-3f);
    EXPECT_EQ(scale.count(), 1);
    EXPECT_EQ(peer().dbmOffsetDelta(), 0.0f);

    QSignalSpy zoomPos(pan.get(), &Panorama::zoomPosChanged);
    QSignalSpy zoomScale(pan.get(), &Panorama::zoomScaleChanged);
    press(QPoint(800, 310), Qt::RightButton);
    EXPECT_EQ(peer().dragMode(), 86);
    drag(QPoint(1100, 310), Qt::RightButton);
    EXPECT_FLOAT_EQ(peer().zoomScale(), 11.0f);
    drag(QPoint(5000, 310), Qt::RightButton);
    EXPECT_FLOAT_EQ(peer().zoomScale(), 32.0f);
    drag(QPoint(-5000, 310), Qt::RightButton);
    EXPECT_FLOAT_EQ(peer().zoomScale(), 1.0f);
    drag(QPoint(1100, 310), Qt::RightButton);
    release(QPoint(1100, 310), Qt::RightButton);
    ASSERT_EQ(zoomScale.count(), 1);
    EXPECT_FLOAT_EQ(zoomScale.at(0).at(0).toFloat(), 11.0f);
    EXPECT_EQ(zoomPos.count(), 1);
    EXPECT_FLOAT_EQ(peer().zoomScaleBase(), 11.0f);
}

TEST_F(PanoramaMouseTest, FilterEdgesStopAtTheirLimits)
{
    pan->vfoA.filterLow = pan->vfoA.filterLowBase = 3000; // 300 Hz .. 3 kHz, edges at 486 and 540
    pan->vfoA.filterHigh = pan->vfoA.filterHighBase = 30000;
    const QPoint low(column(3000), 100);
    press(low, Qt::LeftButton);
    ASSERT_EQ(peer().activeObject(), 6);
    drag(low + QPoint(200, 0), Qt::LeftButton);
    EXPECT_EQ(pan->vfoA.filterLow, 30000 - 100); // 10 Hz below the high edge
    EXPECT_EQ(pan->vfoB.filterLow, 30000 - 100); // filter B follows
    release(low + QPoint(200, 0), Qt::LeftButton);
    EXPECT_EQ(pan->vfoA.filterLowBase, 29900);

    // Symmetric: the low edge stops at 0 Hz; a right drag of the high edge mirrors both filters.
    pan->vfoA.filterSymmetric = true;
    pan->vfoA.filterLow = pan->vfoA.filterLowBase = -5000;
    pan->vfoA.filterHigh = pan->vfoA.filterHighBase = 5000;
    press(QPoint(column(-5000), 100), Qt::LeftButton);
    ASSERT_EQ(peer().activeObject(), 6);
    drag(QPoint(column(-5000) + 50, 100), Qt::LeftButton);
    EXPECT_EQ(pan->vfoA.filterLow, 0);
    release(QPoint(column(-5000) + 50, 100), Qt::LeftButton);

    pan->vfoA.filterLow = pan->vfoA.filterLowBase = -5000;
    press(QPoint(column(5000), 100), Qt::RightButton);
    ASSERT_EQ(peer().activeObject(), 7);
    drag(QPoint(column(20000), 100), Qt::RightButton);
    EXPECT_EQ(pan->vfoA.filterLow, -20000);
    EXPECT_EQ(pan->vfoA.filterHigh, 20000);
    EXPECT_EQ(pan->vfoB.filterLow, -20000);
    EXPECT_EQ(pan->vfoB.filterHigh, 20000);
    release(QPoint(column(20000), 100), Qt::RightButton);
    press(QPoint(column(-20000), 100), Qt::RightButton);
    ASSERT_EQ(peer().activeObject(), 6);
    drag(QPoint(column(20000), 100), Qt::RightButton);
    EXPECT_EQ(pan->vfoA.filterLow, -100); // -10 Hz at most
    EXPECT_EQ(pan->vfoA.filterHigh, 100);
    release(QPoint(column(20000), 100), Qt::RightButton);
}

TEST_F(PanoramaMouseTest, RitDragStaysInsideTheSpan)
{
    pan->vfoA.ritEnabled = true;
    pan->vfoA.pos = pan->vfoA.posBase = 200000; // +20 kHz
    const QPoint line(column(200000), 100);
    press(line, Qt::LeftButton);
    ASSERT_EQ(peer().activeObject(), 4);
    drag(line + QPoint(100, 0), Qt::LeftButton);
    EXPECT_EQ(pan->vfoA.pos, 200000);               // VFO A stays
    EXPECT_EQ(pan->vfoA.pos + pan->vfoA.rit, 240000); // + RIT within +24 kHz
    drag(line - QPoint(200, 0), Qt::LeftButton);
    EXPECT_EQ(pan->vfoA.rit, -100000);
    release(line - QPoint(200, 0), Qt::LeftButton);
    EXPECT_EQ(pan->vfoA.ritBase, -100000);
}

TEST_F(PanoramaMouseTest, SpectrumMoveFlingsAfterAQuickFlick)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    const qint64 centreBefore = pan->ddsPos;
    press(QPoint(300, 100), Qt::RightButton);
    ASSERT_EQ(peer().dragMode(), 92);
    drag(QPoint(400, 100), Qt::RightButton);
    EXPECT_EQ(pan->ddsPos, centreBefore + 100 * 500); // 100 px = 5 kHz, VFO A keeps its offset
    clock.advance(200);
    release(QPoint(400, 100), Qt::RightButton);
    EXPECT_NE(peer().flingVelocity(), 0);

    // The drag reaching the right edge: the delta is committed and the drag goes on from x = 2.
    press(QPoint(300, 100), Qt::RightButton);
    drag(QPoint(500, 100), Qt::RightButton);
    const qint64 moved = pan->ddsPos;
    drag(QPoint(kWidth - 1, 100), Qt::RightButton);
    EXPECT_EQ(pan->ddsPos, moved);
    EXPECT_EQ(peer().pressPos().x(), 2);
    drag(QPoint(12, 100), Qt::RightButton);
    EXPECT_EQ(pan->ddsPos, moved + 10 * 500); // no jump
    clock.advance(400);
    release(QPoint(12, 100), Qt::RightButton);
    EXPECT_EQ(peer().flingVelocity(), 0);

    struct Case
    {
        double ms;
        qint64 expected;
    };
    // 100 px at a 48 kHz span over 200 ms: 50000 tenths / 200 ms x 10.
    const Case cases[] = {{200.0, 2500}, {400.0, 0}, {0.0, 0}, {-5.0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PanoramaPeer::flingSpeed(0, 50000, 0.0, c.ms, 1.0f), c.expected) << c.ms;
}

// ---- Wheel and notches ---------------------------------------------------------------------------

TEST_F(PanoramaMouseTest, WheelStepsVfoAAndNudgesNotches)
{
    peer().stepIndex() = 9; // 1 kHz
    EXPECT_EQ(PanoramaPeer::wheelSteps(QPoint(0, 120)), 1);
    EXPECT_EQ(PanoramaPeer::wheelSteps(QPoint(-240, 120)), -1);
    EXPECT_EQ(PanoramaPeer::wheelSteps(QPoint(0, 0)), 0);

    const qint64 start = pan->vfoA.pos;
    hoverAt(QPoint(700, 100));
    wheel(QPoint(700, 100), QPoint(0, 120));
    EXPECT_EQ(pan->vfoA.pos, start + 10000);
    wheel(QPoint(700, 100), QPoint(0, -120));
    wheel(QPoint(700, 100), QPoint(0, -120));
    EXPECT_EQ(pan->vfoA.pos, start - 10000);
    wheel(QPoint(700, 100), QPoint(0, 0)); // a touchpad's begin or end: nothing
    EXPECT_EQ(pan->vfoA.pos, start - 10000);

    addNotch(0, -100000, 20000);
    const qint64 notchFreq = peer().notchFilters()[0].frequency;
    QSignalSpy changed(pan.get(), &Panorama::notchFilterChanged);
    hoverAt(QPoint(280, 100));
    wheel(QPoint(280, 100), QPoint(0, 120));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed.at(0).at(2).toDouble(), notchFreq * 0.1 + 1.0);
    EXPECT_DOUBLE_EQ(changed.at(0).at(3).toDouble(), 2000.0);
    EXPECT_EQ(peer().notchFilters()[0].frequency, notchFreq); // moves when set back

    // A middle press switches the notch off through the receiver window.
    press(QPoint(280, 100), Qt::MiddleButton);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(changed.at(1).at(1).toBool());
    release(QPoint(280, 100), Qt::MiddleButton);

    // A left drag of the notch moves it within the span and marks it changed.
    press(QPoint(280, 100), Qt::LeftButton);
    drag(QPoint(300, 100), Qt::LeftButton);
    EXPECT_EQ(peer().notchFilters()[0].frequency, notchFreq + 20 * 500);
    EXPECT_TRUE(peer().notchChanged()[0]);
    release(QPoint(300, 100), Qt::LeftButton);
}

// ---- Release, double click, cursor, publishing ---------------------------------------------------

TEST_F(PanoramaMouseTest, ReleaseReportsLevelsBeforeZoomAndCommitsEveryDelta)
{
    QStringList order;
    QObject::connect(pan.get(), &Panorama::panOffsetChanged, [&] { order << "offset"; });
    QObject::connect(pan.get(), &Panorama::panScaleChanged, [&] { order << "scale"; });
    QObject::connect(pan.get(), &Panorama::zoomPosChanged, [&] { order << "zoomPos"; });
    QObject::connect(pan.get(), &Panorama::zoomScaleChanged, [&] { order << "zoomScale"; });
    // A middle press on the scale bar moves the zoom centre (no animation) and ends as a zoom drag.
    press(QPoint(column(100000), 310), Qt::MiddleButton);
    EXPECT_EQ(peer().dragMode(), 87);
    EXPECT_EQ(pan->zoomPos, 100000);
    release(QPoint(column(100000), 310), Qt::MiddleButton);
    EXPECT_EQ(order, QStringList({"zoomPos", "zoomScale"}));
    order.clear();
    // A plain click on the spectrum reports nothing.
    press(QPoint(700, 100), Qt::LeftButton);
    release(QPoint(700, 100), Qt::LeftButton);
    EXPECT_TRUE(order.isEmpty());
    // The divider drag: delta while dragging, base after the release.
    press(QPoint(700, kRule - 5), Qt::LeftButton);
    ASSERT_EQ(peer().activeObject(), 1);
    drag(QPoint(700, kRule + 95), Qt::LeftButton);
    EXPECT_EQ(peer().rulePos(), kRule + 100);
    EXPECT_EQ(peer().rulePosBase(), kRule);
    release(QPoint(700, kRule + 95), Qt::LeftButton);
    EXPECT_EQ(peer().rulePosBase(), kRule + 100);
    EXPECT_EQ(peer().rulePosDelta(), 0);
}

TEST_F(PanoramaMouseTest, RightDoubleClickSwitchesANotchOff)
{
    addNotch(0, -100000, 20000);
    press(QPoint(280, 100), Qt::RightButton);
    EXPECT_EQ(peer().dragMode(), 45);
    send(QEvent::MouseButtonDblClick, QPoint(280, 100), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(peer().notchFilters()[0].enabled);
    EXPECT_TRUE(peer().notchChanged()[0]);
    release(QPoint(280, 100), Qt::RightButton);
    // The left button's double click leaves it alone.
    addNotch(0, -100000, 20000);
    peer().notchChanged()[0] = false;
    press(QPoint(280, 100), Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, QPoint(280, 100), Qt::LeftButton, Qt::LeftButton);
    release(QPoint(280, 100), Qt::LeftButton);
    EXPECT_TRUE(peer().notchFilters()[0].enabled);
}

TEST_F(PanoramaMouseTest, CursorFollowsTheObjectAndTheDrag)
{
    struct Case
    {
        QPoint at;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {QPoint(800, 310), Qt::OpenHandCursor}, {QPoint(20, 100), Qt::OpenHandCursor},
        {QPoint(700, 100), Qt::BlankCursor},    {QPoint(kCentreX, 310), Qt::PointingHandCursor},
        {QPoint(700, 4), Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        hoverAt(c.at);
        peer().updateMouseCursor();
        EXPECT_EQ(pan->cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
    // Our pictures with the hot spot at (12, 10): the filter cursor over VFO A's line, the band
    // cursor over its high edge (+3 kHz, x = 540).
    const auto picture = [&](QPoint at, const char* file) {
        hoverAt(at);
        peer().updateMouseCursor();
        const QCursor c = pan->cursor();
        const QImage expected = QImage(QString(":resource/Panorama/") + file).convertToFormat(QImage::Format_ARGB32);
        return c.shape() == Qt::BitmapCursor && c.hotSpot() == QPoint(12, 10) && !expected.isNull() &&
               c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32) == expected;
    };
    EXPECT_TRUE(picture(QPoint(kCentreX, 100), "FilterCursor.png"));
    EXPECT_TRUE(picture(QPoint(540, 100), "BandCursor.png"));
    // Dragging the level scale: a closed hand even when the pointer leaves it.
    press(QPoint(20, 100), Qt::LeftButton);
    peer().hoverObject() = 3;
    peer().updateMouseCursor();
    EXPECT_EQ(pan->cursor().shape(), Qt::ClosedHandCursor);
    release(QPoint(20, 100), Qt::LeftButton);
    // A spot in the spot row: a pointing hand.
    ui()->chbShowSpots->setChecked(true);
    peer().visibleSpots().emplace_back(QStringLiteral("  K1AA  "), QStringLiteral("CW"), 7061000, Qt::red, QString());
    hoverAt(QPoint(column(110000), 30));
    peer().updateMouseCursor();
    EXPECT_EQ(pan->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(PanoramaMouseTest, CursorReadoutHidesOnlyWhenAsked)
{
    for (const bool hide : {true, false}) {
        ui()->chbAutoHideCursor->setChecked(hide);
        hoverAt(QPoint(700, 100));
        EXPECT_TRUE(peer().cursorVisible());
        pan->setAutoHideCursor(); // the 2 s timer's slot
        EXPECT_EQ(peer().cursorVisible(), !hide);
    }
}

TEST_F(PanoramaMouseTest, DraggingVfoAReachesTheRadioThroughThePublisher)
{
    pan->updateFreq();
    QSignalSpy commands(&command, &vtrCommand::sCommand);
    peer().stepIndex() = 9; // 1 kHz
    press(QPoint(kCentreX, 100), Qt::LeftButton);
    ASSERT_EQ(peer().dragMode(), 94);
    QList<double> offsets;
    for (int dx : {20, 40, 60}) {
        drag(QPoint(kCentreX + dx, 100), Qt::LeftButton);
        pan->updateFreq();
        for (const QList<QVariant>& args : commands) {
            const QVariantList list = args.at(0).toList();
            if (list.size() > 3 && list.at(0).toInt() == 27 && list.at(2).toUInt() == 0)
                offsets << list.at(3).toDouble();
        }
        commands.clear();
    }
    release(QPoint(kCentreX + 60, 100), Qt::LeftButton);
    // 20 px = 1 kHz each: one command per publisher run with the new offset.
    EXPECT_EQ(offsets, QList<double>({1000.0, 2000.0, 3000.0}));
}

TEST_F(PanoramaMouseTest, MemoryClicksSpectrumWithVfosAndTheZoomHandle)
{
    peer().stepIndex() = 9; // 1 kHz
    // A click in the memory-station row tunes VFO A to the station, rounded to the step.
    ui()->chbShowStationsfromMem->setChecked(true);
    pan->memoryStations = {{7061400.0, QStringLiteral("Beacon")}};
    press(QPoint(column(114000), 15), Qt::LeftButton);
    EXPECT_EQ(peer().dragMode(), 91);
    release(QPoint(column(114000), 15), Qt::LeftButton);
    EXPECT_EQ(vfoA(), 7061000.0);
    pan->memoryStations.clear();

    // A right drag of VFO A moves the spectrum with it: both keep their frequencies on screen.
    pan->vfoA.pos = pan->vfoA.posBase = 0;
    const qint64 centreBefore = pan->ddsPos;
    press(QPoint(kCentreX, 100), Qt::RightButton);
    ASSERT_EQ(peer().dragMode(), 95);
    drag(QPoint(kCentreX + 40, 100), Qt::RightButton); // 2 kHz
    EXPECT_EQ(pan->vfoA.pos, 20000);
    EXPECT_EQ(pan->ddsPos, centreBefore + 20000);
    release(QPoint(kCentreX + 40, 100), Qt::RightButton);
    EXPECT_EQ(vfoA(), 7050000.0 + 0.0); // A's frequency is kept
    EXPECT_EQ(pan->vfoA.posBase, 20000);

    // The zoom handle: 100 px move the zoom centre by 5 kHz, within half the span.
    peer().zoomScale() = peer().zoomScaleBase() = 4.0f;
    press(QPoint(kCentreX, 310), Qt::LeftButton);
    ASSERT_EQ(peer().dragMode(), 127);
    drag(QPoint(kCentreX + 100, 310), Qt::LeftButton);
    EXPECT_EQ(pan->zoomPos, 50000);
    drag(QPoint(kCentreX + 5000, 310), Qt::LeftButton);
    EXPECT_EQ(pan->zoomPos, 240000);
    release(QPoint(kCentreX + 5000, 310), Qt::LeftButton);
    EXPECT_EQ(peer().zoomPosTarget(), 240000);
}

TEST_F(PanoramaMouseTest, EnterPicksAndLeaveClearsUnlessDragging)
{
    peer().pressPos() = QPoint(20, 100);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(pan.get(), &enter);
    EXPECT_EQ(peer().hoverObject(), 2);
    EXPECT_TRUE(peer().mouseInside());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pan.get(), &leave);
    EXPECT_EQ(peer().hoverObject(), 0);
    EXPECT_FALSE(peer().mouseInside());

    // During a drag the pointer may leave and come back: nothing changes.
    QApplication::sendEvent(pan.get(), &enter);
    press(QPoint(20, 100), Qt::LeftButton);
    QApplication::sendEvent(pan.get(), &leave);
    EXPECT_EQ(peer().activeObject(), 2);
    EXPECT_TRUE(peer().mouseInside());
    release(QPoint(20, 100), Qt::LeftButton);
}

// ---- Schedule, XIT, filter B, notch width and divider --------------------------------------------

TEST_F(PanoramaMouseTest, ScheduleXitFilterBNotchWidthAndDivider)
{
    peer().stepIndex() = 9; // 1 kHz
    PanoramaPeer p = peer();

    // A broadcast station under the pointer (in the top row, where nothing is picked): VFO A goes
    // to it, rounded to the step (+2.345 kHz -> +2 kHz).
    pan->setEiBiEnabled(true);
    pan->eibiStations = {{7052345.0, QStringLiteral("Station")}};
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(pan.get(), &enter);
    press(QPoint(column(23450), 4), Qt::LeftButton);
    ASSERT_EQ(p.activeObject(), 0);
    release(QPoint(column(23450), 4), Qt::LeftButton);
    EXPECT_EQ(pan->vfoA.pos, 20000);
    pan->eibiStations.clear();
    pan->setEiBiEnabled(false);
    pan->vfoA.pos = pan->vfoA.posBase = 0;

    // XIT on the transmitting VFO A: its line at -5 kHz dragged 20 px (1 kHz, one step) left; a
    // click in the spectrum then sets XIT unrounded to the pointer's offset.
    pan->vfoA.carriesTx = true;
    pan->vfoA.xitEnabled = true;
    pan->vfoA.xit = pan->vfoA.xitBase = -50000;
    press(QPoint(column(-50000), 100), Qt::LeftButton);
    EXPECT_EQ(p.activeObject(), 18);
    drag(QPoint(column(-50000) - 20, 100), Qt::LeftButton);
    release(QPoint(column(-50000) - 20, 100), Qt::LeftButton);
    EXPECT_EQ(pan->vfoA.xit, -60000);
    press(QPoint(column(123000), 100), Qt::LeftButton);
    release(QPoint(column(123000), 100), Qt::LeftButton);
    EXPECT_EQ(pan->vfoA.xit, 123000);
    EXPECT_EQ(pan->vfoA.pos, 0);
    pan->vfoA.xitEnabled = false;
    pan->vfoA.carriesTx = false;

    // Filter B's high edge (+10 kHz + 3 kHz = x 740) dragged 20 px right: +1 kHz, and filter A follows.
    pan->vfoB.visible = true;
    pan->vfoB.pos = pan->vfoB.posBase = 100000 - pan->ddsPos;
    pan->vfoB.filterLow = pan->vfoB.filterLowBase = 500;
    pan->vfoB.filterHigh = pan->vfoB.filterHighBase = 30000;
    press(QPoint(740, 100), Qt::LeftButton);
    EXPECT_EQ(p.activeObject(), 11);
    drag(QPoint(760, 100), Qt::LeftButton);
    release(QPoint(760, 100), Qt::LeftButton);
    EXPECT_EQ(pan->vfoB.filterHigh, 40000);
    EXPECT_EQ(pan->vfoA.filterHigh, 40000);
    pan->vfoB.visible = false;

    // A notch's low edge: its width |w0 - 2w| with w the pointer's offset, held to 50 Hz .. 5 kHz.
    addNotch(0, 60000, 4000); // +6 kHz, 400 Hz: low edge at x 596
    struct Row
    {
        int dx;
        qint64 width;
    };
    for (const Row r : {Row{-10, 14000}, Row{4, 500}, Row{-100, 50000}}) {
        p.notchFilters()[0].width = 4000;
        press(QPoint(596, 100), Qt::LeftButton);
        ASSERT_EQ(p.activeObject(), 30) << r.dx;
        drag(QPoint(596 + r.dx, 100), Qt::LeftButton);
        EXPECT_EQ(p.notchFilters()[0].width, r.width) << r.dx;
        release(QPoint(596 + r.dx, 100), Qt::LeftButton);
    }

    // The divider stays within [scaleBarHeight + 10, heightPx].
    for (const Row r : {Row{-1000, 30}, Row{1000, kHeight}, Row{-20, kRule - 20}}) {
        p.rulePos() = p.rulePosBase() = kRule;
        p.rulePosDelta() = 0;
        press(QPoint(800, kRule - 10), Qt::LeftButton);
        ASSERT_EQ(p.activeObject(), 1);
        drag(QPoint(800, kRule - 10 + r.dx), Qt::LeftButton);
        release(QPoint(800, kRule - 10 + r.dx), Qt::LeftButton);
        EXPECT_EQ(p.rulePos(), r.width) << r.dx;
    }
}
