// Vector primitives against plain reference loops, argument checks, conversions and the tone.
#include "DspMemory.h"
#include "DspVector.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace vtr::dsp;

namespace {

template <typename R>
class PrimitivesTyped : public ::testing::Test {};
using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(PrimitivesTyped, RealTypes);

// A fixed seed repeats the same data on every run, and callers give each operand its own seed so
// the inputs differ. Values lie in [lo, hi); with the default of -2 to 2 a product stays within 4,
// which suits the absolute tolerances used below.
template <typename R>
std::vector<R> randomReal(int n, unsigned seed, R lo = R(-2), R hi = R(2))
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<R> d(lo, hi);
    std::vector<R> v(static_cast<std::size_t>(n));
    for (auto& x : v)
        x = d(gen);
    return v;
}

// Draws 2n reals and pairs neighbours, so element i takes v[2i] and v[2i + 1]. Seeds 3 and 4
// therefore share nothing with the real vectors of seeds 1 and 2.
template <typename R>
std::vector<Korvane::complex<R>> randomCplx(int n, unsigned seed)
{
    auto v = randomReal<R>(2 * n, seed);
    std::vector<Korvane::complex<R>> c(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        c[static_cast<std::size_t>(i)] = {v[std::size_t(2 * i)], v[std::size_t(2 * i + 1)]};
    return c;
}

template <typename R>
std::complex<R> toStd(Korvane::complex<R> c) { return {c.re, c.im}; }

// Absolute tolerance for results of order one: about 17 float epsilons or 45 double epsilons.
// Callers multiply it where the result can be larger or takes more roundings.
template <typename R>
R tol() { return std::is_same_v<R, float> ? R(2e-6) : R(1e-14); }

} // namespace

// Lengths around the vector widths catch tail-loop faults.
TYPED_TEST(PrimitivesTyped, ElementWiseKernelsMatchReferenceLoops)
{
    using R = TypeParam;
    using C = Korvane::complex<R>;
    for (int n : {1, 3, 7, 8, 15, 16, 17, 33, 1000}) {
        SCOPED_TRACE(n);
        const auto a = randomReal<R>(n, 1), b = randomReal<R>(n, 2);
        const auto ca = randomCplx<R>(n, 3), cb = randomCplx<R>(n, 4);
        std::vector<R> r(static_cast<std::size_t>(n)), r2(static_cast<std::size_t>(n));
        std::vector<C> c(static_cast<std::size_t>(n));

        ASSERT_EQ(StsOk, mul(a.data(), b.data(), r.data(), n));
        ASSERT_EQ(StsOk, add(a.data(), b.data(), r2.data(), n));
        for (int i = 0; i < n; ++i) {
            // One product or one sum is rounded once, so vector and scalar code must agree exactly
            // and no tolerance is given.
            EXPECT_EQ(a[i] * b[i], r[i]);
            EXPECT_EQ(a[i] + b[i], r2[i]);
        }
        ASSERT_EQ(StsOk, mul(ca.data(), cb.data(), c.data(), n));
        for (int i = 0; i < n; ++i) {
            const auto e = toStd(ca[i]) * toStd(cb[i]);
            // Each part of a complex product is two products and a sum, which may be fused or
            // rounded in another order in the kernel. Hence the tolerance, 8e-6 for float.
            EXPECT_NEAR(e.real(), c[i].re, tol<R>() * 4);
            EXPECT_NEAR(e.imag(), c[i].im, tol<R>() * 4);
        }
        // Complex times real, complex constant, real constant.
        ASSERT_EQ(StsOk, mul(ca.data(), a.data(), c.data(), n));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(ca[i].re * a[i], c[i].re);
            EXPECT_EQ(ca[i].im * a[i], c[i].im);
        }
        const C k{R(0.5), R(-1.5)};
        ASSERT_EQ(StsOk, mulC(ca.data(), k, c.data(), n));
        for (int i = 0; i < n; ++i) {
            const auto e = toStd(ca[i]) * toStd(k);
            EXPECT_NEAR(e.real(), c[i].re, tol<R>() * 4);
            EXPECT_NEAR(e.imag(), c[i].im, tol<R>() * 4);
        }
        ASSERT_EQ(StsOk, addC(a.data(), R(3), r.data(), n));
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(a[i] + R(3), r[i]);

        ASSERT_EQ(StsOk, magnitude(ca.data(), r.data(), n));
        ASSERT_EQ(StsOk, power(ca.data(), r2.data(), n));
        for (int i = 0; i < n; ++i) {
            // With parts up to 2 the magnitude reaches about 2.83 and the power 8, so the power
            // gets twice the tolerance.
            EXPECT_NEAR(std::abs(toStd(ca[i])), r[i], tol<R>() * 4);
            EXPECT_NEAR(std::norm(toStd(ca[i])), r2[i], tol<R>() * 8);
        }
        // Power in place: the reals overwrite the front of the complex block.
        std::vector<C> inPlace(ca);
        // Result i lands in real slot i while its inputs sit in slots 2i and 2i + 1, so a forward
        // pass never overwrites input it has yet to read. The check relies on r2 still holding the
        // out-of-place power; log10 reuses r2 further down, so this must come first.
        ASSERT_EQ(StsOk, power(inPlace.data(), reinterpret_cast<R*>(inPlace.data()), n));
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(r2[i], reinterpret_cast<const R*>(inPlace.data())[i]) << i;
        // Strictly positive input keeps log10 finite, between -3 and 3. The square root's
        // tolerance is relative instead: for 1000 the root is 31.6 and a float may be off by
        // 6.3e-5.
        const auto pos = randomReal<R>(n, 5, R(0.001), R(1000));
        ASSERT_EQ(StsOk, sqrt(pos.data(), r.data(), n));
        ASSERT_EQ(StsOk, log10(pos.data(), r2.data(), n));
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(std::sqrt(pos[i]), r[i], std::sqrt(pos[i]) * tol<R>());
            EXPECT_NEAR(std::log10(pos[i]), r2[i], 4 * tol<R>());
        }
        ASSERT_EQ(StsOk, sqr(a.data(), r.data(), n));
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(a[i] * a[i], r[i]);

        // Split and join round trip.
        std::vector<R> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n));
        ASSERT_EQ(StsOk, split(ca.data(), re.data(), im.data(), n));
        ASSERT_EQ(StsOk, join(re.data(), im.data(), c.data(), n));
        // The real part is checked straight after split, the imaginary part after split and join,
        // so both calls are covered.
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(ca[i].re, re[i]);
            EXPECT_EQ(ca[i].im, c[i].im);
        }
    }
}

TYPED_TEST(PrimitivesTyped, InPlaceFormsEqualOutOfPlace)
{
    using R = TypeParam;
    using C = Korvane::complex<R>;
    // 101 = 12 * 8 + 5, so vector loops of 2, 4 or 8 lanes all leave a tail.
    const int n = 101;
    const auto ca = randomCplx<R>(n, 7), cb = randomCplx<R>(n, 8);
    const auto a = randomReal<R>(n, 9);
    std::vector<C> expect(static_cast<std::size_t>(n)), x = ca;

    mul(ca.data(), cb.data(), expect.data(), n);
    // The two-operand form multiplies x by the first argument and stores into x. The reference has
    // its operands the other way round, which leaves the real part's two products the same, so
    // only that part is compared here.
    ASSERT_EQ(StsOk, mul(cb.data(), x.data(), n));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(expect[i].re, x[i].re);

    x = ca;
    // Rebuilt with the operands in the order of the call below. The imaginary part sums two cross
    // products, and with a fused multiply-add swapping the operands can change which one is
    // rounded first, so exact equality needs the same order.
    mul(cb.data(), ca.data(), expect.data(), n);
    ASSERT_EQ(StsOk, mul(cb.data(), x.data(), x.data(), n)); // dst aliases the second operand
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(expect[i].im, x[i].im);

    x = ca;
    ASSERT_EQ(StsOk, mul(a.data(), x.data(), n));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(ca[i].re * a[i], x[i].re);

    x = ca;
    // Doubling is exact, so adding the original rounds 3v just once, as the direct product with 3
    // does. That is why the comparison can be exact.
    ASSERT_EQ(StsOk, mulC(R(2), x.data(), n));
    ASSERT_EQ(StsOk, add(ca.data(), x.data(), n));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(ca[i].im * R(3), x[i].im);

    std::vector<R> y = a;
    ASSERT_EQ(StsOk, sqr(y.data(), y.data(), n));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(a[i] * a[i], y[i]);
}

TYPED_TEST(PrimitivesTyped, StatisticsReverseAndFill)
{
    using R = TypeParam;
    // The minimum, -7, also has the largest magnitude, so maxAbs (7) cannot be confused with max
    // (6). All values and partial sums are exact in binary, so 3.5 results whatever order the sum
    // is taken in.
    const std::vector<R> v{R(3), R(-7), R(2.5), R(6), R(-1)};
    R lo{}, hi{}, r{};
    ASSERT_EQ(StsOk, min(v.data(), 5, &r));
    EXPECT_EQ(R(-7), r);
    ASSERT_EQ(StsOk, max(v.data(), 5, &r));
    EXPECT_EQ(R(6), r);
    ASSERT_EQ(StsOk, maxAbs(v.data(), 5, &r));
    EXPECT_EQ(R(7), r);
    ASSERT_EQ(StsOk, minMax(v.data(), 5, &lo, &hi));
    EXPECT_EQ(R(-7), lo);
    EXPECT_EQ(R(6), hi);
    ASSERT_EQ(StsOk, sum(v.data(), 5, &r));
    EXPECT_EQ(R(3.5), r);

    std::vector<R> w = v;
    // With an odd length the middle element, 2.5, must stay where it is while the outer pairs
    // swap.
    ASSERT_EQ(StsOk, reverse(w.data(), 5));
    EXPECT_EQ((std::vector<R>{R(-1), R(6), R(2.5), R(-7), R(3)}), w);
    ASSERT_EQ(StsOk, set(R(4), w.data(), 3));
    ASSERT_EQ(StsOk, zero(w.data() + 3, 2));
    EXPECT_EQ((std::vector<R>{R(4), R(4), R(4), R(0), R(0)}), w);
}

TEST(Primitives, MoveHandlesOverlapBothWays)
{
    std::vector<double> v{0, 1, 2, 3, 4, 5, 6, 7};
    // The destination starts two elements into the source. A plain forward copy would write 0 to
    // index 2 and then read that 0 for index 4, where 2 is expected.
    ASSERT_EQ(StsOk, move(v.data(), v.data() + 2, 6));
    EXPECT_EQ((std::vector<double>{0, 1, 0, 1, 2, 3, 4, 5}), v);
    // Now the destination lies below the source, the case a backward copy would spoil. The last
    // two elements are outside the destination and keep 4 and 5.
    ASSERT_EQ(StsOk, move(v.data() + 2, v.data(), 6));
    EXPECT_EQ((std::vector<double>{0, 1, 2, 3, 4, 5, 4, 5}), v);
}

TEST(Primitives, BadArgumentsReportStatusAndLeaveDataAlone)
{
    // The nines in d show up any write made before an argument is rejected; d is compared after
    // all four calls. A length of zero counts as a size error, not as an empty success.
    std::vector<float> a{1, 2, 3}, d{9, 9, 9};
    EXPECT_EQ(StsNullPtrErr, mul(a.data(), static_cast<const float*>(nullptr), d.data(), 3));
    EXPECT_EQ(StsSizeErr, mul(a.data(), a.data(), d.data(), 0));
    EXPECT_EQ(StsSizeErr, copy(a.data(), d.data(), -1));
    EXPECT_EQ(StsNullPtrErr, zero(static_cast<float*>(nullptr), 3));
    EXPECT_EQ((std::vector<float>{9, 9, 9}), d);

    double phase = 0.0;
    Cplx64f t[4];
    EXPECT_EQ(StsBadArgErr, tone(t, 4, 1.0, 1.0, &phase));  // relative frequency must be < 1
    EXPECT_EQ(StsBadArgErr, tone(t, 4, 1.0, -0.1, &phase));
    // 7.0 is just above 2 pi, about 6.283, while the frequency is valid, so the phase alone causes
    // the error.
    phase = 7.0;
    EXPECT_EQ(StsBadArgErr, tone(t, 4, 1.0, 0.1, &phase));  // phase outside [0, 2 pi)

    // Every status has its own text.
    QStringList texts;
    for (int s : {StsOk, StsSizeErr, StsBadArgErr, StsNullPtrErr, StsMemAllocErr, StsFftOrderErr, StsFftPlanErr,
                  StsNotInitErr}) {
        const QString t = QString::fromUtf8(statusText(s));
        EXPECT_FALSE(t.isEmpty());
        EXPECT_FALSE(texts.contains(t)) << t.toStdString();
        texts << t;
    }
}

TEST(Primitives, DoubleToFloatSaturates)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 3.5e38 is finite but above FLT_MAX, about 3.403e38, so a plain narrowing would overflow. It
    // must clamp just as the infinities do.
    const std::vector<double> values{1e300, -1e300, inf, -inf, 1.5, -0.25, 3.5e38, std::nan("")};
    const float expected[] = {FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, 1.5f, -0.25f, FLT_MAX, 0.0f};
    // After a lead of ordinary values, so the cases fall on every lane and into the tail.
    for (int lead : {0, 3, 8, 13}) {
        SCOPED_TRACE(lead);
        std::vector<double> src(std::size_t(lead), 0.5);
        src.insert(src.end(), values.begin(), values.end());
        std::vector<float> dst(src.size());
        ASSERT_EQ(StsOk, convert(src.data(), dst.data(), int(src.size())));
        for (int k = 0; k < lead; ++k)
            EXPECT_EQ(0.5f, dst[std::size_t(k)]);
        // NaN equals nothing, itself included, so the loop stops before the last value and isnan
        // tests that one.
        for (std::size_t k = 0; k + 1 < values.size(); ++k)
            EXPECT_EQ(expected[k], dst[std::size_t(lead) + k]) << k;
        EXPECT_TRUE(std::isnan(dst.back()));
    }

    const std::vector<float> dst{FLT_MAX, 1.5f};
    std::vector<double> back(dst.size());
    ASSERT_EQ(StsOk, convert(dst.data(), back.data(), int(dst.size())));
    EXPECT_EQ(double(FLT_MAX), back[0]);
    EXPECT_EQ(1.5, back[1]);
}

// Every 4099th float from the smallest subnormal to the largest finite value, against log10 in
// double: the relative error stays within a few units in the last place, far below 0.01 dB.
// Zero, negatives, subnormals, infinities and NaN give exactly what std::log10 gives, wherever
// they sit in the vector (the odd length puts some in the tail).
TEST(Primitives, Log10OfFloatsAgreesWithTheScalarFunctionEverywhere)
{
    std::vector<float> x;
    // Positive floats sort like their bit patterns, and 0x7f800000 is +infinity, so the walk stays
    // finite. It gives about 522,000 values, some 2,000 for each power of two.
    for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 4099u) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        x.push_back(v);
    }
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {0.0f,   -0.0f, -1.0f, -FLT_MIN,     -inf, inf, std::nanf(""), -std::nanf(""),
                              1e-40f, FLT_TRUE_MIN, FLT_MIN, FLT_MAX, 1.0f, -3e30f, 0.1f};
    // Steps of 37 move five lanes on modulo 8, so the first eight values fall into lanes 0, 5, 2,
    // 7, 4, 1, 6 and 3. Positions only grow, so a later insertion never shifts an earlier one.
    for (std::size_t k = 0; k < std::size(specials); ++k)
        x.insert(x.begin() + std::ptrdiff_t(k * 37), specials[k]);
    for (float v : specials)
        x.push_back(v);
    if (x.size() % 8 == 0)
        x.push_back(0.0f);

    std::vector<float> y(x.size());
    ASSERT_EQ(StsOk, log10(x.data(), y.data(), int(x.size())));
    double worstUlps = 0.0, worstDb = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float scalar = std::log10(x[i]);
        // Written as a negated range so that NaN, which fails both comparisons, takes this branch.
        // The bytes are compared because == would reject NaN and miss the sign of zero.
        if (!(x[i] >= FLT_MIN && x[i] <= FLT_MAX)) {
            ASSERT_EQ(0, std::memcmp(&scalar, &y[i], sizeof scalar)) << x[i] << " gave " << y[i];
            continue;
        }
        const double ref = std::log10(double(x[i]));
        const double ulp = std::nextafter(std::abs(float(ref)), inf) - std::abs(float(ref));
        const double err = std::abs(double(y[i]) - ref);
        worstUlps = std::max(worstUlps, ulp > 0 ? err / ulp : 0.0);
        worstDb = std::max(worstDb, 10.0 * err);
        // At x = 1 the logarithm is 0 and the unit in the last place shrinks to the smallest
        // subnormal, so the 1e-12 term sets the limit there.
        ASSERT_LE(err, 4 * ulp + 1e-12) << "log10(" << x[i] << ") = " << y[i] << ", not " << ref;
    }
    EXPECT_LT(worstDb, 0.01);
    RecordProperty("worst_ulps", std::to_string(worstUlps));

    // In place, and fused into the decibel form.
    std::vector<float> z(x);
    ASSERT_EQ(StsOk, log10(z.data(), z.data(), int(z.size())));
    EXPECT_EQ(0, std::memcmp(y.data(), z.data(), sizeof(float) * y.size()));
    const std::vector<float> power{0.0f, 1e-20f, 1e-12f, 0.5f, 1.0f, 2.0f, 1e6f, -1.0f, 3e38f};
    std::vector<float> db(power);
    ASSERT_EQ(StsOk, toDecibels(db.data(), 1e-17f, 0.7f, db.data(), int(db.size())));
    for (std::size_t i = 0; i < power.size(); ++i) {
        // The first constant is added before the logarithm, the second after it: zero power gives
        // 10 * -17 + 0.7 = -169.3 dB instead of -infinity. An input of -1 stays negative and must
        // give NaN.
        const float in = power[i] + 1e-17f;
        const float expected = 10.0f * std::log10(in) + 0.7f;
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(db[i])) << power[i];
        else
            EXPECT_NEAR(expected, db[i], 1e-5 * std::max(1.0f, std::abs(expected))) << power[i];
    }
    EXPECT_EQ(StsNullPtrErr, toDecibels(nullptr, 0.0f, 0.0f, db.data(), 3));
    EXPECT_EQ(StsSizeErr, log10(db.data(), db.data(), 0));
}

// A long tone built block by block keeps its frequency, amplitude and phase: compared with the
// closed form exp(j 2 pi f k) evaluated with an exactly reduced phase.
TEST(Primitives, ToneCarriesPhaseAcrossBlocksWithoutDrift)
{
    const double f = 1000.0 / 39062.5; // exact in binary: k f mod 1 is exact in long double
    const int blocks = 4000, len = 37;  // odd block length: seams land everywhere
    double phase = 0.0;
    std::vector<Cplx64f> buf(len);
    double worst = 0.0;
    for (int b = 0; b < blocks; ++b) {
        // Each call advances phase by 37 * 0.0256 = 0.9472 of a turn, so it wraps in almost every
        // block. It has to come back inside [0, 2 pi), since tone rejects any other start phase.
        ASSERT_EQ(StsOk, tone(buf.data(), len, 2.0, f, &phase));
        ASSERT_GE(phase, 0.0);
        ASSERT_LT(phase, 2 * M_PI);
        for (int k = 0; k < len; ++k) {
            const long long idx = static_cast<long long>(b) * len + k;
            // Whole turns are dropped before scaling by 2 pi, so the reference angle stays below
            // one turn and its rounding does not grow over the 148,000 samples.
            const long double cyc = std::fmod(static_cast<long double>(idx) * static_cast<long double>(f), 1.0L);
            const double ph = double(2.0L * static_cast<long double>(M_PI) * cyc);
            worst = std::max(worst, std::abs(std::complex<double>(buf[k].re, buf[k].im) - std::polar(2.0, ph)));
        }
    }
    EXPECT_LT(worst, 1e-9);

    // Single precision output with a non-zero start phase.
    double p = 1.0;
    Cplx32f t[3];
    // A quarter turn per sample from 1 rad puts t[2] at 1 + pi. After three samples the phase is 1
    // + 1.5 pi, about 5.71, still below 2 pi, so no wrap is expected.
    ASSERT_EQ(StsOk, tone(t, 3, 0.5f, 0.25, &p));
    EXPECT_NEAR(0.5 * std::cos(1.0 + M_PI), t[2].re, 1e-6);
    EXPECT_NEAR(0.5 * std::sin(1.0 + M_PI), t[2].im, 1e-6);
    EXPECT_NEAR(1.0 + 1.5 * M_PI, p, 1e-12);
}

TEST(Primitives, AlignedAllocation)
{
    for (std::size_t n : {1u, 3u, 1000u}) {
        auto p = makeAligned<Cplx32f>(n);
        ASSERT_TRUE(p);
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(p.get()) % kAlignment);
    }
    // A request for zero bytes yields null, not a unique pointer.
    EXPECT_EQ(nullptr, dspMalloc(0));
}
