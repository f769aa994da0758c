// The panorama in motion: spectrum intake, the redraw and highlight ticks, the tuning publisher
// and the spot lists. The timers are stopped; the tests call the slots.
#include "PanoramaFixture.h"

#include "BlankFunctions.h"
#include "DbmToRgb.h"
#include "RadioNotchFilterControl.h"
#include "RadioNotchFilterWidget.h"
#include "Spot.h"
#include "SpotServer.h"
#include "WorkerPool.h"

#include <QSignalSpy>
#include <QTest>
#include "TestEnv.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace {

// A spectrum the test owns.
struct Spectrum
{
    explicit Spectrum(std::size_t n, float trace = -100.0f, float wf = -100.0f)
        : trace(n, trace)
        , wf(n, wf)
    {
    }
    SpectrumView view(bool withWf = true)
    {
        SpectrumView v;
        v.count = trace.size();
        v.traceValues = trace.data();
        v.wfValues = withWf ? wf.data() : nullptr;
        return v;
    }
    std::vector<float> trace;
    std::vector<float> wf;
};

// Device functions whose transmit spectrum is already centred on the transmit frequency.
class AlignedFunctions : public vtr::test::BlankFunctions
{
public:
    int transmitterCount() override { return 1; }
    bool deviceFlagD() override { return true; }
};

} // namespace

class PanoramaMotionTest : public PanoramaTest
{
protected:
    void SetUp() override
    {
        PanoramaTest::SetUp();
        peer().stopTimers();
        SpotServer::instance().clear();
    }
    void TearDown() override
    {
        SpotServer::instance().clear();
        PanoramaTest::TearDown();
    }
    float rx(int i) { return peer().rxSpectrum()[static_cast<std::size_t>(i)]; }
    float wf(int i) { return peer().wfSpectrum()[static_cast<std::size_t>(i)]; }
    // A converter of our own, so its pushes can be seen.
    DbmToRgb* freshConverter(WorkerPool* pool = nullptr)
    {
        peer().dbmToRgb() = std::make_unique<DbmToRgb>(page->rampEditor, pool);
        peer().dbmToRgb()->setRunning(true);
        return peer().dbmToRgb().get();
    }
};

// ---- Receive intake ------------------------------------------------------------------------------

TEST_F(PanoramaMotionTest, ReceiveNoiseFloorTraceAndHalving)
{
    Spectrum s(4096, -100.0f);
    pan->setRxSpectrum(s.view());
    EXPECT_FLOAT_EQ(peer().noiseLevel(), -100.0f);
    EXPECT_FLOAT_EQ(peer().noiseFloor(), 0.85f * -80.0f + 0.15f * -100.0f); // -83
    EXPECT_EQ(peer().binCount(), 4096);
    EXPECT_EQ(peer().freshSpectrumFrames(), 3);
    EXPECT_TRUE(pan->needsRepaint);

    // 16384 bins: each kept value the higher of two neighbours.
    Spectrum big(16384);
    for (std::size_t i = 0; i < big.trace.size(); ++i) {
        big.trace[i] = -float(i % 7) - 60.0f;
        big.wf[i] = -float(i % 5) - 70.0f;
    }
    pan->setRxSpectrum(big.view());
    EXPECT_EQ(peer().binCount(), 8192);
    for (int i : {0, 1, 2, 3, 4095, 8191}) {
        const auto a = std::size_t(2 * i);
        EXPECT_EQ(rx(i), std::max(big.trace[a], big.trace[a + 1])) << i;
        EXPECT_EQ(wf(i), std::max(big.wf[a], big.wf[a + 1])) << i;
    }
    // A non-finite level leaves the floor alone.
    const float floor = peer().noiseFloor();
    Spectrum bad(1024, -100.0f);
    bad.trace[3] = std::numeric_limits<float>::infinity();
    pan->setRxSpectrum(bad.view());
    EXPECT_FLOAT_EQ(peer().noiseFloor(), floor);
}

TEST_F(PanoramaMotionTest, ReceiveRowKeepsTheMaximaOfItsSpectra)
{
    DbmToRgb* converter = freshConverter();
    Spectrum a(1024, -90.0f, -90.0f), b(1024, -80.0f, -95.0f), c(1024, -70.0f, -100.0f);
    a.wf[10] = -20.0f;
    b.wf[11] = -30.0f;
    c.wf[12] = -40.0f;
    for (Spectrum* s : {&a, &b, &c})
        pan->setRxSpectrum(s->view());
    EXPECT_EQ(rx(10), -70.0f); // the trace shows the last one only
    EXPECT_EQ(wf(0), -90.0f);
    EXPECT_EQ(wf(10), -20.0f);
    EXPECT_EQ(wf(11), -30.0f);
    EXPECT_EQ(wf(12), -40.0f);
    EXPECT_TRUE(peer().wfRowStarted());
    EXPECT_TRUE(converter->isValid());
    EXPECT_EQ(converter->size(), 1024);

    // A new row starts afresh.
    peer().wfRowStarted() = false;
    pan->setRxSpectrum(c.view());
    EXPECT_EQ(wf(10), -100.0f);
}

TEST_F(PanoramaMotionTest, ReceiveCasesThatLeaveTheWaterfallOrEverythingAlone)
{
    struct Case
    {
        const char* name;
        bool suspended;
        bool tx;
        bool withWf;
        bool nullTrace;
        std::size_t count;
        bool traceTaken;
        bool rowPosted;
    };
    const Case cases[] = {
        {"plain", false, false, true, false, 2048, true, true},
        {"waterfall suspended", true, false, true, false, 2048, true, false},
        {"while transmitting", false, true, true, false, 2048, false, false},
        {"no waterfall values", false, false, false, false, 2048, true, false},
        {"no trace values", false, false, true, true, 2048, false, false},
        {"count 0", false, false, true, false, 0, false, false},
        {"more than 16384 bins", false, false, true, false, 32768, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pan = make(0);
        peer().stopTimers();
        DbmToRgb* converter = freshConverter();
        pan->wfSuspended = c.suspended;
        peer().txEnabled() = c.tx;
        pan->needsRepaint = false;
        pan->spectrumFrameDue = false;
        const float wfBefore = wf(5);
        Spectrum s(std::max<std::size_t>(c.count, 1), -50.0f, -40.0f);
        SpectrumView v = s.view(c.withWf);
        v.count = c.count;
        if (c.nullTrace)
            v.traceValues = nullptr;
        const std::size_t capacity = s.trace.size();
        pan->setRxSpectrum(v);
        EXPECT_EQ(rx(5) == -50.0f, c.traceTaken);
        EXPECT_EQ(pan->spectrumFrameDue, c.traceTaken) << "a frame at the cap";
        EXPECT_FALSE(pan->needsRepaint) << "not at once";
        EXPECT_EQ(converter->isValid(), c.rowPosted);
        if (!c.rowPosted && !c.suspended) {
            EXPECT_EQ(wf(5), wfBefore);
        }
        EXPECT_EQ(s.trace.size(), capacity);
    }
}

TEST_F(PanoramaMotionTest, ARefusedRowIsDroppedAndTheNextSpectrumPostsAgain)
{
    WorkerPool pool(1, 2);
    DbmToRgb* converter = freshConverter(&pool);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<bool> started{false};
    ASSERT_TRUE(pool.tryPost([&] {
        started = true;
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return release; });
    }));
    while (!started)
        std::this_thread::yield();
    while (pool.tryPost([] {})) {
    }
    Spectrum s(1024, -60.0f, -60.0f);
    EXPECT_NO_THROW(pan->setRxSpectrum(s.view()));
    EXPECT_EQ(converter->refusedPushes(), 1u);
    EXPECT_EQ(rx(0), -60.0f);
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    // Once the pool has room again, the next spectrum posts.
    bool posted = false;
    for (int i = 0; i < 2000 && !posted; ++i) {
        const auto refused = converter->refusedPushes();
        pan->setRxSpectrum(s.view());
        posted = converter->refusedPushes() == refused;
        if (!posted)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(posted);
    converter->setRunning(false);
    peer().dbmToRgb().reset();
}

// ---- Transmit intake -----------------------------------------------------------------------------

TEST_F(PanoramaMotionTest, TransmitSpectrumIsCompressedCentredShiftedAndClamped)
{
    pan->setSampleRate(156250.0);
    pan->setTxEnable(true);
    pan->txSpan = 360000; // 36 kHz: g = 4
    pan->vfoA.pos = 0;
    Spectrum s(4096, -150.0f, -150.0f);
    for (int i = 0; i < 4096; ++i)
        s.trace[std::size_t(i)] = (i % 4 == 2) ? -20.0f - float(i / 4) * 0.001f : -150.0f;
    pan->setTxSpectrum(s.view());
    EXPECT_EQ(peer().binCount(), 4096);
    EXPECT_FLOAT_EQ(rx(1535), -130.0f);
    EXPECT_FLOAT_EQ(rx(1536), -20.0f);                  // block 0 at k = 2048 - 512
    EXPECT_FLOAT_EQ(rx(2559), -20.0f - 1023 * 0.001f);  // block 1023
    EXPECT_FLOAT_EQ(rx(2560), -130.0f);
    EXPECT_FLOAT_EQ(rx(0), -130.0f);
    EXPECT_FLOAT_EQ(wf(1536), -20.0f);
    EXPECT_EQ(rx(5000), -160.0f); // beyond the n displayed bins the fill stays

    // A device without a transmit span: g = 1, no division by zero.
    pan->txSpan = 0;
    pan->setTxSpectrum(s.view());
    EXPECT_FLOAT_EQ(rx(2), -20.0f);
}

TEST_F(PanoramaMotionTest, TransmitShiftFollowsTheTransmittingVfo)
{
    const qint64 span = 960000; // 96 kHz in tenths
    pan->setSampleRate(span / 10.0);
    pan->txSpan = span;
    pan->setTxEnable(true);
    const int n = 4096;
    Spectrum s(n, -150.0f);
    s.trace[n / 2] = -10.0f; // the carrier at the centre bin

    struct Case
    {
        const char* name;
        qint64 vfoAPos;
        int xit;
        bool aligned;
        int expectedBin;
    };
    AlignedFunctions aligned;
    const Case cases[] = {
        {"VFO A at +span/4", span / 4, 0, false, n / 2 + n / 4},
        {"VFO A at -span/4", -span / 4, 0, false, n / 2 - n / 4},
        {"with XIT", span / 4 - 1000, 1000, false, n / 2 + n / 4},
        {"VFO A at +span/2", span / 2, 0, false, n / 2},
        {"XIT pushes it to span/2", span / 2 - 1000, 1000, false, n / 2},
        {"spectrum already aligned", span / 4, 0, true, n / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pan->vfoA.pos = c.vfoAPos;
        pan->vfoA.xit = c.xit;
        pan->vfoA.xitEnabled = c.xit != 0;
        pan->setDeviceFunctions(c.aligned ? &aligned : nullptr);
        pan->setTxSpectrum(s.view());
        const float* first = &peer().rxSpectrum()[0];
        EXPECT_EQ(std::max_element(first, first + n) - first, c.expectedBin);
    }
    pan->setDeviceFunctions(nullptr);

    // Split: VFO B carries the transmitter; the offset is rounded.
    pan->vfoA.carriesTx = false;
    pan->vfoA.xitEnabled = false;
    pan->vfoB.carriesTx = true;
    pan->vfoB.pos = -pan->ddsPos - span / 8;
    pan->setTxSpectrum(s.view());
    const float* first = &peer().rxSpectrum()[0];
    EXPECT_EQ(std::max_element(first, first + n) - first, n / 2 - n / 8);
}

TEST_F(PanoramaMotionTest, TransmitWaterfallStopsAndTheReceiveTraceComesBack)
{
    Spectrum rxSpec(2048, -100.0f, -100.0f);
    rxSpec.trace[7] = -33.0f;
    pan->setRxSpectrum(rxSpec.view());
    pan->setTxEnable(true);
    pan->txSpan = pan->sampleRate;
    pan->vfoA.pos = 0;
    DbmToRgb* converter = freshConverter();
    ui()->chbStopInTxMode->setChecked(true);
    Spectrum tx(2048, -50.0f, -50.0f);
    pan->setTxSpectrum(tx.view());
    EXPECT_EQ(rx(7), -50.0f);
    EXPECT_FALSE(converter->isValid()); // "Stop in TX mode": the waterfall receives nothing
    ui()->chbStopInTxMode->setChecked(false);
    pan->setTxSpectrum(tx.view());
    EXPECT_TRUE(converter->isValid());
    // Receive spectra are ignored while transmitting; switching back shows the last one again.
    Spectrum late(2048, -1.0f);
    pan->setRxSpectrum(late.view());
    EXPECT_EQ(rx(7), -50.0f);
    pan->setTxEnable(false);
    EXPECT_EQ(rx(7), -33.0f);
    EXPECT_EQ(rx(8), -100.0f);
    // A transmit spectrum while receiving is ignored.
    pan->setTxSpectrum(tx.view());
    EXPECT_EQ(rx(7), -33.0f);
}

// ---- Redraw tick ---------------------------------------------------------------------------------

TEST_F(PanoramaMotionTest, WaterfallAdvancesOnTheThreeTicksAfterASpectrum)
{
    pan->wfStep = 0.5f;
    Spectrum s(1024);
    // Every tick after a spectrum adds 0.5, painted or not: the rows keep their speed under the
    // frame cap.
    pan->setRxSpectrum(s.view());
    peer().tick();
    EXPECT_FLOAT_EQ(peer().wfRowPos(), 0.5f);
    EXPECT_TRUE(peer().wfRowStarted());
    peer().tick();
    EXPECT_FLOAT_EQ(peer().wfRowPos(), 1.0f);
    EXPECT_EQ(peer().wfRow(), 1);
    EXPECT_FALSE(peer().wfRowStarted()); // a new row begins
    peer().tick();
    EXPECT_FLOAT_EQ(peer().wfRowPos(), 1.5f);
    // Spectra stop: the three fresh ticks are used up.
    peer().tick();
    EXPECT_FLOAT_EQ(peer().wfRowPos(), 1.5f);

    // Wrap at 1024.
    peer().wfRowPos() = 1023.0f;
    pan->setRxSpectrum(s.view());
    peer().tick();
    EXPECT_FLOAT_EQ(peer().wfRowPos(), 1023.5f);
    peer().tick();
    EXPECT_FLOAT_EQ(peer().wfRowPos(), 0.0f);
    EXPECT_EQ(peer().wfRow(), 0);

    // Transmitting: with stopWfInTx the waterfall stands; without it moves, the row stays started.
    pan->setTxEnable(true);
    pan->txSpan = pan->sampleRate;
    peer().stopWfInTx() = true;
    pan->setTxSpectrum(s.view());
    peer().tick();
    EXPECT_FLOAT_EQ(peer().wfRowPos(), 0.0f);
    peer().stopWfInTx() = false;
    pan->setTxSpectrum(s.view());
    peer().tick();
    peer().tick();
    EXPECT_FLOAT_EQ(peer().wfRowPos(), 1.0f);
    EXPECT_TRUE(peer().wfRowStarted());
}

TEST_F(PanoramaMotionTest, WaterfallSpeedTable)
{
    const std::pair<int, float> table[] = {{0, 0.9f}, {5, 0.9f}, {10, 0.8f}, {47, float(1.0 - 0.94)},
                                           {48, float(1.0 - 0.95)}, {60, float(1.0 - 0.95)}};
    for (auto [value, step] : table) {
        pan->setWfRate(value);
        EXPECT_EQ(pan->wfStep, step) << value;
        ui()->slSpectrWfRate->setValue(value);
        pan->wfStep = 0.0f;
        pan->updateWfStep();
        EXPECT_EQ(pan->wfStep, step) << value;
    }
}

TEST_F(PanoramaMotionTest, GlidesAndTheAutomaticRange)
{
    // Zoom position 0 -> 1000: stops at 990 after 49 ticks, within 1 Hz, emitting on every step.
    QSignalSpy zoomSpy(pan.get(), &Panorama::zoomPosChanged);
    peer().zoomPosTarget() = 1000;
    peer().zoomPosGlideNotify() = true;
    qint64 expected = 0;
    int steps = 0;
    while (std::llabs(expected - 1000) > 10) {
        expected = static_cast<qint64>(std::trunc(0.1 * 1000 + 0.9 * expected));
        ++steps;
    }
    for (int i = 0; i < 60; ++i)
        peer().tick();
    EXPECT_EQ(steps, 49);
    EXPECT_EQ(pan->zoomPos, expected);
    EXPECT_EQ(expected, 990);
    EXPECT_EQ(zoomSpy.count(), steps + 1);
    EXPECT_FALSE(peer().zoomPosGlideNotify());

    // Level glide only while allowed (not during a level drag).
    peer().levelGlideAllowed() = false;
    peer().dbmOffsetTarget() = 100.0f;
    peer().tick();
    EXPECT_EQ(peer().dbmOffset(), 140.0f);
    peer().levelGlideAllowed() = true;
    peer().tick();
    EXPECT_FLOAT_EQ(peer().dbmOffset(), 0.9f * 140.0f + 0.1f * 100.0f);

    // Automatic waterfall range: all -200 dBm settles at -190..-150; all +60 at 0..50.
    for (const auto& [level, bottom, top] : {std::tuple<float, float, float>{-200.0f, -190.0f, -150.0f},
                                             std::tuple<float, float, float>{60.0f, 0.0f, 50.0f}}) {
        Spectrum s(1024, level);
        for (int i = 0; i < 300; ++i) {
            pan->setRxSpectrum(s.view());
            peer().tick();
        }
        EXPECT_NEAR(peer().wfBottomLevel(), bottom, 0.01f) << level;
        EXPECT_NEAR(peer().wfTopLevel(), top, 0.01f) << level;
        EXPECT_FLOAT_EQ(peer().wfFloorLevel(), bottom);
        EXPECT_FLOAT_EQ(peer().wfPeakLevel(), top);
    }
    // Fewer than five bins: no range at all (no minimum over nothing).
    const float top = peer().wfTopLevel();
    peer().binCount() = 4;
    pan->needsRepaint = true;
    peer().tick();
    EXPECT_EQ(peer().wfTopLevel(), top);
}

TEST_F(PanoramaMotionTest, FlingMovesTheCentreUntilLockedOrAtTheEnd)
{
    pan->setSampleRate(48000);
    const qint64 start = pan->ddsPos;
    peer().flingVelocity() = -500;
    peer().tick();
    peer().tick();
    EXPECT_EQ(pan->ddsPos, start - 1000);
    // Locked: the centre stands and the automatic range is not updated.
    peer().lockDds() = true;
    const float top = peer().wfTopLevel();
    Spectrum s(1024, 20.0f);
    pan->setRxSpectrum(s.view());
    peer().tick();
    EXPECT_EQ(pan->ddsPos, start - 1000);
    EXPECT_EQ(peer().wfTopLevel(), top);
    EXPECT_FALSE(pan->needsRepaint);
    // Unlocked, a fast fling stops at the end of the tunable range.
    peer().lockDds() = false;
    peer().flingVelocity() = -1000000000000LL;
    peer().tick();
    EXPECT_EQ(pan->ddsPos, pan->sampleRate / 2 - pan->maxFreq);
}

// ---- Highlight tick -----------------------------------------------------------------------------

TEST_F(PanoramaMotionTest, HighlightsFadeInAndOut)
{
    peer().hoverObject() = 4; // VFO A line
    peer().mouseInside() = true;
    for (int i = 0; i < 9; ++i)
        pan->updateAlpha();
    EXPECT_NEAR(pan->vfoA.lineAlpha, 0.9f, 1e-5f);
    EXPECT_NEAR(peer().levelScaleAlpha(), 0.15f, 1e-6f);
    peer().mouseInside() = false; // leaving the widget fades it
    pan->updateAlpha();
    EXPECT_NEAR(pan->vfoA.lineAlpha, 0.8f, 1e-5f);

    peer().hoverObject() = 31 + 2 * 3; // right edge of notch 3
    for (int i = 0; i < 20; ++i)
        pan->updateAlpha();
    EXPECT_NEAR(peer().notchFilters()[3].edgeColor.alphaF(), 0.7, 0.001);
    EXPECT_EQ(peer().notchFilters()[2].edgeColor.alphaF(), 0.0);
    // Highlights that have arrived ask for no frame.
    pan->needsRepaint = false;
    pan->updateAlpha();
    EXPECT_FALSE(pan->needsRepaint);

    // RIT warning flash: 1.0 fades in 20 ticks.
    pan->vfoA.ritEnabled = true;
    pan->vfoA.warnAlpha = 1.0f;
    for (int i = 0; i < 20; ++i)
        pan->updateAlpha();
    EXPECT_NEAR(pan->vfoA.warnAlpha, 0.0f, 1e-5f);
}

// The frames the two ticks ask for while the panorama is left alone and after one change each: a
// spectrum (its trace and the waterfall's three advances), a notch edge highlight fading in and
// out, and the RIT warning flash. Each asked frame is taken as painted.
TEST_F(PanoramaMotionTest, TicksAskForFramesOnlyWhileSomethingChanges)
{
    const auto framesOver = [this](int ticks) {
        const quint64 start = peer().framesAsked();
        for (int i = 0; i < ticks; ++i) {
            pan->updateAlpha();
            const quint64 before = peer().framesAsked();
            peer().tick();
            if (peer().framesAsked() != before)
                peer().framePainted() = true;
        }
        return int(peer().framesAsked() - start);
    };
    framesOver(5); // what construction asked for
    EXPECT_EQ(framesOver(200), 0) << "idle";
    peer().ageSpots();
    EXPECT_EQ(framesOver(1), 0) << "spots age, but none is shown";

    pan->wfStep = 0.5f;
    Spectrum s(1024);
    pan->setRxSpectrum(s.view());
    // The spectrum at once, the row it begins once the cap allows the next frame.
    EXPECT_EQ(framesOver(100), 2) << "one spectrum";
    EXPECT_FLOAT_EQ(peer().wfRowPos(), 1.5f);
    // Spectra on every tick: 25 frames a second (45 in 100 ticks of 18 ms), with every spectrum's
    // row shown.
    int asked = 0;
    const float rowsBefore = peer().wfRowPos();
    for (int i = 0; i < 100; ++i) {
        pan->setRxSpectrum(s.view());
        asked += framesOver(1);
    }
    EXPECT_EQ(asked, 45) << "steady spectra";
    EXPECT_FLOAT_EQ(peer().wfRowPos(), rowsBefore + 50.0f) << "half a row a tick, as without the cap";
    EXPECT_EQ(framesOver(100), 1) << "the last row the spectra began";
    // Something asked at once is not held back by the cap.
    pan->setRxSpectrum(s.view());
    EXPECT_EQ(framesOver(1), 1);
    pan->needsRepaint = true;
    EXPECT_EQ(framesOver(1), 1) << "a change right after a spectrum's frame";
    framesOver(100);

    const struct
    {
        const char* what;
        std::function<void()> change;
        int frames;
    } cases[] = {
        {"notch edge hovered", [this] { peer().hoverObject() = 31 + 2 * 3; }, 9}, // 0.08 steps to 0.7
        {"notch edge left", [this] { peer().hoverObject() = 0; }, 9},
        {"RIT flash", [this] { pan->vfoA.ritEnabled = true; pan->vfoA.warnAlpha = 1.0f; }, 20},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(framesOver(100), c.frames) << c.what;
        EXPECT_EQ(framesOver(100), 0) << c.what << ", then idle";
    }
}

// ---- Publisher -----------------------------------------------------------------------------------

namespace {
// The commands of one code in a spy on sCommand, as their argument lists.
QList<QVariantList> commandsOf(const QSignalSpy& spy, int code)
{
    QList<QVariantList> out;
    for (const QList<QVariant>& args : spy) {
        const QVariantList list = args.at(0).toList();
        if (!list.isEmpty() && list.at(0).toInt() == code)
            out << list.mid(1);
    }
    return out;
}
constexpr int rxOscFreqCode = 20;
constexpr int rxDownConvertCode = 27;
constexpr int rxRitCode = 54;
constexpr int rxXitCode = 57;
} // namespace

TEST_F(PanoramaMotionTest, PublisherSendsEachChangeOncePerTick)
{
    pan->updateFreq(); // publishes what the setup changed
    QSignalSpy commands(&command, &vtrCommand::sCommand);
    QSignalSpy vfoASpy(pan.get(), &Panorama::changedVfoA);
    QSignalSpy skimmer(pan.get(), &Panorama::changedSkimmerFreq);
    QSignalSpy osc(manager(), &DeviceManagerAbstract::oscChanged);
    QSignalSpy rpxIf(rpx(), &Korvane::RpxTrxState::ifFreqChanged);
    QSignalSpy rpxDds(rpx(), &Korvane::RpxTrxState::ddsFreqChanged);

    // Nothing changed: nothing goes out.
    pan->updateFreq();
    EXPECT_EQ(commands.count(), 0);
    EXPECT_EQ(vfoASpy.count(), 0);

    // A drag of VFO A: several moves within one tick give one command with the last offset.
    pan->vfoA.pos += 1000;
    pan->vfoA.pos += 1000;
    pan->updateFreq();
    pan->updateFreq();
    const auto down = commandsOf(commands, rxDownConvertCode);
    ASSERT_EQ(down.size(), 1);
    EXPECT_EQ(down[0][0].toUInt(), 0u);
    EXPECT_EQ(down[0][1].toUInt(), 0u);
    EXPECT_DOUBLE_EQ(down[0][2].toDouble(), pan->vfoA.pos * 0.1);
    ASSERT_EQ(vfoASpy.count(), 1);
    EXPECT_DOUBLE_EQ(vfoASpy[0][0].toDouble(), (pan->vfoA.pos - pan->ddsPos) * 0.1);
    EXPECT_EQ(osc.count(), 0);
    EXPECT_DOUBLE_EQ(rpx()->ifFreq(0, 0), pan->vfoA.pos * 0.1);

    // A drag of the spectrum changes only the centre.
    commands.clear();
    vfoASpy.clear();
    pan->ddsPos -= 50000;
    pan->updateFreq();
    const auto oscCommands = commandsOf(commands, rxOscFreqCode);
    ASSERT_EQ(oscCommands.size(), 1);
    EXPECT_DOUBLE_EQ(oscCommands[0][1].toDouble(), centre());
    const auto down2 = commandsOf(commands, rxDownConvertCode);
    ASSERT_EQ(down2.size(), 1);
    EXPECT_EQ(down2[0][1].toUInt(), 1u);
    EXPECT_DOUBLE_EQ(down2[0][2].toDouble(), pan->vfoB.pos * 0.1 - centre());
    EXPECT_EQ(skimmer.count(), 1);
    EXPECT_EQ(osc.count(), 1);
    EXPECT_EQ(vfoASpy.count(), 1);
    EXPECT_DOUBLE_EQ(rpx()->ddsFreq(0), centre());
    EXPECT_DOUBLE_EQ(rpx()->ifFreq(0, 1), (pan->vfoB.pos + pan->ddsPos) * 0.1);
    EXPECT_EQ(rpxDds.count(), 1);

    // Its own echo through the RPX state moves nothing.
    const qint64 dds = pan->ddsPos, a = pan->vfoA.pos, b = pan->vfoB.pos;
    QCoreApplication::processEvents();
    EXPECT_EQ(pan->ddsPos, dds);
    EXPECT_EQ(pan->vfoA.pos, a);
    EXPECT_EQ(pan->vfoB.pos, b);
    commands.clear();
    pan->updateFreq();
    EXPECT_EQ(commands.count(), 0);

    // Setting spect re-sends the centre and both VFOs.
    pan->spect = true;
    pan->updateFreq();
    EXPECT_EQ(commandsOf(commands, rxOscFreqCode).size(), 1);
    const auto down3 = commandsOf(commands, rxDownConvertCode);
    ASSERT_EQ(down3.size(), 3); // channel 1 (centre), channel 0, channel 1 (VFO B)
    EXPECT_DOUBLE_EQ(down3[2][2].toDouble(), -centre());
    EXPECT_TRUE(peer().spectPrev());
}

TEST_F(PanoramaMotionTest, PublisherRitXitFilterAndNotches)
{
    pan->updateFreq();
    QSignalSpy commands(&command, &vtrCommand::sCommand);
    QSignalSpy ritSpy(pan.get(), &Panorama::changedRitValue);
    QSignalSpy filterSpy(pan.get(), &Panorama::changedBandFilterA);
    QSignalSpy managerFilter(manager(), &DeviceManagerAbstract::bandFilterChanged);
    QSignalSpy notchSpy(pan.get(), &Panorama::notchFilterChanged);

    pan->vfoA.rit = 1234; // 123.4 Hz, RIT off: the radio gets 0
    pan->updateFreq();
    pan->vfoA.ritEnabled = true;
    pan->updateFreq();
    pan->vfoA.ritEnabled = false;
    pan->updateFreq();
    pan->vfoA.ritEnabled = true;
    pan->vfoA.rit = -1239;
    pan->updateFreq();
    const auto rit = commandsOf(commands, rxRitCode);
    ASSERT_EQ(rit.size(), 5);
    const int expected[] = {0, 123, 0, 0, -123}; // the new value goes out under the switch last published
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rit[i][2].toInt(), expected[i]) << i;
    ASSERT_EQ(ritSpy.count(), 2);
    EXPECT_EQ(ritSpy[1][0].toInt(), -123);

    pan->vfoA.xitEnabled = true;
    pan->vfoA.xit = 555;
    pan->updateFreq();
    const auto xit = commandsOf(commands, rxXitCode);
    ASSERT_EQ(xit.size(), 2);
    EXPECT_EQ(xit[0][2].toInt(), 0); // the value goes first, while the published switch is off
    EXPECT_EQ(xit[1][2].toInt(), 55);

    pan->vfoA.filterLow = 1005;
    pan->vfoA.filterHigh = 27009;
    pan->updateFreq();
    ASSERT_EQ(filterSpy.count(), 1);
    EXPECT_DOUBLE_EQ(filterSpy[0][0].toDouble(), 100.5);
    EXPECT_DOUBLE_EQ(filterSpy[0][1].toDouble(), 2700.9);
    EXPECT_EQ(managerFilter.count(), 1);
    QSignalSpy rpxFilter(rpx(), &Korvane::RpxTrxState::rxFilterChanged);
    pan->vfoA.filterLow = 2005;
    pan->updateFreq();
    ASSERT_EQ(rpxFilter.count(), 1);
    EXPECT_EQ(rpxFilter[0][1].toInt(), 200);
    EXPECT_EQ(rpxFilter[0][2].toInt(), 2700);

    for (std::size_t i : {5u, 1u, 6u}) {
        peer().notchFilters()[i].frequency = 70500000 + qint64(i);
        peer().notchChanged()[i] = true;
    }
    pan->updateFreq();
    ASSERT_EQ(notchSpy.count(), 3);
    const std::size_t order[] = {1, 5, 6};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(notchSpy[k][0].value<size_t>(), order[k]);
        EXPECT_DOUBLE_EQ(notchSpy[k][2].toDouble(), (70500000 + qint64(order[k])) * 0.1);
    }
    pan->updateFreq();
    EXPECT_EQ(notchSpy.count(), 3);
}

// ---- Notches wired to their owner ---------------------------------------------------------------

TEST_F(PanoramaMotionTest, NotchWidthStepIsStoredByTheOwnerBeforeItIsShown)
{
    RadioNotchFilterControl* control = RadioNotchFilterControl::instance();
    control->setBandCount(2);
    RadioNotchFilterWidget widget;
    widget.band = 1;
    widget.setFrequencyRange(0.0, 60000000.0);
    // As the receiver window wires them.
    QObject::connect(pan.get(), &Panorama::notchFilterChanged, control,
                     [&](size_t id, bool enable, double freq, double width) {
                         control->setParam(widget.band, id, enable, freq, width);
                     });
    QObject::connect(control, &RadioNotchFilterControl::paramChanged, &widget, &RadioNotchFilterWidget::onParam);
    QObject::connect(&widget, &RadioNotchFilterWidget::enableChanged, pan.get(), &Panorama::setNotchFilterEnable);
    QObject::connect(&widget, &RadioNotchFilterWidget::frequencyChanged, pan.get(),
                     &Panorama::setNotchFilterFrequency);
    QObject::connect(&widget, &RadioNotchFilterWidget::widthChanged, pan.get(), &Panorama::setNotchFilterWidth);

    control->setParam(1, 3, true, 7050000.0, 100.0);
    ASSERT_TRUE(peer().notchFilters()[3].enabled);
    EXPECT_EQ(peer().notchFilters()[3].width, 1000);
    pan->setSelectNF(3);

    // The panorama's copy changes only when the owner reports the stored width back.
    double storedWhenShown = 0.0;
    QObject::connect(&widget, &RadioNotchFilterWidget::widthChanged, pan.get(), [&](size_t, double) {
        storedWhenShown = std::get<2>(control->param(1, 3));
    });
    pan->onChangeNfWidth(1);
    EXPECT_DOUBLE_EQ(std::get<2>(control->param(1, 3)), 105.0);
    EXPECT_DOUBLE_EQ(storedWhenShown, 105.0);
    EXPECT_EQ(widget.widthBox(3)->value(), 105);
    EXPECT_EQ(peer().notchFilters()[3].width, 1050);

    // An owner that does not store it (another band shown): nothing changes here.
    widget.band = 7;
    pan->onChangeNfWidth(1);
    EXPECT_EQ(peer().notchFilters()[3].width, 1050);
    control->setBandCount(0);
}

// ---- Sleeping ticks -----------------------------------------------------------------------------

// On its own timers an idle panorama puts its ticks to sleep, and asks no frame while asleep; a
// frame request, a spectrum and input on the panorama each wake them, and a tuning change made
// without a frame request is published by the slow look-out tick, which wakes them too.
TEST_F(PanoramaTest, TicksSleepWhileNothingMoves)
{
    SpotServer::instance().clear();
    const auto asleep = [this] { return pan->ticksAsleep(); };
    const auto sleeps = [&] { return vtr::test::waitFor(asleep, 20000); };
    ASSERT_TRUE(sleeps());
    const quint64 frames = peer().framesAsked();
    QTest::qWait(300);
    EXPECT_EQ(peer().framesAsked(), frames);
    EXPECT_TRUE(pan->ticksAsleep());

    pan->needsRepaint = true;
    EXPECT_FALSE(pan->ticksAsleep()) << "a frame request";
    ASSERT_TRUE(sleeps());

    Spectrum s(1024);
    pan->setRxSpectrum(s.view());
    EXPECT_FALSE(pan->ticksAsleep()) << "a spectrum";
    ASSERT_TRUE(sleeps());

    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pan.get(), &move);
    EXPECT_FALSE(pan->ticksAsleep()) << "input";
    ASSERT_TRUE(sleeps());

    QSignalSpy vfoB(pan.get(), &Panorama::changedVfoB);
    pan->vfoB.pos += 1000;
    ASSERT_TRUE(vtr::test::waitFor([&] { return vfoB.count() == 1; }, 20000)) << "published while asleep";
    EXPECT_FALSE(pan->ticksAsleep());
    ASSERT_TRUE(sleeps());
}

// ---- Spots ---------------------------------------------------------------------------------------

TEST_F(PanoramaMotionTest, SpotsFromTheServerVisibleRangeAndAgeing)
{
    tune(14100000.0, 0.0, 48000.0);
    pan->updateFreq();
    SpotServer& server = SpotServer::instance();
    server.add(Spot(QStringLiteral("  LOW  "), QStringLiteral("CW"), 14076000, Qt::red, {}));
    server.add(Spot(QStringLiteral("  EDGE  "), QStringLiteral("CW"), 14076000 + 0, Qt::red, {}));
    server.add(Spot(QStringLiteral("  IN  "), QStringLiteral("CW"), 14100500, Qt::green, {}));
    server.add(Spot(QStringLiteral("  HIGH  "), QStringLiteral("CW"), 14124000, Qt::red, {}));
    server.add(Spot(QStringLiteral("  OUT  "), QStringLiteral("CW"), 14124001, Qt::red, {}));
    QCoreApplication::processEvents();
    EXPECT_EQ(peer().allSpots().size(), 5u);
    QStringList visible;
    for (const Spot& s : peer().visibleSpots())
        visible << s.callsign.trimmed();
    EXPECT_EQ(visible, (QStringList{"LOW", "EDGE", "IN", "HIGH"}));

    // Ageing: once a second, both lists.
    pan->needsRepaint = false;
    peer().ageSpots();
    peer().ageSpots();
    EXPECT_TRUE(pan->needsRepaint);
    for (const Spot& s : peer().allSpots())
        EXPECT_EQ(s.age, 2);
    for (const Spot& s : peer().visibleSpots())
        EXPECT_EQ(s.age, 2);
    // Moving the centre narrows the copy again.
    pan->setCenterFreq(14130000.0, false);
    pan->updateFreq();
    visible.clear();
    for (const Spot& s : peer().visibleSpots())
        visible << s.callsign.trimmed();
    EXPECT_EQ(visible, (QStringList{"HIGH", "OUT"}));

    // A centre below half the span: the lower edge is negative, spots from 0 Hz up are shown.
    server.clear();
    pan->setSampleRate(48000.0);
    pan->ddsPos = -100000; // 10 kHz: the visible band starts at -14 kHz
    server.add(Spot(QStringLiteral("  ZERO  "), QStringLiteral("CW"), 0, Qt::red, {}));
    server.add(Spot(QStringLiteral("  LF  "), QStringLiteral("CW"), 34001, Qt::red, {}));
    QCoreApplication::processEvents();
    visible.clear();
    for (const Spot& s : peer().visibleSpots())
        visible << s.callsign.trimmed();
    EXPECT_EQ(visible, (QStringList{"ZERO"}));
}
