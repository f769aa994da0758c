#pragma once

#include <cmath>

// Phase detector of the FM and synchronous-AM loops: atan2(q, i) by the rational approximation
// z / (1 + 0.28 z^2) in single precision (error below 0.005 rad). i = 0 gives +-pi/2 by the sign
// of q (0 for q = 0, -pi/2 when q is not a number). Every candidate is computed and the result
// selected from them, so that a loop over it vectorises.
inline float fastAtan2(float q, float i)
{
    constexpr float kPi = 3.1415927f;
    constexpr float kHalfPi = 1.5707963f;
    const float z = q / i;
    const bool inner = std::fabs(z) < 1.0f;
    const float innerDenominator = 1.0f + 0.28f * z * z, outerDenominator = z * z + 0.28f;
    const float r = z / (inner ? innerDenominator : outerDenominator);
    const float turned = r + (q < 0.0f ? -kPi : kPi);
    const float outer = kHalfPi - r, outerBelow = outer - kPi;
    const float nearAxis = i < 0.0f ? turned : r;
    const float farAxis = q < 0.0f ? outerBelow : outer;
    const float onAxis = q > 0.0f ? kHalfPi : (q == 0.0f ? 0.0f : -kHalfPi);
    return i == 0.0f ? onAxis : (inner ? nearAxis : farAxis);
}
