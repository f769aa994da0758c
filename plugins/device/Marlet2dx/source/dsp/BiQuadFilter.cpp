/*
 * Designs second-order sections by the bilinear transform and runs them in place over complex
 * samples. designBiQuad turns type, frequency, q and gain into coefficients, and BiQuadState::run
 * applies them while carrying its state from block to block. BiQuadFilter adds a compensation gain
 * and warnings for bad input; BiQuadSection does without both. A new design replaces coefficients
 * only, so the state continues across it.
 */
#include "BiQuadFilter.h"

#include <QDebug>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

bool designBiQuad(int type, double f, double q, double gainDb, BiQuadCoefficients& c)
{
    if (type < BiQuadFilter::LOWPASS || type > BiQuadFilter::HIGH_SHELF)
        return false;
    constexpr double kPi = 3.141592653589793238462643383279;
    // The tangent prewarps f so the design lands exactly on it after the bilinear transform; f =
    // 0.25 gives K = 1. f must stay below 0.5, where the tangent has its pole.
    const double K = std::tan(kPi * f);
    const double K2 = K * K;
    // Taken from the magnitude of the gain, so V is at least 1 and the sign picks the branch
    // below: 20 and -20 dB both give 10.
    const double V = std::pow(10.0, std::abs(gainDb) / 20.0);
    const double Q = std::max(q, 0.1);
    const double s2 = std::sqrt(2.0);
    const double s2V = std::sqrt(2.0 * V);
    const double D = 1.0 + K / Q + K2;
    BiQuadCoefficients r;
    switch (type) {
    case BiQuadFilter::LOWPASS:
    case BiQuadFilter::HIGHPASS:
    case BiQuadFilter::BANDPASS:
    case BiQuadFilter::NOTCH:
        r.a1 = 2.0 * (K2 - 1.0) / D;
        r.a2 = (1.0 - K / Q + K2) / D;
        if (type == BiQuadFilter::LOWPASS) {
            r.b0 = K2 / D;
            r.b1 = 2.0 * K2 / D;
            r.b2 = K2 / D;
        } else if (type == BiQuadFilter::HIGHPASS) {
            r.b0 = 1.0 / D;
            r.b1 = -2.0 / D;
            r.b2 = 1.0 / D;
        } else if (type == BiQuadFilter::BANDPASS) {
            r.b0 = (K / Q) / D;
            r.b1 = 0.0;
            r.b2 = -(K / Q) / D;
        } else {
            r.b0 = (1.0 + K2) / D;
            r.b1 = 2.0 * (K2 - 1.0) / D;
            r.b2 = (1.0 + K2) / D;
        }
        break;
    case BiQuadFilter::PEAK:
        // A boost has gain V at the centre and 1 at both DC and Nyquist. The cut swaps numerator
        // and denominator, so it is the exact inverse of the boost of the same size.
        if (gainDb >= 0.0) {
            r.b0 = (1.0 + V * K / Q + K2) / D;
            r.b1 = 2.0 * (K2 - 1.0) / D;
            r.b2 = (1.0 - V * K / Q + K2) / D;
            r.a1 = 2.0 * (K2 - 1.0) / D;
            r.a2 = (1.0 - K / Q + K2) / D;
        } else {
            const double D2 = 1.0 + V * K / Q + K2;
            r.b0 = (1.0 + K / Q + K2) / D2;
            r.b1 = 2.0 * (K2 - 1.0) / D2;
            r.b2 = (1.0 - K / Q + K2) / D2;
            r.a1 = 2.0 * (K2 - 1.0) / D2;
            r.a2 = (1.0 - V * K / Q + K2) / D2;
        }
        break;
    case BiQuadFilter::LOW_SHELF:
        // A boost gives V at DC and 1 at Nyquist; a cut is again the reciprocal.
        if (gainDb >= 0.0) {
            const double E = 1.0 + s2 * K + K2;
            r.b0 = (1.0 + s2V * K + V * K2) / E;
            r.b1 = 2.0 * (V * K2 - 1.0) / E;
            r.b2 = (1.0 - s2V * K + V * K2) / E;
            r.a1 = 2.0 * (K2 - 1.0) / E;
            r.a2 = (1.0 - s2 * K + K2) / E;
        } else {
            const double F = 1.0 + s2V * K + V * K2;
            r.b0 = (1.0 + s2 * K + K2) / F;
            r.b1 = 2.0 * (K2 - 1.0) / F;
            r.b2 = (1.0 - s2 * K + K2) / F;
            r.a1 = 2.0 * (V * K2 - 1.0) / F;
            r.a2 = (1.0 - s2V * K + V * K2) / F;
        }
        break;
    case BiQuadFilter::HIGH_SHELF:
        // Mirror of the low shelf: a boost gives 1 at DC and V at Nyquist.
        if (gainDb >= 0.0) {
            const double E = 1.0 + s2 * K + K2;
            r.b0 = (V + s2V * K + K2) / E;
            r.b1 = 2.0 * (K2 - V) / E;
            r.b2 = (V - s2V * K + K2) / E;
            r.a1 = 2.0 * (K2 - 1.0) / E;
            r.a2 = (1.0 - s2 * K + K2) / E;
        } else {
            const double G = V + s2V * K + K2;
            r.b0 = (1.0 + s2 * K + K2) / G;
            r.b1 = 2.0 * (K2 - 1.0) / G;
            r.b2 = (1.0 - s2 * K + K2) / G;
            r.a1 = 2.0 * (K2 - V) / G;
            r.a2 = (V - s2V * K + K2) / G;
        }
        break;
    }
    c = r;
    return true;
}

void BiQuadState::run(const BiQuadCoefficients& c, COMPLEX* data, int n)
{
    // The two parts are independent recurrences: running them side by side hides their latency.
    double r1 = s1re, r2 = s2re, i1 = s1im, i2 = s2im;
    for (int k = 0; k < n; ++k) {
        const double xr = data[k].re, xi = data[k].im;
        const double yr = c.b0 * xr + r1;
        const double yi = c.b0 * xi + i1;
        r1 = c.b1 * xr + r2 - c.a1 * yr;
        i1 = c.b1 * xi + i2 - c.a1 * yi;
        r2 = c.b2 * xr - c.a2 * yr;
        i2 = c.b2 * xi - c.a2 * yi;
        data[k] = {yr, yi};
    }
    s1re = r1;
    s2re = r2;
    s1im = i1;
    s2im = i2;
    if (n > 0)
        last = data[n - 1];
}

void BiQuadFilter::init(Type type, double f, double q, double gainDb)
{
    // A rejected type leaves both the coefficients and the compensation of the previous design in
    // place.
    if (!designBiQuad(type, f, q, gainDb, m_c)) {
        qWarning().noquote() << "void BiQuadFilter::init(BiQuadFilter::Type, double, double, double)"
                             << "Incorrect filter type!";
        return;
    }
    // Undoes the design gain: +20 dB stores 0.1, -20 dB stores 10. The other types ignore gainDb,
    // so they store 1.
    m_compensation = (type == PEAK || type == LOW_SHELF || type == HIGH_SHELF) ? std::pow(10.0, -gainDb / 20.0) : 1.0;
}

bool BiQuadFilter::run(COMPLEX* data, int n)
{
    if (!data || n <= 0) {
        qWarning().nospace() << "bool BiQuadFilter::process(" << static_cast<const void*>(data) << "," << n
                             << "): Incorrect input parameters!";
        return false;
    }
    // While disabled the samples pass unchanged, the state is frozen and the call still succeeds.
    if (m_enabled)
        m_state.run(m_c, data, n);
    return true;
}

bool BiQuadFilter::process(COMPLEX* data, int n, double extraGainDb)
{
    if (!run(data, n))
        return false;
    // A compensation of 1, as after a low-pass or 0 dB design, skips the scaling and with it
    // extraGainDb.
    if (m_enabled && !qFuzzyCompare(m_compensation, 1.0)) {
        const double g = std::pow(10.0, extraGainDb / 20.0) * m_compensation;
        for (int k = 0; k < n; ++k)
            data[k] = {data[k].re * g, data[k].im * g};
    }
    return true;
}

bool BiQuadFilter::process(COMPLEX* data, int n, bool)
{
    return run(data, n);
}

BiQuadSection::BiQuadSection()
{
    designBiQuad(BiQuadFilter::PEAK, 0.1, 1.0, 0.0, m_c);
}

void BiQuadSection::design(BiQuadSection& section, int type, double f, double q, double gainDb)
{
    designBiQuad(type, f, std::max(0.1, q), gainDb, section.m_c);
}

void BiQuadSection::process(COMPLEX* data, unsigned n)
{
    // Null data is skipped silently; n = 0 leaves the state and the last output as they were.
    if (m_enabled && data)
        m_state.run(m_c, data, static_cast<int>(n));
}
