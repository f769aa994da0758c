/*
 * Follows the carrier with a phase-locked loop and takes the audio from its frequency term. Each
 * block runs through the loop, the DC blocker and the low-pass in that order. Loop state is held
 * in members between calls, so consecutive blocks join up.
 */
#include "DemodNFM.h"

#include "FastAtan.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793238462643383279;
}

DemodNFM::DemodNFM()
{
    setSampleRate(39062.5);
}

void DemodNFM::setSampleRate(double fs)
{
    m_alpha = 2.0 * kPi * 3000.0 / fs;
    m_beta = m_alpha * m_alpha / 4.0;
    // The loop frequency is in radians per sample, so a 5 kHz offset, 2 pi 5000 / fs, scales to
    // 0.45 at any rate.
    m_scale = 0.45 * fs / (kPi * 10000.0);
    m_lowPass.init(-12500.0 / fs, 12500.0 / fs, 500);
}

void DemodNFM::reset()
{
    m_theta = m_i = m_q = m_cos = m_sin = 0.0;
    m_dc = 0.0;
    m_error = 0.0;
    m_lowPass.clear();
    m_dcBlocker.clear();
    m_startup = 1;
    m_startupCount = 0;
}

void DemodNFM::demodulate(COMPLEX* data, unsigned n)
{
    double theta = m_theta, freq = m_freq, dc = m_dc, e = m_error;
    double c = m_cos, s = m_sin, I = m_i, Q = m_q;
    const double alpha = m_alpha, beta = m_beta, scale = m_scale;
    for (unsigned k = 0; k < n; ++k) {
        const double re = data[k].re, im = data[k].im;
        c = std::cos(theta);
        s = std::sin(theta);
        I = c * re + s * im;
        Q = c * im - s * re;
        e = fastAtan2(static_cast<float>(Q), static_cast<float>(I));
        // A NaN let through would stay in freq and theta for every later sample.
        if (!std::isfinite(e))
            e = 0.0;
        freq = std::clamp(freq + beta * e, m_freqMin, m_freqMax);
        theta = theta + alpha * e + freq;
        dc = 0.9999 * dc + 0.0001 * freq;
        const double out = (freq - dc) * scale;
        data[k] = {out, out};
    }
    m_theta = std::fmod(theta, 2.0 * kPi);
    m_freq = freq;
    m_dc = dc;
    m_error = e;
    m_cos = c;
    m_sin = s;
    m_i = I;
    m_q = Q;
}

bool DemodNFM::process(COMPLEX* data, unsigned n)
{
    if (!data || n == 0)
        return false;
    demodulate(data, n);
    m_dcBlocker.process(data, static_cast<int>(n));
    if (m_startup == 1) {
        // The loop has already run, so it settles while muted. Whole blocks are silenced: blocks
        // of 1024 mute 2048 samples.
        std::fill(data, data + n, COMPLEX{0.0, 0.0});
        m_startupCount += static_cast<int>(n);
        if (m_startupCount >= kStartupSamples) {
            m_lowPass.clear();
            m_startup = 0;
        }
    }
    return m_lowPass.process(data, n);
}
