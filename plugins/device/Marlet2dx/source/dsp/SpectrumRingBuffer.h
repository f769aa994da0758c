#pragma once

#include "DspTypes.h"
#include "SpinLockGuard.h"

#include <atomic>
#include <vector>

// The last 'capacity' samples pushed into a spectrum, read out whole, oldest first, once the ring
// has been filled. Pushes and reads may come from different threads.
class SpectrumRingBuffer
{
public:
    explicit SpectrumRingBuffer(int capacity = 16384);

    // Rounds n up to a power of two (1 .. 2^30) and empties the ring; nothing when n is the
    // current capacity.
    void setCapacity(int n);
    int capacity() const { return m_capacity; }

    // Appends n samples, overwriting the oldest. Of a block longer than the ring only the newest
    // capacity samples are kept.
    void write(const Korvane::complex<double>* src, unsigned n);

    // Copies the whole ring, oldest sample first, and clears the full flag; false (nothing
    // copied) unless n is the capacity and the ring has filled since the last read.
    bool readAll(Korvane::complex<double>* dst, unsigned n);
    // The same, converted to floats (saturated to the float range) on the way out.
    bool readAll(Korvane::complex<float>* dst, unsigned n);

    // Empties the ring (count 0, write index 0, not full).
    void clear();

    int count() const { return m_count.load(std::memory_order_relaxed); }
    bool full() const { return m_full.load(std::memory_order_relaxed); }

private:
    // The whole ring in its two runs, oldest first, under the lock: copy(from, offset, count).
    template <typename Copy>
    bool readWhole(unsigned n, Copy&& copy);

    int m_capacity = 0;
    int m_writeIndex = 0;
    int m_mask = 0;
    std::atomic<bool> m_full{false};
    std::atomic<int> m_count{0};
    std::vector<Korvane::complex<double>> m_storage;
    mutable SpinLockFlag m_lock{0};
};
