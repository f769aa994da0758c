#pragma once

#include <cmath>

// Phase detector of the FM and synchronous-AM loops: atan2(q, i) by the rational approximation
// z / (1 + 0.28 z^2) in single precision (error below 0.005 rad). i = 0 gives +-pi/2 by the sign
// of q (0 for q = 0, -pi/2 when q is not a number).
inline float fastAtan2(float q, float i)
{
    constexpr float kPi = 3.1415927f;
    constexpr float kHalfPi = 1.5707963f;
    if (i == 0.0f) {
        if (q > 0.0f)
            return kHalfPi;
        return q == 0.0f ? 0.0f : -kHalfPi;
    }
    const float z = q / i;
    if (std::fabs(z) < 1.0f) {
        float e = z / (1.0f + 0.28f * z * z);
        if (i < 0.0f)
            e += q < 0.0f ? -kPi : kPi;
        return e;
    }
    float e = kHalfPi - z / (z * z + 0.28f);
    if (q < 0.0f)
        e -= kPi;
    return e;
}
