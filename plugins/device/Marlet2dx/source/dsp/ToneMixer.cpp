/*
 * Shifts a signal in frequency by multiplying it with a generated tone, and separately ramps a
 * gain towards a target. Tone phases and the current gain persist between calls, so consecutive
 * blocks join without a step.
 */
#include "ToneMixer.h"

#include "DspVector.h"

#include <algorithm>
#include <cmath>

ToneMixer::ToneMixer()
    : m_tone(vtr::dsp::makeAligned<COMPLEX>(kCapacity))
{
}

double ToneMixer::stageFrequency(double x)
{
    const double f = std::clamp(-x, -0.5, 0.5);
    // A whole extra turn per sample leaves the tone unchanged: x = 0.1 gives -0.1, stored as 0.9.
    return f < 0.0 ? f + 1.0 : f;
}

void ToneMixer::setFrequency(double x)
{
    m_frequency1 = stageFrequency(x);
}

void ToneMixer::setSecondFrequency(double x)
{
    m_frequency2 = stageFrequency(x);
}

void ToneMixer::shift(COMPLEX* samples, int n, double frequency, double* phase)
{
    COMPLEX* tone = m_tone.get();
    for (int done = 0; done < n;) {
        const int piece = std::min(n - done, kCapacity);
        vtr::dsp::tone(tone, piece, 1.0, frequency, phase);
        vtr::dsp::mul(tone, samples + done, piece);
        done += piece;
    }
}

void ToneMixer::process(COMPLEX* samples, int n)
{
    if (!samples || n <= 0)
        return;
    // A stage at frequency and phase 0 multiplies by exactly 1: skip it.
    if (m_frequency1 != 0.0 || m_phase1 != 0.0)
        shift(samples, n, m_frequency1, &m_phase1);
    // At frequency 0 a leftover phase still means a constant rotation, so the stage keeps running.
    if (m_secondStage && (m_frequency2 != 0.0 || m_phase2 != 0.0))
        shift(samples, n, m_frequency2, &m_phase2);
}

void GainRamp::setTimeConstant(int ms, double rate)
{
    m_timeConstant = ms;
    m_rate = rate;
    // 10 ms at 48000 Hz is 480 samples, after which about 37 % of the gap remains.
    m_k = std::exp(-1000.0 / (rate * ms));
}

double GainRamp::setTarget(double db)
{
    const double a = std::min(db, 0.0);
    m_target = a < -59.0 ? std::pow(10.0, -6.5) : std::pow(10.0, a / 20.0);
    return m_target;
}

void GainRamp::apply(COMPLEX* samples, unsigned n)
{
    if (!samples)
        return;
    double g = m_current;
    const double step = (1.0 - m_k) * m_target;
    for (unsigned i = 0; i < n; ++i) {
        // From 0 towards 1 with k = 0.5, the gain runs 0.5, 0.75, 0.875.
        g = step + m_k * g;
        samples[i] = {samples[i].re * g, samples[i].im * g};
    }
    m_current = g;
}
