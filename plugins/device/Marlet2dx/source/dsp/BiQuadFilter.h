#pragma once

#include "DspComplex.h"

// Coefficients of one second-order section: y = b0 x + s1; s1 = b1 x + s2 - a1 y; s2 = b2 x - a2 y.
struct BiQuadCoefficients {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// The seven bilinear-transform designs (types 0..6 as BiQuadFilter::Type), f a fraction of the
// sample rate, q at least 0.1. False (c untouched) for any other type.
bool designBiQuad(int type, double f, double q, double gainDb, BiQuadCoefficients& c);

// State of one section over complex samples: the real and imaginary parts run independently.
struct BiQuadState {
    double s1re = 0.0, s2re = 0.0, s1im = 0.0, s2im = 0.0;
    COMPLEX last{0.0, 0.0};

    void run(const BiQuadCoefficients& c, COMPLEX* data, int n);
    void reset() { *this = BiQuadState(); }
};

// A single switchable section of the receivers (audio peak filters, equaliser bands). After a
// PEAK or shelf design the output is scaled by 10^(-gain/20), so a peak keeps its centre at unity.
class BiQuadFilter {
public:
    enum Type { LOWPASS = 0, HIGHPASS = 1, BANDPASS = 2, NOTCH = 3, PEAK = 4, LOW_SHELF = 5, HIGH_SHELF = 6 };

    void init(Type type, double f, double q, double gainDb);
    // With the compensation step, times 10^(extraGainDb/20); false (data untouched) for null
    // data or n <= 0. Pass the gain as a double: an integer literal is ambiguous with the bool form.
    bool process(COMPLEX* data, int n, double extraGainDb);
    // Without the compensation step.
    bool process(COMPLEX* data, int n, bool);
    void reset() { m_state.reset(); }

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    double compensation() const { return m_compensation; }
    const BiQuadCoefficients& coefficients() const { return m_c; }
    COMPLEX lastOutput() const { return m_state.last; }

private:
    bool run(COMPLEX* data, int n);

    bool m_enabled = false;
    double m_compensation = 1.0;
    BiQuadCoefficients m_c;
    BiQuadState m_state;
};

// A section held by value in the transmit filters and the parametric equaliser. A new section is
// enabled, at rest and flat (PEAK at 0.1, q 1, 0 dB).
class BiQuadSection {
public:
    BiQuadSection();

    // q at least 0.1; no compensation; a type outside 0..6 leaves the section unchanged.
    static void design(BiQuadSection& section, int type, double f, double q, double gainDb);
    void process(COMPLEX* data, unsigned n);
    void reset() { m_state.reset(); }

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    const BiQuadCoefficients& coefficients() const { return m_c; }
    COMPLEX lastOutput() const { return m_state.last; }

private:
    bool m_enabled = true;
    BiQuadCoefficients m_c;
    BiQuadState m_state;
};
