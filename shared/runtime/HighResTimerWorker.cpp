#include "HighResTimerWorker.h"

#include <system_error>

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
    if (m_thread && m_thread->get_id() == std::this_thread::get_id())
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
    for (;;) {
        std::unique_lock<std::mutex> guard(m_lock);
        if (!m_running.load(std::memory_order_acquire))
            return;
        // No predicate: every return from the wait, whatever woke it, makes exactly one call.
        m_wake.wait(guard);
        m_callback();
    }
}
