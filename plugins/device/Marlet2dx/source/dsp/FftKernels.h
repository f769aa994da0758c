#pragma once

#include "DspComplex.h"

// Element-wise loops of the FFT filters over interleaved complex doubles, vectorised where the
// processor allows (chosen once at run time). Arrays of one call do not overlap unless stated.
namespace fftk {

// The order of the smallest power of two that holds n (a transform's size as its plans take it).
inline int log2Of(int n)
{
    int order = 0;
    while ((1 << order) < n)
        ++order;
    return order;
}

// dst[i] = a[i] * b[i]
void mul(const COMPLEX* a, const COMPLEX* b, COMPLEX* dst, int n);
// acc[i] += a[i] * b[i]
void mulAdd(const COMPLEX* a, const COMPLEX* b, COMPLEX* acc, int n);
// dst[i] = base[i] + a[i] * b[i]; dst may be base.
void mulAddTo(const COMPLEX* base, const COMPLEX* a, const COMPLEX* b, COMPLEX* dst, int n);
// dst[i] = a[i] + b[i]; dst may be a or b, or lie before them in the same array (a shift).
void add(const COMPLEX* a, const COMPLEX* b, COMPLEX* dst, int n);

// The same over complex floats.
using CF = Korvane::complex<float>;
void mul(const CF* a, const CF* b, CF* dst, int n);
void mulAdd(const CF* a, const CF* b, CF* acc, int n);
void mulAddTo(const CF* base, const CF* a, const CF* b, CF* dst, int n);
void add(const CF* a, const CF* b, CF* dst, int n);
// dst[i] = a[i] + b[i] in double.
void add(const CF* a, const CF* b, COMPLEX* dst, int n);
// Plain conversions (out-of-range doubles become infinities, NaN stays NaN).
void convert(const COMPLEX* src, CF* dst, int n);
void convert(const CF* src, COMPLEX* dst, int n);

} // namespace fftk
