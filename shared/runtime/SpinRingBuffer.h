#pragma once

#include "SpinLockGuard.h"

#include <complex>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

// Fixed-capacity ring of plain elements (16-byte complex samples by default) whose every operation
// runs under the ring's own spin lock. Blocks move whole or not at all: a write that does not fit
// and a read of more than is readable return false and leave the ring unchanged. A new ring has
// capacity 0 and refuses everything until it is resized.
template <typename T = std::complex<double>>
class SpinRingBuffer
{
    static_assert(std::is_trivially_copyable_v<T>, "ring elements are copied as raw bytes");

public:
    using value_type = T;

    SpinRingBuffer() = default;
    SpinRingBuffer(const SpinRingBuffer&) = delete;
    SpinRingBuffer& operator=(const SpinRingBuffer&) = delete;

    // When 'size' differs from the capacity, re-creates the storage at 'size' rounded up to a
    // power of two (0 stays 0, at most 2^30) and empties the ring; otherwise does nothing. The
    // comparison is with the requested size, so asking for 5000 twice empties the ring twice.
    void resize(int size)
    {
        {
            SpinLockGuard guard(m_lock);
            if (size == m_capacity)
                return;
        }
        const std::int32_t capacity = roundUpToPowerOfTwo(size);
        std::vector<T> storage(static_cast<std::size_t>(capacity));
        {
            SpinLockGuard guard(m_lock);
            m_readable = 0;
            m_free = capacity;
            m_readPos = 0;
            m_writePos = 0;
            m_capacity = capacity;
            m_mask = static_cast<std::uint32_t>(capacity) - 1u;
            m_storage.swap(storage);
        }
        // The old storage is freed here, outside the lock.
    }

    // Empties the ring; returns the capacity.
    std::uint32_t clear()
    {
        SpinLockGuard guard(m_lock);
        m_readable = 0;
        m_readPos = 0;
        m_writePos = 0;
        m_free = m_capacity;
        return static_cast<std::uint32_t>(m_capacity);
    }

    std::uint32_t readAvailable() const
    {
        SpinLockGuard guard(m_lock);
        return static_cast<std::uint32_t>(m_readable);
    }

    std::uint32_t capacity() const
    {
        SpinLockGuard guard(m_lock);
        return static_cast<std::uint32_t>(m_capacity);
    }

    // Copies exactly 'count' elements out, oldest first, or nothing.
    bool read(T* destination, unsigned count)
    {
        SpinLockGuard guard(m_lock);
        if (count == 0 || count > static_cast<unsigned>(m_readable))
            return false;
        m_readable -= static_cast<std::int32_t>(count);
        m_free += static_cast<std::int32_t>(count);
        const unsigned tail = static_cast<unsigned>(m_capacity) - m_readPos;
        if (count <= tail) {
            copy(destination, m_storage.data() + m_readPos, count);
        } else {
            copy(destination, m_storage.data() + m_readPos, tail);
            copy(destination + tail, m_storage.data(), count - tail);
        }
        m_readPos = (m_readPos + count) & m_mask;
        return true;
    }

    // Hands exactly 'count' elements, oldest first, to 'consume' as one or two contiguous runs
    // (pointer, length) under the lock, then drops them; or does nothing. Saves the copy when the
    // reader converts the elements anyway; 'consume' must be short and must not touch the ring.
    template <typename Consume>
    bool readWith(unsigned count, Consume&& consume)
    {
        SpinLockGuard guard(m_lock);
        if (count == 0 || count > static_cast<unsigned>(m_readable))
            return false;
        m_readable -= static_cast<std::int32_t>(count);
        m_free += static_cast<std::int32_t>(count);
        const unsigned tail = static_cast<unsigned>(m_capacity) - m_readPos;
        if (count <= tail) {
            consume(m_storage.data() + m_readPos, count);
        } else {
            consume(m_storage.data() + m_readPos, tail);
            consume(m_storage.data(), count - tail);
        }
        m_readPos = (m_readPos + count) & m_mask;
        return true;
    }

    // Fills the whole vector, or leaves it untouched.
    bool readInto(std::vector<T>& destination)
    {
        return read(destination.data(), static_cast<unsigned>(destination.size()));
    }

    // Copies exactly 'count' elements in, or nothing.
    bool write(const T* source, unsigned count)
    {
        SpinLockGuard guard(m_lock);
        return writeLocked(source, count);
    }

    // The whole vector or nothing; a successful write advances the running total.
    bool write(const std::vector<T>& source)
    {
        SpinLockGuard guard(m_lock);
        const unsigned count = static_cast<unsigned>(source.size());
        if (!writeLocked(source.data(), count))
            return false;
        m_total += count;
        return true;
    }

    // Elements moved in by whole-vector writes since construction.
    std::uint64_t totalWritten() const
    {
        SpinLockGuard guard(m_lock);
        return m_total;
    }

private:
    bool writeLocked(const T* source, unsigned count)
    {
        if (count == 0 || count > static_cast<unsigned>(m_free))
            return false;
        m_readable += static_cast<std::int32_t>(count);
        m_free -= static_cast<std::int32_t>(count);
        const unsigned tail = static_cast<unsigned>(m_capacity) - m_writePos;
        if (count <= tail) {
            copy(m_storage.data() + m_writePos, source, count);
        } else {
            copy(m_storage.data() + m_writePos, source, tail);
            copy(m_storage.data(), source + tail, count - tail);
        }
        m_writePos = (m_writePos + count) & m_mask;
        return true;
    }

    static std::int32_t roundUpToPowerOfTwo(int size)
    {
        if (size <= 0)
            return 0;
        std::uint32_t v = static_cast<std::uint32_t>(size) - 1u;
        v |= v >> 1;
        v |= v >> 2;
        v |= v >> 4;
        v |= v >> 8;
        v |= v >> 16;
        ++v;
        return v > (1u << 30) ? (1 << 30) : static_cast<std::int32_t>(v);
    }

    static void copy(T* to, const T* from, unsigned count)
    {
        std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(T));
    }

    std::int32_t m_capacity = 0;
    std::uint32_t m_readPos = 0;
    std::uint32_t m_writePos = 0;
    std::uint32_t m_mask = ~std::uint32_t(0);
    std::int32_t m_readable = 0;
    std::int32_t m_free = 0;
    std::vector<T> m_storage;
    std::uint64_t m_total = 0;
    mutable SpinLockFlag m_lock{0};
};
