/*
 * Implements element-wise operations on float, double and complex arrays: copying, arithmetic,
 * power, tones, logarithms and conversions. Public functions check pointers and length, then run
 * always-inlined kernels, which are thereby compiled for the processor clone that calls them.
 * Macros stamp out the same bodies per sample type and are undefined after use, because the name
 * VTR_DSP_DEF is reused. The arithmetic sends dst == src to loops of its own, as the __restrict
 * promise would otherwise be broken. Between calls only the cached processor test is kept; a
 * tone's phase lives with the caller.
 */
#include "DspVector.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

// Kernels are written as plain loops over __restrict pointers so the compiler vectorises them;
// the arithmetic ones are cloned for AVX2 and picked at load time.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VTR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VTR_CLONES
#endif
// Forced inlining lets a helper take on the instruction set of the clone it is called from; as an
// ordinary function it would be compiled once, for the baseline processor.
#define VTR_INLINE inline __attribute__((always_inline))

namespace vtr::dsp {
namespace {

// One full turn in radians; doTone accepts and stores phases in [0, kTwoPi).
constexpr double kTwoPi = 6.283185307179586476925286766559;

template <typename T>
struct RealOf {
    using type = T;
};
template <typename T>
struct RealOf<Korvane::complex<T>> {
    using type = T;
};

// A null pointer is reported before a bad length, and a length of 0 is an error, not an empty job.
// StsOk is 0, so callers can write if (Status s = check(...)) and return only on a failure.
template <typename T>
VTR_INLINE Status check(const T* p, int n)
{
    if (!p)
        return StsNullPtrErr;
    return n < 1 ? StsSizeErr : StsOk;
}
// Also used where the second pointer is a single result or a tone's phase instead of an array.
// Overlap is not tested here; that is left to the kernels.
template <typename A, typename B>
VTR_INLINE Status check(const A* a, const B* b, int n)
{
    if (!a || !b)
        return StsNullPtrErr;
    return n < 1 ? StsSizeErr : StsOk;
}
// Serves two sources with a destination, and one source with two outputs as in split and minMax.
template <typename A, typename B, typename C>
VTR_INLINE Status check(const A* a, const B* b, const C* c, int n)
{
    if (!a || !b || !c)
        return StsNullPtrErr;
    return n < 1 ? StsSizeErr : StsOk;
}

// Element-wise binary kernels. Real types use the operator; complex types spell out the parts.
template <typename T>
VTR_INLINE T addOne(T a, T b) { return a + b; }
// More specialised than the T overload above, so overload resolution picks it for complex values
// and generic code can call addOne for either kind.
template <typename T>
VTR_INLINE Korvane::complex<T> addOne(Korvane::complex<T> a, Korvane::complex<T> b)
{
    return {a.re + b.re, a.im + b.im};
}
template <typename T>
VTR_INLINE T mulOne(T a, T b) { return a * b; }
// Four products: (1 + 2i)(3 + 4i) gives re = 3 - 8 = -5 and im = 4 + 6 = 10. The arguments come by
// value, so the old parts are still at hand when the result overwrites an operand.
template <typename T>
VTR_INLINE Korvane::complex<T> mulOne(Korvane::complex<T> a, Korvane::complex<T> b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// dst must not overlap a or b, or the __restrict promise is broken. a and b may be the same array,
// since nothing is written through them.
template <typename T, typename Op>
VTR_INLINE void binary(const T* __restrict a, const T* __restrict b, T* __restrict dst, int n, Op op)
{
    for (int i = 0; i < n; ++i)
        dst[i] = op(a[i], b[i]);
}
// The old srcDst value is the first operand of op and src the second; doBinary relies on this
// order when dst is its second source.
template <typename T, typename Op>
VTR_INLINE void binaryInPlace(const T* __restrict src, T* __restrict srcDst, int n, Op op)
{
    for (int i = 0; i < n; ++i)
        srcDst[i] = op(srcDst[i], src[i]);
}
// value is a copy, so storing into srcDst cannot change it halfway, even when the caller read it
// from that array.
template <typename T, typename Op>
VTR_INLINE void withConstInPlace(T value, T* __restrict srcDst, int n, Op op)
{
    for (int i = 0; i < n; ++i)
        srcDst[i] = op(srcDst[i], value);
}
// |x|^2 of interleaved complex values. Plain loops make the compiler gather the real and the
// imaginary parts with lane-crossing permutes; here each vector is loaded as two halves from
// complex values i..i+1 and i+4..i+5 (and i+2..i+3, i+6..i+7), so in-lane shuffles alone put
// the parts in output order. All loads of a step come before its store: src == dst works too.
typedef float V4f __attribute__((vector_size(16)));
// Where the processor has no 32-byte registers the compiler splits the operations into narrower
// ones, so the same source serves both clones.
typedef float V8f __attribute__((vector_size(32)));
// Holds exactly one complex<double>, as V4f holds two complex<float>.
typedef double V2d __attribute__((vector_size(16)));
typedef double V4d __attribute__((vector_size(32)));

// memcpy makes this a load without an alignment demand; dereferencing a V pointer would need p
// aligned for V, which the callers' arrays need not be.
template <typename V>
VTR_INLINE V loadHalf(const void* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Eight complex values per step, then a scalar loop for the rest: n = 13 takes one step and five
// single values. The value 3 + 4i gives 25.
VTR_INLINE void powerKernel(const Cplx32f* src, float* dst, int n)
{
    const float* f = reinterpret_cast<const float*>(src);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // Complex value k starts at float 2k, so the four loads begin at c0, c2, c4 and c6 of the
        // step and hold two values each.
        const V4f q0 = loadHalf<V4f>(f + 2 * i), q1 = loadHalf<V4f>(f + 2 * i + 4);
        const V4f q2 = loadHalf<V4f>(f + 2 * i + 8), q3 = loadHalf<V4f>(f + 2 * i + 12);
        const V8f a = __builtin_shufflevector(q0, q2, 0, 1, 2, 3, 4, 5, 6, 7); // c0 c1 | c4 c5
        const V8f b = __builtin_shufflevector(q1, q3, 0, 1, 2, 3, 4, 5, 6, 7); // c2 c3 | c6 c7
        // Indices 0 to 7 pick from a and 8 to 15 from b: 0, 2, 8, 10 are the real parts of c0 to
        // c3, and 4, 6, 12, 14 those of c4 to c7. The imaginary parts sit one index further on.
        const V8f re = __builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14);
        const V8f im = __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15);
        const V8f p = re * re + im * im;
        // In place, the writing trails the reading: this store ends before float i + 8, while the
        // floats before 2i + 16 have been loaded already.
        std::memcpy(dst + i, &p, sizeof p);
    }
    // The tail may run in place as well: result i lands on float i, and the source values still to
    // come start at float 2i + 2.
    for (; i < n; ++i)
        dst[i] = src[i].re * src[i].re + src[i].im * src[i].im;
}

// Same scheme at half the count: four values per step and one per load, so n = 7 takes one step
// and three single values.
VTR_INLINE void powerKernel(const Cplx64f* src, double* dst, int n)
{
    const double* f = reinterpret_cast<const double*>(src);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const V2d q0 = loadHalf<V2d>(f + 2 * i), q1 = loadHalf<V2d>(f + 2 * i + 2);
        const V2d q2 = loadHalf<V2d>(f + 2 * i + 4), q3 = loadHalf<V2d>(f + 2 * i + 6);
        const V4d a = __builtin_shufflevector(q0, q2, 0, 1, 2, 3); // c0 | c2
        const V4d b = __builtin_shufflevector(q1, q3, 0, 1, 2, 3); // c1 | c3
        // 0 and 4 are the real parts of c0 and c1, 2 and 6 those of c2 and c3. Each half of the
        // result draws on the same half of a and b, which keeps the shuffle in its lane.
        const V4d re = __builtin_shufflevector(a, b, 0, 4, 2, 6);
        const V4d im = __builtin_shufflevector(a, b, 1, 5, 3, 7);
        const V4d p = re * re + im * im;
        std::memcpy(dst + i, &p, sizeof p);
    }
    for (; i < n; ++i)
        dst[i] = src[i].re * src[i].re + src[i].im * src[i].im;
}

// Out-of-place call that may also be handed the same array twice (in-place use).
template <typename S, typename D, typename Op>
VTR_INLINE void unary(const S* src, D* dst, int n, Op op)
{
    // The addresses are compared as void pointers because S and D may differ, as when magnitude
    // writes reals over its complex input.
    if (static_cast<const void*>(src) == static_cast<const void*>(dst)) {
        // With equal types one __restrict pointer covers both reading and writing, so the loop can
        // still be vectorised. The branch has to vanish at compile time for differing types, where
        // op could not take a D.
        if constexpr (std::is_same_v<S, D>) {
            D* __restrict p = dst;
            for (int i = 0; i < n; ++i)
                p[i] = op(p[i]);
        } else {
            // No __restrict here, as src and dst really overlap. Going upwards is essential: real
            // i covers part of complex value i / 2, which has been read by then. From the top
            // down, result 3 would destroy value 1 before its turn.
            for (int i = 0; i < n; ++i)
                dst[i] = op(src[i]);
        }
    } else {
        // Different addresses are taken to mean disjoint arrays. Ranges that overlap with an
        // offset, such as dst = src + 1, break this promise and are not supported.
        const S* __restrict s = src;
        D* __restrict d = dst;
        for (int i = 0; i < n; ++i)
            d[i] = op(s[i]);
    }
}

// Shared body of add and mul. The wrappers pass isMul as a literal, so after inlining the choice
// can be settled at compile time and stays out of the loops.
template <typename T>
VTR_INLINE Status doBinary(const T* a, const T* b, T* dst, int n, bool isMul)
{
    if (Status s = check(a, b, dst, n))
        return s;
    // Aliasing of dst with a or b is allowed: route to the in-place form.
    auto run = [&](auto op) {
        // Each element is combined with itself, so 3 becomes 6 for add and 9 for mul.
        // binaryInPlace cannot serve here, because it would get one array through two __restrict
        // pointers.
        if (dst == a && dst == b) {
            T* __restrict p = dst;
            for (int i = 0; i < n; ++i)
                p[i] = op(p[i], p[i]);
        } else if (dst == a) {
            // dst already holds the first operand, the one binaryInPlace reads from its target.
            binaryInPlace(b, dst, n, op);
        } else if (dst == b) {
            // Here dst holds the second operand, so binaryInPlace calls the lambda with (b, a) and
            // the lambda turns them round. Sum and product do not depend on it, but an op where
            // order matters would.
            binaryInPlace(a, dst, n, [op](T x, T y) { return op(y, x); });
        } else {
            binary(a, b, dst, n, op);
        }
    };
    // Wrapped in lambdas because addOne and mulOne are overloaded templates, whose bare names
    // could not be deduced as the type of op.
    if (isMul)
        run([](T x, T y) { return mulOne(x, y); });
    else
        run([](T x, T y) { return addOne(x, y); });
    return StsOk;
}

template <typename T>
VTR_INLINE T saturate(double x)
{
    return static_cast<T>(x);
}
// Infinities are clamped as well: 1e39 and +infinity both give FLT_MAX, about 3.4e38. NaN fails
// both comparisons and so reaches the cast unchanged.
template <>
VTR_INLINE float saturate<float>(double x)
{
    // A plain cast of an out-of-range double is undefined; clamp first (NaN passes through).
    return static_cast<float>(x < -double(FLT_MAX) ? -double(FLT_MAX) : (x > double(FLT_MAX) ? double(FLT_MAX) : x));
}

// Exact sample of the tone at 'phase'.
template <typename R>
VTR_INLINE Korvane::complex<R> polar(R magnitude, double phase)
{
    return {static_cast<R>(magnitude * std::cos(phase)), static_cast<R>(magnitude * std::sin(phase))};
}

// Writes magnitude * e^{i(phase + w k)} for k = 0 .. n-1 and leaves in *phase the value for sample
// n. Feeding that phase to the next call with the same relFreq continues the tone without a jump.
// When an argument is refused, neither dst nor *phase is written.
template <typename R>
Status doTone(Korvane::complex<R>* dst, int n, R magnitude, double relFreq, double* phase)
{
    if (Status s = check(dst, phase, n))
        return s;
    // The conditions are negated as a whole so that NaN, which fails every ordered comparison, is
    // refused too. relFreq is in cycles per sample, and 0 gives a constant.
    if (!(magnitude >= 0) || !(relFreq >= 0.0 && relFreq < 1.0) || !(*phase >= 0.0 && *phase < kTwoPi))
        return StsBadArgErr;
    // Every 32nd sample is computed exactly from the block's phase; the ones between rotate from
    // it, so rounding never accumulates over more than 31 steps.
    constexpr int kSpan = 32;
    // Radians per sample: relFreq 0.25 gives a quarter turn, pi / 2.
    const double w = kTwoPi * relFreq;
    const double p0 = *phase;
    // Rotations by k samples, each from its own cos and sin instead of a running product. The
    // table fits every span because it depends on w alone, so it is built once, in full even for a
    // short n.
    double rot[kSpan][2];
    for (int k = 0; k < kSpan; ++k) {
        rot[k][0] = std::cos(w * k);
        rot[k][1] = std::sin(w * k);
    }
    for (int base = 0; base < n; base += kSpan) {
        // Reached from the starting phase by one multiplication, not by adding to the previous
        // span's phase, so rounding does not build up from span to span.
        const double ph = p0 + w * base;
        // Kept in double for float output too, so that values are narrowed to R only when they are
        // stored.
        const double c = magnitude * std::cos(ph), s = magnitude * std::sin(ph);
        // The last span may be short: n = 70 gives spans of 32, 32 and 6.
        const int m = std::min(kSpan, n - base);
        Korvane::complex<R>* __restrict out = dst + base;
        for (int k = 0; k < m; ++k) {
            // Angle addition: (c + is)(cos wk + i sin wk) is the sample at ph + wk. A single
            // rotation leads from the start of the span to any sample in it.
            out[k].re = static_cast<R>(c * rot[k][0] - s * rot[k][1]);
            out[k].im = static_cast<R>(c * rot[k][1] + s * rot[k][0]);
        }
    }
    // Brings the phase back below one turn: from 0 with relFreq 0.25 and n = 5 the angle is 5 pi /
    // 2, stored as pi / 2. The range test that follows keeps the stored value within what the
    // argument check accepts on the next call.
    double next = std::fmod(p0 + w * static_cast<double>(n), kTwoPi);
    if (next < 0.0 || next >= kTwoPi)
        next = 0.0;
    *phase = next;
    return StsOk;
}

// ---- log10 of floats -----------------------------------------------------------------------
// x = 2^e * m with m in [sqrt(1/2), sqrt(2)) taken from the bits; with f = m - 1,
// ln(m) = f - f^2/2 + f^3 * P(f), P of degree 8 (minimax over that interval), and
// log10(x) = e * log10(2) + ln(m) * log10(e), both constants split in a short head (exact
// products) and a tail. Errors stay within a few units in the last place of the result.
// Values that are not positive normal numbers (zero, negatives, subnormals, infinity, NaN) are
// recomputed by std::log10, so they give exactly what the scalar call gives.
// Lanes of one step: 8 floats, or 16 where the vector unit holds them.
template <int W>
struct LogLanes {
    // W floats take 4 * W bytes: 32 in the 8-lane form, 64 in the 16-lane form.
    typedef float F __attribute__((vector_size(4 * W)));
    // Signed, so that a right shift keeps the sign of a negative exponent. Comparison masks have
    // this type too, with -1 for true and 0 for false.
    typedef int I __attribute__((vector_size(4 * W)));
    // Unsigned, so that a subtraction wraps around and a range test needs only one comparison.
    typedef unsigned U __attribute__((vector_size(4 * W)));
};

// Subtracting this pattern, not that of 1.0, makes the exponent change at sqrt(1/2), so f = m - 1
// stays within about -0.293 to 0.414. An x just below 1 then has e = 0 and a small f, with no
// cancellation between two large terms.
constexpr unsigned kSqrtHalfBits = 0x3f3504f3u; // sqrt(1/2)
// Equal to 111/256; head and tail add up to log10(e), about 0.4342945.
constexpr float kLog10eHead = 4.3359375e-1f;
constexpr float kLog10eTail = 7.00731903251827651129e-4f;
// Equal to 77/256, seven significant bits. The exponent needs at most eight, so ef * kLog10of2Head
// fits a float's 24 bits and is exact.
constexpr float kLog10of2Head = 3.0078125e-1f;
constexpr float kLog10of2Tail = 2.48745663981195213739e-4f;

// Reinterprets the bits of one vector (or array) as another of the same size.
template <typename To, typename From>
VTR_INLINE void castBits(const From& from, To& to)
{
    static_assert(sizeof(To) == sizeof(From), "same size");
    // memcpy is the well-defined way to reread the bits and normally compiles to a plain register
    // move.
    std::memcpy(&to, &from, sizeof to);
}

// y = log10(x) for W positive normal floats. Vectors are passed by reference: these helpers
// are inlined into each clone, so no vector ever crosses a call.
template <typename L>
VTR_INLINE void log10Lanes(const typename L::F& x, typename L::F& y)
{
    using F = typename L::F;
    typename L::U shifted;
    castBits(x, shifted);
    // Worked through for x = 1.5: 0x3fc00000 less 0x3f3504f3 leaves 0x008afb0d. Its upper bits
    // give e = 1; its low 23 bits, 0x0afb0d, plus the constant give 0x3f400000 = 0.75, so x = 2^1
    // * 0.75.
    shifted -= kSqrtHalfBits;
    typename L::I e;
    castBits(shifted, e);
    // The shift has to act on signed lanes: x = 0.5 arrives as 0xffcafb0d, which must become -1,
    // not 511.
    e >>= 23;
    const typename L::U mantissaBits = (shifted & 0x007fffffu) + kSqrtHalfBits;
    F m;
    castBits(mantissaBits, m);
    // Exact, because m lies within a factor of two of 1; the accuracy near x = 1 rests on this.
    const F f = m - 1.0f;
    const F z = f * f;
    // Horner's scheme from the highest power down, nine coefficients for degree 8. Adding to F{}
    // spreads the scalar over the lanes. The last coefficients lie close to 1/5, -1/4 and 1/3, as
    // in the series of ln(1 + f).
    F p = F{} + 7.0376836292e-2f;
    p = p * f + -1.1514610310e-1f;
    p = p * f + 1.1676998740e-1f;
    p = p * f + -1.2420140846e-1f;
    p = p * f + 1.4249322787e-1f;
    p = p * f + -1.6668057665e-1f;
    p = p * f + 2.0000714765e-1f;
    p = p * f + -2.4999993993e-1f;
    p = p * f + 3.3333331174e-1f;
    // f is kept out of r because it dominates near x = 1 and is multiplied by head and tail
    // separately. For f = -0.25, r is about -0.0377 and f + r about -0.2877, which is ln(0.75).
    const F r = f * z * p - 0.5f * z; // ln(m) = f + r
    const F ef = __builtin_convertvector(e, F);
    // The order of the sum matters: the small tail products go first and the exponent's exact head
    // product last, so that little is lost to rounding. For x = 1.5 the total is -0.2877 * 0.4343
    // + 0.3010, about 0.1761.
    y = r * kLog10eTail;
    y += f * kLog10eTail;
    y += ef * kLog10of2Tail;
    y += r * kLog10eHead;
    y += f * kLog10eHead;
    y += ef * kLog10of2Head;
}

// Marks the lanes that are not positive normal numbers (bits outside [FLT_MIN, FLT_MAX]).
template <typename L>
VTR_INLINE void markOutside(const typename L::F& x, typename L::I& outside)
{
    typename L::U bits;
    castBits(x, bits);
    // One unsigned comparison covers both ends: FLT_MIN maps to 0 and FLT_MAX to 0x7effffff, while
    // zero and subnormals wrap to the top, and infinity, NaN and negatives land at 0x7f000000 or
    // above. The result is ORed in, so marks from earlier steps of the block survive.
    outside |= (bits - 0x00800000u) >= 0x7f000000u;
}

// Folds the vector as 64-bit words, four for 8 lanes and eight for 16, since a vector does not
// convert to bool.
template <typename V>
VTR_INLINE bool anyLane(const V& v)
{
    std::array<unsigned long long, sizeof(V) / 8> w;
    castBits(v, w);
    unsigned long long any = 0;
    for (unsigned long long x : w)
        any |= x;
    return any != 0;
}

// dst = scale * log10(src + floor) + offset; src == dst works. Each block of 64 values goes
// through the lanes once, into dst (or a copy when src is dst); a block with values outside the
// lanes' range then has those recomputed from src with std::log10.
template <int W>
VTR_INLINE void log10Kernel(const float* src, float* dst, int n, float scale, float floor, float offset)
{
    using L = LogLanes<W>;
    using F = typename L::F;
    // A multiple of both 8 and 16, so a full block needs no padding and a padded tail never
    // outgrows the arrays of kBlock values.
    constexpr int kBlock = 64;
    const bool inPlace = src == dst;
    for (int from = 0; from < n; from += kBlock) {
        const int count = std::min(kBlock, n - from);
        // Rounds up to whole vectors: for W = 8, n = 70 leaves a tail of 6 values, padded to 8.
        const int padded = (count + W - 1) / W * W;
        const float* x0 = src + from;
        float in[kBlock];
        if (count < kBlock) { // the tail through a padded copy
            std::memcpy(in, x0, sizeof(float) * std::size_t(count));
            // The spare lanes need a defined value, and 1.0 with an ordinary floor is in range, so
            // they do not set off the slow path. Loading straight from src would read past its
            // end.
            std::fill(in + count, in + padded, 1.0f);
            x0 = in;
        }
        float buffer[kBlock];
        // The buffer is needed in two cases: in place, because the repair below still reads the
        // original src values, and for a tail, because whole vectors would write past the end of
        // dst.
        float* out = inPlace || count < kBlock ? buffer : dst + from;
        // Collects the marks of the whole block, so ordinary data costs one test per block.
        typename L::I outside = typename L::I{};
        for (int k = 0; k < padded; k += W) {
            F x, y;
            std::memcpy(&x, x0 + k, sizeof x);
            // The floor goes in before the range test, so a zero input with a positive normal
            // floor stays on the fast path.
            x += floor;
            markOutside<L>(x, outside);
            log10Lanes<L>(x, y);
            y = y * scale + offset;
            std::memcpy(out + k, &y, sizeof y);
        }
        // log10Lanes has left meaningless numbers in the marked lanes; they are replaced before
        // the buffer is copied out. The loop stops at count, so padding is left alone.
        if (__builtin_expect(anyLane(outside), 0)) {
            for (int k = 0; k < count; ++k) {
                const float v = src[from + k] + floor;
                // The scalar twin of markOutside, negated so that NaN counts as outside.
                // std::log10 then gives -infinity for 0 and NaN for a negative sum.
                if (!(v >= FLT_MIN && v <= FLT_MAX))
                    out[k] = std::log10(v) * scale + offset;
            }
        }
        if (out == buffer && count == kBlock)
            std::memcpy(dst + from, buffer, sizeof buffer); // a fixed length: vector moves
        else if (out == buffer)
            std::memcpy(dst + from, buffer, sizeof(float) * std::size_t(count));
    }
}

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Also switches on the 16-lane branch in log10 and toDecibels; without it both use 8 lanes.
#define VTR_LOG_WIDE 1
// Sixteen lanes where the processor has 512-bit vectors.
__attribute__((target("arch=x86-64-v4"))) void log10Kernel16(const float* src, float* dst, int n, float scale,
                                                             float floor, float offset)
{
    // Inlining pulls the template into this function, so it is compiled for the 512-bit target
    // named above. Call it only after haveWideVectors() has returned true, or the processor may
    // meet instructions it does not have.
    log10Kernel<16>(src, dst, n, scale, floor, offset);
}

// The processor is asked once; the static keeps the answer for later calls, and its initialisation
// is thread-safe.
bool haveWideVectors()
{
    static const bool yes = __builtin_cpu_supports("x86-64-v4");
    return yes;
}
#endif

} // namespace

// ---- copy, move, zero, set, reverse ----------------------------------------------------------
#define VTR_DSP_DEF(T)                                                              \
    Status copy(const T* src, T* dst, int n)                                        \
    {                                                                               \
        if (Status s = check(src, dst, n))                                          \
            return s;                                                               \
        if (src != dst)                                                             \
            std::memcpy(static_cast<void*>(dst), src, sizeof(T) * std::size_t(n));  \
        return StsOk;                                                               \
    }                                                                               \
    Status move(const T* src, T* dst, int n)                                        \
    {                                                                               \
        if (Status s = check(src, dst, n))                                          \
            return s;                                                               \
        std::memmove(static_cast<void*>(dst), src, sizeof(T) * std::size_t(n));     \
        return StsOk;                                                               \
    }                                                                               \
    Status zero(T* dst, int n)                                                      \
    {                                                                               \
        if (Status s = check(dst, n))                                               \
            return s;                                                               \
        std::memset(static_cast<void*>(dst), 0, sizeof(T) * std::size_t(n));        \
        return StsOk;                                                               \
    }                                                                               \
    Status set(T value, T* dst, int n)                                              \
    {                                                                               \
        if (Status s = check(dst, n))                                               \
            return s;                                                               \
        std::fill_n(dst, n, value);                                                 \
        return StsOk;                                                               \
    }                                                                               \
    Status reverse(T* srcDst, int n)                                                \
    {                                                                               \
        if (Status s = check(srcDst, n))                                            \
            return s;                                                               \
        std::reverse(srcDst, srcDst + n);                                           \
        return StsOk;                                                               \
    }                                                                               \
    Status reverse(const T* src, T* dst, int n)                                     \
    {                                                                               \
        if (Status s = check(src, dst, n))                                          \
            return s;                                                               \
        if (src == dst)                                                             \
            std::reverse(dst, dst + n);                                             \
        else                                                                        \
            std::reverse_copy(src, src + n, dst);                                   \
        return StsOk;                                                               \
    }
// copy needs src and dst equal or disjoint because it uses memcpy, while move allows any overlap.
// The two-array reverse has the same limit as copy and works in place when the pointers are equal.
// zero clears bytes, which is +0.0 for IEEE floats. The length is widened to size_t before it is
// multiplied by the element size, so the byte count does not overflow an int.
VTR_DSP_DEF(float)
VTR_DSP_DEF(double)
VTR_DSP_DEF(Cplx32f)
VTR_DSP_DEF(Cplx64f)
#undef VTR_DSP_DEF

// ---- add, multiply ---------------------------------------------------------------------------
#define VTR_DSP_DEF(T)                                                                       \
    VTR_CLONES Status add(const T* a, const T* b, T* dst, int n) { return doBinary(a, b, dst, n, false); } \
    VTR_CLONES Status add(const T* src, T* srcDst, int n) { return doBinary<T>(srcDst, src, srcDst, n, false); } \
    VTR_CLONES Status mul(const T* a, const T* b, T* dst, int n) { return doBinary(a, b, dst, n, true); } \
    VTR_CLONES Status mul(const T* src, T* srcDst, int n) { return doBinary<T>(srcDst, src, srcDst, n, true); } \
    VTR_CLONES Status addC(const T* src, T value, T* dst, int n)                              \
    {                                                                                        \
        if (Status s = check(src, dst, n))                                                   \
            return s;                                                                        \
        unary(src, dst, n, [value](T x) { return addOne(x, value); });                      \
        return StsOk;                                                                        \
    }                                                                                        \
    VTR_CLONES Status addC(T value, T* srcDst, int n)                                         \
    {                                                                                        \
        if (Status s = check(srcDst, n))                                                     \
            return s;                                                                        \
        withConstInPlace(value, srcDst, n, [](T x, T y) { return addOne(x, y); });           \
        return StsOk;                                                                        \
    }                                                                                        \
    VTR_CLONES Status mulC(const T* src, T value, T* dst, int n)                              \
    {                                                                                        \
        if (Status s = check(src, dst, n))                                                   \
            return s;                                                                        \
        unary(src, dst, n, [value](T x) { return mulOne(x, value); });                      \
        return StsOk;                                                                        \
    }                                                                                        \
    VTR_CLONES Status mulC(T value, T* srcDst, int n)                                         \
    {                                                                                        \
        if (Status s = check(srcDst, n))                                                     \
            return s;                                                                        \
        withConstInPlace(value, srcDst, n, [](T x, T y) { return mulOne(x, y); });           \
        return StsOk;                                                                        \
    }
VTR_DSP_DEF(float)
VTR_DSP_DEF(double)
VTR_DSP_DEF(Cplx32f)
VTR_DSP_DEF(Cplx64f)
#undef VTR_DSP_DEF

// ---- complex with real -----------------------------------------------------------------------
#define VTR_DSP_DEF(C, R)                                                                    \
    VTR_CLONES Status mul(const C* src, const R* re, C* dst, int n)                          \
    {                                                                                        \
        if (Status s = check(src, re, dst, n))                                               \
            return s;                                                                        \
        if (src == dst) {                                                                    \
            C* __restrict d = dst;                                                           \
            const R* __restrict r = re;                                                      \
            for (int i = 0; i < n; ++i)                                                      \
                d[i] = {d[i].re * r[i], d[i].im * r[i]};                                     \
        } else {                                                                             \
            const C* __restrict x = src;                                                     \
            const R* __restrict r = re;                                                      \
            C* __restrict d = dst;                                                           \
            for (int i = 0; i < n; ++i)                                                      \
                d[i] = {x[i].re * r[i], x[i].im * r[i]};                                     \
        }                                                                                    \
        return StsOk;                                                                        \
    }                                                                                        \
    Status mul(const R* re, C* srcDst, int n) { return mul(srcDst, re, srcDst, n); }          \
    VTR_CLONES Status mulC(R value, C* srcDst, int n)                                         \
    {                                                                                        \
        if (Status s = check(srcDst, n))                                                     \
            return s;                                                                        \
        R* __restrict p = reinterpret_cast<R*>(srcDst);                                      \
        for (int i = 0; i < 2 * n; ++i)                                                      \
            p[i] *= value;                                                                   \
        return StsOk;                                                                        \
    }                                                                                        \
    VTR_CLONES Status magnitude(const C* src, R* dst, int n)                                  \
    {                                                                                        \
        if (Status s = check(src, dst, n))                                                   \
            return s;                                                                        \
        unary(src, dst, n, [](C x) { return std::sqrt(x.re * x.re + x.im * x.im); });        \
        return StsOk;                                                                        \
    }                                                                                        \
    VTR_CLONES Status power(const C* src, R* dst, int n)                                      \
    {                                                                                        \
        if (Status s = check(src, dst, n))                                                   \
            return s;                                                                        \
        powerKernel(src, dst, n);                                                            \
        return StsOk;                                                                        \
    }                                                                                        \
    Status split(const C* src, R* re, R* im, int n)                                          \
    {                                                                                        \
        if (Status s = check(src, re, im, n))                                                \
            return s;                                                                        \
        const C* __restrict x = src;                                                         \
        R* __restrict a = re;                                                                \
        R* __restrict b = im;                                                                \
        for (int i = 0; i < n; ++i) {                                                        \
            a[i] = x[i].re;                                                                  \
            b[i] = x[i].im;                                                                  \
        }                                                                                    \
        return StsOk;                                                                        \
    }                                                                                        \
    Status join(const R* re, const R* im, C* dst, int n)                                     \
    {                                                                                        \
        if (Status s = check(re, im, dst, n))                                                \
            return s;                                                                        \
        const R* __restrict a = re;                                                          \
        const R* __restrict b = im;                                                          \
        C* __restrict d = dst;                                                               \
        for (int i = 0; i < n; ++i)                                                          \
            d[i] = {a[i], b[i]};                                                             \
        return StsOk;                                                                        \
    }                                                                                        \
    Status tone(C* dst, int n, R magnitude, double relFreq, double* phase)                   \
    {                                                                                        \
        return doTone<R>(dst, n, magnitude, relFreq, phase);                                 \
    }
VTR_DSP_DEF(Cplx32f, float)
VTR_DSP_DEF(Cplx64f, double)
#undef VTR_DSP_DEF

// ---- real functions and statistics -----------------------------------------------------------
#define VTR_DSP_DEF(T)                                                                       \
    VTR_CLONES Status sqr(const T* src, T* dst, int n)                                       \
    {                                                                                        \
        if (Status s = check(src, dst, n))                                                   \
            return s;                                                                        \
        unary(src, dst, n, [](T x) { return x * x; });                                       \
        return StsOk;                                                                        \
    }                                                                                        \
    VTR_CLONES Status sqrt(const T* src, T* dst, int n)                                      \
    {                                                                                        \
        if (Status s = check(src, dst, n))                                                   \
            return s;                                                                        \
        unary(src, dst, n, [](T x) { return std::sqrt(x); });                                \
        return StsOk;                                                                        \
    }                                                                                        \
    Status min(const T* src, int n, T* result)                                               \
    {                                                                                        \
        if (Status s = check(src, result, n))                                                \
            return s;                                                                        \
        *result = *std::min_element(src, src + n);                                           \
        return StsOk;                                                                        \
    }                                                                                        \
    Status max(const T* src, int n, T* result)                                               \
    {                                                                                        \
        if (Status s = check(src, result, n))                                                \
            return s;                                                                        \
        *result = *std::max_element(src, src + n);                                           \
        return StsOk;                                                                        \
    }                                                                                        \
    Status maxAbs(const T* src, int n, T* result)                                            \
    {                                                                                        \
        if (Status s = check(src, result, n))                                                \
            return s;                                                                        \
        T m = 0;                                                                             \
        for (int i = 0; i < n; ++i)                                                          \
            m = std::max(m, std::abs(src[i]));                                               \
        *result = m;                                                                         \
        return StsOk;                                                                        \
    }                                                                                        \
    Status minMax(const T* src, int n, T* lo, T* hi)                                         \
    {                                                                                        \
        if (Status s = check(src, lo, hi, n))                                                \
            return s;                                                                        \
        const auto mm = std::minmax_element(src, src + n);                                   \
        *lo = *mm.first;                                                                     \
        *hi = *mm.second;                                                                    \
        return StsOk;                                                                        \
    }                                                                                        \
    Status sum(const T* src, int n, T* result)                                               \
    {                                                                                        \
        if (Status s = check(src, result, n))                                                \
            return s;                                                                        \
        /* Four partial sums in double: fast and no worse than one running sum. */           \
        double acc[4] = {0, 0, 0, 0};                                                        \
        int i = 0;                                                                           \
        for (; i + 4 <= n; i += 4)                                                           \
            for (int k = 0; k < 4; ++k)                                                      \
                acc[k] += double(src[i + k]);                                                \
        for (; i < n; ++i)                                                                   \
            acc[0] += double(src[i]);                                                        \
        *result = T((acc[0] + acc[1]) + (acc[2] + acc[3]));                                  \
        return StsOk;                                                                        \
    }
VTR_DSP_DEF(float)
VTR_DSP_DEF(double)
#undef VTR_DSP_DEF

// The logarithm is worth its own clone with fused multiply-adds.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VTR_LOG_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define VTR_LOG_CLONES
#endif

VTR_LOG_CLONES Status log10(const float* src, float* dst, int n)
{
    if (Status s = check(src, dst, n))
        return s;
#ifdef VTR_LOG_WIDE
    // Decided at run time, because the clones of this function stop at x86-64-v3 and the 16-lane
    // form is a separate function with its own target.
    if (haveWideVectors()) {
        // Scale 1, floor 0 and offset 0 reduce the kernel to the plain logarithm: 1000 gives about
        // 3, and 0 gives -infinity through the repair loop.
        log10Kernel16(src, dst, n, 1.0f, 0.0f, 0.0f);
        return StsOk;
    }
#endif
    log10Kernel<8>(src, dst, n, 1.0f, 0.0f, 0.0f);
    return StsOk;
}

// dst = 10 * log10(src + floor) + offset, so src is a power, not an amplitude. The floor bounds
// the result for silent input: src = 0, floor = 1e-10 and offset = 0 give about -100 dB. src may
// equal dst.
VTR_LOG_CLONES Status toDecibels(const float* src, float floor, float offset, float* dst, int n)
{
    // floor and offset are not checked; a NaN in either one spreads to the results.
    if (Status s = check(src, dst, n))
        return s;
#ifdef VTR_LOG_WIDE
    if (haveWideVectors()) {
        log10Kernel16(src, dst, n, 10.0f, floor, offset);
        return StsOk;
    }
#endif
    log10Kernel<8>(src, dst, n, 10.0f, floor, offset);
    return StsOk;
}

// Double precision takes std::log10 value by value, so 0 gives -infinity and negatives give NaN.
// Going through unary permits src == dst.
Status log10(const double* src, double* dst, int n)
{
    if (Status s = check(src, dst, n))
        return s;
    unary(src, dst, n, [](double x) { return std::log10(x); });
    return StsOk;
}

// ---- conversions -----------------------------------------------------------------------------
// Conversions do no arithmetic, so wider vectors give the same values.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VTR_CONVERT_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VTR_CONVERT_CLONES
#endif

// Widening is exact. Unlike the functions built on unary, this one needs disjoint arrays: a double
// takes 8 bytes, so in place result 0 would overwrite float 1 before it is read.
VTR_CONVERT_CLONES Status convert(const float* src, double* dst, int n)
{
    if (Status s = check(src, dst, n))
        return s;
    const float* __restrict a = src;
    double* __restrict d = dst;
    for (int i = 0; i < n; ++i)
        d[i] = a[i];
    return StsOk;
}

// Rounds to float and clamps overflow and infinities to FLT_MAX with their sign. It works on eight
// values per step, so n = 20 takes two vector steps and four single values. The arrays must be
// disjoint.
VTR_CONVERT_CLONES Status convert(const double* src, float* dst, int n)
{
    if (Status s = check(src, dst, n))
        return s;
    // Compares on vectors: the compiler keeps the scalar clamp's branches (NaN passes through).
    typedef double V8d __attribute__((vector_size(64)));
    const double* __restrict a = src;
    float* __restrict d = dst;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        V8d x;
        std::memcpy(&x, a + i, sizeof x);
        // On vectors ?: selects lane by lane. A NaN lane compares false in both lines and keeps
        // its value, while 1e300 becomes FLT_MAX before the conversion.
        x = x < -double(FLT_MAX) ? -double(FLT_MAX) : x;
        x = x > double(FLT_MAX) ? double(FLT_MAX) : x;
        const V8f f = __builtin_convertvector(x, V8f);
        std::memcpy(d + i, &f, sizeof f);
    }
    // saturate applies the same clamp, so a value converts alike in a vector step and in the tail.
    for (; i < n; ++i)
        d[i] = saturate<float>(a[i]);
    return StsOk;
}

// Handled as 2n consecutive reals, which the packing asserts in DspTypes.h allow.
Status convert(const Cplx32f* src, Cplx64f* dst, int n)
{
    if (Status s = check(src, dst, n))
        return s;
    // 2 * n has to fit an int, so n may be at most 1073741823.
    return convert(reinterpret_cast<const float*>(src), reinterpret_cast<double*>(dst), 2 * n);
}

// The two parts are clamped separately: (1e300, 2) becomes (FLT_MAX, 2), so clamping can change
// the angle of a value as well as its size.
Status convert(const Cplx64f* src, Cplx32f* dst, int n)
{
    if (Status s = check(src, dst, n))
        return s;
    return convert(reinterpret_cast<const double*>(src), reinterpret_cast<float*>(dst), 2 * n);
}

} // namespace vtr::dsp
