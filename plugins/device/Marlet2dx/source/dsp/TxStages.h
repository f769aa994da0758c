#pragma once

#include "DspComplex.h"
#include "FastFir.h"

#include <cstdint>
#include <cstring>
#include <vector>

// The per-sample voice stages of the transmit chain. Each works in place on a block and keeps its
// gains and states across blocks.
namespace txfast {

// 10^(dB/20) by building the upper half of a double from a scaled exponent (a few percent).
// The argument is limited to +-700 dB (NaN counts as -700) so the integer stays in range.
inline float dbToGain(float db)
{
    float x = db * 0.05f;
    x = x > -35.0f ? (x < 35.0f ? x : 35.0f) : -35.0f;
    const std::int32_t high = static_cast<std::int32_t>(x * 3468673.0f + 1072632448.0f);
    const std::uint64_t bits = static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return static_cast<float>(d);
}

// Square root by halving the exponent of a positive single-precision value.
inline float sqrtApprox(float p)
{
    std::int32_t bits;
    std::memcpy(&bits, &p, sizeof bits);
    bits = ((bits - (1 << 23)) >> 1) + (1 << 29);
    float r;
    std::memcpy(&r, &bits, sizeof r);
    return r;
}

// One-pole smoothing coefficient exp(-1000 / (ms * rate)).
double coefficient(double ms, double rate);

} // namespace txfast

// Cascade of first-order all-pass sections that spreads the phase of the voice (both parts alike).
class PhaseRotator {
public:
    static constexpr int kMaxSections = 30;

    PhaseRotator();

    // Sections limited to 1..30; b from the frequency; every state cleared.
    void setup(int sections, double frequencyHz, double sampleRate);
    void setSections(int sections) { setup(sections, m_frequency, m_sampleRate); }
    void setFrequency(double hz) { setup(m_sections, hz, m_sampleRate); }
    void clear();
    void process(COMPLEX* data, unsigned n);

    bool enabled = false;

    int sections() const { return m_sections; }
    double frequency() const { return m_frequency; }
    double coefficient() const { return m_b; }

private:
    int m_sections = 1;
    double m_frequency = 340.0;
    double m_sampleRate = 39062.5;
    double m_b = 0.0;
    // Per section: previous input and previous output of each part.
    std::vector<COMPLEX> m_x1;
    std::vector<COMPLEX> m_y1;
};

// Boost, then a gain that follows curve(x) / x of one of six transfer curves.
class PreProcessor {
public:
    static constexpr int kCurves = 6;

    PreProcessor();

    void setSampleRate(double rate);
    void setAttack(double ms);
    void setRelease(double ms);
    void setBoost(double linear) { m_boost = linear; }
    // 0..5; others ignored.
    void setMode(int mode);
    void process(COMPLEX* data, unsigned n);

    static float curve(int mode, float x);

    bool enabled = false;

    double currentGain() const { return m_currentGain; }
    void setCurrentGain(double g) { m_currentGain = g; }
    int mode() const { return m_mode; }
    double boost() const { return m_boost; }

private:
    double m_sampleRate = 39062.5;
    double m_attackMs = 10.0;
    double m_releaseMs = 10.0;
    double m_attackA = 0.0;
    double m_releaseA = 0.0;
    double m_currentGain = 1.0;
    double m_boost = 20.0;
    int m_mode = 1;
};

// Expands levels below the threshold by the ratio.
class TxNoiseGate {
public:
    TxNoiseGate();

    void setSampleRate(double rate);
    void setRatio(double ratio) { m_ratio = ratio; }
    void setThreshold(double db) { m_threshold = db; }
    void setAttack(double ms);
    void setRelease(double ms);
    void process(COMPLEX* data, unsigned n);

    bool enabled = false;

    double currentGain() const { return m_currentGain; }
    double ratio() const { return m_ratio; }
    double threshold() const { return m_threshold; }

private:
    double m_sampleRate = 39062.5;
    double m_ratio = 2.0;
    double m_threshold = -45.0;
    double m_attackMs = 10.0;
    double m_releaseMs = 10.0;
    double m_attackA = 0.0;
    double m_releaseA = 0.0;
    double m_currentGain = 1.0;
};

// Peak compressor with a hard knee (type 0) or a quadratic soft knee (type 1) and make-up gain.
class TxCompressor {
public:
    TxCompressor();

    void setSampleRate(double rate);
    void setAttack(double ms);
    void setRelease(double ms);
    void setRatio(double ratio);
    void setThreshold(double db);
    void setKnee(double db);
    void setType(int type) { m_type = type; }
    void process(COMPLEX* data, unsigned n);

    // Output level in dB of the soft-knee law for an input level L in dB.
    double softCurve(double L) const;
    // Output level in dB of the hard-knee law.
    double hardCurve(double L) const;

    bool enabled = false;

    double currentGain() const { return m_currentGain; }
    double makeup() const { return m_makeup; }
    double threshold() const { return m_threshold; }
    double ratio() const { return m_ratio; }
    double knee() const { return m_knee; }
    int type() const { return m_type; }

private:
    void updateCurve();

    double m_sampleRate = 39062.5;
    double m_attackMs = 5.0;
    double m_releaseMs = 10.0;
    double m_ratio = 3.0;
    double m_threshold = -40.0;
    int m_type = 0;
    double m_knee = 10.0;
    double m_inverseRatio = 1.0 / 3.0;
    double m_attackA = 0.0;
    double m_releaseA = 0.0;
    double m_currentGain = 1.0;
    double m_makeup = 0.0;
    double m_k0 = 0.0, m_k1 = 0.0, m_y0 = 0.0, m_y1 = 0.0;
};

// Low-pass pre-filter, then each sample limited in magnitude to the threshold (scaled to +-1),
// keeping its in-phase part in both components.
class TxClipper {
public:
    TxClipper();

    void setSampleRate(double rate) { m_sampleRate = rate; }
    void setThreshold(double linear) { m_threshold = linear; }
    void process(COMPLEX* data, unsigned n);
    // The clipping law alone, without the pre-filter.
    void clip(COMPLEX* data, unsigned n) const;
    void clear() { m_preFilter.clear(); }

    bool enabled = true;

    double threshold() const { return m_threshold; }

private:
    double m_sampleRate = 39062.5;
    double m_threshold = 0.12589254117941673; // 10^-0.9
    FastFir m_preFilter;
};
