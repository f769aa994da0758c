#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vtr::sound {

// The block callback: captured block, playback block to fill, channels in, channels out; the
// result says whether the block was produced. The same type as the program's sound callback.
using BlockCallback = std::function<bool(
    std::vector<float>& in, std::vector<float>& out, std::uint64_t inChannels, std::uint64_t outChannels)>;

// Something mixed into every playback block after the output gain (the CW sidetone).
class BlockHook
{
public:
    virtual ~BlockHook() = default;
    virtual void processBlock(float* samples, std::int64_t count) = 0;
};

// What one sound stream does with each block, free of any audio interface: input gain, the
// callback on vectors sized once at prepare(), output gain, the CW core, peak levels and counters.
// prepare() and setCallback() belong to a stopped stream; process() runs on the audio thread and
// neither allocates nor blocks; gains, the hook, levels and counters may be used from any thread
// at any time.
class StreamCore
{
public:
    StreamCore();
    ~StreamCore();
    StreamCore(const StreamCore&) = delete;
    StreamCore& operator=(const StreamCore&) = delete;

    // Sizes the blocks: 'frames' per callback, 'inChannels' (0 without capture) and 'outChannels'
    // (0 without playback) per frame. Resets the levels; the counters keep counting.
    void prepare(std::uint64_t inChannels, std::uint64_t outChannels, std::uint64_t frames);
    void setCallback(BlockCallback callback);

    // One hardware period: 'in' holds frames * inChannels samples (null: silence), 'out' receives
    // frames * outChannels (may be null without playback). Periods longer than the prepared block
    // are run as several callbacks.
    void process(const float* in, float* out, std::uint64_t frames);

    void setInputGain(double dB);
    void setOutputGain(double dB);
    // Takes effect with the next block; the previous hook is released here, never on the audio
    // thread, once no block is using it.
    void setHook(std::shared_ptr<BlockHook> hook);
    std::shared_ptr<BlockHook> hook() const;

    // Peak since the previous read, in dBFS; -100 when silent.
    float inputLevel();
    float outputLevel();

    void noteXrun() { m_xruns.fetch_add(1, std::memory_order_relaxed); }
    std::uint64_t blocks() const { return m_blocks.load(std::memory_order_relaxed); }
    std::uint64_t xruns() const { return m_xruns.load(std::memory_order_relaxed); }
    std::uint64_t starvedBlocks() const { return m_starved.load(std::memory_order_relaxed); }

    std::uint64_t inChannels() const { return m_inChannels; }
    std::uint64_t outChannels() const { return m_outChannels; }
    std::uint64_t frames() const { return m_frames; }

    static float gainFactor(double dB);
    static float peakToDb(float peak);

private:
    void runBlock(const float* in, float* out, std::uint64_t frames);
    static void raisePeak(std::atomic<float>& peak, float value);
    static float takePeak(std::atomic<float>& peak);

    std::uint64_t m_inChannels = 0;
    std::uint64_t m_outChannels = 0;
    std::uint64_t m_frames = 0;
    BlockCallback m_callback;
    std::vector<float> m_in;
    std::vector<float> m_out;

    std::atomic<float> m_inputGain{1.0f};
    std::atomic<float> m_outputGain{1.0f};
    std::atomic<float> m_inputPeak{0.0f};
    std::atomic<float> m_outputPeak{0.0f};

    // The audio thread sees the hook only through the raw pointer, and marks the span in which it
    // uses it; the owning reference stays with the controlling side, under m_hookLock (setHook and
    // hook() may be called from several threads; the audio thread never takes it).
    mutable std::mutex m_hookLock;
    std::shared_ptr<BlockHook> m_hook;
    std::atomic<BlockHook*> m_hookPtr{nullptr};
    std::atomic<bool> m_hookBusy{false};

    std::atomic<std::uint64_t> m_blocks{0};
    std::atomic<std::uint64_t> m_xruns{0};
    std::atomic<std::uint64_t> m_starved{0};
};

} // namespace vtr::sound
