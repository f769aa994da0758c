#pragma once

#include "WorkerPool.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace streamtest {

// A pool of one worker whose worker can be held by a blocking task, so posted conversions wait
// until the test releases it.
class HeldPool
{
public:
    explicit HeldPool(std::size_t queueSize = 64)
        : pool(1, queueSize)
    {
    }

    ~HeldPool() { release(); }

    // Occupies the worker until release(); returns once the blocking task runs.
    void hold()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_held = true;
            m_running = false;
        }
        pool.tryPost([this] {
            std::unique_lock<std::mutex> guard(m_mutex);
            m_running = true;
            m_changed.notify_all();
            m_changed.wait(guard, [this] { return !m_held; });
        });
        std::unique_lock<std::mutex> guard(m_mutex);
        m_changed.wait(guard, [this] { return m_running; });
    }

    void release()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }

    // Runs a marker task and waits for it: every task queued before it has run.
    bool drain()
    {
        std::mutex m;
        std::condition_variable done;
        bool ran = false;
        // A full queue takes the marker once the worker has made room.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pool.tryPost([&] {
            std::lock_guard<std::mutex> guard(m);
            ran = true;
            done.notify_all();
        })) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        std::unique_lock<std::mutex> guard(m);
        return done.wait_for(guard, std::chrono::seconds(10), [&] { return ran; });
    }

    WorkerPool pool;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_running = false;
};

} // namespace streamtest
