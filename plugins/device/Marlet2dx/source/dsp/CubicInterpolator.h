#pragma once

#include <vector>

// Resamples a line of values onto another number of points with a third-order Lagrange polynomial
// through four neighbouring samples. The output buffer is reserved once; resampling onto up to
// 65536 points allocates nothing.
class CubicInterpolator
{
public:
    static constexpr int kReserved = 65536;

    CubicInterpolator();

    // dst may overlap src: every source value is read before dst is written (through the output
    // buffer when they overlap, straight into dst when they do not).
    void resample(const float* src, int srcCount, float* dst, int dstCount);

private:
    std::vector<float> m_out;
};
