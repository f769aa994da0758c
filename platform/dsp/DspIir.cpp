#include "DspIir.h"

#include <cmath>
#include <complex>

namespace vtr::dsp {
namespace {

using cd = std::complex<double>;
constexpr double kPi = 3.141592653589793238462643383279;

// Gain of one section at z = e^{j w}.
cd sectionGain(const Biquad& q, double w)
{
    const cd z1 = std::polar(1.0, -w);
    const cd z2 = z1 * z1;
    return (q.b0 + q.b1 * z1 + q.b2 * z2) / (1.0 + q.a1 * z1 + q.a2 * z2);
}

} // namespace

Status iirDesign(IirFamily family, IirPass pass, double relCutoff, int order, double rippleDb, IirTaps* taps)
{
    if (!taps)
        return StsNullPtrErr;
    if (order < 1 || order > IirTaps::kMaxOrder)
        return StsSizeErr;
    if (!(relCutoff > 0.0 && relCutoff < 0.5))
        return StsBadArgErr;
    const bool cheby = family == IirFamily::ChebyshevI;
    if (cheby && !(rippleDb > 0.0 && rippleDb < 40.0))
        return StsBadArgErr;

    // Analog prototype poles with cut-off 1 rad/s (left half plane).
    double sinhMu = 0, coshMu = 0, eps = 0;
    if (cheby) {
        eps = std::sqrt(std::pow(10.0, rippleDb / 10.0) - 1.0);
        const double mu = std::asinh(1.0 / eps) / order;
        sinhMu = std::sinh(mu);
        coshMu = std::cosh(mu);
    }
    auto prototypePole = [&](int k) { // k = 0 .. order-1
        const double theta = kPi * (2.0 * k + 1.0) / (2.0 * order);
        if (cheby)
            return cd(-sinhMu * std::sin(theta), coshMu * std::cos(theta));
        return cd(-std::sin(theta), std::cos(theta));
    };

    // Pre-warped analog cut-off for the bilinear map s = 2 (z - 1) / (z + 1).
    const double wc = 2.0 * std::tan(kPi * relCutoff);
    const bool high = pass == IirPass::HighPass;
    auto toDigital = [&](cd p) {
        const cd s = high ? wc / p : p * wc;
        return (2.0 + s) / (2.0 - s);
    };
    // Sections are normalised to unit gain at the pass band's reference frequency: DC for a
    // low-pass, Nyquist for a high-pass.
    const double ref = high ? kPi : 0.0;
    const double zeroSign = high ? -1.0 : 1.0; // zeros at z = -1 (low-pass) or z = +1 (high-pass)

    IirTaps out;
    out.order = order;
    int s = 0;
    for (int k = 0; k < order / 2; ++k) {
        const cd z = toDigital(prototypePole(k)); // its conjugate pairs with prototypePole(order-1-k)
        Biquad q;
        q.b0 = 1.0;
        q.b1 = 2.0 * zeroSign;
        q.b2 = 1.0;
        q.a1 = -2.0 * z.real();
        q.a2 = std::norm(z);
        out.sos[s++] = q;
    }
    if (order % 2) {
        const cd z = toDigital(prototypePole(order / 2)); // the real pole
        Biquad q;
        q.b0 = 1.0;
        q.b1 = zeroSign;
        q.a1 = -z.real();
        out.sos[s++] = q;
    }
    out.sections = s;
    for (int i = 0; i < s; ++i) {
        Biquad& q = out.sos[i];
        const double g = 1.0 / std::abs(sectionGain(q, ref));
        q.b0 *= g;
        q.b1 *= g;
        q.b2 *= g;
    }
    // An even-order Chebyshev filter sits at the bottom of its ripple at DC (or Nyquist).
    if (cheby && order % 2 == 0) {
        const double g = 1.0 / std::sqrt(1.0 + eps * eps);
        out.sos[0].b0 *= g;
        out.sos[0].b1 *= g;
        out.sos[0].b2 *= g;
    }
    for (int i = 0; i < s; ++i) {
        const Biquad& q = out.sos[i];
        if (!std::isfinite(q.b0) || !std::isfinite(q.b1) || !std::isfinite(q.a1) || !std::isfinite(q.a2))
            return StsBadArgErr;
    }
    *taps = out;
    return StsOk;
}

Status IirState::init(const IirTaps& taps)
{
    if (taps.sections < 1 || taps.sections > IirTaps::kMaxOrder / 2)
        return StsBadArgErr;
    m_taps = taps;
    reset();
    return StsOk;
}

void IirState::reset()
{
    for (auto& z : m_z)
        z = {0.0, 0.0};
}

Status IirState::process(double* srcDst, int n)
{
    if (!srcDst)
        return StsNullPtrErr;
    if (n < 1)
        return StsSizeErr;
    if (m_taps.sections < 1)
        return StsNotInitErr;
    // Section by section over the whole block: each pass is a short recurrence with its state in
    // registers.
    for (int s = 0; s < m_taps.sections; ++s) {
        const Biquad q = m_taps.sos[s];
        double z0 = m_z[s][0], z1 = m_z[s][1];
        for (int i = 0; i < n; ++i) {
            const double x = srcDst[i];
            const double y = q.b0 * x + z0;
            z0 = q.b1 * x - q.a1 * y + z1;
            z1 = q.b2 * x - q.a2 * y;
            srcDst[i] = y;
        }
        m_z[s][0] = z0;
        m_z[s][1] = z1;
    }
    return StsOk;
}

} // namespace vtr::dsp
