#pragma once

#include "Clock.h"

#include <atomic>

namespace vtr::test {

// A clock that moves only when the test says so. Install with vtr::setClock(&clock).
class ManualClock : public Clock
{
public:
    explicit ManualClock(qint64 startMs = 1000000,
                         QDateTime startTime = QDateTime(QDate(2026, 1, 1), QTime(12, 0)))
        : m_ms(startMs), m_start(startTime), m_origin(startMs)
    {
    }
    qint64 monotonicMs() const override { return m_ms.load(); }
    QDateTime now() const override { return m_start.addMSecs(m_ms.load() - m_origin); }
    void advance(qint64 ms) { m_ms += ms; }

private:
    std::atomic<qint64> m_ms;
    QDateTime m_start;
    qint64 m_origin;
};

// Installs a clock for the scope of a test and restores the system clock after it.
class ScopedClock
{
public:
    explicit ScopedClock(Clock* c) { setClock(c); }
    ~ScopedClock() { setClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace vtr::test
