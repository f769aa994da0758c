#pragma once

#include "DspStatus.h"
#include "DspTypes.h"

// Vector primitives. Every call checks its pointers (StsNullPtrErr) and its length (n < 1:
// StsSizeErr) and then leaves the data untouched. Unless a call says otherwise, source and
// destination are either the same array or do not overlap at all.
namespace vtr::dsp {

#define VTR_DSP_FOR_ALL(DECL) DECL(float) DECL(double) DECL(Cplx32f) DECL(Cplx64f)
#define VTR_DSP_FOR_REAL(DECL) DECL(float) DECL(double)

// Copy, move (overlapping ranges allowed), zero, set.
#define VTR_DSP_DECL(T)                                   \
    Status copy(const T* src, T* dst, int n);             \
    Status move(const T* src, T* dst, int n);             \
    Status zero(T* dst, int n);                           \
    Status set(T value, T* dst, int n);                   \
    Status reverse(T* srcDst, int n);                     \
    Status reverse(const T* src, T* dst, int n);
VTR_DSP_FOR_ALL(VTR_DSP_DECL)
#undef VTR_DSP_DECL

// Element-wise add and multiply (complex x complex for complex types), constants, and the
// in-place forms (srcDst op= src).
#define VTR_DSP_DECL(T)                                     \
    Status add(const T* a, const T* b, T* dst, int n);      \
    Status add(const T* src, T* srcDst, int n);             \
    Status addC(const T* src, T value, T* dst, int n);      \
    Status addC(T value, T* srcDst, int n);                 \
    Status mul(const T* a, const T* b, T* dst, int n);      \
    Status mul(const T* src, T* srcDst, int n);             \
    Status mulC(const T* src, T value, T* dst, int n);      \
    Status mulC(T value, T* srcDst, int n);
VTR_DSP_FOR_ALL(VTR_DSP_DECL)
#undef VTR_DSP_DECL

// Complex x real: each complex element scaled by the matching real element or a real constant;
// magnitude, power, split and join.
//
// tone(): dst[k] = magnitude * exp(j(*phase + 2*pi*relFreq*k)), magnitude >= 0, relFreq in
// [0, 1), *phase in [0, 2*pi) (anything else: StsBadArgErr). Afterwards *phase = the phase of
// sample n, reduced to [0, 2*pi), so consecutive blocks continue without a seam. Each block is
// computed from the phase (no running recurrence across blocks), so long runs keep their
// amplitude and frequency exactly.
#define VTR_DSP_DECL(C, R)                                   \
    Status mul(const C* src, const R* re, C* dst, int n);    \
    Status mul(const R* re, C* srcDst, int n);               \
    Status mulC(R value, C* srcDst, int n);                  \
    Status magnitude(const C* src, R* dst, int n);           \
    Status power(const C* src, R* dst, int n);               \
    Status split(const C* src, R* re, R* im, int n);         \
    Status join(const R* re, const R* im, C* dst, int n);    \
    Status tone(C* dst, int n, R magnitude, double relFreq, double* phase);
VTR_DSP_DECL(Cplx32f, float)
VTR_DSP_DECL(Cplx64f, double)
#undef VTR_DSP_DECL

// Real functions, statistics.
#define VTR_DSP_DECL(T)                                      \
    Status sqr(const T* src, T* dst, int n);                 \
    Status sqrt(const T* src, T* dst, int n);                \
    Status min(const T* src, int n, T* result);              \
    Status max(const T* src, int n, T* result);              \
    Status maxAbs(const T* src, int n, T* result);           \
    Status minMax(const T* src, int n, T* lo, T* hi);        \
    Status sum(const T* src, int n, T* result);
VTR_DSP_FOR_REAL(VTR_DSP_DECL)
#undef VTR_DSP_DECL

// Base-10 logarithm. The float form is vectorised (error a few units in the last place, 0 gives
// -inf, negatives NaN, subnormals and infinities as std::log10); the double form is std::log10.
Status log10(const float* src, float* dst, int n);
Status log10(const double* src, double* dst, int n);
// dst = 10 * log10(src + floor) + offset: a power line in decibels, in one pass.
Status toDecibels(const float* src, float floor, float offset, float* dst, int n);

// Conversions. Double to float saturates to +-FLT_MAX (NaN stays NaN).
Status convert(const float* src, double* dst, int n);
Status convert(const double* src, float* dst, int n);
Status convert(const Cplx32f* src, Cplx64f* dst, int n);
Status convert(const Cplx64f* src, Cplx32f* dst, int n);

#undef VTR_DSP_FOR_ALL
#undef VTR_DSP_FOR_REAL

} // namespace vtr::dsp
