#pragma once

#include "CircularBuffer.h"
#include "DspTypes.h"
#include "Resampler.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// Runs one Resampler on a thread of its own between two sample rings. Producers write whole
// blocks into inputRing() and call wake() once its fill has reached threshold(); the thread
// drains the ring in chunks of at most 512 samples (down to fewer than 200) and writes each
// chunk's output into outputRing() when it fits whole, dropping it otherwise.
class vtrResamplerThread : public QThread {
public:
    using Sample = Korvane::complex<double>;
    static constexpr int kRingSize = 4096;
    static constexpr int kWorkSize = 4096; // samples in each work buffer
    static constexpr int kChunk = 512;     // largest input chunk
    static constexpr int kMinChunk = 200;  // smallest fill that is processed

    explicit vtrResamplerThread(QObject* parent = nullptr);
    ~vtrResamplerThread() override;

    // Sets the rates and rebuilds the filter. Refused (false, logged) while running, for rates
    // below 0.1 Hz, for a ratio whose output of one chunk would not fit a work buffer, and for a
    // reduced ratio whose filter would exceed Resampler::kMaxTaps. A reset from another thread
    // may run at the same time.
    bool init(double inputRate, double outputRate);
    // Empties both rings and zeroes the filter history; safe while the thread runs.
    void reset();

    void setThreshold(int threshold);
    int threshold() const { return m_threshold.load(); }

    CircularBuffer<Sample>& inputRing() { return m_input; }
    std::shared_ptr<CircularBuffer<Sample>> outputRing() const { return m_output; }
    Resampler& resampler() { return m_resampler; }

    // Wakes the thread (producers call it when the input fill reached the threshold).
    void wake();

    // The owner's start and stop: start resets, sets the flags and starts the thread with the
    // inherited priority; stop clears keep-running and wakes the thread under its mutex, joins it
    // holding no lock, and clears running.
    void startResampling();
    void stopResampling();

    bool running() const { return m_running.load(); }
    bool keepRunning() const { return m_keepRunning.load(); }

protected:
    void run() override;

private:
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_keepRunning{false};
    std::atomic<int> m_lockWaiters{0}; // resets and stops waiting for the thread's mutex
    std::atomic<int> m_threshold{200};
    CircularBuffer<Sample> m_input{kRingSize};
    std::shared_ptr<CircularBuffer<Sample>> m_output;
    Resampler m_resampler;
    std::mutex m_mutex;
    std::condition_variable m_wake;
};
