#pragma once

#include "DspComplex.h"
#include "DspIir.h"
#include "DspMemory.h"

// Butterworth or Chebyshev type I low- or high-pass on complex samples: the real and the imaginary
// parts run through two states of the same design.
class IirFilter {
public:
    static constexpr int kCapacity = 4096;

    IirFilter();
    IirFilter(const IirFilter&) = delete;
    IirFilter& operator=(const IirFilter&) = delete;

    // family 0 Butterworth, else Chebyshev type I (ripple in dB); highpass 0 low-pass, else
    // high-pass; order 1..8. Both delay lines start at zero. A design that cannot be made logs
    // "IirFilter::init(" and returns false with no filter left.
    bool init(int family, int highpass, double cutoffHz, double sampleRate, int order, double ripple);
    // Filters n samples in place when enabled and designed; always true.
    bool process(COMPLEX* data, unsigned n);
    // Zeroes both delay lines.
    void clear();

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    bool designed() const { return m_re.valid(); }
    double sampleRate() const { return m_sampleRate; }
    int family() const { return m_family; }
    int highpass() const { return m_highpass; }
    int order() const { return m_order; }

private:
    double m_sampleRate = 39062.5;
    int m_family = 0;
    int m_highpass = 0;
    int m_order = 0;
    bool m_enabled = true;
    vtr::dsp::IirState m_re;
    vtr::dsp::IirState m_im;
    vtr::dsp::AlignedPtr<double> m_workRe;
    vtr::dsp::AlignedPtr<double> m_workIm;
};
