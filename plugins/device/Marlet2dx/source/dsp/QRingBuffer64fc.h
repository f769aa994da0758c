#pragma once

#include "DspTypes.h"
#include "SpinLockGuard.h"

#include <QObject>

#include <atomic>
#include <vector>

namespace Korvane {

// The DSP host's per-receiver audio ring: spin-locked, power-of-two capacity, whole blocks or
// nothing, for one writer and one reader thread. A stored block emits readyRead once the lock is
// released, when the fill has reached the threshold.
class QRingBuffer64fc : public QObject {
    Q_OBJECT
public:
    explicit QRingBuffer64fc(int size, QObject* parent = nullptr);

    int readable() const;
    int free() const;
    int capacity() const { return m_capacity; }

    // Limited to capacity / 2.
    void setThreshold(int threshold);
    int threshold() const { return m_threshold.load(); }

    bool read(Korvane::complex<double>* destination, int n);
    bool write(const Korvane::complex<double>* source, int n);
    void clear();

signals:
    void readyRead();

private:
    int m_capacity = 1;
    int m_mask = 0;
    int m_readable = 0;
    int m_free = 1;
    int m_readIndex = 0;
    int m_writeIndex = 0;
    std::atomic<int> m_threshold{0};
    std::vector<Korvane::complex<double>> m_data;
    mutable SpinLockFlag m_lock{0};
};

} // namespace Korvane
