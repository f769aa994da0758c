/*
 * Limits how often a changing value is reported: setValue() keeps only the latest one, and the
 * next timer tick emits it. A tick with nothing new stops the timer until the value changes again.
 */
#include "ValueTimeout.h"

#include <QTimerEvent>

#include <algorithm>

ValueTimeout::ValueTimeout(QObject* parent) : QObject(parent)
{
    // Not virtual here: a subclass's override is not yet in place while the base is built.
    m_timer.start(int(m_period), this);
}

void ValueTimeout::setValue(QVariant val)
{
    if (val == m_value)
        return;
    m_value = std::move(val);
    m_changed = true;
    if (!m_timer.isActive())
        restartTimer();
}

void ValueTimeout::setTimeout(uint val)
{
    if (val == m_period)
        return;
    m_period = std::clamp(val, minPeriod, maxPeriod);
    restartTimer();
}

void ValueTimeout::tick()
{
    if (!m_changed) {
        m_timer.stop();
        return;
    }
    emit valueChanged(m_value);
    // Back to 0 after a report, so the same nonzero value set again is reported again, while
    // setting 0 counts as no change.
    m_value = QVariant(0);
    m_changed = false;
}

void ValueTimeout::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        tick();
    else
        QObject::timerEvent(event);
}

void ValueTimeout::restartTimer() { m_timer.start(int(m_period), this); }
