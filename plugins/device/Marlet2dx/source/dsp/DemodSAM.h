#pragma once

#include "DcBlocker.h"
#include "DspComplex.h"
#include "FftFilter.h"

// Synchronous AM demodulator: a second-order phase-locked loop (30 Hz natural bandwidth) locks to
// the carrier; the in-phase part is the audio, through a DC blocker and a +-bandwidth low-pass.
class DemodSAM {
public:
    DemodSAM();

    // Ignored for rate <= 0; loop gains, DC blocker and low-pass follow the rate. Phase and
    // integrator keep their values.
    void setRate(double rate);
    // Audio bandwidth in Hz; re-designs the low-pass.
    void setBandwidth(double hz);
    // Zeroes the DC blocker and the low-pass overlap; the loop keeps its phase and integrator.
    void reset();
    // False, with a warning, for null samples or n <= 0.
    bool process(COMPLEX* samples, int n);

    double rate() const { return m_rate; }
    double bandwidth() const { return m_bandwidth; }
    double alpha() const { return m_alpha; }
    double beta() const { return m_beta; }
    double phase() const { return m_phase; }
    double integrator() const { return m_integrator; }

private:
    void design();

    double m_rate = 39062.5;
    double m_phase = 0.0;
    double m_integrator = 0.0;
    double m_min = -1000.0;
    double m_max = 1000.0;
    double m_alpha = 0.0;
    double m_beta = 0.0;
    double m_bandwidth = 3000.0;
    DcBlocker m_dcBlocker{0.995};
    FftFilter m_lowPass;
};
