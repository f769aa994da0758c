// The band scope's model setters: zoom and span, level and grid steps, receivers, tuning and the
// look options.
#include "PanBandScope.h"
#include "SaturatingCast.h"

#include "Clock.h"
#include "OutlineGlyphText.h"

#include <QFontMetrics>

#include <algorithm>
#include <climits>
#include <cmath>

using vtr::toInt64;

// ---- operations --------------------------------------------------------------------------------

void PanBandScope::setDevice(DeviceFunctionsAbstract* device_)
{
    // A null device empties the band list and leaves span, limits and zoom as they were;
    // applyZoomScale and zoneBandwidth then work with 80000000 Hz.
    device = device_;
    if (!device) {
        amateurBands.clear();
        dirty = true;
        return;
    }
    deviceBandwidth = device->bandScopeBandwidth();
    spanLabel = static_cast<int>(deviceBandwidth);
    // The zoom starts over at 1 with its anchor in the centre, because the old anchor was measured
    // against the old span. Decimation 0 fits that zoom, so the span covers the whole bandwidth.
    zoomPos.set(0);
    zoomScale = 1.0f;
    zoomDelta = 0.0f;
    residualZoom = 1.0f;
    decimation = 0;
    amateurBands = device->amateurBands();
    // Frequencies are kept in tenths of a hertz: 80000000 Hz becomes a span of 800000000.
    // spanLabel stays in hertz.
    span = toInt64(deviceBandwidth * 10);
    upperLimit = span;
    dirty = true;
}

// Halves the total zoom until it is below 2. The halvings match the decimation that applyZoomScale
// derives, so the result is what the drawing still has to stretch: a zoom of 5 goes to 2.5 and
// then 1.25, beside a decimation of 2 (5 = 4 * 1.25).
void PanBandScope::updateResidualZoom()
{
    residualZoom = zoomScale + zoomDelta;
    while (residualZoom >= 2.0f)
        residualZoom *= 0.5f;
}

// Scales the zoom by 1.2 times the step, not by a power of 1.2: step 1 gives a factor of 1.2, step
// 2 gives 2.4 and step -2 gives 1 / 2.4, about 0.417.
void PanBandScope::setZoomValueStep(int step)
{
    if (step == 0)
        return;
    float factor;
    if (step > 0)
        factor = static_cast<float>(step * 1.2);
    else
        factor = static_cast<float>(std::fabs(1.0 / (step * 1.2)));
    float scale = zoomScale * factor;
    if (scale > MaxZoomScale)
        scale = MaxZoomScale;
    // Written as a negated comparison so that a NaN ends up at 1 as well.
    if (!(scale > 1.0f))
        scale = 1.0f;
    zoomScale = scale;
    applyZoom();
}

// The residual zoom must be current before the grid step, which is computed from it.
// applyZoomScale comes last and works out the step again through setSpan if it changes the span.
void PanBandScope::applyZoom()
{
    zoomDelta = 0.0f;
    updateResidualZoom();
    updateFreqStep();
    applyZoomScale();
    dirty = true;
}

// Turns the zoom into a decimation and a span, then moves the centre so that the frequency under
// the zoom anchor stays on its pixel. displayOffset holds the negated centre frequency, hence the
// sign changes.
void PanBandScope::applyZoomScale()
{
    // Taken before setSpan overwrites the span; the shift below needs the values from before the
    // change.
    const qint64 oldSpan = span;
    const qint64 oldAnchor = zoomPos.value;
    const qint64 oldOffset = displayOffset.value;

    // At least 1, so that the logarithm is not negative. A total of 5 gives log2 = 2.32 and a
    // decimation of 2, which cuts 80000000 Hz to 20000000 Hz.
    const float total = std::max(zoomScale + zoomDelta, 1.0f);
    decimation = std::clamp(static_cast<int>(std::log(total) / std::log(2.0)), 0, MaxDecimation);
    emit changedDecimateFactor(decimation);

    const qint64 bandwidth = device ? toInt64(deviceBandwidth) : 80000000;
    spanLabel = static_cast<int>(static_cast<quint32>(bandwidth / (qint64(1) << decimation)));
    setSpan(spanLabel);

    if (span != oldSpan) {
        const qint64 full = bandwidth * 10;
        // Which multiple of the full bandwidth the lower limit lies in; the centre is held inside
        // that stretch.
        const qint64 zone = (lowerLimit < 0 || full <= 0) ? 0 : lowerLimit / full;
        const double half = static_cast<double>(full) * 0.5 / std::ldexp(1.0, decimation);
        // In double: a stored offset or anchor may lie anywhere in 64 bits.
        const double anchor = -static_cast<double>(oldOffset) + static_cast<double>(oldAnchor);
        // The anchor keeps its share of the width. With the centre at 400000000, zoomPos at
        // 200000000 and the span halved from 800000000, the anchor is 600000000 and the new centre
        // 600000000 - 100000000 = 500000000; zoomPos becomes 100000000, again a quarter of the
        // span.
        double target = anchor
            - static_cast<double>(oldAnchor) * static_cast<double>(span)
                / static_cast<double>(std::max<qint64>(oldSpan, 1));
        const double lo = static_cast<double>(zone * full) + half;
        const double hi = static_cast<double>(zone * full + full) - half;
        if (lo > target)
            target = lo;
        else
            target = std::min(hi, target);
        // Offset and anchor are set from the same target, so their combination still names the
        // anchor frequency even where the target was limited.
        displayOffset.set(toInt64(-target));
        zoomPos.set(toInt64(anchor - target));
    }
    dirty = true;
}

// Takes hertz and stores tenths. A running kinetic move is stopped, as its speed belonged to the
// old span.
void PanBandScope::setSpan(double hz)
{
    span = toInt64(hz * 10);
    kineticVelocity = 0;
    updateFreqStep();
    dirty = true;
}

// Without a text renderer the height is estimated from a 13 pixel font, so updateScale has a
// spacing to work with either way.
int PanBandScope::gridLabelHeight() const
{
    if (m_text[GridLabels])
        return m_text[GridLabels]->lineHeight();
    QFont f = font();
    f.setFamily(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    return QFontMetrics(f).height() + 2;
}

// Picks the first table step whose lines lie at least one and a half label heights apart. With 400
// pixels for a range of 160 and labels 16 high, the minimum is 24 pixels, and a step of 10 gives
// 25. If no step fits, the previous one stays.
void PanBandScope::updateScale()
{
    if (!isVisible())
        return;
    const int m = static_cast<int>(std::floor(1.5 * gridLabelHeight()));
    const double a = static_cast<double>(rulerPos.value - rulerHeight);
    auto choose = [&](float offset, float range, int& step) {
        for (int t : LevelSteps) {
            const double y0 = a - (0 + offset) * a / range;
            const double yt = a - (t + offset) * a / range;
            if (static_cast<int>(std::fabs(yt - y0)) >= m) {
                step = t;
                return;
            }
        }
    };
    choose(rxOffset.value, rxRange.value, rxLevelStep);
    choose(txOffset.value, txRange.value, txLevelStep);
}

// Picks the first table step as wide on screen as a label needs, or keeps the old one if none is.
// At 1000 pixels, residual zoom 1 and a span of 800000000, a step of 100000000 takes 125 pixels.
void PanBandScope::updateFreqStep()
{
    if (span <= 0)
        return;
    const float ratio = static_cast<float>(widgetWidth) * residualZoom / static_cast<float>(span);
    for (qint64 s : FreqSteps) {
        if (static_cast<float>(s) * ratio >= static_cast<float>(minLabelWidth)) {
            freqGridStep = s;
            return;
        }
    }
}

int PanBandScope::enabledChannelCount() const
{
    int n = 0;
    for (const auto& m : markers)
        n += int(m->mainEnabled) + int(m->subEnabled);
    return n;
}

// Channels are numbered 2 * i for receiver i's main and 2 * i + 1 for its sub. The search looks
// strictly above the current channel and falls back to 0: from channel 1, with the mains of
// receivers 0 and 2 on and no subs, it returns 4.
int PanBandScope::nextEnabledChannel() const
{
    for (int i = 0; i < MarkerCount; ++i) {
        const int k = 2 * i;
        const ReceiverMarker& m = *markers[static_cast<std::size_t>(i)];
        if (m.mainEnabled && k > currentChannel)
            return k;
        if (m.subEnabled && m.mainEnabled && k + 1 > currentChannel)
            return k + 1;
    }
    return 0;
}

// Leaves the current channel alone while it is still enabled, so that switching another receiver
// does not move the selection.
void PanBandScope::reselectChannel()
{
    const int i = currentChannel / 2;
    if (i >= 0 && i < MarkerCount) {
        const ReceiverMarker& m = *markers[static_cast<std::size_t>(i)];
        if ((currentChannel % 2 == 0 && m.mainEnabled) || (currentChannel % 2 == 1 && m.subEnabled))
            return;
    }
    currentChannel = nextEnabledChannel();
}

// The result is in hertz, unlike span and the limits, which are in tenths.
qint64 PanBandScope::zoneBandwidth(qint64 n) const
{
    return n * (device ? toInt64(deviceBandwidth) : 80000000);
}

void PanBandScope::applyCursor(const QCursor& cursor)
{
    // drawCursorOverlay comes here in the frames it draws, so an unchanged cursor returns early.
    if (cursor == currentCursor)
        return;
    currentCursor = cursor;
    setCursor(cursor);
}

// ---- slots -------------------------------------------------------------------------------------

void PanBandScope::setBigMode()
{
    setSizeMode(true, false);
}

void PanBandScope::setLittleMode()
{
    setSizeMode(false, false);
}

void PanBandScope::setRxEnabled(uint receiver, bool enable)
{
    if (receiver >= MarkerCount)
        return;
    // The selection is brought up to date even while the widget is hidden; only the redraw depends
    // on visibility.
    markers[receiver]->mainEnabled = enable;
    reselectChannel();
    if (isVisible())
        dirty = true;
}

void PanBandScope::setSubRxEnabled(uint receiver, bool enable)
{
    if (receiver >= MarkerCount)
        return;
    markers[receiver]->subEnabled = enable;
    reselectChannel();
    if (isVisible())
        dirty = true;
}

void PanBandScope::setReceiverFreq(uint receiver, uint channel, double freq)
{
    if (receiver >= MarkerCount)
        return;
    if (channel == 0)
        markers[receiver]->freq0 = toInt64(freq * 10);
    else if (channel == 1)
        markers[receiver]->freq1 = toInt64(freq * 10);
    if (isVisible())
        dirty = true;
}

void PanBandScope::setReceiverFilter(uint receiver, double low, double high)
{
    if (receiver >= MarkerCount)
        return;
    // Edges are offsets from the channel's frequency in tenths of a hertz, limited to the int
    // range before the narrowing cast.
    auto edge = [](double hz) {
        return static_cast<int>(std::clamp<qint64>(toInt64(hz * 10), INT_MIN, INT_MAX));
    };
    markers[receiver]->filterLow = edge(low);
    markers[receiver]->filterHigh = edge(high);
    if (isVisible())
        dirty = true;
}

void PanBandScope::setSmeter(uint receiver, uint channel, double value)
{
    // A NaN would pass the clamp and make the bar length undefined.
    if (receiver >= MarkerCount || channel > 1 || !std::isfinite(value))
        return;
    const double v = std::clamp(value, -127.0, 7.0);
    // The bar lengths are compared before the stored level is overwritten.
    double& level = channel == 0 ? markers[receiver]->smeter0 : markers[receiver]->smeter1;
    const bool moved = smeterBarLength(v) != smeterBarLength(level);
    level = v;
    // A reading is new data, shown with the paced frames as a spectrum is; one that leaves the bar
    // as it is asks for none.
    if (moved && isVisible())
        spectrumDue = true;
}

// Limits the frequency to the band, then limits the centre so that the window stays inside it.
// With limits 0 and 800000000 and a span of 400000000, tuning to 5000000 Hz gives 50000000, which
// is below half a span, so the centre stops at 200000000.
void PanBandScope::setVfoA(double value)
{
    restartFlick();
    double v = value * 10;
    if (v > static_cast<double>(upperLimit))
        value = static_cast<double>(upperLimit / 10);
    else if (v < static_cast<double>(lowerLimit))
        value = static_cast<double>(lowerLimit / 10);
    v = value * 10;
    const qint64 half = span / 2;
    qint64 offset;
    if (v < static_cast<double>(half + lowerLimit))
        offset = -lowerLimit - half;
    else if (v > static_cast<double>(upperLimit - half))
        offset = half - upperLimit;
    else
        offset = toInt64(value * -10);
    displayOffset.set(offset);
    dirty = true;
    updateFreqStep();
}

void PanBandScope::setVfoB(double value)
{
    Q_UNUSED(value)
    dirty = true;
}

void PanBandScope::setTxFilter(int id)
{
    Q_UNUSED(id)
    dirty = true;
}

void PanBandScope::setCenterFreq(double value, bool stopMove)
{
    if (stopMove)
        restartFlick();
    // The same window limit as in setVfoA, but applied to the value in hertz: span / 20 is half
    // the span, converted from tenths.
    const double v = value * 10;
    if (v > static_cast<double>(upperLimit - span / 2))
        value = static_cast<double>(upperLimit / 10 - span / 20);
    else if (v < static_cast<double>(span / 2 + lowerLimit))
        value = static_cast<double>(lowerLimit / 10 + span / 20);
    displayOffset.set(toInt64(value * -10));
    updateFreqStep();
    dirty = true;
}

void PanBandScope::setCenterFreq(double value)
{
    setCenterFreq(value, false);
}

void PanBandScope::setFilterAFreq(double value, bool stopMove)
{
    Q_UNUSED(value)
    if (stopMove)
        restartFlick();
    dirty = true;
}

void PanBandScope::setFilterAFreq(double value)
{
    Q_UNUSED(value)
    dirty = true;
}

void PanBandScope::setBandFilterAFreq(double, double, bool) {}
void PanBandScope::setBandFilterAFreq(double, double) {}
void PanBandScope::setSimmetricVaribleFilterA(bool) {}
void PanBandScope::setFilterALimits(double, double) {}
void PanBandScope::setLockFilterA(bool) {}
void PanBandScope::setLockBandFilterA(bool) {}
void PanBandScope::setVisibleFilterA(bool) {}
void PanBandScope::setVisibleFilterB(bool) {}

void PanBandScope::setStepFreqIndex(int index)
{
    // Only the table's indexes have a step.
    if (index < 0 || index >= FreqStepCount)
        return;
    // Going to a higher index drops the part of the base that is no multiple of the new step:
    // -71234567 with a step of 10000 leaves a remainder of -4567 and becomes -71230000. The delta
    // of a drag in progress is kept on top.
    if (index > stepIndex) {
        const qint64 s = FreqSteps[index];
        qint64 base = displayOffset.base;
        const qint64 r = base % s;
        base = r > s / 2 ? base + s - r : base - r;
        displayOffset.base = base;
        displayOffset.value = base + displayOffset.delta;
    }
    stepIndex = index;
    dirty = true;
}

double PanBandScope::elapsedMs() const
{
    return static_cast<double>(vtr::currentClock().monotonicMs() - m_clockOrigin);
}

void PanBandScope::restartFlick()
{
    // At least 1, because the width is a divisor below.
    const int w = std::max(1, widgetWidth);
    flickStartPos = span * pressPos.x() / w - span / 2 + displayOffset.value;
    // The origin has to be moved before elapsedMs is read, as the start time is measured from it.
    m_clockOrigin = vtr::currentClock().monotonicMs();
    kineticVelocity = 0;
    flickStartTime = elapsedMs();
}

void PanBandScope::stopMoveFreq()
{
    restartFlick();
    dirty = true;
}

void PanBandScope::setLockDDS(bool state)
{
    lockDds = state;
}

void PanBandScope::setLockFilter(bool) {}

void PanBandScope::FilterAFreq(double* l, double* h)
{
    Q_UNUSED(l)
    Q_UNUSED(h)
}

void PanBandScope::setTxEnable(bool state)
{
    txMode = state;
}

void PanBandScope::zoomChangeStep(int value)
{
    if (value == 0)
        return;
    // Only the sign of the value counts here; 0.8333333 is 1 / 1.2, so a step out undoes a step
    // in.
    if (value > 0)
        zoomScale = static_cast<float>(static_cast<double>(zoomScale) * 1.2);
    else
        zoomScale = zoomScale * 0.8333333f;
    zoomScale = std::clamp(zoomScale, 1.0f, 32.0f);
    zoomDelta = 0.0f;
    updateResidualZoom();
    updateFreqStep();
    dirty = true;
}

void PanBandScope::on4K(bool state)
{
    if (state == is4K)
        return;
    // Stored before setSizeMode runs; a repeated state has already returned and causes no resize.
    is4K = state;
    setSizeMode(state, true);
}

void PanBandScope::updateEiBi() {}

QColor PanBandScope::levelToRgb(float value)
{
    const double v = std::min(50.0, std::max(-200.0, static_cast<double>(value)));
    const DragValue<float>& offset = txMode ? txOffset : rxOffset;
    const DragValue<float>& range = txMode ? txRange : rxRange;
    const double bottom = -static_cast<double>(rxOffset.value);
    double top = static_cast<double>(range.value) - static_cast<double>(offset.value);
    if (top - bottom < 30)
        top = bottom + 30;
    // Maps the level onto 0 to 370: up to 70 black brightens to blue, up to 310 the hue runs from
    // blue to red, and above that it stays red. When receiving with offset 140 and range 100, -90
    // dBm gives 50 * 370 / 100 = 185 and hue 125, a green.
    const double p = std::clamp(v - bottom, 0.0, top - bottom) * 370.0 / (top - bottom);
    if (p < 70)
        return QColor::fromHsv(240, 255, std::clamp(static_cast<int>(p * 255 / 70), 0, 255), 255);
    if (p < 310)
        return QColor::fromHsv(static_cast<int>(240 - (p - 70)), 255, 255, 255);
    return QColor::fromHsv(0, 255, 255, 255);
}

void PanBandScope::setOptLineColor(QColor color)
{
    lineColor = color;
    dirty = true;
}

void PanBandScope::setOptFillColor(QColor color)
{
    // The opacity belongs to setOptFillTransparent, so the alpha of the incoming colour is
    // dropped.
    const int alpha = fillColor.alpha();
    fillColor = color;
    fillColor.setAlpha(alpha);
    dirty = true;
}

void PanBandScope::setOptFillTransparent(int value)
{
    fillColor.setAlpha(std::clamp(value, 0, 255));
    dirty = true;
}

void PanBandScope::setStopWfFlag(bool state)
{
    stopWaterfall = state;
}
