#pragma once

// The complex NLMS kernel shared by the automatic notch and the noise reduction: a mirrored
// history ring, the filter output with the references' power, and the leaky weight update.
// Include only from sources compiled with -fopenmp-simd.

#include "DspComplex.h"

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VTR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VTR_CLONES
#endif

namespace nlms {

// Writes x at w and at every kCapacity further below mirror, so the references of any write
// index are one contiguous run.
inline void pushHistory(double* hRe, double* hIm, int w, int capacity, int mirror, double xr, double xi)
{
    for (int at = w; at < mirror; at += capacity) {
        hRe[at] = xr;
        hIm[at] = xi;
    }
}

// y = sum of conj(c[k]) * r[k] over N contiguous references r, and p their power.
[[gnu::always_inline]] inline void filter(const double* __restrict rRe, const double* __restrict rIm,
                                          const double* __restrict cRe, const double* __restrict cIm, int N,
                                          double& yrOut, double& yiOut, double& pOut)
{
    double yr = 0.0, yi = 0.0, p = 0.0;
#pragma omp simd reduction(+ : yr, yi, p)
    for (int k = 0; k < N; ++k) {
        yr += cRe[k] * rRe[k] + cIm[k] * rIm[k];
        yi += cRe[k] * rIm[k] - cIm[k] * rRe[k];
        p += rRe[k] * rRe[k] + rIm[k] * rIm[k];
    }
    yrOut = yr;
    yiOut = yi;
    pOut = p;
}

// c[k] = keep * c[k] + conj(gr + j gi) * r[k].
[[gnu::always_inline]] inline void update(const double* __restrict rRe, const double* __restrict rIm,
                                          double* __restrict cRe, double* __restrict cIm, int N, double gr,
                                          double gi, double keep)
{
#pragma omp simd
    for (int k = 0; k < N; ++k) {
        const double r = rRe[k], i = rIm[k];
        cRe[k] = keep * cRe[k] + (gr * r + gi * i);
        cIm[k] = keep * cIm[k] + (gr * i - gi * r);
    }
}

} // namespace nlms
