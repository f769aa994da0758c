// The band scope in motion: the display tick and its sleep, the highlight fade and the centre
// publisher.
#include "PanBandScope.h"

#include "WakeEvents.h"

#include <QTimerEvent>

#include <algorithm>
#include <climits>

// Each tick advances the waterfall, applies kinetic panning and asks for a repaint when something
// changed. A separate step fades the highlight, and another emits the centre frequency when the
// offset has moved. After about a second of quiet ticks the fast timers stop and a slow lookout
// timer runs the same steps, until a change, a repaint request or a wake event restarts them.
void PanBandScope::onTimeout()
{
    tick();
}

void PanBandScope::tick()
{
    const int before = refreshCountdown;
    // The count runs on below zero and stops at INT_MIN, because a further decrement would be
    // signed overflow.
    if (refreshCountdown > INT_MIN)
        --refreshCountdown;
    // The waterfall moves on the three ticks after a spectrum, in whole rows drawn at the next
    // paced frame.
    if (before > 0 && m_pendingCount < PendingCapacity) {
        float next = rowAccumulator + RowStep;
        if (next > static_cast<float>(rowCount + 1))
            next = 0.0f;
        const bool newRow = static_cast<int>(next) != static_cast<int>(rowAccumulator);
        // Runs before rowAccumulator and waterfallRow change, so both still describe the old row
        // during the call.
        if (newRow)
            completeWaterfallRow();
        rowAccumulator = next;
        waterfallRow = std::min(static_cast<int>(rowAccumulator), 2047);
        if (newRow)
            spectrumDue = true;
    }
    clampTickOffset();
    if (ticksSinceFrame < PacedFrameTicks)
        ++ticksSinceFrame;
    if (dirty || (spectrumDue && ticksSinceFrame >= PacedFrameTicks)) {
        update();
        ++m_updatesAsked;
        dirty = false;
        spectrumDue = false;
        ticksSinceFrame = 0;
    }
}

void PanBandScope::clampTickOffset()
{
    qint64 base = displayOffset.base + kineticVelocity;
    // Offsets are negated centres, so the lower limit gives the top bound. With span 1000 and
    // limits 0 and 5000, base stays within -4500 to -500, which keeps the view inside the limits.
    const qint64 top = -span / 2 - lowerLimit;
    const qint64 bottom = span / 2 - upperLimit;
    if (base > top)
        base = top;
    else if (base < bottom)
        base = bottom;
    displayOffset.base = base;
    displayOffset.value = base + displayOffset.delta;
    if (kineticVelocity != 0)
        dirty = true;
}

// A full fade in from 0.15 takes eight steps to 0.39, and the ninth clamps to 0.4. Clamped steps
// leave dirty alone, so a finished fade stops asking for repaints and the ticks can sleep.
void PanBandScope::updateAlpha()
{
    const int area = dragMode != 0 ? activeArea : hoverArea;
    if (area == AreaLevels && pointerInside) {
        const double a = hoverAlpha + 0.03;
        if (a > 0.4) {
            hoverAlpha = 0.4f;
        } else {
            hoverAlpha = static_cast<float>(a);
            dirty = true;
        }
    } else {
        const double a = hoverAlpha - 0.03;
        if (a < 0.15) {
            hoverAlpha = 0.15f;
        } else {
            hoverAlpha = static_cast<float>(a);
            dirty = true;
        }
    }
}

void PanBandScope::updateFreq()
{
    if (displayOffset.value == lastReportedOffset)
        return;
    // Stored before the emit, so a slot that calls back in with the same offset returns early.
    lastReportedOffset = displayOffset.value;
    emit changedCenterFreq(-static_cast<double>(lastReportedOffset) / 10.0);
}

void PanBandScope::timerEvent(QTimerEvent* event)
{
    const quint64 updates = m_updatesAsked;
    if (event->timerId() == m_lookoutTimer.timerId()) {
        // Asleep: the same steps, slower; anything they find wakes the ticks.
        const bool publish = displayOffset.value != lastReportedOffset;
        updateAlpha();
        updateFreq();
        tick();
        if (publish || m_updatesAsked != updates)
            wakeTicks();
        return;
    }
    tick();
    const bool moved = m_updatesAsked != updates || refreshCountdown > 0 || kineticVelocity != 0
        || displayOffset.value != lastReportedOffset || spectrumDue;
    m_quietTicks = moved ? 0 : m_quietTicks + 1;
    // 1000 / 22 is 45, so the 46th quiet tick in a row, after about 1012 ms, starts the sleep.
    if (m_quietTicks > 1000 / 22 && !m_ticksSleeping) {
        m_ticksSleeping = true;
        m_tickTimer.stop();
        m_alphaTimer.stop();
        m_lookoutTimer.start(100, Qt::CoarseTimer, this);
    }
}

PanBandScope::RepaintRequest& PanBandScope::RepaintRequest::operator=(bool asked)
{
    m_asked = asked;
    if (asked && m_owner->m_ticksSleeping)
        m_owner->wakeTicks();
    return *this;
}

void PanBandScope::wakeTicks()
{
    // Reset even when already awake, so each wake event restarts the quiet second.
    m_quietTicks = 0;
    if (!m_ticksSleeping)
        return;
    m_ticksSleeping = false;
    m_lookoutTimer.stop();
    m_alphaTimer.start(30);
    m_tickTimer.start(22, this);
}

bool PanBandScope::event(QEvent* event)
{
    if (vtr::isWakeEvent(event->type()))
        wakeTicks();
    return DirectGlWidget::event(event);
}
