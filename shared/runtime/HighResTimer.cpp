#include "HighResTimer.h"

#include <QCoreApplication>

#include <cerrno>
#include <ctime>

namespace {

void addMs(timespec& t, int ms)
{
    t.tv_nsec += static_cast<long>(ms) * 1000000L;
    while (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
}

bool before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

HighResTimer* s_instance = nullptr;

} // namespace

HighResTimer* HighResTimer::instance()
{
    if (!s_instance)
        s_instance = new HighResTimer(QCoreApplication::instance());
    return s_instance;
}

HighResTimer::HighResTimer(QObject* parent)
    : QThread(parent), m_tick([this] { tick(); })
{
}

HighResTimer::~HighResTimer()
{
    stopTicks();
    if (s_instance == this)
        s_instance = nullptr;
}

void HighResTimer::startTicks()
{
    if (m_started)
        return;
    m_interval = 1;
    m_ticking.store(true, std::memory_order_release);
    start(QThread::TimeCriticalPriority);
    m_started = true;
    m_worker.start(m_tick);
}

void HighResTimer::stopTicks()
{
    if (!m_started)
        return;
    m_worker.stop();
    m_ticking.store(false, std::memory_order_release);
    wait();
    m_started = false;
}

void HighResTimer::addCallback(std::function<void()> callback)
{
    SpinLockGuard guard(m_callbackLock);
    m_callbacks.push_back(std::move(callback));
}

// The tick source: absolute deadlines on the monotonic clock, so the rate stays at one tick per
// interval without drift. A deadline that is already a whole interval past (the thread was held
// off) is not made up: the schedule restarts from now.
void HighResTimer::run()
{
    const int interval = m_interval;
    timespec next {};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (m_ticking.load(std::memory_order_acquire)) {
        addMs(next, interval);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        m_worker.wake();

        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        timespec late = next;
        addMs(late, interval);
        if (before(late, now))
            next = now;
    }
}

void HighResTimer::tick()
{
    SpinLockGuard guard(m_callbackLock);
    for (const auto& callback : m_callbacks)
        callback();
}
