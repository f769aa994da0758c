/*
 * Sums the inputs into the output block, scales the sum by a gain that moves towards its target
 * sample by sample, and passes it through limiter and clipper. Both stay in the path during mute
 * and are then fed zeros. The gain starts at 0, so the audio fades in unless a muted block comes
 * first.
 */
#include "vtrMixerMarlet2.h"

#include <algorithm>
#include <cmath>

namespace {

// Equal within a hundred-thousandth of the smaller magnitude.
bool nearlyEqual(float current, float target)
{
    // With one value at zero the test holds only when the other is zero too.
    return std::min(std::abs(current), std::abs(target)) >= std::abs(current - target) * 100000.0f;
}

} // namespace

vtrMixerMarlet2::vtrMixerMarlet2()
    : m_a(std::exp(-0.000512f))
    , m_b(1.0f - std::exp(-0.000512f))
{
    m_limiter.setEnabled(true);
    m_limiter.setSampleRate(39062.5);
    m_limiter.setAttack(10.0);
    m_limiter.setRelease(100.0);
    m_limiter.setHang(100.0);
    m_limiter.setBoost(0.0);
    m_limiter.setCeiling(1.0);
    m_clipper.setEnabled(true);
    m_clipper.setSoft(false);
    m_clipper.setInputDb(0.0);
    m_clipper.setOutputDb(0.0);
    m_clipper.setKnee(-2.0, 2.0, -2.0, 0.25);
}

void vtrMixerMarlet2::process(const QVector<COMPLEX>* inputs, COMPLEX* out, unsigned n, unsigned inputCount)
{
    if (!out || n == 0)
        return;
    std::fill(out, out + n, COMPLEX{0.0, 0.0});
    if (!std::isfinite(m_current))
        m_current = m_target;
    for (unsigned i = 0; inputs && i < inputCount; ++i) {
        const COMPLEX* in = inputs[i].constData();
        const unsigned m = std::min(n, static_cast<unsigned>(inputs[i].size()));
        for (unsigned k = 0; k < m; ++k)
            out[k] = {out[k].re + in[k].re, out[k].im + in[k].im};
    }
    if (m_mute1 || m_mute2) {
        std::fill(out, out + n, COMPLEX{0.0, 0.0});
        // Muted blocks skip the ramp: the gain jumps to its target, and audio returns at that
        // level.
        if (!nearlyEqual(m_current, m_target))
            m_current = m_target;
    } else if (nearlyEqual(m_current, m_target)) {
        const double g = m_current;
        for (unsigned k = 0; k < n; ++k)
            out[k] = {out[k].re * g, out[k].im * g};
    } else {
        float current = m_current;
        for (unsigned k = 0; k < n; ++k) {
            // m_a + m_b = 1, so the gain approaches the target without overshoot; from 0 towards 1
            // the first step gives about 0.000512.
            current = m_a * current + m_b * m_target;
            const double g = current;
            out[k] = {out[k].re * g, out[k].im * g};
        }
        m_current = current;
    }
    m_limiter.process(out, n);
    m_clipper.process(out, n);
}
