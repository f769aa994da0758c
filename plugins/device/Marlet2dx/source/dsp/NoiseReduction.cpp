/*
 * Replaces each sample with an NLMS prediction made from older samples. process() stores the
 * sample in the mirrored history, predict() filters the delayed references and then adapts the
 * weights by the error, and the finished block is scaled by outputGain. Write index, weights and
 * gain carry over from block to block; clear() leaves the gain alone.
 */
#include "NoiseReduction.h"

#include "DspVector.h"
#include "NlmsKernel.h"

#include <algorithm>
#include <cmath>

namespace {

// One sample over N contiguous references r and weights w: returns the prediction and adapts the
// weights towards the error.
VTR_CLONES COMPLEX predict(double xr, double xi, const double* __restrict rRe, const double* __restrict rIm,
                           double* __restrict wRe, double* __restrict wIm, int N, double mu, double keep)
{
    double yr, yi, p;
    nlms::filter(rRe, rIm, wRe, wIm, N, yr, yi, p);
    // Dividing by the reference power makes the step independent of level; the small constant
    // avoids dividing by zero on a silent history.
    const double g = mu / (p + 1e-10);
    nlms::update(rRe, rIm, wRe, wIm, N, g * (xr - yr), g * (xi - yi), keep);
    return {yr, yi};
}

} // namespace

NoiseReduction::NoiseReduction()
    : m_hRe(vtr::dsp::makeAligned<double>(kMirror))
    , m_hIm(vtr::dsp::makeAligned<double>(kMirror))
    , m_wRe(vtr::dsp::makeAligned<double>(kMaxTaps))
    , m_wIm(vtr::dsp::makeAligned<double>(kMaxTaps))
{
    clear();
}

void NoiseReduction::clear()
{
    m_write = 0;
    vtr::dsp::zero(m_hRe.get(), kMirror);
    vtr::dsp::zero(m_hIm.get(), kMirror);
    vtr::dsp::zero(m_wRe.get(), kMaxTaps);
    vtr::dsp::zero(m_wIm.get(), kMaxTaps);
}

void NoiseReduction::process(COMPLEX* samples, int n)
{
    if (!enabled || !samples || n <= 0)
        return;
    const int N = std::clamp(taps, 0, kMaxTaps);
    const double keep = 1.0 - leak * gain;
    double* hRe = m_hRe.get();
    double* hIm = m_hIm.get();
    double inPower = 0.0, outPower = 0.0;
    int w = m_write;
    for (int i = 0; i < n; ++i) {
        const double xr = samples[i].re, xi = samples[i].im;
        inPower += xr * xr + xi * xi;
        nlms::pushHistory(hRe, hIm, w, kCapacity, kMirror, xr, xi);
        // The write index runs downwards, so higher positions are older: at w = 1000 with delay 64
        // the run starts at 40, written 64 samples ago.
        const int base = (w + delay) & kMask;
        const COMPLEX y = predict(xr, xi, hRe + base, hIm + base, m_wRe.get(), m_wIm.get(), N, gain, keep);
        outPower += y.re * y.re + y.im * y.im;
        samples[i] = y;
        w = (w + kMask) & kMask;
    }
    m_write = w;
    // The floors make a silent block yield 0.5. Amplitudes of 10 in and 2 out give 2.5, moving a
    // gain of 1.0 to 1.03.
    const double c = std::max(0.001, std::sqrt(inPower)) / std::max(0.001, std::sqrt(outPower)) * 0.5;
    outputGain = 0.02 * std::min(c, 30.0) + 0.98 * outputGain;
    vtr::dsp::mulC(outputGain, samples, n);
}
