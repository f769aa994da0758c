#pragma once

#include "SpinLockGuard.h"

#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace kv::velkor2 {

// A ring of exactly 'capacity' stereo samples under a spin lock. Blocks move whole or not at
// all: a write that does not fit or a read of more than is held (or an empty block) does nothing
// and answers false. Sized at construction; nothing allocates afterwards.
class SampleRing
{
public:
    using sample = std::complex<float>;
    static_assert(std::is_trivially_copyable_v<sample>, "samples are copied as bytes");

    explicit SampleRing(std::size_t capacity) : m_data(capacity), m_free(capacity) {}
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    // Frame: any two-float stereo frame (left, right), such as the audio hub's.
    template <typename Frame>
    bool write(const Frame* frames, std::size_t n)
    {
        static_assert(isFrame<Frame>, "a frame is two floats");
        SpinLockGuard guard(m_lock);
        if (n == 0 || n > m_free)
            return false;
        const std::size_t first = std::min(n, m_data.size() - m_write);
        std::memcpy(static_cast<void*>(&m_data[m_write]), frames, first * sizeof(sample));
        std::memcpy(static_cast<void*>(m_data.data()), frames + first, (n - first) * sizeof(sample));
        m_write = (m_write + n) % m_data.size();
        m_fill += n;
        m_free -= n;
        return true;
    }

    template <typename Frame>
    bool read(Frame* frames, std::size_t n)
    {
        static_assert(isFrame<Frame>, "a frame is two floats");
        SpinLockGuard guard(m_lock);
        if (n == 0 || n > m_fill)
            return false;
        const std::size_t first = std::min(n, m_data.size() - m_read);
        std::memcpy(static_cast<void*>(frames), &m_data[m_read], first * sizeof(sample));
        std::memcpy(static_cast<void*>(frames + first), m_data.data(), (n - first) * sizeof(sample));
        m_read = (m_read + n) % m_data.size();
        m_fill -= n;
        m_free += n;
        return true;
    }

    void reset()
    {
        SpinLockGuard guard(m_lock);
        m_read = m_write = m_fill = 0;
        m_free = m_data.size();
    }

    std::size_t capacity() const { return m_data.size(); }
    std::size_t fill() const
    {
        SpinLockGuard guard(m_lock);
        return m_fill;
    }
    std::size_t free() const
    {
        SpinLockGuard guard(m_lock);
        return m_free;
    }

private:
    template <typename Frame>
    static constexpr bool isFrame =
        sizeof(Frame) == sizeof(sample) && std::is_trivially_copyable_v<Frame>;

    std::vector<sample> m_data;
    std::size_t m_read = 0;
    std::size_t m_write = 0;
    std::size_t m_fill = 0;
    std::size_t m_free;
    mutable SpinLockFlag m_lock{0};
};

} // namespace kv::velkor2
