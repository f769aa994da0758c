#pragma once

#include "BiQuadFilter.h"

#include <array>
#include <vector>

// Multi-band parametric equaliser of the transmit chain: a low shelf, peaks and a high shelf in
// band order, then an overall gain that moves towards its target with a 50 ms time constant.
class ParametricEqualizer {
public:
    struct Band {
        double frequency; // Hz
        double gainDb;
        double q;
    };

    ParametricEqualizer();

    // Switches the equaliser; the applied gain restarts at 1.
    void setEnabled(bool enabled);
    // Overall gain, limited to -30..30 dB.
    void setGain(double gainDb);
    // Stores the rate, restarts the applied gain at 1 and rebuilds.
    void setSampleRate(double fs);
    // Resizes the band list (new bands 0.1 Hz, 0 dB, q 0.707) and rebuilds.
    void setBandCount(int count);
    // Ignored for band >= the band count; frequency limited to 20 Hz .. rate/2, gain to -15..15 dB,
    // q to 0.1..50; then rebuilds.
    void setBand(unsigned band, double freq, double gainDb, double q);
    // Sections follow the band list; the gain's smoothing follows the rate.
    void rebuild();
    void process(COMPLEX* data, unsigned n);
    // Zeroes every section's state.
    void reset();

    bool enabled() const { return m_enabled; }
    double gainDb() const { return m_gainDb; }
    double linearGain() const { return m_linearGain; }
    double currentGain() const { return m_currentGain; }
    double sampleRate() const { return m_sampleRate; }
    double alpha() const { return m_alpha; }
    const std::vector<Band>& bands() const { return m_bands; }
    const std::vector<BiQuadSection>& sections() const { return m_sections; }

private:
    bool m_enabled = false;
    double m_gainDb = 0.0;
    double m_sampleRate = 48000.0;
    double m_linearGain = 1.0;
    double m_currentGain = 1.0;
    double m_alpha = 0.01;
    double m_oneMinusAlpha = 0.99;
    std::vector<Band> m_bands;
    std::vector<BiQuadSection> m_sections;
};

// The transmitter's ten-band equaliser (31 Hz .. 1 kHz) over a ParametricEqualizer at 39062.5 Hz.
class TxEqualizer {
public:
    static constexpr int kBands = 10;

    TxEqualizer();

    // On a change the engine's applied gain restarts at 1.
    void setEnabled(bool enabled);
    // Limited to -30..30 dB; the applied gain moves towards it.
    void setGain(double gainDb);
    // band < 10; the gain is kept as whole dB (truncated toward zero).
    void setBandGain(unsigned band, double gainDb);
    void setBandFrequency(unsigned band, double frequency);
    void setBandQuality(unsigned band, double q);
    void process(COMPLEX* data, unsigned n) { m_engine.process(data, n); }
    void reset() { m_engine.reset(); }

    bool enabled() const { return m_enabled; }
    double gainDb() const { return m_gainDb; }
    const ParametricEqualizer& engine() const { return m_engine; }

private:
    void applyBand(unsigned band);

    bool m_enabled = false;
    double m_sampleRate = 39062.5;
    double m_gainDb = 0.0;
    std::array<int, kBands> m_gains{};
    std::array<double, kBands> m_frequencies = {31, 63, 87, 125, 175, 250, 350, 500, 700, 1000};
    std::array<double, kBands> m_qualities;
    ParametricEqualizer m_engine;
};
