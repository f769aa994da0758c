/*
 * Checks the band-scope display by itself, by writing its fields, calling a method and reading the
 * fields or signals that result. Frequencies inside the display are integers in tenths of Hz,
 * while its frequency setters and signals use Hz, so inputs and expected values often differ by a
 * factor of ten. The displayOffset field holds the negated centre. Zoom is split into a
 * power-of-two decimation, which shortens the span, and a residual factor from 1 to just below 2.
 * Tests that wait run the event loop and with it the display's own timers; the others call the
 * tick by hand.
 */
#include "BandScopeTestSupport.h"
#include "ManualClock.h"
#include "PanBandScope.h"
#include "vtrCommand.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// The display without options dialog or device: 80 MHz, 1000 pixels wide.
class PanBandScopeTest : public ::testing::Test
{
protected:
    // The zoom table calls this again for each row to get a fresh display; the assignment destroys
    // the previous one, so pointers and spies on it must be out of use by then.
    void SetUp() override
    {
        scope = std::make_unique<PanBandScope>(nullptr, nullptr, nullptr);
        // The widget isn't shown here, so the size fields are written directly. At the full span a
        // width of 1000 makes one pixel 800000 tenths of Hz.
        scope->widgetWidth = 1000;
        scope->widgetHeight = 400;
    }

    // Zoom scale as the zoom step leaves it, with the derived residual zoom.
    void setScale(float scale)
    {
        // Only the zoom fields and the span change; centre and anchor keep their values and are
        // set afterwards where a test needs them. The scale is expected to be at least 1, since a
        // small fraction would make the exponent negative and shifting by that is undefined. A
        // scale of 5 gives residual 1.25, exponent 2 and span 200000000.
        scope->zoomScale = scale;
        scope->zoomDelta = 0;
        float r = scale;
        while (r >= 2)
            r *= 0.5f;
        scope->residualZoom = r;
        scope->decimation = static_cast<int>(std::log(scale) / std::log(2.0));
        // The division is done in whole Hz before the factor of ten, so it truncates at high
        // exponents: exponent 12 gives 19531 Hz and a span of 195310, not 195312.
        scope->span = static_cast<qint64>(80000000 / (1 << scope->decimation)) * 10;
    }

    std::unique_ptr<PanBandScope> scope;
};

// The pixel of frequency f by the display's formula, computed here.
double pixelOf(const PanBandScope& s, qint64 f)
{
    const double w = s.widgetWidth;
    const double c = -static_cast<double>(s.displayOffset.value);
    const double z = static_cast<double>(s.zoomPos.value);
    // With residual 1 the anchor cancels out and the span runs from edge to edge: f = 0 with
    // centre 400000000 and span 800000000 gives 500 - 500 = 0. A larger residual stretches the
    // picture around the anchor frequency c + z.
    return w / 2 + w * (z + s.residualZoom * (static_cast<double>(f) - c - z)) / static_cast<double>(s.span);
}

// The expected numbers are the starting state that later tests build on without setting it again.
TEST_F(PanBandScopeTest, ConstructionShowsTheFullBandCentred)
{
    EXPECT_EQ(scope->span, 800000000);
    // The label value is in Hz, unlike the span above it.
    EXPECT_EQ(scope->spanLabel, 80000000);
    EXPECT_EQ(scope->centerFreq(), 400000000);
    EXPECT_EQ(scope->lowerLimit, 0);
    // The display alone starts with an upper limit of 160 MHz, twice its span. Tests that need the
    // 80 MHz limit write it themselves.
    EXPECT_EQ(scope->upperLimit, 1600000000);
    EXPECT_FLOAT_EQ(scope->rxOffset.value, 140);
    EXPECT_FLOAT_EQ(scope->rxRange.value, 80);
    ASSERT_EQ(scope->markers.size(), 8u);
    EXPECT_TRUE(scope->markers[0]->mainEnabled);
    EXPECT_FALSE(scope->markers[1]->mainEnabled);
    EXPECT_EQ(scope->broadcastBands.size(), 14);
    EXPECT_EQ(scope->broadcastBands.front().name, "120M");
    EXPECT_EQ(scope->broadcastBands.back().upper, 26100000);
    EXPECT_EQ(scope->spectrum[0], -150.0f);
    EXPECT_EQ(scope->spectrum[4095], -150.0f);
    EXPECT_EQ(scope->binCount, 4096);
}

// Qt numbers a class's own signals first and then its slots, in declaration order. Inserting,
// removing or moving one shifts the numbers after it, which this test turns into a failure.
TEST_F(PanBandScopeTest, SignalsAndSlotsKeepTheirNumbers)
{
    const QMetaObject* mo = scope->metaObject();
    const struct { const char* signature; int number; } methods[] = {
        {"changedVfo(uint,uint,double)", 0},      {"changedDecimateFactor(int)", 7},
        {"setBigMode()", 8},                      {"setSmeter(uint,uint,double)", 14},
        {"setCenterFreq(double,bool)", 18},       {"setStepFreqIndex(int)", 30},
        {"FilterAFreq(double*,double*)", 34},     {"onTimeout()", 37},
        {"levelToRgb(float)", 42},                {"updateSubWaterfall()", 43},
        {"setStopWfFlag(bool)", 47},
    };
    // Subtracting the method offset removes the inherited methods. An unknown signature yields
    // index -1 and so a negative difference, which can't match an expected number.
    for (const auto& m : methods)
        EXPECT_EQ(mo->indexOfMethod(m.signature) - mo->methodOffset(), m.number) << m.signature;
    EXPECT_EQ(mo->methodCount() - mo->methodOffset(), 48);
}

// One row of the zoom table: the state before the step, the step, and the scale and exponent
// wanted after it.
struct ZoomCase
{
    const char* name;
    float scale;
    qint64 anchor; // zoom anchor offset, tenths of Hz
    qint64 centre; // tenths of Hz
    int step;
    float wantScale;
    int wantExponent;
    // False where the limits hold the centre back, so that the anchor can't stay on its pixel.
    bool anchorKeepsPixel;
};

// Compares the state before and after one zoom step. Crossing a power of two changes the span, and
// the centre has to move to hold the anchor's pixel; below that only the residual zoom changes.
TEST_F(PanBandScopeTest, ZoomStepTable)
{
    // One step multiplies or divides by 1.2. From 1.9 the scale becomes 2.28: exponent 1, residual
    // 1.14, span halved. An anchor 100000000 right of the centre sits at pixel 625; to stay there
    // it must be 50000000 away, so the centre moves to 450000000. In the limited row the centre
    // would have to go to 125000000, but half the new span is 200000000, so it stays and the pixel
    // goes from 312.5 to 125.
    const ZoomCase cases[] = {
        {"max stays", 8190.0f, 0, 400000000, +1, 8190.0f, 12, true},
        {"min stays", 1.0f, 0, 400000000, -1, 1.0f, 0, true},
        {"residual only", 1.2f, 30000000, 400000000, +1, 1.44f, 0, true},
        {"across two, anchor off centre", 1.9f, 100000000, 400000000, +1, 1.9f * 1.2f, 1, true},
        {"across two, zone limits the centre", 1.9f, -150000000, 200000000, +1, 1.9f * 1.2f, 1,
         false},
        {"out across two", 2.1f, 0, 400000000, -1, 2.1f / 1.2f, 0, true},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh display keeps limits, markers and zoom of one row from leaking into the next.
        SetUp();
        setScale(c.scale);
        scope->displayOffset.set(-c.centre);
        scope->zoomPos.set(c.anchor);
        const qint64 oldSpan = scope->span;
        const qint64 anchorFreq = c.centre + c.anchor;
        // The pixel has to be taken before the step, because the step changes the span, the
        // residual zoom and possibly the centre it depends on.
        const double anchorPixel = pixelOf(*scope, anchorFreq);
        QSignalSpy decimate(scope.get(), &PanBandScope::changedDecimateFactor);

        scope->setZoomValueStep(c.step);

        EXPECT_NEAR(scope->zoomScale, c.wantScale, 1e-3);
        EXPECT_EQ(scope->decimation, c.wantExponent);
        // The signal comes once even where the scale stays at its end value. The assertion stops
        // the test here because the next line reads the first emission.
        ASSERT_EQ(decimate.count(), 1);
        EXPECT_EQ(decimate.at(0).at(0).toInt(), c.wantExponent);
        const qint64 wantSpan = static_cast<qint64>(80000000 / (1 << c.wantExponent)) * 10;
        EXPECT_EQ(scope->span, wantSpan);
        EXPECT_EQ(scope->spanLabel, 80000000 / (1 << c.wantExponent));
        float r = c.wantScale;
        while (r >= 2)
            r *= 0.5f;
        EXPECT_NEAR(scope->residualZoom, r, 1e-4);
        // With an unchanged span the zoom is purely residual, and neither centre nor anchor may
        // move.
        if (wantSpan == oldSpan) {
            EXPECT_EQ(scope->centerFreq(), c.centre);
            EXPECT_EQ(scope->zoomPos.value, c.anchor);
        }
        // The anchor frequency never changes; its pixel stays unless the zone limited the centre.
        EXPECT_NEAR(static_cast<double>(scope->centerFreq() + scope->zoomPos.value),
                    static_cast<double>(anchorFreq), 1.0);
        if (c.anchorKeepsPixel)
            EXPECT_NEAR(pixelOf(*scope, anchorFreq), anchorPixel, 0.01);
        else
            EXPECT_GT(std::fabs(pixelOf(*scope, anchorFreq) - anchorPixel), 1.0);
        EXPECT_GE(scope->centerFreq() - scope->span / 2, scope->lowerLimit);
        // The bound is the 80 MHz band written out, since the display's own upper limit is still
        // 160 MHz here.
        EXPECT_LE(scope->centerFreq() + scope->span / 2, 800000000);
    }
}

// Unlike a step that runs into the end of the scale, a zero step doesn't even emit the decimation
// signal.
TEST_F(PanBandScopeTest, ZoomStepOfZeroDoesNothing)
{
    QSignalSpy decimate(scope.get(), &PanBandScope::changedDecimateFactor);
    scope->setZoomValueStep(0);
    EXPECT_EQ(decimate.count(), 0);
    EXPECT_EQ(scope->zoomScale, 1.0f);
}

// This step changes only the scale and its residual. Span and offset stay as they were and no
// decimation is announced, in contrast to setZoomValueStep.
TEST_F(PanBandScopeTest, ZoomChangeStepLimitsTheScaleAndKeepsTheSpan)
{
    // The scale is kept between 1 and 32: 30 * 1.2 = 36 is cut to 32, whose residual is 1, and 1.1
    // / 1.2 = 0.92 is raised to 1. From 5 the result is 4.17, halved twice to a residual of 1.04.
    const struct { float from; int value; float to; float residual; } cases[] = {
        {30.0f, +1, 32.0f, 1.0f},
        {1.9f, +1, 2.28f, 1.14f},
        {1.1f, -1, 1.0f, 1.0f},
        {5.0f, -1, 5.0f * 0.8333333f, 5.0f * 0.8333333f / 4},
        {3.0f, 0, 3.0f, 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        setScale(c.from);
        const qint64 span = scope->span;
        const qint64 offset = scope->displayOffset.value;
        QSignalSpy decimate(scope.get(), &PanBandScope::changedDecimateFactor);
        scope->zoomChangeStep(c.value);
        EXPECT_NEAR(scope->zoomScale, c.to, 1e-4);
        EXPECT_NEAR(scope->residualZoom, c.residual, 1e-4);
        EXPECT_EQ(scope->span, span);
        EXPECT_EQ(scope->displayOffset.value, offset);
        EXPECT_EQ(decimate.count(), 0);
    }
}

// Levels are limited to -127 through 7. The second argument picks the main (0) or sub (1) reading
// of a receiver.
TEST_F(PanBandScopeTest, SmeterIsClampedAndBadArgumentsAreIgnored)
{
    ReceiverMarker& m = *scope->markers[0];
    scope->setSmeter(0, 0, 20);
    EXPECT_EQ(m.smeter0, 7.0);
    scope->setSmeter(0, 1, -200);
    EXPECT_EQ(m.smeter1, -127.0);
    // An ordinary value inside the range, placed here so that a bad call below which got through
    // would be visible.
    scope->setSmeter(0, 0, -50);
    EXPECT_EQ(m.smeter0, -50.0);
    scope->setSmeter(0, 2, -60);
    scope->setSmeter(8, 0, -60);
    // Non-finite levels are dropped, not clamped: clamping infinity would have left 7 instead of
    // -50.
    scope->setSmeter(0, 0, std::numeric_limits<double>::quiet_NaN());
    scope->setSmeter(0, 0, std::numeric_limits<double>::infinity());
    EXPECT_EQ(m.smeter0, -50.0);
    EXPECT_EQ(m.smeter1, -127.0);
}

// Frequencies and filter edges arrive in Hz and are stored times ten, so the half hertz of
// 7074000.5 survives as 70740005.
TEST_F(PanBandScopeTest, ReceiverSlotsStoreTenthsOfHertz)
{
    scope->setReceiverFreq(1, 0, 7074000.5);
    scope->setReceiverFreq(1, 1, 14074000);
    // Channel 2 and receiver 8 lie just past the valid indexes and must change nothing.
    scope->setReceiverFreq(1, 2, 1);
    scope->setReceiverFilter(1, -2700, 50);
    scope->setReceiverFreq(8, 0, 1);
    EXPECT_EQ(scope->markers[1]->freq0, 70740005);
    EXPECT_EQ(scope->markers[1]->freq1, 140740000);
    EXPECT_EQ(scope->markers[1]->filterLow, -27000);
    EXPECT_EQ(scope->markers[1]->filterHigh, 500);
}

// Channels are numbered two per receiver, main then sub: receiver 0 has 0 and 1, receiver 1 has 2
// and 3.
TEST_F(PanBandScopeTest, ChannelReselection)
{
    scope->setSubRxEnabled(0, true);
    scope->setRxEnabled(1, true);
    EXPECT_EQ(scope->enabledChannelCount(), 3);
    scope->currentChannel = 1;
    EXPECT_EQ(scope->nextEnabledChannel(), 2);
    // The current channel stays while enabled.
    scope->setRxEnabled(2, true);
    EXPECT_EQ(scope->currentChannel, 1);
    // Its sub channel off: the next enabled channel with a higher index.
    scope->setSubRxEnabled(0, false);
    EXPECT_EQ(scope->currentChannel, 2);
    // A sub channel counts only with its main channel.
    scope->setSubRxEnabled(3, true);
    // Receiver 2 was channel 4. After receiver 1 goes too, the current channel 2 is off and
    // nothing higher counts, so the search wraps round to channel 0.
    scope->setRxEnabled(2, false);
    scope->setRxEnabled(1, false);
    EXPECT_EQ(scope->currentChannel, 0);
    // Start from a channel that is off, then switch off the last main channel: the selection falls
    // back to 0.
    scope->currentChannel = 6;
    scope->setRxEnabled(0, false);
    EXPECT_EQ(scope->currentChannel, 0);
    scope->setRxEnabled(9, true);
    // The count still reads 1 although the main channels have all been switched off, and receiver
    // 9, outside the eight markers, adds nothing.
    EXPECT_EQ(scope->enabledChannelCount(), 1);
}

TEST_F(PanBandScopeTest, CentreAndVfoStayInsideTheLimits)
{
    scope->upperLimit = 800000000;
    scope->setSpan(20000000); // 2 MHz
    // The span was given in Hz, so half of it is 100000000 tenths. A centre asked at 90 MHz
    // therefore stops at 800000000 - 100000000.
    scope->setCenterFreq(90000000);
    EXPECT_EQ(scope->centerFreq(), 700000000); // upper / 10 - span / 20, in Hz x 10
    scope->setCenterFreq(100);
    EXPECT_EQ(scope->centerFreq(), 100000000);
    // A centre inside the limits is taken to the tenth of a hertz and leaves no delta on the
    // offset.
    scope->setCenterFreq(17100000.5, true);
    EXPECT_EQ(scope->centerFreq(), 171000005);
    EXPECT_EQ(scope->displayOffset.delta, 0);

    // Setting this frequency moves the centre onto it, within the same half-span margins as a
    // direct centre change.
    scope->setVfoA(30000000);
    EXPECT_EQ(scope->centerFreq(), 300000000);
    scope->setVfoA(200000000); // beyond the upper limit: the top half-span
    EXPECT_EQ(scope->centerFreq(), 800000000 - 200000000 / 2);
    scope->setVfoA(-5);
    EXPECT_EQ(scope->centerFreq(), 200000000 / 2);
    scope->setVfoA(500000); // inside the lowest half-span
    EXPECT_EQ(scope->centerFreq(), 200000000 / 2);
}

// A larger step moves the offset onto a multiple of the step, in tenths of Hz: index 9 means
// multiples of 10000. A smaller one leaves the offset alone.
TEST_F(PanBandScopeTest, StepIndexSnapsTheCentreDown)
{
    scope->displayOffset.set(-400007000); // 40 000 700 Hz
    scope->setStepFreqIndex(9); // 1 kHz
    EXPECT_EQ(scope->displayOffset.value, -400000000);
    EXPECT_EQ(scope->stepIndex, 9);
    scope->displayOffset.set(-400007000);
    scope->setStepFreqIndex(3); // smaller: only stored
    EXPECT_EQ(scope->displayOffset.value, -400007000);
    EXPECT_EQ(scope->stepIndex, 3);
    scope->displayOffset.set(-400006000);
    scope->setStepFreqIndex(9); // remainder -6000 is not above 5000: rounds down
    EXPECT_EQ(scope->displayOffset.value, -400000000);
    // Out-of-range indexes leave the stored one as it was.
    for (int bad : {26, -1, 1000}) {
        scope->setStepFreqIndex(bad);
        EXPECT_EQ(scope->stepIndex, 9);
    }
    scope->displayOffset.set(-400006000);
    scope->displayOffset.delta = 500;
    // Value is kept equal to base plus delta by hand, the relation the display maintains. Only the
    // base is snapped, from -400006000 to -400000000, and the delta of 500 is added again.
    scope->displayOffset.value = -400005500;
    scope->setStepFreqIndex(12); // 10 kHz; the delta stays on top
    EXPECT_EQ(scope->displayOffset.base, -400000000);
    EXPECT_EQ(scope->displayOffset.value, -399999500);
}

TEST_F(PanBandScopeTest, PixelAndFrequencyRoundTrip)
{
    // Unzoomed: the span from edge to edge.
    EXPECT_NEAR(scope->freqToPixel(0), 0.0, 1e-9);
    EXPECT_NEAR(scope->freqToPixel(800000000), 1000.0, 1e-9);
    EXPECT_EQ(scope->pixelToFreq(500), 400000000);
    setScale(1.44f);
    scope->zoomPos.set(40000000);
    for (double x : {0.0, 1.0, 333.0, 500.0, 999.0}) {
        const qint64 f = scope->pixelToFreq(x);
        // Frequencies are whole tenths of Hz, so the way back is off by a rounding error. At this
        // zoom one tenth is about 0.000002 pixel, far below the tolerance.
        EXPECT_NEAR(scope->freqToPixel(f), x, 1e-3);
        EXPECT_NEAR(scope->freqToPixel(f), pixelOf(*scope, f), 1e-9);
    }
    // The anchor frequency sits at W/2 + W Z / S whatever the residual zoom.
    EXPECT_NEAR(scope->freqToPixel(scope->centerFreq() + 40000000), 500 + 1000.0 * 40000000 / 800000000,
                1e-9);
    // Levels: -offset on the ruler's top edge, range - offset on the widget's top edge.
    scope->rulerPos.set(220);
    // The ruler is 20 pixels high, so its top edge is at 220 - 20 = 200. The range of 80 spread
    // over these 200 pixels gives 2.5 pixels per level unit.
    EXPECT_NEAR(scope->levelToPixel(-140), 200.0, 1e-9);
    EXPECT_NEAR(scope->levelToPixel(-60), 0.0, 1e-9);
}

TEST_F(PanBandScopeTest, FrequencyGridStepFromTheLabelWidth)
{
    ASSERT_GT(scope->minLabelWidth, 0);
    // Picks the first step at least one label wide on screen, in the same float arithmetic as the
    // display so that borderline steps agree. The label width depends on the installed fonts,
    // hence no fixed expected step.
    auto expected = [&](int w, float r, qint64 span) {
        const float ratio = static_cast<float>(w) * r / static_cast<float>(span);
        for (qint64 s : PanBandScope::FreqSteps)
            if (static_cast<float>(s) * ratio >= static_cast<float>(scope->minLabelWidth))
                return s;
        return qint64(-1);
    };
    scope->updateFreqStep();
    EXPECT_EQ(scope->freqGridStep, expected(1000, 1.0f, 800000000));
    setScale(1500.0f);
    scope->updateFreqStep();
    EXPECT_EQ(scope->freqGridStep, expected(1000, scope->residualZoom, scope->span));
    const qint64 kept = scope->freqGridStep;
    setScale(1.0f);
    scope->widgetWidth = 1;
    // Confirms that no step fits on a one-pixel widget; otherwise the check below that the old
    // step is kept would prove nothing.
    ASSERT_EQ(expected(1, 1.0f, 800000000), -1);
    scope->updateFreqStep();
    EXPECT_EQ(scope->freqGridStep, kept);
    // The level steps wait for a visible widget.
    scope->rxLevelStep = 3;
    scope->updateScale();
    EXPECT_EQ(scope->rxLevelStep, 3);
}

// While the countdown is positive, a tick adds 0.3 to the row accumulator and the row is its whole
// part. The flick velocity is added to the offset on each tick, and the centre is then limited.
TEST_F(PanBandScopeTest, TickAdvancesTheRowAndMovesTheCentreWithinTheLimits)
{
    scope->refreshCountdown = 3;
    for (int i = 0; i < 3; ++i)
        scope->onTimeout();
    EXPECT_NEAR(scope->rowAccumulator, 0.9f, 1e-5);
    EXPECT_EQ(scope->waterfallRow, 0);
    EXPECT_EQ(scope->refreshCountdown, 0);
    scope->onTimeout(); // countdown spent: no row step
    EXPECT_NEAR(scope->rowAccumulator, 0.9f, 1e-5);
    EXPECT_EQ(scope->refreshCountdown, -1);
    EXPECT_FALSE(scope->dirty);

    scope->refreshCountdown = 1;
    scope->rowAccumulator = 255.5f;
    scope->onTimeout();
    EXPECT_EQ(scope->waterfallRow, 255);
    scope->refreshCountdown = 1;
    scope->onTimeout(); // 256.1 > 256: wraps
    EXPECT_EQ(scope->rowAccumulator, 0.0f);
    EXPECT_EQ(scope->waterfallRow, 0);

    scope->upperLimit = 800000000;
    scope->setSpan(20000000);
    scope->displayOffset.set(-400000000);
    // The offset is the negated centre, so a positive velocity lowers it: 400000000, 250000000,
    // 100000000. The third tick would go below the half-span and is held there.
    scope->kineticVelocity = 150000000;
    scope->onTimeout();
    EXPECT_EQ(scope->centerFreq(), 250000000);
    scope->onTimeout();
    scope->onTimeout();
    EXPECT_EQ(scope->centerFreq(), 100000000); // lower limit + span / 2
    scope->kineticVelocity = -300000000;
    for (int i = 0; i < 5; ++i)
        scope->onTimeout();
    EXPECT_EQ(scope->centerFreq(), 700000000); // upper limit - span / 2
    // Reaching the limit holds the centre but doesn't clear the velocity.
    EXPECT_EQ(scope->kineticVelocity, -300000000);
}

// The alpha moves by 0.03 per call between 0.15 and 0.4, so nine calls cover the range and twenty
// surely reach the end.
TEST_F(PanBandScopeTest, HoverAlphaStaysInItsBounds)
{
    scope->hoverArea = PanBandScope::AreaLevels;
    scope->pointerInside = true;
    for (int i = 0; i < 20; ++i)
        scope->updateAlpha();
    EXPECT_FLOAT_EQ(scope->hoverAlpha, 0.4f);
    // Once at the end value a call must not ask for a repaint, or the display would redraw without
    // any change.
    scope->dirty = false;
    scope->updateAlpha();
    EXPECT_FALSE(scope->dirty);
    scope->pointerInside = false;
    scope->updateAlpha();
    EXPECT_NEAR(scope->hoverAlpha, 0.37f, 1e-6);
    EXPECT_TRUE(scope->dirty);
    for (int i = 0; i < 20; ++i)
        scope->updateAlpha();
    EXPECT_FLOAT_EQ(scope->hoverAlpha, 0.15f);
    // During a drag the pressed area counts.
    scope->pointerInside = true;
    scope->dragMode = 18;
    scope->activeArea = PanBandScope::AreaLevels;
    scope->hoverArea = PanBandScope::AreaSpectrum;
    scope->updateAlpha();
    EXPECT_NEAR(scope->hoverAlpha, 0.18f, 1e-6);
}

TEST_F(PanBandScopeTest, CentreIsReportedOnlyWhenItChanges)
{
    // A 2 MHz span leaves a margin of 1 MHz, so centres near 7 MHz are reachable; at the full span
    // they would be limited to 40 MHz.
    scope->setSpan(2000000);
    QSignalSpy centre(scope.get(), &PanBandScope::changedCenterFreq);
    scope->updateFreq();
    EXPECT_EQ(centre.count(), 0);
    scope->setCenterFreq(7100000);
    scope->updateFreq();
    scope->updateFreq();
    ASSERT_EQ(centre.count(), 1);
    EXPECT_EQ(centre.at(0).at(0).toDouble(), 7100000.0);
    // The 30 ms timer reports by itself.
    scope->setCenterFreq(7200000);
    ASSERT_TRUE(centre.wait(10000));
    EXPECT_EQ(centre.last().at(0).toDouble(), 7200000.0);
}

// On its own timers an idle scope puts its ticks to sleep and asks no repaint; a repaint request
// or input wakes them, and a centre set while asleep is still reported, by the slow look-out.
TEST_F(PanBandScopeTest, TicksSleepWhileNothingMoves)
{
    // Runs the event loop until the ticks sleep and returns false after 20 seconds.
    const auto sleeps = [this] { return QTest::qWaitFor([this] { return scope->ticksAsleep(); }, 20000); };
    ASSERT_TRUE(sleeps());

    // No events are processed between the request and the check, so the sleep state has to change
    // at once.
    scope->dirty = true;
    EXPECT_FALSE(scope->ticksAsleep()) << "a repaint request";
    ASSERT_TRUE(sleeps());

    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scope.get(), &move);
    EXPECT_FALSE(scope->ticksAsleep()) << "input";
    ASSERT_TRUE(sleeps());

    QSignalSpy centre(scope.get(), &PanBandScope::changedCenterFreq);
    // Written past the setters, so nothing announces the change; it raises the centre by 1 kHz.
    scope->displayOffset.value -= 10000;
    ASSERT_TRUE(centre.wait(10000)) << "reported while asleep";
    EXPECT_FALSE(scope->ticksAsleep());
}

TEST_F(PanBandScopeTest, FlickMeasurementReadsTheClockSeam)
{
    // The clock is declared before its installer, so it is destroyed after it and stays valid
    // while installed.
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock installed(&clock);
    scope->kineticVelocity = 5;
    scope->stopMoveFreq();
    EXPECT_EQ(scope->kineticVelocity, 0);
    EXPECT_EQ(scope->flickStartTime, 0.0);
    // The flick starts from the offset less half the span, here -400000000 - 400000000.
    EXPECT_EQ(scope->flickStartPos, scope->displayOffset.value - scope->span / 2);
}

TEST_F(PanBandScopeTest, DeviceBinding)
{
    FakeFunctions radio(40000000.0);
    DeviceFunctionsAbstract::AmatureBand band;
    band.lower = 7000000;
    band.upper = 7200000;
    band.name = "40M";
    radio.bands = {band};
    // A zoomed and shifted state makes visible what binding a device resets, the zoom and its
    // anchor, and what it keeps, the offset.
    setScale(300.0f);
    scope->zoomPos.set(1234);
    scope->displayOffset.set(-12345678);
    QSignalSpy decimate(scope.get(), &PanBandScope::changedDecimateFactor);

    scope->setDevice(&radio);
    EXPECT_EQ(scope->device, &radio);
    EXPECT_EQ(scope->span, 400000000);
    EXPECT_EQ(scope->upperLimit, 400000000);
    EXPECT_EQ(scope->spanLabel, 40000000);
    EXPECT_EQ(scope->zoomScale, 1.0f);
    EXPECT_EQ(scope->residualZoom, 1.0f);
    EXPECT_EQ(scope->decimation, 0);
    EXPECT_EQ(scope->zoomPos.value, 0);
    EXPECT_EQ(scope->displayOffset.value, -12345678);
    ASSERT_EQ(scope->amateurBands.size(), 1);
    EXPECT_EQ(scope->amateurBands[0].name, "40M");
    // The zone bandwidth is in Hz and is the device's bandwidth times the argument: 3 * 40 MHz.
    // Without a device the base is 80 MHz.
    EXPECT_EQ(scope->zoneBandwidth(3), 120000000);
    EXPECT_EQ(decimate.count(), 0);

    // Unbinding clears the bands but keeps the span. It also matters for lifetime: the radio is
    // local and dies before the fixture's display.
    scope->setDevice(nullptr);
    EXPECT_TRUE(scope->amateurBands.isEmpty());
    EXPECT_EQ(scope->span, 400000000);
    EXPECT_EQ(scope->zoneBandwidth(3), 240000000);

    // Built on a device: its bandwidth from the start.
    PanBandScope narrow(nullptr, nullptr, &radio);
    EXPECT_EQ(narrow.span, 400000000);
    EXPECT_EQ(narrow.centerFreq(), 200000000);
}

TEST_F(PanBandScopeTest, SizeModeBeforeTheContextOnlyRecordsUnless4KForcesIt)
{
    // Only the flag changes here, while the sizes stay at their normal values; the 4K switch below
    // applies new ones right away.
    scope->setBigMode();
    EXPECT_TRUE(scope->bigMode);
    EXPECT_EQ(scope->levelLabelWidth, 45);
    EXPECT_EQ(scope->rulerHeight, 20);
    scope->on4K(true);
    EXPECT_TRUE(scope->is4K);
    QFont label = scope->font();
    label.setFamily("Tahoma");
    label.setPixelSize(22);
    // The ruler height follows the font's real height, which differs between machines, so it is
    // computed from the same font.
    EXPECT_EQ(scope->rulerHeight, QFontMetrics(label).height() + 9);
    EXPECT_EQ(scope->levelLabelWidth, 68);
    // Leaving 4K also clears the big mode that was set separately before.
    scope->on4K(false);
    EXPECT_FALSE(scope->bigMode);
    label.setPixelSize(12);
    EXPECT_EQ(scope->rulerHeight, QFontMetrics(label).height() + 9);
    EXPECT_EQ(scope->levelLabelWidth, 45);
}

// The alpha of a new fill colour is ignored: 200 comes in and the existing 50 stays until the
// transparency is set on its own.
TEST_F(PanBandScopeTest, OptionColoursKeepTheFillAlpha)
{
    scope->setOptFillColor(QColor(1, 2, 3, 200));
    EXPECT_EQ(scope->fillColor, QColor(1, 2, 3, 50));
    scope->setOptFillTransparent(90);
    EXPECT_EQ(scope->fillColor.alpha(), 90);
    scope->setOptLineColor(Qt::yellow);
    EXPECT_EQ(scope->lineColor, QColor(Qt::yellow));
}

} // namespace

// One bin per point on a wide widget: the reduction never yields more points than its storage.
TEST(PanBandScopeTraceTest, ReductionStaysInsideItsStorage)
{
    vtrCommand command;
    PanBandScope scope(&command, nullptr, nullptr);
    // A sawtooth from -140 to -44 that peaks once in 97 bins, so a lost peak shows up in the
    // maximum.
    for (int i = 0; i < PanBandScope::MaxBins; ++i)
        scope.spectrum[static_cast<std::size_t>(i)] = static_cast<float>(-140 + i % 97);
    scope.binCount = PanBandScope::MaxBins;
    // At 1.1 pixels per point, 4506 pixels would ask for 4096.4 points, just over the 4096 bins
    // the display starts with; wider widgets ask for far more.
    for (int w : {4506, 5000, 8191, 12000}) {
        scope.widgetWidth = w;
        EXPECT_EQ(scope.reduceTrace(), PanBandScope::MaxBins) << w;
    }
    // Narrow: about one point per 1.1 pixels, each the maximum of its bins.
    scope.widgetWidth = 1000;
    const int m = scope.reduceTrace();
    // That is 1000 / 1.1, about 909 points, with a tolerance of two for rounding at the ends.
    EXPECT_NEAR(m, 2 / (2.2 / 1000), 2);
    EXPECT_EQ(*std::max_element(scope.reducedTrace.get(), scope.reducedTrace.get() + m), -140.0f + 96);
}
