#include "SMeter.h"

#include "ManualClock.h"
#include "PowerMeterProc.h"
#include "SMeterOptions.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QComboBox>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>
#include <limits>

namespace {

// Counts the paint events a widget receives.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A meter shown on screen, its paint events counted from the start.
struct ShownMeter
{
    SMeter m;
    PaintCounter counter;
    // False when the window was not exposed.
    bool show()
    {
        m.resize(300, 60);
        m.show();
        m.installEventFilter(&counter);
        return QTest::qWaitForWindowExposed(&m);
    }
};

void steps(SMeter& m, int n)
{
    for (int i = 0; i < n; ++i)
        m.updatePower();
}

void move(SMeter& m, QPoint to)
{
    QMouseEvent e(QEvent::MouseMove, to, m.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&m, &e);
}

QImage grabbed(SMeter& m)
{
    m.onTimeout();
    return m.grab().toImage();
}

} // namespace

TEST(SMeter, InputsAreLimited)
{
    SMeter m;
    struct Case
    {
        double in;
        float out;
    };
    for (const Case& c : {Case{20, 10}, Case{-200, -160}, Case{-73, -73},
                          Case{std::numeric_limits<double>::quiet_NaN(), -160}}) {
        m.setDbm(c.in);
        EXPECT_EQ(m.rawLevel(), c.out) << c.in;
        EXPECT_TRUE(m.isDirty());
    }
    m.setAdcLevels(-130, 5);
    EXPECT_EQ(m.adcLeft(), -120);
    EXPECT_EQ(m.adcRight(), 0);
    m.setMicLevel(10);
    EXPECT_EQ(m.micLevel(), 3);
    m.setMicLevel(-40);
    EXPECT_EQ(m.micLevel(), -30);
    m.setSwr(0.5);
    EXPECT_EQ(m.swr(), 1);
    m.setSwr(20);
    EXPECT_EQ(m.swr(), 11);

    m.setDbm(-50);
    m.SetTx(true);
    m.setDbm(20);
    m.setDbm(-200);
    EXPECT_EQ(m.rawLevel(), -50);

    m.setProtectionOpacity(3.1);
    EXPECT_EQ(m.protectionOpacity(), 1);
    m.setProtectionOpacity(-0.2);
    EXPECT_EQ(m.protectionOpacity(), 0);
}

TEST(SMeter, SquelchValueAndDrag)
{
    SMeter m;
    m.resize(300, 60);
    m.show(); // delivers the resize
    QSignalSpy spy(&m, &SMeter::sql);
    m.setSqlValue(5);
    m.setSqlValue(-150);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[0].first().toDouble(), 0);
    EXPECT_EQ(spy[1].first().toDouble(), -140);

    m.setSqlValue(-100);
    m.setSqlEnable(true);
    spy.clear();
    // -100 dBm on a 300 px meter: (50) * 290 / 160 + 5 = 95.6
    const QPoint cursor(94, 30);
    QTest::mousePress(&m, Qt::LeftButton, {}, cursor);
    move(m, QPoint(290, 30));
    // Past the right end: held at int(X(0)) = 276, which reads (276 - 5) * 160 / 290 - 150.
    const double expected = (276 - 5) * 160.0 / 290 - 150;
    ASSERT_GE(spy.size(), 1);
    EXPECT_NEAR(spy.last().first().toDouble(), expected, 1e-4);
    EXPECT_NEAR(expected, -0.48, 0.01);

    m.setSqlValue(-120); // ignored during the drag
    EXPECT_NEAR(m.getSqlValue(), expected, 1e-4);

    spy.clear();
    QTest::mouseRelease(&m, Qt::LeftButton, {}, QPoint(290, 30));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_NEAR(spy.last().first().toDouble(), expected, 1e-4);

    // Disabled: a press on the cursor starts no drag.
    m.setSqlValue(-100);
    m.setSqlEnable(false);
    spy.clear();
    QTest::mousePress(&m, Qt::LeftButton, {}, cursor);
    move(m, QPoint(200, 30));
    QTest::mouseRelease(&m, Qt::LeftButton, {}, QPoint(200, 30));
    EXPECT_TRUE(spy.isEmpty());
}

TEST(SMeter, LevelSettlesAndLimitsForgetTheStart)
{
    SMeter m;
    m.setDbm(-73);
    steps(m, 2000);
    // The smoother's DC gain: 0.017384 / 0.0174.
    EXPECT_NEAR(m.displayedLevel(), -73 * 0.017384 / 0.0174, 0.005);
    EXPECT_NEAR(m.displayedLevel(), -72.93, 0.01);
    EXPECT_EQ(sUnitsText(m.displayedLevel(), false), "S9");
    EXPECT_GT(m.lowLimit(), -73.5);
    EXPECT_LE(m.lowLimit(), m.displayedLevel());
    EXPECT_GE(m.highLimit(), m.displayedLevel());
}

TEST(SMeter, OneRepaintPerTick)
{
    ShownMeter shown;
    ASSERT_TRUE(shown.show());
    SMeter& m = shown.m;
    PaintCounter& counter = shown.counter;
    QCoreApplication::processEvents();
    counter.paints = 0;
    for (int i = 0; i < 20; ++i)
        m.setDbm(-100 + i);
    m.onTimeout();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    m.onTimeout(); // nothing changed since
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
}

// A reading that keeps arriving unchanged settles and is then not drawn again; a new reading, a
// colour change or a marked meter is.
TEST(SMeter, SteadyReadingIsNotRepainted)
{
    ShownMeter shown;
    ASSERT_TRUE(shown.show());
    SMeter& m = shown.m;
    PaintCounter& counter = shown.counter;
    auto tick = [&] {
        m.setDbm(-80);
        m.updatePower();
        m.updatePower();
        m.onTimeout();
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 600; ++i)
        tick();
    counter.paints = 0;
    for (int i = 0; i < 50; ++i)
        tick();
    EXPECT_EQ(counter.paints, 0);

    m.setDbm(-60);
    m.onTimeout();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    m.setDbm(-60);
    m.updatePower();
    m.onTimeout();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 2) << "the needle moves toward the new reading";

    for (int i = 0; i < 600; ++i) {
        m.setDbm(-60);
        m.updatePower();
        m.onTimeout();
    }
    QCoreApplication::processEvents();
    counter.paints = 0;
    m.markDirty();
    m.onTimeout();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    m.setColorParam(m.colours());
    m.onTimeout();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 2);
}

// A last reading (a radio that went quiet) is drawn all the way: the needle is repainted while it
// moves toward it, not only once.
TEST(SMeter, NeedleIsDrawnOnItsWayAfterTheLastReading)
{
    ShownMeter shown;
    ASSERT_TRUE(shown.show());
    SMeter& m = shown.m;
    PaintCounter& counter = shown.counter;
    m.setDbm(-50);
    steps(m, 3000);
    m.onTimeout();
    QCoreApplication::processEvents();
    counter.paints = 0;

    m.setDbm(-140);
    for (int i = 0; i < 100; ++i) {
        m.updatePower();
        m.onTimeout();
        QCoreApplication::processEvents();
    }
    EXPECT_GE(counter.paints, 50);
    steps(m, 3000);
    m.onTimeout();
    QCoreApplication::processEvents();
    EXPECT_NEAR(m.displayedLevel(), -140 * 0.017384 / 0.0174, 0.05);
}

// Readings that change on every 10 ms step are shown at most 25 times a second: the meter's
// repaint tick, its only timer, runs at 40 ms while they come.
TEST(SMeter, ChangingReadingsAreShownAtMostTwentyFiveTimesASecond)
{
    ShownMeter shown;
    ASSERT_TRUE(shown.show());
    SMeter& m = shown.m;
    QTimer readings;
    float level = -100;
    QObject::connect(&readings, &QTimer::timeout, [&] {
        level = level > -60 ? -100 : level + 7;
        m.setDbm(level);
    });
    readings.start(10);
    const int before = shown.counter.paints;
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.counter.paints >= before + 3; }, 10000));
    readings.stop();
    const QList<QAbstractEventDispatcher::TimerInfo> timers =
        QAbstractEventDispatcher::instance()->registeredTimers(&m);
    ASSERT_EQ(timers.size(), 1);
    EXPECT_GE(timers.front().interval, 40);
}

// An idle meter stops both its ticks: the smoothing once the readings have settled, the repaint
// tick after one without a change. A changed input starts both; a repeated one does not; while
// transmitting the smoothing never stops (the power arrives without a call).
TEST(SMeter, TicksStopWhileNothingMoves)
{
    SMeter m;
    EXPECT_TRUE(m.smoothing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.smoothing() && !m.repaintTicking(); }, 30000))
        << "on its own timers";

    m.setDbm(-50);
    EXPECT_TRUE(m.smoothing());
    EXPECT_TRUE(m.repaintTicking());
    int moving = 0;
    while (m.smoothing() && moving < 5000) {
        m.updatePower();
        ++moving;
    }
    EXPECT_GT(moving, SMeter::historySize) << "the limits forget the old level first";
    EXPECT_NEAR(m.displayedLevel(), -50 * 0.017384 / 0.0174, 0.01) << "stopped only once settled";
    EXPECT_NEAR(m.lowLimit(), m.displayedLevel(), 0.01);
    m.setDbm(-50);
    m.setAdcLevels(-100, -100);
    EXPECT_FALSE(m.smoothing()) << "nothing new";

    m.onTimeout(); // shows the repeated reading's mark
    m.onTimeout();
    EXPECT_FALSE(m.repaintTicking());
    m.setMeterType(1);
    EXPECT_TRUE(m.repaintTicking()) << "a change to show";
    m.onTimeout();
    m.onTimeout();
    EXPECT_FALSE(m.repaintTicking());

    for (const auto& input : std::vector<std::function<void()>>{
             [&] { m.setDbm(-60); }, [&] { m.setAdcLevels(-90, -100); }, [&] { m.setMicLevel(-10); },
             [&] { m.setSwr(2); }}) {
        steps(m, 5000);
        ASSERT_FALSE(m.smoothing());
        input();
        EXPECT_TRUE(m.smoothing());
    }

    m.SetTx(true);
    steps(m, 1000);
    EXPECT_TRUE(m.smoothing());
    m.SetTx(false);
    steps(m, 5000);
    EXPECT_FALSE(m.smoothing());
}

TEST(SMeter, MeterKindFollowsTypesAndTransmit)
{
    SMeter m;
    QSignalSpy rx(m.rxAction(1), &QAction::triggered);
    m.SetTx(true);
    EXPECT_EQ(m.meterKind(), SMeter::KindMic);
    m.SetRxType(1);
    EXPECT_TRUE(m.rxAction(1)->isChecked());
    EXPECT_EQ(m.meterKind(), SMeter::KindMic);
    m.SetTx(false);
    EXPECT_EQ(m.meterKind(), SMeter::KindAdc);
    EXPECT_TRUE(rx.isEmpty());

    m.SetTxType(1); // receiving: only stored
    EXPECT_EQ(m.meterKind(), SMeter::KindAdc);
    EXPECT_TRUE(m.txAction(1)->isChecked());
    m.SetTx(true);
    EXPECT_EQ(m.meterKind(), SMeter::KindPower);

    // Menu choices.
    m.txAction(0)->trigger();
    EXPECT_EQ(m.meterKind(), SMeter::KindMic);
    m.rxAction(0)->trigger();
    EXPECT_EQ(m.meterKind(), SMeter::KindMic);
    m.SetTx(false);
    EXPECT_EQ(m.meterKind(), SMeter::KindSMeter);

    QSignalSpy ext(&m, &SMeter::visibleExtMeterChanged);
    m.setVisibleExtMeter(true);
    EXPECT_TRUE(ext.isEmpty());
    m.showSMeterAction()->trigger();
    ASSERT_EQ(ext.size(), 1);
    EXPECT_FALSE(ext.first().first().toBool());
}

TEST(SMeter, OverloadFlashesAreSpacedOnTheClock)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    SMeter m;
    clock.advance(1000);
    m.onAdcOverflow();
    ASSERT_EQ(m.overloadAnimation()->state(), QAbstractAnimation::Running);
    m.overloadAnimation()->stop(); // the flash ends
    m.setDbm(-80);
    m.onTimeout(); // a repaint tick clears the flash flag

    clock.advance(500);
    m.onAdcOverflow();
    m.onAdcOverflow();
    EXPECT_EQ(m.overloadAnimation()->state(), QAbstractAnimation::Stopped);
    clock.advance(500);
    m.onAdcOverflow();
    EXPECT_EQ(m.overloadAnimation()->state(), QAbstractAnimation::Running);
    m.overloadAnimation()->stop();

    // Switched off: no flash.
    m.showOverloadAction()->setChecked(false);
    m.onTimeout();
    clock.advance(2000);
    m.onAdcOverflow();
    EXPECT_EQ(m.overloadAnimation()->state(), QAbstractAnimation::Stopped);

    m.onAlarm();
    EXPECT_EQ(m.protectionAnimation()->state(), QAbstractAnimation::Running);
    for (double t : {0.0, 0.3, 0.5, 0.7, 1.0}) {
        m.protectionAnimation()->setCurrentTime(int(t * 2000));
        EXPECT_GE(m.protectionOpacity(), 0);
        EXPECT_LE(m.protectionOpacity(), 1);
    }
    m.protectionAnimation()->stop();
}

TEST(SMeter, NeedlePixels)
{
    SMeter m;
    m.resize(300, 60);
    m.setDbm(-73);
    steps(m, 2000);
    QImage img = grabbed(m);
    // X(-72.93) = 77.07 * 290 / 160 + 5 = 144.7: outline at 144 and 147, Cursor colour between.
    const int y = 40;
    EXPECT_EQ(QColor(img.pixel(144, y)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(145, y)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(147, y)), QColor(Qt::black));

    // "Dark" turns the outline red.
    m.optionsPage()->styleBox()->setCurrentIndex(2);
    EXPECT_EQ(m.colours().style, 2);
    img = grabbed(m);
    EXPECT_EQ(QColor(img.pixel(144, y)), QColor(Qt::red));
}

// The needle passes behind the dBm reading at the top left, on a laptop's meter and on a wider one:
// no needle pixel inside the reading's rows, the needle whole on the rails below it.
TEST(SMeter, NeedlePassesBehindTheReading)
{
    for (const int width : {140, 215, 300}) {
        for (const int x : {12, 40, 62}) {
            const float w = float(width - 10);
            const double level = (x - 5) / (0.00625 * w) - 150; // levelX(level) = x
            SCOPED_TRACE(QStringLiteral("%1 px, %2 dBm").arg(width).arg(level).toStdString());
            SMeter m;
            m.resize(width, 60);
            m.setDbm(level);
            steps(m, 2000);
            const QImage img = grabbed(m);
            const int needle = int(m.levelX(m.displayedLevel()));
            ASSERT_NEAR(needle, x, 1);
            const auto white = [&](int px, int py) {
                const QColor c(img.pixel(px, py));
                return c.red() > 200 && c.green() > 200 && c.blue() > 200;
            };
            const int half = 30;
            EXPECT_TRUE(white(needle + 1, half)) << "the needle on the rails";
            // The reading's rows: its glyphs' top down to its baseline, 12 px above the rails.
            for (int y = 6; y <= half - 12; ++y)
                EXPECT_FALSE(white(needle + 1, y) && white(needle + 2, y)) << "row " << y;
        }
    }
}

TEST(SMeter, TransmitNeedlePixels)
{
    PowerMeterProc* power = PowerMeterProc::instance();
    const bool peakMode = power->peakMode;
    power->peakMode = false;
    power->rmsHold = 150;
    SMeter m;
    m.resize(300, 60);
    m.SetTxType(1);
    m.SetTx(true);
    m.setMeterType(1);
    steps(m, 1);
    const int half = 30;
    const float u = 290 / 6.05f;
    QImage img = grabbed(m);
    // 120 W mark: 6u + 4.
    const int powerX = int(120 * 0.05f * u + 4);
    EXPECT_EQ(QColor(img.pixel(powerX, half - 12)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(powerX + 1, half - 12)), QColor(Qt::white));
    power->rmsHold = 0;
    power->peakMode = peakMode;

    // SWR needle outline, r = 290 / 4.1.
    const float r = 290 / 4.1f;
    struct Case
    {
        double swr;
        int x;
    };
    for (const Case& c : {Case{1, 4}, Case{2, int(r + 4)}, Case{11, int(4.05f * r + 5)}}) {
        SCOPED_TRACE(c.swr);
        SMeter meter;
        meter.resize(300, 60);
        meter.SetTxType(1);
        meter.SetTx(true);
        meter.setSwr(c.swr);
        steps(meter, 3000);
        img = grabbed(meter);
        // Above the "SWR" reading, which the needle passes behind.
        EXPECT_EQ(QColor(img.pixel(c.x, half + 5)), QColor(Qt::black));
        EXPECT_EQ(QColor(img.pixel(c.x + 1, half + 5)), QColor(Qt::white));
    }
}

TEST(SMeter, FirstSUnitLabelsMakeRoomForTheReadout)
{
    // Bright pixels around the "S1" label, centred on X(S9 - 48), below the ticks: HF 57.6, VHF 21.3.
    const auto s1Pixels = [](SMeter& m, float s9 = -73) {
        const QImage img = grabbed(m);
        const int half = 30;
        const int centre = int((s9 - 48 + 150) * 290 / 160 + 5);
        int bright = 0;
        for (int x = centre - 8; x <= centre + 8; ++x)
            for (int y = half + 8; y < 60; ++y) {
                const QColor c(img.pixel(x, y));
                bright += c.red() > 128 && c.green() > 128 && c.blue() > 128;
            }
        return bright;
    };
    SMeter m;
    m.resize(300, 60);
    EXPECT_GT(s1Pixels(m), 0);

    m.setDbm(-60);
    steps(m, 500);
    m.setScaleFlag(true); // rebuilds the scale
    m.setScaleFlag(false);
    EXPECT_EQ(s1Pixels(m), 0);

    // On the VHF scale "S1" is missing even at rest.
    SMeter vhf;
    vhf.resize(300, 60);
    vhf.setDbm(-100); // below S9, and the needle away from the label
    steps(vhf, 500);
    vhf.grab();
    vhf.setScaleFlag(true);
    EXPECT_EQ(s1Pixels(vhf, -93), 0);
}

// On a narrow meter the S and "+dB" labels below the scale do not run into each other: each
// stretch of label pixels (gaps under 3 px joined) is one label wide at most.
TEST(SMeter, NarrowScaleLeavesOutLabelsThatWouldTouch)
{
    for (const int width : {140, 200, 300}) {
        SCOPED_TRACE(width);
        SMeter m;
        m.resize(width, 60);
        m.setDbm(-150); // the needle at the left end, out of the way
        steps(m, 500);
        m.setScaleFlag(true);
        m.setScaleFlag(false);
        const QImage img = grabbed(m);
        const int half = 30;
        std::vector<bool> ink(std::size_t(img.width()), false);
        for (int x = 12; x < img.width(); ++x)
            for (int y = half + 8; y < 60; ++y) {
                const QColor c(img.pixel(x, y));
                if (c.red() > 128 && c.green() > 128 && c.blue() > 128)
                    ink[std::size_t(x)] = true;
            }
        int runs = 0, widest = 0, start = -1, lastInk = -10;
        for (int x = 0; x < img.width(); ++x) {
            if (!ink[std::size_t(x)])
                continue;
            if (x - lastInk > 3) {
                start = x;
                ++runs;
            }
            lastInk = x;
            widest = std::max(widest, x - start + 1);
        }
        EXPECT_GE(runs, 3);
        EXPECT_LE(widest, 26); // "+80" and the scale's end mark
    }

    // A reading past S9 ("S9 +10", yellow, at the left end) keeps the labels off it.
    SMeter m;
    m.resize(200, 60);
    m.setDbm(-63);
    steps(m, 500);
    const QImage img = grabbed(m);
    int readingEnd = 0, firstLabel = img.width();
    for (int x = 0; x < img.width(); ++x)
        for (int y = 38; y < 60; ++y) {
            const QColor c(img.pixel(x, y));
            if (c.red() > 160 && c.green() > 160 && c.blue() < 100)
                readingEnd = std::max(readingEnd, x);
            else if (c.red() > 128 && c.green() > 128 && c.blue() > 128 && x > 12)
                firstLabel = std::min(firstLabel, x);
        }
    EXPECT_GT(readingEnd, 20);
    EXPECT_GT(firstLabel, readingEnd + 2);
}

// The dBm reading at the top left ("-139.9dBm", "Overload ADC" widest of all) keeps the dBm labels
// above the scale off it, on a desktop's meter and on a small window's.
TEST(SMeter, TopLabelsStartAfterTheWidestReading)
{
    for (const int width : {200, 240, 260, 300, 350, 400}) {
        for (const double level : {-139.9, -102.0}) {
            SCOPED_TRACE(QStringLiteral("%1 px, %2 dBm").arg(width).arg(level).toStdString());
            SMeter m;
            m.resize(width, 60);
            m.setDbm(level);
            steps(m, 500);
            m.setScaleFlag(true); // rebuilds the scale for this width
            m.setScaleFlag(false);
            const QImage img = grabbed(m);
            const int half = 30;
            // The needle: the bright column that crosses the rails.
            int needle = -1;
            for (int x = 0; x < img.width(); ++x) {
                const QColor c(img.pixel(x, half));
                if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                    needle = x;
            }
            int readingEnd = 0, firstLabel = img.width();
            for (int x = 0; x < img.width(); ++x) {
                if (std::abs(x - needle) <= 2)
                    continue;
                for (int y = 2; y < half - 6; ++y) {
                    const QColor c(img.pixel(x, y));
                    if (c.red() > 160 && c.green() > 160 && c.blue() < 100)
                        readingEnd = std::max(readingEnd, x);
                    else if (c.red() > 128 && c.green() > 128 && c.blue() > 128)
                        firstLabel = std::min(firstLabel, x);
                }
            }
            EXPECT_GT(readingEnd, 40);
            EXPECT_GT(firstLabel, readingEnd + 2);
            EXPECT_LT(firstLabel, img.width()) << "no label drawn";
        }
    }
}
