/*
 * Runs complex products, sums and precision changes over whole arrays. The products all go through
 * mulAddToAny(), where a null base means no addend and an accumulator is passed as both base and
 * destination. There, and in the double sum and the conversions, hasAvx2() picks a vector loop or
 * a plain one; the vector loops leave elements that do not fill a pass to scalar code. Loads and
 * stores are unaligned, so arrays may start at any element.
 */
#include "FftKernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
// The vector functions name their instruction sets in a target attribute, so the rest of the file
// can still run on processors without them.
#define FFTK_X86 1
#endif

namespace fftk {
namespace {

void mulAddToScalar(const COMPLEX* base, const COMPLEX* a, const COMPLEX* b, COMPLEX* dst, int n)
{
    for (int i = 0; i < n; ++i) {
        const double re = a[i].re * b[i].re - a[i].im * b[i].im;
        const double im = a[i].re * b[i].im + a[i].im * b[i].re;
        dst[i] = {base ? base[i].re + re : re, base ? base[i].im + im : im};
    }
}

void addScalar(const COMPLEX* a, const COMPLEX* b, COMPLEX* dst, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = {a[i].re + b[i].re, a[i].im + b[i].im};
}

template <typename C>
void mulAddToPlain(const C* base, const C* a, const C* b, C* dst, int n)
{
    for (int i = 0; i < n; ++i) {
        const auto re = a[i].re * b[i].re - a[i].im * b[i].im;
        const auto im = a[i].re * b[i].im + a[i].im * b[i].re;
        dst[i] = {base ? base[i].re + re : re, base ? base[i].im + im : im};
    }
}

#ifdef FFTK_X86
// Four complex floats per register: [re0 im0 re1 im1 re2 im2 re3 im3].
__attribute__((target("avx2,fma"))) inline __m256 product(__m256 a, __m256 b)
{
    const __m256 bre = _mm256_moveldup_ps(b);
    const __m256 bim = _mm256_movehdup_ps(b);
    const __m256 swapped = _mm256_permute_ps(a, 0xB1);
    // Subtracts in the even places and adds in the odd ones. For (1 + 2i)(3 + 4i) the first
    // product is [3 6], the second [8 4], and the result [-5 10].
    return _mm256_fmaddsub_ps(a, bre, _mm256_mul_ps(swapped, bim));
}

__attribute__((target("avx2,fma"))) void mulAddToAvx(const CF* base, const CF* a, const CF* b, CF* dst, int n)
{
    const float* pa = reinterpret_cast<const float*>(a);
    const float* pb = reinterpret_cast<const float*>(b);
    const float* pc = reinterpret_cast<const float*>(base);
    float* pd = reinterpret_cast<float*>(dst);
    int i = 0;
    if (base) {
        for (; i + 4 <= n; i += 4)
            _mm256_storeu_ps(pd + 2 * i, _mm256_add_ps(_mm256_loadu_ps(pc + 2 * i),
                                                       product(_mm256_loadu_ps(pa + 2 * i), _mm256_loadu_ps(pb + 2 * i))));
    } else {
        for (; i + 4 <= n; i += 4)
            _mm256_storeu_ps(pd + 2 * i, product(_mm256_loadu_ps(pa + 2 * i), _mm256_loadu_ps(pb + 2 * i)));
    }
    // With n = 10 the loop ends at i = 8 and two elements remain. A null base must stay null:
    // advanced by i it would pass for a real array and be read.
    mulAddToPlain(base ? base + i : nullptr, a + i, b + i, dst + i, n - i);
}

// Two complex values per register: [re0 im0 re1 im1].
__attribute__((target("avx2,fma"))) inline __m256d product(__m256d a, __m256d b)
{
    const __m256d bre = _mm256_movedup_pd(b);              // br0 br0 br1 br1
    const __m256d bim = _mm256_permute_pd(b, 0xF);          // bi0 bi0 bi1 bi1
    const __m256d swapped = _mm256_permute_pd(a, 0x5);      // ai0 ar0 ai1 ar1
    // The a * bre product is not rounded on its own, so the last bits can differ from the plain
    // loop's.
    return _mm256_fmaddsub_pd(a, bre, _mm256_mul_pd(swapped, bim));
}

__attribute__((target("avx2,fma"))) void mulAddToAvx(const COMPLEX* base, const COMPLEX* a, const COMPLEX* b,
                                                     COMPLEX* dst, int n)
{
    const double* pa = reinterpret_cast<const double*>(a);
    const double* pb = reinterpret_cast<const double*>(b);
    const double* pc = reinterpret_cast<const double*>(base);
    double* pd = reinterpret_cast<double*>(dst);
    int i = 0;
    if (base) {
        // Two registers a pass, four complex values. Each place of base is loaded before the same
        // place of dst is stored, which lets mulAdd() pass one array as both.
        for (; i + 4 <= n; i += 4) {
            const __m256d p0 = product(_mm256_loadu_pd(pa + 2 * i), _mm256_loadu_pd(pb + 2 * i));
            const __m256d p1 = product(_mm256_loadu_pd(pa + 2 * i + 4), _mm256_loadu_pd(pb + 2 * i + 4));
            _mm256_storeu_pd(pd + 2 * i, _mm256_add_pd(_mm256_loadu_pd(pc + 2 * i), p0));
            _mm256_storeu_pd(pd + 2 * i + 4, _mm256_add_pd(_mm256_loadu_pd(pc + 2 * i + 4), p1));
        }
    } else {
        for (; i + 4 <= n; i += 4) {
            _mm256_storeu_pd(pd + 2 * i, product(_mm256_loadu_pd(pa + 2 * i), _mm256_loadu_pd(pb + 2 * i)));
            _mm256_storeu_pd(pd + 2 * i + 4, product(_mm256_loadu_pd(pa + 2 * i + 4), _mm256_loadu_pd(pb + 2 * i + 4)));
        }
    }
    mulAddToScalar(base ? base + i : nullptr, a + i, b + i, dst + i, n - i);
}

__attribute__((target("avx2,fma"))) void addAvx(const COMPLEX* a, const COMPLEX* b, COMPLEX* dst, int n)
{
    const double* pa = reinterpret_cast<const double*>(a);
    const double* pb = reinterpret_cast<const double*>(b);
    double* pd = reinterpret_cast<double*>(dst);
    int i = 0;
    // Goes upward and loads before it stores: with dst one element before a, a pass overwrites a[i
    // - 1] and a[i], both already read.
    for (; i + 2 <= n; i += 2)
        _mm256_storeu_pd(pd + 2 * i, _mm256_add_pd(_mm256_loadu_pd(pa + 2 * i), _mm256_loadu_pd(pb + 2 * i)));
    addScalar(a + i, b + i, dst + i, n - i);
}

// count is in scalars, twice the number of complex values. Eight doubles make two half registers,
// joined for one store; with 5 complex values count is 10 and the last 2 scalars go one by one.
__attribute__((target("avx2,fma"))) void narrowAvx(const double* src, float* dst, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128 lo = _mm256_cvtpd_ps(_mm256_loadu_pd(src + i));
        const __m128 hi = _mm256_cvtpd_ps(_mm256_loadu_pd(src + i + 4));
        _mm256_storeu_ps(dst + i, _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1));
    }
    for (; i < count; ++i)
        dst[i] = static_cast<float>(src[i]);
}

// count is in scalars here too. A float converts to double exactly, so nothing is rounded.
__attribute__((target("avx2,fma"))) void widenAvx(const float* src, double* dst, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd(dst + i, _mm256_cvtps_pd(_mm_loadu_ps(src + i)));
    for (; i < count; ++i)
        dst[i] = src[i];
}

bool hasAvx2()
{
    // Both are needed, as the vector functions are built for the two sets together. The static is
    // set on first use and later calls only read it.
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}
#endif

void mulAddToAny(const CF* base, const CF* a, const CF* b, CF* dst, int n)
{
#ifdef FFTK_X86
    if (hasAvx2()) {
        mulAddToAvx(base, a, b, dst, n);
        return;
    }
#endif
    mulAddToPlain(base, a, b, dst, n);
}

void mulAddToAny(const COMPLEX* base, const COMPLEX* a, const COMPLEX* b, COMPLEX* dst, int n)
{
#ifdef FFTK_X86
    if (hasAvx2()) {
        mulAddToAvx(base, a, b, dst, n);
        return;
    }
#endif
    mulAddToScalar(base, a, b, dst, n);
}

} // namespace

void mul(const CF* a, const CF* b, CF* dst, int n)
{
    mulAddToAny(nullptr, a, b, dst, n);
}

void mulAdd(const CF* a, const CF* b, CF* acc, int n)
{
    mulAddToAny(acc, a, b, acc, n);
}

void mulAddTo(const CF* base, const CF* a, const CF* b, CF* dst, int n)
{
    mulAddToAny(base, a, b, dst, n);
}

void add(const CF* a, const CF* b, CF* dst, int n)
{
    // Walks upward, so dst may lie before a or b in the same array, as in the double version.
    for (int i = 0; i < n; ++i)
        dst[i] = {a[i].re + b[i].re, a[i].im + b[i].im};
}

void convert(const COMPLEX* src, CF* dst, int n)
{
    // Relies on re and im being neighbouring scalars with no padding, so n complex values are 2n
    // doubles.
    const double* s = reinterpret_cast<const double*>(src);
    float* d = reinterpret_cast<float*>(dst);
#ifdef FFTK_X86
    if (hasAvx2()) {
        narrowAvx(s, d, 2 * n);
        return;
    }
#endif
    for (int i = 0; i < 2 * n; ++i)
        d[i] = static_cast<float>(s[i]);
}

void convert(const CF* src, COMPLEX* dst, int n)
{
    const float* s = reinterpret_cast<const float*>(src);
    double* d = reinterpret_cast<double*>(dst);
#ifdef FFTK_X86
    if (hasAvx2()) {
        widenAvx(s, d, 2 * n);
        return;
    }
#endif
    for (int i = 0; i < 2 * n; ++i)
        d[i] = s[i];
}

void add(const CF* a, const CF* b, COMPLEX* dst, int n)
{
    // Widened before adding, so the sum is not rounded to float: 16777216 + 1 gives 16777217,
    // where a float sum would stay at 16777216.
    for (int i = 0; i < n; ++i)
        dst[i] = {double(a[i].re) + double(b[i].re), double(a[i].im) + double(b[i].im)};
}

void mul(const COMPLEX* a, const COMPLEX* b, COMPLEX* dst, int n)
{
    mulAddToAny(nullptr, a, b, dst, n);
}

void mulAdd(const COMPLEX* a, const COMPLEX* b, COMPLEX* acc, int n)
{
    mulAddToAny(acc, a, b, acc, n);
}

void mulAddTo(const COMPLEX* base, const COMPLEX* a, const COMPLEX* b, COMPLEX* dst, int n)
{
    mulAddToAny(base, a, b, dst, n);
}

void add(const COMPLEX* a, const COMPLEX* b, COMPLEX* dst, int n)
{
#ifdef FFTK_X86
    if (hasAvx2()) {
        addAvx(a, b, dst, n);
        return;
    }
#endif
    addScalar(a, b, dst, n);
}

} // namespace fftk
