#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// Re-entrant spin lock: a lock word taken by atomic exchange, the owning thread and a recursion
// count. The owner may lock again; each lock needs its unlock, and the last one frees the word.
// A waiter gives up its time slice once every 65536 failed attempts.
class RecursiveSpinLock
{
public:
    RecursiveSpinLock() = default;
    RecursiveSpinLock(const RecursiveSpinLock&) = delete;
    RecursiveSpinLock& operator=(const RecursiveSpinLock&) = delete;

    void lock() noexcept
    {
        const std::thread::id self = std::this_thread::get_id();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_count;
            return;
        }
        for (std::uint32_t failed = 1; m_word.exchange(1, std::memory_order_acquire) != 0; ++failed) {
            if ((failed & 0xFFFFu) == 0)
                std::this_thread::yield();
        }
        m_owner.store(self, std::memory_order_relaxed);
        m_count = 1;
    }

    bool try_lock() noexcept
    {
        const std::thread::id self = std::this_thread::get_id();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_count;
            return true;
        }
        if (m_word.exchange(1, std::memory_order_acquire) != 0)
            return false;
        m_owner.store(self, std::memory_order_relaxed);
        m_count = 1;
        return true;
    }

    // Only the owning thread may call it.
    void unlock() noexcept
    {
        if (--m_count != 0)
            return;
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
        m_word.store(0, std::memory_order_release);
    }

    // The recursion count of the calling owner; 0 when the calling thread does not hold the lock.
    std::uint32_t depth() const noexcept
    {
        return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id() ? m_count : 0;
    }

private:
    std::atomic<std::uint32_t> m_word{0};
    std::atomic<std::thread::id> m_owner{};
    std::uint32_t m_count = 0;
};

// Holds a RecursiveSpinLock for a scope.
class RecursiveSpinLocker
{
public:
    explicit RecursiveSpinLocker(RecursiveSpinLock& lock) noexcept : m_lock(lock) { m_lock.lock(); }
    ~RecursiveSpinLocker() { m_lock.unlock(); }
    RecursiveSpinLocker(const RecursiveSpinLocker&) = delete;
    RecursiveSpinLocker& operator=(const RecursiveSpinLocker&) = delete;

private:
    RecursiveSpinLock& m_lock;
};
