/*
 * A circular store of complex samples whose indexes and counts change together under one spin
 * lock. The readable and free counts add up to the capacity, so a full ring and an empty one
 * differ even when both indexes are equal.
 */
#include "QRingBuffer64fc.h"

#include "SpinLockGuard.h"

#include <algorithm>

namespace Korvane {

QRingBuffer64fc::QRingBuffer64fc(int size, QObject* parent) : QObject(parent)
{
    // Rounds up, so 1000 gives 1024; the index wrap by mask depends on a power of two.
    int c = 1;
    while (c < size)
        c <<= 1;
    m_capacity = c;
    m_mask = c - 1;
    m_free = c;
    m_data.assign(std::size_t(c), Korvane::complex<double>{0.0, 0.0});
}

int QRingBuffer64fc::readable() const
{
    SpinLockGuard guard(m_lock);
    return m_readable;
}

int QRingBuffer64fc::free() const
{
    SpinLockGuard guard(m_lock);
    return m_free;
}

void QRingBuffer64fc::setThreshold(int threshold)
{
    m_threshold.store(std::clamp(threshold, 0, m_capacity / 2));
}

bool QRingBuffer64fc::read(Korvane::complex<double>* destination, int n)
{
    if (!destination || n < 1)
        return false;
    SpinLockGuard guard(m_lock);
    if (m_readable < n)
        return false;
    // A block may cross the end: with capacity 1024, index 1000 and n = 100, 24 samples come from
    // the end and 76 from the start, leaving the index at 76.
    const int first = std::min(n, m_capacity - m_readIndex);
    std::copy_n(m_data.begin() + m_readIndex, first, destination);
    std::copy_n(m_data.begin(), n - first, destination + first);
    m_readIndex = (m_readIndex + n) & m_mask;
    m_readable -= n;
    m_free += n;
    return true;
}

bool QRingBuffer64fc::write(const Korvane::complex<double>* source, int n)
{
    if (!source || n < 1)
        return false;
    int fill;
    {
        SpinLockGuard guard(m_lock);
        if (m_free < n)
            return false;
        const int first = std::min(n, m_capacity - m_writeIndex);
        std::copy_n(source, first, m_data.begin() + m_writeIndex);
        std::copy_n(source + first, n - first, m_data.begin());
        m_writeIndex = (m_writeIndex + n) & m_mask;
        m_readable += n;
        m_free -= n;
        fill = m_readable;
    }
    // Uses the fill saved under the lock. Emitting outside it lets a directly connected slot call
    // read, which takes the same lock.
    if (fill >= m_threshold.load())
        emit readyRead();
    return true;
}

void QRingBuffer64fc::clear()
{
    SpinLockGuard guard(m_lock);
    m_readable = 0;
    m_free = m_capacity;
    m_readIndex = m_writeIndex = 0;
}

} // namespace Korvane
