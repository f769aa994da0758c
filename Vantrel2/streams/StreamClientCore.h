#pragma once

#include "AudioResampler.h"
#include "FftBandPassFilter.h"
#include "SpinRingBuffer.h"
#include "WorkerPool.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The conversion engine of one stream client, free of Qt objects: an input ring fed by one thread,
// a worker-pool task converting it through the band-pass and the resampler into an output ring
// drained by another. Three kinds differ in ring and block sizes, filter length and rate rules:
// receiver audio (device rate to peer rate), transmit audio (peer rate to device rate) and IQ.
//
// Ownership: a client lives in a std::shared_ptr. Its pool task holds a weak_ptr and does nothing
// once the client is gone; at most one task per client is queued at a time. stop() (run by every
// destructor of a derived class) waits for a conversion in progress, so announce() is never called
// after it returns.
class StreamClientCore : public std::enable_shared_from_this<StreamClientCore>
{
public:
    using Frame = vtr::dsp::Cplx64f;
    using Ring = SpinRingBuffer<Frame>;

    enum class Kind { AudioReceiver, AudioTransmitter, Iq };
    enum Mode { EqualRates = 0, Downward = 1, Upward = 2 };

    // A conversion starts once more than this many frames wait.
    static constexpr unsigned threshold = 100;
    // Receiver audio: readyRead from push at equal rates once the output holds this many.
    static constexpr unsigned directReadyLevel = 600;
    // Transmit audio: the clock asks for more while the output holds fewer frames than this.
    static constexpr unsigned txRefillLevel = 4096;

    StreamClientCore(Kind kind, std::uint64_t index, WorkerPool* pool = nullptr);
    virtual ~StreamClientCore();

    StreamClientCore(const StreamClientCore&) = delete;
    StreamClientCore& operator=(const StreamClientCore&) = delete;

    Kind kind() const { return m_kind; }
    std::uint64_t index() const { return m_index; }

    // Clears filter, resampler and rings and accepts frames; nothing when running.
    void start();
    // Refuses new frames and waits for a conversion in progress; nothing when stopped.
    void stop();
    bool isRunning() const { return m_running.load(); }

    // Feeder side, outside the client's lock; never throws. Frames that do not fit are dropped.
    // With 'wake' false a conversion task is posted quietly (true is returned then), and the
    // feeder wakes the pool with pool()->wakeForPosts() once it has fed all its clients.
    bool push(const Frame* frames, int count, bool wake = true);
    WorkerPool* pool() const { return m_pool; }
    // Worker side: converts what waits in the input ring.
    void convert();

    // Receiver audio and IQ: rates of the frames fed in and of the peer. Transmit audio: the
    // peer's rate (setSampleRate, which also sets the block and period) and the device's rate
    // (setServerRate). A rate <= 0, not finite, or a ratio needing more than 4M taps is refused
    // (false, logged, old set-up kept).
    bool setInputRate(double rate);
    bool setOutputRate(double rate);
    bool setSampleRate(double rate);
    bool setServerRate(double rate);

    double inputRate() const;
    double outputRate() const;
    int mode() const { return m_mode.load(); }

    // Transmit clock (transmit audio only).
    std::int64_t blockSize() const { return m_blockSize.load(); }
    float period() const { return m_period.load(); }
    float elapsed() const { return m_elapsed.load(); }
    // Adds amount to the clock; true when the period was reached and the output holds fewer
    // than txRefillLevel frames (the caller then asks the peer for more).
    bool advanceClock(float amount);

    // Asks the peer for transmit audio: announce() on the calling thread.
    void requestAudio() { announce(int(m_index)); }

    // Reads exactly count frames from the output ring, or nothing. A transmit client whose
    // output made room converts again.
    bool readOutput(Frame* frames, int count);

    Ring& input() { return m_input; }
    Ring& output() { return m_output; }

    // Pool tasks refused so far.
    std::uint64_t refusedTasks() const { return m_refused.load(); }

    // For tests: the filter and the resampler (read them with the client stopped).
    const FftBandPassFilter& filter() const { return m_filter; }
    const AudioResampler& resampler() const { return m_resampler; }

protected:
    // readyRead (receiver audio, IQ) or needSignal (transmit audio), on the calling thread.
    virtual void announce(int index) { (void)index; }

private:
    bool applyRates(double inputRate, double outputRate);
    void sizeBuffers(double ratio);
    // Posts the conversion task unless one is queued or running; true when it posted one.
    bool schedule(bool wake = true);
    void runTask();
    bool wantsMore() const;
    int txFit() const;
    void noteRefusal();
    int maxBlock() const;

    const Kind m_kind;
    const std::uint64_t m_index;
    WorkerPool* const m_pool;

    // What the feeder reads on every block, apart from what the conversion task writes.
    alignas(64) std::atomic<bool> m_running{false};
    std::atomic<int> m_mode{EqualRates};
    alignas(64) std::atomic<bool> m_busy{false};
    std::atomic<bool> m_pending{false};
    std::atomic<int> m_up{0}; // the resampler's factors, for readers outside the lock
    std::atomic<int> m_down{0};
    std::atomic<std::int64_t> m_blockSize{2048};
    std::atomic<float> m_period{2048.0f / 48000.0f};
    std::atomic<float> m_elapsed{0.0f}; // written under the audio server's lock only
    std::atomic<std::uint64_t> m_refused{0};
    std::atomic<std::int64_t> m_lastRefusalLog{0};

    mutable std::mutex m_lock; // guards the rates, the filter, the resampler and the blocks
    double m_inputRate = 44100.0;
    double m_outputRate = 48000.0;
    FftBandPassFilter m_filter;
    AudioResampler m_resampler;
    Ring m_input;
    Ring m_output;
    std::vector<Frame> m_inBlock;
    std::vector<Frame> m_outBlock;
};

// The three kinds, for code that needs no signals (and for the concurrency tests).
class AudioReceiverCore : public StreamClientCore
{
public:
    explicit AudioReceiverCore(std::uint64_t index, WorkerPool* pool = nullptr)
        : StreamClientCore(Kind::AudioReceiver, index, pool)
    {
    }
    ~AudioReceiverCore() override { stop(); }
};

class AudioTransmitterCore : public StreamClientCore
{
public:
    explicit AudioTransmitterCore(std::uint64_t index, WorkerPool* pool = nullptr)
        : StreamClientCore(Kind::AudioTransmitter, index, pool)
    {
    }
    ~AudioTransmitterCore() override { stop(); }
};

class IqChannelCore : public StreamClientCore
{
public:
    explicit IqChannelCore(std::uint64_t index, WorkerPool* pool = nullptr)
        : StreamClientCore(Kind::Iq, index, pool)
    {
    }
    ~IqChannelCore() override { stop(); }
};

// Plans the program's FFT sizes once, on the worker pool; later calls do nothing. The plans stop
// between sizes when the program ends.
void warmUpStreamFftPlans();
