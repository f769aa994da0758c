/*
 * Shapes complex samples with one 200-tap filter mixed from band kernels. A rate change designs
 * the kernels, a gain change only reweights them, and both end in rebuild(), which makes the
 * response step() multiplies with. The constructor designs nothing, so the response is zero until
 * setSampleRate() has run. A rebuild leaves the overlap, the tails of past pieces, as it is.
 */
#include "FftEqualizer.h"

#include "BandDesign.h"
#include "DspVector.h"

#include <algorithm>
#include <cmath>

namespace dsp = vtr::dsp;

namespace {

// Band edges in Hz, kernel order: the negative-frequency mirrors first, then 0 .. 20000 Hz.
constexpr double kLower[FftEqualizer::kKernels] = {
    -20000, -13600, -9100, -6800, -4800, -3400, -2400, -1700, -1200, -850, -600, -425, -300, -212, -150, -106, -75, -47,
    0, 47, 75, 106, 150, 212, 300, 425, 600, 850, 1200, 1700, 2400, 3400, 4800, 6800, 9100, 13600};
constexpr double kUpper[FftEqualizer::kKernels] = {
    -13600, -9100, -6800, -4800, -3400, -2400, -1700, -1200, -850, -600, -425, -300, -212, -150, -106, -75, -47, 0,
    47, 75, 106, 150, 212, 300, 425, 600, 850, 1200, 1700, 2400, 3400, 4800, 6800, 9100, 13600, 20000};

} // namespace

FftEqualizer::FftEqualizer()
    : m_kernels(dsp::makeAligned<COMPLEX>(kKernels * kTaps))
    , m_response(dsp::makeAligned<COMPLEX>(kCapacity))
    , m_work(dsp::makeAligned<COMPLEX>(kCapacity))
    , m_overlap(dsp::makeAligned<COMPLEX>(kCapacity))
{
    m_gains.fill({1.0, 0.0});
    dsp::zero(m_kernels.get(), kKernels * kTaps);
    dsp::zero(m_response.get(), kCapacity);
    dsp::zero(m_work.get(), kCapacity);
    dsp::zero(m_overlap.get(), kCapacity);
    m_window.init(Window::HANN, kTaps);
    m_spectrum.init(kFftSize);
}

void FftEqualizer::setSampleRate(double fs)
{
    m_sampleRate = fs;
    dsp::zero(m_response.get(), kCapacity);
    for (int b = 0; b < kKernels; ++b) {
        // Edges past half the rate are pulled in: at 39062.5 Hz the last band ends at 19531.25,
        // not 20000.
        const double lo = std::max(-fs / 2.0, kLower[b]);
        const double hi = std::min(fs / 2.0, kUpper[b]);
        designBandPass(m_kernels.get() + b * kTaps, kTaps, 100, lo / fs, hi / fs);
    }
    rebuild();
}

void FftEqualizer::setGains(const QList<int>& gainsDb)
{
    if (gainsDb.size() != kBands)
        return;
    double positive = 0.0;
    for (int i = 0; i < kBands; ++i) {
        const double g = std::pow(10.0, gainsDb[i] / 20.0);
        // Band i sits at 18 + i and its mirror at 17 - i, so gain 0 goes to kernels 18 and 17.
        m_gains[kBands + i] = {g, 0.0};
        m_gains[kBands - 1 - i] = {g, 0.0};
        positive += std::max(0, gainsDb[i]);
    }
    // This is -S/12 dB: three bands at +12 give S = 36, a factor of about 0.708 or -3 dB.
    m_outputGain = std::pow(10.0, -positive / 240.0);
    rebuild();
}

void FftEqualizer::rebuild()
{
    COMPLEX* r = m_response.get();
    dsp::zero(r, kCapacity);
    for (int b = 0; b < kKernels; ++b) {
        const double g = m_gains[b].re;
        const COMPLEX* kernel = m_kernels.get() + b * kTaps;
        for (int k = 0; k < kTaps; ++k) {
            r[k].re += g * kernel[k].re;
            r[k].im += g * kernel[k].im;
        }
    }
    // Windowing is linear, so one pass over the weighted sum equals windowing each kernel first.
    m_window.apply(r, kTaps);
    m_spectrum.dFft(r, kFftSize);
    dsp::mulC(250.0, r, kFftSize);
}

bool FftEqualizer::process(COMPLEX* data, unsigned n)
{
    if (!m_enabled || !data || n == 0)
        return false;
    COMPLEX* const begin = data;
    const unsigned total = n;
    while (n > 0) {
        const int piece = static_cast<int>(std::min<unsigned>(n, kBlock));
        step(data, piece);
        data += piece;
        n -= static_cast<unsigned>(piece);
    }
    dsp::mulC(m_outputGain, begin, static_cast<int>(total));
    return true;
}

void FftEqualizer::step(COMPLEX* data, int n)
{
    COMPLEX* work = m_work.get();
    COMPLEX* overlap = m_overlap.get();
    // Zero padding gives the tail room: 512 samples grow to 512 + 199 = 711, within 1024 points,
    // so nothing wraps around.
    dsp::zero(work + n, kFftSize - n);
    dsp::copy(data, work, n);
    m_spectrum.dFft(work, kFftSize);
    dsp::mul(m_response.get(), work, kFftSize);
    m_spectrum.iFft(work, kFftSize);
    dsp::add(work, overlap, kFftSize);
    dsp::copy(overlap, data, n);
    // The first n sums are complete and have gone out. The rest move to the front, and the end is
    // cleared for the next addition.
    dsp::move(overlap + n, overlap, kFftSize - n);
    dsp::zero(overlap + kFftSize - n, n);
}

void FftEqualizer::clear()
{
    dsp::zero(m_overlap.get(), kCapacity);
}
