#pragma once

#include "DspComplex.h"
#include "DspMemory.h"

// Automatic notch: an NLMS line enhancer whose output is its prediction error, so steady tones
// (predictable from samples 'delay' back) are removed and speech and noise pass. The owners write
// the settings directly and call clear() where the history and weights must restart.
class AutoNotch {
public:
    static constexpr int kCapacity = 1024;
    static constexpr int kMask = kCapacity - 1;
    static constexpr int kMaxTaps = 2048;

    AutoNotch();
    AutoNotch(const AutoNotch&) = delete;
    AutoNotch& operator=(const AutoNotch&) = delete;

    int on = 0;
    int taps = 60;      // 0 .. kMaxTaps
    int delay = 64;     // samples
    double mu = 0.0007; // adaptation step
    double leak = 0.00001;

    void process(COMPLEX* samples, int n);
    // Write index 0, history and weights zeroed.
    void clear();

    int writeIndex() const { return m_write; }
    COMPLEX coefficient(int k) const { return {m_cRe[k], m_cIm[k]}; }

private:
    // The history is kept as split parts, each written three times (at w, w + 1024 and, when it
    // fits, w + 2048), so the references of any write index are one contiguous run of up to
    // kMaxTaps values.
    static constexpr int kMirror = kCapacity + kMaxTaps;

    int m_write = 0;
    vtr::dsp::AlignedPtr<double> m_hRe;
    vtr::dsp::AlignedPtr<double> m_hIm;
    vtr::dsp::AlignedPtr<double> m_cRe;
    vtr::dsp::AlignedPtr<double> m_cIm;
};
