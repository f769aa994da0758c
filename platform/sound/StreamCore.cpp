/*
 * Runs each hardware period through a fixed chain: input gain, input peak, callback, output gain,
 * hook, output peak, copy to the device. process() cuts the period into blocks no longer than
 * prepare() allowed for, and runBlock() works on two member vectors that keep their storage
 * between blocks. Other threads reach the running chain through atomics for gains, peaks and
 * counters, and through setHook(), which waits until the audio thread has let go of the old hook.
 */
#include "StreamCore.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace vtr::sound {

namespace {

constexpr float kSilentDb = -100.0f;

void applyGain(float* samples, std::size_t count, float gain)
{
    // The exact comparison works for the default and for 0 dB, since gainFactor(0) is 10^0 = 1.
    if (gain == 1.0f)
        return;
    for (std::size_t i = 0; i < count; ++i)
        samples[i] *= gain;
}

float peakOf(const float* samples, std::size_t count)
{
    float peak = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

} // namespace

StreamCore::StreamCore() = default;

StreamCore::~StreamCore() = default;

void StreamCore::prepare(std::uint64_t inChannels, std::uint64_t outChannels, std::uint64_t frames)
{
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    m_frames = frames;
    // Stereo with 480 frames gives 960 samples; later blocks are never longer, so resizing to them
    // stays within this capacity.
    m_in.assign(static_cast<std::size_t>(inChannels * frames), 0.0f);
    m_out.assign(static_cast<std::size_t>(outChannels * frames), 0.0f);
    m_inputPeak.store(0.0f, std::memory_order_relaxed);
    m_outputPeak.store(0.0f, std::memory_order_relaxed);
}

void StreamCore::setCallback(BlockCallback callback)
{
    m_callback = std::move(callback);
}

void StreamCore::process(const float* in, float* out, std::uint64_t frames)
{
    // Without a prepared size the slice below would be 0 and the loop would never end.
    if (m_frames == 0) {
        if (out)
            std::fill_n(out, frames * m_outChannels, 0.0f);
        return;
    }
    while (frames > 0) {
        // With 480 prepared frames, a period of 1000 runs as 480, 480 and 40.
        const std::uint64_t slice = std::min(frames, m_frames);
        runBlock(in, out, slice);
        if (in)
            in += slice * m_inChannels;
        if (out)
            out += slice * m_outChannels;
        frames -= slice;
    }
}

void StreamCore::runBlock(const float* in, float* out, std::uint64_t frames)
{
    const std::size_t inCount = static_cast<std::size_t>(frames * m_inChannels);
    const std::size_t outCount = static_cast<std::size_t>(frames * m_outChannels);

    // The callback may have resized the vectors last time; capacity was reserved at prepare().
    m_in.resize(inCount);
    if (in)
        std::copy_n(in, inCount, m_in.data());
    else
        std::fill(m_in.begin(), m_in.end(), 0.0f);
    applyGain(m_in.data(), inCount, m_inputGain.load(std::memory_order_relaxed));
    raisePeak(m_inputPeak, peakOf(m_in.data(), inCount));

    // Zeroed first, so a callback that writes nothing leaves silence instead of the previous
    // block.
    m_out.assign(outCount, 0.0f);
    bool produced = false;
    if (m_callback)
        produced = m_callback(m_in, m_out, m_inChannels, m_outChannels);
    // A starved block is only counted; whatever the callback left in m_out still goes through
    // gain, hook and output.
    if (!produced)
        m_starved.fetch_add(1, std::memory_order_relaxed);
    // The callback may have changed the length: a short block is padded with silence, a long one
    // cut, so the copy below stays in range.
    if (m_out.size() != outCount)
        m_out.resize(outCount, 0.0f);
    applyGain(m_out.data(), outCount, m_outputGain.load(std::memory_order_relaxed));

    // Busy must be raised before the pointer is read; the other way round, setHook() could see no
    // use and release a hook about to be called.
    m_hookBusy.store(true);
    if (BlockHook* hook = m_hookPtr.load(); hook && outCount > 0)
        hook->processBlock(m_out.data(), static_cast<std::int64_t>(outCount));
    m_hookBusy.store(false, std::memory_order_release);

    raisePeak(m_outputPeak, peakOf(m_out.data(), outCount));
    if (out)
        std::copy_n(m_out.data(), outCount, out);
    m_blocks.fetch_add(1, std::memory_order_relaxed);
}

void StreamCore::setInputGain(double dB)
{
    m_inputGain.store(gainFactor(dB), std::memory_order_relaxed);
}

void StreamCore::setOutputGain(double dB)
{
    m_outputGain.store(gainFactor(dB), std::memory_order_relaxed);
}

void StreamCore::setHook(std::shared_ptr<BlockHook> hook)
{
    std::lock_guard<std::mutex> lock(m_hookLock);
    std::shared_ptr<BlockHook> previous = std::move(m_hook);
    m_hook = std::move(hook);
    m_hookPtr.store(m_hook.get());
    // A block that read the old pointer before the store above is still marked busy here
    // (both sides use sequentially consistent order); wait it out before letting the core go.
    while (m_hookBusy.load())
        std::this_thread::yield();
    previous.reset();
}

std::shared_ptr<BlockHook> StreamCore::hook() const
{
    std::lock_guard<std::mutex> lock(m_hookLock);
    return m_hook;
}

float StreamCore::inputLevel()
{
    // Reading clears the peak, so two meters polling the same level would take peaks from each
    // other.
    return peakToDb(takePeak(m_inputPeak));
}

float StreamCore::outputLevel()
{
    return peakToDb(takePeak(m_outputPeak));
}

float StreamCore::gainFactor(double dB)
{
    return static_cast<float>(std::pow(10.0, dB / 20.0));
}

float StreamCore::peakToDb(float peak)
{
    // Written as a negation so that NaN also counts as silent. A peak of 0.5 gives about -6 dB;
    // 0.000001 would give -120 and is held at -100.
    if (!(peak > 0.0f))
        return kSilentDb;
    return std::max(kSilentDb, 20.0f * std::log10(peak));
}

void StreamCore::raisePeak(std::atomic<float>& peak, float value)
{
    float current = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads current, so the loop ends once value is stored or a peak at least
    // as high is there.
    while (value > current && !peak.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
}

float StreamCore::takePeak(std::atomic<float>& peak)
{
    return peak.exchange(0.0f, std::memory_order_relaxed);
}

} // namespace vtr::sound
