/*
 * Runs an adaptive line enhancer over complex samples in place and outputs its prediction error.
 * Each sample is pushed into a mirrored history, predicted from references delay samples older and
 * replaced by the error, which also corrects the weights before the next sample. History, weights
 * and write index carry over between blocks until clear().
 */
#include "AutoNotch.h"

#include "DspVector.h"
#include "NlmsKernel.h"

#include <algorithm>

namespace {

// One sample of the enhancer over N contiguous references r and weights c; returns the error.
VTR_CLONES COMPLEX adapt(double xr, double xi, const double* __restrict rRe, const double* __restrict rIm,
                         double* __restrict cRe, double* __restrict cIm, int N, double mu, double keep)
{
    double yr, yi, p;
    nlms::filter(rRe, rIm, cRe, cIm, N, yr, yi, p);
    const double er = xr - yr, ei = xi - yi;
    // The floor caps the gain at mu / 1e-10 when p is zero or tiny.
    const double g = mu / std::max(1e-10, p);
    nlms::update(rRe, rIm, cRe, cIm, N, g * er, g * ei, keep);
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
        nlms::pushHistory(hRe, hIm, w, kCapacity, kMirror, xr, xi);
        // The write index runs downwards, so older samples lie above it: with w = 1000 and delay
        // 64, base is 1064 & 1023 = 40.
        const int base = (w + delay) & kMask;
        samples[i] = adapt(xr, xi, hRe + base, hIm + base, m_cRe.get(), m_cIm.get(), N, mu, keep);
        w = (w + kMask) & kMask;
    }
    m_write = w;
}
