#include "HighResTimer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <iterator>
#include <system_error>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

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
    : QThread(parent)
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
}

void HighResTimer::stopTicks()
{
    if (!m_started)
        return;
    if (QThread::currentThread() == this)
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    m_ticking.store(false, std::memory_order_seq_cst);
    wake();
    wait();
    m_started = false;
}

HighResTimer::CallbackId HighResTimer::addCallback(std::function<void()> callback)
{
    return add([callback = std::move(callback)] {
        callback();
        return true;
    });
}

HighResTimer::CallbackId HighResTimer::addOnDemandCallback(std::function<bool()> callback)
{
    return add(std::move(callback));
}

void HighResTimer::wake()
{
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t)
                      && std::atomic<std::uint32_t>::is_always_lock_free,
                  "the wake word is waited on as a plain 32-bit futex");
    if (m_wakeWord.exchange(1, std::memory_order_seq_cst) == 0)
        syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&m_wakeWord), FUTEX_WAKE_PRIVATE, 1, nullptr,
                nullptr, 0);
}

void HighResTimer::park()
{
    while (m_ticking.load(std::memory_order_seq_cst) && m_wakeWord.load(std::memory_order_seq_cst) == 0)
        syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&m_wakeWord), FUTEX_WAIT_PRIVATE, 0, nullptr,
                nullptr, 0);
}

HighResTimer::CallbackId HighResTimer::add(std::function<bool()> callback)
{
    const CallbackId id = m_lastId.fetch_add(1, std::memory_order_relaxed) + 1;
    if (insideTick()) {
        // The tick thread holds the lock and walks the list: park the entry until the walk ends.
        m_added.push_back({id, std::move(callback), false});
        return id;
    }
    {
        SpinLockGuard guard(m_callbackLock);
        m_callbacks.push_back({id, std::move(callback), false});
    }
    wake();
    return id;
}

// A member, not a thread-local: a plug-in runs its own copy of this code on the program's timer.
bool HighResTimer::insideTick() const
{
    return m_tickThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void HighResTimer::removeCallback(CallbackId id)
{
    const auto matches = [id](const Entry& e) { return e.id == id; };
    if (insideTick()) {
        // Called from a callback: the lock is ours already. Mark it; the walk skips marked
        // entries and drops them when it ends.
        for (auto* list : {&m_callbacks, &m_added}) {
            const auto it = std::find_if(list->begin(), list->end(), matches);
            if (it != list->end()) {
                it->removed = true;
                m_removedInTick = true;
            }
        }
        return;
    }
    // Taking the lock waits for a running walk, so no call is under way once we return.
    SpinLockGuard guard(m_callbackLock);
    const auto it = std::find_if(m_callbacks.begin(), m_callbacks.end(), matches);
    if (it != m_callbacks.end())
        m_callbacks.erase(it);
}

// The tick source: absolute deadlines on the monotonic clock, so the rate stays at one tick per
// interval without drift. A deadline that is already a whole interval past (the thread was held
// off, or the callbacks took longer than a tick) is not made up: the schedule restarts from now.
// The callbacks run here, right after the wake-up: handing them to another thread would add a
// second wake-up, and its delay, to every tick. The wake word is cleared before the walk, so a
// wake() that comes after a callback looked for work and found none keeps the thread awake.
void HighResTimer::run()
{
    const int interval = m_interval;
    timespec next {};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (m_ticking.load(std::memory_order_acquire)) {
        addMs(next, interval);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        if (!m_ticking.load(std::memory_order_acquire))
            break;
        m_wakeWord.store(0, std::memory_order_seq_cst);
        const bool wanted = tick();
        m_ticksRun.fetch_add(1, std::memory_order_relaxed);

        timespec now {};
        if (!wanted) {
            park();
            clock_gettime(CLOCK_MONOTONIC, &next);
            continue;
        }
        clock_gettime(CLOCK_MONOTONIC, &now);
        timespec late = next;
        addMs(late, interval);
        if (before(late, now))
            next = now;
    }
}

bool HighResTimer::tick()
{
    SpinLockGuard guard(m_callbackLock);
    m_tickThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    bool wanted = false;
    // By index: entries are only marked, never moved, while the walk runs.
    for (std::size_t i = 0; i < m_callbacks.size(); ++i)
        if (!m_callbacks[i].removed && m_callbacks[i].callback())
            wanted = true;
    m_tickThread.store(std::thread::id(), std::memory_order_relaxed);

    if (m_removedInTick) {
        m_removedInTick = false;
        const auto removed = [](const Entry& e) { return e.removed; };
        m_callbacks.erase(std::remove_if(m_callbacks.begin(), m_callbacks.end(), removed),
            m_callbacks.end());
        m_added.erase(std::remove_if(m_added.begin(), m_added.end(), removed), m_added.end());
    }
    if (!m_added.empty()) {
        std::move(m_added.begin(), m_added.end(), std::back_inserter(m_callbacks));
        m_added.clear();
        wanted = true; // the new ones have not been asked yet
    }
    return wanted;
}
