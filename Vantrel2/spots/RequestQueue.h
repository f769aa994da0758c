#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>

// Texts handed from one producer thread to one consumer thread.
class RequestQueue
{
public:
    void push(const QString& text);
    // Waits up to 'timeoutMs' for an item; true when one was moved into 'text'.
    bool tryPop(QString& text, int timeoutMs);
    bool empty() const;
    size_t size() const;

private:
    std::deque<QString> m_items;
    mutable std::mutex m_lock;
    std::condition_variable m_ready;
};
