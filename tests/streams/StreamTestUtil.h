#pragma once

#include "DspTypes.h"

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace streamtest {

using Frame = vtr::dsp::Cplx64f;

inline std::vector<Frame> randomFrames(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<Frame> v(static_cast<std::size_t>(n));
    for (auto& x : v)
        x = {d(gen), d(gen)};
    return v;
}

// exp(j 2 pi f k) for k = first .. first + n - 1, f in cycles per sample.
inline std::vector<Frame> tone(int n, double f, double amplitude = 1.0, long long first = 0)
{
    std::vector<Frame> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double phase = 2.0 * M_PI * f * double(first + k);
        v[std::size_t(k)] = {amplitude * std::cos(phase), amplitude * std::sin(phase)};
    }
    return v;
}

inline std::complex<double> c(const Frame& f)
{
    return {f.re, f.im};
}

// Smallest and largest magnitude over [from, to).
inline void magnitudeRange(const std::vector<Frame>& v, std::size_t from, std::size_t to, double& lo,
                           double& hi)
{
    lo = 1e300;
    hi = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        const double m = std::abs(c(v[i]));
        lo = std::min(lo, m);
        hi = std::max(hi, m);
    }
}

// Mean phase step (radians, -pi..pi) between consecutive samples over [from, to).
inline double meanPhaseStep(const std::vector<Frame>& v, std::size_t from, std::size_t to)
{
    std::complex<double> acc = 0.0;
    for (std::size_t i = from + 1; i < to; ++i)
        acc += c(v[i]) * std::conj(c(v[i - 1]));
    return std::arg(acc);
}

} // namespace streamtest
