#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace vtr {

// Time source for code with long timers, hold-offs or tick counts. Production reads the system
// clocks; tests install a clock they step by hand.
class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic clock with an arbitrary origin.
    virtual qint64 monotonicMs() const = 0;
    // Wall-clock time.
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock
{
public:
    qint64 monotonicMs() const override;
    QDateTime now() const override;
};

// The process-wide clock (the system clock unless one was installed).
Clock& currentClock();
// Installs 'clock' (not owned); nullptr restores the system clock.
void setClock(Clock* clock);

} // namespace vtr
