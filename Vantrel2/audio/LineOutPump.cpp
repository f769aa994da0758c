/*
 * Pulls audio blocks from a source on its own thread and copies each into a ring for every open
 * output, from which the outputs read at their own pace. A full ring loses the new block and
 * raises a counter, so a slow output does not hold up the other.
 */
#include "LineOutPump.h"

#include <algorithm>
#include <chrono>

LineOutPump::LineOutPump()
{
    m_scRing.resize(kRingSamples);
    m_waveRing.resize(kRingSamples);
}

LineOutPump::~LineOutPump()
{
    stop();
}

void LineOutPump::setSource(Source source)
{
    // run() reads m_source without a lock, so replace it only while the pump is stopped.
    m_source = std::move(source);
}

void LineOutPump::setScOpen(bool open)
{
    // Cleared before the flag goes up, so samples left from the last opening are not played.
    if (open)
        m_scRing.clear();
    m_scOpen.store(open);
}

void LineOutPump::setWaveOpen(bool open)
{
    if (open)
        m_waveRing.clear();
    m_waveOpen.store(open);
}

bool LineOutPump::start()
{
    if (m_running.exchange(true))
        return false;
    m_thread = std::thread([this] { run(); });
    return true;
}

bool LineOutPump::stop()
{
    if (!m_running.exchange(false))
        return false;
    // Waits for the current pass, including a source call in progress, so it must not be called
    // from the pump thread.
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

void LineOutPump::run()
{
    // Everything the loop touches is allocated here, before it.
    std::vector<float> in;
    std::vector<float> block(kBlockSamples, 0.0f);
    const auto count = static_cast<unsigned>(kBlockSamples);
    while (m_running.load(std::memory_order_acquire)) {
        const bool produced = m_source && m_source(in, block, 0, 2) && block.size() == kBlockSamples;
        if (produced) {
            if (m_scOpen.load(std::memory_order_acquire) && !m_scRing.write(block.data(), count))
                m_scDropped.fetch_add(1, std::memory_order_relaxed);
            if (m_waveOpen.load(std::memory_order_acquire) && !m_waveRing.write(block.data(), count))
                m_waveDropped.fetch_add(1, std::memory_order_relaxed);
            // No sleep after a good block: the source sets the pace, by blocking or by returning
            // false.
            continue;
        }
        if (block.size() != kBlockSamples)
            block.assign(kBlockSamples, 0.0f); // a source that resized the block gets it back whole
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdleSleepMs));
    }
}

bool LineOutPump::readSC(std::vector<float>& out)
{
    if (!m_scOpen.load(std::memory_order_acquire))
        return false;
    if (out.empty() || !m_scRing.read(out.data(), static_cast<unsigned>(out.size()))) {
        // An underrun becomes a whole block of silence and is counted.
        std::fill(out.begin(), out.end(), 0.0f);
        m_scSilent.fetch_add(1, std::memory_order_relaxed);
    }
    return false;
}

bool LineOutPump::readWave(std::vector<float>& out)
{
    if (!m_waveOpen.load(std::memory_order_acquire) || out.empty())
        return false;
    // Unlike readSC(), adds no silence: the caller gets the ring's own result.
    return m_waveRing.read(out.data(), static_cast<unsigned>(out.size()));
}
