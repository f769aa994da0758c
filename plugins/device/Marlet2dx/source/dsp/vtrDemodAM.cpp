/*
 * Turns complex samples into an audio envelope in place, through the DC blocker and then the
 * low-pass, both of which carry state from block to block.
 */
#include "vtrDemodAM.h"

#include <cmath>

vtrDemodAM::vtrDemodAM()
{
    design();
}

void vtrDemodAM::design()
{
    // The edges are fractions of the sample rate: 3000 Hz at 39062.5 Hz gives +-0.0768.
    m_lowPass.init(-m_bandwidth / m_sampleRate, m_bandwidth / m_sampleRate, 500);
}

void vtrDemodAM::setSampleRate(double fs)
{
    m_sampleRate = fs;
    m_dcBlocker.clear();
    design();
}

void vtrDemodAM::setBandwidth(double hz)
{
    m_bandwidth = hz;
    design();
}

void vtrDemodAM::reset()
{
    m_dcBlocker.clear();
    m_lowPass.clear();
}

bool vtrDemodAM::process(COMPLEX* data, unsigned n)
{
    if (!data || n == 0)
        return false;
    for (unsigned k = 0; k < n; ++k) {
        const double m = std::sqrt(data[k].re * data[k].re + data[k].im * data[k].im);
        data[k] = {m, m};
    }
    m_dcBlocker.process(data, static_cast<int>(n));
    m_lowPass.process(data, n);
    return true;
}
