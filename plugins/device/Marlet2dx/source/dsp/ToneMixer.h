#pragma once

#include "DspComplex.h"
#include "DspMemory.h"

// Frequency shift by multiplication with a generated tone, in one or two stages. setFrequency(x)
// moves a signal at +x cycles per sample to 0.
class ToneMixer {
public:
    static constexpr int kCapacity = 16384;

    ToneMixer();
    ToneMixer(const ToneMixer&) = delete;
    ToneMixer& operator=(const ToneMixer&) = delete;

    // Stage frequency := -x limited to [-0.5, 0.5], plus 1 when negative.
    void setFrequency(double x);
    void setSecondFrequency(double x);
    void setSecondStage(bool on) { m_secondStage = on; }
    // Longer blocks than kCapacity are shifted piece by piece.
    void process(COMPLEX* samples, int n);

    bool secondStage() const { return m_secondStage; }
    double frequency() const { return m_frequency1; }
    double secondFrequency() const { return m_frequency2; }
    double phase() const { return m_phase1; }
    double secondPhase() const { return m_phase2; }

private:
    static double stageFrequency(double x);
    void shift(COMPLEX* samples, int n, double frequency, double* phase);

    bool m_secondStage = false;
    double m_phase1 = 0.0;
    double m_phase2 = 0.0;
    double m_frequency1 = 0.0;
    double m_frequency2 = 0.0;
    vtr::dsp::AlignedPtr<COMPLEX> m_tone;
};

// Gain that moves towards a target in dB with a one-pole time constant.
class GainRamp {
public:
    // k = exp(-1000 / (rate * ms)).
    void setTimeConstant(int ms, double rate);
    // Targets above 0 dB give 1; below -59 dB, 10^-6.5. Returns the linear target.
    double setTarget(double db);
    void setCurrent(double gain) { m_current = gain; }
    void apply(COMPLEX* samples, unsigned n);

    double coefficient() const { return m_k; }
    double current() const { return m_current; }
    double target() const { return m_target; }

private:
    double m_k = 0.0;
    int m_timeConstant = 0;
    double m_rate = 0.0;
    double m_current = 0.0;
    double m_target = 1.0;
};
