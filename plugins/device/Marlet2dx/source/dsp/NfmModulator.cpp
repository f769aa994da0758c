/*
 * Turns blocks of transmit audio into a unit-amplitude FM signal. process() pre-emphasises the
 * whole block, passes it in pieces to step(), which mixes in the tones and integrates the
 * imaginary part into a phase, then band-limits the result. The phases, burst weight and filter
 * histories carry over between calls, so consecutive blocks join without a jump.
 */
#include "NfmModulator.h"

#include "CtcssDetector.h"
#include "DspVector.h"

#include <QList>

#include <algorithm>
#include <cmath>

NfmModulator::NfmModulator()
    : m_tone(vtr::dsp::makeAligned<COMPLEX>(kBlock)), m_burst(vtr::dsp::makeAligned<COMPLEX>(kBlock))
{
    vtr::dsp::zero(m_burst.get(), kBlock);
    m_preEmphasis.setSampleRate(m_sampleRate);
    m_preEmphasis.setGains({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 5, 6, 8, 10, 12, 0});
    m_preEmphasis.setEnabled(true);
    setSampleRate(m_sampleRate);
}

void NfmModulator::setSampleRate(double rate)
{
    m_sampleRate = rate;
    m_ctcssHighPass.init(0, 1, 300.0, rate, 8, 0.0);
    // Needs the new m_sampleRate already stored, since both the filter edge and the phase step are
    // divided by it.
    setDeviation(m_deviation);
}

void NfmModulator::setDeviation(double hz)
{
    m_deviation = hz;
    const double edge = hz / m_sampleRate;
    m_output.init(-edge, edge, kOutputTaps);
    // Radians per sample for an input of 1.0: 6250 Hz at 39062.5 Hz is 0.16 of the rate, so about
    // 1.005.
    m_phaseStep = 2.0 * M_PI * hz / m_sampleRate;
}

void NfmModulator::setCtcssTone(int index)
{
    if (index >= 0 && index < CtcssDetector::kTones)
        m_ctcssIndex = index;
}

void NfmModulator::setBurstEnabled(bool on)
{
    m_burstEnabled = on;
    m_weight = 1.0;
    if (!on)
        vtr::dsp::zero(m_burst.get(), kBlock);
}

void NfmModulator::reset()
{
    m_phase = 0.0;
    m_ctcssPhase = 0.0;
    m_burstPhase = 0.0;
    m_preEmphasis.clear();
    m_ctcssHighPass.clear();
    m_output.clear();
}

void NfmModulator::process(COMPLEX* data, unsigned n)
{
    if (!data || n == 0)
        return;
    m_preEmphasis.process(data, n);
    for (unsigned done = 0; done < n;) {
        const int piece = static_cast<int>(std::min<unsigned>(n - done, kBlock));
        step(data + done, piece);
        done += static_cast<unsigned>(piece);
    }
    m_output.process(data, n);
}

void NfmModulator::step(COMPLEX* x, int n)
{
    if (m_ctcssEnabled) {
        m_ctcssHighPass.process(x, static_cast<unsigned>(n));
        const double f = CtcssDetector::tones()[std::size_t(m_ctcssIndex)] / m_sampleRate;
        vtr::dsp::tone(m_tone.get(), n, m_ctcssLevel, f, &m_ctcssPhase);
        vtr::dsp::add(m_tone.get(), x, n);
        // Halving the sum makes room for the added tone, and also lowers the voice by half.
        vtr::dsp::mulC(0.5, x, n);
    }
    COMPLEX* burst = m_burst.get();
    if (m_burstEnabled)
        vtr::dsp::tone(burst, n, 0.5, m_burstFrequency / m_sampleRate, &m_burstPhase);
    // With the tone off and its weight gone, the mix leaves the signal as it is.
    if (m_burstEnabled || m_weight != 0.0) {
        double w = m_weight;
        // A held weight of 1.0 replaces the voice completely with the burst; once off, the weight
        // shrinks by 2 % a sample.
        const double decay = m_burstEnabled ? 1.0 : 0.98;
        for (int i = 0; i < n; ++i) {
            x[i] = {(1.0 - w) * x[i].re + w * burst[i].re, (1.0 - w) * x[i].im + w * burst[i].im};
            w *= decay;
        }
        // Ends the fade after roughly 34,200 samples, so later pieces skip the mix.
        m_weight = w < 1e-300 ? 0.0 : w;
    }
    double phase = m_phase;
    const double k = m_phaseStep;
    for (int i = 0; i < n; ++i) {
        phase += x[i].im * k;
        x[i] = {std::cos(phase), std::sin(phase)};
    }
    // Sine and cosine repeat every turn, so wrapping loses nothing and keeps the phase small
    // enough to stay precise.
    m_phase = std::fmod(phase, 2.0 * M_PI);
}
