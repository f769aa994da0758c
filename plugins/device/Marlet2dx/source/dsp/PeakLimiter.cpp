/*
 * Two level controls for complex blocks. PeakLimiter scales both parts of a sample by one gain,
 * which carries over between blocks together with the hang counter. AudioClipper keeps no signal
 * history and shapes each part on its own.
 */
#include "PeakLimiter.h"

#include <algorithm>
#include <cmath>

PeakLimiter::PeakLimiter()
{
    updateCoefficients();
}

void PeakLimiter::updateCoefficients()
{
    // The per-sample step of an exponential approach: at 48000 Hz, 1 ms gives about 0.0206 and 20
    // ms about 0.00104.
    m_aA = 1.0 - std::exp(-1000.0 / (m_sampleRate * m_attackMs));
    m_aR = 1.0 - std::exp(-1000.0 / (m_sampleRate * m_releaseMs));
}

void PeakLimiter::setSampleRate(double fs)
{
    m_sampleRate = fs;
    updateCoefficients();
    m_hangCounter = 0;
    m_currentGain = 1.0;
}

void PeakLimiter::setAttack(double ms)
{
    m_attackMs = ms;
    updateCoefficients();
}

void PeakLimiter::setRelease(double ms)
{
    m_releaseMs = ms;
    updateCoefficients();
}

void PeakLimiter::setHang(double ms)
{
    m_hangMs = ms;
    m_hangSeconds = ms * 0.001;
}

void PeakLimiter::setBoost(double db)
{
    m_boostDb = db;
    m_boost = std::pow(10.0, db / 20.0);
}

void PeakLimiter::setMaximum(double db)
{
    m_maximumDb = db;
    m_ceiling = std::pow(10.0, db / 20.0);
}

void PeakLimiter::process(COMPLEX* data, unsigned n)
{
    if (!m_enabled || !data)
        return;
    const double hangSamples = m_hangSeconds * m_sampleRate;
    double gain = m_currentGain;
    int counter = m_hangCounter;
    for (unsigned k = 0; k < n; ++k) {
        double re = data[k].re * m_boost, im = data[k].im * m_boost;
        const double p = std::max(std::abs(re), std::abs(im));
        // With a positive ceiling, silence divides to infinity and min turns that into a target of
        // 1.
        const double target = std::min(1.0, m_ceiling / p);
        if (target > gain) {
            // At 48000 Hz a 20 ms hang is 960 samples; the post-increment test first passes on the
            // 962nd rising sample. The counter is not cleared by a rise, so recovery continues
            // until the next fall.
            if (counter++ > hangSamples)
                gain = gain * (1.0 - m_aR) + target * m_aR;
        } else if (target < gain) {
            counter = 0;
            gain = gain * (1.0 - m_aA) + target * m_aA;
        }
        data[k] = {re * gain, im * gain};
    }
    m_currentGain = gain;
    m_hangCounter = counter;
}

void AudioClipper::setKnee(double T, double U, double K, double k)
{
    m_T = T;
    m_U = U;
    m_K = K;
    m_k = k;
}

double AudioClipper::softLevel(double L) const
{
    if (L < m_T)
        return L;
    if (L > m_U)
        return std::min(L, 0.0);
    // With the default knee, -2 dB stays at -2, 0 dB gives 0.5 * 0.5 * -2 = -0.5, and 2 dB gives
    // 0, so the curve meets both outer branches.
    const double t = 1.0 - (L - m_T) * m_k;
    return t * t * m_K;
}

void AudioClipper::process(COMPLEX* data, unsigned n)
{
    if (!m_enabled || !data)
        return;
    const double in = std::pow(10.0, -m_inputDb / 20.0);
    const double out = std::pow(10.0, m_outputDb / 20.0);
    double* v = &data[0].re;
    const unsigned values = 2 * n;
    if (m_soft) {
        for (unsigned i = 0; i < values; ++i) {
            const double x = v[i] * in;
            // The floor keeps log10 away from zero; a zero sample still yields zero because x is a
            // factor of the result.
            const double L = 20.0 * std::log10(std::max(std::abs(x), 1e-10));
            v[i] = x * std::pow(10.0, (softLevel(L) - L) / 20.0) * out;
        }
    } else {
        for (unsigned i = 0; i < values; ++i)
            v[i] = std::clamp(v[i] * in, -1.0, 1.0) * out;
    }
}
