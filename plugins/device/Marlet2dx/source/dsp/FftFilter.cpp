#include "FftFilter.h"

#include "BandDesign.h"
#include "DspVector.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace dsp = vtr::dsp;

FftFilter::FftFilter()
    : m_response(dsp::makeAligned<COMPLEX>(kCapacity))
    , m_overlap(dsp::makeAligned<COMPLEX>(kCapacity))
    , m_work(dsp::makeAligned<COMPLEX>(kCapacity))
{
    dsp::zero(m_response.get(), kCapacity);
    dsp::zero(m_overlap.get(), kCapacity);
    dsp::zero(m_work.get(), kCapacity);
}

int FftFilter::transformSize(int taps, int block)
{
    const long long need = static_cast<long long>(taps) + block - 1;
    int size = 1;
    while (size < need && size <= kCapacity)
        size <<= 1;
    return size;
}

bool FftFilter::init(double low, double high, int taps)
{
    const int size = transformSize(taps, m_maxBlock);
    if (taps < 1 || size > kCapacity) {
        qWarning().nospace() << "bool FftFilter::init(" << low << "," << high << "," << taps
                             << "): Incorrect input parameters!";
        return false;
    }
    m_low = std::max(-0.5, low);
    m_high = std::min(0.5, high);
    m_taps = taps;
    if (size != m_fftSize) {
        m_fftSize = size;
        m_spectrum.init(size);
    }
    m_window.init(Window::BLACKMAN_NUTTALL, taps);
    dsp::zero(m_response.get(), kCapacity);
    dsp::zero(m_work.get(), kCapacity);
    COMPLEX* r = m_response.get();
    designBandPass(r, taps, taps / 2, m_low, m_high);
    m_window.apply(r, taps);
    m_spectrum.dFft(r, m_fftSize);
    double largest = r[0].re;
    for (int i = 0; i < m_fftSize; ++i)
        largest = std::max(largest, std::max(r[i].re, r[i].im));
    // An empty band (low = high) designs all-zero taps: keep them rather than scale by 1/0.
    if (largest > 0.0 && std::isfinite(largest))
        dsp::mulC(1.0 / largest, r, m_fftSize);
    return true;
}

bool FftFilter::setBlockLength(int length)
{
    if (length < 1 || (m_taps > 0 && transformSize(m_taps, length) > kCapacity) || length > kCapacity) {
        qWarning().nospace() << "bool FftFilter::setBlockLength(" << length << "): Incorrect input parameters!";
        return false;
    }
    if (length == m_maxBlock)
        return true;
    m_maxBlock = length;
    return m_taps > 0 ? init(m_low, m_high, m_taps) : true;
}

bool FftFilter::process(COMPLEX* data, unsigned n)
{
    if (m_taps == 0 || !data || n == 0)
        return false;
    while (n > 0) {
        const int piece = static_cast<int>(std::min<unsigned>(n, static_cast<unsigned>(m_maxBlock)));
        step(data, piece);
        data += piece;
        n -= static_cast<unsigned>(piece);
    }
    return true;
}

void FftFilter::step(COMPLEX* data, int n)
{
    const int M = m_fftSize;
    COMPLEX* work = m_work.get();
    COMPLEX* overlap = m_overlap.get();
    dsp::zero(work + n, M - n);
    dsp::copy(data, work, n);
    m_spectrum.dFft(work, M);
    dsp::mul(m_response.get(), work, M);
    m_spectrum.iFft(work, M);
    // overlap += work, out = overlap[0 .. n), overlap shifted left by n with zeros behind: one pass.
    for (int i = 0; i < n; ++i)
        data[i] = {overlap[i].re + work[i].re, overlap[i].im + work[i].im};
    for (int i = 0; i < M - n; ++i)
        overlap[i] = {overlap[i + n].re + work[i + n].re, overlap[i + n].im + work[i + n].im};
    dsp::zero(overlap + M - n, n);
}

void FftFilter::clear()
{
    dsp::zero(m_overlap.get(), kCapacity);
}
