#pragma once

#include "DcBlocker.h"
#include "DspComplex.h"
#include "FftFilter.h"

// Envelope AM demodulator: magnitude, DC blocker, audio low-pass of +-bandwidth.
class vtrDemodAM {
public:
    vtrDemodAM();

    // Clears the DC blocker and re-designs the low-pass for the rate.
    void setSampleRate(double fs);
    // Audio bandwidth in Hz; re-designs the low-pass.
    void setBandwidth(double hz);
    // Zeroes the DC blocker and the low-pass overlap.
    void reset();
    // Each sample becomes (|x|, |x|), then DC blocker and low-pass; false for null data or n = 0.
    bool process(COMPLEX* data, unsigned n);

    double sampleRate() const { return m_sampleRate; }
    double bandwidth() const { return m_bandwidth; }

private:
    void design();

    double m_sampleRate = 39062.5;
    double m_bandwidth = 3000.0;
    DcBlocker m_dcBlocker{0.995};
    FftFilter m_lowPass;
};
