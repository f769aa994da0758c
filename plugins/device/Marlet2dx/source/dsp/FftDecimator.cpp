#include "FftDecimator.h"

#include "DspVector.h"
#include "FftKernels.h"

#include <algorithm>

namespace dsp = vtr::dsp;

using fftk::log2Of;

FftDecimator::FftDecimator()
    : m_overlap(dsp::makeAligned<CF>(FftFilter::kCapacity))
{
    dsp::zero(m_overlap.get(), FftFilter::kCapacity);
}

void FftDecimator::clear()
{
    m_filter.clear();
    dsp::zero(m_overlap.get(), FftFilter::kCapacity);
    m_aligned = true;
}

int FftDecimator::longestPiece(const FftFilter& filter, int d)
{
    if (d < 1 || filter.taps() == 0)
        return 0;
    return std::max(filter.blockLength(), (filter.fftSize() - filter.taps() + 1) / d * d);
}

bool FftDecimator::prepare(int d)
{
    const int M = m_filter.fftSize();
    if (M == m_size && d == m_factor && m_filter.design() == m_design)
        return true;
    // The folded inverse needs d to divide the transform and at least 16 points.
    if (M < 16 * d || M % d != 0) {
        m_size = 0;
        m_factor = 0;
        return false;
    }
    if (M != m_size || d != m_factor) {
        if (m_forward.init(log2Of(M)) != dsp::StsOk || m_inverse.init(log2Of(M / d)) != dsp::StsOk) {
            m_size = 0;
            m_factor = 0;
            return false;
        }
        const std::size_t size = static_cast<std::size_t>(M);
        for (auto* buffer : {&m_response, &m_work, &m_spectrum, &m_folded, &m_low})
            *buffer = dsp::makeAligned<CF>(size);
        dsp::zero(m_work.get(), M);
        m_filled = 0;
        dsp::zero(m_overlap.get(), FftFilter::kCapacity);
    }
    // The forward transform is unscaled: its 1/M goes into the response.
    const COMPLEX* response = m_filter.response();
    CF* scaled = m_response.get();
    for (int i = 0; i < M; ++i)
        scaled[i] = {static_cast<float>(response[i].re / M), static_cast<float>(response[i].im / M)};
    m_size = M;
    m_factor = d;
    m_design = m_filter.design();
    return true;
}

// One piece of n samples (a multiple of d): forward transform, product with the response folded
// into M / d bins, inverse at the low rate, overlap-add at the low rate.
void FftDecimator::step(COMPLEX* data, int n)
{
    const int M = m_size, d = m_factor, Md = M / d, nd = n / d;
    CF* work = m_work.get();
    CF* spectrum = m_spectrum.get();
    CF* folded = m_folded.get();
    CF* low = m_low.get();
    CF* overlap = m_overlap.get();
    const CF* response = m_response.get();
    fftk::convert(data, work, n);
    if (m_filled > n)
        dsp::zero(work + n, m_filled - n);
    m_filled = n;
    m_forward.forwardUnscaled(work, spectrum);
    fftk::mul(spectrum, response, folded, Md);
    for (int s = 1; s < d; ++s)
        fftk::mulAdd(spectrum + s * Md, response + s * Md, folded, Md);
    m_inverse.inverse(folded, low);
    fftk::add(overlap, low, data, nd);
    fftk::add(overlap + nd, low + nd, overlap, Md - nd);
    dsp::zero(overlap + Md - nd, nd);
}

int FftDecimator::process(COMPLEX* data, int n, int d)
{
    if (!data || n <= 0 || d < 1 || m_filter.taps() == 0)
        return 0;
    const int block = m_filter.blockLength();
    if (m_aligned && (d == 1 || n % d != 0 || block % d != 0 || !prepare(d))) {
        // Off the grid from here on: the full-rate filter takes over from an empty history.
        m_aligned = false;
        m_filter.clear();
    }
    if (!m_aligned) {
        m_filter.process(data, static_cast<unsigned>(n));
        for (int k = 1, j = d; j < n; ++k, j += d)
            data[k] = data[j];
        return n / d;
    }
    // Pieces as long as the transform allows (the design's block length or more, a multiple of
    // d), written back at the low rate; the response and so the result do not depend on it.
    const int longest = longestPiece(m_filter, d);
    int out = 0;
    for (int done = 0; done < n;) {
        const int piece = std::min(n - done, longest);
        step(data + done, piece);
        if (out != done)
            dsp::move(data + done, data + out, piece / d);
        out += piece / d;
        done += piece;
    }
    return out;
}
