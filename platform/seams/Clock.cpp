/*
 * Gives the process one replaceable clock, read through an atomic pointer so that swapping it
 * needs no lock.
 */
#include "Clock.h"

#include <atomic>
#include <chrono>

namespace vtr {

qint64 SystemClock::monotonicMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

namespace {
std::atomic<Clock*> installed{nullptr};
}

Clock& currentClock()
{
    // Built on first use, so callers get a clock even during static initialisation.
    static SystemClock system;
    Clock* c = installed.load(std::memory_order_acquire);
    return c ? *c : system;
}

void setClock(Clock* c)
{
    installed.store(c, std::memory_order_release);
}

} // namespace vtr
