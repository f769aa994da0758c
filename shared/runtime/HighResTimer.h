#pragma once

#include "SpinLockGuard.h"

#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// Steady 1 ms tick outside the GUI thread. The timer's own thread (time-critical priority) sleeps
// to each deadline and calls every registered callback in registration order under the callback
// lock: one wake-up per tick. Ticks that pass while the callbacks run are dropped, not made up.
// While no callback needs ticks the thread sleeps without a deadline until a callback is added or
// wake() is called; the schedule then restarts from that moment. Plug-ins compile this class too
// and call its operations on the program's object.
class HighResTimer : public QThread
{
    Q_OBJECT

public:
    // The process-wide timer, created on first use with the application object as parent. Call it
    // first on the GUI thread; the accessor takes no lock.
    static HighResTimer* instance();

    explicit HighResTimer(QObject* parent = nullptr);
    ~HighResTimer() override;

    // Starts the tick thread; does nothing when already started.
    void startTicks();
    // Ends the tick thread and waits for it; does nothing when not started. No callback runs after
    // it returns. Throws std::system_error (resource_deadlock_would_occur) when called from a
    // callback, changing nothing.
    void stopTicks();
    bool isStarted() const { return m_started; }

    // Identifies one registration; 0 is never handed out.
    using CallbackId = quint64;

    // Appends a callback; it runs on the tick thread after every tick from then on, until
    // removeCallback() with the returned handle. Safe from any thread, a running callback
    // included. Must not be empty.
    CallbackId addCallback(std::function<void()> callback);

    // Appends a callback that tells after each call whether it needs further ticks. When no
    // callback does, the ticks stop until wake() or another registration: a client whose work
    // arrives from elsewhere calls wake() after making it visible to its callback.
    CallbackId addOnDemandCallback(std::function<bool()> callback);

    // Starts the ticks again if they stopped for want of a client. Safe from any thread, a
    // callback included; never blocks (at most one system call).
    void wake();

    // Ticks run since construction (callbacks called or not), for tests.
    quint64 ticksRun() const { return m_ticksRun.load(std::memory_order_relaxed); }

    // Ends a registration: once this returns, the callback is not called again (a call already
    // running on another thread has finished). Safe from any thread, also from inside a callback
    // (the running call itself completes). An unknown or already removed handle is ignored.
    void removeCallback(CallbackId id);

protected:
    void run() override;

private:
    // Runs the callbacks; true when one of them needs another tick.
    bool tick();
    bool insideTick() const;
    CallbackId add(std::function<bool()> callback);
    // Sleeps until wake() or stopTicks().
    void park();

    bool m_started = false;
    int m_interval = 1;
    std::atomic<bool> m_ticking{false};
    struct Entry
    {
        CallbackId id;
        std::function<bool()> callback;
        bool removed;
    };

    std::vector<Entry> m_callbacks;
    std::vector<Entry> m_added; // registered from inside a tick; joins after it
    bool m_removedInTick = false;
    std::atomic<std::thread::id> m_tickThread{}; // the tick thread, while it walks the callbacks
    std::atomic<CallbackId> m_lastId{0};
    std::atomic<quint64> m_ticksRun{0};
    // 1 once a wake-up is asked for; the tick thread clears it before each walk and waits on it.
    std::atomic<std::uint32_t> m_wakeWord{0};
    SpinLockFlag m_callbackLock{0};
};
