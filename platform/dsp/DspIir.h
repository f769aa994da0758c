#pragma once

#include "DspStatus.h"

#include <array>

namespace vtr::dsp {

enum class IirFamily { Butterworth, ChebyshevI };
enum class IirPass { LowPass, HighPass };

// One second-order section: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 (a0 = 1).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// A designed filter: order 1..8 as ceil(order / 2) sections (an odd order ends with a
// first-order section stored as a biquad with b2 = a2 = 0).
struct IirTaps {
    static constexpr int kMaxOrder = 8;
    int order = 0;
    int sections = 0;
    std::array<Biquad, kMaxOrder / 2> sos{};
};

// Designs a digital low- or high-pass by the bilinear transform with pre-warping. relCutoff is
// the cut-off over the sample rate, in (0, 0.5). Chebyshev type I: rippleDb > 0 is the pass-band
// ripple, the cut-off is the edge of the ripple band and the pass band peaks at unity gain.
// Butterworth ignores rippleDb and is -3 dB at the cut-off.
Status iirDesign(IirFamily family, IirPass pass, double relCutoff, int order, double rippleDb, IirTaps* taps);

// Runs designed taps over real samples in place, with its own delay line (transposed direct form
// II per section, in double).
class IirState {
public:
    Status init(const IirTaps& taps);
    Status process(double* srcDst, int n);
    void reset();
    bool valid() const { return m_taps.sections > 0; }

private:
    IirTaps m_taps;
    std::array<std::array<double, 2>, IirTaps::kMaxOrder / 2> m_z{};
};

} // namespace vtr::dsp
