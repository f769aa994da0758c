/*
 * Keeps the newest samples of a stream in a power-of-two ring and hands them out as one block in
 * time order. Writers advance a masked index and raise the full flag once the ring holds a
 * capacity's worth; a read succeeds only with that flag set, and lowers it. Writes, reads,
 * clearing and the storage swap run under one spin lock, so a reader never sees half a block.
 */
#include "SpectrumRingBuffer.h"

#include "DspVector.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxCapacity = 1 << 30;

// Values below 1 give 1. The second condition stops the shift at 2^30, before it could overflow an
// int.
int roundUpToPowerOfTwo(int n)
{
    int capacity = 1;
    while (capacity < n && capacity < kMaxCapacity)
        capacity <<= 1;
    return capacity;
}

} // namespace

SpectrumRingBuffer::SpectrumRingBuffer(int capacity)
{
    setCapacity(capacity);
}

void SpectrumRingBuffer::setCapacity(int n)
{
    // The storage test lets the constructor allocate even when asked for 0, the initial
    // m_capacity. The comparison is with the rounded value: asking for 1000 twice builds and
    // empties a 1024 ring twice.
    if (n == m_capacity && !m_storage.empty())
        return;
    const int capacity = roundUpToPowerOfTwo(n);
    // Allocated outside the lock, swapped in under it, freed after it.
    std::vector<Korvane::complex<double>> storage(static_cast<std::size_t>(capacity),
                                                  Korvane::complex<double>{0.0, 0.0});
    {
        SpinLockGuard guard(m_lock);
        m_storage.swap(storage);
        m_capacity = capacity;
        m_mask = capacity - 1;
        // The write index belongs to the old storage: start over so it stays inside the new one.
        m_writeIndex = 0;
        m_count.store(0, std::memory_order_relaxed);
        m_full.store(false, std::memory_order_relaxed);
    }
}

void SpectrumRingBuffer::write(const Korvane::complex<double>* src, unsigned n)
{
    if (!src || n == 0)
        return;
    SpinLockGuard guard(m_lock);
    const unsigned capacity = static_cast<unsigned>(m_capacity);
    // Only the newest capacity samples of a long block can stay; they land where a sample-by-sample
    // write would have put them.
    const unsigned skipped = n > capacity ? n - capacity : 0;
    const unsigned kept = n - skipped;
    // With capacity 8, write index 3 and n = 10, two samples are skipped and start is 5; three
    // samples fill slots 5 to 7, five go to slots 0 to 4, and the index ends at 5.
    const unsigned start = (static_cast<unsigned>(m_writeIndex) + skipped) & static_cast<unsigned>(m_mask);
    const unsigned first = std::min(kept, capacity - start);
    Korvane::complex<double>* storage = m_storage.data();
    std::memcpy(storage + start, src + skipped, first * sizeof(*src));
    if (kept > first)
        std::memcpy(storage, src + skipped + first, (kept - first) * sizeof(*src));
    m_writeIndex = static_cast<int>((start + kept) & static_cast<unsigned>(m_mask));
    const unsigned count = std::min<unsigned>(static_cast<unsigned>(m_count.load(std::memory_order_relaxed)) + kept,
                                              capacity);
    m_count.store(static_cast<int>(count), std::memory_order_relaxed);
    m_full.store(count == capacity, std::memory_order_relaxed);
}

template <typename Copy>
bool SpectrumRingBuffer::readWhole(unsigned n, Copy&& copy)
{
    SpinLockGuard guard(m_lock);
    if (n != static_cast<unsigned>(m_capacity) || !m_full.load(std::memory_order_relaxed))
        return false;
    // m_count stays at the capacity, so the next non-empty write raises the flag again and
    // successive reads can overlap.
    m_full.store(false, std::memory_order_relaxed);
    const Korvane::complex<double>* storage = m_storage.data();
    // In a full ring the write index points at the oldest sample. With capacity 8 and index 3,
    // slots 3 to 7 go to offsets 0 to 4 and slots 0 to 2 to offsets 5 to 7.
    const int older = m_capacity - m_writeIndex;
    copy(storage + m_writeIndex, 0, older);
    if (m_writeIndex > 0)
        copy(storage, older, m_writeIndex);
    return true;
}

// A null dst is turned down before readWhole runs, so the full flag survives.
bool SpectrumRingBuffer::readAll(Korvane::complex<double>* dst, unsigned n)
{
    return dst && readWhole(n, [dst](const Korvane::complex<double>* from, int offset, int count) {
        std::memcpy(dst + offset, from, static_cast<std::size_t>(count) * sizeof(*dst));
    });
}

bool SpectrumRingBuffer::readAll(Korvane::complex<float>* dst, unsigned n)
{
    return dst && readWhole(n, [dst](const Korvane::complex<double>* from, int offset, int count) {
        vtr::dsp::convert(from, dst + offset, count);
    });
}

void SpectrumRingBuffer::clear()
{
    SpinLockGuard guard(m_lock);
    m_count.store(0, std::memory_order_relaxed);
    m_writeIndex = 0;
    m_full.store(false, std::memory_order_relaxed);
}
