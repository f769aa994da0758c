#pragma once

#include "DcBlocker.h"
#include "DspComplex.h"
#include "FftFilter.h"

// Narrow-band FM demodulator: a second-order phase-locked loop whose frequency integrator, less
// its slowly tracked mean, is the audio; DC blocker, a start-up mute of 1600 samples after each
// reset, and a +-12.5 kHz low-pass.
class DemodNFM {
public:
    static constexpr int kStartupSamples = 1600;

    DemodNFM();

    // Loop gains, output scale and low-pass follow the rate.
    void setSampleRate(double fs);
    // Loop phase, tracker and filters to rest, start-up mute re-armed; the frequency integrator
    // keeps its value.
    void reset();
    // Returns the low-pass result (false for null data or n = 0).
    bool process(COMPLEX* data, unsigned n);

    double alpha() const { return m_alpha; }
    double beta() const { return m_beta; }
    double scale() const { return m_scale; }
    double frequency() const { return m_freq; }
    double theta() const { return m_theta; }
    double dc() const { return m_dc; }
    bool muting() const { return m_startup == 1; }

private:
    void demodulate(COMPLEX* data, unsigned n);

    double m_theta = 0.0;
    double m_i = 0.0;
    double m_q = 0.0;
    double m_cos = 0.0;
    double m_sin = 0.0;
    double m_alpha = 0.0;
    double m_beta = 0.0;
    double m_freq = 0.0;
    double m_freqMin = -1000.0;
    double m_freqMax = 1000.0;
    double m_error = 0.0;
    double m_dc = 0.0;
    double m_scale = 0.0;
    int m_startup = 1;
    int m_startupCount = 0;
    FftFilter m_lowPass;
    DcBlocker m_dcBlocker{0.995};
};
