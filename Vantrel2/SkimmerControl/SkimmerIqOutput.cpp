/*
 * Pulls complex samples from a receiver ring on a pump thread, converts their rate and passes them
 * through a second ring to the sound card's callback. prepare() designs the filter, so it comes
 * before startPump(), and the rates and the receiver pointer change only while no pump runs. The
 * spin lock taken in process() keeps prepare() and the pump's start from resetting the filter or
 * resampler in mid-block.
 */
#include "SkimmerIqOutput.h"

#include <algorithm>
#include <chrono>
#include <cmath>

SkimmerIqOutput::SkimmerIqOutput()
    : m_inBlock(kInputBlock), m_outBlock(kOutputBlock)
{
    m_outputRing.resize(kRingSamples);
    m_resampler.setRates(m_inputRate, m_outputRate);
}

SkimmerIqOutput::~SkimmerIqOutput()
{
    stopPump();
}

void SkimmerIqOutput::setReceiverBuffer(ReceiverBuffer* buffer)
{
    stopPump();
    m_receiverBuffer = buffer;
}

bool SkimmerIqOutput::prepare(double outputRate)
{
    // NaN would slip past the <= tests, hence the finiteness checks; a refused call leaves rates,
    // filter and rings as they were.
    if (!std::isfinite(outputRate) || outputRate <= 0.0 || !std::isfinite(m_inputRate) || m_inputRate <= 0.0)
        return false;
    SpinLockGuard guard(m_processing);
    m_outputRate = outputRate;
    m_decimating = m_inputRate > m_outputRate;
    // From 192000 to 48000, r is 0.25 and the edge 0.125 of the input rate, which is 24000 Hz.
    const double r = std::min(m_inputRate, m_outputRate) / std::max(m_inputRate, m_outputRate);
    // Decimating, the filter runs at the input rate and must stop at the output's Nyquist edge;
    // interpolating, it runs at the output rate, where the input band is narrower still.
    const double edge = m_decimating ? r / 2.0 : r;
    m_filter.design(-edge, edge, kFilterLength);
    const bool rates = m_resampler.setRates(m_inputRate, m_outputRate);
    m_resampler.reset();
    m_filter.reset();
    m_outputRing.clear();
    if (m_receiverBuffer)
        m_receiverBuffer->clear();
    return rates;
}

void SkimmerIqOutput::startPump()
{
    // Assigning to a still joinable std::thread would terminate the program; stopPump() also
    // clears the flag, so it must precede the store below.
    stopPump();
    m_pumping.store(true);
    m_pump = std::thread([this] { pumpIq(); });
}

void SkimmerIqOutput::stopPump()
{
    m_pumping.store(false);
    if (m_pump.joinable())
        m_pump.join();
}

void SkimmerIqOutput::pumpIq()
{
    if (!m_receiverBuffer)
        return;
    m_receiverBuffer->clear();
    {
        SpinLockGuard guard(m_processing);
        m_resampler.reset();
    }
    while (m_pumping.load()) {
        pass(true);
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(kSleepMs));
    }
}

int SkimmerIqOutput::pumpPass()
{
    return pass(false);
}

int SkimmerIqOutput::pass(bool onPump)
{
    ReceiverBuffer* source = m_receiverBuffer;
    if (!source)
        return 0;
    int blocks = 0;
    for (;;) {
        const int held = source->readable();
        if (held < kMinInput)
            break;
        // With 2148 samples waiting, two blocks of 1024 are taken and the last 100 stay until at
        // least 200 have gathered.
        const int n = std::min(held, kInputBlock);
        if (!source->read(m_inBlock.data(), n))
            break;
        ++blocks;
        m_blocksTaken.fetch_add(1, std::memory_order_relaxed);
        const int m = process(n);
        // The input is already consumed here, so a dropped block is lost; an empty result counts
        // as dropped too.
        if (m <= 0 || !m_outputRing.write(m_outBlock.data(), unsigned(m)))
            m_blocksDropped.fetch_add(1, std::memory_order_relaxed);
        // A stopping pump leaves after the block in hand.
        if (onPump && !m_pumping.load())
            break;
    }
    return blocks;
}

int SkimmerIqOutput::process(int n)
{
    SpinLockGuard guard(m_processing);
    // The filter works at the higher rate: before decimation against aliasing, after interpolation
    // against images.
    if (m_decimating) {
        m_filter.process(m_inBlock.data(), n);
        return m_resampler.process(m_inBlock.data(), n, m_outBlock.data());
    }
    const int m = std::min(m_resampler.process(m_inBlock.data(), n, m_outBlock.data()), kOutputBlock);
    m_filter.process(m_outBlock.data(), m);
    return m;
}

bool SkimmerIqOutput::fillOutput(std::vector<float>&, std::vector<float>& out, std::uint64_t,
                                 std::uint64_t outChannels)
{
    if (outChannels == 0)
        return false;
    const std::size_t frames = out.size() / outChannels;
    if (frames == 0 || frames > std::size_t(kRingSamples))
        return false;
    float* o = out.data();
    if (outChannels == 2) {
        // Converted straight from the ring: I of a sample, then its Q.
        return m_outputRing.readWith(unsigned(frames), [&o](const Complex* run, unsigned n) {
            // Reads re and im as consecutive doubles, so Complex must hold just these two, in this
            // order.
            const double* values = &run[0].re;
            for (unsigned k = 0; k < 2 * n; ++k)
                o[k] = float(values[k]);
            o += 2 * n;
        });
    }
    // I and Q on the first two channels, silence on the others.
    if (m_outputRing.readAvailable() < frames)
        return false;
    // Cleared only after the availability check, because a call that returns false must leave the
    // buffer untouched.
    std::fill(out.begin(), out.end(), 0.0f);
    return m_outputRing.readWith(unsigned(frames), [&o, outChannels](const Complex* run, unsigned n) {
        for (unsigned f = 0; f < n; ++f, o += outChannels) {
            o[0] = float(run[f].re);
            if (outChannels > 1)
                o[1] = float(run[f].im);
        }
    });
}
