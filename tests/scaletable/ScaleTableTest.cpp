/*
 * Drives a frequency table and its digit items with made-up wheel, mouse and hover events and
 * checks the value, signals and colours that result. Frequencies enter through the setters and
 * leave through the signals as hertz, while value(), minimum() and maximum() count tenths of a
 * hertz, so 14.074e6 reads back as 140740000. Events go through sendEvent(), which returns after
 * the item has handled them, so results are checked at once without running an event loop.
 */
#include "ScaleFreqItem.h"
#include "vtrScaleTable.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Digit places in tenths of a hertz.
constexpr int Hz100 = 3, KHz1 = 4, KHz10 = 5, MHz1 = 7, MHz100 = 9;

void wheel(QWidget* w, int delta)
{
    QWheelEvent event(QPointF(2, 2), w->mapToGlobal(QPoint(2, 2)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

void press(QWidget* w, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPoint(2, 2)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// One row of the stepping test. setUp runs before the signal spies exist, so only what act causes
// is counted.
struct Case
{
    const char* name;
    std::function<void(vtrScaleTable&)> setUp;
    std::function<void(vtrScaleTable&)> act;
    double reported; // both signals, hertz; NaN: none
    double value;    // hertz afterwards
};

} // namespace

TEST(vtrScaleTable, StepsAndClearsWithinTheBounds)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Place p is worth 10^p tenths of a hertz. KHz10 therefore adds 100000 tenths, taking
    // 140950000 to 141050000 with a carry into the 100 kHz digit. MHz100 would lift 150 MHz to 250
    // MHz, past the maximum of 160 MHz, so that step is refused, yet both signals still report the
    // unchanged 150 MHz.
    const std::vector<Case> cases = {
        {"refused step keeps the value",
         [](vtrScaleTable& t) { t.setFreqMax(160e6); t.setFreq(150e6); },
         [](vtrScaleTable& t) { wheel(t.digitItem(MHz100), 120); }, 150e6, 150e6},
        {"carry into higher digits",
         [](vtrScaleTable& t) { t.setFreq(14.095e6); },
         [](vtrScaleTable& t) { wheel(t.digitItem(KHz10), 120); }, 14.105e6, 14.105e6},
        {"middle click clears the lower digits",
         [](vtrScaleTable& t) { t.setFreq(14074123.4); },
         [](vtrScaleTable& t) { press(t.digitItem(KHz1), Qt::MiddleButton); }, 14074000.0, 14074000.0},
        {"middle click below the minimum gives the minimum",
         [](vtrScaleTable& t) { t.setFreqMin(14074100.0); t.setFreq(14074123.4); },
         [](vtrScaleTable& t) { press(t.digitItem(KHz1), Qt::MiddleButton); }, 14074100.0, 14074100.0},
        {"wheel delta 0 steps down",
         [](vtrScaleTable& t) { t.setFreq(7.1e6); },
         [](vtrScaleTable& t) { wheel(t.digitItem(MHz1), 0); }, 6.1e6, 6.1e6},
        {"left steps up, right steps down",
         [](vtrScaleTable& t) { t.setFreq(7.1e6); },
         [](vtrScaleTable& t) { press(t.digitItem(Hz100), Qt::LeftButton); press(t.digitItem(Hz100), Qt::LeftButton);
                                press(t.digitItem(Hz100), Qt::RightButton); }, 7.1001e6, 7.1001e6},
        {"a step below zero is refused",
         [](vtrScaleTable& t) { t.setFreq(0.5e6); },
         [](vtrScaleTable& t) { press(t.digitItem(MHz1), Qt::RightButton); }, 0.5e6, 0.5e6},
        {"separators do nothing",
         [](vtrScaleTable& t) { t.setFreq(7e6); },
         [](vtrScaleTable& t) { press(t.separatorItem(0), Qt::LeftButton); wheel(t.separatorItem(1), 120); },
         none, 7e6},
        {"not-a-number is ignored",
         [](vtrScaleTable& t) { t.setFreq(7e6); },
         [](vtrScaleTable& t) { const double nan = std::nan(""); t.setFreqMin(nan); t.setFreqMax(nan);
                                t.setFreq(nan); }, none, 7e6},
    };
    for (const Case& c : cases) {
        vtrScaleTable table;
        c.setUp(table);
        // The spies start after setUp because setFreq() itself emits changedFreq2, which would
        // spoil the rows that expect no signal.
        QSignalSpy first(&table, &vtrScaleTable::changedFreq);
        QSignalSpy second(&table, &vtrScaleTable::changedFreq2);
        c.act(table);
        if (std::isnan(c.reported)) {
            EXPECT_EQ(first.count(), 0) << c.name;
            EXPECT_EQ(second.count(), 0) << c.name;
        } else {
            // A row may act several times, as the one with three clicks does, so the last report
            // is compared. The assertions keep last() from being used on an empty spy.
            ASSERT_GE(first.count(), 1) << c.name;
            ASSERT_EQ(second.count(), first.count()) << c.name;
            EXPECT_DOUBLE_EQ(first.last().at(0).toDouble(), c.reported) << c.name;
            EXPECT_DOUBLE_EQ(second.last().at(0).toDouble(), c.reported) << c.name;
        }
        EXPECT_EQ(table.value(), std::llround(c.value * 10)) << c.name;
    }
}

TEST(vtrScaleTable, ShowsTheFrequencyWithDimLeadingZeros)
{
    vtrScaleTable table;
    EXPECT_EQ(table.maximum(), 5000000000LL);
    EXPECT_EQ(table.minimum(), 0);
    for (int p = 0; p < vtrScaleTable::Digits; ++p)
        EXPECT_FALSE(table.digitItem(p)->isSignificant()) << p;

    QSignalSpy first(&table, &vtrScaleTable::changedFreq);
    QSignalSpy second(&table, &vtrScaleTable::changedFreq2);
    table.setFreq(14.074e6);
    EXPECT_EQ(table.value(), 140740000);
    EXPECT_EQ(table.shownText(), "0014.074.000.0");
    // 140740000 has nine digits and fills places 8 to 0, so places 10 and 9 are leading zeros;
    // zeros further right count as significant.
    EXPECT_FALSE(table.digitItem(10)->isSignificant());
    EXPECT_FALSE(table.digitItem(9)->isSignificant());
    for (int p = 0; p <= 8; ++p)
        EXPECT_TRUE(table.digitItem(p)->isSignificant()) << p;
    // Setting the frequency from code is told through changedFreq2 alone, while a step by the user
    // emits both signals.
    EXPECT_EQ(first.count(), 0);
    ASSERT_EQ(second.count(), 1);
    EXPECT_DOUBLE_EQ(second.at(0).at(0).toDouble(), 14.074e6);

    // A refused step puts the digit back.
    table.setFreqMax(160e6);
    table.setFreq(150e6);
    wheel(table.digitItem(MHz100), 120);
    EXPECT_EQ(table.digitItem(MHz100)->digit(), 1);

    // Following step after clearing starts from the cleared value.
    table.setFreqMax(5e8);
    table.setFreq(14074123.4);
    press(table.digitItem(KHz1), Qt::MiddleButton);
    // 1 MHz on top of the cleared 14074000.0 Hz gives 150740000 tenths; a step from the old value
    // would give 150741234.
    press(table.digitItem(MHz1), Qt::LeftButton);
    EXPECT_EQ(table.value(), 150740000);
}

TEST(vtrScaleTable, BoundsFollowTheirLimits)
{
    vtrScaleTable table;
    // 2e10 Hz lies above the limit: as a maximum it is cut to Limit, but as a minimum, further
    // down, it leaves 0 in place.
    table.setFreqMax(2e10);
    EXPECT_EQ(table.maximum(), vtrScaleTable::Limit);
    table.setFreqMax(-1);
    EXPECT_EQ(table.maximum(), vtrScaleTable::Limit);
    table.setFreqMin(-5);
    EXPECT_EQ(table.minimum(), 0);
    table.setFreqMin(2e10);
    EXPECT_EQ(table.minimum(), 0);

    table.setFreqMin(1e6);
    // setFreq() pulls its argument into the bounds: 5e5 is raised to 1e6 here, and 9e6 is lowered
    // to 3e6 below.
    table.setFreq(5e5);
    EXPECT_EQ(table.value(), 10000000);
    table.setFreqMin(2e6);
    EXPECT_EQ(table.value(), 10000000) << "a new minimum alone moves nothing";
    table.setFreqMax(3e6);
    table.setFreq(9e6);
    EXPECT_EQ(table.value(), 30000000);
}

TEST(ScaleFreqItem, HoverFadesInAndOutInEightSteps)
{
    vtrScaleTable table;
    ScaleFreqItem* item = table.digitItem(5);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(item, &enter);
    EXPECT_TRUE(item->isHovered());
    EXPECT_TRUE(item->isFading());
    std::vector<int> seen;
    // The fade is advanced by hand; the cap of 20 ends the loop if fading should never finish.
    while (item->isFading() && seen.size() < 20) {
        item->colorUpdate();
        seen.push_back(item->alpha());
    }
    // Alpha climbs by ten a step, and the eighth step is cut to five so that it ends exactly at
    // 255.
    EXPECT_EQ(seen, std::vector<int>({190, 200, 210, 220, 230, 240, 250, 255}));
    EXPECT_EQ(item->topColor().alpha(), 255);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(item, &leave);
    int steps = 0;
    while (item->isFading() && steps < 20) {
        item->colorUpdate();
        ++steps;
    }
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(item->alpha(), ScaleFreqItem::RestAlpha);

    // Separators do not light up.
    QApplication::sendEvent(table.separatorItem(0), &enter);
    EXPECT_FALSE(table.separatorItem(0)->isHovered());
    // grab() renders the table without showing it, so the painting code runs; the pixels
    // themselves are not compared.
    table.resize(400, 80);
    EXPECT_FALSE(table.grab().isNull());
}
