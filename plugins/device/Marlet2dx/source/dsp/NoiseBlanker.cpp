/*
 * Suppresses impulses by comparing each sample's power with a running mean. Power is measured once
 * per block, before either blanker writes to it. Both blankers update the same m_average, which
 * persists between blocks together with the delay line, hold count and smoothed value.
 */
#include "NoiseBlanker.h"

#include "DspVector.h"

namespace {
// Works as a wrap only while kDelay is a power of two: -1 & 7 gives 7.
constexpr int kIndexMask = NoiseBlanker::kDelay - 1;
constexpr int kBlankedSamples = 7;
} // namespace

NoiseBlanker::NoiseBlanker()
{
    init(1.65, 2.48);
}

bool NoiseBlanker::init(double threshold1, double threshold2)
{
    m_threshold1 = threshold1;
    m_threshold2 = threshold2;
    m_average = 1.0;
    m_smoothedRe = 0.0;
    m_smoothedIm = 0.0;
    m_delay.fill(COMPLEX{0.0, 0.0});
    m_readIndex = 2;
    m_writeIndex = 0;
    m_hold = 0;
    m_nb1Enabled = false;
    m_nb2Enabled = false;
    m_power.assign(4096, 0.0);
    return true;
}

bool NoiseBlanker::process(COMPLEX* x, int n)
{
    if (!x || n < 1)
        return false;
    if (!m_nb1Enabled && !m_nb2Enabled)
        return true;

    if (m_power.size() < static_cast<std::size_t>(n))
        m_power.resize(static_cast<std::size_t>(n));
    double* p = m_power.data();
    vtr::dsp::power(x, p, n);

    if (m_nb1Enabled) {
        for (int k = 0; k < n; ++k) {
            m_delay[m_writeIndex] = x[k];
            // The sample counts in its own mean: from 1.0, a power of 100 gives 1.099, so the
            // limit at 1.65 is about 1.81.
            m_average = 0.999 * m_average + 0.001 * p[k];
            if (m_hold == 0 && p[k] > m_average * m_threshold1) {
                // Six more outputs follow this zero. Given the two-sample delay, the gap covers
                // inputs k-2 to k+4.
                m_hold = kBlankedSamples - 1;
                x[k] = COMPLEX{0.0, 0.0};
            } else if (m_hold > 0) {
                x[k] = COMPLEX{0.0, 0.0};
                --m_hold;
            } else {
                x[k] = m_delay[m_readIndex];
            }
            // Both indices run downwards round the eight entries, so the read index reaches each
            // entry two samples after it was written.
            m_writeIndex = (m_writeIndex - 1) & kIndexMask;
            m_readIndex = (m_readIndex - 1) & kIndexMask;
        }
    }

    if (m_nb2Enabled) {
        for (int k = 0; k < n; ++k) {
            m_smoothedRe = 0.25 * x[k].re + 0.75 * m_smoothedRe;
            m_smoothedIm = 0.25 * x[k].im + 0.75 * m_smoothedIm;
            m_average = 0.999 * m_average + 0.001 * p[k];
            if (p[k] > m_average * m_threshold2)
                x[k] = COMPLEX{m_smoothedRe, m_smoothedIm};
        }
    }
    return true;
}
