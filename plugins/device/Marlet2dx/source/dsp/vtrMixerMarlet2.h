#pragma once

#include "DspComplex.h"
#include "PeakLimiter.h"

#include <QVector>

// Receive audio mixer of the DSP host: sums the receivers' audio, applies mute and the master
// gain (smoothed, about 50 ms at 39062.5 Hz), then the peak limiter and a hard clip to +-1.
class vtrMixerMarlet2 {
public:
    vtrMixerMarlet2();

    // out[0..n) := sum of inputs[0 .. inputCount) (each at least n long), mute, gain, limiter,
    // clipper.
    void process(const QVector<COMPLEX>* inputs, COMPLEX* out, unsigned n, unsigned inputCount);

    void setMute1(bool mute) { m_mute1 = mute; }
    void setMute2(bool mute) { m_mute2 = mute; }
    void setVolume(float target) { m_target = target; }
    float volume() const { return m_target; }
    float currentGain() const { return m_current; }
    const PeakLimiter& limiter() const { return m_limiter; }
    const AudioClipper& clipper() const { return m_clipper; }

private:
    bool m_mute1 = false;
    bool m_mute2 = false;
    float m_target = 1.0f;
    float m_current = 0.0f;
    float m_a;
    float m_b;
    PeakLimiter m_limiter;
    AudioClipper m_clipper;
};
