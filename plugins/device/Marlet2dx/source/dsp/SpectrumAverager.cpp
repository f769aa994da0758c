/*
 * Turns a run of power spectra into one smoothed decibel line. A write takes in the new spectrum
 * and recomputes the whole line at once, so a read only copies the latest result. The linear and
 * RMS forms keep a ring of recent spectra and sum it afresh on each write, while the exponential
 * form keeps one running value per bin. The set passes count, size and reset to all three forms
 * and picks one by its type index. Nothing here locks, so calls on one averager must not overlap.
 */
#include "SpectrumAverager.h"

#include "DspVector.h"

#include <QDebug>

#include <algorithm>

namespace marlet2 {

namespace {

constexpr float kFloor = 1e-17f;     // keeps log10 finite for an empty bin
constexpr float kHistoryOffset = 0.7f;

// Write also ends up here for a null input, which it treats like a wrong length.
void logSizeMismatch(const char* signature)
{
    qDebug().noquote() << QString::fromLatin1(signature) + QLatin1String(" incorrect input buffer size!");
}

// Bins per pass of the averagers: the partial lines of a pass stay in the first-level cache
// while every history entry is added in and the result is turned into decibels.
constexpr std::size_t kChunk = 1024;

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The function is built once per listed target and the variant that suits the CPU is picked at run
// time; in other builds the macro is empty and one plain version remains.
#define VTR_SUM_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VTR_SUM_CLONES
#endif

// dst = ((rows[0] + rows[1]) + rows[2]) + ... over len bins: the sums of one add pass per row,
// made with up to four rows per pass over dst.
VTR_SUM_CLONES void sumRows(const float* const* rows, std::size_t count, float* __restrict dst, int len)
{
    // Row 0 is read unconditionally, so count must be at least 1.
    const float* __restrict r0 = rows[0];
    std::size_t e = 1;
    if (count >= 4) {
        const float* __restrict r1 = rows[1];
        const float* __restrict r2 = rows[2];
        const float* __restrict r3 = rows[3];
        for (int k = 0; k < len; ++k)
            dst[k] = ((r0[k] + r1[k]) + r2[k]) + r3[k];
        e = 4;
    } else {
        for (int k = 0; k < len; ++k)
            dst[k] = r0[k];
    }
    // Adding strictly from left to right keeps the float rounding of one pass per row. With 30
    // rows the first pass takes rows 0 to 3, six rounds here reach row 27, and the loop below adds
    // the last two.
    for (; e + 4 <= count; e += 4) {
        const float* __restrict a = rows[e];
        const float* __restrict b = rows[e + 1];
        const float* __restrict c = rows[e + 2];
        const float* __restrict d = rows[e + 3];
        for (int k = 0; k < len; ++k)
            dst[k] = (((dst[k] + a[k]) + b[k]) + c[k]) + d[k];
    }
    for (; e < count; ++e) {
        const float* __restrict a = rows[e];
        for (int k = 0; k < len; ++k)
            dst[k] += a[k];
    }
}

} // namespace

void SpectrumAveragerAbstract::readResult(const std::vector<float>& result, std::size_t size, float* out,
                                          std::size_t n)
{
    if (!out)
        return;
    // The copy runs over the length of result, not n, so it relies on the averagers keeping
    // m_result at exactly m_size bins.
    if (!result.empty() && n == size)
        std::copy(result.begin(), result.end(), out);
    else
        std::fill(out, out + n, kNoLevel);
}

// ---------------------------------------------------------------------------------------------

SpectrumHistoryAverager::SpectrumHistoryAverager(bool rms, std::size_t size, const char* writeSignature)
    : m_rms(rms), m_writeSignature(writeSignature), m_size(size), m_result(size, 0.0f)
{
}

void SpectrumHistoryAverager::setCount(std::size_t n)
{
    m_count = limitCount(n);
    reset();
}

void SpectrumHistoryAverager::setSize(std::size_t n)
{
    // An unchanged size keeps the history; a new one drops it, because the stored spectra have the
    // old length.
    if (n == m_size)
        return;
    m_size = n;
    m_result.assign(n, 0.0f);
    reset();
}

// Only the counters go back: the buffers stay allocated for the refill, and m_result keeps the
// last decibel line until the next write.
void SpectrumHistoryAverager::reset()
{
    m_index = 0;
    m_entries = 0;
}

void SpectrumHistoryAverager::write(const float* power, std::size_t n)
{
    if (!power || n != m_size) {
        logSizeMismatch(m_writeSignature);
        return;
    }
    if (n == 0)
        return;
    // Runs only while warming up. With a count of 3, writes 1 to 3 each add an entry and write 4
    // overwrites slot 0. The assign also gives a buffer left from an earlier size the current
    // length. Since m_index stays below m_count, m_entries never passes kMaxCount, the length of
    // rows below.
    while (m_index >= m_entries) {
        if (m_entries == m_history.size())
            m_history.emplace_back();
        m_history[m_entries].assign(n, 0.0f);
        ++m_entries;
    }
    float* slot = m_history[m_index].data();
    if (m_rms)
        vtr::dsp::sqr(power, slot, static_cast<int>(n));
    else
        vtr::dsp::copy(power, slot, static_cast<int>(n));

    // Dividing by the entries present, not by m_count, gives a true mean during warm-up. For
    // powers 1 and 7 the linear form yields 4; the RMS form sums the squares 1 and 49, halves that
    // to 25 and takes the root, 5.
    const float scale = 1.0f / static_cast<float>(m_entries);
    const float* rows[kMaxCount];
    for (std::size_t from = 0; from < n; from += kChunk) {
        const int len = static_cast<int>(std::min(kChunk, n - from));
        float* result = m_result.data() + from;
        for (std::size_t e = 0; e < m_entries; ++e)
            rows[e] = m_history[e].data() + from;
        sumRows(rows, m_entries, result, len);
        vtr::dsp::mulC(scale, result, len);
        if (m_rms)
            vtr::dsp::sqrt(result, result, len);
        vtr::dsp::toDecibels(result, kFloor, kHistoryOffset, result, len);
    }

    m_index = (m_index + 1) % m_count;
}

void SpectrumHistoryAverager::read(float* out, std::size_t n)
{
    readResult(m_result, m_size, out, n);
}

SpectrumLinearAverager::SpectrumLinearAverager(std::size_t size)
    : SpectrumHistoryAverager(false, size, "void marlet2::SpectrumLinearAverager::write(float*, size_t)")
{
}

SpectrumRmsAverager::SpectrumRmsAverager(std::size_t size)
    : SpectrumHistoryAverager(true, size, "void marlet2::SpectrumRmsAverager::write(float*, size_t)")
{
}

// ---------------------------------------------------------------------------------------------

SpectrumExpAverager::SpectrumExpAverager(std::size_t size)
    : m_size(size), m_y(size, 0.0f), m_result(size, 0.0f)
{
    setFactor();
}

// Offsets most of the recursion's gain, which for a steady input settles at a / (1 - a). For count
// 1 that gain is about 2.95 or 4.7 dB and the correction is -3.83 dB; for count 30 it is about
// 17.8 or 12.5 dB against -11.26 dB. It belongs to the slope in setFactor, so change both
// together.
float SpectrumExpAverager::correction(std::size_t count)
{
    const float c = static_cast<float>(count);
    return 0.005f * c * c - 0.0002f * c * c * c + 0.0449f * c - 0.01f - 0.27f * c - 3.6f;
}

void SpectrumExpAverager::setFactor()
{
    // Must stay below 1 or the recursion in write would grow without limit; the highest count, 30,
    // gives about 0.947.
    m_factor = 0.74f + static_cast<float>(m_count) * 0.0068965517f;
}

void SpectrumExpAverager::setCount(std::size_t n)
{
    m_count = limitCount(n);
    setFactor();
    std::fill(m_y.begin(), m_y.end(), 0.0f);
    std::fill(m_result.begin(), m_result.end(), 0.0f);
}

void SpectrumExpAverager::setSize(std::size_t n)
{
    if (n == m_size)
        return;
    m_size = n;
    m_result.assign(n, 0.0f);
    m_y.assign(n, 0.0f);
    setFactor();
    reset();
}

void SpectrumExpAverager::reset()
{
    std::fill(m_y.begin(), m_y.end(), 0.0f);
    std::fill(m_result.begin(), m_result.end(), 0.0f);
}

void SpectrumExpAverager::write(const float* power, std::size_t n)
{
    if (!power || n != m_size) {
        logSizeMismatch("void marlet2::SpectrumExpAverager::write(float*, size_t)");
        return;
    }
    const float a = m_factor;
    const float offset = correction(m_count);
    for (std::size_t from = 0; from < n; from += kChunk) {
        const std::size_t len = std::min(kChunk, n - from);
        const float* p = power + from;
        float* y = m_y.data() + from;
        // m_y holds linear power and carries over to the next write; the decibel offset goes only
        // into m_result and so never feeds back.
        for (std::size_t k = 0; k < len; ++k)
            y[k] = a * (p[k] + y[k]);
        vtr::dsp::toDecibels(y, kFloor, offset, m_result.data() + from, static_cast<int>(len));
    }
}

void SpectrumExpAverager::read(float* out, std::size_t n)
{
    readResult(m_result, m_size, out, n);
}

// ---------------------------------------------------------------------------------------------

SpectrumAveragerSet::SpectrumAveragerSet()
    : m_averagers{std::make_unique<SpectrumLinearAverager>(), std::make_unique<SpectrumRmsAverager>(),
                  std::make_unique<SpectrumExpAverager>()}
{
}

void SpectrumAveragerSet::setType(int type)
{
    // Clamping keeps the index valid for current(): -1 selects 0 and 7 selects 2.
    m_type = std::clamp(type, 0, kTypes - 1);
}

// Reaches the unused averagers too, so a later setType finds them with the same count.
void SpectrumAveragerSet::setCount(std::size_t n)
{
    for (auto& averager : m_averagers)
        averager->setCount(n);
}

void SpectrumAveragerSet::setSize(std::size_t n)
{
    for (auto& averager : m_averagers)
        averager->setSize(n);
}

void SpectrumAveragerSet::reset()
{
    for (auto& averager : m_averagers)
        averager->reset();
}

} // namespace marlet2
