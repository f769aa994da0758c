#pragma once

#include "SpinLockGuard.h"

#include <algorithm>
#include <atomic>
#include <vector>

// Spin-locked power-of-two ring that moves whole blocks or nothing, for one writer thread and one
// reader thread. The readable and free counts are atomic and may be polled without the lock.
// An optional below-threshold flag tells a consumer when the fill has dropped.
template <typename T>
class CircularBuffer {
public:
    explicit CircularBuffer(int capacity = 4096) { resize(capacity); }

    // Capacity rounded up to a power of two (at least 1); empties the ring.
    void resize(int capacity)
    {
        int c = 1;
        while (c < capacity)
            c <<= 1;
        SpinLockGuard guard(m_lock);
        m_data.assign(std::size_t(c), T{});
        m_capacity = c;
        m_mask = c - 1;
        m_readIndex = m_writeIndex = 0;
        m_readable.store(0);
        m_free.store(c);
        m_below.store(true);
    }

    bool read(T* destination, int n)
    {
        if (n < 1 || !destination || m_readable.load(std::memory_order_acquire) < n)
            return false;
        SpinLockGuard guard(m_lock);
        if (m_readable.load(std::memory_order_relaxed) < n)
            return false;
        m_free.fetch_add(n);
        const int left = m_readable.fetch_sub(n) - n;
        copyOut(destination, n);
        m_readIndex = (m_readIndex + n) & m_mask;
        if (m_check.load())
            m_below.store(left <= m_readThreshold);
        return true;
    }

    // Moves everything readable into 'destination' (resized to the count, oldest first) and
    // returns the count; the below-threshold flag follows the fill as after read().
    int readAll(std::vector<T>& destination)
    {
        SpinLockGuard guard(m_lock);
        const int n = m_readable.load(std::memory_order_relaxed);
        destination.resize(std::size_t(n));
        if (n == 0)
            return 0;
        m_free.fetch_add(n);
        m_readable.fetch_sub(n);
        copyOut(destination.data(), n);
        m_readIndex = (m_readIndex + n) & m_mask;
        if (m_check.load())
            m_below.store(0 <= m_readThreshold);
        return n;
    }

    // Drops the whole block when it does not fit.
    void write(const T* source, int n)
    {
        if (n <= 0 || !source || m_free.load(std::memory_order_acquire) < n)
            return;
        SpinLockGuard guard(m_lock);
        if (m_free.load(std::memory_order_relaxed) < n)
            return;
        const int fill = m_readable.fetch_add(n) + n;
        m_free.fetch_sub(n);
        copyIn(source, n);
        m_writeIndex = (m_writeIndex + n) & m_mask;
        if (m_check.load()) {
            if (m_below.load() && fill <= m_writeThreshold)
                return;
            m_below.store(false);
            if (m_autoDisable)
                m_check.store(false);
        }
    }

    bool write(const std::vector<T>& block)
    {
        const int n = int(block.size());
        if (n == 0 || m_free.load(std::memory_order_acquire) < n)
            return false;
        SpinLockGuard guard(m_lock);
        if (m_free.load(std::memory_order_relaxed) < n)
            return false;
        const int fill = m_readable.fetch_add(n) + n;
        m_free.fetch_sub(n);
        copyIn(block.data(), n);
        m_writeIndex = (m_writeIndex + n) & m_mask;
        if (m_check.load()) {
            m_below.store(fill <= m_writeThreshold);
            if (fill > m_writeThreshold && m_autoDisable)
                m_check.store(false);
        }
        return true;
    }

    // Empties the ring and sets the below-threshold flag; returns the free count before.
    int clear()
    {
        SpinLockGuard guard(m_lock);
        const int before = m_free.load();
        m_readable.store(0);
        m_free.store(m_capacity);
        m_readIndex = m_writeIndex = 0;
        m_below.store(true);
        return before;
    }

    int readable() const { return m_readable.load(std::memory_order_acquire); }
    int free() const { return m_free.load(std::memory_order_acquire); }
    int capacity() const { return m_capacity; }

    bool belowThreshold() const { return m_below.load(); }
    bool thresholdCheck() const { return m_check.load(); }
    void setThresholdCheck(bool on) { m_check.store(on); }
    void setAutoDisable(bool on) { m_autoDisable = on; }
    void setReadThreshold(int n) { m_readThreshold = n; }
    void setWriteThreshold(int n) { m_writeThreshold = n; }

private:
    void copyIn(const T* src, int n)
    {
        const int first = std::min(n, m_capacity - m_writeIndex);
        std::copy(src, src + first, m_data.begin() + m_writeIndex);
        std::copy(src + first, src + n, m_data.begin());
    }
    void copyOut(T* dst, int n) const
    {
        const int first = std::min(n, m_capacity - m_readIndex);
        std::copy(m_data.begin() + m_readIndex, m_data.begin() + m_readIndex + first, dst);
        std::copy(m_data.begin(), m_data.begin() + (n - first), dst + first);
    }

    bool m_autoDisable = false;
    std::atomic<bool> m_below{true};
    std::atomic<bool> m_check{false};
    int m_writeThreshold = 0;
    int m_readThreshold = 0;
    int m_capacity = 0;
    int m_mask = 0;
    int m_readIndex = 0;
    int m_writeIndex = 0;
    std::atomic<int> m_readable{0};
    std::atomic<int> m_free{0};
    std::vector<T> m_data;
    SpinLockFlag m_lock{0};
};
