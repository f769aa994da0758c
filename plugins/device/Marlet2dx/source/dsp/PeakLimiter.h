#pragma once

#include "DspComplex.h"

// Peak limiter: the gain follows min(1, ceiling / peak) down with the attack coefficient at once,
// and up with the release coefficient only after the hang time has passed without a fall.
class PeakLimiter {
public:
    PeakLimiter();

    // Recomputes both coefficients; the hang counter restarts and the gain returns to 1.
    void setSampleRate(double fs);
    void setAttack(double ms);
    void setRelease(double ms);
    void setHang(double ms);
    void setBoost(double db);
    void setMaximum(double db);
    void setCeiling(double linear) { m_ceiling = linear; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    void process(COMPLEX* data, unsigned n);

    bool enabled() const { return m_enabled; }
    double sampleRate() const { return m_sampleRate; }
    double attackCoefficient() const { return m_aA; }
    double releaseCoefficient() const { return m_aR; }
    double currentGain() const { return m_currentGain; }
    double ceiling() const { return m_ceiling; }
    double boost() const { return m_boost; }
    int hangCounter() const { return m_hangCounter; }

private:
    void updateCoefficients();

    bool m_enabled = false;
    double m_sampleRate = 48000.0;
    double m_attackMs = 1.0;
    double m_releaseMs = 20.0;
    double m_currentGain = 1.0;
    double m_boostDb = 0.0;
    double m_boost = 1.0;
    double m_maximumDb = 0.0;
    double m_ceiling = 1.0;
    double m_hangMs = 20.0;
    double m_hangSeconds = 0.02;
    int m_hangCounter = 0;
    double m_aA = 0.0;
    double m_aR = 0.0;
};

// Audio clipper: input gain, then a soft knee between T and U dB (or a hard clip to +-1) on each
// part, then output gain.
class AudioClipper {
public:
    void process(COMPLEX* data, unsigned n);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setSoft(bool soft) { m_soft = soft; }
    void setInputDb(double db) { m_inputDb = db; }
    void setOutputDb(double db) { m_outputDb = db; }
    // Knee from T to U dB, curve (1 - (L - T) k)^2 K.
    void setKnee(double T, double U, double K, double k);
    bool enabled() const { return m_enabled; }
    bool soft() const { return m_soft; }

    // The soft law for a level L in dB.
    double softLevel(double L) const;

private:
    bool m_enabled = false;
    bool m_soft = false;
    double m_inputDb = 0.0;
    double m_outputDb = 0.0;
    double m_T = -2.0;
    double m_U = 2.0;
    double m_K = -2.0;
    double m_k = 0.25;
};
