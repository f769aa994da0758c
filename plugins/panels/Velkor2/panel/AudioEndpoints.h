#pragma once

#include "AudioHubAbstract.h"
#include "SampleRing.h"

#include <atomic>
#include <functional>

namespace kv::velkor2 {

// The panel's microphone as an audio source: the page writes decoded blocks into its ring, the
// audio server reads them out.
class AudioSrc final : public kv::audio::AudioSrcAbstract
{
public:
    static constexpr std::size_t ringSize = 4096;

    // The whole block from the ring; with too little held, zeros and false.
    bool read(kv::audio::AudioSpan block) override;

    SampleRing& ring() { return m_ring; }

private:
    SampleRing m_ring{ringSize};
};

// The panel's headphones as an audio destination: every block the audio server writes goes to
// the callback, and its first channel sets the level.
class AudioDst final : public kv::audio::AudioDstAbstract
{
public:
    using callback = std::function<bool(kv::audio::AudioSpan)>;

    explicit AudioDst(callback onBlock = {}) : m_callback(std::move(onBlock)) {}

    bool write(kv::audio::AudioSpan block) override;

    // dB of the last block's first channel; -90 before the first one.
    float level() const { return m_level.load(std::memory_order_relaxed); }

private:
    callback m_callback;
    std::atomic<float> m_level{-90.0f};
};

} // namespace kv::velkor2
