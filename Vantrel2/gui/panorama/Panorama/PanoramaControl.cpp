// The panorama's control slots: tuning, filters, zoom, levels, RIT/XIT, S-meter, the look options
// and the notch filters.
#include "Panorama.h"

#include "Clock.h"
#include "Manager.h"
#include "MeterSmoother.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SaturatingCast.h"
#include "vtrCommand.h"

#include <spdlog/spdlog.h>


#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Hertz to tenths of a hertz, truncated toward zero (limited to the 64-bit range).
qint64 tenths(double hz)
{
    // Frequencies come in as hertz and are stored as integer tenths, so 7100000.5 Hz becomes
    // 71000005. Anything finer than 0.1 Hz is dropped.
    return vtr::toInt64(hz * 10.0);
}

// The modes whose passband lies to one side of the carrier. clampOffset uses this to decide
// whether the filter width must count against the RIT/XIT range.
bool sideband(int mode)
{
    return mode == Modulation::LSB || mode == Modulation::USB || mode == Modulation::DIGL ||
           mode == Modulation::DIGU;
}

} // namespace

// Restarts the drag bookkeeping at the last press position and kills any fling still running.
// Setters call it before they place a frequency, so that leftover velocity cannot carry the view
// on from the new position.
void Panorama::markMoveStart()
{
    // Maps the pressed pixel to an offset from the centre and adds ddsPos, which is the negated
    // centre frequency. With a span of 480000 tenths and a width of 1000 pixels, x = 750 gives
    // 360000 - 240000 = 120000, or 12 kHz right of centre. The max keeps a widget without width
    // from dividing by zero.
    moveStartPos = sampleRate * pressPos.x() / std::max(widthPx, 1) - sampleRate / 2 + ddsPos;
    moveTimer = vtr::currentClock().monotonicMs();
    flingVelocity = 0;
    moveStartTime = static_cast<double>(vtr::currentClock().monotonicMs() - moveTimer);
}

void Panorama::setAutoHideCursor()
{
    cursorVisible = !page->ui->chbAutoHideCursor->isChecked();
    needsRepaint = true;
}

// Setting the mode already held returns early, so modeChanged is emitted only for a real change
// and a listener that sets the same mode again does not loop.
void Panorama::setModeValue(Modulation value)
{
    if (static_cast<int>(value) == modeValue)
        return;
    modeValue = value;
    emit modeChanged(value);
}

// ---- Tuning ------------------------------------------------------------------------------------

void Panorama::setVfoA(double value, bool state)
{
    // Values set from outside are ignored during a drag, or they would pull the view away from
    // under the mouse. The other frequency setters and the RPX followers keep the same rule.
    if (dragMode != 0)
        return;
    // The order matters below: the centre may move first, and the window limits and VFO A's
    // present frequency are then computed from the new ddsPos.
    markMoveStart();
    if (spect)
        setCenterFreq(value, true);
    // With a span below 30 kHz the centre is shifted toward the passband, so that a one-sided
    // filter is not pushed against an edge of the view.
    if (sampleRate * 0.1 < 30000) {
        // Half of the filter edge farthest from the carrier, then turned into hertz. In USB with
        // edges at 1000 and 27000 tenths, widest is 13500 and d is 1350, so the centre goes 1350
        // Hz above the tuned frequency.
        const qint64 widest = std::max(std::llabs(vfoA.filterLow), std::llabs(vfoA.filterHigh)) / 2;
        const qint64 d = std::min(widest, sampleRate / 2) / 10;
        double c = value;
        if (mode == Modulation::LSB || mode == Modulation::DIGL)
            c = value - d;
        else if (mode == Modulation::USB || mode == Modulation::DIGU)
            c = value + d;
        setCenterFreq(c, true);
    }
    // All in hertz: e and f bound the part of the span that lies 4 kHz inside each edge, and h is
    // VFO A's present frequency. For a centre of 7100000 and a span of 48 kHz, e is 7080000 and f
    // is 7120000.
    const double centre = -ddsPos * 0.1;
    const double e = centre - sampleRate * 0.05 + 4000;
    const double f = centre + sampleRate * 0.05 - 4000;
    const double h = centre + vfoA.pos * 0.1;
    // Here only VFO A's offset moves and the centre stays. That happens when the caller asks for
    // it with state and the value lies inside the window, or when VFO A is already beyond a window
    // limit and the new value leads back from that side.
    if ((state && e < value && value < f) || (h > f && value < h) || (h < e && value > h)) {
        vfoA.pos = vfoA.posBase = tenths(value - centre);
        vfoA.posDelta = 0;
    } else if (!lockDds) {
        // The limits are tenths and value is hertz, hence the division. The clamp needs minFreq to
        // be no greater than maxFreq.
        const double clamped = std::clamp(value, static_cast<double>(minFreq / 10), static_cast<double>(maxFreq / 10));
        ddsPosDelta = 0;
        const qint64 v = tenths(clamped);
        const qint64 half = sampleRate / 2;
        // The centre cannot go closer than half a span to the end of the range, so near the end it
        // stops there and VFO A's offset takes the rest. A value at the very bottom gives an
        // offset of -half, the left edge of the view.
        if (v < minFreq + half) {
            ddsPos = ddsPosBase = -(minFreq + half);
            vfoA.pos = vfoA.posBase = std::max(v - minFreq - half, -half);
            vfoA.posDelta = 0;
        } else if (v > maxFreq - half) {
            ddsPos = ddsPosBase = -(maxFreq - half);
            vfoA.pos = vfoA.posBase = std::min(v - maxFreq + half, half);
            vfoA.posDelta = 0;
        } else {
            // Keeps VFO A at its place on the screen and moves the centre under it. With pos =
            // 50000 and v = 71000000, ddsPos becomes -70950000: the centre is 7095000 Hz and VFO A
            // still sits 5 kHz above it.
            ddsPos = ddsPosBase = vfoA.pos - v;
        }
    }
    needsRepaint = true;
}

void Panorama::setVfoA(double value)
{
    setVfoA(value, false);
}

// Unlike vfoA.pos, which is an offset from the centre, vfoB.pos holds the absolute frequency in
// tenths. Moving the centre therefore leaves VFO B's frequency alone.
void Panorama::setVfoB(double value)
{
    if (dragMode != 0)
        return;
    vfoB.pos = vfoB.posBase = tenths(value);
    vfoB.posDelta = 0;
    needsRepaint = true;
}

// The two flags are set together, so one VFO carries the transmission after id 0 or 1. Other ids
// leave the choice as it was.
void Panorama::setTxFilter(int id)
{
    if (id == 0) {
        vfoA.carriesTx = true;
        vfoB.carriesTx = false;
    } else if (id == 1) {
        vfoA.carriesTx = false;
        vfoB.carriesTx = true;
    }
    needsRepaint = true;
}

// Moves the centre and keeps vfoA.pos, so VFO A's absolute frequency moves along with it. stopMove
// also ends a running fling.
void Panorama::setCenterFreq(double value, bool stopMove)
{
    if (dragMode != 0)
        return;
    if (stopMove)
        markMoveStart();
    const qint64 v = tenths(value);
    const qint64 half = sampleRate / 2;
    // The whole span has to fit into the allowed range, so the centre stays half a span away from
    // its ends. With maxFreq at 30 MHz and a 48 kHz span the highest centre is 30000000 - 24000 =
    // 29976000 Hz. sampleRate / 20 is that half span in hertz.
    if (v > maxFreq - half)
        value = static_cast<double>(maxFreq / 10 - sampleRate / 20);
    else if (v < minFreq + half)
        value = static_cast<double>(minFreq / 10 + sampleRate / 20);
    ddsPosDelta = 0;
    // ddsPos holds the centre with its sign reversed, which is why an absolute frequency is
    // written as offset minus ddsPos throughout.
    ddsPos = ddsPosBase = -tenths(value);
    needsRepaint = true;
}

void Panorama::setCenterFreq(double value)
{
    setCenterFreq(value, false);
}

// Takes VFO A's offset from the centre in hertz, not an absolute frequency, and limits it to half
// a span on either side so that it stays in view.
void Panorama::setFilterAFreq(double value, bool stopMove)
{
    if (dragMode != 0)
        return;
    if (stopMove)
        markMoveStart();
    const qint64 half = sampleRate / 2;
    const qint64 v = tenths(value);
    if (v > half)
        value = static_cast<double>(sampleRate / 20);
    else if (v < -half)
        value = -static_cast<double>(sampleRate / 20);
    vfoA.pos = vfoA.posBase = tenths(value);
    vfoA.posDelta = 0;
    needsRepaint = true;
}

void Panorama::setFilterAFreq(double value)
{
    setFilterAFreq(value, false);
}

// Sets the receive passband in hertz relative to the carrier, for both VFO records at once. With
// isEmitState true the manager is not told and the reported edges stay as they were. The RPX state
// is updated in both cases unless rpxFilterQuiet is set.
void Panorama::setBandFilterAFreq(double low, double high, bool isEmitState)
{
    if (low * 10 < vfoA.filterLimitLow)
        low = vfoA.filterLimitLow * 0.1;
    if (high * 10 > vfoA.filterLimitHigh)
        high = vfoA.filterLimitHigh * 0.1;
    // Keeps the edges in order after limiting: low = 3000 with high = 2700 becomes 2699 to 2700.
    if (std::trunc(low) > high)
        low = high - 1;
    for (VfoRecord* vfo : {&vfoA, &vfoB}) {
        vfo->filterLow = vfo->filterLowBase = static_cast<qint32>(tenths(low));
        vfo->filterHigh = vfo->filterHighBase = static_cast<qint32>(tenths(high));
        vfo->filterLowDelta = vfo->filterHighDelta = 0;
    }
    if (!isEmitState) {
        for (VfoRecord* vfo : {&vfoA, &vfoB}) {
            // The reported edges record what the manager was last given here. They are written
            // before the call, which reads them.
            vfo->reportedLow = vfo->filterLow;
            vfo->reportedHigh = vfo->filterHigh;
        }
        if (Manager* m = manager())
            m->setFilter(trx, vfoA.reportedLow * 0.1, vfoA.reportedHigh * 0.1);
    }
    needsRepaint = true;
    if (!rpxFilterQuiet)
        rpxState()->setRxFilter(trx, vfoA.filterLow / 10, vfoA.filterHigh / 10);
}

void Panorama::setBandFilterAFreq(double low, double high)
{
    setBandFilterAFreq(low, high, false);
}

void Panorama::setSimmetricVaribleFilterA(bool state)
{
    vfoA.filterSymmetric = vfoB.filterSymmetric = state;
    needsRepaint = true;
}

// Sets the range the filter edges may take, in tenths. A zero on one side means a one-sided mode,
// whose filter may use up to a full span on the other side. Otherwise each side gets half a span.
// For a span of 48 kHz that is 0 to 48 kHz, or -24 to +24 kHz.
void Panorama::setFilterALimits(double low, double high)
{
    const double span = static_cast<double>(sampleRate);
    double lo;
    double hi;
    if (low == 0) {
        lo = 0;
        hi = std::min(high * 10, span);
    } else if (high == 0) {
        lo = std::max(low * 10, -span);
        hi = 0;
    } else {
        lo = std::max(low * 10, -span / 2);
        hi = std::min(high * 10, span / 2);
    }
    // Edges are 32-bit: a limit beyond that range stands for "no limit".
    constexpr double edge = std::numeric_limits<qint32>::max();
    for (VfoRecord* vfo : {&vfoA, &vfoB}) {
        // The truncation and the clamp are done in double, before the cast, because converting an
        // out-of-range double to a 32-bit integer is undefined.
        vfo->filterLimitLow = static_cast<qint32>(std::clamp(std::trunc(lo), -edge, edge));
        vfo->filterLimitHigh = static_cast<qint32>(std::clamp(std::trunc(hi), -edge, edge));
    }
    needsRepaint = true;
}

void Panorama::setLockFilterA(bool state)
{
    vfoA.filterLocked = vfoB.filterLocked = state;
    needsRepaint = true;
}

void Panorama::setVisibleFilterA(bool state)
{
    vfoA.visible = state;
    needsRepaint = true;
}

// Rounds the settled position and drops a pending delta. For channel 0 this rounds the offset from
// the centre, for channel 1 the absolute frequency, since the two records store different things.
void Panorama::setRoundFreq(int channel, int step)
{
    // A step below 1 Hz would divide by zero.
    if (step < 1)
        return;
    const qint64 s = qint64(step) * 10;
    VfoRecord* vfo = channel == 0 ? &vfoA : channel == 1 ? &vfoB : nullptr;
    if (!vfo)
        return;
    vfo->posBase = roundToStep(vfo->posBase, s);
    vfo->posDelta = 0;
    vfo->pos = vfo->posBase;
}

void Panorama::setLockTrxFilter(bool state)
{
    lockTrxFilter = state;
    needsRepaint = true;
}

void Panorama::setVisibleFilterB(bool state)
{
    vfoB.visible = state;
    // The receiver wants an offset from the centre, so the absolute position is reduced by it.
    // With vfoB.pos = 71050000 and ddsPos = -71000000 the result is 5000 Hz.
    if (state && command)
        command->rxDownConvert(trx, 1, (vfoB.pos + ddsPos) * 0.1);
    needsRepaint = true;
}

void Panorama::setStepFreqIndex(int index)
{
    if (index == stepIndex)
        return;
    // Only indices of the step table.
    if (index < 0 || index >= static_cast<int>(tuningSteps.size()))
        return;
    stepIndex = index;
    // Table entries are used in the same unit as the positions, without the factor of ten that
    // setRoundFreq applies to its step in hertz.
    const qint64 t = tuningSteps[static_cast<std::size_t>(index)];
    // VFO A's offset and the centre are both rounded, because the tuned frequency is their sum and
    // rounding one alone would not bring it onto the new step. Deltas of a movement under way are
    // kept and added again.
    vfoA.posBase = roundToStep(vfoA.posBase, t);
    vfoA.pos = vfoA.posBase + vfoA.posDelta;
    ddsPosBase = roundToStep(ddsPosBase, t);
    ddsPos = ddsPosBase + ddsPosDelta;
    needsRepaint = true;
}

void Panorama::stopMoveFreq()
{
    markMoveStart();
    needsRepaint = true;
}

void Panorama::setSpect(bool state)
{
    if (state == spect)
        return;
    spect = state;
    needsRepaint = true;
}

void Panorama::setLockDDS(bool state)
{
    lockDds = state;
    markMoveStart();
}

void Panorama::setLockFilter(bool state)
{
    lockFilter = state;
    vfoA.filterLocked = vfoB.filterLocked = state;
    markMoveStart();
}

// Gives VFO A's offset from the centre in hertz, the counterpart of setFilterAFreq.
double Panorama::FilteA()
{
    return vfoA.pos * 0.1;
}

void Panorama::FilterAFreq(double& l, double& h)
{
    l = vfoA.filterLow * 0.1;
    h = vfoA.filterHigh * 0.1;
}

void Panorama::setEnableFilterWF(bool state)
{
    vfoA.filterOnWaterfall = vfoB.filterOnWaterfall = state;
}

void Panorama::setEnableFilterText(bool state)
{
    vfoA.filterText = vfoB.filterText = state;
}

void Panorama::setEiBiEnabled(bool state)
{
    eiBiEnabled = state;
    needsRepaint = true;
}

void Panorama::setDigOffset(int digl, int digu)
{
    // The product is formed in 64 bits and then limited, as a large int times ten would overflow
    // 32 bits.
    vfoA.digOffsetLow = static_cast<qint32>(std::clamp<qint64>(qint64(digl) * 10, INT32_MIN, INT32_MAX));
    vfoA.digOffsetHigh = static_cast<qint32>(std::clamp<qint64>(qint64(digu) * 10, INT32_MIN, INT32_MAX));
    needsRepaint = true;
}

void Panorama::setSampleRate(double hertz)
{
    // A span of 0 (or not a number) would divide by zero in every pixel mapping.
    if (!std::isfinite(hertz) || !(hertz > 0))
        return;
    const qint64 s = tenths(hertz);
    // A positive rate below 0.1 Hz truncates to zero tenths and has to be refused as well.
    if (s <= 0 || s == sampleRate)
        return;
    // The centre is taken before anything changes. Outside spect mode VFO A's reported offset is
    // added, so the new centre lands on the tuned frequency and the offset can go to zero: 7100000
    // + 5000 becomes a centre of 7105000 with offset 0, if the range allows it.
    double centre = -ddsPos * 0.1;
    if (!spect)
        centre += vfoA.reportedPos * 0.1;
    // Must be set before the two calls below, because both limit their value by half of the new
    // span.
    sampleRate = s;
    flingVelocity = 0;
    setCenterFreq(centre, true);
    setFilterAFreq(0, true);
    // The zoom position is an offset measured in the old span and may lie outside the new one, so
    // it starts again from the centre.
    zoomPos = zoomPosBase = zoomPosDelta = zoomPosTarget = 0;
    updateFreqGrid();
    needsRepaint = true;
}

void Panorama::setFreqRange(double low, double high)
{
    minFreq = tenths(low);
    maxFreq = tenths(high);
    needsRepaint = true;
}

// ---- Zoom --------------------------------------------------------------------------------------

void Panorama::zoomChangeStep(int value)
{
    if (value == 0)
        return;
    // The two factors are nearly reciprocal, so one step in and one step out return almost to the
    // same scale: 2.0 goes to 2.4 and back to about 2.0.
    zoomScaleBase = static_cast<float>(zoomScaleBase * (value > 0 ? 1.2 : 0.83333));
    zoomScaleBase = std::clamp(zoomScaleBase, 1.0f, 32.0f);
    zoomScale = zoomScaleBase;
    zoomScaleDelta = 0.0f;
    emit zoomScaleChanged(zoomScale);
    const qint64 half = sampleRate / 2;
    // Zooming is done around the centre in spect mode and around VFO A otherwise, limited to the
    // span. The target is set too, so no older zoom position remains to glide to.
    zoomPos = std::clamp(spect ? qint64(0) : vfoA.pos, -half, half);
    zoomPosBase = zoomPosTarget = zoomPos;
    zoomPosDelta = 0;
    updateFreqGrid();
    needsRepaint = true;
}

void Panorama::setZoomScale(float value)
{
    // The mouse maps divide by the scale: it stays within the range the settings allow.
    if (!std::isfinite(value))
        return;
    value = std::clamp(value, 1.0f, 32.0f);
    // Compared with the target and not with the scale shown, so repeating a request during an
    // animation does nothing.
    if (qFuzzyCompare(value, zoomScaleTarget))
        return;
    zoomScaleTarget = value;
    // With animation on only the target changes here and the displayed scale stays as it is.
    // Without it the scale jumps at once and the grid has to be rebuilt right away.
    if (!page->ui->chbAnimation->isChecked()) {
        zoomScale = zoomScaleBase = value;
        zoomScaleDelta = 0.0f;
        updateFreqGrid();
    }
}

// Sets the target of the zoom position and, without animation, the position itself. If
// zoomFollowsVfoA left a request pending, VFO A's position then replaces pos, and zoomPosChanged
// tells the listeners the result.
void Panorama::setZoomPos(qint64 pos)
{
    if (pos == zoomPos || (zoomScale == 0.0f && !zoomScaleGlideForce))
        return;
    const qint64 half = sampleRate / 2;
    // While sampleRate differs from savedSampleRate, a position outside the present span is
    // dropped and the old target stays. When they agree it is limited to the edge instead.
    if (sampleRate == savedSampleRate || (pos >= -half && pos <= half))
        zoomPosTarget = std::clamp(pos, -half, half);
    if (!page->ui->chbAnimation->isChecked()) {
        zoomPos = zoomPosBase = zoomPosTarget;
        zoomPosDelta = 0;
    }
    if (zoomPosChangedPending) {
        restoreZoomPos();
        zoomPosChangedPending = false;
        emit zoomPosChanged(zoomPos);
    }
}

// Centres the zoom on VFO A at once, without a glide. During a drag the position is left alone,
// but the grid is still rebuilt.
void Panorama::restoreZoomPos()
{
    if (dragMode == 0) {
        zoomPos = zoomPosBase = zoomPosTarget = vfoA.pos;
        zoomPosDelta = 0;
    }
    updateFreqGrid();
    needsRepaint = true;
}

// Moves base, position and target together, so the zoom is in place immediately even with
// animation on.
void Panorama::jumpZoomPos(qint64 pos)
{
    if (dragMode != 0)
        return;
    const qint64 half = sampleRate / 2;
    zoomPos = zoomPosBase = zoomPosTarget = std::clamp(pos, -half, half);
    zoomPosDelta = 0;
    needsRepaint = true;
}

void Panorama::restoreBandZoom()
{
    if (page->ui->chbZoomCenterVFOA->isChecked() && dragMode == 0)
        restoreZoomPos();
    updateFreqGrid();
    needsRepaint = true;
}

// ---- Levels ------------------------------------------------------------------------------------

void Panorama::setPanOffset(float value)
{
    // The target is always stored. With animation on the displayed offset does not change here.
    // setPanScale works the same way.
    dbmOffsetTarget = value;
    if (!page->ui->chbAnimation->isChecked()) {
        dbmOffset = dbmOffsetBase = value;
        dbmOffsetDelta = 0.0f;
    }
}

void Panorama::setPanScale(float value)
{
    scaleOffsetTarget = value;
    if (!page->ui->chbAnimation->isChecked()) {
        scaleOffset = scaleOffsetBase = value;
        scaleOffsetDelta = 0.0f;
    }
}

// Sets the offset immediately whatever the animation option says. The target is written too, since
// an old one would otherwise still differ from the new offset. applyPanScale does the same for the
// scale.
void Panorama::applyPanOffset(float value)
{
    dbmOffsetBase = dbmOffset = dbmOffsetTarget = value;
    dbmOffsetDelta = 0.0f;
    updateLevelGrid();
    needsRepaint = true;
}

void Panorama::applyPanScale(float value)
{
    scaleOffsetBase = scaleOffset = scaleOffsetTarget = value;
    scaleOffsetDelta = 0.0f;
    updateLevelGrid();
    needsRepaint = true;
}

// ---- RIT / XIT ---------------------------------------------------------------------------------

void Panorama::setRit(qint32 value, bool xit)
{
    if (xit) {
        vfoA.xit = vfoA.xitBase = value;
        vfoA.xitDelta = 0;
        if (value == 0)
            emit changedXitValue(0);
    } else {
        vfoA.rit = vfoA.ritBase = value;
        vfoA.ritDelta = 0;
        if (value == 0)
            emit changedRitValue(0);
    }
    needsRepaint = true;
}

namespace {

// Limits a RIT/XIT offset to 50 kHz either way, in tenths. In the sideband modes the filter's
// reach is taken off, so that the shifted passband edge stays within 50 kHz too. For LSB with
// edges at -27000 and -1000 the range is -473000 to 500000.
qint32 clampOffset(double hz, int mode, qint32 filterLow, qint32 filterHigh)
{
    qint64 low = -500000;
    qint64 high = 500000;
    if (sideband(mode)) {
        low = -500000 - std::min<qint64>(filterLow, 0);
        high = 500000 - std::max<qint64>(filterHigh, 0);
    }
    // Truncated and limited as a double, so that a huge input cannot overflow an integer first.
    const double v = std::trunc(hz * 10);
    // Very wide filter edges can lift low above high, and std::clamp is undefined for reversed
    // bounds. The max keeps them in order.
    return static_cast<qint32>(std::clamp(v, static_cast<double>(low), static_cast<double>(std::max(low, high))));
}

} // namespace

void Panorama::setRitValue(int channel, double value)
{
    // Both channels act on VFO A's offset. The finite check that follows is needed because NaN
    // passes through std::clamp and its cast to an integer is undefined.
    Q_UNUSED(channel)
    if (!std::isfinite(value))
        return;
    setRit(clampOffset(value, mode, vfoA.filterLow, vfoA.filterHigh), false);
}

void Panorama::setXitValue(int channel, double value)
{
    Q_UNUSED(channel)
    if (!std::isfinite(value))
        return;
    setRit(clampOffset(value, mode, vfoA.filterLow, vfoA.filterHigh), true);
}

// Other transceivers' filters are ignored. Both VFO records get the same transmit edges, since
// either one may carry the transmission.
void Panorama::setTxBandFilter(uint tranceiver, int low, int high)
{
    if (tranceiver != trx)
        return;
    const auto edge = [](int hz) {
        return static_cast<qint32>(std::clamp<qint64>(qint64(hz) * 10, INT32_MIN, INT32_MAX));
    };
    for (VfoRecord* vfo : {&vfoA, &vfoB}) {
        vfo->txFilterLow = vfo->txFilterLowBase = edge(low);
        vfo->txFilterHigh = vfo->txFilterHighBase = edge(high);
        vfo->txFilterLowDelta = vfo->txFilterHighDelta = 0;
    }
    needsRepaint = true;
}

// ---- S-meter and spectrum maximum --------------------------------------------------------------

void Panorama::resetSmeter(double dBm)
{
    // The offset minus ddsPos is VFO A's absolute frequency in tenths, so 600000000 is 60 MHz.
    // Both channels' texts are judged by VFO A.
    const bool vhf = vfoA.pos - ddsPos >= 600000000;
    for (unsigned channel = 0; channel < 2; ++channel) {
        smeterDbm[channel] = dBm;
        // The smoothed value is replaced as well, so that later readings blend from dBm and not
        // from the level before the reset.
        smeterSmoothed[channel] = dBm;
        smeterText[channel] = sUnitsText(dBm, vhf);
    }
    needsRepaint = true;
}

void Panorama::setSmeterValue(unsigned channel, double dBm)
{
    // One reading that is not a number would stay in the smoothed value for good.
    if (!std::isfinite(dBm))
        return;
    // The S-meter's rule: VHF above 60 MHz, so both read one carrier at 60 MHz alike.
    const bool vhf = vfoA.pos - ddsPos > 600000000;
    if (channel < 2) {
        // One smoothing step per reading period, however seldom readings come (a block's level, a
        // dozen a second, and only when it changes), so one steady carrier reads as on the
        // S-meter within seconds; the first reading is taken as it is (a receiver that reads a
        // steady S0 sends just that one).
        constexpr double readingPeriodMs = 20.0;
        constexpr double longestGapSteps = 500.0;
        const qint64 now = vtr::currentClock().monotonicMs();
        const qint64 last = smeterReadingMs[channel];
        // Turns the time since the last reading into smoothing steps of 20 ms. At least one step
        // is counted for readings that arrive faster, and at most 500, which is 10 seconds, when
        // the old level has practically faded anyway.
        const double steps = std::clamp(static_cast<double>(now - last) / readingPeriodMs, 1.0, longestGapSteps);
        // A negative time marks a channel without a reading, and keep = 0 then takes the new one
        // whole. Otherwise, 80 ms on channel 0 are 4 steps and keep is 0.98^4, about 0.922: a
        // reading of -80 moves a smoothed -100 to about -98.4.
        const double keep = last < 0 ? 0.0 : std::pow(channel == 0 ? 0.98 : 0.95, steps);
        smeterReadingMs[channel] = now;
        smeterDbm[channel] = dBm;
        smeterSmoothed[channel] = keep * smeterSmoothed[channel] + (1.0 - keep) * dBm;
        smeterText[channel] = sUnitsText(smeterSmoothed[channel], vhf);
    }
    // The RPX state gets the raw reading, not the smoothed one, and does so for channel numbers
    // above 1 too.
    rpxState()->setSmeter(trx, channel, static_cast<float>(dBm));
}

int Panorama::indexExtremum()
{
    if (binCount < 2)
        return 0;
    const float* begin = rxSpectrum.data();
    // Of several equally high bins the first is returned.
    return static_cast<int>(std::max_element(begin, begin + binCount) - begin);
}

// Sends the manager the bins around the strongest one, as matching lists of frequencies and
// amplitudes.
void Panorama::findMaximum(int id)
{
    if (id < 0 || static_cast<quint32>(id) != trx)
        return;
    const int k = indexExtremum();
    const int n = binCount;
    const int half = n >> 1;
    // Up to ten bins, from five below the peak to four above it. A peak at bin 3 gives bins 0 to
    // 9; a peak at bin 1022 of 1024 gives only 1017 to 1023.
    const int start = std::max(k - 5, 0);
    const int end = std::min(n, start + 10);
    const double centre = -ddsPos * 0.1;
    const double halfSpan = sampleRate * 0.1 / 2;
    QVector<float> frequencies;
    QVector<float> amplitudes;
    for (int i = start; i < end; ++i) {
        amplitudes.append(rxSpectrum[static_cast<std::size_t>(i)]);
        // Bin half lies on the centre and bin 0 half a span below it. With 1024 bins and a 48 kHz
        // span, bin 768 is 256 / 512 * 24000 = 12000 Hz above the centre.
        frequencies.append(static_cast<float>(centre + static_cast<double>(i - half) / half * halfSpan));
    }
    if (Manager* m = manager())
        m->setSpectrumMaxVector(frequencies, amplitudes);
}

// ---- RPX followers -----------------------------------------------------------------------------

void Panorama::zoomFollowsVfoA()
{
    if (page->ui->chbZoomCenterVFOA->isChecked()) {
        restoreZoomPos();
        // Leaves a request for the next setZoomPos call to centre on VFO A again and announce the
        // position.
        zoomPosChangedPending = true;
    }
}

void Panorama::followDdsFreq(uint t, double freq)
{
    if (dragMode != 0 || t != trx || !std::isfinite(freq))
        return;
    const qint64 v = tenths(freq);
    // ddsPos has the reversed sign, so the incoming frequency is negated for the comparison. An
    // unchanged centre causes no repaint and no zoom move.
    if (-v == ddsPos)
        return;
    // The inner max keeps the bounds in order for std::clamp even if maxFreq is below minFreq.
    // Here the centre itself is limited to the range, without the half-span margin of
    // setCenterFreq.
    ddsPosBase = -std::clamp(v, minFreq, std::max(minFreq, maxFreq));
    ddsPosDelta = 0;
    ddsPos = ddsPosBase;
    needsRepaint = true;
    zoomFollowsVfoA();
}

// The incoming frequency is an offset from the centre for both channels. VFO A stores it as it is,
// VFO B as an absolute frequency.
void Panorama::followIfFreq(uint t, uint channel, double freq)
{
    if (dragMode != 0 || t != trx || !std::isfinite(freq))
        return;
    const qint64 v = tenths(freq);
    if (channel == 0) {
        if (v != vfoA.pos) {
            vfoA.posBase = vfoA.pos = v;
            vfoA.posDelta = 0;
        }
    } else if (channel == 1) {
        if (v - ddsPos != vfoB.pos) {
            // Subtracting the negative ddsPos adds the centre: 5000 Hz at a centre of 7.1 MHz is
            // stored as 50000 + 71000000 = 71050000. The result depends on the centre at the time
            // of this call.
            vfoB.posBase = vfoB.pos = v - ddsPos;
            vfoB.posDelta = 0;
        }
    } else {
        return;
    }
    needsRepaint = true;
    zoomFollowsVfoA();
}

// Each edge limited on its own, in tenths of a hertz.
std::pair<qint64, qint64> Panorama::limitedFilter(int low, int high) const
{
    // The low edge has only a lower bound here, so it can end up above the high one. Callers must
    // check for that, as formsPassband and followRxFilter do.
    const qint64 lo = std::max<qint64>(qint64(low) * 10, vfoA.filterLimitLow);
    qint64 hi = qint64(high) * 10;
    if (vfoA.filterSymmetric)
        hi = std::clamp<qint64>(hi, 0, std::max<qint64>(0, -qint64(vfoA.filterLimitLow)));
    else
        hi = std::min<qint64>(hi, vfoA.filterLimitHigh);
    return {lo, hi};
}

// Tells beforehand whether followRxFilter would accept these edges, by the same limits. Equal
// edges count as no passband.
bool Panorama::formsPassband(int low, int high) const
{
    const auto [lo, hi] = limitedFilter(low, high);
    return lo < hi;
}

void Panorama::followRxFilter(uint t, int low, int high)
{
    if (dragMode != 0 || t != trx)
        return;
    const auto [lo, hi] = limitedFilter(low, high);
    // Edges that leave no passband in this mode are refused: the radio and the window keep
    // their filter, which the state takes back and so answers the client with.
    if (lo >= hi) {
        rpxState()->setRxFilter(trx, vfoA.filterLow / 10, vfoA.filterHigh / 10);
        return;
    }
    vfoA.filterLow = vfoA.filterLowBase = static_cast<qint32>(std::clamp<qint64>(lo, INT32_MIN, INT32_MAX));
    vfoA.filterHigh = vfoA.filterHighBase = static_cast<qint32>(std::clamp<qint64>(hi, INT32_MIN, INT32_MAX));
    vfoA.filterLowDelta = vfoA.filterHighDelta = 0;
    // Shown within this mode's limits, the edges may differ from the state's: they are not written
    // back (see updateFreq).
    rpxFilterFollowed = true;
    rpxFollowedLow = vfoA.filterLow;
    rpxFollowedHigh = vfoA.filterHigh;
    needsRepaint = true;
}

// ---- Slots whose work comes with the drawing, the tick and the publisher -----------------------

void Panorama::rpxIgnoreReset()
{
}

void Panorama::syncOptionsIndex()
{
    // A combo box without a selection has index -1, which the clamp turns into mode 0.
    wfRenderMode = std::clamp(page->ui->cbWfRDrawMode->currentIndex(), 0, 2);
    needsRepaint = true;
}

// ---- Look --------------------------------------------------------------------------------------

void Panorama::setBackgroundType(int type)
{
    backgroundType = type;
    needsRepaint = true;
}

void Panorama::setBackgroundFillColor(QColor color)
{
    backgroundFillColor = color;
    needsRepaint = true;
}

void Panorama::setBackgroundGradientColor(QColor top, QColor bottom)
{
    backgroundGradientTop = top;
    backgroundGradientBottom = bottom;
    needsRepaint = true;
}

void Panorama::setBackgroundImage(QImage image)
{
    backgroundImage = image;
    // Marks the picture as new on each call, even when the same image is set again.
    backgroundImageChanged = true;
    needsRepaint = true;
}

void Panorama::setBackgroundBrightnes(int value)
{
    backgroundBrightness = std::clamp(value * 0.01f, 0.0f, 1.0f);
    needsRepaint = true;
}

void Panorama::onUpdate(bool state)
{
    Q_UNUSED(state)
    needsRepaint = true;
}

void Panorama::setRenderBands(bool state)
{
    renderBands = state;
    needsRepaint = true;
}

void Panorama::setSmeterAvalible(bool state)
{
    smeterVisible = state;
    needsRepaint = true;
}

void Panorama::changedFilterAColor(QColor color)
{
    vfoA.filterColor = color;
    needsRepaint = true;
}

void Panorama::changedBandFilterAColor(QColor color)
{
    vfoA.bandFilterColor = color;
    needsRepaint = true;
}

void Panorama::changedFilterARitColor(QColor color)
{
    vfoA.ritColor = color;
    needsRepaint = true;
}

void Panorama::changedFilterAXitColor(QColor color)
{
    vfoA.txFilterColor = color;
    needsRepaint = true;
}

void Panorama::changedBandFilterAXitColor(QColor color)
{
    vfoA.bandTxFilterColor = color;
    needsRepaint = true;
}

void Panorama::changedFilterBColor(QColor color)
{
    vfoB.filterColor = color;
    needsRepaint = true;
}

void Panorama::changedBandFilterBColor(QColor color)
{
    vfoB.bandFilterColor = color;
    needsRepaint = true;
}

void Panorama::changedFilterTxBColor(QColor color)
{
    vfoB.txFilterColor = color;
    needsRepaint = true;
}

void Panorama::changedBandFilterTxBColor(QColor color)
{
    vfoB.bandTxFilterColor = color;
    needsRepaint = true;
}

void Panorama::changedTransparencyFilterA(int value)
{
    // Stored on a 0 to 255 scale, while the txFilterAlpha fields of both VFOs run from 0 to 1. The
    // two kinds must not be mixed.
    vfoA.filterAlpha = static_cast<float>(std::clamp(value, 0, 255));
    needsRepaint = true;
}

void Panorama::changedTransparencyFilterARit(int value)
{
    vfoA.ritAlpha = static_cast<float>(std::clamp(value, 0, 150));
    needsRepaint = true;
}

void Panorama::changedTransparencyFilterB(int value)
{
    vfoB.filterAlpha = static_cast<float>(std::clamp(value, 0, 255));
    needsRepaint = true;
}

void Panorama::changedTransparencyFilterTxB(int value)
{
    vfoB.txFilterAlpha = std::clamp(value, 0, 255) / 255.0f;
    needsRepaint = true;
}

void Panorama::changedTransparencyFilterAXit(int value)
{
    // 0.00392 is about 1 / 255, so the cap of 150 gives at most 0.588.
    vfoA.txFilterAlpha = static_cast<float>(std::clamp(value, 0, 150) * 0.00392);
    needsRepaint = true;
}

void Panorama::updateWfStep()
{
    setWfRate(page->ui->slSpectrWfRate->value());
}

void Panorama::setWfRate(int value)
{
    // A higher rate gives a smaller step. A value of 10 gives 1 - 0.2 = 0.8; values of 5 and below
    // stay at 0.9, and from 48 up the step stays at 0.05.
    wfStep = static_cast<float>(1.0 - std::clamp(value * 0.02, 0.1, 0.95));
}

void Panorama::setRemeberState(bool state)
{
    saveStateInBand = state;
}

void Panorama::setRemeberZoomState(bool state)
{
    Q_UNUSED(state)
}

void Panorama::setSpectrMode(int value)
{
    spectrMode = std::clamp(value, 0, 1);
    needsRepaint = true;
}

void Panorama::setOptLineColor(QColor color)
{
    spectrLineColor = color;
    needsRepaint = true;
}

void Panorama::setOptFillColor(QColor color)
{
    // The new colour's own alpha is discarded, because the transparency is set separately through
    // setOptFillTransparent and must survive a change of colour.
    const int alpha = spectrFillColor.alpha();
    spectrFillColor = color;
    spectrFillColor.setAlpha(alpha);
    needsRepaint = true;
}

void Panorama::setOptFillTransparent(int value)
{
    spectrFillColor.setAlpha(std::clamp(value, 0, 255));
    needsRepaint = true;
}

void Panorama::setOptSpectrColorTop(QColor color)
{
    spectrColorTop = color;
    needsRepaint = true;
}

void Panorama::setOptSpectrColorBottom(QColor color)
{
    spectrColorBottom = color;
    needsRepaint = true;
}

void Panorama::setStopWfFlag(bool state)
{
    stopWfInTx = state;
    needsRepaint = true;
}

void Panorama::setWfLevelMode(int value)
{
    wfLevelMode = value;
    // Mode 0 takes the waterfall levels from the panorama's displayed range. With dbmOffset = 140
    // and scaleOffset = 100 they run from -140 to -40. They are copied at this call; setPanOffset
    // and setPanScale do not refresh them.
    if (value == 0) {
        wfBottomLevel = -dbmOffset;
        wfTopLevel = scaleOffset - dbmOffset;
    }
    needsRepaint = true;
}

void Panorama::setWfOffsetTop(int value)
{
    wfOffsetTop = value;
    needsRepaint = true;
}

void Panorama::setWfOffsetBottom(int value)
{
    wfOffsetBottom = value - 6;
    needsRepaint = true;
}

void Panorama::setWfRenderMode(int value)
{
    wfRenderMode = std::clamp(value, 0, 2);
    needsRepaint = true;
}

void Panorama::setWfMonohromeColor(QColor color)
{
    wfMonohromeColor = color;
    needsRepaint = true;
}

void Panorama::setColorGrid(QColor color)
{
    gridColor = color;
    needsRepaint = true;
}

// ---- Notch filters -----------------------------------------------------------------------------

void Panorama::setEnableNotchFilters(bool state)
{
    notchFiltersEnabled = state;
    QColor centre(state ? Qt::yellow : Qt::gray);
    centre.setAlphaF(0.75);
    QColor edge(state ? Qt::yellow : Qt::gray);
    // The edge has the same colour but is fully transparent, which allows a fade from the centre
    // to nothing.
    edge.setAlphaF(0.0);
    for (NotchFilterItem& item : notchFilters) {
        item.color = centre;
        item.edgeColor = edge;
    }
    needsRepaint = true;
}

void Panorama::onNideDisabledNF(bool state)
{
    Q_UNUSED(state)
    setEnableNotchFilters(notchFiltersEnabled);
}

// The marks are cleared first, so at most one notch is selected. An index out of range or a
// disabled notch just leaves nothing selected, with selectedNotch at -1.
void Panorama::setSelectNF(int index)
{
    for (NotchFilterItem& item : notchFilters)
        item.selected = false;
    selectedNotch = -1;
    if (index >= 0 && index < static_cast<int>(notchFilters.size()) &&
        notchFilters[static_cast<std::size_t>(index)].enabled) {
        notchFilters[static_cast<std::size_t>(index)].selected = true;
        selectedNotch = index;
    }
    needsRepaint = true;
}

void Panorama::selectNextNF()
{
    for (NotchFilterItem& item : notchFilters)
        item.selected = false;
    const int count = static_cast<int>(notchFilters.size());
    int next = -1;
    // The search goes upward without wrapping. With notches 0 and 2 enabled, repeated calls select
    // 0, then 2, then none, then 0 again.
    for (int i = selectedNotch < 0 ? 0 : selectedNotch + 1; i < count; ++i) {
        if (notchFilters[static_cast<std::size_t>(i)].enabled) {
            next = i;
            break;
        }
    }
    selectedNotch = next;
    if (next >= 0)
        notchFilters[static_cast<std::size_t>(next)].selected = true;
    needsRepaint = true;
}

void Panorama::removeSelectedNF()
{
    if (selectedNotch >= 0) {
        NotchFilterItem& item = notchFilters[static_cast<std::size_t>(selectedNotch)];
        // The entry is disabled and not erased, because notches are addressed by index and erasing
        // one would renumber those after it.
        item.enabled = false;
        item.selected = false;
        // Sent before selectedNotch is reset, since the signal carries that index.
        emit notchFilterChanged(static_cast<size_t>(selectedNotch), false, item.frequency * 0.1, item.width * 0.1);
        selectedNotch = -1;
    }
    needsRepaint = true;
}

void Panorama::onTuneNf(int freq)
{
    if (selectedNotch < 0)
        return;
    spdlog::debug("void Panorama::onTuneNf(int) {}", freq);
    const NotchFilterItem& item = notchFilters[static_cast<std::size_t>(selectedNotch)];
    // freq is a shift in hertz added to the notch's present frequency. Nothing is stored here; the
    // entry changes when setNotchFilterFrequency is called.
    emit notchFilterChanged(static_cast<size_t>(selectedNotch), true, item.frequency * 0.1 + freq, item.width * 0.1);
}

void Panorama::onChangeNfFrequency(int steps)
{
    if (selectedNotch < 0)
        return;
    const NotchFilterItem& item = notchFilters[static_cast<std::size_t>(selectedNotch)];
    // One step is 1 Hz. As in onTuneNf, only the request is sent.
    emit notchFilterChanged(static_cast<size_t>(selectedNotch), true, item.frequency * 0.1 + steps, item.width * 0.1);
}

void Panorama::onChangeNfWidth(int steps)
{
    if (selectedNotch < 0)
        return;
    const NotchFilterItem& item = notchFilters[static_cast<std::size_t>(selectedNotch)];
    const double w = item.width * 0.1;
    // Each step is 5 percent of the present width, so wide notches change faster: 200 Hz with 3
    // steps gives 230 Hz. The result never goes below 50 Hz, which also catches large negative
    // step counts.
    const double width = std::max(w + steps * 0.05 * w, 50.0);
    emit notchFilterChanged(static_cast<size_t>(selectedNotch), true, item.frequency * 0.1, width);
}

void Panorama::setNotchFilterEnable(size_t id, bool enable)
{
    if (id >= notchFilters.size())
        return;
    notchFilters[id].enabled = enable;
    needsRepaint = true;
}

void Panorama::setNotchFilterFrequency(size_t id, double Hz)
{
    if (id >= notchFilters.size())
        return;
    // Stored in tenths, which is why the signals multiply by 0.1 to return to hertz.
    notchFilters[id].frequency = tenths(Hz);
    needsRepaint = true;
}

void Panorama::setNotchFilterWidth(size_t id, double Hz)
{
    if (id >= notchFilters.size())
        return;
    notchFilters[id].width = tenths(Hz);
    needsRepaint = true;
}

bool Panorama::avalibleTuneNF()
{
    return selectedNotch >= 0;
}
