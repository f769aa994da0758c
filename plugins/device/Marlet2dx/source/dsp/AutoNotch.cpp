#include "AutoNotch.h"

#include "DspVector.h"

#include <algorithm>

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VTR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VTR_CLONES
#endif

namespace {

// One sample of the enhancer over N contiguous references r and weights c; returns the error.
VTR_CLONES COMPLEX adapt(double xr, double xi, const double* __restrict rRe, const double* __restrict rIm,
                         double* __restrict cRe, double* __restrict cIm, int N, double mu, double keep)
{
    double yr = 0.0, yi = 0.0, p = 0.0;
#pragma omp simd reduction(+ : yr, yi, p)
    for (int k = 0; k < N; ++k) {
        yr += cRe[k] * rRe[k] + cIm[k] * rIm[k];
        yi += cRe[k] * rIm[k] - cIm[k] * rRe[k];
        p += rRe[k] * rRe[k] + rIm[k] * rIm[k];
    }
    const double er = xr - yr, ei = xi - yi;
    const double g = mu / std::max(1e-10, p);
    const double gr = g * er, gi = g * ei;
#pragma omp simd
    for (int k = 0; k < N; ++k) {
        const double r = rRe[k], i = rIm[k];
        cRe[k] = keep * cRe[k] + (gr * r + gi * i);
        cIm[k] = keep * cIm[k] + (gr * i - gi * r);
    }
    return {er, ei};
}

} // namespace

AutoNotch::AutoNotch()
    : m_hRe(vtr::dsp::makeAligned<double>(kMirror))
    , m_hIm(vtr::dsp::makeAligned<double>(kMirror))
    , m_cRe(vtr::dsp::makeAligned<double>(kMaxTaps))
    , m_cIm(vtr::dsp::makeAligned<double>(kMaxTaps))
{
    clear();
}

void AutoNotch::clear()
{
    m_write = 0;
    vtr::dsp::zero(m_hRe.get(), kMirror);
    vtr::dsp::zero(m_hIm.get(), kMirror);
    vtr::dsp::zero(m_cRe.get(), kMaxTaps);
    vtr::dsp::zero(m_cIm.get(), kMaxTaps);
}

void AutoNotch::process(COMPLEX* samples, int n)
{
    if (!on || !samples || n <= 0)
        return;
    const int N = std::clamp(taps, 0, kMaxTaps);
    const double keep = 1.0 - leak * mu;
    double* hRe = m_hRe.get();
    double* hIm = m_hIm.get();
    int w = m_write;
    for (int i = 0; i < n; ++i) {
        const double xr = samples[i].re, xi = samples[i].im;
        for (int at = w; at < kMirror; at += kCapacity) {
            hRe[at] = xr;
            hIm[at] = xi;
        }
        const int base = (w + delay) & kMask;
        samples[i] = adapt(xr, xi, hRe + base, hIm + base, m_cRe.get(), m_cIm.get(), N, mu, keep);
        w = (w + kMask) & kMask;
    }
    m_write = w;
}
