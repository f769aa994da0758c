#include "DemodSAM.h"

#include "FastAtan.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;
}

DemodSAM::DemodSAM()
{
    m_alpha = kTwoPi * 30.0 / m_rate;
    m_beta = m_alpha * m_alpha / 4.0;
    design();
}

void DemodSAM::design()
{
    m_lowPass.init(-m_bandwidth / m_rate, m_bandwidth / m_rate, 500);
}

void DemodSAM::setRate(double rate)
{
    if (!(rate > 0.0))
        return;
    m_rate = rate;
    m_dcBlocker.clear();
    design();
    m_min = -1000.0;
    m_max = 1000.0;
    m_alpha = kTwoPi * 30.0 / rate;
    m_beta = m_alpha * m_alpha * 0.25;
}

void DemodSAM::setBandwidth(double hz)
{
    m_bandwidth = hz;
    design();
}

void DemodSAM::reset()
{
    m_dcBlocker.clear();
    m_lowPass.clear();
}

bool DemodSAM::process(COMPLEX* samples, int n)
{
    if (!samples || n <= 0) {
        qWarning().nospace() << "DemodSAM::process(" << static_cast<const void*>(samples) << "," << n
                             << "): Incorrect input parameters!";
        return false;
    }
    double phase = m_phase, integrator = m_integrator;
    const double alpha = m_alpha, beta = m_beta;
    for (int k = 0; k < n; ++k) {
        const double re = samples[k].re, im = samples[k].im;
        // Rotate by -phase, so a positive error advances the loop towards the carrier. (Rotating
        // by +phase would feed the error back with the wrong sign: the loop could then only hang at
        // the detector's jump at +-pi, chattering half a turn away from the carrier.)
        const double s = std::sin(phase), c = std::cos(phase);
        const double I = c * re + s * im;
        const double Q = c * im - s * re;
        const double e = fastAtan2(static_cast<float>(Q), static_cast<float>(I));
        integrator = std::clamp(integrator + beta * e, m_min, m_max);
        phase = phase + alpha * e + integrator;
        samples[k] = {I, I};
    }
    m_phase = std::fmod(phase, kTwoPi);
    m_integrator = integrator;
    m_dcBlocker.process(samples, n);
    m_lowPass.process(samples, static_cast<unsigned>(n));
    return true;
}
