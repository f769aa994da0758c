#pragma once

#include "DspComplex.h"

#include <vector>

// Multiplies blocks by exp(j(2 pi frequency k + phase)); the CW pitch shifter of the receivers.
class FrequencyShifter {
public:
    // Cycles per sample, taken modulo 1 into [0, 1).
    void setFrequency(double frequency);
    // Radians, taken modulo 2 pi into [0, 2 pi).
    void setPhase(double phase);
    // Longest piece one tone run covers; longer blocks are shifted piece by piece.
    void setBufferSize(int size);
    void process(COMPLEX* data, unsigned n);

    double frequency() const { return m_frequency; }
    double phase() const { return m_phase; }
    int bufferSize() const { return static_cast<int>(m_tone.size()); }

private:
    double m_frequency = 0.0;
    double m_phase = 0.0;
    std::vector<COMPLEX> m_tone = std::vector<COMPLEX>(4096);
};
