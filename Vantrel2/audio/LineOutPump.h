#pragma once

#include "SpinRingBuffer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// The audio path of one line-out channel, free of Qt: a pump thread pulls 200-frame stereo blocks
// from the source and copies each whole block into the ring of every open output; the sound card
// and the WAV writer drain their own ring at their own pace. The pump runs while an output is open.
class LineOutPump
{
public:
    // Same signature as SoundCallback: captured block (always empty here), block to fill, channel
    // counts (0 and 2). True when a block was produced.
    using Source = std::function<bool(
        std::vector<float>& in, std::vector<float>& out, std::uint64_t inChannels, std::uint64_t outChannels)>;

    static constexpr int kRingSamples = 8192;
    static constexpr std::size_t kBlockSamples = 400;
    static constexpr int kIdleSleepMs = 5;

    LineOutPump();
    ~LineOutPump();
    LineOutPump(const LineOutPump&) = delete;
    LineOutPump& operator=(const LineOutPump&) = delete;

    // Only while the pump is stopped.
    void setSource(Source source);

    // An output that opens starts from an empty ring.
    void setScOpen(bool open);
    void setWaveOpen(bool open);
    bool scOpen() const { return m_scOpen.load(); }
    bool waveOpen() const { return m_waveOpen.load(); }

    // Starts the thread unless it runs; true when this call started it.
    bool start();
    // Stops the thread and waits for it; true when it was running.
    bool stop();
    bool running() const { return m_running.load(); }

    // The sound card's reader: the next block from the ring, or silence when the ring holds less
    // (counted). Always false; untouched while the output is closed.
    bool readSC(std::vector<float>& out);
    // The WAV writer's reader: true with the next block, false (untouched) when the ring holds less.
    bool readWave(std::vector<float>& out);

    // Samples waiting for the WAV writer.
    std::uint32_t waveAvailable() const { return m_waveRing.readAvailable(); }

    // Blocks readSC answered with silence since construction.
    std::uint64_t scSilentBlocks() const { return m_scSilent.load(std::memory_order_relaxed); }
    // Blocks the pump dropped because an output's ring was full.
    std::uint64_t scDropped() const { return m_scDropped.load(std::memory_order_relaxed); }
    std::uint64_t waveDropped() const { return m_waveDropped.load(std::memory_order_relaxed); }

private:
    void run();

    Source m_source;
    SpinRingBuffer<float> m_scRing;
    SpinRingBuffer<float> m_waveRing;
    std::atomic<bool> m_scOpen{false};
    std::atomic<bool> m_waveOpen{false};
    std::atomic<bool> m_running{false};
    std::atomic<std::uint64_t> m_scSilent{0};
    std::atomic<std::uint64_t> m_scDropped{0};
    std::atomic<std::uint64_t> m_waveDropped{0};
    std::thread m_thread;
};
