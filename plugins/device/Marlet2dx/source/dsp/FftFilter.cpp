#include "FftFilter.h"

#include "BandDesign.h"
#include "DspVector.h"
#include "FftKernels.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace dsp = vtr::dsp;

namespace {

using fftk::log2Of;

template <typename C>
void fromDouble(const COMPLEX* src, C* dst, int n)
{
    if constexpr (std::is_same_v<C, COMPLEX>)
        dsp::copy(src, dst, n);
    else
        fftk::convert(src, dst, n);
}

template <typename C>
void toDouble(const C* src, COMPLEX* dst, int n)
{
    if constexpr (std::is_same_v<C, COMPLEX>)
        dsp::copy(src, dst, n);
    else
        fftk::convert(src, dst, n);
}

} // namespace

FftFilter::FftFilter(Precision precision)
    : m_float(precision == Precision::Float)
    , m_response(dsp::makeAligned<COMPLEX>(kCapacity))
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

// Chooses the partition transform for the hop and 'taps': each transform of n points takes one
// hop and a partition of up to n - hop + 1 taps (a whole number of hops). Per hop it costs two
// transforms and one complex product per partition and point.
template <typename R>
void FftFilter::Partitioned<R>::layout(int hopLength, int taps)
{
    int bestN = 0, bestStride = 1, bestParts = 0;
    double bestCost = 0.0;
    for (int size = std::max(16, 1 << log2Of(2 * hopLength - 1)); size <= kCapacity; size <<= 1) {
        const int s = (size + 1) / hopLength - 1;
        const int length = s * hopLength;
        const int p = (taps + length - 1) / length;
        const double cost = size * (1.5 * log2Of(size) + p);
        if (bestN == 0 || cost < bestCost) {
            bestN = size;
            bestStride = s;
            bestParts = p;
            bestCost = cost;
        }
        if (p == 1)
            break;
    }
    const int newLags = (bestParts - 1) * bestStride + 1;
    const std::size_t points = static_cast<std::size_t>(bestN);
    if (bestN != n || bestStride != stride || hopLength != hop || !fdl) {
        // A new framing: the old spectra do not fit it.
        n = bestN;
        stride = bestStride;
        hop = hopLength;
        fft.init(log2Of(bestN));
        for (auto* buffer : {&frame, &tail, &sum, &out}) {
            *buffer = dsp::makeAligned<C>(points);
            dsp::zero(buffer->get(), bestN);
        }
        fdl = dsp::makeAligned<C>(points * static_cast<std::size_t>(newLags));
        dsp::zero(fdl.get(), bestN * newLags);
        lags = newLags;
        head = 0;
        fill = 0;
    } else if (newLags != lags) {
        // Same framing, another number of partitions: the kept spectra move over, newest first.
        auto kept = dsp::makeAligned<C>(points * static_cast<std::size_t>(newLags));
        dsp::zero(kept.get(), bestN * newLags);
        for (int lag = 0; lag < std::min(newLags, lags); ++lag)
            dsp::copy(lagged(lag), kept.get() + static_cast<std::size_t>((newLags - lag) % newLags) * points, bestN);
        fdl.swap(kept);
        lags = newLags;
        head = 0;
    }
    if (bestParts != parts || !partitions) {
        partitions = dsp::makeAligned<C>(points * static_cast<std::size_t>(bestParts));
        parts = bestParts;
    }
    tailValid = false;
}

// The partitions' spectra of impulse * gain, transformed in double.
template <typename R>
void FftFilter::Partitioned<R>::load(const COMPLEX* impulse, int taps, double gain)
{
    const int length = stride * hop;
    std::vector<COMPLEX> h(static_cast<std::size_t>(n));
    dsp::Fft64fc transform;
    transform.init(log2Of(n));
    for (int k = 0; k < parts; ++k) {
        std::fill(h.begin(), h.end(), COMPLEX{0.0, 0.0});
        const int first = k * length, count = std::min(length, taps - first);
        for (int i = 0; i < count; ++i)
            h[static_cast<std::size_t>(i)] = {impulse[first + i].re * gain, impulse[first + i].im * gain};
        transform.forwardUnscaled(h.data(), h.data());
        fromDouble(h.data(), partitions.get() + static_cast<std::size_t>(k) * n, n);
    }
    tailValid = false;
}

// The older partitions' share of the current hop's output depends only on complete hops.
template <typename R>
void FftFilter::Partitioned<R>::sumTail()
{
    if (parts > 1) {
        fftk::mul(partitions.get() + n, lagged(stride - 1), tail.get(), n);
        for (int k = 2; k < parts; ++k)
            fftk::mulAdd(partitions.get() + static_cast<std::size_t>(k) * n, lagged(k * stride - 1), tail.get(), n);
    }
    tailValid = true;
}

// 'take' more samples of the current hop: the frame's spectrum goes into the slot after the
// newest, the first partition's product is added to the tail, and the hop's new output is read.
template <typename R>
void FftFilter::Partitioned<R>::step(COMPLEX* data, int take)
{
    const int at = n - hop + fill;
    fromDouble(data, frame.get() + at, take);
    if (!tailValid)
        sumTail();
    C* spectrum = fdl.get() + static_cast<std::size_t>((head + 1) % lags) * n;
    fft.forwardUnscaled(frame.get(), spectrum);
    if (parts > 1)
        fftk::mulAddTo(tail.get(), partitions.get(), spectrum, sum.get(), n);
    else
        fftk::mul(partitions.get(), spectrum, sum.get(), n);
    fft.inverse(sum.get(), out.get());
    toDouble(out.get() + at, data, take);
    fill += take;
    if (fill == hop) {
        head = (head + 1) % lags;
        dsp::move(frame.get() + hop, frame.get(), n - hop);
        dsp::zero(frame.get() + n - hop, hop);
        fill = 0;
        tailValid = false;
    }
}

template <typename R>
void FftFilter::Partitioned<R>::clear()
{
    if (!fdl)
        return;
    dsp::zero(frame.get(), n);
    dsp::zero(fdl.get(), n * lags);
    head = 0;
    fill = 0;
    tailValid = false;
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
    if (m_float) {
        m_f.layout(m_maxBlock, taps);
        m_f.load(impulse.data(), taps, scale / size / m_f.n);
    } else {
        m_d.layout(m_maxBlock, taps);
        m_d.load(impulse.data(), taps, scale / size / m_d.n);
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
        const int fill = m_float ? m_f.fill : m_d.fill;
        const int take = static_cast<int>(std::min<unsigned>(n, static_cast<unsigned>(m_maxBlock - fill)));
        if (m_float)
            m_f.step(data, take);
        else
            m_d.step(data, take);
        data += take;
        n -= static_cast<unsigned>(take);
    }
    return true;
}

void FftFilter::clear()
{
    m_d.clear();
    m_f.clear();
}
