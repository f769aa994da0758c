/*
 * Element-by-element arithmetic over n samples: products, power, magnitude, base-10 logarithms and
 * decibels, nearly all as float and double twins of one formula. Each function makes a single pass
 * from its inputs to d, keeps no state and does nothing when n is zero or negative. The caller's
 * arrays must hold at least n elements.
 */
#include "ScalarBaseline.h"

#include <cmath>

namespace baseline {

void mul(const float* a, const float* b, float* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = a[i] * b[i];
}
void mul(const double* a, const double* b, double* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = a[i] * b[i];
}
void mul(const Korvane::complex<float>* a, const Korvane::complex<float>* b, Korvane::complex<float>* d, int n)
{
    // Both parts are computed before d[i] is assigned, so d may be the same array as a or b.
    for (int i = 0; i < n; ++i)
        d[i] = {a[i].re * b[i].re - a[i].im * b[i].im, a[i].re * b[i].im + a[i].im * b[i].re};
}
void mul(const Korvane::complex<double>* a, const Korvane::complex<double>* b, Korvane::complex<double>* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = {a[i].re * b[i].re - a[i].im * b[i].im, a[i].re * b[i].im + a[i].im * b[i].re};
}
void power(const Korvane::complex<float>* s, float* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = s[i].re * s[i].re + s[i].im * s[i].im;
}
void power(const Korvane::complex<double>* s, double* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = s[i].re * s[i].re + s[i].im * s[i].im;
}
void magnitude(const Korvane::complex<float>* s, float* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = std::sqrt(s[i].re * s[i].re + s[i].im * s[i].im);
}
void magnitude(const Korvane::complex<double>* s, double* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = std::sqrt(s[i].re * s[i].re + s[i].im * s[i].im);
}
void log10(const float* s, float* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = std::log10(s[i]);
}
void log10(const double* s, double* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = std::log10(s[i]);
}
void decibels(const float* s, float floor, float offset, float* d, int n)
{
    // The floor goes in before the logarithm: a zero sample with floor 1e-12 and offset 0 gives
    // -120, not minus infinity.
    for (int i = 0; i < n; ++i)
        d[i] = 10.0f * std::log10(s[i] + floor) + offset;
}

} // namespace baseline
