#include "PanSpectrumMarlet2.h"

#include "Clock.h"
#include "DspVector.h"
#include "WorkerPool.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

constexpr int kLine2ExpCount = 3;

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

qint64 nowMs()
{
    return vtr::currentClock().monotonicMs();
}

} // namespace

PanSpectrumMarlet2::PanSpectrumMarlet2(int id, WorkerPool* pool, QObject* parent)
    : ThreadPoolItemAbstract(pool, parent)
    , m_id(id)
    , m_ring(kCapacity)
    , m_power(kCapacity, 0.0f)
    , m_line1(kCapacity, 0.0f)
    , m_line2(kCapacity, 0.0f)
    , m_block(kCapacity, COMPLEX{0.0, 0.0})
    , m_block32(vtr::dsp::makeAligned<Korvane::complex<float>>(kCapacity))
    , m_bins(vtr::dsp::makeAligned<Korvane::complex<float>>(kCapacity))
    , m_expLine2(kCapacity)
{
    std::fill_n(m_block32.get(), kCapacity, Korvane::complex<float>{0.0f, 0.0f});
    std::fill_n(m_bins.get(), kCapacity, Korvane::complex<float>{0.0f, 0.0f});
    m_averagers.setCount(4);
    m_expLine2.setCount(kLine2ExpCount);
    m_lastUpdateMs.store(nowMs());
}

PanSpectrumMarlet2::~PanSpectrumMarlet2()
{
    while (m_busy.load(std::memory_order_acquire))
        std::this_thread::yield();
}

bool PanSpectrumMarlet2::setFftSize(int size, int window)
{
    // The lines, the block and the FFT's buffers hold kCapacity values: a larger size is refused
    // before anything is resized.
    if (!isPowerOfTwo(size) || size < 2 || size > kCapacity)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    m_ready.store(false);
    m_fftSize.store(size);
    m_filled.store(0);
    m_fft.init(size, window != 0, static_cast<Window::WINDOW>(window)); // sizes below 16 fail here
    m_ring.setCapacity(size);
    m_averagers.setSize(static_cast<std::size_t>(size));
    m_expLine2.setSize(static_cast<std::size_t>(size));
    m_ready.store(true);
    return true;
}

bool PanSpectrumMarlet2::reset()
{
    m_ring.clear();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_averagers.reset();
    }
    const bool wasPrimed = m_primed.exchange(false);
    m_filled.store(0);
    return wasPrimed;
}

bool PanSpectrumMarlet2::pushSamples(const COMPLEX* data, int n)
{
    if (!data || n < 1) {
        qWarning().noquote() << "bool PanSpectrumMarlet2::pushSamples(const Korvane::complex<double>*, int)"
                             << "data:" << static_cast<const void*>(data) << "n:" << n
                             << "Input parameters - error!";
        return false;
    }
    m_ring.write(data, static_cast<unsigned>(n));
    if (m_filled.load() < m_fftSize.load())
        m_filled.fetch_add(n);
    else
        m_primed.store(true);
    if (m_primed.load())
        m_blockReady.store(true);

    const qint64 now = nowMs();
    if (now - m_lastUpdateMs.load(std::memory_order_relaxed) > m_updateTime.load(std::memory_order_relaxed)) {
        m_lastUpdateMs.store(now, std::memory_order_relaxed);
        return true;
    }
    return false;
}

void PanSpectrumMarlet2::setAveragingType(int type)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_averagers.setType(type);
}

int PanSpectrumMarlet2::averagingType() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_averagers.type();
}

void PanSpectrumMarlet2::setAveragingCount(int count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_averagers.setCount(static_cast<std::size_t>(std::max(count, 0)));
}

void PanSpectrumMarlet2::setUpdateTime(int ms)
{
    m_updateTime.store(std::clamp(ms, kMinUpdateTime, kMaxUpdateTime));
}

void PanSpectrumMarlet2::setHideSlopes(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_hideSlopes = on;
}

bool PanSpectrumMarlet2::hideSlopes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_hideSlopes;
}

void PanSpectrumMarlet2::copySpectrum(std::vector<float>& a, std::vector<float>& b)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const int size = m_fftSize.load();
    a.resize(static_cast<std::size_t>(size));
    b.resize(static_cast<std::size_t>(size));
    std::copy_n(m_line1.begin(), size, a.begin());
    std::copy_n(m_line2.begin(), size, b.begin());
}

void PanSpectrumMarlet2::process()
{
    if (!m_ready.load() || !m_blockReady.load() || !m_enabled.load())
        return;
    m_busy.store(true, std::memory_order_release);
    AtomicFlagReset busy(m_busy);
    if (!computeLines())
        return;
    m_blockReady.store(false);
    // Emitted outside the lock: a receiver connected directly may copy the lines at once.
    emit spectrum(static_cast<uint>(m_id));
}

bool PanSpectrumMarlet2::computeLines()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_ready.load())
        return false;
    const int n = m_fftSize.load();

    // Without a newly filled ring the previous block is processed again. With the blanker off
    // the ring is read straight into floats.
    Korvane::complex<float>* block32 = m_block32.get();
    if (m_blanker.nb1Enabled() || m_blanker.nb2Enabled()) {
        m_ring.readAll(m_block.data(), static_cast<unsigned>(n));
        m_blanker.process(m_block.data(), n);
        vtr::dsp::convert(m_block.data(), block32, n);
    } else {
        m_ring.readAll(block32, static_cast<unsigned>(n));
    }
    // Sizes the transform refuses give the power of the samples themselves.
    const Korvane::complex<float>* bins = m_fft.dFft(block32, m_bins.get(), n) ? m_bins.get() : block32;

    // The power of each half lands in the other half: index 0 is -fs/2, index n/2 is 0 Hz.
    float* power = m_power.data();
    const int half = n / 2;
    vtr::dsp::power(bins + half, power, n - half);
    vtr::dsp::power(bins, power + (n - half), half);

    marlet2::SpectrumAveragerAbstract& averager = m_averagers.current();
    averager.write(power, static_cast<std::size_t>(n));
    const bool averaging2 = m_averaging2.load();
    if (averaging2)
        m_expLine2.write(power, static_cast<std::size_t>(n));

    // Both averagers have the power now: with the slopes hidden each line is made in its buffer
    // and stretched from there into place.
    float* line2 = m_hideSlopes ? power : m_line2.data();
    if (averaging2)
        m_expLine2.read(line2, static_cast<std::size_t>(n));
    else
        vtr::dsp::toDecibels(power, 1e-17f, 0.0f, line2, n);
    if (m_hideSlopes)
        cropSlopes(power, m_line2.data());

    float* line1 = m_hideSlopes ? power : m_line1.data();
    averager.read(line1, static_cast<std::size_t>(n));
    if (m_hideSlopes)
        cropSlopes(power, m_line1.data());
    return true;
}

void PanSpectrumMarlet2::cropSlopes(float* line)
{
    cropSlopes(line, line);
}

void PanSpectrumMarlet2::cropSlopes(const float* src, float* dst)
{
    const int n = m_fftSize.load();
    if (!src || !dst || n < 2)
        return;
    const int width = static_cast<int>(std::lround(n * kSlopeRatio)) + 2;
    const int start = (n - width) / 2 + 1;
    // At the smallest sizes the band is as wide as the line: read no value past its end.
    const int from = std::max(start, 0);
    const int count = std::min(width, n - from);
    m_interpolator.resample(src + from, count, dst, n);
    dst[0] = dst[1];
}
