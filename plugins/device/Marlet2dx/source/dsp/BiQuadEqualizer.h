#pragma once

#include "BiQuadFilter.h"

#include <array>
#include <vector>

// The 18-band receive equaliser of a receiver channel: a low shelf at 31 Hz, sixteen peaks and a
// high shelf at 16 kHz, run in band order over each block. Bypassed entirely while disabled.
class BiQuadEqualizer {
public:
    static constexpr int kBands = 18;

    BiQuadEqualizer();

    // Re-designs every band on a change: with its gain when on, flat when off.
    void setEnable(bool on);
    // Exactly 18 gains in dB, else ignored; applied at once only while enabled.
    void setGains(const std::vector<int>& gainsDb);
    // Re-designs every band for the new rate while enabled.
    void setSampleRate(double fs);
    // Zeroes every band's state.
    void reset();
    // Always true; a null block or n <= 0 is reported once per band.
    bool process(COMPLEX* data, int n);

    bool enabled() const { return m_enabled; }
    double sampleRate() const { return m_sampleRate; }
    const std::array<int, kBands>& gains() const { return m_gains; }
    const BiQuadFilter& section(int band) const { return m_sections[static_cast<std::size_t>(band)]; }

    static const std::array<double, kBands>& frequencies();

private:
    void design(bool withGains);

    bool m_enabled = false;
    double m_sampleRate = 39062.5;
    std::array<int, kBands> m_gains{};
    std::array<double, kBands> m_qualities;
    std::array<BiQuadFilter, kBands> m_sections;
};
