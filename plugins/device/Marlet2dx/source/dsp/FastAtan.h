#pragma once

#include <cmath>

// Phase detector of the FM and synchronous-AM loops: atan2(q, i) by the rational approximation
// z / (1 + 0.28 z^2) in single precision (error below 0.005 rad). i = 0 gives +-pi/2 by the sign
// of q (0 for q = 0, -pi/2 when q is not a number). Written as selects, so that a loop over it
// vectorises; both quotients are formed for every input.
inline float fastAtan2(float q, float i)
{
    constexpr float kPi = 3.1415927f;
    constexpr float kHalfPi = 1.5707963f;
    const float z = q / i;
    const bool inner = std::fabs(z) < 1.0f;
    const float r = z / (inner ? 1.0f + 0.28f * z * z : z * z + 0.28f);
    const float nearAxis = i < 0.0f ? r + (q < 0.0f ? -kPi : kPi) : r;
    const float farAxis = q < 0.0f ? (kHalfPi - r) - kPi : kHalfPi - r;
    const float onAxis = q > 0.0f ? kHalfPi : (q == 0.0f ? 0.0f : -kHalfPi);
    return i == 0.0f ? onAxis : (inner ? nearAxis : farAxis);
}
