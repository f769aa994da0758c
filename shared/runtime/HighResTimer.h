#pragma once

#include "HighResTimerWorker.h"
#include "SpinLockGuard.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <vector>

// Steady 1 ms tick outside the GUI thread. The timer's own thread (time-critical priority) only
// wakes the embedded worker; the worker calls every registered callback in registration order
// under the callback lock. Ticks that come while the callbacks run are dropped, not queued.
// Plug-ins compile this class too and call addCallback() on the program's object.
class HighResTimer : public QThread
{
    Q_OBJECT

public:
    // The process-wide timer, created on first use with the application object as parent. Call it
    // first on the GUI thread; the accessor takes no lock.
    static HighResTimer* instance();

    explicit HighResTimer(QObject* parent = nullptr);
    ~HighResTimer() override;

    // Starts the tick thread and the worker; does nothing when already started.
    void startTicks();
    // Stops the worker, then ends the tick thread and waits for it; does nothing when not started.
    // No callback runs after it returns.
    void stopTicks();
    bool isStarted() const { return m_started; }

    // Appends a callback; it runs on the worker thread after every tick from then on and cannot be
    // removed, so what it refers to must outlive the ticks. Safe from any thread. Must not be empty.
    void addCallback(std::function<void()> callback);

protected:
    void run() override;

private:
    void tick();

    bool m_started = false;
    int m_interval = 1;
    std::atomic<bool> m_ticking{false};
    std::vector<std::function<void()>> m_callbacks;
    SpinLockFlag m_callbackLock{0};
    std::function<void()> m_tick;
    HighResTimerWorker m_worker;
};
