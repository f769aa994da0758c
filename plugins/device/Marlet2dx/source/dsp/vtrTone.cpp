/*
 * Generates the complex test signal from one phase per tone, kept between calls so that
 * consecutive blocks join without a jump.
 */
#include "vtrTone.h"

#include <cmath>
#include <utility>

namespace kv::Marlet2 {

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;
}

vtrTone::vtrTone() : m_increment1(kTwoPi * 1000.0 / 39062.5), m_increment2(kTwoPi * 1100.0 / 39062.5) {}

void vtrTone::setFrequency1(double hz)
{
    // 1000 Hz at 39062.5 samples per second gives about 0.161 rad per sample.
    m_increment1 = kTwoPi * hz / m_sampleRate;
}

void vtrTone::setFrequency2(double hz)
{
    m_increment2 = kTwoPi * hz / m_sampleRate;
}

void vtrTone::fill(COMPLEX* block, int n, bool swap)
{
    for (int k = 0; k < n; ++k) {
        COMPLEX s;
        if (m_tone2Enabled) {
            s.re = 0.5 * std::cos(m_phase2) + 0.5 * std::cos(m_phase1);
            s.im = 0.5 * std::sin(m_phase2) + 0.5 * std::sin(m_phase1);
        } else {
            s.re = std::cos(m_phase1);
            s.im = std::sin(m_phase1);
        }
        m_phase1 += m_increment1;
        m_phase2 += m_increment2;
        // (cos, sin) becomes (sin, cos), which rotates the opposite way.
        if (swap)
            std::swap(s.re, s.im);
        block[k] = s;
    }
}

} // namespace kv::Marlet2
