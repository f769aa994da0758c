/*
 * Processes transmit voice blocks in place: an all-pass cascade, a curve-driven gain after a
 * boost, a downward expander, a peak compressor and a filtered clipper. The three gain stages
 * share one pattern: each sample gives a target gain, a smoothed gain moves toward it, and both
 * parts are multiplied by the result. In them the attack time governs a falling gain and the
 * release time a rising one. The gain carries over between blocks, so they join without a step. A
 * disabled stage leaves data and state as they were.
 */
#include "TxStages.h"

#include <algorithm>
#include <cmath>

// The result is the share of the old gain kept per sample, so after ms milliseconds about 37 % of
// the distance to a steady target remains. 10 ms at 39062.5 Hz is 390.625 samples and gives about
// 0.99744.
double txfast::coefficient(double ms, double rate)
{
    return std::exp(-1000.0 / (ms * rate));
}

// ---------------------------------------------------------------------------------------------

PhaseRotator::PhaseRotator()
{
    setup(1, 340.0, 39062.5);
}

// setSections() and setFrequency() also come through here, so each change restarts the filter from
// silence. The vectors must match the clamped count, which process() uses as its bound.
void PhaseRotator::setup(int sections, double frequencyHz, double sampleRate)
{
    m_sections = std::clamp(sections, 1, kMaxSections);
    m_frequency = frequencyHz;
    m_sampleRate = sampleRate;
    const double t = std::tan(M_PI * frequencyHz / sampleRate);
    // Each section turns the phase by -90 degrees at frequencyHz while its gain stays 1. For 340
    // Hz at 39062.5 Hz, t is about 0.02735 and b about -0.947.
    m_b = (t - 1.0) / (t + 1.0);
    m_x1.assign(std::size_t(m_sections), COMPLEX{0.0, 0.0});
    m_y1.assign(std::size_t(m_sections), COMPLEX{0.0, 0.0});
}

void PhaseRotator::clear()
{
    std::fill(m_x1.begin(), m_x1.end(), COMPLEX{0.0, 0.0});
    std::fill(m_y1.begin(), m_y1.end(), COMPLEX{0.0, 0.0});
}

void PhaseRotator::process(COMPLEX* data, unsigned n)
{
    if (!enabled || !data)
        return;
    const double b = m_b;
    // Section by section over the whole block: each section's state stays in registers.
    for (int k = 0; k < m_sections; ++k) {
        double xr1 = m_x1[std::size_t(k)].re, xi1 = m_x1[std::size_t(k)].im;
        double yr1 = m_y1[std::size_t(k)].re, yi1 = m_y1[std::size_t(k)].im;
        for (unsigned i = 0; i < n; ++i) {
            const double xr = data[i].re, xi = data[i].im;
            // On the right, xr1 and yr1 are still this section's previous input and output, so
            // they are replaced only afterwards.
            yr1 = b * xr + xr1 - b * yr1;
            yi1 = b * xi + xi1 - b * yi1;
            xr1 = xr;
            xi1 = xi;
            data[i] = {yr1, yi1};
        }
        m_x1[std::size_t(k)] = {xr1, xi1};
        m_y1[std::size_t(k)] = {yr1, yi1};
    }
}

// ---------------------------------------------------------------------------------------------

PreProcessor::PreProcessor()
{
    setSampleRate(39062.5);
}

void PreProcessor::setSampleRate(double rate)
{
    m_sampleRate = rate;
    m_attackA = txfast::coefficient(m_attackMs, rate);
    m_releaseA = txfast::coefficient(m_releaseMs, rate);
}

void PreProcessor::setAttack(double ms)
{
    m_attackMs = ms;
    m_attackA = txfast::coefficient(ms, m_sampleRate);
}

void PreProcessor::setRelease(double ms)
{
    m_releaseMs = ms;
    m_releaseA = txfast::coefficient(ms, m_sampleRate);
}

void PreProcessor::setMode(int mode)
{
    if (mode >= 0 && mode < kCurves)
        m_mode = mode;
}

// For small x the gain curve(x) / x tends to 2, 1.4, 1.5, 1.15, 0 and 1.8 for modes 0 to 5. Mode 4
// thus turns very quiet input down instead of up.
float PreProcessor::curve(int mode, float x)
{
    switch (mode) {
    case 0:
        return (1.0f / (std::exp(-4.0f * x) + 1.0f) - 0.5f) * 2.0f;
    case 1:
        return 1.4f * x / std::sqrt(x * x + 1.0f);
    case 2:
        return 3.0f * x / (std::fabs(x) + 2.0f);
    case 3:
        return (1.0f / (std::exp(-2.0f * x) + 1.0f) - 0.5f) * 2.3f;
    case 4: {
        const float s = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
        return (1.0f - std::exp(-(2.0f * x) * (2.0f * x))) * s;
    }
    default:
        return 0.9f * std::atan(2.0f * x);
    }
}

// The curve does not shape the waveform, it only sets the gain. With boost 20 and mode 1, an
// in-phase value of 0.05 becomes 1.0 and the target is 1.4 / sqrt(2), about 0.99.
void PreProcessor::process(COMPLEX* data, unsigned n)
{
    if (!enabled || !data)
        return;
    const double boost = m_boost;
    const double a = m_attackA, r = m_releaseA;
    double g = m_currentGain;
    // A block that starts with exact zeros keeps the gain it has.
    double target = g;
    for (unsigned i = 0; i < n; ++i) {
        const double re = data[i].re * boost, im = data[i].im * boost;
        // Only the in-phase part drives the gain. An exact zero would give 0 / 0, so it reuses the
        // last target.
        if (re != 0.0) {
            const float x = static_cast<float>(re);
            target = static_cast<double>(curve(m_mode, x) / x);
        }
        if (target > g)
            g = r * g + (1.0 - r) * target;
        else if (target < g)
            g = a * g + (1.0 - a) * target;
        data[i] = {g * re, g * im};
    }
    m_currentGain = g;
}

// ---------------------------------------------------------------------------------------------

TxNoiseGate::TxNoiseGate()
{
    setSampleRate(39062.5);
}

void TxNoiseGate::setSampleRate(double rate)
{
    m_sampleRate = rate;
    m_attackA = txfast::coefficient(m_attackMs, rate);
    m_releaseA = txfast::coefficient(m_releaseMs, rate);
}

void TxNoiseGate::setAttack(double ms)
{
    m_attackMs = ms;
    m_attackA = txfast::coefficient(ms, m_sampleRate);
}

void TxNoiseGate::setRelease(double ms)
{
    m_releaseMs = ms;
    m_releaseA = txfast::coefficient(ms, m_sampleRate);
}

// Below the threshold the gain in dB is (L - threshold) * (ratio - 1). With -45 dB and ratio 2, a
// level of -55 dB maps to -65 dB, a target of -10 dB.
void TxNoiseGate::process(COMPLEX* data, unsigned n)
{
    if (!enabled || !data)
        return;
    const double a = m_attackA, r = m_releaseA;
    const double threshold = m_threshold, ratio = m_ratio;
    double g = m_currentGain;
    for (unsigned i = 0; i < n; ++i) {
        const double re = data[i].re, im = data[i].im;
        // Floored at 1e-20 (-200 dB) so silence gives a finite level.
        const float p = std::max(static_cast<float>(re * re + im * im), 1e-20f);
        const double L = 20.0 * std::log10(static_cast<double>(txfast::sqrtApprox(p)));
        const double Lx = L < threshold ? (L - threshold) * ratio + threshold : L;
        // From the threshold up, Lx - L is 0, for which dbToGain() gives about 0.971, so an open
        // gate settles there.
        const double target = txfast::dbToGain(static_cast<float>(Lx - L));
        if (g < target)
            g = r * g + (1.0 - r) * target;
        else if (g > target)
            g = a * g + (1.0 - a) * target;
        data[i] = {g * re, g * im};
    }
    m_currentGain = g;
}

// ---------------------------------------------------------------------------------------------

TxCompressor::TxCompressor()
{
    setSampleRate(39062.5);
    updateCurve();
}

void TxCompressor::setSampleRate(double rate)
{
    m_sampleRate = rate;
    m_attackA = txfast::coefficient(m_attackMs, rate);
    m_releaseA = txfast::coefficient(m_releaseMs, rate);
}

void TxCompressor::setAttack(double ms)
{
    m_attackMs = ms;
    m_attackA = txfast::coefficient(ms, m_sampleRate);
}

void TxCompressor::setRelease(double ms)
{
    m_releaseMs = ms;
    m_releaseA = txfast::coefficient(ms, m_sampleRate);
}

void TxCompressor::setRatio(double ratio)
{
    m_ratio = ratio;
    updateCurve();
}

void TxCompressor::setThreshold(double db)
{
    m_threshold = db;
    updateCurve();
}

void TxCompressor::setKnee(double db)
{
    m_knee = db;
    updateCurve();
}

// Has to follow each change of ratio, threshold or knee, as both curves use these derived values.
// The knee is a half width: -40 dB with knee 10 spans -50 to -30 dB.
void TxCompressor::updateCurve()
{
    m_inverseRatio = 1.0 / m_ratio;
    m_k0 = m_threshold - m_knee;
    m_k1 = m_threshold + m_knee;
    m_y0 = m_k0;
    m_y1 = m_threshold + m_knee * m_inverseRatio;
    // Brings a 0 dB input back to 0 dB: with threshold -40 and ratio 3 the curve gives -26.67 dB
    // and the make-up is 26.67 dB.
    m_makeup = m_threshold < 0.0 ? -m_threshold * (1.0 - m_inverseRatio) : 0.0;
}

double TxCompressor::hardCurve(double L) const
{
    return L > m_threshold ? m_threshold + (L - m_threshold) * m_inverseRatio : L;
}

double TxCompressor::softCurve(double L) const
{
    if (L < m_k0)
        return L;
    if (L <= m_k1) {
        const double t = (L - m_k0) / (m_k1 - m_k0);
        const double u = 1.0 - t;
        // Quadratic Bezier whose slope runs from 1 to 1 / ratio, so it meets both straight parts
        // without a kink. With threshold -40, knee 10 and ratio 3, L = -40 gives t = 0.5 and
        // -41.67 dB.
        return u * u * m_y0 + 2.0 * u * t * m_threshold + t * t * m_y1;
    }
    return hardCurve(L);
}

// The level is the larger of the two parts, not their magnitude. Make-up belongs to the target, so
// in silence the gain climbs, to over 20 times with the default settings.
void TxCompressor::process(COMPLEX* data, unsigned n)
{
    if (!enabled || !data)
        return;
    const double a = m_attackA, r = m_releaseA;
    const double makeup = m_makeup;
    const bool soft = m_type == 1;
    double g = m_currentGain;
    for (unsigned i = 0; i < n; ++i) {
        const double re = data[i].re, im = data[i].im;
        // Floored at -200 dB so silence gives a finite level.
        const double peak = std::max(std::max(std::fabs(re), std::fabs(im)), 1e-10);
        const double L = 20.0 * std::log10(peak);
        const double Lx = soft ? softCurve(L) : hardCurve(L);
        const double target = txfast::dbToGain(static_cast<float>(Lx - L + makeup));
        if (g < target)
            g = r * g + (1.0 - r) * target;
        else if (g > target)
            g = a * g + (1.0 - a) * target;
        data[i] = {g * re, g * im};
    }
    m_currentGain = g;
}

// ---------------------------------------------------------------------------------------------

TxClipper::TxClipper()
{
    m_preFilter.init(0.0, 0.128, 500);
}

// Samples under the threshold are scaled up too. With threshold 0.5, (0.3, 0.4) gives c = 1 and
// 0.6 in both parts, while (0.03, 0.04) gives c = 0.1 and 0.06.
void TxClipper::clip(COMPLEX* data, unsigned n) const
{
    const double inv = 1.0 / m_threshold;
    for (unsigned i = 0; i < n; ++i) {
        const double re = data[i].re, im = data[i].im;
        const double m = std::sqrt(re * re + im * im);
        // c cos(phi) with c = min(1, m / threshold) and cos(phi) = re / m.
        const double c = std::min(1.0, m * inv);
        const double v = m > 0.0 ? c * (re / m) : 0.0;
        data[i] = {v, v};
    }
}

void TxClipper::process(COMPLEX* data, unsigned n)
{
    if (!enabled || !data || n == 0)
        return;
    m_preFilter.process(data, static_cast<int>(n));
    clip(data, n);
}
