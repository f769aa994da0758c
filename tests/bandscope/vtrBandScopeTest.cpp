/*
 * Checks the band-scope window together with its display, a real options dialog and a small worker
 * pool. What the window sends passes from its command object to a second one, where a spy records
 * the enable flag, the centre in Hz and the decimation. Tests operate the window, its combo box or
 * the options page, then read the recorded commands and the display's fields. The later tests feed
 * spectra and follow them through level correction, trimming to the middle half and conversion of
 * the waterfall row on the pool.
 */
#include "BandScopeTestSupport.h"
#include "DbmToRgb.h"
#include "PanBandScope.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "WorkerPool.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrScaleTable.h"
#include "TestEnv.h"

#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The level correction by its definition, computed here.
double correctionOf(int i)
{
    // Bins map to x from -0.45 to just under 0.45, with zero at bin 2048.
    const double x = (i - 2048) / 2048.0 * 0.45;
    // Zero would divide by zero below; the limit there is no correction.
    if (x == 0)
        return 0;
    // The seventh power of sin(u)/u, as positive decibels. For bin 1024, u is -0.7065, the
    // quotient 0.919 and the result 5.14. The constant 3.14 is part of the definition, so a more
    // exact pi would shift the expected values.
    return -20 * std::log10(std::pow(std::fabs(std::sin(3.14 * x) / (3.14 * x)), 7));
}

// Keeps the pool's only worker busy until released.
class WorkerHold
{
public:
    // Returns only once the task is running, so the worker is occupied and the task no longer
    // takes up a place in the queue. The pool must accept the task, because the wait ends only
    // when it runs.
    explicit WorkerHold(WorkerPool& pool)
    {
        EXPECT_TRUE(pool.tryPost([this] {
            m_holding = true;
            while (!m_release.load())
                std::this_thread::yield();
        }));
        while (!m_holding.load())
            std::this_thread::yield();
    }
    ~WorkerHold() { release(); }
    // Lets the task finish but doesn't wait for it. The task reads the flags through this object,
    // so the holder has to see later work done before it goes out of scope.
    void release() { m_release = true; }

private:
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_release{false};
};

// The window with a real options dialog; its command object is paired with a second one that
// stands for the device side.
class vtrBandScopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&command, &vtrCommand::sCommand, &deviceSide, &vtrCommand::setCommand);
        // Connected before the window is built, so a command sent during construction would be
        // counted too.
        spy = std::make_unique<QSignalSpy>(&deviceSide, &vtrCommand::sBandScope);
        options = std::make_unique<vtrOptions>(&optionsCommand, false);
        button.setCheckable(true);
        // A checked button stands for a scope that is switched on; updateDevice reads it for the
        // enable flag.
        button.setChecked(true);
        window = std::make_unique<vtrBandScope>(&command, options.get(), &button, nullptr, nullptr, &pool);
        display = window->bandScope;
    }
    // The window goes first because its display refers to the dialog's panorama page. The display
    // pointer is invalid from here on.
    void TearDown() override
    {
        window.reset();
        options.reset();
    }

    struct Sent
    {
        bool enable;
        quint64 freq;
        quint32 decimate;
    };
    // Decodes one recorded command; the index must be below the spy's count, so tests assert the
    // count first.
    Sent sent(int i) const
    {
        const QList<QVariant>& a = spy->at(i);
        return {a.at(0).toBool(), a.at(1).value<quint64>(), a.at(2).value<quint32>()};
    }

    // With a single worker, one held task stalls whatever is posted after it. Being declared
    // first, the pool outlives the window that uses it.
    WorkerPool pool{1, 4};
    vtrCommand command;
    vtrCommand deviceSide;
    vtrCommand optionsCommand;
    QPushButton button;
    std::unique_ptr<QSignalSpy> spy;
    std::unique_ptr<vtrOptions> options;
    std::unique_ptr<vtrBandScope> window;
    PanBandScope* display = nullptr;
};

TEST_F(vtrBandScopeTest, ConstructionShowsTheFullBandAndSendsNothing)
{
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(display->span, 800000000);
    EXPECT_EQ(display->centerFreq(), 400000000);
    EXPECT_EQ(display->lowerLimit, 0);
    // Zone 0 ends at 80 MHz, whereas the digit table below goes up to 160 MHz.
    EXPECT_EQ(display->upperLimit, 800000000);
    EXPECT_EQ(display->minimumHeight(), 120);
    EXPECT_EQ(display->optionsPage(), options->panoramaOptions);
    EXPECT_EQ(window->scaleTable->value(), 400000000);
    EXPECT_EQ(window->scaleTable->maximum(), 1600000000);
    EXPECT_FALSE(window->scaleTable->isEnabled());
    EXPECT_EQ(window->objectName(), "vtrBandScope");
    EXPECT_TRUE(window->ui.widget->isHidden());
    ASSERT_EQ(window->ui.cbDecimate->count(), 16);
    EXPECT_EQ(window->ui.cbDecimate->itemText(15), "15");
    EXPECT_EQ(window->ui.label->text(), "Decimate");
    EXPECT_EQ(window->zone(), 0);
}

TEST_F(vtrBandScopeTest, ZoomAcrossAPowerOfTwoSendsTheOldCentreThenTheNew)
{
    // Scale and residual are written together because they must agree: below 2 they are equal.
    display->zoomScale = 1.9f;
    display->residualZoom = 1.9f;
    display->zoomPos.set(100000000); // 10 MHz right of the centre
    // 1.9 * 1.2 = 2.28 halves the span. The decimation command goes out at once and still carries
    // the old 40 MHz; the moved centre follows only with the next frequency update.
    window->setZoomValueStep(1);
    ASSERT_EQ(spy->count(), 1);
    EXPECT_TRUE(sent(0).enable);
    EXPECT_EQ(sent(0).freq, 40000000u);
    EXPECT_EQ(sent(0).decimate, 1u);
    EXPECT_EQ(window->ui.cbDecimate->currentIndex(), 1);
    EXPECT_EQ(display->span, 400000000);
    // The anchor at 50 MHz keeps its pixel: the centre moves to 45 MHz.
    EXPECT_EQ(display->centerFreq(), 450000000);
    // Does by hand what the display's timer would do, so the order of the two commands is fixed.
    display->updateFreq();
    ASSERT_EQ(spy->count(), 2);
    EXPECT_EQ(sent(1).freq, 45000000u);
    EXPECT_EQ(sent(1).decimate, 1u);
    EXPECT_EQ(window->scaleTable->value(), 450000000);
}

TEST_F(vtrBandScopeTest, DecimationAndCentreChangesSend)
{
    // The current index again: no combo change, the span is set and a command still goes out.
    display->span = 1234;
    // Called by name through the meta-object, so renaming the slot or changing its parameter type
    // breaks this only at run time.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "changedDecimate", Q_ARG(int, 0)));
    EXPECT_EQ(display->span, 800000000);
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(sent(0).decimate, 0u);
    EXPECT_EQ(sent(0).freq, 40000000u);

    window->ui.cbDecimate->setCurrentIndex(4);
    ASSERT_EQ(spy->count(), 2);
    EXPECT_EQ(sent(1).decimate, 4u);
    // Index 4 halves the 80 MHz four times, to 5 MHz.
    EXPECT_EQ(display->span, 50000000);

    // 200 MHz goes out as asked while the digit table stops at 160 MHz.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "changedFreq", Q_ARG(double, 200000000.0)));
    ASSERT_EQ(spy->count(), 3);
    EXPECT_EQ(sent(2).freq, 200000000u);
    EXPECT_EQ(sent(2).decimate, 4u);
    EXPECT_EQ(window->scaleTable->value(), 1600000000);
}

TEST_F(vtrBandScopeTest, UpdateDeviceFollowsTheButton)
{
    display->displayOffset.set(-70740005);
    display->decimation = 7;
    window->updateDevice();
    button.setChecked(false);
    window->updateDevice();
    ASSERT_EQ(spy->count(), 2);
    EXPECT_TRUE(sent(0).enable);
    EXPECT_FALSE(sent(1).enable);
    // The command carries whole hertz, so 7074000.5 loses its half.
    EXPECT_EQ(sent(0).freq, 7074000u);
    EXPECT_EQ(sent(1).decimate, 7u);
}

// A new zone sets the limits and the zoom but sends no command and doesn't move the centre itself.
TEST_F(vtrBandScopeTest, ZoneSelectionSetsTheLimitsAndResetsTheZoom)
{
    display->zoomScale = 5;
    display->residualZoom = 1.25f;
    display->decimation = 2;
    window->setZone(1);
    EXPECT_EQ(display->lowerLimit, 800000000);
    EXPECT_EQ(display->upperLimit, 1600000000);
    EXPECT_EQ(display->zoomScale, 1.0f);
    EXPECT_EQ(display->residualZoom, 1.0f);
    EXPECT_EQ(display->decimation, 0);
    EXPECT_EQ(spy->count(), 0);
    // The next tick clamps the centre into the zone.
    display->onTimeout();
    // The old centre of 40 MHz lies below the zone, so it lands on the lower limit plus half the
    // span, 800000000 + 400000000.
    EXPECT_EQ(display->centerFreq(), 1200000000);
    display->zoomScale = 3;
    // Choosing the zone already selected must not reset the user's zoom.
    window->setZone(1);
    EXPECT_EQ(display->zoomScale, 3.0f);
}

TEST_F(vtrBandScopeTest, LevelAnchorAndCentreSteps)
{
    // A step scales the range by 1.03 within 30 to 200: one step up gives 82.4, while 100 steps
    // would give over 1500 and stop at 200.
    const struct { int value; float range; } ranges[] = {
        {1, 80 * 1.03f}, {-1, 80 / 1.03f}, {100, 200}, {-100, 30}, {0, 80}};
    for (const auto& c : ranges) {
        SCOPED_TRACE(c.value);
        display->rxRange.set(80);
        display->txRange.set(90);
        window->setScaleDb(c.value);
        EXPECT_NEAR(display->rxRange.value, c.range, 1e-4);
        EXPECT_EQ(display->rxRange.base, display->rxRange.value);
        EXPECT_EQ(display->txRange.value, 90);
    }
    // The value is subtracted and the result kept within 0 to 220, so -100 would give 240 and is
    // cut to 220.
    const struct { int value; float offset; } offsets[] = {{10, 130}, {-100, 220}, {200, 0}, {0, 140}};
    for (const auto& c : offsets) {
        SCOPED_TRACE(c.value);
        display->rxOffset.set(140);
        window->setOffsetDb(c.value);
        EXPECT_EQ(display->rxOffset.value, c.offset);
    }

    window->setZoomPosStep(1);
    // One anchor step is a hundredth of the span. The anchor can go no further than half the span
    // to either side, which the 60 extra steps run into.
    EXPECT_EQ(display->zoomPos.value, 8000000);
    for (int i = 0; i < 60; ++i)
        window->setZoomPosStep(1);
    EXPECT_EQ(display->zoomPos.value, 400000000);
    window->setZoomPosStep(-200);
    EXPECT_EQ(display->zoomPos.value, -400000000);

    // With the limit at 80 MHz and a span as wide, the centre could take just one position; the
    // higher limit gives it room to move.
    display->upperLimit = 1600000000;
    window->setCenterFreqStep(-1);
    EXPECT_EQ(display->centerFreq(), 400160000); // 16 kHz up
    window->setCenterFreqStep(1);
    window->setCenterFreqStep(1);
    EXPECT_EQ(display->centerFreq(), 400000000); // the lowest centre: lower limit + span / 2
    window->setCenterFreqStep(-100000);
    EXPECT_EQ(display->centerFreq(), 1200000000);
}

TEST_F(vtrBandScopeTest, RelaysReachTheDisplay)
{
    QSignalSpy vfo(window.get(), &vtrBandScope::changedVfo);
    // Emitted on the display to see that the window passes it on as its own signal.
    emit display->changedVfo(1, 1, 7074000.0);
    ASSERT_EQ(vfo.count(), 1);
    EXPECT_EQ(vfo.at(0).at(2).toDouble(), 7074000.0);
    window->setRxEnabled(3, true);
    window->setSubRxEnabled(3, true);
    window->setReceiverFreq(3, 1, 14074000);
    window->setReceiverFilter(3, -3000, 100);
    window->setSmeter(3, 1, 50.0f);
    const ReceiverMarker& m = *display->markers[3];
    EXPECT_TRUE(m.mainEnabled && m.subEnabled);
    EXPECT_EQ(m.freq1, 140740000);
    EXPECT_EQ(m.filterLow, -30000);
    // The level of 50 arrives limited to the display's maximum of 7.
    EXPECT_EQ(m.smeter1, 7.0);
}

TEST_F(vtrBandScopeTest, DisplayFollowsTheOptionsPage)
{
    PanoramaOptions* page = options->panoramaOptions;
    emit page->spectrLineColor(QColor(1, 2, 3));
    emit page->spectrFillColor(QColor(4, 5, 6));
    emit page->spectrFillTransparent(77);
    EXPECT_EQ(display->lineColor, QColor(1, 2, 3));
    EXPECT_EQ(display->fillColor, QColor(4, 5, 6, 77));
    // Inverting the current state guarantees a change, and so a signal, whatever state the box
    // starts in.
    page->ui->chbStopInTxMode->setChecked(!page->ui->chbStopInTxMode->isChecked());
    EXPECT_EQ(display->stopWaterfall, page->ui->chbStopInTxMode->isChecked());
    page->ui->chbDisplay4K->setChecked(!page->ui->chbDisplay4K->isChecked());
    EXPECT_EQ(display->is4K, page->ui->chbDisplay4K->isChecked());
    // Cleared before each toggle so that each option has to request its own repaint.
    display->dirty = false;
    page->ui->chbRenderBroadcastBands->toggle();
    EXPECT_TRUE(display->dirty);
    display->dirty = false;
    page->ui->chbShowSmOnBS->toggle();
    EXPECT_TRUE(display->dirty);
}

TEST_F(vtrBandScopeTest, CorrectionTableFollowsItsFormula)
{
    const struct { int bin; double about; } cases[] = {{0, 21.78}, {1, 21.76}, {1024, 5.14}, {2048, 0},
                                                       {3072, 5.14}, {4095, 21.76}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bin);
        // Checked against both the formula and a fixed number, so an error shared by the two
        // formulas would still show. Bins equally far from 2048 agree, such as 1 and 4095.
        EXPECT_NEAR(window->correction(c.bin), correctionOf(c.bin), 1e-4);
        EXPECT_NEAR(window->correction(c.bin), c.about, 0.01);
    }
}

TEST_F(vtrBandScopeTest, IntakeCorrectsWhileDecimatingAndKeepsTheMiddleHalf)
{
    for (int decimating : {0, 1}) {
        SCOPED_TRACE(decimating);
        window->ui.cbDecimate->setCurrentIndex(decimating);
        std::vector<float> trace(4096), row(4096);
        for (int i = 0; i < 4096; ++i) {
            trace[i] = -100.0f + i * 0.001f;
            row[i] = -110.0f;
        }
        // A copy is needed because the intake is given the trace's own writable buffer.
        const std::vector<float> original = trace;
        // An impossible starting value shows that the intake sets the countdown to 3 and doesn't
        // add to it.
        display->refreshCountdown = -5;
        window->setSpectrum({4096, row.data(), trace.data()});
        EXPECT_EQ(display->binCount, 2048);
        EXPECT_EQ(display->refreshCountdown, 3);
        EXPECT_TRUE(display->dirty);
        EXPECT_EQ(display->converter->size(), 2048);
        for (int i : {0, 1, 1024, 2047}) {
            // Output bin i comes from input bin 1024 + i, and the correction follows the input
            // position. Decimating, output bin 0 becomes -100 + 1.024 + 5.14, about -93.84.
            const double corr = decimating ? correctionOf(1024 + i) : 0.0;
            EXPECT_NEAR(display->spectrum[i], original[1024 + i] + corr, 1e-3) << i;
            EXPECT_NEAR(display->waterfallLine[i], -110.0 + corr, 1e-3) << i;
        }
    }
}

TEST_F(vtrBandScopeTest, OversizedEmptyAndNullViews)
{
    // Each trace value equals its bin number, so the results show which bins were taken: the
    // middle half of the first 4096, 1024 to 3071.
    std::vector<float> trace(8192), row(8192, -90.0f);
    for (int i = 0; i < 8192; ++i)
        trace[i] = static_cast<float>(i);
    window->setSpectrum({8192, row.data(), trace.data()});
    EXPECT_EQ(display->binCount, 2048);
    EXPECT_EQ(display->spectrum[0], 1024.0f);
    EXPECT_EQ(display->spectrum[2047], 3071.0f);
    EXPECT_EQ(trace[4096], 4096.0f); // nothing beyond 4096 bins touched

    display->refreshCountdown = 0;
    // No bins, no trace or an empty view: none may restart the countdown or replace the current
    // spectrum.
    window->setSpectrum({0, row.data(), trace.data()});
    window->setSpectrum({4096, row.data(), nullptr});
    window->setSpectrum({});
    EXPECT_EQ(display->refreshCountdown, 0);
    EXPECT_EQ(display->binCount, 2048);

    // No waterfall row: the trace is taken, no row is converted.
    const std::uint64_t refused = display->converter->refusedPushes();
    std::vector<float> small(1000, -80.0f);
    window->setSpectrum({1000, nullptr, small.data()});
    EXPECT_EQ(display->binCount, 500);
    EXPECT_EQ(display->spectrum[0], -80.0f);
    // The converter keeps its former size and counts no refusal, so no row was even offered to it.
    EXPECT_EQ(display->converter->size(), 2048);
    EXPECT_EQ(display->converter->refusedPushes(), refused);
}

TEST_F(vtrBandScopeTest, RefusedRowIsDroppedAndTheNextConverts)
{
    DbmToRgb& converter = *display->converter;
    std::vector<float> trace(4096, -120.0f), row(4096, -140.0f);
    {
        WorkerHold hold(pool);
        std::atomic<int> ran{0};
        int posted = 0;
        // Fills the queue until it refuses, which leaves no room for the window's row. The counter
        // is compared later to know that the fillers have run.
        while (pool.tryPost([&ran] { ++ran; }))
            ++posted;
        window->setSpectrum({4096, row.data(), trace.data()});
        EXPECT_EQ(converter.refusedPushes(), 1u);
        // Only the waterfall row is lost; the trace of the same spectrum is still taken and shown.
        EXPECT_EQ(display->refreshCountdown, 3);
        EXPECT_EQ(display->binCount, 2048);
        hold.release();
        // The worker is done with the hold (and the queue) once the fillers ran.
        ASSERT_TRUE(vtr::test::waitFor([&] { return ran.load() == posted; }));
    }
    // One level across the row makes the column read below irrelevant, and without decimation the
    // level isn't corrected.
    std::fill(row.begin(), row.end(), -20.0f);
    const QRgb want = converter.getColor(-20);
    window->setSpectrum({4096, row.data(), trace.data()});
    EXPECT_EQ(converter.refusedPushes(), 1u);
    EXPECT_TRUE(vtr::test::waitFor([&] {
        // The conversion runs on the worker thread, so the colour is read under the converter's
        // lock and polled until it appears.
        converter.lock();
        const bool converted = converter.takeColor(100) == want;
        converter.unlock();
        return converted;
    }));
}

} // namespace
