/*
 * Builds a working panorama for each test and opens its private state to it. PanoramaTest creates
 * the manager, the options dialog and then the panorama, which receives pointers to the others and
 * so has to be destroyed before them. PanoramaPeer wraps that panorama: tests set members through
 * references, call the private slots and functions by hand, and read the results. PanoramaGl runs
 * the same setup after installing the surface format that a shown panorama needs.
 */
#pragma once

#include "GlSurface.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <gtest/gtest.h>

#include <memory>

// Reaches the panorama's private state.
class PanoramaPeer
{
public:
    // Keeps a reference only, so the peer must not be used once the panorama is gone, for example
    // after a test calls pan.reset().
    explicit PanoramaPeer(Panorama& p)
        : p(p)
    {
    }
    Panorama& p;

// Returns a reference to the member itself, so a test can both read and assign it. The macro is
// undefined after each group and defined again for the next; a name may appear in one group only,
// because each use adds a member function to this same class.
#define VTR_PEER(member)                                                                                     \
    auto& member() { return p.member; }
    VTR_PEER(dragMode)
    VTR_PEER(pressPos)
    VTR_PEER(widthPx)
    VTR_PEER(heightPx)
    VTR_PEER(scaleBarHeight)
    VTR_PEER(rulePos)
    VTR_PEER(rulePosBase)
    VTR_PEER(rulePosDelta)
    VTR_PEER(ruleFollowsHeight)
    VTR_PEER(cursorMode)
    VTR_PEER(ddsPosPrev)
    VTR_PEER(savedRxDdsPos)
    VTR_PEER(stepIndex)
    VTR_PEER(freqGridStep)
    VTR_PEER(levelGridStep)
    VTR_PEER(freqLabelWidth)
    VTR_PEER(labelFont)
    VTR_PEER(lockDds)
    VTR_PEER(modeValue)
    VTR_PEER(txEnabled)
    VTR_PEER(txAvailable)
    VTR_PEER(dbmOffset)
    VTR_PEER(dbmOffsetBase)
    VTR_PEER(dbmOffsetTarget)
    VTR_PEER(scaleOffset)
    VTR_PEER(scaleOffsetBase)
    VTR_PEER(scaleOffsetTarget)
    VTR_PEER(dbmOffsetTx)
    VTR_PEER(scaleOffsetTx)
    VTR_PEER(zoomPosBase)
    VTR_PEER(zoomPosTarget)
    VTR_PEER(zoomScale)
    VTR_PEER(zoomScaleBase)
    VTR_PEER(zoomScaleTarget)
    VTR_PEER(zoomPosChangedPending)
    VTR_PEER(savedSampleRate)
    VTR_PEER(saveStateInBand)
    VTR_PEER(renderBands)
    VTR_PEER(smeterVisible)
    VTR_PEER(smeterDbm)
    VTR_PEER(smeterSmoothed)
    VTR_PEER(smeterText)
    VTR_PEER(binCount)
    VTR_PEER(rxSpectrum)
    VTR_PEER(wfTopLevel)
    VTR_PEER(wfBottomLevel)
    VTR_PEER(wfLevelMode)
    VTR_PEER(wfRenderMode)
    VTR_PEER(wfOffsetTop)
    VTR_PEER(wfOffsetBottom)
    VTR_PEER(wfRowHeight)
    VTR_PEER(spectrMode)
    VTR_PEER(spectrFillColor)
    VTR_PEER(spectrLineColor)
    VTR_PEER(spectrColorTop)
    VTR_PEER(spectrColorBottom)
    VTR_PEER(backgroundType)
    VTR_PEER(backgroundFillColor)
    VTR_PEER(backgroundGradientTop)
    VTR_PEER(backgroundGradientBottom)
    VTR_PEER(backgroundBrightness)
    VTR_PEER(backgroundImage)
    VTR_PEER(backgroundImageChanged)
    VTR_PEER(gridColor)
    VTR_PEER(wfMonohromeColor)
    VTR_PEER(stopWfInTx)
    VTR_PEER(display4K)
    VTR_PEER(largeText)
    VTR_PEER(glReady)
    VTR_PEER(cursorVisible)
    VTR_PEER(notchFilters)
    VTR_PEER(selectedNotch)
    VTR_PEER(notchFiltersEnabled)
    VTR_PEER(broadcastBands)
    VTR_PEER(signalConnections)
    VTR_PEER(moveStartPos)
    VTR_PEER(flingVelocity)
    VTR_PEER(dbmToRgb)
    VTR_PEER(bigMode)
    VTR_PEER(framePainted)
    VTR_PEER(framesAsked)
#undef VTR_PEER
    void snapDdsPos() { p.snapDdsPos(); }
    void setViewSize(int w, int h) { p.setViewSize(w, h); }

    // The intake, ticks, publisher and spots.
#define VTR_PEER(member)                                                                                     \
    auto& member() { return p.member; }
    VTR_PEER(wfSpectrum)
    VTR_PEER(noiseLevel)
    VTR_PEER(noiseFloor)
    VTR_PEER(wfRowStarted)
    VTR_PEER(freshSpectrumFrames)
    VTR_PEER(wfRowPos)
    VTR_PEER(wfRow)
    VTR_PEER(wfPeakLevel)
    VTR_PEER(wfFloorLevel)
    VTR_PEER(levelGlideAllowed)
    VTR_PEER(zoomGlideAllowed)
    VTR_PEER(zoomPosGlideNotify)
    VTR_PEER(zoomScaleGlideForce)
    VTR_PEER(hoverObject)
    VTR_PEER(activeObject)
    VTR_PEER(mouseInside)
    VTR_PEER(levelScaleAlpha)
    VTR_PEER(notchChanged)
    VTR_PEER(allSpots)
    VTR_PEER(visibleSpots)
    VTR_PEER(spotRects)
    VTR_PEER(spectPrev)
    VTR_PEER(mousePos)
    VTR_PEER(stationText)
#undef VTR_PEER
    // Stops the four timers: the tests call the slots themselves.
    void stopTimers()
    {
        // Waiting for a frame runs the event loop, where a live timer could fire and change the
        // state or the number of frames a test is counting.
        p.repaintTimer.stop();
        p.alphaTimer->stop();
        p.freqTimer->stop();
        p.spotTimer->stop();
    }
    // Setters called between two ticks share one frame: the spots test changes three options,
    // ticks once and expects a single frameSwapped, then none from a second, idle tick.
    void tick() { p.onTimeout(); }
    void ageSpots() { p.ageSpots(); }

    // Mouse input and picking.
#define VTR_PEER(member)                                                                                     \
    auto& member() { return p.member; }
    VTR_PEER(lockFilter)
    VTR_PEER(clickTunesA)
    VTR_PEER(levelLabelWidth)
    VTR_PEER(dbmOffsetDelta)
    VTR_PEER(hoverMemoryName)
    VTR_PEER(hoverMemoryFreq)
    VTR_PEER(hoverSpotCall)
    VTR_PEER(hoverSpotFreq)
    VTR_PEER(hoverBroadcastFreq)
#undef VTR_PEER
    int pickObjectAt(QPoint pos) { return p.pickObjectAt(pos); }
    // What a frame picks under the pointer beside the object: the stations and the spot.
    void pickHoverAsAFrame()
    {
        // False picks among the broadcast stations and true among the memory ones; each has its
        // own hover fields, so both calls are needed.
        p.updateStationHover(false);
        p.updateStationHover(true);
        p.updateSpotHover();
    }
    qint64 clickOffset(int x) const { return p.clickOffset(x); }
    static qint64 flingSpeed(qint64 a, qint64 b, double t0, double t1, float zoom)
    {
        return Panorama::flingSpeed(a, b, t0, t1, zoom);
    }
    static int wheelSteps(QPoint delta) { return Panorama::wheelSteps(delta); }
    void updateMouseCursor() { p.updateMouseCursor(); }

    // Overlays and hover feedback.
    using Layout = Panorama::OverlayLayout;
    using Text = Panorama::OverlayText;
    // The panorama fills a layout passed by reference. Starting from a new one each time keeps
    // entries of an earlier call out of the result, so two returned layouts can be compared.
    Layout vfoALayout() const { Layout l; p.vfoALayout(l); return l; }
    Layout vfoBLayout() const { Layout l; p.vfoBLayout(l); return l; }
    Layout hoverLayout() const { Layout l; p.hoverLayout(l); return l; }
    QRect rxTxTagBox(bool filterB) const { return p.rxTxTagBox(filterB); }
    int smeterBarLength(int channel) const { return p.smeterBarLength(channel); }
    QColor crossColor() const { return p.crossColor(); }
    QStringList notchReadout(int name) const { return p.notchReadout(name); }
    qint64 cursorFreqHz() const { return p.cursorFreqHz(); }
    double cursorLevel() const { return p.cursorLevel(); }
    auto& rxTxSwitcherVisible() { return p.rxTxSwitcherVisible; }
    auto& lockTrxFilter() { return p.lockTrxFilter; }
    auto& ddsPosBase() { return p.ddsPosBase; }
    auto& mode() { return p.mode; }
};

// A panorama as the receiver window builds it: its own command object, the real manager, the
// options dialog with its display page, and the RPX state with two transceivers.
class PanoramaTest : public ::testing::Test
{
protected:
    // The order matters: the page is taken from the options, and make() passes on the options
    // pointer and the loader, so both must be ready before the panorama is built.
    void SetUp() override
    {
        // This state is reached through RpxManager::instance() and is not owned by the fixture, so
        // the count is set again for every test.
        rpx()->setTrxCount(2);
        loader.setManager(new Manager);
        // The dialog gets a command object of its own, apart from the one make() gives the
        // panorama.
        options = std::make_unique<vtrOptions>(&pageCommand, false);
        page = options->panoramaOptions;
        pan = make(0);
        // Read directly by the panorama; the tests start with both off.
        ui()->chbAnimation->setChecked(false);
        ui()->chbZoomCenterVFOA->setChecked(false);
    }
    // The panorama goes first because it was given a raw pointer to the options. A test may
    // already have reset pan itself; resetting an empty pointer does nothing.
    void TearDown() override
    {
        pan.reset();
        options.reset();
    }

    std::unique_ptr<Panorama> make(quint32 trx)
    {
        return std::make_unique<Panorama>(&command, options.get(), trx, &loader);
    }
    // One that 'parent' owns.
    Panorama* makeIn(QWidget* parent, quint32 trx)
    {
        // The parent deletes this panorama, so the caller must not put it in a unique_ptr as well.
        // The parent has to be destroyed before TearDown frees the options.
        return new Panorama(&command, options.get(), trx, &loader, parent);
    }

    static Korvane::RpxTrxState* rpx() { return RpxManager::instance()->trxState(); }
    Manager* manager() { return loader.manager(); }
    // Borrowed from the options dialog, so it is valid only between SetUp and the reset in
    // TearDown.
    Ui_PanoramaOptions* ui() { return page->ui; }
    PanoramaPeer peer() { return PanoramaPeer(*pan); }

    // The centre, VFO A and span in hertz.
    void tune(double centre, double vfoOffset, double span)
    {
        pan->setSampleRate(span);
        pan->setCenterFreq(centre, false);
        pan->setFilterAFreq(vfoOffset, false);
    }
    // ddsPos holds the centre negated and in tenths of a hertz: -141000000 reads as 14100000 Hz.
    double centre() const { return -pan->ddsPos * 0.1; }
    // vfoA.pos is relative to the centre, also in tenths. With pos 15000 and ddsPos -141000000 the
    // result is 14101500 Hz.
    double vfoA() const { return (pan->vfoA.pos - pan->ddsPos) * 0.1; }

    // Members are destroyed in reverse order of declaration, so the commands and the loader
    // outlive the options and the panorama that hold pointers to them. Keep pan last.
    vtrCommand command{true, false};
    vtrCommand pageCommand{true, false};
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
    PanoramaOptions* page = nullptr;
    std::unique_ptr<Panorama> pan;
};

// The same for a shown panorama on a real X server: the program's surface format is installed
// before the panorama is made.
class PanoramaGl : public PanoramaTest
{
protected:
    // This override replaces the base SetUp, so it has to call it; otherwise pan, options and page
    // would stay null.
    void SetUp() override
    {
        vtr::test::useProgramFormat();
        PanoramaTest::SetUp();
    }
};
