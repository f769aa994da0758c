#pragma once

#include "AudioResampler.h"
#include "CircularBuffer.h"
#include "FftBandPassFilter.h"
#include "SpinLockGuard.h"
#include "SpinRingBuffer.h"

#include "DspTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

// The IQ path of one receiver's skimmer output, free of Qt: a pump thread takes the receiver's
// samples from the device's ring, brings them to the sound card's rate (band-pass and resampler)
// and writes whole blocks into the output ring; the card's callback drains that ring as
// interleaved I/Q floats.
class SkimmerIqOutput
{
public:
    using Complex = Korvane::complex<double>;
    using ReceiverBuffer = CircularBuffer<Complex>;

    static constexpr int kMinInput = 200;
    static constexpr int kInputBlock = 1024;
    static constexpr int kOutputBlock = 8192;
    static constexpr int kRingSamples = 8192;
    static constexpr int kFilterLength = 800;
    static constexpr int kSleepMs = 5;
    static constexpr double kDefaultInputRate = 44100.0;

    SkimmerIqOutput();
    ~SkimmerIqOutput();
    SkimmerIqOutput(const SkimmerIqOutput&) = delete;
    SkimmerIqOutput& operator=(const SkimmerIqOutput&) = delete;

    // Ends and joins a running pump before the pointer changes, so a released ring is never read.
    // The pump is not started again: the new ring is used from the next startPump().
    void setReceiverBuffer(ReceiverBuffer* buffer);
    ReceiverBuffer* receiverBuffer() const { return m_receiverBuffer; }

    // The rate at which the receiver ring is written. Only while the pump is stopped.
    void setInputRate(double rate) { m_inputRate = rate; }
    double inputRate() const { return m_inputRate; }
    double outputRate() const { return m_outputRate; }
    bool decimating() const { return m_decimating; }

    // Sets the output rate: decides the direction, designs the band-pass (edges +-r/2 of the input
    // rate when decimating, +-r of the output rate otherwise, r = smaller / larger rate), sets the
    // resampler and clears its histories, and empties the output ring and the receiver ring.
    // Only while the pump is stopped. False when the resampler refuses the rates.
    bool prepare(double outputRate);

    // Starts the pump thread (it ends at once without a receiver ring); joins one left running.
    void startPump();
    // Ends the pump thread and waits for it.
    void stopPump();
    bool pumping() const { return m_pumping.load(); }

    // One pass of the pump: while at least 200 samples wait, takes up to 1024 of them, filters
    // and resamples them and writes the whole result into the output ring, or drops it when it
    // does not fit. Returns the number of blocks taken. Pump thread (or a test or benchmark while
    // no pump runs).
    int pumpPass();

    // The sound card's callback: fills 'out' (interleaved, 'outChannels' per frame, I then Q) with
    // the next frames of the output ring, or leaves it untouched and returns false when the ring
    // holds fewer. Never allocates and waits on nothing but the ring's spin lock.
    bool fillOutput(std::vector<float>& in, std::vector<float>& out, std::uint64_t inChannels,
                    std::uint64_t outChannels);

    // Resampled samples waiting for the card.
    std::uint32_t outputAvailable() const { return m_outputRing.readAvailable(); }
    // Counted since construction.
    std::uint64_t blocksTaken() const { return m_blocksTaken.load(std::memory_order_relaxed); }
    std::uint64_t blocksDropped() const { return m_blocksDropped.load(std::memory_order_relaxed); }

    const FftBandPassFilter& filter() const { return m_filter; }
    const AudioResampler& resampler() const { return m_resampler; }

private:
    void pumpIq();
    int pass(bool onPump);
    // Filters and resamples n samples of the input block into the output block; returns their count.
    int process(int n);

    ReceiverBuffer* m_receiverBuffer = nullptr;
    double m_inputRate = kDefaultInputRate;
    double m_outputRate = 48000.0;
    bool m_decimating = true;
    AudioResampler m_resampler;
    FftBandPassFilter m_filter;
    SpinRingBuffer<Complex> m_outputRing;
    std::vector<Complex> m_inBlock;
    std::vector<Complex> m_outBlock;
    SpinLockFlag m_processing{0};
    std::atomic<bool> m_pumping{false};
    std::thread m_pump;
    std::atomic<std::uint64_t> m_blocksTaken{0};
    std::atomic<std::uint64_t> m_blocksDropped{0};
};
