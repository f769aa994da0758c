#include "HighResTimerWorker.h"

#include <system_error>

namespace {

// The worker whose callback the current thread runs, if any.
thread_local const HighResTimerWorker* t_runningWorker = nullptr;

} // namespace

HighResTimerWorker::~HighResTimerWorker()
{
    stop();
}

void HighResTimerWorker::start(std::function<void()> callback)
{
    if (m_running.exchange(true, std::memory_order_acq_rel))
        return;
    m_callback = std::move(callback);
    m_thread = std::make_unique<std::thread>(&HighResTimerWorker::run, this);
}

void HighResTimerWorker::stop()
{
    if (!m_running.load(std::memory_order_acquire))
        return;
    if (t_runningWorker == this)
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_running.exchange(false, std::memory_order_acq_rel))
            return;
    }
    m_wake.notify_all();
    if (m_thread) {
        m_thread->join();
        m_thread.reset();
    }
}

void HighResTimerWorker::run()
{
    t_runningWorker = this;
    for (;;) {
        std::unique_lock<std::mutex> guard(m_lock);
        if (!m_running.load(std::memory_order_acquire))
            return;
        // No predicate: every return from the wait, whatever woke it, makes exactly one call.
        m_wake.wait(guard);
        m_callback();
    }
}
