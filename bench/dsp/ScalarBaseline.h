#pragma once

#include "DspTypes.h"

#include <vector>

// Plain scalar loops (built without vectorisation) that the vector kernels are measured against,
// and the resampler's filter loop written literally with stride-L coefficients.
namespace baseline {

void mul(const float* a, const float* b, float* d, int n);
void mul(const double* a, const double* b, double* d, int n);
void mul(const Korvane::complex<float>* a, const Korvane::complex<float>* b, Korvane::complex<float>* d, int n);
void mul(const Korvane::complex<double>* a, const Korvane::complex<double>* b, Korvane::complex<double>* d, int n);
void power(const Korvane::complex<float>* s, float* d, int n);
void power(const Korvane::complex<double>* s, double* d, int n);
void magnitude(const Korvane::complex<float>* s, float* d, int n);
void magnitude(const Korvane::complex<double>* s, double* d, int n);
void log10(const float* s, float* d, int n);
void log10(const double* s, double* d, int n);
// A power line in decibels, as the spectrum averagers read it.
void decibels(const float* s, float floor, float offset, float* d, int n);

class LiteralResampler {
public:
    LiteralResampler(const std::vector<float>& h, int L, int M);
    int process(const Korvane::complex<double>* in, int n, Korvane::complex<double>* out);

private:
    std::vector<float> m_h;
    int m_L, m_M;
    std::vector<float> m_i, m_q;
    int m_w = 0, m_phase = 0;
};

} // namespace baseline
