/*
 * Splits audio into pieces, high-passes it for output and gates it on a measured tone. A copy goes
 * through the tone band-pass, measure() turns its zero crossings into table indexes, and detect()
 * turns those into a present or gone decision with hysteresis. Filter history, smoothed frequency
 * and hit counters persist between pieces, so blocks must arrive in order.
 */
#include "CtcssDetector.h"

#include "CtcssTones.h"
#include "DspVector.h"

#include <algorithm>
#include <cmath>

namespace {

static_assert(CtcssDetector::kTones == int(vtr::CtcssToneCount));

// The shared table, widened once for the filter design.
constexpr std::array<double, CtcssDetector::kTones> widen(const std::array<float, vtr::CtcssToneCount>& t)
{
    std::array<double, CtcssDetector::kTones> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = double(t[i]);
    return out;
}

constexpr std::array<double, CtcssDetector::kTones> kToneTable = widen(vtr::CtcssTones);

constexpr double kMute = 1e-8;

} // namespace

const std::array<double, CtcssDetector::kTones>& CtcssDetector::tones()
{
    return kToneTable;
}

CtcssDetector::CtcssDetector()
    : m_threshold(std::pow(10.0, -4.5))
    , m_work(vtr::dsp::makeAligned<COMPLEX>(kCapacity))
{
    vtr::dsp::zero(m_work.get(), kCapacity);
    design();
    m_highPass.init(0, 1, 350.0, m_sampleRate, 4, 0.0);
}

void CtcssDetector::design()
{
    const double tone = kToneTable[static_cast<std::size_t>(m_toneIndex)];
    m_bandPass.init((tone - 2.0) / m_sampleRate, (tone + 2.0) / m_sampleRate, 1500);
}

void CtcssDetector::setTone(int index)
{
    const int wanted = std::max(index, 0);
    if (wanted == m_toneIndex)
        return;
    // An index past the table is stored without a redesign, since design() would read outside the
    // table; the band-pass then stays on the former tone.
    m_toneIndex = wanted;
    if (wanted < kTones)
        design();
}

void CtcssDetector::reset()
{
    m_bandPass.clear();
    m_highPass.clear();
}

bool CtcssDetector::process(COMPLEX* audio, unsigned n, double levelDb)
{
    if (!audio)
        return true;
    // Pieces are bounded by the size of m_work and of the found array in processPiece().
    while (n > 0) {
        const int piece = static_cast<int>(std::min<unsigned>(n, kCapacity));
        processPiece(audio, piece, levelDb);
        audio += piece;
        n -= static_cast<unsigned>(piece);
    }
    return true;
}

void CtcssDetector::processPiece(COMPLEX* audio, int n, double levelDb)
{
    const bool belowLevel = m_threshold > levelDb + 3.0;
    if (!m_ctcssEnabled) {
        if (m_squelchEnabled && belowLevel)
            vtr::dsp::mulC(kMute, audio, n);
        return;
    }
    COMPLEX* work = m_work.get();
    // Copied before the high-pass, which would remove the tone from the signal being measured.
    vtr::dsp::copy(audio, work, n);
    m_highPass.process(audio, static_cast<unsigned>(n));
    m_bandPass.process(work, n);
    if (belowLevel)
        vtr::dsp::mulC(kMute, audio, n);
    // At most one estimate per minimum gap, so a block yields at most n / gap + 1 of them.
    int found[kCapacity / 100 + 2];
    // Runs even when the level has already muted the audio, so the tone decision stays current.
    const int count = measure(work, n, found);
    if (!detect(found, count, n))
        vtr::dsp::mulC(kMute, audio, n);
}

int CtcssDetector::measure(const COMPLEX* work, int n, int* found)
{
    // At 39062.5 Hz this is 150 samples. A crossing that comes sooner is counted like any other
    // sample, so the measured period keeps growing.
    const int minGap = static_cast<int>(std::lround(m_sampleRate / 260.0));
    int count = 0;
    double previous = m_previous;
    for (int i = 0; i < n; ++i) {
        const double current = work[i].im;
        const bool crossing = previous >= 0.0 && current < 0.0;
        previous = current;
        if (!crossing || m_crossingCount < minGap) {
            ++m_crossingCount;
            continue;
        }
        m_frequency = 0.1f * static_cast<float>(m_sampleRate / m_crossingCount) + 0.9f * m_frequency;
        m_crossingCount = 0;
        int match = -1;
        for (int j = 0; j < kTones; ++j) {
            const double t = kToneTable[static_cast<std::size_t>(j)];
            if (t - 1.8 <= m_frequency && m_frequency <= t + 1.8) {
                match = j;
                break;
            }
        }
        found[count++] = match;
    }
    m_previous = previous;
    return count;
}

bool CtcssDetector::detect(const int* found, int count, int n)
{
    for (int i = 0; i < count; ++i) {
        // An estimate that matched nothing is -1 and cannot equal the tone index, which setTone()
        // keeps at 0 or above.
        const bool match = found[i] == m_toneIndex;
        if (m_tonePresent) {
            m_misses = match ? 0 : m_misses + n;
        } else {
            m_hits = match ? m_hits + n : 0;
        }
    }
    // At 39062.5 Hz, losing the tone takes more than 6510 counted samples and gaining it more than
    // 3906; one matching estimate restarts the first count, one other estimate the second.
    if (m_tonePresent && m_misses > static_cast<int>(m_sampleRate / 6.0)) {
        m_tonePresent = false;
        m_hits = 0;
    } else if (!m_tonePresent && m_hits > static_cast<int>(m_sampleRate) / 10) {
        m_tonePresent = true;
        m_misses = 0;
    }
    return m_tonePresent;
}
