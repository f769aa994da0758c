/*
 * Filters blocks of complex samples through one biquad section per band, then scales them by a
 * smoothed overall gain. Changes to bands or rate end in rebuild, which redesigns the sections
 * from the band list. TxEqualizer keeps its own ten-band settings and pushes them into the engine
 * band by band. No lock is taken, so setters must not overlap process.
 */
#include "ParametricEqualizer.h"

#include <algorithm>
#include <cmath>

namespace {

const ParametricEqualizer::Band kNewBand{0.1, 0.0, 0.707};

} // namespace

ParametricEqualizer::ParametricEqualizer()
    : m_bands(7, kNewBand)
{
}

void ParametricEqualizer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    m_currentGain = 1.0;
}

void ParametricEqualizer::setGain(double gainDb)
{
    m_gainDb = std::clamp(gainDb, -30.0, 30.0);
    m_linearGain = std::pow(10.0, m_gainDb / 20.0);
}

void ParametricEqualizer::setSampleRate(double fs)
{
    m_sampleRate = fs;
    m_currentGain = 1.0;
    rebuild();
}

void ParametricEqualizer::setBandCount(int count)
{
    m_bands.resize(static_cast<std::size_t>(std::max(0, count)), kNewBand);
    rebuild();
}

void ParametricEqualizer::setBand(unsigned band, double freq, double gainDb, double q)
{
    if (band >= m_bands.size())
        return;
    Band& b = m_bands[band];
    // The outer min makes half the rate win over the 20 Hz floor: at 48000 Hz, 30000 becomes 24000
    // and 5 becomes 20.
    b.frequency = std::min(m_sampleRate / 2.0, std::max(20.0, freq));
    b.gainDb = std::clamp(gainDb, -15.0, 15.0);
    b.q = std::clamp(q, 0.1, 50.0);
    rebuild();
}

void ParametricEqualizer::rebuild()
{
    m_sections.resize(m_bands.size());
    // With no bands this wraps to the largest size_t, but the loop then does not run. A single
    // band becomes the low shelf.
    const std::size_t last = m_bands.size() - 1;
    for (std::size_t j = 0; j < m_bands.size(); ++j) {
        const int type = j == 0 ? BiQuadFilter::LOW_SHELF : (j == last ? BiQuadFilter::HIGH_SHELF : BiQuadFilter::PEAK);
        const Band& b = m_bands[j];
        BiQuadSection::design(m_sections[j], type, b.frequency / m_sampleRate, b.q, b.gainDb);
    }
    m_alpha = 1.0 - std::exp(-1000.0 / (m_sampleRate * 50.0));
    m_oneMinusAlpha = 1.0 - m_alpha;
}

void ParametricEqualizer::process(COMPLEX* data, unsigned n)
{
    if (!m_enabled || !data)
        return;
    for (BiQuadSection& s : m_sections)
        s.process(data, n);
    double g = m_currentGain;
    // One-pole smoothing with its constant part taken out of the loop. At 48000 Hz alpha is about
    // 0.000417, so a gain step is about 63 % complete after 2400 samples.
    const double target = m_alpha * m_linearGain;
    for (unsigned k = 0; k < n; ++k) {
        g = target + m_oneMinusAlpha * g;
        data[k] = {data[k].re * g, data[k].im * g};
    }
    m_currentGain = g;
}

void ParametricEqualizer::reset()
{
    for (BiQuadSection& s : m_sections)
        s.reset();
}

TxEqualizer::TxEqualizer()
{
    m_qualities.fill(2.0);
    m_engine.setEnabled(m_enabled);
    // Count and rate must precede the applyBand loop, because setBand ignores indexes past the
    // band count and limits frequencies by the current rate.
    m_engine.setBandCount(kBands);
    m_engine.setGain(m_gainDb);
    m_engine.setSampleRate(m_sampleRate);
    for (unsigned i = 0; i < kBands; ++i)
        applyBand(i);
}

void TxEqualizer::applyBand(unsigned band)
{
    m_engine.setBand(band, m_frequencies[band], m_gains[band], m_qualities[band]);
}

void TxEqualizer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_engine.enabled() != enabled)
        m_engine.setEnabled(enabled);
}

void TxEqualizer::setGain(double gainDb)
{
    m_gainDb = std::clamp(gainDb, -30.0, 30.0);
    m_engine.setGain(m_gainDb);
}

void TxEqualizer::setBandGain(unsigned band, double gainDb)
{
    if (band >= kBands)
        return;
    // The stored value is not limited here: 20.7 is kept as 20, while the engine applies 15.
    m_gains[band] = static_cast<int>(gainDb);
    applyBand(band);
}

void TxEqualizer::setBandFrequency(unsigned band, double frequency)
{
    if (band >= kBands)
        return;
    m_frequencies[band] = frequency;
    applyBand(band);
}

void TxEqualizer::setBandQuality(unsigned band, double q)
{
    if (band >= kBands)
        return;
    m_qualities[band] = q;
    applyBand(band);
}
