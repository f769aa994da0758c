/*
 * Fills the server's blocks from the microphone ring and meters headphone blocks before passing
 * them on.
 */
#include "AudioEndpoints.h"

#include <cmath>
#include <algorithm>

namespace kv::velkor2 {

bool AudioSrc::read(kv::audio::AudioSpan block)
{
    if (m_ring.read(block.frames, std::size_t(block.count)))
        return true;
    std::fill_n(block.frames, block.count, kv::audio::AudioFrame{0.0f, 0.0f});
    return false;
}

bool AudioDst::write(kv::audio::AudioSpan block)
{
    if (!m_callback)
        return true;
    // An empty block would divide by zero, so it leaves the level unchanged.
    if (block.count > 0) {
        double sum = 0.0;
        for (qint64 i = 0; i < block.count; ++i) {
            const float left = block.frames[i].left;
            sum += double(left * left);
        }
        // Mean square in dB: a steady 0.1 averages 0.01, giving -20.
        m_level.store(float(10.0 * std::log10(sum / double(block.count))), std::memory_order_relaxed);
    }
    return m_callback(block);
}

} // namespace kv::velkor2
