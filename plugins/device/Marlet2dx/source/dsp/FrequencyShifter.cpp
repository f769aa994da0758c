/*
 * Moves a block of complex samples in frequency by multiplying it in place with a generated tone.
 * The phase is handed to each tone run by address, so one run can carry it on to the next.
 */
#include "FrequencyShifter.h"

#include "DspVector.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;

double wrap(double x, double period)
{
    if (!std::isfinite(x))
        return 0.0;
    double r = std::fmod(x, period);
    if (r < 0.0)
        r += period;
    // Adding the period to a tiny negative remainder can round up to the period itself: -1e-20 +
    // 1.0 gives 1.0, which becomes 0 here.
    return r < period ? r : 0.0;
}
} // namespace

void FrequencyShifter::setFrequency(double frequency)
{
    m_frequency = wrap(frequency, 1.0);
}

void FrequencyShifter::setPhase(double phase)
{
    m_phase = wrap(phase, kTwoPi);
}

void FrequencyShifter::setBufferSize(int size)
{
    // At least one element, because an empty buffer would make every piece in process() zero long
    // and its loop endless.
    m_tone.assign(static_cast<std::size_t>(std::max(1, size)), COMPLEX{0.0, 0.0});
}

void FrequencyShifter::process(COMPLEX* data, unsigned n)
{
    if (!data)
        return;
    const unsigned capacity = static_cast<unsigned>(m_tone.size());
    while (n > 0) {
        const int piece = static_cast<int>(std::min(n, capacity));
        vtr::dsp::tone(m_tone.data(), piece, 1.0, m_frequency, &m_phase);
        vtr::dsp::mul(m_tone.data(), data, piece);
        data += piece;
        n -= static_cast<unsigned>(piece);
    }
}
