#include "CubicInterpolator.h"

#include <algorithm>
#include <cstring>
#include <functional>

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <immintrin.h>
#define VTR_CUBIC_AVX2 1
#endif

namespace {

constexpr int kLead = 3;

// Where output j sits in the source: sample i (the newest of the four) and the fraction
// rem / den past it. One output further on is `whole` samples and `part` / den more.
struct Walk {
    long long i;
    long long rem;
    long long whole;
    long long part;
    long long den;
    float invDen;

    void advance()
    {
        i += whole;
        rem += part;
        const bool carry = rem >= den;
        rem -= carry ? den : 0;
        i += carry ? 1 : 0;
    }
    float d() const { return static_cast<float>(rem) * invDen - 1.0f; }
};

// The third-order Lagrange polynomial through y0..y3 at -2, -1, 0, 1, evaluated at d.
inline float cubic(float y0, float y1, float y2, float y3, float d)
{
    const float c3 = (y1 - y2) * 0.5f + (y3 - y0) * (1.0f / 6.0f);
    const float c1 = (y3 - y1) * 0.5f - c3;
    const float c2 = y3 - y2 - c1 - c3;
    return ((c3 * d + c2) * d + c1) * d + y2;
}

#ifdef VTR_CUBIC_AVX2
// Where each of `lanes` outputs from the walk's on starts.
void laneStarts(Walk walk, int lanes, int* i, int* rem)
{
    for (int k = 0; k < lanes; ++k, walk.advance()) {
        i[k] = static_cast<int>(walk.i);
        rem[k] = static_cast<int>(walk.rem);
    }
}

bool haveAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}

// Eight outputs at a time, each lane one output further than the previous one. On a stretch
// (srcCount < den) the eight newest samples i lie within 8 of the first lane's, so each of the
// four taps is one load from the first lane's sample on, put in place by a lane permutation.
// Needs walk.i >= 3. Returns the outputs written, a multiple of 8.
__attribute__((target("avx2,fma"))) int cubicAvx2(const float* src, int srcCount, float* out, int count, Walk& walk)
{
    if (count < 8 || walk.whole != 0)
        return 0;
    alignas(32) int startI[8];
    alignas(32) int startRem[8];
    laneStarts(walk, 8, startI, startRem);
    // Eight outputs further on.
    const long long part8 = 8 * walk.part;
    const __m256i whole8 = _mm256_set1_epi32(static_cast<int>(part8 / walk.den));
    const __m256i step8 = _mm256_set1_epi32(static_cast<int>(part8 % walk.den));
    const __m256i den = _mm256_set1_epi32(static_cast<int>(walk.den));
    const __m256i denLess1 = _mm256_set1_epi32(static_cast<int>(walk.den - 1));
    const __m256 invDen = _mm256_set1_ps(walk.invDen);
    const __m256 one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f), sixth = _mm256_set1_ps(1.0f / 6.0f);
    __m256i i = _mm256_load_si256(reinterpret_cast<const __m256i*>(startI));
    __m256i rem = _mm256_load_si256(reinterpret_cast<const __m256i*>(startRem));
    int n = 0;
    for (; n + 8 <= count; n += 8) {
        const int base = _mm_cvtsi128_si32(_mm256_castsi256_si128(i));
        if (base + 8 > srcCount)
            break;
        const __m256i offset = _mm256_sub_epi32(i, _mm256_set1_epi32(base));
        const float* p = src + base;
        const __m256 y0 = _mm256_permutevar8x32_ps(_mm256_loadu_ps(p - 3), offset);
        const __m256 y1 = _mm256_permutevar8x32_ps(_mm256_loadu_ps(p - 2), offset);
        const __m256 y2 = _mm256_permutevar8x32_ps(_mm256_loadu_ps(p - 1), offset);
        const __m256 y3 = _mm256_permutevar8x32_ps(_mm256_loadu_ps(p), offset);
        const __m256 d = _mm256_fmsub_ps(_mm256_cvtepi32_ps(rem), invDen, one);
        const __m256 c3 = _mm256_fmadd_ps(_mm256_sub_ps(y1, y2), half, _mm256_mul_ps(_mm256_sub_ps(y3, y0), sixth));
        const __m256 c1 = _mm256_fmsub_ps(_mm256_sub_ps(y3, y1), half, c3);
        const __m256 c2 = _mm256_sub_ps(_mm256_sub_ps(_mm256_sub_ps(y3, y2), c1), c3);
        __m256 v = _mm256_fmadd_ps(c3, d, c2);
        v = _mm256_fmadd_ps(v, d, c1);
        v = _mm256_fmadd_ps(v, d, y2);
        _mm256_storeu_ps(out + n, v);
        rem = _mm256_add_epi32(rem, step8);
        const __m256i carry = _mm256_cmpgt_epi32(rem, denLess1); // all ones where rem >= den
        rem = _mm256_sub_epi32(rem, _mm256_and_si256(carry, den));
        i = _mm256_sub_epi32(_mm256_add_epi32(i, whole8), carry);
    }
    walk.i = _mm_cvtsi128_si32(_mm256_castsi256_si128(i));
    walk.rem = _mm_cvtsi128_si32(_mm256_castsi256_si128(rem));
    return n;
}

bool haveAvx512()
{
    static const bool yes = __builtin_cpu_supports("avx512f");
    return yes;
}

// The same with sixteen lanes, in the same arithmetic, so it gives the same values. (GCC 12's
// 512-bit intrinsics start from undefined vectors, which its flow analysis takes for unset.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f"))) int cubicAvx512(const float* src, int srcCount, float* out, int count, Walk& walk)
{
    if (count < 16 || walk.whole != 0)
        return 0;
    alignas(64) int startI[16];
    alignas(64) int startRem[16];
    laneStarts(walk, 16, startI, startRem);
    const long long part16 = 16 * walk.part;
    const __m512i whole16 = _mm512_set1_epi32(static_cast<int>(part16 / walk.den));
    const __m512i step16 = _mm512_set1_epi32(static_cast<int>(part16 % walk.den));
    const __m512i den = _mm512_set1_epi32(static_cast<int>(walk.den));
    const __m512i one32 = _mm512_set1_epi32(1);
    const __m512 invDen = _mm512_set1_ps(walk.invDen);
    const __m512 one = _mm512_set1_ps(1.0f), half = _mm512_set1_ps(0.5f), sixth = _mm512_set1_ps(1.0f / 6.0f);
    __m512i i = _mm512_load_si512(startI);
    __m512i rem = _mm512_load_si512(startRem);
    int n = 0;
    for (; n + 16 <= count; n += 16) {
        const int base = _mm_cvtsi128_si32(_mm512_castsi512_si128(i));
        if (base + 16 > srcCount)
            break;
        const __m512i offset = _mm512_sub_epi32(i, _mm512_set1_epi32(base));
        const float* p = src + base;
        const __m512 y0 = _mm512_permutexvar_ps(offset, _mm512_loadu_ps(p - 3));
        const __m512 y1 = _mm512_permutexvar_ps(offset, _mm512_loadu_ps(p - 2));
        const __m512 y2 = _mm512_permutexvar_ps(offset, _mm512_loadu_ps(p - 1));
        const __m512 y3 = _mm512_permutexvar_ps(offset, _mm512_loadu_ps(p));
        const __m512 d = _mm512_fmsub_ps(_mm512_cvtepi32_ps(rem), invDen, one);
        const __m512 c3 = _mm512_fmadd_ps(_mm512_sub_ps(y1, y2), half, _mm512_mul_ps(_mm512_sub_ps(y3, y0), sixth));
        const __m512 c1 = _mm512_fmsub_ps(_mm512_sub_ps(y3, y1), half, c3);
        const __m512 c2 = _mm512_sub_ps(_mm512_sub_ps(_mm512_sub_ps(y3, y2), c1), c3);
        __m512 v = _mm512_fmadd_ps(c3, d, c2);
        v = _mm512_fmadd_ps(v, d, c1);
        v = _mm512_fmadd_ps(v, d, y2);
        _mm512_storeu_ps(out + n, v);
        rem = _mm512_add_epi32(rem, step16);
        const __mmask16 carry = _mm512_cmpge_epi32_mask(rem, den);
        rem = _mm512_mask_sub_epi32(rem, carry, rem, den);
        i = _mm512_mask_add_epi32(_mm512_add_epi32(i, whole16), carry, _mm512_add_epi32(i, whole16), one32);
    }
    walk.i = _mm_cvtsi128_si32(_mm512_castsi512_si128(i));
    walk.rem = _mm_cvtsi128_si32(_mm512_castsi512_si128(rem));
    return n;
}
#pragma GCC diagnostic pop
#endif

} // namespace

CubicInterpolator::CubicInterpolator()
{
    m_out.reserve(kReserved);
}

void CubicInterpolator::resample(const float* src, int srcCount, float* dst, int dstCount)
{
    if (!src || !dst || srcCount < 1 || dstCount < 1)
        return;
    if (srcCount == dstCount) {
        if (src != dst)
            std::memmove(dst, src, static_cast<std::size_t>(dstCount) * sizeof(float));
        return;
    }

    // Output j of the dstCount + kLead the stream gives lies at source position
    // u = j * srcCount / (dstCount + kLead): the polynomial of source sample i = floor(u),
    // through src[i-3..i] (zeros before the start) at -2, -1, 0, 1, evaluated at
    // d = frac(u) - 1. The first kLead outputs are its start-up over the zero history and are
    // dropped. Positions are kept as an exact fraction, so nothing drifts over a long line.
    const long long den = static_cast<long long>(dstCount) + kLead;
    const long long start = kLead * static_cast<long long>(srcCount);
    Walk walk{start / den, start % den, srcCount / den, srcCount % den, den, 1.0f / static_cast<float>(den)};

    const std::less<const float*> before;
    const bool apart = !before(dst, src + srcCount) || !before(src, dst + dstCount);
    if (!apart)
        m_out.resize(static_cast<std::size_t>(dstCount));
    float* out = apart ? dst : m_out.data();
    auto at = [src](long long k) { return k < 0 ? 0.0f : src[k]; };
    int j = 0;
    // Outputs that still reach into the zero history.
    for (; j < dstCount && walk.i < 3; ++j, walk.advance())
        out[j] = cubic(at(walk.i - 3), at(walk.i - 2), at(walk.i - 1), at(walk.i), walk.d());
#ifdef VTR_CUBIC_AVX2
    if (haveAvx512())
        j += cubicAvx512(src, srcCount, out + j, dstCount - j, walk);
    if (haveAvx2())
        j += cubicAvx2(src, srcCount, out + j, dstCount - j, walk);
#endif
    for (; j < dstCount; ++j, walk.advance()) {
        const float* y = src + walk.i - 3;
        out[j] = cubic(y[0], y[1], y[2], y[3], walk.d());
    }
    if (!apart)
        std::memcpy(dst, out, static_cast<std::size_t>(dstCount) * sizeof(float));
}
