#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The thread on which the high-resolution timer's tick callback runs. Each wake() releases one
// call of the callback; a wake() that comes while the callback runs is lost, so a slow callback
// drops ticks instead of queueing them. Standard library only.
class HighResTimerWorker
{
public:
    HighResTimerWorker() = default;
    ~HighResTimerWorker();

    HighResTimerWorker(const HighResTimerWorker&) = delete;
    HighResTimerWorker& operator=(const HighResTimerWorker&) = delete;

    // Starts the worker thread with 'callback'. Ignored (the callback is dropped) while running.
    // Throws std::system_error when the thread cannot be created; the worker then counts as
    // running until stop().
    void start(std::function<void()> callback);

    // Releases one call of the callback when the worker is waiting. Never locks or blocks.
    void wake() noexcept { m_wake.notify_one(); }

    // Ends the worker and joins its thread; no callback runs after it returns. Ignored when not
    // running. Throws std::system_error (resource_deadlock_would_occur) when called from the
    // callback itself, changing nothing.
    void stop();

    bool isRunning() const noexcept { return m_running.load(std::memory_order_acquire); }

private:
    void run();

    std::condition_variable m_wake;
    std::atomic<bool> m_running{false};
    std::function<void()> m_callback;
    std::unique_ptr<std::thread> m_thread;
    std::mutex m_lock;
};
