// Mouse input on the band scope: pan snapping, press, drag and release, the wheel, enter and leave,
// and the cursor of each area.
#include "PanBandScope.h"
#include "SaturatingCast.h"

#include "Clock.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using vtr::toInt64;

// Rounds base and delta to the step separately, then holds their sum inside the limits by changing
// delta alone, so the position the drag began from survives. The offset is minus the centre
// frequency in tenths of a hertz. With limits 0 and 800000000 and a span of 400000000 it may run
// from -600000000 to -200000000; at full span both ends meet at -400000000 and the view cannot
// move.
void PanBandScope::snapAndClampPan()
{
    const qint64 step = FreqSteps[std::clamp<qint64>(stepIndex, 0, FreqStepCount - 1)];
    // Division truncates toward zero, so the remainder has the sign of v. With a step of 100, 260
    // leaves 60 and becomes 300, 240 becomes 200, and -260 leaves -60 and becomes -200.
    auto snap = [step](qint64& v) {
        const qint64 rem = v - step * (v / step);
        v = rem > step / 2 ? v + step - rem : v - rem;
    };
    snap(displayOffset.base);
    snap(displayOffset.delta);
    const qint64 top = -span / 2 - lowerLimit;
    const qint64 bottom = span / 2 - upperLimit;
    // Runs after the snapping, so a view stopped at a limit sits exactly on it even when the limit
    // is no multiple of the step.
    if (displayOffset.base + displayOffset.delta > top)
        displayOffset.delta = top - displayOffset.base;
    else if (displayOffset.base + displayOffset.delta < bottom)
        displayOffset.delta = bottom - displayOffset.base;
    displayOffset.value = displayOffset.base + displayOffset.delta;
}

// Makes the pan so far the new starting point without moving the picture, so that a drag can go on
// from another press position.
void PanBandScope::foldPan()
{
    displayOffset.base += displayOffset.delta;
    displayOffset.delta = 0;
    displayOffset.value = displayOffset.base;
}

// Fixes the area and the button for the whole drag. dragMode is a base number for the area plus 0,
// 1 or 2 for left, right or middle: 15 for the ruler, 18 for the levels, 21 for spectrum and
// waterfall, 57 for the zoom handle. cursorFor() and the release handler test these numbers.
void PanBandScope::mousePressEvent(QMouseEvent* event)
{
    // A second button pressed during a drag must not replace the press position, which the running
    // deltas are measured from.
    if (dragMode != 0)
        return;
    pressGlobalPos = event->globalPos();
    pressPos = event->pos();
    activeArea = hoverArea;

    const Qt::MouseButtons buttons = event->buttons();
    int button;
    if (buttons & Qt::LeftButton)
        button = 0;
    else if (buttons & Qt::RightButton)
        button = 1;
    else if (buttons & Qt::MiddleButton)
        button = 2;
    else {
        DirectGlWidget::mousePressEvent(event);
        return;
    }

    const int w = widgetWidth;
    const qint64 s = std::max<qint64>(span, 1);
    // The frequency under the last pointer position, as the pixel formula of the model.
    auto pointerOffset = [&] {
        // Solves the pixel formula for the distance from the zoom anchor. With a width of 1000, a
        // span of 400000000, the anchor at 0 and a residual zoom of 1, x = 750 is 250 pixels right
        // of the middle and gives 100000000, which is 10 MHz.
        const float bracket = static_cast<float>(lastPointer.x())
            - (static_cast<float>(w) * static_cast<float>(zoomPos.value) / static_cast<float>(s)
               + static_cast<float>(w / 2));
        const float v = bracket * static_cast<float>(s) / static_cast<float>(w) / residualZoom;
        // Converting a float beyond the range of qint32 is undefined, so the value is limited
        // first.
        return static_cast<qint64>(static_cast<qint32>(std::clamp(std::floor(v), -2.1e9f, 2.1e9f)));
    };

    switch (activeArea) {
    case AreaRuler:
        dragMode = 15 + button;
        // The middle button brings the zoom anchor to the pointer, less half a tuning step.
        if (button == 2) {
            const qint64 step = FreqSteps[std::clamp<qint64>(stepIndex, 0, FreqStepCount - 1)];
            zoomPos.set(zoomPos.value + pointerOffset() - step / 2);
        }
        break;
    case AreaLevels:
        dragMode = 18 + button;
        break;
    case AreaSpectrum:
    case AreaWaterfall:
        if (button == 0) {
            dragMode = 21;
            kineticVelocity = 0;
            // Subtracting the offset adds the centre frequency. An offset of -400000000 and a
            // pointer 100000000 right of an anchor at 0 give 500000000, sent as 50000000 Hz.
            const qint64 f = zoomPos.value + pointerOffset() - displayOffset.value;
            // Channels are numbered in pairs per receiver: 5 is receiver 2, channel 1.
            const int c = currentChannel;
            emit changedVfo(static_cast<uint>(c / 2), static_cast<uint>(c % 2), static_cast<double>(f) / 10.0);
        } else if (button == 1) {
            // Leaves dragMode at 0, so the release computes no flick for a locked pan.
            if (lockDds)
                return;
            dragMode = 22;
            // Pointer position in span units plus the present offset; the release takes the same
            // sum again and divides the difference by the time between.
            flickStartPos = event->pos().x() * span / w - span / 2 + displayOffset.value;
            m_clockOrigin = vtr::currentClock().monotonicMs();
            flickStartTime = elapsedMs();
            kineticVelocity = 0;
            displayOffset.delta = static_cast<qint64>(static_cast<float>(lastPointer.x() - pressPos.x())
                                                      / residualZoom * static_cast<float>(span)
                                                      / static_cast<float>(w));
            snapAndClampPan();
        } else {
            dragMode = 23;
            // With fewer than two channels enabled there is nothing to switch to, so the click
            // steps through the four crosshair styles instead.
            if (enabledChannelCount() < 2)
                crosshairStyle = (crosshairStyle + 1) % 4;
            else
                currentChannel = nextEnabledChannel();
        }
        break;
    case AreaZoomHandle:
        dragMode = 57 + button;
        break;
    default:
        break;
    }
    dirty = true;
    DirectGlWidget::mousePressEvent(event);
}

// Each drag recomputes delta from the press position and sets value to base plus delta. Base
// normally stays put until the release, so rounding does not pile up from event to event. The left
// button is tested first and wins when both are held.
void PanBandScope::mouseMoveEvent(QMouseEvent* event)
{
    lastPointer = event->pos();
    // During a drag the area stays the one that was pressed, even when the pointer crosses into
    // another.
    if (dragMode == 0)
        activeArea = hoverArea;
    const int x = event->pos().x();
    const int y = event->pos().y();
    const int w = widgetWidth;
    DragValue<float>& offset = txMode ? txOffset : rxOffset;
    DragValue<float>& range = txMode ? txRange : rxRange;

    if (event->buttons() & Qt::LeftButton) {
        switch (activeArea) {
        case AreaRuler:
            // The shown position can be lower than the stored one, since readSettings() caps it to
            // the widget's height. The drag then starts from what is on screen: base 300 shown at
            // 250 becomes 250.
            if (rulerPos.value < rulerPos.base + rulerPos.delta)
                rulerPos.base = rulerPos.value;
            rulerPos.delta = y - pressPos.y();
            if (rulerPos.base + rulerPos.delta < rulerHeight + 10)
                rulerPos.delta = rulerHeight + 10 - rulerPos.base;
            else if (rulerPos.base + rulerPos.delta > widgetHeight)
                rulerPos.delta = widgetHeight - rulerPos.base;
            rulerPos.value = rulerPos.base + rulerPos.delta;
            updateScale();
            break;
        case AreaLevels: {
            // Negative, because the ruler lies below rulerHeight, so dragging down lowers the
            // offset. With a height of -200 and a range of 80, 50 pixels down give -20; a drag
            // over the full height shifts by one whole range.
            const float height = static_cast<float>(rulerHeight - rulerPos.value);
            offset.delta = height != 0.0f
                ? static_cast<float>(y - pressPos.y()) * range.base / height
                : 0.0f;
            if (offset.base + offset.delta > 220.0f)
                offset.delta = 220.0f - offset.base;
            else if (offset.base + offset.delta < 0.0f)
                offset.delta = -offset.base;
            offset.value = offset.base + offset.delta;
            break;
        }
        case AreaZoomHandle:
            // Puts the pointer back on the row where it was pressed, so the drag only slides
            // sideways.
            QCursor::setPos(event->globalPos().x(), pressGlobalPos.y());
            zoomPos.delta = static_cast<qint64>(x - pressPos.x()) * span / w;
            if (zoomPos.base + zoomPos.delta > span / 2)
                zoomPos.delta = span / 2 - zoomPos.base;
            else if (zoomPos.base + zoomPos.delta < -span / 2)
                zoomPos.delta = -span / 2 - zoomPos.base;
            zoomPos.value = zoomPos.base + zoomPos.delta;
            break;
        default:
            break;
        }
    } else if (event->buttons() & Qt::RightButton) {
        switch (activeArea) {
        case AreaRuler: {
            QCursor::setPos(event->globalPos().x(), pressGlobalPos.y());
            const double a = std::abs(x - pressPos.x());
            // Grows faster than the distance, for fine control near the press and large steps
            // further out: 100 pixels give about 14.5 + 1.1 = 15.6. The lower bound of 1.0 keeps
            // the logarithm from going negative.
            double delta = std::pow(std::max(a, 0.1), 1.2) * std::log(std::max(a, 1.0)) / 80.0 + 1.1;
            if (x < pressPos.x())
                delta = -delta;
            zoomDelta = static_cast<float>(delta);
            // zoomScale itself is untouched until the release; only its sum with zoomDelta is kept
            // between 1 and MaxZoomScale.
            if (zoomScale + zoomDelta < 1.0f)
                zoomDelta = 1.0f - zoomScale;
            else if (zoomScale + zoomDelta > MaxZoomScale)
                zoomDelta = MaxZoomScale - zoomScale;
            updateResidualZoom();
            updateFreqStep();
            applyZoomScale();
            break;
        }
        case AreaLevels:
            // Five pixels change the range by one unit. The limits of 30 and 200 are those
            // readSettings() accepts.
            range.delta = static_cast<float>(y - pressPos.y()) / 5.0f;
            if (range.base + range.delta < 30.0f)
                range.delta = 30.0f - range.base;
            else if (range.base + range.delta > 200.0f)
                range.delta = 200.0f - range.base;
            range.value = range.base + range.delta;
            updateScale();
            break;
        case AreaSpectrum:
        case AreaWaterfall:
            if (lockDds)
                return;
            // The pointer wraps round the edges, so a pan has no limit of travel.
            if (x > width() - 2) {
                QCursor::setPos(event->globalPos().x() - width(), event->globalPos().y());
                pressPos.setX(2);
                // The travel so far goes into base because the press position has just moved to
                // the other edge; without this, the next delta would drop the pan already made.
                foldPan();
                return;
            }
            if (x < 1) {
                QCursor::setPos(event->globalPos().x() + width(), event->globalPos().y());
                pressPos.setX(width());
                foldPan();
                return;
            }
            // Dividing by the residual zoom keeps the picture under the pointer: 100 pixels of
            // 1000 over a span of 400000000 at a zoom of 2 are 20000000, or 2 MHz.
            displayOffset.delta = static_cast<qint64>(static_cast<float>(x - pressPos.x()) / residualZoom
                                                      * static_cast<float>(span) / static_cast<float>(w));
            snapAndClampPan();
            break;
        default:
            break;
        }
    }
    dirty = true;
    DirectGlWidget::mouseMoveEvent(event);
}

// Works out the flick speed of a right-button pan, then ends whichever drag was running by folding
// the deltas into their bases.
void PanBandScope::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragMode == 22) {
        flickEndPos = event->pos().x() * span / widgetWidth - span / 2 + displayOffset.value;
        flickEndTime = elapsedMs();
        const double v = static_cast<double>(flickEndPos - flickStartPos) / (flickEndTime - flickStartTime)
            * 10.0 / residualZoom;
        // A release in the same instant as the press divides by zero; the infinite or undefined
        // result counts as no flick.
        kineticVelocity = std::isfinite(v) ? toInt64(v) : 0;
        // Very slow movements, and releases more than 300 on the clock restarted at the press,
        // leave the view standing still.
        if (std::llabs(kineticVelocity) < 10 || flickEndTime > 300.0)
            kineticVelocity = 0;
    }
    // value is left alone, as it already holds the sum. Receive and transmit levels are both
    // folded, because the move handler picks between them by txMode at every event.
    auto fold = [](auto& d) {
        d.base += d.delta;
        d.delta = {};
    };
    fold(rulerPos);
    fold(displayOffset);
    fold(zoomPos);
    fold(rxOffset);
    fold(txOffset);
    fold(rxRange);
    fold(txRange);
    zoomScale += zoomDelta;
    zoomDelta = 0.0f;
    dragMode = 0;
    dirty = true;
    DirectGlWidget::mouseReleaseEvent(event);
}

void PanBandScope::wheelEvent(QWheelEvent* event)
{
    dirty = true;
    DirectGlWidget::wheelEvent(event);
}

void PanBandScope::enterEvent(QEvent* event)
{
    // A drag may carry the pointer over the edge; entering or leaving then must not disturb the
    // area it works on.
    if (dragMode == 0) {
        pointerInside = true;
        m_picked = false; // the area where it came in
        dirty = true;
    }
    DirectGlWidget::enterEvent(event);
}

void PanBandScope::leaveEvent(QEvent* event)
{
    if (dragMode == 0) {
        pointerInside = false;
        hoverArea = AreaNone;
        activeArea = AreaNone;
        dirty = true;
    }
    DirectGlWidget::leaveEvent(event);
}

QCursor PanBandScope::cursorFor(int area) const
{
    switch (area) {
    case AreaRuler:
        // 15 and 17 are the ruler held with the left and middle buttons, 16 with the right, which
        // zooms.
        if (dragMode == 15 || dragMode == 17)
            return Qt::ClosedHandCursor;
        if (dragMode == 16)
            return m_zoomScaleCursor;
        return Qt::OpenHandCursor;
    case AreaLevels:
        return dragMode == 18 || dragMode == 19 ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    case AreaSpectrum:
    case AreaWaterfall:
        return Qt::BlankCursor;
    case AreaZoomHandle:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}
