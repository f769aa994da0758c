/*
 * Sorts turn sizes into speed classes and smooths successive measures into a multiplier, keeping
 * the history between calls.
 */
#include "AdaptiveSpeed.h"

#include "Clock.h"

// Expects the size without its sign: a negative number falls into class 1.
int AdaptiveSpeed::speedClass(int magnitude)
{
    if (magnitude < 5)
        return 1;
    if (magnitude < 10)
        return 5;
    if (magnitude < 15)
        return 10;
    if (magnitude < 20)
        return 50;
    if (magnitude < 25)
        return 100;
    if (magnitude < 30)
        return 500;
    return 1000;
}

int AdaptiveSpeed::multiplier(int x)
{
    if (x == 1) {
        if (++m_slowCount > 5) {
            m_speed = 1.0;
            m_slowCount = 0;
        }
    } else {
        m_slowCount = 0;
    }

    const qint64 now = vtr::currentClock().monotonicMs();
    const double e = (!m_timerStarted || now - m_lastMs > pauseMs) ? 1.0 : m_speed;
    const double measure = double(x);
    // From 1, a measure of 1000 gives 5.995, so the multiplier is 5.
    m_speed = measure >= e ? 0.995 * e + 0.005 * measure : 0.1 * measure + 0.9 * e;
    m_lastMs = now;
    m_timerStarted = true;

    if (m_speed <= 1.0)
        return 1;
    // Only the result is capped; m_speed may pass 100 and must fall below it again before the
    // multiplier drops.
    if (m_speed >= double(maxMultiplier))
        return maxMultiplier;
    return int(m_speed);
}
