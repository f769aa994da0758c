#pragma once

#include <atomic>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Lock word of a spin lock: 0 free, 1 held. It lives in the object it protects.
using SpinLockFlag = std::atomic<int>;

// Scoped spin lock over a lock word. Not recursive: taking a lock the thread already holds spins
// for ever. A waiter gives up its time slice after every 100 failed attempts: a lock held for a
// copy is had by spinning, without a trip through the scheduler.
class SpinLockGuard
{
public:
    explicit SpinLockGuard(SpinLockFlag* flag) : m_flag(flag) { lock(*m_flag); }
    explicit SpinLockGuard(SpinLockFlag& flag) : SpinLockGuard(&flag) {}
    ~SpinLockGuard() { unlock(*m_flag); }

    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

    static void lock(SpinLockFlag& flag) noexcept
    {
        if (flag.exchange(1, std::memory_order_acquire) == 0)
            return;
        for (unsigned failed = 0;; ++failed) {
            if (failed % 100 == 99)
                std::this_thread::yield();
            else
                relax();
            // Wait on a plain read so the cache line is not bounced by writes while held.
            if (flag.load(std::memory_order_relaxed) == 0
                && flag.exchange(1, std::memory_order_acquire) == 0)
                return;
        }
    }

    static void unlock(SpinLockFlag& flag) noexcept { flag.store(0, std::memory_order_release); }

private:
    static void relax() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }

    SpinLockFlag* m_flag;
};
