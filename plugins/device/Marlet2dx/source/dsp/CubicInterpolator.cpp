#include "CubicInterpolator.h"

#include <algorithm>
#include <cstring>

CubicInterpolator::CubicInterpolator()
{
    m_out.reserve(kReserved);
}

void CubicInterpolator::resample(const float* src, int srcCount, float* dst, int dstCount)
{
    if (!src || !dst || srcCount < 1 || dstCount < 1)
        return;
    if (srcCount == dstCount) {
        if (src != dst)
            std::memmove(dst, src, static_cast<std::size_t>(dstCount) * sizeof(float));
        return;
    }

    // The first three values are the polynomial's start-up over the zero history; the fourth
    // is the first one kept.
    constexpr int kLead = 3;
    m_out.resize(static_cast<std::size_t>(dstCount) + 10);
    float* out = m_out.data();
    const std::size_t limit = m_out.size();
    std::size_t produced = 0;

    double phase = 0.0;
    const double step = 1.0 / srcCount;
    const double outStep = 1.0 / (dstCount + kLead);
    float y0 = 0.0f, y1 = 0.0f, y2 = 0.0f, y3 = 0.0f;
    for (int i = 0; i < srcCount; ++i) {
        y0 = y1;
        y1 = y2;
        y2 = y3;
        y3 = src[i];
        // Lagrange polynomial through y0..y3 at -2, -1, 0, 1.
        const float c3 = (y1 - y2) * 0.5f + (y3 - y0) * (1.0f / 6.0f);
        const float c1 = (y3 - y1) * 0.5f - c3;
        const float c2 = y3 - y2 - c1 - c3;
        while (phase < step) {
            const float d = static_cast<float>(phase * srcCount - 1.0);
            if (produced < limit)
                out[produced++] = ((c3 * d + c2) * d + c1) * d + y2;
            phase += outStep;
        }
        phase -= step;
    }
    if (produced >= static_cast<std::size_t>(dstCount) + kLead)
        std::memcpy(dst, out + kLead, static_cast<std::size_t>(dstCount) * sizeof(float));
}
