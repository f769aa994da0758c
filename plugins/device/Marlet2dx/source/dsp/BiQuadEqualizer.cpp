/*
 * Runs a block through a fixed chain of second-order sections and rebuilds their coefficients when
 * the switch, gains or sample rate change. Settings made while disabled are only stored;
 * setEnable(true) designs from them. Redesigning leaves the sections' filter state alone, so it
 * continues until reset().
 */
#include "BiQuadEqualizer.h"

namespace {

constexpr std::array<double, BiQuadEqualizer::kBands> kFrequencies = {
    31, 63, 87, 125, 175, 250, 350, 500, 700, 1000, 1400, 2000, 2800, 4000, 5600, 8000, 11200, 16000};

BiQuadFilter::Type bandType(int band)
{
    if (band == 0)
        return BiQuadFilter::LOW_SHELF;
    return band == BiQuadEqualizer::kBands - 1 ? BiQuadFilter::HIGH_SHELF : BiQuadFilter::PEAK;
}

} // namespace

const std::array<double, BiQuadEqualizer::kBands>& BiQuadEqualizer::frequencies()
{
    return kFrequencies;
}

BiQuadEqualizer::BiQuadEqualizer()
{
    m_qualities.fill(2.0);
    for (BiQuadFilter& s : m_sections)
        s.setEnabled(true);
    // At 0 dB numerator and denominator coincide, so the bands start flat.
    design(false);
}

void BiQuadEqualizer::design(bool withGains)
{
    for (int b = 0; b < kBands; ++b) {
        const std::size_t i = static_cast<std::size_t>(b);
        m_sections[i].init(bandType(b), kFrequencies[i] / m_sampleRate, m_qualities[i], withGains ? m_gains[i] : 0.0);
    }
}

void BiQuadEqualizer::setEnable(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    design(on);
}

void BiQuadEqualizer::setGains(const std::vector<int>& gainsDb)
{
    if (gainsDb.size() != static_cast<std::size_t>(kBands))
        return;
    std::copy(gainsDb.begin(), gainsDb.end(), m_gains.begin());
    if (m_enabled)
        design(true);
}

void BiQuadEqualizer::setSampleRate(double fs)
{
    m_sampleRate = fs;
    if (m_enabled)
        design(true);
}

void BiQuadEqualizer::reset()
{
    for (BiQuadFilter& s : m_sections)
        s.reset();
}

bool BiQuadEqualizer::process(COMPLEX* data, int n)
{
    if (!m_enabled)
        return true;
    // The bool argument selects the overload without compensation, so the band gains reach the
    // output; its value is unused.
    for (BiQuadFilter& s : m_sections)
        s.process(data, n, true);
    return true;
}
