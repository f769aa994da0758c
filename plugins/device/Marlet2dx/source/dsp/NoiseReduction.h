#pragma once

#include "DspComplex.h"
#include "DspMemory.h"

// Noise reduction of a receiver channel: an NLMS predictor whose output is its prediction of each
// sample from the samples 'delay' back, so what is predictable (tones, voiced speech) passes and
// uncorrelated noise is lowered; the output level follows half the input level through a slow
// gain correction. The owners write the settings directly and call clear() where the history and
// weights must restart.
class NoiseReduction {
public:
    static constexpr int kCapacity = 1024; // history ring
    static constexpr int kMask = kCapacity - 1;
    static constexpr int kMaxTaps = 2048;

    NoiseReduction();
    NoiseReduction(const NoiseReduction&) = delete;
    NoiseReduction& operator=(const NoiseReduction&) = delete;

    bool enabled = false;
    int taps = 60;           // 0 .. kMaxTaps
    int delay = 64;          // samples
    double gain = 0.0007;    // adaptation step
    double leak = 0.00001;
    double outputGain = 1.0; // level correction, updated after every block

    // Nothing while disabled; otherwise each sample becomes its prediction, scaled by the
    // updated level correction.
    void process(COMPLEX* samples, int n);
    // Write index 0, history and weights zeroed.
    void clear();

    int writeIndex() const { return m_write; }
    COMPLEX weight(int k) const { return {m_wRe[k], m_wIm[k]}; }

private:
    // Split history, each value written at w, w + 1024 and (when it fits) w + 2048, so the
    // references of any write index are one contiguous run of up to kMaxTaps values.
    static constexpr int kMirror = kCapacity + kMaxTaps;

    int m_write = 0;
    vtr::dsp::AlignedPtr<double> m_hRe;
    vtr::dsp::AlignedPtr<double> m_hIm;
    vtr::dsp::AlignedPtr<double> m_wRe;
    vtr::dsp::AlignedPtr<double> m_wIm;
};
