/*
 * Turns sample blocks into decibel readings: ADC and signal levels smoothed from call to call, a
 * squelch that silences weak blocks, and a stateless peak reading.
 */
#include "vtrRxMeter.h"

#include <algorithm>
#include <cmath>

bool vtrRxMeter::valid(double level)
{
    return std::isfinite(level) && level >= -200.0 && level <= 100.0;
}

void vtrRxMeter::processADC(const COMPLEX* samples, int n)
{
    if (!samples || n <= 0)
        return;
    double loRe = samples[0].re, hiRe = loRe, loIm = samples[0].im, hiIm = loIm;
    for (int k = 1; k < n; ++k) {
        loRe = std::min(loRe, samples[k].re);
        hiRe = std::max(hiRe, samples[k].re);
        loIm = std::min(loIm, samples[k].im);
        hiIm = std::max(hiIm, samples[k].im);
    }
    // 10^-7.5 is -150 dB and keeps the logarithm finite when a part is silent throughout.
    const double floor = std::pow(10.0, -7.5);
    auto smooth = [&](double level, double lo, double hi) {
        const double value = 20.0 * std::log10(std::max(std::max(std::abs(lo), std::abs(hi)), floor));
        return (1.0 - m_adcSmoothing) * (valid(level) ? level : -100.0) + m_adcSmoothing * (valid(value) ? value : -100.0);
    };
    m_adcI = smooth(m_adcI, loRe, hiRe);
    m_adcQ = smooth(m_adcQ, loIm, hiIm);
}

void vtrRxMeter::process(const COMPLEX* samples, int n)
{
    if (!samples || n <= 0)
        return;
    double p = 0.0;
    for (int k = 0; k < n; ++k)
        p += samples[k].re * samples[k].re + samples[k].im * samples[k].im;
    // Silence bottoms out near -225 dB, which valid() refuses, so it enters the averages as -100.
    double f = 10.0 * std::log10(std::max(std::pow(10.0, -22.5), p / n));
    if (f < -110.0)
        f -= 1.3;
    if (!valid(m_fast))
        m_fast = -100.0;
    if (!valid(f))
        f = -100.0;
    const double slow = valid(m_slow) ? m_slow : -100.0;
    // Rises close 5 percent of the gap per block, falls only 1 percent: at -100, a block of -60 dB
    // moves the fast level to -98.
    m_fast = f > m_fast ? 0.95 * m_fast + 0.05 * f : 0.99 * m_fast + 0.01 * f;
    m_slow = 0.91 * slow + 0.09 * f;
}

bool vtrSql::process(COMPLEX* samples, int n, double level)
{
    // With a threshold of -80 dB, a level of -84 is silenced (-80 > -81) while -82 passes.
    if (m_on && m_threshold > level + 3.0 && samples && n > 0)
        std::fill(samples, samples + n, COMPLEX{0.0, 0.0});
    return true;
}

bool blockPeakLevel(const COMPLEX* samples, int n, double& levelDb)
{
    if (!samples || n <= 0)
        return false;
    double a = 0.0, b = 0.0;
    for (int k = 0; k < n; ++k) {
        a = std::max(a, std::abs(samples[k].re));
        b = std::max(b, std::abs(samples[k].im));
    }
    // A zero peak gives minus infinity, which the outer limit turns into -100.
    const double la = std::max(std::min(20.0 * std::log10(a), 10.0), -100.0);
    const double lb = std::max(std::min(20.0 * std::log10(b), 10.0), -100.0);
    levelDb = std::max(la, lb);
    return true;
}
