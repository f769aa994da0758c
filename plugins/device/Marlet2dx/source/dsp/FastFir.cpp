/*
 * Band-limits a stream of complex samples by fast convolution. init designs and windows the taps
 * and keeps their spectrum as the response; process cuts its input into pieces, and step
 * multiplies the spectrum of each by that response. The part of a result that runs past its piece
 * waits in m_overlap and is added to the next output, so calls must follow the order of the
 * stream, and clear separates unrelated streams.
 */
#include "FastFir.h"

#include "BandDesign.h"
#include "DspVector.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace dsp = vtr::dsp;

FastFir::FastFir()
    : m_response(dsp::makeAligned<COMPLEX>(kCapacity))
    , m_overlap(dsp::makeAligned<COMPLEX>(kCapacity))
    , m_work(dsp::makeAligned<COMPLEX>(kCapacity))
{
    dsp::zero(m_response.get(), kCapacity);
    dsp::zero(m_overlap.get(), kCapacity);
    dsp::zero(m_work.get(), kCapacity);
}

bool FastFir::init(double low, double high, int taps)
{
    if (taps < 1 || taps > kCapacity - (kBlock - 1)) {
        qWarning().nospace() << "bool FastFir::init(" << low << "," << high << "," << taps
                             << "): Incorrect input parameters!";
        return false;
    }
    m_taps = taps;
    m_low = low;
    m_high = high;
    // Stays false until the end, so after a failed transform process leaves its data untouched.
    m_initialised = false;
    int size = 1;
    // Filtering 200 samples with taps coefficients yields taps + 199 values; a smaller transform
    // would wrap the tail onto the start. For 257 taps that is 456, so 512 is used.
    while (size < taps + kBlock - 1)
        size <<= 1;
    m_fftSize = size;
    dsp::zero(m_response.get(), kCapacity);
    dsp::zero(m_work.get(), kCapacity);
    COMPLEX* r = m_response.get();
    m_window.init(Window::BLACKMAN_NUTTALL, taps);
    designBandPass(r, taps, taps / 2, low, high);
    m_window.apply(r, taps);
    if (!m_spectrum.init(size) || !m_spectrum.dFft(r, size))
        return false;
    double lo = 0.0, hi = 0.0;
    dsp::minMax(reinterpret_cast<const double*>(r), 2 * size, &lo, &hi);
    const double largest = std::max(std::abs(lo), std::abs(hi));
    // An empty band (low = high) designs all-zero taps: keep them rather than scale by 1/0.
    if (largest > 0.0 && std::isfinite(largest))
        dsp::mulC(1.0 / largest, r, size);
    m_initialised = true;
    return true;
}

bool FastFir::ok(int status, const COMPLEX* data, int n, const char* what)
{
    m_status = status;
    if (status == dsp::StsOk)
        return true;
    qWarning().nospace() << "void FastFir::process(" << static_cast<const void*>(data) << "," << n << ") "
                         << what << " " << dsp::statusText(status);
    return false;
}

bool FastFir::step(COMPLEX* data, int n)
{
    const int M = m_fftSize;
    COMPLEX* work = m_work.get();
    COMPLEX* overlap = m_overlap.get();
    if (!ok(dsp::zero(work, M), data, n, "Zero:") || !ok(dsp::copy(data, work, n), data, n, "Copy:"))
        return false;
    if (!m_spectrum.dFft(work, M))
        return false;
    if (!ok(dsp::mul(m_response.get(), work, M), data, n, "Mul:"))
        return false;
    if (!m_spectrum.iFft(work, M))
        return false;
    if (!ok(dsp::add(work, overlap, M), data, n, "Add:") || !ok(dsp::copy(overlap, data, n), data, n, "Copy:"))
        return false;
    // The first n values have gone out, so the rest moves to the front and the freed end is
    // zeroed. With M = 512 and n = 200, 312 values move.
    if (M > n)
        dsp::move(overlap + n, overlap, M - n);
    return ok(dsp::zero(overlap + M - n, n), data, n, "Zero:");
}

void FastFir::process(COMPLEX* data, int n)
{
    if (!m_initialised)
        return;
    if (!data || n < 1) {
        ok(!data ? dsp::StsNullPtrErr : dsp::StsSizeErr, data, n, "Copy:");
        return;
    }
    while (n > 0) {
        const int piece = std::min(n, kBlock);
        if (!step(data, piece))
            return;
        data += piece;
        n -= piece;
    }
}

void FastFir::clear()
{
    dsp::zero(m_overlap.get(), kCapacity);
}
