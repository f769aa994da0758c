// The wide-FM stereo demodulator: its design against the worked numbers, the edge cases of its
// stages, the pilot lock rule and the separation of a synthetic stereo multiplex.
#include "DemodWFM.h"
#include "FastAtan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793238462643383279;
// 312500 / 39062.5 = 8, so a block of 1600 input samples gives 200 output samples when the
// resampler starts at phase 0.
constexpr double kIn = 312500.0;
constexpr double kOut = 39062.5;

// FM-modulates a baseband multiplex (in units of the deviation) at the input rate.
class FmSource {
public:
    FmSource(double rate, double deviation, std::function<double(double)> mpx)
        : m_rate(rate), m_deviation(deviation), m_mpx(std::move(mpx))
    {
    }
    // The phase and the sample counter carry on from call to call, so successive blocks join into
    // one signal without a jump. A multiplex value of 1 at a deviation of 75000 and a rate of
    // 312500 advances the phase by 2 pi * 0.24 = 1.508 rad per sample, below the pi beyond which a
    // discriminator could not tell the direction.
    std::vector<DemodWFM::Iq> next(int n)
    {
        std::vector<DemodWFM::Iq> v(static_cast<std::size_t>(n));
        for (auto& s : v) {
            const double t = double(m_k++) / m_rate;
            m_phase += 2.0 * kPi * m_deviation * m_mpx(t) / m_rate;
            // Folding the phase into -pi..pi keeps its rounding error small however long the
            // source runs.
            m_phase = std::remainder(m_phase, 2.0 * kPi);
            s = {static_cast<float>(0.5 * std::cos(m_phase)), static_cast<float>(0.5 * std::sin(m_phase))};
        }
        return v;
    }

private:
    double m_rate, m_deviation;
    std::function<double(double)> m_mpx;
    double m_phase = 0.0;
    long m_k = 0;
};

// left and right audio in deviation units; pilot 10 % of the deviation.
std::function<double(double)> multiplex(std::function<double(double)> left, std::function<double(double)> right,
                                        double pilot = 0.1)
{
    // Captured by value, because the returned function outlives the arguments.
    return [=](double t) {
        const double l = left(t), r = right(t);
        const double p = 2.0 * kPi * 19000.0 * t;
        // The subcarrier is the sine of exactly twice the pilot's phase, which is what lets a
        // receiver rebuild it from the pilot. A left-only tone of 0.8 peaks at 0.4 + 0.4 + 0.1 =
        // 0.9 of the deviation.
        return 0.5 * (l + r) + 0.5 * (l - r) * std::sin(2.0 * p) + pilot * std::sin(p);
    };
}

double amplitude(const std::vector<double>& v, std::size_t stride, std::size_t part, double f, double rate)
{
    // Correlates one interleaved channel with a complex exponential at f. The factor 2 / n turns
    // the sum into the peak amplitude of a real sine, closely rather than exactly when the data is
    // not a whole number of periods. At least one full stride of data is needed, or n is 0.
    std::complex<double> sum = 0.0;
    const std::size_t n = v.size() / stride;
    for (std::size_t k = 0; k < n; ++k)
        sum += v[k * stride + part] * std::polar(1.0, -2.0 * kPi * f * double(k) / rate);
    return 2.0 * std::abs(sum) / double(n);
}

// The arctangent of the discriminator written with branches, one case after another.
float branchyAtan2(float q, float i)
{
    constexpr float kPiF = 3.1415927f;
    constexpr float kHalfPi = 1.5707963f;
    // Taken first because the division below would give infinity or NaN. Negative zero compares
    // equal to 0 and lands here too.
    if (i == 0.0f) {
        if (q > 0.0f)
            return kHalfPi;
        // A NaN q fails both comparisons and so yields -pi/2 here, not NaN.
        return q == 0.0f ? 0.0f : -kHalfPi;
    }
    const float z = q / i;
    // A NaN quotient, such as infinity over infinity, fails this test and passes through the lower
    // formula as NaN. For q = 1, i = 2 the result is 0.5 / 1.07 = 0.4673, against a true angle of
    // 0.4636.
    if (std::fabs(z) < 1.0f) {
        float e = z / (1.0f + 0.28f * z * z);
        // The quotient loses the signs of q and i, so the left half-plane is restored by half a
        // turn. q = -0.0 is not below 0 and therefore goes to +pi.
        if (i < 0.0f)
            e += q < 0.0f ? -kPiF : kPiF;
        return e;
    }
    // For q = 2, i = 1 this is 1.5708 - 2 / 4.28 = 1.1035. For q = -2, i = 1 it is first 2.0381,
    // and subtracting pi gives -1.1035.
    float e = kHalfPi - z / (z * z + 0.28f);
    if (q < 0.0f)
        e -= kPiF;
    return e;
}

// The demodulator's processing written out one sample at a time, with the library's sine and
// cosine and one sum per output; the design values are the demodulator's own.
class LiteralWfm {
public:
    // Keeps a reference to the demodulator, which must outlive this object. Build it before the
    // demodulator has processed anything: the loop frequency is read here once, and the other
    // states start from zero.
    explicit LiteralWfm(const DemodWFM& d)
        : m_d(d)
        , m_omega(d.pilot().frequency())
        , m_history(static_cast<std::size_t>(d.monoResampler().length()), 0.0)
        , m_differenceHistory(m_history)
    {
        const double rate = d.inputRate();
        // The limits of the loop frequency in radians per sample; at 312500 Hz they are about
        // 0.3810 and 0.3830.
        m_low = 2.0 * kPi * (19000.0 - 50.0) / rate;
        m_high = 2.0 * kPi * (19000.0 + 50.0) / rate;
    }

    // With stereo off the output holds one value per output sample. With stereo on it holds left
    // and right pairs, even while the pilot is not locked.
    void process(const std::vector<DemodWFM::Iq>& input, bool stereo, std::vector<double>& output)
    {
        const auto& h = m_d.channelTaps();
        std::vector<double> disc;
        for (const DemodWFM::Iq& raw : input) {
            const DemodWFM::Iq t = m_d.shifterTable()[m_index];
            // The index survives the block, so the shifting oscillator stays continuous across
            // block borders.
            m_index = (m_index + 1) % 64;
            const DemodWFM::Iq s{raw.re * t.re - raw.im * t.im, raw.re * t.im + raw.im * t.re};
            // The newest sample goes to the front, so tap j meets the sample j steps back. The
            // resize drops the oldest one and, during the first ten samples, fills up with zeros.
            m_iq.insert(m_iq.begin(), s);
            m_iq.resize(11, DemodWFM::Iq{0.0f, 0.0f});
            // Single precision is deliberate up to the arctangent: a different rounding there
            // would already exceed the 1e-9 that the comparison allows.
            float re = 0.0f, im = 0.0f;
            for (std::size_t j = 0; j < 11; ++j) {
                re += h[j] * m_iq[j].re;
                im += h[j] * m_iq[j].im;
            }
            // The product with the conjugate of the previous sample has the phase advance as its
            // angle. The first sample meets (0, 0), and the arctangent gives 0 for it.
            const float dr = re * m_previous.re + im * m_previous.im;
            const float di = im * m_previous.re - re * m_previous.im;
            // The gain converts radians per sample to units of the deviation: 1.508 rad * 0.6631 =
            // 1 at 312500 Hz and a deviation of 75000.
            disc.push_back(static_cast<double>(branchyAtan2(di, dr)) * m_d.discriminatorGain());
            m_previous = {re, im};
        }
        std::vector<double> mono = resample(disc, m_history, m_phase);
        filter(mono, m_monoState);
        // Returning here freezes the pilot loop and the history, phase and filter of the
        // difference path, while the mono path moves on.
        if (!stereo) {
            output = mono;
            return;
        }
        std::vector<double> difference(disc.size());
        pilot(disc, difference);
        // Multiplying by twice the regenerated subcarrier brings 0.5 (l - r) sin(2p) down to 0.5
        // (l - r) (1 - cos(4p)). The resampler's low-pass then removes what lies around the higher
        // carriers.
        for (std::size_t k = 0; k < disc.size(); ++k)
            difference[k] = 2.0 * difference[k] * disc[k];
        difference = resample(difference, m_differenceHistory, m_differencePhase);
        filter(difference, m_differenceState);
        output.clear();
        // Read after the pilot loop has run, so the block that reaches the threshold is already
        // output as stereo.
        const bool locked = m_counter >= m_d.pilot().lockThreshold();
        for (std::size_t k = 0; k < mono.size(); ++k) {
            // After a spell with stereo off the two resampler phases can differ, and the
            // difference path may give one sample fewer. The unmatched mono sample is then left
            // out.
            if (locked && k >= difference.size())
                break;
            output.push_back(locked ? mono[k] + difference[k] : mono[k]);
            output.push_back(locked ? mono[k] - difference[k] : mono[k]);
        }
    }

    bool locked() const { return m_counter >= m_d.pilot().lockThreshold(); }

private:
    struct FilterState {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, y = 0;
    };

    // The phase is the position of the next output, counted in input samples from the start of the
    // block. The history holds the N input samples before the block.
    std::vector<double> resample(const std::vector<double>& x, std::vector<double>& history, double& phase)
    {
        const FractionalResampler& r = m_d.monoResampler();
        const int N = r.length(), n = static_cast<int>(x.size());
        const std::vector<double>& q = r.taps();
        // Negative positions reach into the history: -1 is its last sample and -N its first.
        auto at = [&](int i) { return i >= 0 ? x[static_cast<std::size_t>(i)] : history[static_cast<std::size_t>(N + i)]; };
        std::vector<double> out;
        int k = 0;
        for (;; ++k) {
            // The position is a product rather than a running sum, so rounding does not build up
            // within a block. At a ratio of 6.4 and phase 0, output 1 lies at 6.4: i = 6, e = 0.4.
            const double P = phase + k * r.ratio();
            const int i = static_cast<int>(P);
            if (i >= n)
                break;
            const double e = P - i;
            double sum = 0.0;
            // Interpolates linearly between neighbouring taps. Index j + 1 reaches N + 1, so the
            // table needs N + 2 entries.
            for (int j = 0; j <= N; ++j)
                sum += at(i - j) * ((1.0 - e) * q[static_cast<std::size_t>(j)] + e * q[static_cast<std::size_t>(j + 1)]);
            out.push_back(sum);
        }
        // Here k is the first output beyond the block, and its position is rebased to the next
        // one. With ratio 6.4, phase 0 and 7 samples, the outputs lie at 0 and 6.4 and the phase
        // becomes 12.8 - 7 = 5.8. A following block of 1 sample gives no output and leaves 4.8.
        phase = std::max(0.0, phase + k * r.ratio() - n);
        // The old history is joined with the block before the last N samples are kept, so blocks
        // shorter than N work as well.
        std::vector<double> all(history);
        all.insert(all.end(), x.begin(), x.end());
        history.assign(all.end() - N, all.end());
        return out;
    }

    void filter(std::vector<double>& v, FilterState& f)
    {
        const WfmHighPass& hp = m_d.monoHighPass();
        // tau counts output samples: 50 us * 39062.5 = 1.953125 gives a = exp(-0.512) = 0.599.
        const double a = std::exp(-1.0 / m_d.monoDeEmphasis().tau());
        for (double& x : v) {
            const double y = hp.b0 * x + hp.b1 * f.x1 + hp.b2 * f.x2 - hp.a1 * f.y1 - hp.a2 * f.y2;
            // The older values must move before the newer ones replace them. The feedback stores
            // the high-pass output y, not the de-emphasised value written back to x.
            f.x2 = f.x1;
            f.x1 = x;
            f.y2 = f.y1;
            f.y1 = y;
            f.y = (1.0 - a) * y + a * f.y;
            x = f.y;
        }
    }

    void pilot(const std::vector<double>& x, std::vector<double>& reference)
    {
        const PilotPll& p = m_d.pilot();
        double minimum = 1000.0;
        for (std::size_t k = 0; k < x.size(); ++k) {
            const double s = std::sin(m_theta), c = std::cos(m_theta);
            // sin(2 theta) from the phase before it advances, so the reference belongs to the same
            // sample as x[k].
            reference[k] = 2.0 * s * c;
            // Two-pole low-passes of the input mixed with the loop's sine and cosine. In lock A
            // settles near half the pilot amplitude, 0.05 for a pilot of 0.1, and B near 0.
            const double A = p.g() * x[k] * s - p.a1() * m_A1 - p.a2() * m_A2;
            const double B = p.g() * x[k] * c - p.a1() * m_B1 - p.a2() * m_B2;
            m_A2 = m_A1;
            m_A1 = A;
            m_B2 = m_B1;
            m_B1 = B;
            // B / A approximates the phase error while it is small. When A does not exceed |B|,
            // zero and negative A included, the error saturates at +1 or -1, which also avoids
            // dividing by zero.
            const double e = A > std::abs(B) ? B / A : (B > 0.0 ? 1.0 : -1.0);
            minimum = std::min(minimum, A);
            // k2 is nearly -k1, so the frequency mostly follows the change of the error, with a
            // tiny remainder that integrates it. The clamp keeps the loop within 50 Hz of 19 kHz.
            m_omega = std::max(m_low, std::min(m_high, m_omega + p.k1() * e + p.k2() * m_error));
            m_error = e;
            m_theta += m_omega;
            // One subtraction is enough, because a step is far smaller than a full turn.
            if (m_theta > 2.0 * kPi)
                m_theta -= 2.0 * kPi;
        }
        if (x.empty())
            return;
        // The weakest sample decides for the whole block. A pilot of 0.1 gives 2 * 0.05 = 0.1 and
        // passes; one sample with A at or below 0.02 resets the count.
        if (2.0 * minimum > 0.04) {
            // Counts whole blocks and stops once the threshold is reached, so the counter cannot
            // grow without bound. With blocks of 1600 and a threshold of 124999 it stops at 79 *
            // 1600 = 126400.
            if (m_counter < p.lockThreshold())
                m_counter += static_cast<int>(x.size());
        } else {
            m_counter = 0;
        }
    }

    const DemodWFM& m_d;
    unsigned m_index = 0;
    std::vector<DemodWFM::Iq> m_iq;
    DemodWFM::Iq m_previous{0.0f, 0.0f};
    double m_A1 = 0, m_A2 = 0, m_B1 = 0, m_B2 = 0, m_error = 0, m_theta = 0, m_omega, m_low, m_high;
    int m_counter = 0;
    // The declaration order matters: m_differenceHistory is initialised as a copy of m_history.
    std::vector<double> m_history, m_differenceHistory;
    double m_phase = 0.0, m_differencePhase = 0.0;
    FilterState m_monoState, m_differenceState;
};

} // namespace

TEST(DemodWFM, DesignMatchesTheWorkedNumbers)
{
    DemodWFM wfm(kIn, 0.0, kOut, true, 50.0, 100000.0, 75000.0, 15000.0);
    const PilotPll& p = wfm.pilot();
    EXPECT_NEAR(p.g(), 6.1543e-6, 0.0001e-6);
    EXPECT_NEAR(p.a1(), -1.9935036, 1e-7);
    EXPECT_NEAR(p.a2(), 0.9935098, 1e-7);
    EXPECT_NEAR(p.k1(), 6.23292e-4, 1e-9);
    EXPECT_NEAR(p.k2(), -6.23220e-4, 1e-9);
    EXPECT_EQ(p.lockThreshold(), 124999);
    EXPECT_DOUBLE_EQ(p.frequency(), 2.0 * kPi * 19000.0 / kIn);
    EXPECT_EQ(wfm.monoResampler().length(), 312);
    EXPECT_DOUBLE_EQ(wfm.monoResampler().ratio(), 8.0);
    EXPECT_EQ(wfm.monoResampler().taps().size(), 314u);
    // Zero end taps keep the DC gain at the tap sum for fractional positions too, since the
    // interpolated taps then add up to (1 - e) + e times that sum.
    EXPECT_EQ(wfm.monoResampler().taps().front(), 0.0);
    EXPECT_EQ(wfm.monoResampler().taps().back(), 0.0);
    double sum = 0.0;
    for (double q : wfm.monoResampler().taps())
        sum += q;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_NEAR(wfm.monoHighPass().b0, 0.99659368, 1e-8);
    EXPECT_NEAR(wfm.monoHighPass().a1, -1.99317576, 1e-8);
    EXPECT_NEAR(wfm.monoHighPass().a2, 0.99319896, 1e-8);
    // 50 us * 39062.5 Hz = 1.953125 output samples.
    EXPECT_DOUBLE_EQ(wfm.monoDeEmphasis().tau(), 1.953125);
    EXPECT_DOUBLE_EQ(wfm.discriminatorGain(), kIn / (2.0 * kPi * 75000.0));
    float taps = 0.0f;
    for (float h : wfm.channelTaps())
        taps += h;
    EXPECT_NEAR(taps, 1.0f, 1e-6f);
    for (const auto& e : wfm.shifterTable()) {
        EXPECT_EQ(e.re, 1.0f);
        EXPECT_EQ(e.im, 0.0f);
    }

    DemodWFM usa(kIn, 0.0, kOut, true, 75.0, 100000.0, 75000.0, 15000.0);
    EXPECT_DOUBLE_EQ(usa.monoDeEmphasis().tau(), 2.9296875);
    DemodWFM none(kIn, 0.0, kOut, true, 0.0, 100000.0, 75000.0, 15000.0);
    EXPECT_DOUBLE_EQ(none.monoDeEmphasis().tau(), 1.0);
    // A shift is a whole number of 64ths of the rate: -64 * 10000 / 312500 = -2.048 -> -2.
    DemodWFM shifted(kIn, 10000.0, kOut, true, 50.0, 100000.0, 75000.0, 15000.0);
    const auto& t = shifted.shifterTable();
    // -2 steps wrap to 62 of 64, an angle of -11.25 degrees per sample. The shift obtained is 2 *
    // 312500 / 64 = 9765.625 Hz in size, not 10000.
    EXPECT_NEAR(t[1].re, std::cos(2.0 * kPi * 62 / 64.0), 1e-7);
    EXPECT_NEAR(t[1].im, std::sin(2.0 * kPi * 62 / 64.0), 1e-7);
}

TEST(DemodWFM, DiscriminatorEdgeCases)
{
    // Stereo off, so the output is the mono path: resampler, high-pass and de-emphasis of the
    // discriminator. The very first sample compares with (0, 0) and gives 0; a block of constant
    // samples gives 0 throughout (a narrow channel filter, whose taps are all positive, keeps the
    // filtered samples on the positive real axis from the first one on).
    DemodWFM wfm(kIn, 0.0, kOut, false, 50.0, 1000.0, 75000.0, 15000.0);
    // Checks the condition that the exact zeros below rest on.
    for (float h : wfm.channelTaps())
        ASSERT_GT(h, 0.0f);
    std::vector<DemodWFM::Iq> constant(800, DemodWFM::Iq{0.5f, 0.0f});
    std::vector<double> out;
    wfm.process(constant, out);
    ASSERT_EQ(out.size(), 100u); // 800 / 8, phase 0
    for (double v : out)
        EXPECT_EQ(v, 0.0);

    // An empty block: empty output, nothing changed.
    const double phase = wfm.monoResampler().phase();
    wfm.process(nullptr, 0, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(wfm.monoResampler().phase(), phase);
}

TEST(DemodWFM, ResamplerStreamIsIndependentOfTheBlockSplit)
{
    FractionalResampler whole(156250.0, kOut, 15000.0);
    FractionalResampler pieces(156250.0, kOut, 15000.0);
    std::vector<double> x(5000);
    for (std::size_t k = 0; k < x.size(); ++k)
        x[k] = std::sin(0.013 * double(k)) + 0.3 * std::cos(0.21 * double(k));
    std::vector<double> a, b, part;
    whole.process(x.data(), 5000, a);
    std::size_t at = 0;
    // The lengths add up to 5000. At a ratio of 4, the first block of 1 gives one output and
    // leaves phase 3, so the block of 2 gives none and leaves phase 1.
    for (int n : {1, 2, 3, 7, 250, 1000, 3, 1734, 2000}) {
        const double before = pieces.phase();
        pieces.process(x.data() + at, n, part);
        if (n < before) {
            // A block shorter than the phase: no output, the phase drops by the block length.
            EXPECT_TRUE(part.empty());
            EXPECT_DOUBLE_EQ(pieces.phase(), before - n);
        }
        EXPECT_GE(pieces.phase(), 0.0);
        b.insert(b.end(), part.begin(), part.end());
        at += static_cast<std::size_t>(n);
    }
    ASSERT_EQ(at, 5000u);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a.size(), 1250u);
    for (std::size_t k = 0; k < a.size(); ++k)
        ASSERT_NEAR(a[k], b[k], 1e-12) << k;
}

TEST(DemodWFM, PilotLocksAfterTheThresholdAndStereoSeparates)
{
    const double fm = 1000.0;
    auto tone = [fm](double t) { return 0.8 * std::sin(2.0 * kPi * fm * t); };
    auto silent = [](double) { return 0.0; };
    struct Case {
        const char* name;
        std::function<double(double)> left, right;
        std::size_t loud, quiet;
    };
    for (const Case& c : {Case{"left", tone, silent, 0, 1}, Case{"right", silent, tone, 1, 0}}) {
        SCOPED_TRACE(c.name);
        DemodWFM wfm(kIn, 0.0, kOut, true, 50.0, 100000.0, 75000.0, 15000.0);
        FmSource source(kIn, 75000.0, multiplex(c.left, c.right));
        std::vector<double> out;
        long consumed = 0;
        long lockedAt = -1;
        // The cap ends the loop if the pilot never locks; the assertion below then fails.
        while (consumed < 400000 && lockedAt < 0) {
            wfm.process(source.next(1600), out);
            consumed += 1600;
            if (wfm.pilotLocked)
                lockedAt = consumed;
        }
        ASSERT_GT(lockedAt, 0);
        EXPECT_GE(lockedAt, 124999);
        EXPECT_LE(lockedAt, 2 * 124999);
        // The locking block is already stereo: left and right differ.
        bool differ = false;
        for (std::size_t k = 0; k + 1 < out.size(); k += 2)
            differ |= std::abs(out[k] - out[k + 1]) > 0.01;
        EXPECT_TRUE(differ);

        // Settle, then measure 0.2 s.
        for (int b = 0; b < 20; ++b)
            wfm.process(source.next(1600), out);
        // 40 blocks of 1600 samples are 0.2048 s, or 8000 stereo pairs.
        std::vector<double> all;
        for (int b = 0; b < 40; ++b) {
            wfm.process(source.next(1600), out);
            ASSERT_TRUE(wfm.pilotLocked);
            all.insert(all.end(), out.begin(), out.end());
        }
        const double loud = amplitude(all, 2, c.loud, fm, kOut);
        const double quiet = amplitude(all, 2, c.quiet, fm, kOut);
        const double separation = 20.0 * std::log10(loud / quiet);
        // 0.8 of the deviation, less the de-emphasis at 1 kHz (50 us: 1 / |1 + j 2 pi 1000 tau|).
        const double expected = 0.8 / std::hypot(1.0, 2.0 * kPi * fm * 50e-6);
        // 2 pi * 1000 * 50e-6 = 0.314, so the expected amplitude is 0.8 / 1.048 = 0.763.
        EXPECT_NEAR(loud, expected, 0.05 * expected);
        EXPECT_GT(separation, 30.0) << "separation " << separation << " dB";
        RecordProperty(std::string("separation_dB_") + c.name, std::to_string(separation));
        std::printf("[ stereo ] %s only: separation %.1f dB, pilot locked after %ld samples\n", c.name, separation,
                    lockedAt);
    }
}

TEST(DemodWFM, StereoOffGivesMonoAndLosingThePilotFallsBackToMonoPairs)
{
    DemodWFM wfm(kIn, 0.0, kOut, true, 50.0, 100000.0, 75000.0, 15000.0);
    auto tone = [](double t) { return 0.8 * std::sin(2.0 * kPi * 1000.0 * t); };
    FmSource source(kIn, 75000.0, multiplex(tone, [](double) { return 0.0; }));
    std::vector<double> out;
    for (int b = 0; b < 150 && !wfm.pilotLocked; ++b)
        wfm.process(source.next(1600), out);
    ASSERT_TRUE(wfm.pilotLocked);
    const int counter = wfm.pilot().lockCounter();

    // Stereo off: mono values, one per output sample; the loop state is kept.
    wfm.stereo = false;
    wfm.process(source.next(1600), out);
    EXPECT_EQ(out.size(), 200u);
    EXPECT_TRUE(wfm.pilotLocked);
    // Unchanged because a mono block does not run the pilot loop.
    EXPECT_EQ(wfm.pilot().lockCounter(), counter);
    // Back on, the loop resumes from that state (the pilot moved on meanwhile).
    wfm.stereo = true;

    // No pilot: one failing block drops the lock; the output is (mono, mono).
    FmSource noPilot(kIn, 75000.0, multiplex(tone, [](double) { return 0.0; }, 0.0));
    // Ten blocks, 51.2 ms, give the filtered pilot level time to sink below the limit.
    for (int b = 0; b < 10; ++b)
        wfm.process(noPilot.next(1600), out);
    EXPECT_FALSE(wfm.pilotLocked);
    EXPECT_EQ(wfm.pilot().lockCounter(), 0);
    ASSERT_EQ(out.size(), 400u);
    for (std::size_t k = 0; k < out.size(); k += 2)
        EXPECT_EQ(out[k], out[k + 1]);
    // The loop frequency never leaves 19000 +- 50 Hz.
    EXPECT_LE(std::abs(wfm.pilot().frequency() - 2.0 * kPi * 19000.0 / kIn), 2.0 * kPi * 50.0 / kIn + 1e-15);
}

TEST(DemodWFM, ArctangentMatchesTheCaseByCaseForm)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Covers signed zeros, a denormal, infinities, NaN and the neighbours of 1, where the formula
    // changes. Every value is paired with every other as q and as i.
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 2.0f, -2.0f, 1e-30f, -1e-30f, 1e30f,
                                 -1e30f, 1e-45f, inf, -inf, nan, 0.99999994f, 1.0000001f};
    // The fixed seed makes a failure repeatable.
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> any(-4.0f, 4.0f);
    for (int k = 0; k < 2000; ++k)
        values.push_back(any(gen));
    for (float q : values)
        for (float i : values) {
            const float a = fastAtan2(q, i), b = branchyAtan2(q, i);
            // NaNs may differ in their bits, so only being NaN is compared. Other results must
            // match bit for bit, which also tells -0 from +0.
            if (std::isnan(b))
                ASSERT_TRUE(std::isnan(a)) << q << " " << i;
            else
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << q << " " << i << ": " << a << " " << b;
        }
}

TEST(DemodWFM, MatchesTheChainWrittenOutSampleBySample)
{
    // Left-only tone with a pilot that drops out for a while, stereo switched off and on, at
    // rates with whole and fractional resampling positions, in blocks of uneven length.
    struct Case {
        const char* name;
        double rate, shift;
        std::vector<int> blocks;
    };
    const std::vector<Case> cases = {
        {"312500 Hz", 312500.0, 0.0, {1600}},
        {"250000 Hz, shifted", 250000.0, 10000.0, {1600, 7, 1, 2047, 333}},
        {"195312.5 Hz, odd filter length", 195312.5, 0.0, {1000, 1001, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemodWFM fast(c.rate, c.shift, kOut, true, 50.0, 100000.0, 75000.0, 15000.0);
        // Made while the demodulator is still fresh, so both start from the same state.
        LiteralWfm literal(fast);
        const double dropFrom = 0.55, dropTo = 0.6;
        FmSource source(c.rate, 75000.0, [&](double t) {
            const double l = 0.8 * std::sin(2.0 * kPi * 1000.0 * t);
            const double p = 2.0 * kPi * 19000.0 * t;
            const double pilot = t > dropFrom && t < dropTo ? 0.0 : 0.1;
            return 0.5 * l + 0.5 * l * std::sin(2.0 * p) + pilot * std::sin(p);
        });
        std::vector<double> a, b;
        double worst = 0.0;
        long consumed = 0;
        bool wasLocked = false, wasStereoOff = false;
        for (std::size_t k = 0; consumed < static_cast<long>(0.8 * c.rate); ++k) {
            // The lengths repeat in turn. At 250000 Hz the ratio is 6.4, so the block of 1 sample
            // can give an empty output.
            const int n = c.blocks[k % c.blocks.size()];
            const double t = consumed / c.rate;
            // The switch is decided from the block's start time, so it takes effect on block
            // borders.
            fast.stereo = !(t > 0.47 && t < 0.5);
            wasStereoOff |= !fast.stereo;
            const auto block = source.next(n);
            fast.process(block, a);
            literal.process(block, fast.stereo, b);
            consumed += n;
            // Stops here on unequal sizes, because the loop below indexes b by the size of a.
            ASSERT_EQ(a.size(), b.size()) << "at " << consumed;
            if (fast.stereo) {
                ASSERT_EQ(fast.pilotLocked, literal.locked()) << "at " << consumed;
            }
            wasLocked |= fast.pilotLocked;
            for (std::size_t j = 0; j < a.size(); ++j)
                worst = std::max(worst, std::abs(a[j] - b[j]));
        }
        // Makes sure the run really passed through lock and stereo off; otherwise the comparison
        // could pass without covering them.
        EXPECT_TRUE(wasLocked);
        EXPECT_TRUE(wasStereoOff);
        EXPECT_LE(worst, 1e-9);
        std::printf("[ literal ] %s: largest difference %.3g\n", c.name, worst);
    }
}
