/*
 * Carries audio between the hub and two resamplers in blocks of 256 frames, converting between
 * float and double on the way. Each notification first drains source blocks towards the
 * microphone's resampler, then empties the output ring into the hub; both directions reuse the
 * same two block buffers, so they must run one after the other.
 */
#include "AudioServerNotifyer.h"

#include "BridgeAbstract.h"
#include "MicrophoneMarlet2.h"
#include "vtrResamplerThread.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

AudioServerNotifyer::AudioServerNotifyer(BridgeAbstract* bridge, std::shared_ptr<vtrResamplerThread> resampler)
    : m_bridge(bridge), m_resampler(std::move(resampler))
{
}

void AudioServerNotifyer::onNotify()
{
    kv::audio::AudioServerAbstract* server = m_bridge ? m_bridge->audioServer() : nullptr;
    if (!server)
        return;
    const kv::audio::AudioSpan span{kBlock, m_floatBlock.data()};

    // The count is tested before read(), so no ninth block is taken and lost; the limit is 8 * 256
    // = 2048 frames.
    for (int blocks = 0; blocks < kMaxSourceBlocks && server->read(span); ++blocks) {
        MicrophoneMarlet2* mic = MicrophoneMarlet2::instance();
        // The block has already been read, so it is discarded while another microphone is
        // selected.
        if (mic->micId() <= 2)
            continue;
        for (int k = 0; k < kBlock; ++k)
            m_doubleBlock[std::size_t(k)] = COMPLEX{double(m_floatBlock[std::size_t(k)].left),
                                                    double(m_floatBlock[std::size_t(k)].right)};
        vtrResamplerThread& r = mic->resampler();
        r.inputRing().write(m_doubleBlock.data(), kBlock);
        // Waking only at the threshold lets several blocks gather first.
        if (r.inputRing().readable() >= r.threshold())
            r.wake();
    }

    if (!m_resampler)
        return;
    const auto out = m_resampler->outputRing();
    // A remainder under 256 samples stays in the ring for the next notification.
    while (out->readable() >= kBlock && out->read(m_doubleBlock.data(), kBlock)) {
        for (int k = 0; k < kBlock; ++k)
            m_floatBlock[std::size_t(k)] = kv::audio::AudioFrame{float(m_doubleBlock[std::size_t(k)].re),
                                                                 float(m_doubleBlock[std::size_t(k)].im)};
        server->write(span);
    }
}

void AudioServerNotifyer::onEnableChanged(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_resampler) {
        if (enabled) {
            // The reset comes before the start, and also applies to a resampler that is already
            // running.
            m_resampler->reset();
            if (!m_resampler->running())
                m_resampler->startResampling();
        } else if (m_resampler->running()) {
            m_resampler->stopResampling();
        }
    }
    emit enableChanged(enabled);
}

void AudioServerNotifyer::onLevelChanged(float dB)
{
    const float level = std::clamp(dB, -70.0f, -5.0f);
    // Compared after clamping, so -80 followed by -75 counts as one level, -70. At -30 dB the
    // tolerance is 0.0003 dB.
    if (std::fabs(level - m_level) <= 1e-5f * std::max(std::fabs(level), std::fabs(m_level)))
        return;
    m_level = level;
    MicrophoneMarlet2* mic = MicrophoneMarlet2::instance();
    if (mic->micId() > 2)
        mic->setVoxThreshold(int(std::lround(level)));
    emit voxThresholdChanged(level);
}
