/*
 * Thins out a stream of values to at most one per timer period. setValue keeps the newest value
 * and marks it pending; the timer event calls tick, which empties the store and emits the value
 * through three signals that differ only in the indices they carry.
 */
#include "RpxValueTimeout.h"

#include <QTimerEvent>

#include <algorithm>
#include <utility>

namespace Korvane {

ValueTimeout::ValueTimeout(QObject* parent)
    : QObject(parent)
{
    m_timer.start(m_period, this);
}

ValueTimeout::ValueTimeout(const ValueTimeout& other)
    : QObject(other.parent())
    , id(other.id)
    , id2(other.id2)
    , m_pending(other.m_pending)
    , m_period(other.m_period)
    , m_value(other.m_value)
{
    m_timer.start(m_period, this);
}

ValueTimeout& ValueTimeout::operator=(const ValueTimeout& other)
{
    if (this == &other)
        return *this;
    m_pending = other.m_pending;
    m_period = other.m_period;
    m_value = other.m_value;
    id = other.id;
    id2 = other.id2;
    // The running timer still has the old period, so it is restarted with the copied one.
    m_timer.start(m_period, this);
    return *this;
}

void ValueTimeout::registerMetaType()
{
    qRegisterMetaType<ValueTimeout>("ValueTimeout");
}

void ValueTimeout::setValue(QVariant val)
{
    // Skips a repeat of the value still waiting. After a tick m_value is invalid, so the same
    // value set again is passed on again.
    if (m_value.isValid() && val == m_value)
        return;
    m_value = std::move(val);
    m_pending = true;
}

void ValueTimeout::setTimeout(uint val)
{
    // An unchanged period must not restart the timer, which would delay a pending value.
    if (val == uint(m_period))
        return;
    m_period = int(std::clamp(val, minPeriod, maxPeriod));
    m_timer.start(m_period, this);
}

void ValueTimeout::tick()
{
    if (!m_pending)
        return;
    // Cleared first: a receiver may set the next value while the signals run.
    const QVariant value = std::exchange(m_value, QVariant());
    m_pending = false;
    emit valueChanged(value);
    emit valueChanged2(id, value);
    emit valueChanged3(id, id2, value);
}

void ValueTimeout::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        tick();
    else
        QObject::timerEvent(event);
}

} // namespace Korvane
