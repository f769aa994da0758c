// The panorama in motion: spectrum intake, the redraw and highlight ticks, the tuning publisher
// and the spots.
#include "Panorama.h"

#include "DbmToRgb.h"
#include "DspVector.h"
#include "Manager.h"
#include "OGLText2.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "Spot.h"
#include "SpotServer.h"
#include "WakeEvents.h"
#include "vtrCommand.h"

#include <QFontMetrics>
#include <QOpenGLFunctions_1_5>
#include <QRectF>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

// Pairwise maxima: dst[i] = max(src[2i], src[2i + 1]), the first of two equal values.
void halve(const float* src, float* dst, int pairs)
{
    // Works in place too: dst[i] is written only after src[2i] and src[2i + 1] have been read, and
    // i never runs ahead of 2i. setTxSpectrum relies on this. {1, 3, 2, 2} with two pairs gives
    // {3, 2}.
    for (int i = 0; i < pairs; ++i) {
        const float a = src[2 * i];
        const float b = src[2 * i + 1];
        dst[i] = b > a ? b : a;
    }
}

// Smallest and largest of n > 0 values, in eight lanes the compiler keeps in vector registers.
void levelRange(const float* v, int n, float& lo, float& hi)
{
    // Every lane starts from v[0], so an empty array must be ruled out by the caller. With n = 19
    // the block loop takes 16 values and the last three are folded into lane 0 before the lanes
    // are reduced to one pair.
    constexpr int lanes = 8;
    float l[lanes], h[lanes];
    for (int k = 0; k < lanes; ++k)
        l[k] = h[k] = v[0];
    int i = 0;
    for (; i + lanes <= n; i += lanes) {
        for (int k = 0; k < lanes; ++k) {
            const float x = v[i + k];
            l[k] = x < l[k] ? x : l[k];
            h[k] = x > h[k] ? x : h[k];
        }
    }
    for (; i < n; ++i) {
        l[0] = v[i] < l[0] ? v[i] : l[0];
        h[0] = v[i] > h[0] ? v[i] : h[0];
    }
    lo = *std::min_element(l, l + lanes);
    hi = *std::max_element(h, h + lanes);
}

// Moves the values right by k (wrapping); a negative k moves them left.
void rotateRight(float* v, int size, int k)
{
    // Brings k into 0 .. size - 1, so size must not be zero: size 8 and k = -3 become 5, the same
    // turn seen from the other side. For {1, 2, 3, 4} and k = 1 the result is {4, 1, 2, 3}.
    k %= size;
    if (k < 0)
        k += size;
    if (k != 0)
        std::rotate(v, v + size - k, v + size);
}

// A step that would pass the bound lands on it; either way a value that moved asks for a frame.
void stepUp(float& value, float step, float top, bool& changed)
{
    // A value already above the top is pulled down to it in one step. The flag is only ever raised
    // here, so several values can share one: 0.38 plus 0.03 with a top of 0.4 lands on 0.4 and
    // raises it, and the next call leaves it as it was.
    const float next = value + step > top ? top : value + step;
    changed = changed || next != value;
    value = next;
}

void stepDown(float& value, float step, float bottom, bool& changed)
{
    const float next = value - step < bottom ? bottom : value - step;
    changed = changed || next != value;
    value = next;
}

} // namespace

// ---- Spectrum intake ---------------------------------------------------------------------------

void Panorama::setRxSpectrum(const SpectrumView& view)
{
    // Receive spectra count only while not transmitting; setTxSpectrum has the opposite test, so
    // the two never fill rxSpectrum in the same state. The count is checked as a 64-bit value
    // before it is narrowed to int.
    if (txEnabled || view.count == 0 || !view.traceValues || view.count > quint64(vectorReserve))
        return;
    const int count = static_cast<int>(view.count);
    const bool withWf = view.wfValues != nullptr;

    lastRxTrace.resize(static_cast<std::size_t>(count));
    squares.resize(static_cast<std::size_t>(count));
    // The view may point at the stored trace itself, when the last spectrum is shown again; source
    // and target are then the same memory and the copy is skipped.
    if (view.traceValues != lastRxTrace.data())
        vtr::dsp::copy(view.traceValues, lastRxTrace.data(), count);
    if (withWf) {
        lastRxWf.resize(static_cast<std::size_t>(count));
        if (view.wfValues != lastRxWf.data())
            vtr::dsp::copy(view.wfValues, lastRxWf.data(), count);
    } else {
        lastRxWf.clear();
    }

    // The level is the negated root mean square of the trace, which suits values that are below
    // zero: -100 and -120 give a mean square of 12200 and so about -110.5.
    float sum = 0.0f;
    vtr::dsp::sqr(lastRxTrace.data(), squares.data(), count);
    vtr::dsp::sum(squares.data(), count, &sum);
    noiseLevel = -std::sqrt(sum / static_cast<float>(count));
    // One infinite or NaN reading would stay in the running average for good, so it is left out. A
    // floor of -100 and a reading of -120 give -103.
    if (std::isfinite(noiseLevel))
        noiseFloor = 0.85f * noiseFloor + 0.15f * noiseLevel;

    const float* trace = lastRxTrace.data();
    const float* wf = withWf ? lastRxWf.data() : nullptr;
    // A trace longer than maxBins is folded by pairs, taking the larger value, so a peak one bin
    // wide is still there afterwards. The stored lastRxTrace keeps the full length.
    if (count > maxBins) {
        halfTrace.resize(static_cast<std::size_t>(count));
        halve(trace, halfTrace.data(), count / 2);
        trace = halfTrace.data();
        if (wf) {
            halfWf.resize(static_cast<std::size_t>(count));
            halve(wf, halfWf.data(), count / 2);
            wf = halfWf.data();
        }
    }
    const int n = std::min(count, maxBins);
    vtr::dsp::copy(trace, rxSpectrum.data(), n);
    binCount = n;

    // The waterfall row keeps the per-bin maximum of every spectrum that arrived while it was current.
    if (wf) {
        dbmToRgb->setSize(n);
        float* row = wfSpectrum.data();
        // onTimeout clears wfRowStarted when the waterfall moves to a new row. The first spectrum
        // after that overwrites the row, so peaks of the previous row don't leak into it.
        if (wfRowStarted) {
            for (int i = 0; i < n; ++i)
                row[i] = std::max(row[i], wf[i]);
        } else {
            vtr::dsp::copy(wf, row, n);
            wfRowStarted = true;
        }
        // A refused row is dropped: the next spectrum posts again.
        if (!wfSuspended)
            dbmToRgb->push(row, n);
    }

    // onTimeout counts this down by one per tick and advances the waterfall while it is above
    // zero. spectrumFrameDue asks for a frame under the frame cap, unlike needsRepaint, which goes
    // out on the next tick.
    freshSpectrumFrames = 3;
    spectrumFrameDue = true;
}

void Panorama::setTxSpectrum(const SpectrumView& view)
{
    if (!txEnabled || view.count == 0 || !view.traceValues || view.count > quint64(vectorReserve))
        return;
    const int count = static_cast<int>(view.count);
    // The waterfall values are tested for presence only. While transmitting, the row is built
    // further down from the trace itself.
    const bool feedWf = view.wfValues != nullptr && !page->ui->chbStopInTxMode->isChecked();

    txTrace.resize(static_cast<std::size_t>(count));
    txWf.resize(static_cast<std::size_t>(count));
    float* t = txTrace.data();
    vtr::dsp::copy(view.traceValues, t, count);
    if (count > maxBins)
        halve(t, t, count / 2);
    const int n = std::min(count, maxBins);
    if (feedWf)
        dbmToRgb->setSize(n);

    float* rx = rxSpectrum.data();
    // With equal spans the bins match one to one. Otherwise the transmit trace covers only part of
    // the shown span: it is squeezed by the factor g and the rest is filled with emptyLevel.
    if (sampleRate == txSpan) {
        vtr::dsp::copy(t, rx, n);
        wfRowStarted = true;
    } else {
        std::fill_n(rx, maxBins, emptyLevel);
        // A device without a transmit span gives no compression.
        const int g = txSpan > 0 ? static_cast<int>(std::clamp<qint64>(sampleRate / txSpan, 1, maxBins)) : 1;
        // Each target bin takes the peak of g source bins; the last group is cut off at n. A span
        // of 1920000 over a transmit span of 480000 gives g = 4, so 4096 bins shrink to 1024.
        for (int j = 0; j * g < n; ++j) {
            const int first = j * g;
            rx[j] = *std::max_element(t + first, t + std::min(first + g, n));
        }
        // The squeezed trace sits at the start of the array and is moved to the middle. For n =
        // 4096 and g = 4 the shift is 2048 - 512 = 1536, so it fills bins 1536 to 2559, around bin
        // 2048.
        rotateRight(rx, maxBins, n / 2 - (n / g) / 2);
    }
    binCount = n;

    const bool aligned = deviceFunctions && deviceFunctions->deviceFlagD();
    // Unless the device sets deviceFlagD, the trace is moved from the middle to the transmitting
    // VFO. Positions and sampleRate share one unit, a tenth of a hertz: a position of 480000 at a
    // sampleRate of 1920000 and 4096 bins is 1024 bins to the right.
    if (!aligned && sampleRate > 0) {
        qint64 h = 0;
        if (vfoA.carriesTx) {
            const qint64 x = vfoA.xitEnabled ? vfoA.xit : 0;
            h = (vfoA.pos + x) * n / sampleRate;
        } else if (vfoB.carriesTx) {
            // VFO B holds an absolute frequency, while VFO A holds an offset from the centre.
            // ddsPos is the negated centre, so adding it turns B into an offset as well.
            h = std::llround(static_cast<double>(vfoB.pos + ddsPos) * n / static_cast<double>(sampleRate));
        }
        // A shift of half the trace or more would wrap the signal round to the wrong side, so the
        // trace is then left in the middle.
        if (h > -n / 2 && h < n / 2)
            rotateRight(rx, maxBins, static_cast<int>(h));
    }

    float* row = wfSpectrum.data();
    // The floor of -130 also replaces lower empty bins, and trace and waterfall row leave here
    // with the same values.
    for (int i = 0; i < n; ++i) {
        rx[i] = std::max(rx[i], -130.0f);
        row[i] = rx[i];
    }
    if (feedWf && !wfSuspended && !stopWfInTx)
        dbmToRgb->push(row, n);

    freshSpectrumFrames = 3;
    spectrumFrameDue = true;
}

// ---- Redraw tick -------------------------------------------------------------------------------

void Panorama::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == lookoutTimer.timerId()) {
        // Asleep: the same steps, slower; anything they find wakes the ticks.
        const bool publish = publisherPending();
        // updateFreq brings the reported values up to date, so publish had to be read before it. A
        // change found here still wakes the ticks even though nothing is pending any more when the
        // test below runs.
        updateAlpha();
        updateFreq();
        onTimeout();
        if (publish || framesAsked != framesAtLastTick)
            wakeTicks();
        framesAtLastTick = framesAsked;
        return;
    }
    if (event->timerId() != repaintTimer.timerId()) {
        DirectGlWidget::timerEvent(event);
        return;
    }
    // A window update that repaints an ordinary widget along with the panorama also paints the
    // panorama's area into the window's buffer and uploads it again; one that holds only the
    // panorama does neither. So what the rest of the window has waiting goes out before the tick,
    // and the frame the tick asks for is painted before another timer can mark a widget.
    flushWindowUpdate();
    onTimeout();
    flushWindowUpdate();
    // updateFreq runs on its own timer, so a value can still be waiting for it on this tick; it
    // counts as movement and keeps the ticks awake.
    const bool moved =
        framesAsked != framesAtLastTick || publisherPending() || freshSpectrumFrames > 0 || spectrumFrameDue;
    framesAtLastTick = framesAsked;
    quietTicks = moved ? 0 : quietTicks + 1;
    // About one second without movement: a period of 20 ms gives 50, and the ticks go to sleep on
    // the 51st quiet one in a row.
    if (quietTicks > 1000 / repaintPeriodMs)
        sleepTicks();
    if (!lockDds)
        DirectGlWidget::timerEvent(event);
}

Panorama::FrameRequest& Panorama::FrameRequest::operator=(bool asked)
{
    // Raising the request is enough to restart sleeping ticks, so code that sets it need not know
    // about the sleep. Clearing it wakes nothing.
    m_asked = asked;
    if (asked && m_owner->ticksSleeping)
        m_owner->wakeTicks();
    return *this;
}

bool Panorama::publisherPending() const
{
    // These are the differences updateFreq publishes. A value added there has to be compared here
    // as well, or the ticks can fall asleep over it and it goes out only at the slow lookout pace.
    return ddsPos != ddsPosPrev || spect != spectPrev || vfoA.pos != vfoA.reportedPos
        || vfoB.pos != vfoB.reportedPos || vfoA.filterLow != vfoA.reportedLow
        || vfoA.filterHigh != vfoA.reportedHigh || vfoA.rit != vfoA.reportedRit
        || vfoA.ritEnabled != vfoA.reportedRitOn || vfoA.xit != vfoA.reportedXit
        || vfoA.xitEnabled != vfoA.reportedXitOn
        || std::find(notchChanged.begin(), notchChanged.end(), true) != notchChanged.end();
}

void Panorama::sleepTicks()
{
    // Only one set of timers runs at a time: the repaint, highlight and publisher timers while
    // awake, the lookout timer while asleep. wakeTicks does the exact reverse, so a timer added to
    // one belongs in the other.
    if (ticksSleeping)
        return;
    ticksSleeping = true;
    repaintTimer.stop();
    alphaTimer->stop();
    freqTimer->stop();
    lookoutTimer.start(idleLookoutMs, Qt::CoarseTimer, this);
}

void Panorama::wakeTicks()
{
    // Cleared even when the ticks are awake, so that each wake event puts off the next sleep by
    // the full quiet time.
    quietTicks = 0;
    if (!ticksSleeping)
        return;
    ticksSleeping = false;
    lookoutTimer.stop();
    alphaTimer->start(alphaPeriodMs);
    freqTimer->start(freqPeriodMs);
    repaintTimer.start(repaintPeriodMs, preciseRepaint ? Qt::PreciseTimer : Qt::CoarseTimer, this);
}

bool Panorama::event(QEvent* event)
{
    // Hover moves as well, when the widget gets them.
    if (vtr::isWakeEvent(event->type()) || event->type() == QEvent::HoverMove)
        wakeTicks();
    // The timers are running again before the base class hands the event to its handler, so what
    // the handler changes is picked up at the normal pace.
    return DirectGlWidget::event(event);
}

void Panorama::onTimeout()
{
    // Waterfall advance, on the three ticks after a spectrum, in whole rows: a completed row keeps
    // its colours for the next frame, so rows go on at their own speed between paced frames.
    const int fresh = freshSpectrumFrames;
    // Counted down even when the advance below is held back, so a blocked waterfall doesn't catch
    // up later.
    freshSpectrumFrames = std::max(fresh - 1, 0);
    // completeWaterfallRow writes to slot wfPendingCount without a check of its own. This test
    // keeps it inside the queue: while the queue is full, the row position stands still.
    if (fresh > 0 && !(txEnabled && stopWfInTx) && wfPendingCount < wfPendingCapacity) {
        float p = wfRowPos + wfStep;
        // Compared before the wrap, so going back to row 0 counts as a new row too. From 6.9 a
        // step of 0.3 reaches 7.2 and completes row 6; from 6.5 it reaches 6.8 and completes
        // nothing.
        const bool newRow = std::floor(p) != std::floor(wfRowPos);
        if (!txEnabled && newRow)
            wfRowStarted = false;
        if (p >= static_cast<float>(wfRowLimit + 1))
            p = 0.0f;
        // This has to come before wfRow changes, because the colours are stored under the number
        // of the row just finished.
        if (newRow)
            completeWaterfallRow();
        wfRowPos = p;
        wfRow = static_cast<int>(std::floor(p));
        if (newRow)
            spectrumFrameDue = true;
    }

    // Each glide covers a tenth of the remaining way per tick: from 100 towards 120 it goes 102,
    // 103.8 and so on. The base moves along and the delta is cleared, so a drag can start from the
    // current value at any moment. A level drag turns levelGlideAllowed off until the button is
    // released.
    if (saveStateInBand && levelGlideAllowed) {
        if (!qFuzzyCompare(dbmOffset, dbmOffsetTarget)) {
            dbmOffsetDelta = 0.0f;
            dbmOffset = dbmOffsetBase = 0.9f * dbmOffset + 0.1f * dbmOffsetTarget;
            updateLevelGrid();
            needsRepaint = true;
        }
        if (!qFuzzyCompare(scaleOffset, scaleOffsetTarget)) {
            scaleOffsetDelta = 0.0f;
            scaleOffset = scaleOffsetBase = 0.9f * scaleOffset + 0.1f * scaleOffsetTarget;
            updateLevelGrid();
            needsRepaint = true;
        }
    }

    if (zoomPos != zoomPosTarget) {
        // The position is a whole number and the step is truncated, so close to the target it
        // would stop moving: from 0 towards 9 each step gives 0.9 and so 0. The glide therefore
        // ends within 10 units, one hertz, and the branch below reports the resting position once.
        if (std::llabs(zoomPos - zoomPosTarget) > 10) {
            zoomPosDelta = 0;
            zoomPos = zoomPosBase = static_cast<qint64>(std::trunc(0.1 * zoomPosTarget + 0.9 * zoomPos));
            updateFreqGrid();
            if (zoomPosGlideNotify)
                emit zoomPosChanged(zoomPos);
            needsRepaint = true;
        } else if (zoomPosGlideNotify) {
            zoomPosGlideNotify = false;
            emit zoomPosChanged(zoomPos);
        }
    }

    // A zoom drag keeps zoomGlideAllowed off, so the glide doesn't pull against the mouse. On
    // arrival the base takes the reached scale and a forced glide ends.
    if ((zoomScale != 0.0f || zoomScaleGlideForce) && zoomGlideAllowed) {
        zoomScaleDelta = 0.0f;
        if (!qFuzzyCompare(zoomScale, zoomScaleTarget)) {
            zoomScale = zoomScaleBase = 0.9f * zoomScale + 0.1f * zoomScaleTarget;
            updateFreqGrid();
            needsRepaint = true;
        } else {
            zoomScaleBase = zoomScale;
            zoomScaleGlideForce = false;
        }
    }

    // Each tick earns its own length and askFrame spends one frame period. With 10 ms ticks and a
    // 30 ms frame period, new spectra are painted on every third tick. The limit stops a long
    // pause from saving up a burst of frames.
    frameCreditMs = std::min(frameCreditMs + repaintPeriodMs, frameCreditLimitMs);
    // With the centre locked, fling, centre limits and automatic range are passed over, but frames
    // still go out.
    if (lockDds) {
        askFrame();
        return;
    }
    // A fling adds the same distance on each tick until something clears flingVelocity. The limits
    // keep the whole shown span inside minFreq .. maxFreq: with minFreq 0 and half 960000, ddsPos
    // may rise to -960000, which puts the left edge at 0.
    ddsPosBase += flingVelocity;
    const qint64 half = sampleRate / 2;
    if (ddsPosBase > -half - minFreq)
        ddsPosBase = -half - minFreq;
    else if (ddsPosBase < half - maxFreq)
        ddsPosBase = half - maxFreq;
    ddsPos = ddsPosBase + ddsPosDelta;
    if (flingVelocity != 0)
        needsRepaint = true;

    // The automatic range follows every tick that has something new, painted or not, so it
    // glides at the same pace whatever the frame rate.
    if ((needsRepaint || spectrumFrameDue) && wfLevelMode == 1 && !txEnabled)
        autoWaterfallRange();
    // This comes after the automatic range because it clears the two flags tested there.
    askFrame();
}

void Panorama::askFrame()
{
    // Anything asked at once (input, glides, setters) goes out on this tick; new spectra and rows
    // alone wait for the frame cap. A frame shows everything that is new.
    if (!needsRepaint && !(spectrumFrameDue && frameCreditMs >= framePeriodMs))
        return;
    // Kept once set, so a later request that only concerns a new spectrum can't turn a full
    // repaint into a partial one.
    fullFrameAsked = fullFrameAsked || needsRepaint;
    update();
    ++framesAsked;
    needsRepaint = false;
    spectrumFrameDue = false;
    // A frame asked for by input may go out before its credit has been earned, so the balance
    // stops at zero and leaves no debt.
    frameCreditMs = std::max(frameCreditMs - framePeriodMs, 0);
}

void Panorama::completeWaterfallRow()
{
    const int textures = waterfallTextures();
    // Without a GL context or textures there are no colours to keep. The row position moves on all
    // the same, and that row is simply not queued.
    if (wfSuspended || !gl || textures <= 0)
        return;
    // The colours are read under the converter's lock. Each pending slot is wfRowRgb.size()
    // entries long, and wfPendingRows holds the matching row number at the same index.
    dbmToRgb->lock();
    takeWaterfallColors(wfPendingRgb.data() + std::size_t(wfPendingCount) * wfRowRgb.size(),
                        textures * wfTextureSize);
    dbmToRgb->unlock();
    wfPendingRows[std::size_t(wfPendingCount)] = wfRow;
    ++wfPendingCount;
}

void Panorama::autoWaterfallRange()
{
    // Entries 2 .. binCount - 3; a trace shorter than that has no range.
    const int count = binCount - 4;
    if (count < 1)
        return;
    float lo = 0.0f;
    float hi = 0.0f;
    levelRange(rxSpectrum.data() + 2, count, lo, hi);
    // Both ends are first held to plausible levels, then the bottom is kept at least 20 below the
    // top, so a flat spectrum doesn't collapse the range: -95 and -80 become -100 and -80.
    lo = std::min(std::max(lo, -190.0f), 0.0f);
    hi = std::min(std::max(hi, -150.0f), 50.0f);
    wfPeakLevel = hi;
    lo = std::min(lo, hi - 20.0f);
    wfFloorLevel = lo;
    // wfPeakLevel and wfFloorLevel keep the target at once, while the range in use moves a tenth
    // of the way: a top of -60 with a target of -80 becomes -62.
    wfTopLevel = 0.9f * wfTopLevel + 0.1f * hi;
    wfBottomLevel = 0.9f * wfBottomLevel + 0.1f * lo;
}

void Panorama::updateAlpha()
{
    // During a drag the held object stays lit even if the pointer slips off it. The numbers are
    // the names pickObjectAt returns.
    const int o = dragMode != 0 ? activeObject : hoverObject;
    bool changed = false;

    if (o == 2 && mouseInside)
        stepUp(levelScaleAlpha, 0.03f, 0.4f, changed);
    else
        stepDown(levelScaleAlpha, 0.03f, 0.15f, changed);

    // Fades between 0 and 0.9 in about nine calls. A highlight also fades out when the pointer has
    // left the widget, whatever object is still noted.
    const auto highlight = [&](float& alpha, bool on) {
        if (on && mouseInside)
            stepUp(alpha, 0.1f, 0.9f, changed);
        else
            stepDown(alpha, 0.1f, 0.0f, changed);
    };
    highlight(vfoA.lineAlpha, o == 4);
    highlight(vfoA.edgeAlpha, o == 6 || o == 7);

    // Notch j answers to the names 30 + 2j for its low edge and 31 + 2j for its high edge, so j =
    // 3 means 36 and 37. Either one lights both edges.
    for (std::size_t j = 0; j < notchFilters.size(); ++j) {
        const int name = 30 + 2 * static_cast<int>(j);
        const bool hit = hoverObject == name || hoverObject == name + 1 || activeObject == name ||
                         activeObject == name + 1;
        // The colour keeps its alpha in 16 bits: only a change that survives that is one.
        QColor& edge = notchFilters[j].edgeColor;
        const int before = edge.rgba64().alpha();
        float alpha = static_cast<float>(edge.alphaF());
        // This flag is ignored on purpose. 0.7 doesn't survive storage in 16 bits exactly, so
        // stepUp would report a change on every call of a steady highlight and the ticks could
        // never sleep.
        bool moved = false;
        if (hit)
            stepUp(alpha, 0.08f, 0.7f, moved);
        else
            stepDown(alpha, 0.08f, 0.0f, moved);
        edge.setAlphaF(alpha);
        changed = changed || edge.rgba64().alpha() != before;
    }

    highlight(vfoB.lineAlpha, o == 8);
    highlight(vfoB.edgeAlpha, o == 10 || o == 11);

    // The warning flash fades out and then stands: a spent flash asks for no more frames.
    if ((vfoA.ritEnabled || vfoA.xitEnabled) && vfoA.warnAlpha != 0.0f) {
        // clickToTune sets the flash to 1 when a click is out of reach. It then loses 0.05 per
        // call, and a value that has slipped below zero is set to exactly zero without asking for
        // another frame.
        if (vfoA.warnAlpha < 0.0f) {
            vfoA.warnAlpha = 0.0f;
        } else {
            vfoA.warnAlpha -= 0.05f;
            changed = true;
        }
    }
    if (changed)
        needsRepaint = true;
}

// ---- Publisher ---------------------------------------------------------------------------------

void Panorama::updateFreq()
{
    // Sends out what differs from the last reported copies and updates those copies. Positions are
    // tenths of a hertz and ddsPos is the negated centre: -71000000 stands for 7100000 Hz.
    Korvane::RpxTrxState* state = RpxManager::instance()->trxState();
    Manager* m = manager();
    const double centre = -ddsPos * 0.1;
    const bool spectChanged = spect != spectPrev;
    const auto vfoBOffset = [this, &centre] { return (spect ? 0.0 : vfoB.reportedPos * 0.1) - centre; };

    const bool centreRan = ddsPos != ddsPosPrev || spectChanged;
    if (centreRan) {
        ddsPosPrev = ddsPos;
        if (command)
            command->rxOscFreq(trx, centre);
        emit changedSkimmerFreq(trx, centre);
        if (m)
            m->setOsc(trx, centre);
        // B is absolute, so its offset changes whenever the centre moves and has to be sent again.
        // vfoB.pos is used directly because reportedPos is only brought up to date further down;
        // vfoBOffset is for use after that.
        if (command)
            command->rxDownConvert(trx, 1, (spect ? 0.0 : vfoB.pos * 0.1) - centre);
        updateVisibleSpots();
    }

    const bool vfoARan = vfoA.pos != vfoA.reportedPos || spectChanged;
    if (vfoARan) {
        vfoA.reportedPos = vfoA.pos;
        if (m)
            m->setRxIF(trx, vfoA.reportedPos * 0.1);
        if (command)
            command->rxDownConvert(trx, 0, vfoA.reportedPos * 0.1);
    }

    const bool vfoBRan = vfoB.pos != vfoB.reportedPos || spectChanged;
    if (vfoBRan) {
        vfoB.reportedPos = vfoB.pos;
        if (command)
            command->rxDownConvert(trx, 1, vfoBOffset());
        emit changedVfoB(vfoB.reportedPos * 0.1);
    }

    // The shared state is written after the commands have gone out, and both VFOs are stored
    // before either is announced, so a listener to one finds the other up to date. For B at
    // 71100000 and a ddsPos of -71000000 the stored offset is 10000 Hz.
    if (centreRan) {
        state->setDdsFreq(trx, centre);
        state->setIfFreq(trx, 1, (vfoB.reportedPos + ddsPos) * 0.1);
    }
    if (vfoARan)
        state->setIfFreq(trx, 0, vfoA.reportedPos * 0.1);
    // When the centre moved too, the block above has already stored this value from the updated
    // reportedPos.
    if (vfoBRan && !centreRan)
        state->setIfFreq(trx, 1, (vfoB.reportedPos + ddsPos) * 0.1);
    if (centreRan || vfoARan)
        state->emitVfo(trx, 0);
    if (centreRan || vfoBRan)
        state->emitVfo(trx, 1);

    // A is an offset, so its absolute frequency changes with the centre as well: 5000 with a
    // ddsPosPrev of -71000000 is announced as 7100500 Hz.
    if (centreRan || vfoARan)
        emit changedVfoA((vfoA.pos - ddsPosPrev) * 0.1);

    if (vfoA.filterLow != vfoA.reportedLow || vfoA.filterHigh != vfoA.reportedHigh) {
        // Updated before anything is sent, so a receiver that leads back here finds no difference
        // and doesn't publish the filter twice.
        vfoA.reportedLow = vfoA.filterLow;
        vfoA.reportedHigh = vfoA.filterHigh;
        const double low = vfoA.reportedLow * 0.1;
        const double high = vfoA.reportedHigh * 0.1;
        // A filter taken from the RPX state reaches the radio and the window, not the state again:
        // neither here nor through the window's answer.
        const bool followed =
            rpxFilterFollowed && vfoA.reportedLow == rpxFollowedLow && vfoA.reportedHigh == rpxFollowedHigh;
        rpxFilterFollowed = false;
        rpxFilterQuiet = followed;
        if (m)
            m->setFilter(trx, low, high);
        emit changedBandFilterA(low, high);
        rpxFilterQuiet = false;
        // The state takes whole hertz, and the division cuts towards zero: 27005 becomes 2700.
        if (!followed)
            state->setRxFilter(trx, static_cast<int>(vfoA.reportedLow / 10), static_cast<int>(vfoA.reportedHigh / 10));
    }

    const auto hertz = [](qint32 tenthsOfHz) { return static_cast<int>(tenthsOfHz / 10); };
    // The radio gets 0 while RIT is off, but the signal carries the set value. If value and switch
    // change together, the first block still goes by the old switch and the second sends the final
    // result: first 0, then the new offset.
    if (vfoA.rit != vfoA.reportedRit) {
        vfoA.reportedRit = vfoA.rit;
        if (command)
            command->rxRit(trx, 0, vfoA.reportedRitOn ? hertz(vfoA.reportedRit) : 0);
        emit changedRitValue(hertz(vfoA.reportedRit));
    }
    if (vfoA.ritEnabled != vfoA.reportedRitOn) {
        vfoA.reportedRitOn = vfoA.ritEnabled;
        if (command)
            command->rxRit(trx, 0, vfoA.reportedRitOn ? hertz(vfoA.reportedRit) : 0);
    }
    // XIT follows the same order as RIT: the value first, then the switch.
    if (vfoA.xit != vfoA.reportedXit) {
        vfoA.reportedXit = vfoA.xit;
        if (command)
            command->rxXit(trx, 0, vfoA.reportedXitOn ? hertz(vfoA.reportedXit) : 0);
        emit changedXitValue(hertz(vfoA.reportedXit));
    }
    if (vfoA.xitEnabled != vfoA.reportedXitOn) {
        vfoA.reportedXitOn = vfoA.xitEnabled;
        if (command)
            command->rxXit(trx, 0, vfoA.reportedXitOn ? hertz(vfoA.reportedXit) : 0);
    }

    spectPrev = spect;

    for (std::size_t i = 0; i < notchChanged.size() && i < notchFilters.size(); ++i) {
        if (!notchChanged[i])
            continue;
        // Cleared before the signal, so a receiver that changes this filter again can raise the
        // flag for the next pass.
        notchChanged[i] = false;
        const NotchFilterItem& item = notchFilters[i];
        emit notchFilterChanged(i, item.enabled, item.frequency * 0.1, item.width * 0.1);
    }
}

// ---- Spots -------------------------------------------------------------------------------------

void Panorama::onSpotServer()
{
    allSpots = SpotServer::instance().spots();
    updateVisibleSpots();
}

void Panorama::ageSpots()
{
    // The shown spots are a list of their own, so both lists have to age for a spot to keep the
    // same age in each.
    for (Spot& spot : allSpots)
        ++spot.age;
    for (Spot& spot : visibleSpots)
        ++spot.age;
    // Only shown spots change the picture as they age.
    if (!visibleSpots.empty())
        needsRepaint = true;
}

void Panorama::buildStationText()
{
    if (!gl)
        return;
    QFont normal(QStringLiteral("Tahoma"));
    normal.setPixelSize(11);
    normal.setStyleStrategy(QFont::PreferQuality);
    normal.setWeight(QFont::Bold);
    QFont large = normal;
    large.setFamily(QStringLiteral("Roboto"));
    large.setPixelSize(20);
    // drawSpots picks the measuring font by position: 0 belongs to the normal text and 1 to the
    // large one.
    stationFonts = {normal, large};
    stationText.normal = std::make_unique<OGLText2>(gl, normal);
    stationText.large = std::make_unique<OGLText2>(gl, large);
    // A plain pointer to one of the two objects owned above. Building again replaces those
    // objects, so it has to be set afresh here.
    stationText.active = stationText.normal.get();
}

void Panorama::pushPixelFrame()
{
    // Maps widget pixels, with the origin at the top left and y downward, to the range -1 .. 1. At
    // a width of 1000, x = 500 becomes 0. The caller has to pop the matrix.
    gl->glPushMatrix();
    gl->glTranslatef(-1.0f, 1.0f, 0.0f);
    gl->glScalef(2.0f / static_cast<float>(widthPx), -2.0f / static_cast<float>(heightPx), 1.0f);
}

double Panorama::pixelX(qint64 freq) const
{
    // Takes an absolute position in tenths of a hertz. The point at offset zoomPos keeps its
    // column at any zoom. With width 1000, sampleRate 1000000, zoomPos 100000 and scale 2, an
    // offset of 200000 lies at 500 + 0.001 * (100000 + 2 * 100000) = 800.
    const double w = widthPx;
    return w / 2.0 + w / static_cast<double>(sampleRate) *
                         (zoomPos + static_cast<double>(zoomScale) * static_cast<double>(freq + ddsPos - zoomPos));
}

bool Panorama::spotInView(const Spot& spot) const
{
    // Tests the whole received span and not the zoomed part, so the column may still lie outside
    // the widget. Spot frequencies are in hertz, hence the factor 0.1.
    const qint64 half = sampleRate / 2;
    const auto f = static_cast<double>(spot.frequency);
    return (-ddsPos - half) * 0.1 <= f && f <= (half - ddsPos) * 0.1;
}

double Panorama::spotX(const Spot& spot) const
{
    // The cap keeps the change from hertz to tenths within 64 bits.
    return pixelX(static_cast<qint64>(std::min<quint64>(spot.frequency, quint64(INT64_MAX / 10)) * 10));
}

bool Panorama::spotHovered(double x) const
{
    return stationHoverAllowed() && cursorVisible && mousePos.x() - 3 < x && x < mousePos.x() + 3;
}

void Panorama::updateSpotHover()
{
    // Starts from nothing, because clickToTune takes a non-empty callsign as a hit. If several
    // spots lie under the pointer, the last one in the list wins.
    hoverSpotFreq = 0;
    hoverSpotCall.clear();
    for (const Spot& spot : visibleSpots) {
        if (spotInView(spot) && spotHovered(spotX(spot))) {
            hoverSpotCall = QStringLiteral("  ") + spot.callsign + QStringLiteral("  ");
            hoverSpotFreq = spot.frequency;
        }
    }
}

void Panorama::drawSpots()
{
    updateSpotHover();
    if (!gl || !stationText.active)
        return;

    QString picked;
    // A label's name is 100 plus its index in the list of the previous drawing, so the callsign
    // has to be read before spotRects is cleared and refilled below.
    const int pickedIndex = activeObject - 100;
    if (pickedIndex >= 0 && pickedIndex <= 4900 && pickedIndex < spotRects.size())
        picked = spotRects[pickedIndex].call;

    pushPixelFrame();
    gl->glPointSize(7.0f);

    const auto colorOf = [&](const Spot& spot, double x) {
        if (spotHovered(x))
            return QColor(255, 255, 0);
        if (!picked.isEmpty() && picked.compare(spot.callsign, Qt::CaseInsensitive) == 0)
            return QColor(255, 255, 0);
        // The colour fades with age: 15 of 60 leaves an alpha of 0.75. It never drops below 0.15,
        // and a lifetime of zero counts as used up.
        QColor color = spot.color;
        const double life = spot.lifetime;
        const double r =
            std::clamp(life != 0.0 ? static_cast<float>(spot.age) / static_cast<float>(life) : 1.0, 0.0, 1.0);
        color.setAlphaF(std::max(0.15, 1.0 - r));
        return color;
    };
    const auto setGlColor = [this](const QColor& color) {
        gl->glColor4f(color.redF(), color.greenF(), color.blueF(), color.alphaF());
    };

    // All points in one batch.
    gl->glDisable(GL_TEXTURE_2D);
    gl->glBegin(GL_POINTS);
    for (const Spot& spot : visibleSpots) {
        if (!spotInView(spot))
            continue;
        const double x = spotX(spot);
        setGlColor(colorOf(spot, x));
        gl->glVertex3f(static_cast<float>(x), 31.0f, -1.98f);
    }
    gl->glEnd();

    const QFont& font = stationText.active == stationText.large.get() ? stationFonts[1] : stationFonts[0];
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    // Widths are only good for the font they were measured with, so another font empties the
    // store.
    if (!(font == spotWidthFont)) {
        spotWidths.clear();
        spotWidthFont = font;
    }
    spotRects.clear();
    spotLabelBuffer.clear();
    QVector<QRectF> placed;
    for (const Spot& spot : visibleSpots) {
        if (!spotInView(spot))
            continue;
        const double x = spotX(spot);
        int w = 0;
        const auto known = spotWidths.constFind(spot.callsign);
        if (known != spotWidths.constEnd()) {
            w = known.value();
        } else {
            // Callsigns come and go: start afresh rather than grow without end.
            if (spotWidths.size() >= 4096)
                spotWidths.clear();
            w = metrics.horizontalAdvance(spot.callsign);
            spotWidths.insert(spot.callsign, w);
        }
        QRectF rect(x - w / 2, h + 25, w, h);
        bool free = false;
        // The label starts centred on its column and moves down one row at a time until it
        // overlaps no earlier one. With h = 14 the tops are 39, 55, 71 and so on. Earlier spots
        // therefore get the higher rows.
        while (rect.top() <= heightPx) {
            const bool clash = std::any_of(placed.cbegin(), placed.cend(),
                                           [&rect](const QRectF& other) { return other.intersects(rect); });
            if (!clash) {
                free = true;
                break;
            }
            rect.translate(0, h + 2);
        }
        // Without room above the bottom edge there is no label and no entry to pick; the point
        // drawn above remains.
        if (!free)
            continue;
        placed.append(rect);
        spotRects.append(SpotRect{rect.toRect(), spot.callsign, spot.frequency});
        // The entry points into visibleSpots, so the buffer is only good while that list stays
        // unchanged. It is used up before this method returns.
        spotLabelBuffer.push_back(SpotLabel{rect, x, colorOf(spot, x), &spot});
    }

    // The leader lines in one batch, then the labels over them.
    gl->glBegin(GL_LINES);
    for (const SpotLabel& label : spotLabelBuffer) {
        setGlColor(label.color);
        gl->glVertex3f(static_cast<float>(label.x + 0.1), 31.0f, -3.1f);
        gl->glVertex3f(static_cast<float>(label.x + 0.1), static_cast<float>(label.rect.top()), -3.1f);
    }
    gl->glEnd();
    for (const SpotLabel& label : spotLabelBuffer) {
        const QColor& c = label.color;
        stationText.active->queueText(static_cast<float>(label.rect.x()), static_cast<float>(label.rect.y()), -3.0f,
                                      label.spot->callsign,
                                      {GLfloat(c.redF()), GLfloat(c.greenF()), GLfloat(c.blueF()), GLfloat(c.alphaF())});
    }
    // The queued labels go out here, while the pixel frame their coordinates refer to is still in
    // place.
    stationText.active->drawQueued();
    gl->glDisable(GL_TEXTURE_2D);
    gl->glPopMatrix();
}
