/*
 * Levels a complex sample stream in place. Settings in dB and ms become per-sample coefficients
 * and linear gains in updateTimeConstants(), and process() carries gain, hang counter and write
 * position from block to block. A changed target or manualGain also takes effect only through
 * updateTimeConstants(), which empties the delay line.
 */
#include "Agc.h"

#include <algorithm>
#include <cmath>

namespace {
double linear(double db)
{
    return std::pow(10.0, db * 0.05);
}
} // namespace

Agc::Agc()
{
    updateTimeConstants();
}

void Agc::setRate(double rate)
{
    m_rate = rate;
    m_gain = 1.0;
    m_manual = 1.0;
    updateTimeConstants();
    m_hangCounter = 0;
    m_writePos = m_lookAhead - 1;
}

void Agc::setMaxGain(double db)
{
    // Keeping the limits 1 dB apart gives std::clamp in process() a valid range. Order matters:
    // from -20..0, asking for a minimum of 10 before raising the maximum yields -1.
    m_maxGain = db > 120.0 ? 120.0 : std::max(m_minGain + 1.0, db);
    m_linMax = linear(m_maxGain);
}

void Agc::setMinGain(double db)
{
    m_minGain = db > m_maxGain - 1.0 ? m_maxGain - 1.0 : std::max(-60.0, db);
    m_linMin = linear(m_minGain);
}

void Agc::updateTimeConstants()
{
    m_d = std::exp(-1000.0 / (m_rate * attack));
    m_f = std::exp(-1000.0 / (m_rate * decay));
    m_b = std::exp(-1000.0 / (m_rate * 50.0));
    m_hangSeconds = hang * 0.001;
    m_linMax = linear(m_maxGain);
    m_linMin = linear(m_minGain);
    m_linManual = linear(manualGain);
    m_linTarget = linear(target);
    // At least one sample, so the delay line always exists.
    m_lookAhead = std::max(1, static_cast<int>(std::lround(m_rate * attack * 0.03)));
    m_delay.assign(static_cast<std::size_t>(m_lookAhead), COMPLEX{0.0, 0.0});
    m_writePos = 0;
}

void Agc::reset()
{
    std::fill(m_delay.begin(), m_delay.end(), COMPLEX{0.0, 0.0});
    m_writePos = 0;
}

void Agc::process(COMPLEX* samples, unsigned n)
{
    if (!samples)
        return;
    if (!on) {
        double g = m_manual;
        for (unsigned k = 0; k < n; ++k) {
            g = m_b * g + (1.0 - m_b) * m_linManual;
            samples[k] = {samples[k].re * g, samples[k].im * g};
        }
        m_manual = g;
        return;
    }
    COMPLEX* delay = m_delay.data();
    const int length = m_lookAhead;
    double peak0 = 0.0;
    for (int i = 0; i < length; ++i)
        peak0 = std::max(peak0, std::max(std::abs(delay[i].re), std::abs(delay[i].im)));
    // With the defaults at 48000 Hz: 19200 hang samples + 1440 look-ahead = 20640.
    const int limit = hangLimit();
    const double d = m_d, f = m_f;
    double gain = m_gain;
    int counter = m_hangCounter;
    int w = m_writePos;
    for (unsigned k = 0; k < n; ++k) {
        const COMPLEX x = samples[k];
        delay[w] = x;
        if (++w >= length)
            w = 0;
        const double peak = std::max(std::max(std::abs(x.re), std::abs(x.im)), peak0);
        // Silence makes this infinite, which m_linMax caps below; an infinite peak makes it 0, and
        // the gain is then held.
        double wanted = m_linTarget / peak;
        if (wanted == 0.0)
            wanted = gain;
        if (wanted > gain) {
            if (counter++ > limit)
                gain = std::min(wanted, m_linMax) * (1.0 - f) + gain * f;
        } else if (wanted < gain) {
            // A louder signal restarts the hang, so decay waits the full time again.
            counter = 0;
            gain = std::max(wanted, m_linMin) * (1.0 - d) + gain * d;
        }
        gain = std::clamp(gain, m_linMin, m_linMax);
        // After the advance, w points at the oldest sample, length - 1 behind the input, so the
        // gain reacts before a peak leaves.
        const COMPLEX y = delay[w];
        samples[k] = {y.re * gain, y.im * gain};
    }
    m_gain = gain;
    m_hangCounter = counter;
    m_writePos = w;
}
