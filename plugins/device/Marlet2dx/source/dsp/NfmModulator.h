#pragma once

#include "DspComplex.h"
#include "DspMemory.h"
#include "FftEqualizer.h"
#include "FftFilter.h"
#include "IirFilter.h"

// Narrow-band FM of the transmit audio: pre-emphasis, optional CTCSS tone and 1750 Hz burst tone,
// phase modulation by the imaginary part, then a band filter of +-deviation.
class NfmModulator {
public:
    static constexpr int kBlock = 4096; // longest piece the tone buffers take
    static constexpr int kOutputTaps = 700;

    NfmModulator();
    NfmModulator(const NfmModulator&) = delete;
    NfmModulator& operator=(const NfmModulator&) = delete;

    // Rate, the CTCSS high-pass, the output filter and the phase step.
    void setSampleRate(double rate);
    // Deviation, output filter re-designed for +-hz, phase step.
    void setDeviation(double hz);
    void setCtcssEnabled(bool on) { m_ctcssEnabled = on; }
    // Amplitude of the CTCSS tone, 0.10 .. 1.00.
    void setCtcssLevel(double level) { m_ctcssLevel = level; }
    double ctcssLevel() const { return m_ctcssLevel; }
    // Index into the 42-tone table; others ignored.
    void setCtcssTone(int index);
    // Weight back to 1.0; switching off empties the burst buffer so the voice fades back in.
    void setBurstEnabled(bool on);
    void setBurstFrequency(double hz) { m_burstFrequency = hz; }
    // Phases zeroed, filter histories cleared.
    void reset();
    void process(COMPLEX* data, unsigned n);

    double deviation() const { return m_deviation; }
    double phaseStep() const { return m_phaseStep; }
    double phase() const { return m_phase; }
    double burstWeight() const { return m_weight; }
    bool burstEnabled() const { return m_burstEnabled; }
    bool ctcssEnabled() const { return m_ctcssEnabled; }
    int ctcssTone() const { return m_ctcssIndex; }
    const FftEqualizer& preEmphasis() const { return m_preEmphasis; }

private:
    void step(COMPLEX* data, int n);

    double m_sampleRate = 39062.5;
    double m_deviation = 6250.0;
    double m_phaseStep = 0.0;
    double m_phase = 0.0;
    FftEqualizer m_preEmphasis;
    bool m_ctcssEnabled = false;
    int m_ctcssIndex = 0;
    double m_ctcssLevel = 0.15;
    double m_ctcssPhase = 0.0;
    IirFilter m_ctcssHighPass;
    bool m_burstEnabled = false;
    double m_burstFrequency = 1750.0;
    double m_burstPhase = 0.0;
    double m_weight = 0.0;
    vtr::dsp::AlignedPtr<COMPLEX> m_tone;
    vtr::dsp::AlignedPtr<COMPLEX> m_burst;
    FftFilter m_output;
};
