#include "FftFilter.h"

#include "BandDesign.h"
#include "DspVector.h"
#include "FftKernels.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace dsp = vtr::dsp;

namespace {

int log2Of(int n)
{
    int order = 0;
    while ((1 << order) < n)
        ++order;
    return order;
}

} // namespace

FftFilter::FftFilter()
    : m_response(dsp::makeAligned<COMPLEX>(kCapacity))
{
    dsp::zero(m_response.get(), kCapacity);
}

int FftFilter::transformSize(int taps, int block)
{
    const long long need = static_cast<long long>(taps) + block - 1;
    int size = 1;
    while (size < need && size <= kCapacity)
        size <<= 1;
    return size;
}

// Chooses the partition transform for the current hop and 'taps': each transform of n points
// takes one hop and a partition of up to n - hop + 1 taps (a whole number of hops). Per hop it
// costs two transforms and one complex product per partition and point.
void FftFilter::plan(int taps)
{
    const int hop = m_maxBlock;
    int bestN = 0, bestStride = 1, bestParts = 0;
    double bestCost = 0.0;
    for (int n = std::max(16, 1 << log2Of(2 * hop - 1)); n <= kCapacity; n <<= 1) {
        const int stride = (n + 1) / hop - 1;
        const int length = stride * hop;
        const int parts = (taps + length - 1) / length;
        const double cost = n * (1.5 * log2Of(n) + parts);
        if (bestN == 0 || cost < bestCost) {
            bestN = n;
            bestStride = stride;
            bestParts = parts;
            bestCost = cost;
        }
        if (parts == 1)
            break;
    }
    const int lags = (bestParts - 1) * bestStride + 1;
    if (bestN != m_n || bestStride != m_stride || hop != m_planHop || !m_fdl) {
        // A new framing: the old spectra do not fit it.
        m_n = bestN;
        m_stride = bestStride;
        m_planHop = hop;
        m_fft.init(log2Of(bestN));
        const std::size_t n = static_cast<std::size_t>(bestN);
        for (auto* buffer : {&m_frame, &m_tail, &m_sum, &m_out}) {
            *buffer = dsp::makeAligned<COMPLEX>(n);
            dsp::zero(buffer->get(), bestN);
        }
        m_fdl = dsp::makeAligned<COMPLEX>(n * static_cast<std::size_t>(lags));
        dsp::zero(m_fdl.get(), bestN * lags);
        m_lags = lags;
        m_head = 0;
        m_fill = 0;
    } else if (lags != m_lags) {
        // Same framing, another number of partitions: the kept spectra move over, newest first.
        auto fdl = dsp::makeAligned<COMPLEX>(static_cast<std::size_t>(bestN) * static_cast<std::size_t>(lags));
        dsp::zero(fdl.get(), bestN * lags);
        for (int lag = 0; lag < std::min(lags, m_lags); ++lag)
            dsp::copy(lagged(lag), fdl.get() + static_cast<std::size_t>((lags - lag) % lags) * bestN, bestN);
        m_fdl.swap(fdl);
        m_lags = lags;
        m_head = 0;
    }
    if (bestParts != m_parts || !m_partitions) {
        m_partitions = dsp::makeAligned<COMPLEX>(static_cast<std::size_t>(bestN) * static_cast<std::size_t>(bestParts));
        m_parts = bestParts;
    }
    m_tailValid = false;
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
    m_fftSize = size;
    m_window.init(Window::BLACKMAN_NUTTALL, taps);

    // The windowed taps, and their transform scaled by 1/size: the one-transform response.
    std::vector<COMPLEX> impulse(static_cast<std::size_t>(taps));
    designBandPass(impulse.data(), taps, taps / 2, m_low, m_high);
    m_window.apply(impulse.data(), taps);
    COMPLEX* r = m_response.get();
    dsp::zero(r, kCapacity);
    dsp::copy(impulse.data(), r, taps);
    dsp::Fft64fc design;
    design.init(log2Of(size));
    design.forward(r, r);
    double largest = r[0].re;
    for (int i = 0; i < size; ++i)
        largest = std::max(largest, std::max(r[i].re, r[i].im));
    // An empty band (low = high) designs all-zero taps: keep them rather than scale by 1/0.
    double scale = 1.0;
    if (largest > 0.0 && std::isfinite(largest)) {
        dsp::mulC(1.0 / largest, r, size);
        scale = 1.0 / largest;
    }

    // The filter is the taps times scale / size; each partition's spectrum also carries the
    // 1/n of the unscaled inverse transform.
    plan(taps);
    const int n = m_n, length = m_stride * m_maxBlock;
    const double gain = scale / size / n;
    dsp::zero(m_partitions.get(), n * m_parts);
    for (int k = 0; k < m_parts; ++k) {
        COMPLEX* h = m_partitions.get() + static_cast<std::size_t>(k) * n;
        const int first = k * length, count = std::min(length, taps - first);
        for (int i = 0; i < count; ++i)
            h[i] = {impulse[static_cast<std::size_t>(first + i)].re * gain, impulse[static_cast<std::size_t>(first + i)].im * gain};
        m_fft.forwardUnscaled(h, h);
    }
    ++m_design;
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
        const int take = static_cast<int>(std::min<unsigned>(n, static_cast<unsigned>(m_maxBlock - m_fill)));
        hop(data, take);
        data += take;
        n -= static_cast<unsigned>(take);
    }
    return true;
}

// The older partitions' share of the current hop's output depends only on complete hops.
void FftFilter::sumTail()
{
    COMPLEX* tail = m_tail.get();
    const int n = m_n;
    if (m_parts > 1) {
        fftk::mul(m_partitions.get() + n, lagged(m_stride - 1), tail, n);
        for (int k = 2; k < m_parts; ++k)
            fftk::mulAdd(m_partitions.get() + static_cast<std::size_t>(k) * n, lagged(k * m_stride - 1), tail, n);
    }
    m_tailValid = true;
}

// 'take' more samples of the current hop: the frame's spectrum goes into the slot after the
// newest, the first partition's product is added to the tail, and the hop's new output is read.
void FftFilter::hop(COMPLEX* data, int take)
{
    const int n = m_n, hop = m_maxBlock;
    COMPLEX* frame = m_frame.get();
    const int at = n - hop + m_fill;
    dsp::copy(data, frame + at, take);
    if (!m_tailValid)
        sumTail();
    COMPLEX* spectrum = m_fdl.get() + static_cast<std::size_t>((m_head + 1) % m_lags) * n;
    m_fft.forwardUnscaled(frame, spectrum);
    if (m_parts > 1)
        fftk::mulAddTo(m_tail.get(), m_partitions.get(), spectrum, m_sum.get(), n);
    else
        fftk::mul(m_partitions.get(), spectrum, m_sum.get(), n);
    m_fft.inverse(m_sum.get(), m_out.get());
    dsp::copy(m_out.get() + at, data, take);
    m_fill += take;
    if (m_fill == hop) {
        m_head = (m_head + 1) % m_lags;
        dsp::move(frame + hop, frame, n - hop);
        dsp::zero(frame + n - hop, hop);
        m_fill = 0;
        m_tailValid = false;
    }
}

void FftFilter::clear()
{
    if (!m_fdl)
        return;
    dsp::zero(m_frame.get(), m_n);
    dsp::zero(m_fdl.get(), m_n * m_lags);
    m_head = 0;
    m_fill = 0;
    m_tailValid = false;
}
