#pragma once

#include <QtGlobal>

// The adaptive speed of one tuning path: a smoothed measure of how fast the dial turns, giving
// the multiplier of its detents. It rises slowly toward larger measures and falls ten times
// faster; after 120 ms without events, or after more than five slow events in a row, it starts
// again from 1.
// Time comes from vtr::currentClock().
class AdaptiveSpeed
{
public:
    static constexpr qint64 pauseMs = 120;
    static constexpr int maxMultiplier = 100;

    // The speed class of a turn of 'magnitude' detents: 1, 5, 10, 50, 100, 500 or 1000.
    static int speedClass(int magnitude);

    // One event of measure x (1 is a slow event); returns the multiplier, 1 to 100.
    int multiplier(int x);

    double speed() const { return m_speed; }
    int slowCount() const { return m_slowCount; }

private:
    double m_speed = 1.0;
    qint64 m_lastMs = 0;
    bool m_timerStarted = false;
    int m_slowCount = 0;
};
