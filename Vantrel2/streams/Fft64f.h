#pragma once

#include "DspFft.h"

// Complex double-precision FFT of a power-of-two size, 16 to 16384 points. The forward transform
// divides by N, the inverse is unscaled. A size the transform cannot be set up for leaves size()
// at 0 and status() at the failure; callers then skip the transforms.
class Fft64f
{
public:
    using Complex = vtr::dsp::Cplx64f;

    static constexpr int minSize = 16;
    static constexpr int maxSize = 16384;

    Fft64f() = default;
    Fft64f(const Fft64f&) = delete;
    Fft64f& operator=(const Fft64f&) = delete;

    // Sets the transform up for n points, raised to a power of two; nothing when n is the size.
    void init(unsigned int n);

    int size() const { return m_size; }
    int status() const { return m_status; }

    // In place over size() entries; nothing when not set up.
    void forward(Complex* data);
    void inverse(Complex* data);

private:
    vtr::dsp::Fft64fc m_fft;
    int m_size = 0;
    int m_status = 0;
};
