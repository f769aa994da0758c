#include "FftDecimator.h"

#include "DspVector.h"

#include <algorithm>

namespace dsp = vtr::dsp;

FftDecimator::FftDecimator()
    : m_work(dsp::makeAligned<COMPLEX>(FftFilter::kCapacity))
    , m_folded(dsp::makeAligned<COMPLEX>(FftFilter::kCapacity))
    , m_overlap(dsp::makeAligned<COMPLEX>(FftFilter::kCapacity))
{
    dsp::zero(m_overlap.get(), FftFilter::kCapacity);
}

void FftDecimator::clear()
{
    m_filter.clear();
    dsp::zero(m_overlap.get(), FftFilter::kCapacity);
    m_aligned = true;
}

bool FftDecimator::prepare(int d)
{
    const int M = m_filter.fftSize();
    if (M == m_size && d == m_factor)
        return true;
    // The folded inverse needs d to divide the transform and at least 16 points.
    if (M < 16 * d || M % d != 0 || !m_forward.init(M) || !m_inverse.init(M / d)) {
        m_size = 0;
        m_factor = 0;
        return false;
    }
    m_size = M;
    m_factor = d;
    dsp::zero(m_overlap.get(), FftFilter::kCapacity);
    return true;
}

// One piece of n samples (a multiple of d): forward transform, product with the response folded
// into M / d bins, inverse at the low rate, overlap-add at the low rate.
void FftDecimator::step(COMPLEX* data, int n)
{
    const int M = m_size, d = m_factor, Md = M / d, nd = n / d;
    COMPLEX* work = m_work.get();
    COMPLEX* folded = m_folded.get();
    COMPLEX* overlap = m_overlap.get();
    const COMPLEX* response = m_filter.response();
    dsp::copy(data, work, n);
    dsp::zero(work + n, M - n);
    m_forward.dFft(work, M);
    for (int j = 0; j < Md; ++j) {
        double re = 0.0, im = 0.0;
        for (int k = j; k < M; k += Md) {
            const COMPLEX a = work[k], h = response[k];
            re += a.re * h.re - a.im * h.im;
            im += a.re * h.im + a.im * h.re;
        }
        folded[j] = {re, im};
    }
    m_inverse.iFft(folded, Md);
    for (int i = 0; i < nd; ++i)
        data[i] = {overlap[i].re + folded[i].re, overlap[i].im + folded[i].im};
    for (int i = 0; i < Md - nd; ++i)
        overlap[i] = {overlap[i + nd].re + folded[i + nd].re, overlap[i + nd].im + folded[i + nd].im};
    dsp::zero(overlap + Md - nd, nd);
}

int FftDecimator::process(COMPLEX* data, int n, int d)
{
    if (!data || n <= 0 || d < 1 || m_filter.taps() == 0)
        return 0;
    const int block = m_filter.blockLength();
    if (m_aligned && (d == 1 || n % d != 0 || block % d != 0 || !prepare(d))) {
        // Off the grid from here on: the full-rate filter takes over from an empty overlap.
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
    const int longest = std::max(block, (m_size - m_filter.taps() + 1) / d * d);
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
