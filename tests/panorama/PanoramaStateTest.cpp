// Panorama state, tuning, filter, zoom, level and S-meter slots (offscreen).
#include "ManualClock.h"
#include "PanoramaFixture.h"

#include "Modulation.h"

#include <QFontMetrics>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

} // namespace

TEST_F(PanoramaTest, StartsAtItsDefaultsAndPublishesItsFilter)
{
    PanoramaPeer p = peer();
    EXPECT_DOUBLE_EQ(pan->centerFreq(), 1800000.0);
    EXPECT_DOUBLE_EQ(pan->span(), 48000.0);
    EXPECT_EQ(pan->minFreq, 0);
    EXPECT_EQ(pan->maxFreq, 1600000000);
    EXPECT_FLOAT_EQ(p.dbmOffset(), 140.0f);
    EXPECT_FLOAT_EQ(p.scaleOffset(), 80.0f);
    EXPECT_FLOAT_EQ(p.zoomScale(), 1.0f);
    EXPECT_EQ(pan->zoomPos, 0);
    EXPECT_EQ(pan->vfoA.pos, 0);
    EXPECT_EQ(pan->vfoA.filterLow, 500);
    EXPECT_EQ(pan->vfoA.filterHigh, 30000);
    EXPECT_EQ(pan->vfoB.pos, 15000000);
    EXPECT_TRUE(pan->vfoA.visible && pan->vfoA.carriesTx);
    EXPECT_FALSE(pan->vfoB.visible || pan->vfoB.carriesTx);
    EXPECT_EQ(pan->vfoA.filterLimitLow, -240000);
    EXPECT_EQ(pan->vfoA.filterLimitHigh, 240000);
    EXPECT_EQ(p.levelGridStep(), 10u);
    // The waterfall's colour range starts at the spectrum's: -140 .. -60 dBm.
    EXPECT_FLOAT_EQ(p.wfBottomLevel(), -140.0f);
    EXPECT_FLOAT_EQ(p.wfTopLevel(), -60.0f);
    EXPECT_EQ(p.smeterText()[0], "S 0");
    EXPECT_EQ(p.broadcastBands().size(), 14);
    EXPECT_EQ(p.broadcastBands().front().name, "120M");
    EXPECT_EQ(p.broadcastBands().back().high, 26100000);
    EXPECT_EQ(p.notchFilters().size(), 8u);
    EXPECT_EQ(pan->objectName(), "PanoramaGL");
    EXPECT_EQ(pan->format().profile(), QSurfaceFormat::CompatibilityProfile);
    EXPECT_EQ(pan->format().samples(), 0);
    EXPECT_EQ(p.freqLabelWidth(), QFontMetrics(p.labelFont()).horizontalAdvance("  000 000 000  "));

    // A fresh panorama for transceiver 1 hands 50 .. 3000 Hz to the RPX state.
    rpx()->setRxFilter(1, 7, 8);
    auto second = make(1);
    int low = 0;
    int high = 0;
    ASSERT_TRUE(rpx()->rxFilter(1, low, high));
    EXPECT_EQ(low, 50);
    EXPECT_EQ(high, 3000);
}

TEST_F(PanoramaTest, RefusesANullManagerLoaderWithoutRunningOutOfMemory)
{
    EXPECT_THROW(Panorama(&command, options.get(), 0, nullptr), std::invalid_argument);
}

TEST_F(PanoramaTest, SetVfoAFollowsTheCentreRules)
{
    struct Case
    {
        const char* name;
        int mode;
        double span;
        double low, high; // filter, Hz
        double value;
        bool state;
        double centre, vfo; // expected, Hz
    };
    const Case cases[] = {
        {"wide, off screen moves the centre", Modulation::AM, 48000, 50, 3000, 7100000, false, 7100000, 7100000},
        {"wide, in view with state moves only VFO A", Modulation::AM, 48000, 50, 3000, 7010000, true, 7000000,
         7010000},
        {"wide, near the edge with state moves the centre", Modulation::AM, 48000, 50, 3000, 7021000, true,
         7021000, 7021000},
        {"narrow USB with state keeps the passband in the middle", Modulation::USB, 24000, 100, 2900, 7050000, true,
         7051450, 7050000},
        {"narrow USB without state: VFO A keeps its offset", Modulation::USB, 24000, 100, 2900, 7050000, false,
         7050000, 7050000},
        {"narrow LSB with state", Modulation::LSB, 24000, -2900, -100, 7050000, true, 7048550, 7050000},
        {"narrow CW stays centred", Modulation::CW, 24000, 100, 2900, 7050000, true, 7050000, 7050000},
        {"below the range pins the centre", Modulation::AM, 48000, 50, 3000, 10000, false, 24000, 10000},
        {"above the range pins the centre", Modulation::AM, 48000, 50, 3000, 160000000, false, 159976000,
         160000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pan->mode = c.mode;
        tune(7000000, 0, c.span);
        pan->setFilterALimits(-c.span / 2, c.span / 2);
        pan->setBandFilterAFreq(c.low, c.high);
        pan->setVfoA(c.value, c.state);
        EXPECT_NEAR(centre(), c.centre, 0.05);
        EXPECT_NEAR(vfoA(), c.vfo, 0.05);
    }

    // The worked case: d = 14500 x 0.1 Hz, VFO A 1450 Hz below the centre.
    pan->mode = Modulation::USB;
    tune(7000000, 0, 24000);
    pan->setBandFilterAFreq(100, 2900);
    pan->setVfoA(7050000, true);
    EXPECT_EQ(pan->vfoA.pos, -14500);

    // Locked centre: VFO A outside the view moves nothing.
    pan->mode = Modulation::AM;
    tune(7000000, 0, 48000);
    pan->setLockDDS(true);
    pan->setVfoA(7100000, false);
    EXPECT_DOUBLE_EQ(centre(), 7000000);
    pan->setLockDDS(false);

    // Nothing while the operator drags.
    peer().dragMode() = 3;
    pan->setVfoA(7200000, false);
    pan->setVfoB(7300000);
    pan->setCenterFreq(7400000, true);
    pan->setFilterAFreq(100, true);
    EXPECT_DOUBLE_EQ(centre(), 7000000);
    EXPECT_EQ(pan->vfoB.pos, 15000000);
    EXPECT_EQ(pan->vfoA.pos, 0);
}

TEST_F(PanoramaTest, CentreAndVfoOffsetStayInsideTheRangeAndSpan)
{
    struct Case
    {
        double value;
        double expected;
    };
    // 48 kHz span, 0 .. 160 MHz.
    for (const Case& c : {Case{1000, 24000}, Case{24000, 24000}, Case{7000000.55, 7000000.5},
                          Case{159990000, 159976000}, Case{-5, 24000}}) {
        pan->setCenterFreq(c.value, false);
        EXPECT_DOUBLE_EQ(centre(), c.expected) << c.value;
    }
    for (const Case& c : {Case{1000, 1000}, Case{24000, 24000}, Case{24001, 24000}, Case{-30000, -24000}}) {
        pan->setFilterAFreq(c.value, false);
        EXPECT_DOUBLE_EQ(pan->FilteA(), c.expected) << c.value;
    }
    pan->setFreqRange(1000000, 2000000);
    pan->setCenterFreq(100, false);
    EXPECT_DOUBLE_EQ(centre(), 1024000);
}

TEST_F(PanoramaTest, FilterEdgesLimitsAndWhereTheyAreReported)
{
    QSignalSpy managerFilter(manager(), &DeviceManagerAbstract::bandFilterChanged);

    // Low above high: low = high - 1.
    pan->setBandFilterAFreq(3000, 200, false);
    EXPECT_EQ(pan->vfoA.filterLow, 1990);
    EXPECT_EQ(pan->vfoA.filterHigh, 2000);
    EXPECT_EQ(pan->vfoB.filterLow, 1990);
    ASSERT_EQ(managerFilter.count(), 1);
    EXPECT_DOUBLE_EQ(managerFilter.last().at(1).toDouble(), 199.0);
    EXPECT_DOUBLE_EQ(managerFilter.last().at(2).toDouble(), 200.0);
    EXPECT_EQ(pan->vfoA.reportedLow, 1990);

    // With isEmitState the manager waits for the publisher; the reported copies stay.
    pan->setBandFilterAFreq(300, 2700, true);
    EXPECT_EQ(managerFilter.count(), 1);
    EXPECT_EQ(pan->vfoA.reportedLow, 1990);
    int low = 0;
    int high = 0;
    rpx()->rxFilter(0, low, high);
    EXPECT_EQ(low, 300);
    EXPECT_EQ(high, 2700);

    // The RPX state echoes the edges back in whole hertz.
    pan->setBandFilterAFreq(123.45, 2345.67, false);
    EXPECT_EQ(pan->vfoA.filterLow, 1230);
    EXPECT_EQ(pan->vfoA.filterHigh, 23450);

    // Limits.
    struct Limits
    {
        double low, high;
        qint32 limitLow, limitHigh;
    };
    for (const Limits& c : {Limits{0, 100000, 0, 480000}, Limits{-100000, 0, -480000, 0},
                            Limits{-5000, 100000, -50000, 240000}, Limits{-100000, 5000, -240000, 50000}}) {
        pan->setFilterALimits(c.low, c.high);
        EXPECT_EQ(pan->vfoA.filterLimitLow, c.limitLow);
        EXPECT_EQ(pan->vfoA.filterLimitHigh, c.limitHigh);
        EXPECT_EQ(pan->vfoB.filterLimitLow, c.limitLow);
    }
    // Edges are held within the limits.
    pan->setFilterALimits(-5000, 4000);
    pan->setBandFilterAFreq(-9000, 9000);
    EXPECT_EQ(pan->vfoA.filterLow, -50000);
    EXPECT_EQ(pan->vfoA.filterHigh, 40000);

    double l = 0;
    double h = 0;
    pan->FilterAFreq(l, h);
    EXPECT_DOUBLE_EQ(l, -5000);
    EXPECT_DOUBLE_EQ(h, 4000);
}

TEST_F(PanoramaTest, RoundingToTheTuningStep)
{
    PanoramaPeer p = peer();
    // Positive values to the nearest multiple, negative ones toward zero.
    pan->vfoA.posBase = pan->vfoA.pos = 12345;
    pan->vfoB.posBase = pan->vfoB.pos = -12345;
    pan->setRoundFreq(0, 100);
    pan->setRoundFreq(1, 100);
    EXPECT_EQ(pan->vfoA.pos, 12000);
    EXPECT_EQ(pan->vfoB.pos, -12000);
    pan->vfoA.posBase = pan->vfoA.pos = 12600;
    pan->setRoundFreq(0, 100);
    EXPECT_EQ(pan->vfoA.pos, 13000);
    pan->setRoundFreq(2, 100);
    EXPECT_EQ(pan->vfoA.pos, 13000);
    // A step below 1 Hz is ignored rather than divided by.
    pan->vfoA.posBase = pan->vfoA.pos = 12345;
    pan->setRoundFreq(0, 0);
    pan->setRoundFreq(0, -5);
    EXPECT_EQ(pan->vfoA.pos, 12345);

    // Step index 9 (1 kHz): the offset to the nearest step, the negated centre toward zero.
    pan->setCenterFreq(7000700.3, false);
    pan->setStepFreqIndex(9);
    EXPECT_EQ(p.stepIndex(), 9);
    EXPECT_EQ(pan->vfoA.pos, 10000);
    EXPECT_EQ(pan->ddsPos, -70000000); // -70007003 cut toward zero
    // An index outside the table is ignored.
    for (int bad : {-1, 21, 1000}) {
        pan->setStepFreqIndex(bad);
        EXPECT_EQ(p.stepIndex(), 9);
    }
    EXPECT_EQ(Panorama::stepNames().size(), 21);
    EXPECT_EQ(Panorama::stepNames().at(12), "6.25 kHz");
}

TEST_F(PanoramaTest, SnapDdsPosKeepsTheCentreInsideTheRange)
{
    PanoramaPeer p = peer();
    pan->setStepFreqIndex(9); // 1 kHz, 10000 tenths
    // Low end: the centre cannot go below minFreq + span/2.
    pan->ddsPosBase = -100000;
    pan->ddsPosDelta = -60000;
    p.snapDdsPos();
    EXPECT_EQ(pan->ddsPos, -240000);
    // High end.
    pan->ddsPosBase = -1599990000;
    pan->ddsPosDelta = 0;
    p.snapDdsPos();
    EXPECT_EQ(pan->ddsPos, -1599760000);
    // Inside: base and delta each rounded.
    pan->ddsPosBase = -70004321;
    pan->ddsPosDelta = 16600;
    p.snapDdsPos();
    EXPECT_EQ(pan->ddsPosBase, -70000000);
    EXPECT_EQ(pan->ddsPosDelta, 20000);
    EXPECT_EQ(pan->ddsPos, -69980000);
}

TEST_F(PanoramaTest, ZoomStepsPositionsAndTheirLimits)
{
    PanoramaPeer p = peer();
    QSignalSpy scaleSpy(pan.get(), &Panorama::zoomScaleChanged);
    pan->vfoA.pos = pan->vfoA.posBase = 5000;
    for (int i = 0; i < 5; ++i)
        pan->zoomChangeStep(1);
    EXPECT_NEAR(p.zoomScale(), 2.48832f, 1e-5);
    EXPECT_EQ(scaleSpy.count(), 5);
    EXPECT_EQ(pan->zoomPos, 5000);
    EXPECT_EQ(p.zoomPosTarget(), 5000);
    for (int i = 0; i < 30; ++i)
        pan->zoomChangeStep(1);
    EXPECT_FLOAT_EQ(p.zoomScale(), 32.0f);
    pan->zoomChangeStep(1);
    EXPECT_FLOAT_EQ(p.zoomScale(), 32.0f);
    pan->zoomChangeStep(0);
    EXPECT_EQ(scaleSpy.count(), 36);
    pan->setSpect(true);
    pan->zoomChangeStep(-1);
    EXPECT_NEAR(p.zoomScale(), 32.0f * 0.83333f, 1e-4);
    EXPECT_EQ(pan->zoomPos, 0);

    // setZoomScale: limited to 1 .. 32, a value that is not a number ignored.
    struct Case
    {
        float in, out;
    };
    for (const Case& c : {Case{4.0f, 4.0f}, Case{50.0f, 32.0f}, Case{0.5f, 1.0f}, Case{0.0f, 1.0f},
                          Case{-3.0f, 1.0f}, Case{static_cast<float>(notANumber), 1.0f}, Case{static_cast<float>(infinite), 1.0f}}) {
        pan->setZoomScale(c.in);
        EXPECT_FLOAT_EQ(p.zoomScale(), c.out) << c.in;
        EXPECT_FLOAT_EQ(p.zoomScaleTarget(), c.out) << c.in;
    }
    // With the animation on only the target moves.
    ui()->chbAnimation->setChecked(true);
    pan->setZoomScale(8.0f);
    EXPECT_FLOAT_EQ(p.zoomScale(), 1.0f);
    EXPECT_FLOAT_EQ(p.zoomScaleTarget(), 8.0f);
    ui()->chbAnimation->setChecked(false);

    // setZoomPos: within +-span/2 only, unless the span is the saved one.
    pan->setZoomPos(100000);
    EXPECT_EQ(pan->zoomPos, 100000);
    pan->setZoomPos(300000);
    EXPECT_EQ(pan->zoomPos, 100000);
    p.savedSampleRate() = 480000;
    pan->setZoomPos(300000);
    EXPECT_EQ(pan->zoomPos, 240000);

    // jumpZoomPos clamps, and does nothing while dragging.
    pan->jumpZoomPos(-999999);
    EXPECT_EQ(pan->zoomPos, -240000);
    EXPECT_EQ(p.zoomPosBase(), -240000);
    p.dragMode() = 1;
    pan->jumpZoomPos(0);
    EXPECT_EQ(pan->zoomPos, -240000);
    p.dragMode() = 0;

    // restoreBandZoom centres on VFO A only with "Zoom center follows VFOA".
    pan->vfoA.pos = 7000;
    pan->restoreBandZoom();
    EXPECT_EQ(pan->zoomPos, -240000);
    ui()->chbZoomCenterVFOA->setChecked(true);
    pan->restoreBandZoom();
    EXPECT_EQ(pan->zoomPos, 7000);
}

TEST_F(PanoramaTest, PendingZoomRecentreCompletesOnTheNextZoomPosition)
{
    PanoramaPeer p = peer();
    ui()->chbZoomCenterVFOA->setChecked(true);
    QSignalSpy posSpy(pan.get(), &Panorama::zoomPosChanged);
    pan->vfoA.pos = pan->vfoA.posBase = 12000;
    emit rpx()->ddsFreqChanged(0, 7000000);
    EXPECT_TRUE(p.zoomPosChangedPending());
    EXPECT_EQ(pan->zoomPos, 12000);
    pan->vfoA.pos = 15000;
    pan->setZoomPos(3000);
    EXPECT_FALSE(p.zoomPosChangedPending());
    ASSERT_EQ(posSpy.count(), 1);
    EXPECT_EQ(posSpy.last().at(0).toLongLong(), 15000);
    EXPECT_EQ(pan->zoomPos, 15000);
}

TEST_F(PanoramaTest, RitAndXitAreHeldWithinFiftyKilohertzOfThePassband)
{
    struct Case
    {
        int mode;
        double value;
        qint32 expected;
    };
    pan->setBandFilterAFreq(100, 3000);
    const Case cases[] = {
        {Modulation::USB, 50000, 470000},  {Modulation::USB, -50000, -500000}, {Modulation::DIGU, 60000, 470000},
        {Modulation::AM, 50000, 500000},   {Modulation::AM, -70000, -500000},  {Modulation::CW, 1234.56, 12345},
        {Modulation::LSB, -49999.99, -499999},
    };
    for (const Case& c : cases) {
        pan->mode = c.mode;
        pan->setRitValue(0, c.value);
        EXPECT_EQ(pan->vfoA.rit, c.expected) << c.mode << " " << c.value;
        pan->setXitValue(0, c.value);
        EXPECT_EQ(pan->vfoA.xit, c.expected);
        EXPECT_EQ(pan->vfoA.xitBase, c.expected);
    }
    // LSB below zero: the low edge widens the lower limit.
    pan->setBandFilterAFreq(-3000, -100);
    pan->mode = Modulation::LSB;
    pan->setRitValue(0, -60000);
    EXPECT_EQ(pan->vfoA.rit, -470000);

    QSignalSpy rit(pan.get(), &Panorama::changedRitValue);
    QSignalSpy xit(pan.get(), &Panorama::changedXitValue);
    pan->setRitValue(0, 0);
    pan->setXitValue(0, 0.04);
    ASSERT_EQ(rit.count(), 1);
    EXPECT_EQ(rit.last().at(0).toInt(), 0);
    EXPECT_EQ(xit.count(), 1);
    pan->setRitValue(0, 100);
    pan->setRitValue(0, notANumber);
    EXPECT_EQ(rit.count(), 1);
    EXPECT_EQ(pan->vfoA.rit, 1000);
}

TEST_F(PanoramaTest, SampleRateOpensCentredOnVfoAndRefusesNoSpan)
{
    PanoramaPeer p = peer();
    pan->setCenterFreq(7000000, false);
    pan->vfoA.reportedPos = 50000;
    pan->vfoA.pos = pan->vfoA.posBase = 50000;
    pan->jumpZoomPos(1000);
    pan->setSampleRate(96000);
    EXPECT_DOUBLE_EQ(pan->span(), 96000);
    EXPECT_DOUBLE_EQ(centre(), 7005000);
    EXPECT_EQ(pan->vfoA.pos, 0);
    EXPECT_EQ(pan->zoomPos, 0);
    EXPECT_EQ(p.zoomPosTarget(), 0);

    // With spect the centre stays.
    pan->setSpect(true);
    pan->vfoA.reportedPos = 50000;
    pan->setSampleRate(48000);
    EXPECT_DOUBLE_EQ(centre(), 7005000);

    // No span, a negative one, or one that is not a number: ignored.
    for (double bad : {0.0, -48000.0, 0.05, notANumber, infinite, -infinite}) {
        pan->setSampleRate(bad);
        EXPECT_EQ(pan->sampleRate, 480000) << bad;
    }
}

TEST_F(PanoramaTest, TransmitDisplaySwitch)
{
    PanoramaPeer p = peer();
    // Split with VFO B 100 kHz away: re-centred on VFO B, not reported; back restores all.
    pan->setCenterFreq(7000000, false);
    pan->setVfoB(7100000);
    pan->setTxFilter(1);
    pan->applyPanOffset(120);
    pan->applyPanScale(60);
    pan->setTxEnable(true);
    EXPECT_DOUBLE_EQ(centre(), 7100000);
    EXPECT_EQ(p.ddsPosPrev(), pan->ddsPos);
    EXPECT_EQ(p.savedRxDdsPos(), -70000000);
    pan->applyPanOffset(100);
    pan->setTxEnable(true); // twice: nothing
    EXPECT_EQ(p.savedRxDdsPos(), -70000000);
    pan->setTxEnable(false);
    EXPECT_DOUBLE_EQ(centre(), 7000000);
    EXPECT_EQ(p.ddsPosPrev(), -71000000);
    EXPECT_FLOAT_EQ(p.dbmOffset(), 120.0f);
    EXPECT_FLOAT_EQ(p.dbmOffsetTarget(), 120.0f);
    EXPECT_FLOAT_EQ(p.scaleOffset(), 60.0f);
    EXPECT_EQ(p.savedRxDdsPos(), 0);

    // VFO B inside the span: no re-centre.
    pan->setVfoB(7010000);
    pan->setTxEnable(true);
    EXPECT_DOUBLE_EQ(centre(), 7000000);
    pan->setTxEnable(false);

    // The trace is cleared, except in CW with the monitor off.
    struct Case
    {
        Modulation mode;
        bool monitor;
        float level;
    };
    for (const Case& c : {Case{Modulation::CW, false, -20.0f}, Case{Modulation::CW, true, -160.0f},
                          Case{Modulation::USB, false, -160.0f}}) {
        pan->setModeValue(c.mode);
        manager()->setMon(c.monitor);
        p.rxSpectrum()[100] = -20.0f;
        p.rxSpectrum()[8191] = -20.0f;
        pan->setTxEnable(true);
        EXPECT_FLOAT_EQ(p.rxSpectrum()[100], c.level);
        EXPECT_FLOAT_EQ(p.rxSpectrum()[8191], c.level);
        pan->setTxEnable(false);
    }
}

TEST_F(PanoramaTest, FindMaximumSendsTenBinsAroundThePeak)
{
    PanoramaPeer p = peer();
    pan->setCenterFreq(7000000, false);
    struct Case
    {
        int peak;
        int first, last;
    };
    for (const Case& c : {Case{2, 0, 9}, Case{4095, 4090, 4095}, Case{1000, 995, 1004}}) {
        std::fill_n(p.rxSpectrum().data(), 8192, -120.0f);
        p.rxSpectrum()[static_cast<std::size_t>(c.peak)] = -30.0f;
        EXPECT_EQ(pan->indexExtremum(), c.peak);
        // Through the manager, as a client asks for it.
        manager()->findMaximum(0);
        const QVector<double> freq = manager()->getFreqVector();
        const QVector<double> amp = manager()->getAmplitudeVector();
        ASSERT_EQ(amp.size(), c.last - c.first + 1) << c.peak;
        ASSERT_EQ(freq.size(), amp.size());
        for (int i = c.first; i <= c.last; ++i) {
            const double expected = 7000000 + (i - 2048) / 2048.0 * 24000;
            EXPECT_NEAR(freq[i - c.first], expected, 1.0);
            EXPECT_DOUBLE_EQ(amp[i - c.first], i == c.peak ? -30.0 : -120.0);
        }
    }
    // Equal maxima: the lowest index. Fewer than two bins: 0.
    p.rxSpectrum()[10] = -30.0f;
    EXPECT_EQ(pan->indexExtremum(), 10);
    p.binCount() = 1;
    EXPECT_EQ(pan->indexExtremum(), 0);
    p.binCount() = 4096;

    // A request for another transceiver is not ours.
    QVector<float> none;
    manager()->setSpectrumMaxVector(none, none);
    manager()->findMaximum(1);
    EXPECT_TRUE(manager()->getFreqVector().isEmpty());
}

TEST_F(PanoramaTest, SmeterTextsAndTheRpxTable)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock installed(&clock);
    PanoramaPeer p = peer();
    pan->setCenterFreq(7000000, false);
    // The first reading is taken as it is: a receiver at a steady S0 sends no other.
    pan->setSmeterValue(0, -136.5);
    EXPECT_NEAR(p.smeterSmoothed()[0], -136.5, 1e-9);
    EXPECT_EQ(p.smeterText()[0], "S0");
    pan->setSmeterValue(0, -80);
    pan->setSmeterValue(1, -80);
    p.smeterSmoothed() = {{-80.0, -80.0}};
    // One reading of -50 dBm: 0.98 x -80 + 0.02 x -50 = -79.4 dBm, S8 (S9 = -73 dBm, 6 dB per unit).
    pan->setSmeterValue(0, -50);
    EXPECT_DOUBLE_EQ(p.smeterDbm()[0], -50);
    EXPECT_NEAR(p.smeterSmoothed()[0], -79.4, 1e-9);
    EXPECT_EQ(p.smeterText()[0], "S8");
    EXPECT_FLOAT_EQ(rpx()->smeter(0, 0), -50.0f);
    // Channel 1 smooths with 0.95: -80 x 0.95 + 0.05 x -40 = -78.
    pan->setSmeterValue(1, -40);
    EXPECT_NEAR(p.smeterSmoothed()[1], -78.0, 1e-9);
    EXPECT_EQ(p.smeterText()[1], "S8");
    EXPECT_FLOAT_EQ(rpx()->smeter(0, 1), -40.0f);
    // VHF (VFO A above 60 MHz, as the S-meter has it): S9 = -93 dBm, so -79.4 reads S9 +15.
    pan->setCenterFreq(60000000, false);
    pan->setSmeterValue(0, -79.4);
    EXPECT_EQ(p.smeterText()[0], "S8") << "at 60 MHz";
    p.smeterSmoothed()[0] = -79.4;
    pan->setCenterFreq(144000000, false);
    pan->setSmeterValue(0, -50);
    EXPECT_NEAR(p.smeterSmoothed()[0], 0.98 * -79.4 + 0.02 * -50, 1e-9);
    EXPECT_EQ(p.smeterText()[0], "S9 +15");
    // A reading that is not a number changes nothing.
    const double before = p.smeterSmoothed()[0];
    for (double bad : {notANumber, infinite, -infinite}) {
        pan->setSmeterValue(0, bad);
        EXPECT_DOUBLE_EQ(p.smeterSmoothed()[0], before);
        EXPECT_DOUBLE_EQ(p.smeterDbm()[0], -50);
    }
    EXPECT_FLOAT_EQ(rpx()->smeter(0, 0), -50.0f);
    // Other channels: no text.
    pan->setSmeterValue(2, -10);
    EXPECT_EQ(p.smeterText()[1], "S8");

    // Readings come only when the level changes: after a second without one, the next counts for
    // the 50 reading periods (20 ms) it stood for, as the S-meter's smoothing does in time.
    const double held = p.smeterSmoothed()[0];
    clock.advance(1000);
    pan->setSmeterValue(0, -60);
    const double keep = std::pow(0.98, 50);
    EXPECT_NEAR(p.smeterSmoothed()[0], keep * held + (1 - keep) * -60, 1e-9);
    // Readings closer together than a period each count once.
    const double before2 = p.smeterSmoothed()[0];
    clock.advance(5);
    pan->setSmeterValue(0, -60);
    EXPECT_NEAR(p.smeterSmoothed()[0], 0.98 * before2 + 0.02 * -60, 1e-9);
}

TEST_F(PanoramaTest, RpxFollowersForThisTransceiverOnlyAndNotWhileDragging)
{
    PanoramaPeer p = peer();
    auto other = make(1);
    emit rpx()->ddsFreqChanged(0, 7100000.27);
    EXPECT_EQ(pan->ddsPos, -71000002);
    EXPECT_DOUBLE_EQ(-other->ddsPos * 0.1, 1800000);
    emit rpx()->ddsFreqChanged(0, 200000000); // limited to the range
    EXPECT_EQ(pan->ddsPos, -1600000000);
    emit rpx()->ddsFreqChanged(0, 7000000);

    emit rpx()->ifFreqChanged(0, 0, 1500);
    EXPECT_EQ(pan->vfoA.pos, 15000);
    emit rpx()->ifFreqChanged(0, 1, -2000);
    EXPECT_EQ(pan->vfoB.pos, 70000000 - 20000);
    emit rpx()->ifFreqChanged(0, 2, 99);
    EXPECT_EQ(pan->vfoA.pos, 15000);
    emit rpx()->ifFreqChanged(1, 0, 700);
    EXPECT_EQ(other->vfoA.pos, 7000);
    EXPECT_EQ(pan->vfoA.pos, 15000);

    emit rpx()->rxFilterChanged(0, 200, 2800);
    EXPECT_EQ(pan->vfoA.filterLow, 2000);
    EXPECT_EQ(pan->vfoA.filterHigh, 28000);
    EXPECT_EQ(other->vfoA.filterLow, 500);
    // Held within the limits; symmetric filters between 0 and -low limit.
    emit rpx()->rxFilterChanged(0, -40000, 40000);
    EXPECT_EQ(pan->vfoA.filterLow, -240000);
    EXPECT_EQ(pan->vfoA.filterHigh, 240000);
    pan->setFilterALimits(-3000, 5000);
    pan->setSimmetricVaribleFilterA(true);
    emit rpx()->rxFilterChanged(0, -100, 6000);
    EXPECT_EQ(pan->vfoA.filterHigh, 30000);
    emit rpx()->rxFilterChanged(0, -100, -6000);
    EXPECT_EQ(pan->vfoA.filterHigh, 0);

    // While the operator drags (the mouse's drag code set), the RPX state is not followed.
    p.dragMode() = 2;
    emit rpx()->ddsFreqChanged(0, 3500000);
    emit rpx()->ifFreqChanged(0, 0, 100);
    emit rpx()->rxFilterChanged(0, 10, 20);
    EXPECT_EQ(pan->ddsPos, -70000000);
    EXPECT_EQ(pan->vfoA.pos, 15000);
    EXPECT_EQ(pan->vfoA.filterLow, -1000);
}

TEST_F(PanoramaTest, TransmitFilterFromTheCommandObject)
{
    emit command.sTxBandFilter(0, 150, 2700);
    EXPECT_EQ(pan->vfoA.txFilterLow, 1500);
    EXPECT_EQ(pan->vfoB.txFilterHigh, 27000);
    emit command.sTxBandFilter(1, 10, 20);
    EXPECT_EQ(pan->vfoA.txFilterLow, 1500);
}

TEST_F(PanoramaTest, GridSteps)
{
    PanoramaPeer p = peer();
    // Frequency grid: 48 kHz over 1000 px with 80 px labels gives 5 kHz (2.5 kHz is 52 px).
    p.widthPx() = 1000;
    p.freqLabelWidth() = 80;
    pan->updateFreqGrid();
    EXPECT_EQ(p.freqGridStep(), 50000u);
    // One pixel either side of a step's width.
    p.freqLabelWidth() = 104;
    pan->updateFreqGrid();
    EXPECT_EQ(p.freqGridStep(), 50000u);
    p.freqLabelWidth() = 105;
    pan->updateFreqGrid();
    EXPECT_EQ(p.freqGridStep(), 100000u);
    // Nothing wide enough: the step stays.
    p.freqLabelWidth() = 100000;
    pan->updateFreqGrid();
    EXPECT_EQ(p.freqGridStep(), 100000u);

    // A widget too narrow for any step still has a step from the table.
    auto narrow = make(1);
    PanoramaPeer n(*narrow);
    n.widthPx() = 1;
    narrow->updateFreqGrid();
    EXPECT_EQ(n.freqGridStep(), 5000000u);

    // Level grid: m = floor(1.5 x line height of the grid font); H = rulePos - label strip.
    pan->resize(600, 400);
    pan->show();
    QFont gridFont = p.labelFont();
    gridFont.setPixelSize(11);
    const int line = QFontMetrics(gridFont).height();
    const int m = static_cast<int>(std::floor(line * 1.5));
    for (uint step : {1u, 2u, 5u, 10u}) {
        // The smallest H at which 'step' dB is m px tall with an 80 dB range, and one pixel less.
        const qint64 h = static_cast<qint64>(std::ceil(m * 80.0 / step));
        p.rulePos() = h + p.scaleBarHeight();
        pan->updateLevelGrid();
        EXPECT_EQ(p.levelGridStep(), step) << h;
        p.rulePos() = h - 1 + p.scaleBarHeight();
        pan->updateLevelGrid();
        EXPECT_GT(p.levelGridStep(), step) << h;
    }
    pan->hide();
}

TEST_F(PanoramaTest, ScaleInterfaceReportsTheAppliedOffset)
{
    ScalePanoramaAbstract* scale = pan.get();
    pan->setCenterFreq(7000000, false);
    pan->setFilterAFreq(1200, false);
    EXPECT_DOUBLE_EQ(scale->centerFreq(), 7000000);
    EXPECT_DOUBLE_EQ(scale->filterAFreq(), 0); // not yet applied
    pan->vfoA.reportedPos = 12000;
    EXPECT_DOUBLE_EQ(scale->filterAFreq(), 1200);
    EXPECT_DOUBLE_EQ(scale->span(), 48000);
    pan->setSpect(true);
    EXPECT_TRUE(scale->spectState());
    scale->setCenterFreq(3600000, true);
    EXPECT_DOUBLE_EQ(centre(), 3600000);
}

TEST_F(PanoramaTest, ModeValueEmitsOnlyOnChange)
{
    QSignalSpy spy(pan.get(), &Panorama::modeChanged);
    pan->setModeValue(Modulation::USB);
    pan->setModeValue(Modulation::USB);
    pan->setModeValue(Modulation::CW);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), int(Modulation::USB));
    EXPECT_EQ(spy.at(1).at(0).toInt(), int(Modulation::CW));
}

TEST_F(PanoramaTest, TextSizeRequestsAreKeptUntilTheRenderersExist)
{
    PanoramaPeer p = peer();
    EXPECT_FALSE(p.glReady());
    pan->setBigMode();
    EXPECT_TRUE(p.bigMode());
    EXPECT_TRUE(p.largeText());
    pan->setLittleMode();
    EXPECT_FALSE(p.bigMode());
    EXPECT_FALSE(p.largeText());
    pan->on4K(true);
    EXPECT_TRUE(p.display4K());
    EXPECT_FALSE(p.largeText());
    pan->on4K(false);
    EXPECT_FALSE(p.display4K());
}
