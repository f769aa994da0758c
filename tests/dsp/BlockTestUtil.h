#pragma once

#include "DspComplex.h"

#include <cmath>
#include <complex>
#include <vector>

namespace blocktest {

constexpr double kPi = 3.141592653589793238462643383279;
constexpr double kRate = 39062.5;

inline double dB(double gain)
{
    return 20.0 * std::log10(gain);
}

// amplitude * exp(j 2 pi f k), f in cycles per sample, k counted from 'start'.
inline std::vector<COMPLEX> tone(int n, double f, double amplitude = 1.0, long start = 0)
{
    std::vector<COMPLEX> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double ph = 2.0 * kPi * f * double(start + k);
        v[static_cast<std::size_t>(k)] = {amplitude * std::cos(ph), amplitude * std::sin(ph)};
    }
    return v;
}

// A real tone in both parts: (a sin, a sin).
inline std::vector<COMPLEX> audio(int n, double f, double amplitude, long start = 0)
{
    std::vector<COMPLEX> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double s = amplitude * std::sin(2.0 * kPi * f * double(start + k));
        v[static_cast<std::size_t>(k)] = {s, s};
    }
    return v;
}

// Complex amplitude of exp(j 2 pi f k) in y[from .. to), k being the index into y.
inline std::complex<double> project(const std::vector<COMPLEX>& y, double f, int from, int to)
{
    std::complex<double> sum = 0.0;
    for (int k = from; k < to; ++k) {
        const auto& s = y[static_cast<std::size_t>(k)];
        sum += std::complex<double>(s.re, s.im) * std::polar(1.0, -2.0 * kPi * f * k);
    }
    return sum / double(to - from);
}

// Amplitude of a real sinusoid of frequency f in one part of y[from .. to).
inline double realAmplitude(const std::vector<COMPLEX>& y, double f, int from, int to, bool imaginary = false)
{
    std::complex<double> sum = 0.0;
    for (int k = from; k < to; ++k) {
        const auto& s = y[static_cast<std::size_t>(k)];
        sum += (imaginary ? s.im : s.re) * std::polar(1.0, -2.0 * kPi * f * k);
    }
    return 2.0 * std::abs(sum) / double(to - from);
}

inline double maxAbs(const std::vector<COMPLEX>& y, int from, int to)
{
    double m = 0.0;
    for (int k = from; k < to; ++k)
        m = std::max(m, std::max(std::abs(y[static_cast<std::size_t>(k)].re), std::abs(y[static_cast<std::size_t>(k)].im)));
    return m;
}

} // namespace blocktest
