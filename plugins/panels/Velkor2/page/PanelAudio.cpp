#include "PanelAudio.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kv::velkor2 {

namespace {

// The largest block the panel's headphone ring can take; larger blocks are scaled piecewise.
constexpr std::size_t scaledFrames = 9600;

// Glide steps handled together: the gain's distance to the target shrinks by a^k at step k.
constexpr int glideStride = 8;

} // namespace

HeadphoneGain::HeadphoneGain()
    : a(float(std::exp(-1.0 / (double(timeConstant) * double(sampleRate)))))
{
}

void HeadphoneGain::enable(float target)
{
    SpinLockGuard guard(lock);
    enabled = true;
    targetGain = target;
}

void HeadphoneGain::setOutput(bool on)
{
    SpinLockGuard guard(lock);
    isMuted = !on;
    targetGain = on && enabled ? 1.0f : offGain;
}

float HeadphoneGain::target() const
{
    SpinLockGuard guard(lock);
    return targetGain;
}

float HeadphoneGain::current() const
{
    SpinLockGuard guard(lock);
    return gain;
}

bool HeadphoneGain::muted() const
{
    SpinLockGuard guard(lock);
    return isMuted;
}

void HeadphoneGain::apply(const kv::audio::AudioFrame* in, kv::audio::AudioFrame* out, qint64 n)
{
    float g;
    float t;
    {
        SpinLockGuard guard(lock);
        g = gain;
        t = targetGain;
    }
    // g[i] = a g[i-1] + (1 - a) t, so g[i] - t = a^(i+1) (g[-1] - t): the distance to the target
    // decays geometrically, which lets a stride of samples be computed side by side.
    std::array<float, glideStride> powers{};
    float p = 1.0f;
    for (float& power : powers)
        power = p *= a;
    float distance = g - t;
    qint64 i = 0;
    for (; i + glideStride <= n; i += glideStride) {
        for (int k = 0; k < glideStride; ++k) {
            const float gk = t + distance * powers[std::size_t(k)];
            out[i + k].left = in[i + k].left * gk;
            out[i + k].right = in[i + k].right * gk;
        }
        distance *= powers[glideStride - 1];
    }
    for (; i < n; ++i) {
        distance *= a;
        const float gk = t + distance;
        out[i].left = in[i].left * gk;
        out[i].right = in[i].right * gk;
    }
    // Settled: no denormal distances in the blocks to come.
    if (std::fabs(distance) < 1e-12f)
        distance = 0.0f;
    {
        SpinLockGuard guard(lock);
        // A target changed meanwhile is followed from here on.
        gain = t + distance;
    }
}

PanelAudio::PanelAudio(Writer headphones, LevelSink levels, Notify notify)
    : m_headphones(std::move(headphones))
    , m_levels(std::move(levels))
    , m_notify(std::move(notify))
    , m_source(std::make_shared<AudioSrc>())
    , m_scaled(scaledFrames)
{
    m_destination = std::make_shared<AudioDst>(
        [this](kv::audio::AudioSpan block) { return onHeadphones(block); });
}

void PanelAudio::onMicrophone(kv::audio::AudioSpan block)
{
    // A block that does not fit is dropped whole.
    m_source->ring().write(block.frames, std::size_t(block.count));

    float peak = 0.0f;
    for (qint64 i = 0; i < block.count; ++i)
        peak = std::max(peak, std::max(std::fabs(block.frames[i].left), std::fabs(block.frames[i].right)));
    m_micPeak = std::max(m_micPeak, 20.0f * std::log10(std::max(peak, 1e-10f)));
    m_phonePeak = std::max(m_phonePeak, m_destination->level());

    const Clock::rep now = Clock::now().time_since_epoch().count();
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(levelPeriodMs)).count();
    if (now - m_lastLevels.load(std::memory_order_relaxed) > period) {
        if (m_levels)
            m_levels(m_micPeak, m_phonePeak);
        m_lastLevels.store(now, std::memory_order_relaxed);
        m_micPeak = m_phonePeak = silentDb;
    }
    if (m_notify)
        m_notify();
}

bool PanelAudio::onHeadphones(kv::audio::AudioSpan block)
{
    if (!m_headphones)
        return true;
    if (block.count <= 0)
        return m_headphones(block);
    // The server hands the same block to every destination: it is scaled into a copy.
    bool written = true;
    for (qint64 done = 0; done < block.count;) {
        const qint64 n = std::min<qint64>(block.count - done, qint64(m_scaled.size()));
        m_gain.apply(block.frames + done, m_scaled.data(), n);
        written = m_headphones(kv::audio::AudioSpan{n, m_scaled.data()}) && written;
        done += n;
    }
    return written;
}

void PanelAudio::startLevelClock()
{
    m_lastLevels.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void PanelAudio::resetPeaks()
{
    m_micPeak = m_phonePeak = silentDb;
}

} // namespace kv::velkor2
