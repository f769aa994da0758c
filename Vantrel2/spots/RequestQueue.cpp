/*
 * Guards a deque with a mutex and wakes a waiting consumer through a condition variable when an
 * item is pushed.
 */
#include "RequestQueue.h"

#include <chrono>

void RequestQueue::push(const QString& text)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_items.push_back(text);
    }
    m_ready.notify_one();
}

bool RequestQueue::tryPop(QString& text, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_ready.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return !m_items.empty(); }))
        return false;
    text = std::move(m_items.front());
    m_items.pop_front();
    return true;
}

// A snapshot: another thread may push right after, so tryPop still checks for itself.
bool RequestQueue::empty() const
{
    return size() == 0;
}

size_t RequestQueue::size() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_items.size();
}
