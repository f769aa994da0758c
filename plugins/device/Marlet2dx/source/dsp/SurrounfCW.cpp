/*
 * Two stereo effects that work in place on blocks whose real part is the left channel and
 * imaginary part the right. The first runs two band filters over copies of the same input and
 * takes one ear from each; the second passes the right channel through a ring of past samples.
 * Both carry state from block to block, so blocks must arrive in order.
 */
#include "SurrounfCW.h"

#include "DspVector.h"

#include <QDebug>

#include <algorithm>

SurrounfCW::SurrounfCW()
    : m_lowWork(vtr::dsp::makeAligned<COMPLEX>(kCapacity))
    , m_highWork(vtr::dsp::makeAligned<COMPLEX>(kCapacity))
{
    design();
}

void SurrounfCW::design()
{
    // Band edges are in cycles per sample: at the default 700 Hz and 39062.5 Hz the pitch lies at
    // about 0.0179.
    m_low.init(0.0, m_pitch / m_rate, m_taps);
    m_high.init(m_pitch / m_rate, 2.0 * m_pitch / m_rate, m_taps);
}

void SurrounfCW::setRate(double rate)
{
    m_rate = rate;
    design();
    reset();
}

void SurrounfCW::setPitch(double pitch)
{
    m_pitch = pitch;
    design();
}

void SurrounfCW::setTaps(int taps)
{
    m_taps = taps;
    design();
}

void SurrounfCW::reset()
{
    m_low.clear();
    m_high.clear();
}

void SurrounfCW::process(COMPLEX* samples, int n)
{
    if (!samples || n <= 0) {
        qWarning().nospace() << "void SurrounfCW::process(" << static_cast<const void*>(samples) << "," << n
                             << "): Incorrect input parameters!";
        return;
    }
    if (!m_on)
        return;
    COMPLEX* low = m_lowWork.get();
    COMPLEX* high = m_highWork.get();
    for (int done = 0; done < n;) {
        const int piece = std::min(n - done, kCapacity);
        COMPLEX* s = samples + done;
        // Both copies are taken before s is overwritten, since each filter needs the unfiltered
        // input.
        vtr::dsp::copy(s, low, piece);
        vtr::dsp::copy(s, high, piece);
        m_low.process(low, static_cast<unsigned>(piece));
        m_high.process(high, static_cast<unsigned>(piece));
        for (int k = 0; k < piece; ++k)
            s[k] = m_swap ? COMPLEX{high[k].re, low[k].re} : COMPLEX{low[k].re, high[k].re};
        done += piece;
    }
}

BinauralDelay::BinauralDelay()
{
    setDelay(16.0);
}

void BinauralDelay::setDelay(double ms)
{
    // A NaN fails the comparison and gives 0 as well.
    m_delay = ms > 0.0 ? std::min(ms, 20.0) : 0.0;
    // 5 ms at 44100 Hz is 220.5 and becomes 220 samples. The max keeps a negative rate from
    // reaching the unsigned cast.
    m_delaySamples = static_cast<unsigned long long>(std::max(0.0, m_delay * 0.001 * m_rate));
    m_right.assign(static_cast<std::size_t>(m_delaySamples), 0.0);
    // A shorter ring could leave the old position past its end.
    m_position = 0;
}

void BinauralDelay::setOn(bool on)
{
    m_on = on;
    std::fill(m_right.begin(), m_right.end(), 0.0);
    m_position = 0;
}

void BinauralDelay::process(COMPLEX* samples, unsigned n)
{
    if (!m_on || !samples)
        return;
    const std::size_t length = m_right.size();
    if (length == 0)
        return;
    double* ring = m_right.data();
    std::size_t p = m_position;
    for (unsigned k = 0; k < n; ++k) {
        // Reading the slot before refilling it delays by exactly the ring length: with 3 slots,
        // inputs 1, 2, 3, 4 come out as 0, 0, 0, 1.
        const double delayed = ring[p];
        ring[p] = samples[k].im;
        samples[k].im = delayed;
        if (++p == length)
            p = 0;
    }
    m_position = p;
}
