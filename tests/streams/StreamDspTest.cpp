// The rate converter, the band-pass filter and its transform, against formulas and a naive DFT.
#include "AudioResampler.h"
#include "FftBandPassFilter.h"
#include "StreamTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using streamtest::Frame;

// Forward is checked against the sum over n of x[n] e^(-2 pi i k n / 64) divided by 64. Both
// directions work in place, so x stays untouched as the reference while y is overwritten.
TEST(Fft64f, MatchesANaiveDftAndScalesTheForwardTransformOnly)
{
    Fft64f fft;
    fft.init(64);
    ASSERT_EQ(fft.size(), 64);
    const std::vector<Frame> x = streamtest::randomFrames(64, 7);
    std::vector<Frame> y = x;
    fft.forward(y.data());
    for (int k = 0; k < 64; ++k) {
        std::complex<double> sum = 0.0;
        for (int n = 0; n < 64; ++n)
            sum += streamtest::c(x[std::size_t(n)]) * std::polar(1.0, -2.0 * M_PI * k * n / 64.0);
        // The expected forward values carry the factor 1/64, so inverse must add none. A second
        // 1/64 there would return x/64 and break the round trip below.
        sum /= 64.0;
        EXPECT_NEAR(y[std::size_t(k)].re, sum.real(), 1e-12) << k;
        EXPECT_NEAR(y[std::size_t(k)].im, sum.imag(), 1e-12) << k;
    }
    fft.inverse(y.data());
    for (int n = 0; n < 64; ++n) {
        EXPECT_NEAR(y[std::size_t(n)].re, x[std::size_t(n)].re, 1e-12);
        EXPECT_NEAR(y[std::size_t(n)].im, x[std::size_t(n)].im, 1e-12);
    }
}

TEST(Fft64f, SizesAreRaisedToAPowerOfTwoAndOutsideTheRangeFailTheSetUp)
{
    struct Row
    {
        unsigned n;
        int size;
    };
    // Sizes from 16 to 16384 are accepted and rounded up, so 17 gives 32 and 1000 gives 1024. The
    // range is tested as well as the shape: 8 is a power of two but lies below it, and 16385 is
    // refused rather than clamped. A refusal shows as size 0 together with a non-zero status.
    for (const Row& row : {Row{1000, 1024}, Row{1024, 1024}, Row{16, 16}, Row{17, 32}, Row{16384, 16384},
                           Row{8, 0}, Row{1, 0}, Row{16385, 0}, Row{65536, 0}}) {
        Fft64f fft;
        fft.init(row.n);
        EXPECT_EQ(fft.size(), row.size) << row.n;
        EXPECT_EQ(fft.status() != 0, row.size == 0) << row.n;
    }
    // A failed set-up leaves the data alone.
    Fft64f failed;
    failed.init(8);
    std::vector<Frame> data(8, Frame{1.0, 2.0});
    failed.forward(data.data());
    EXPECT_EQ(data[3].re, 1.0);
    EXPECT_EQ(data[3].im, 2.0);
}

TEST(FftBandPassFilter, DesignClampsLengthsAndEdges)
{
    struct Row
    {
        double low, high;
        int length;
        int taps, fftSize;
        unsigned window;
        double lowOut, highOut;
    };
    // Lengths are held to 16..7935: 10 becomes 16, while both 9000 and the negative -5 become
    // 7935. Band edges are held to -0.5..0.5 cycles per sample. The 513 row sits on a boundary:
    // 513 taps convolved with a block of 512 span 513 + 512 - 1 = 1024 points, which still fits a
    // 1024 transform, while 800 + 511 = 1311 needs 2048.
    const Row rows[] = {
        {-0.6, 0.6, 500, 500, 1024, 500, -0.5, 0.5},
        {-0.1, 0.1, -5, 7935, 16384, 7935, -0.1, 0.1},
        {-0.1, 0.1, 10, 16, 1024, 32, -0.1, 0.1}, // window of 32 points: not applied to 16 taps
        {-0.1, 0.1, 9000, 7935, 16384, 7935, -0.1, 0.1},
        {-0.1, 0.1, 800, 800, 2048, 800, -0.1, 0.1},
        {0.1, 0.7, 513, 513, 1024, 513, 0.1, 0.5},
    };
    for (const Row& row : rows) {
        FftBandPassFilter filter;
        // Clamping is not a failure: design returns true for the out-of-range rows too, so a
        // caller has to read taps(), low() and high() to learn what it really got.
        EXPECT_TRUE(filter.design(row.low, row.high, row.length));
        EXPECT_EQ(filter.taps(), row.taps) << row.length;
        EXPECT_EQ(filter.fftSize(), row.fftSize) << row.length;
        EXPECT_EQ(filter.fft().size(), row.fftSize) << row.length;
        EXPECT_EQ(filter.window().length(), row.window) << row.length;
        EXPECT_EQ(filter.low(), row.lowOut);
        EXPECT_EQ(filter.high(), row.highOut);
    }

    // A length that keeps the transform size does not set it up again.
    FftBandPassFilter filter;
    filter.design(-0.2, 0.2, 500);
    const int setUps = filter.fftSetUps();
    filter.design(-0.3, 0.1, 400);
    // 500 and 400 taps both use the 1024-point transform, so only the taps are made again. The
    // count then rises by exactly one, when 800 taps need 2048 points.
    EXPECT_EQ(filter.fftSetUps(), setUps);
    filter.design(-0.3, 0.1, 800);
    EXPECT_EQ(filter.fftSetUps(), setUps + 1);
}

// With the edges clamped to -0.5 and 0.5 the ideal response is a sinc that is zero at each
// whole-sample offset from its centre, so one tap is left. Feeding an impulse makes the output the
// tap sequence itself. The 2048 frames run well beyond the 500 taps, so a stray echo from a later
// block would be counted too.
TEST(FftBandPassFilter, WholeBandKeepsOnlyTheCentreTap)
{
    FftBandPassFilter filter;
    filter.design(-0.6, 0.6, 500);
    std::vector<Frame> impulse(2048, Frame{0.0, 0.0});
    impulse[0] = {1.0, 0.0};
    filter.process(impulse.data(), int(impulse.size()));
    int nonZero = 0;
    int at = -1;
    for (std::size_t i = 0; i < impulse.size(); ++i) {
        if (std::abs(streamtest::c(impulse[i])) > 1e-9) {
            ++nonZero;
            at = int(i);
        }
    }
    EXPECT_EQ(nonZero, 1);
    // For 500 taps this is index 249, which is also the delay the band test below relies on.
    EXPECT_EQ(at, 500 / 2 - 1); // tap j = T/2, stored at index j - 1
    EXPECT_NEAR(impulse[std::size_t(at)].re, -1.0, 1e-9);
}

TEST(FftBandPassFilter, PassesItsBandInvertedAndDelayedAndStopsTheRest)
{
    const int taps = 500;
    // 500 / 2 - 1 = 249 frames, so out[2048] is compared with -in[1799].
    const int delay = taps / 2 - 1;
    const int n = 8192;
    struct Row
    {
        double f;
        bool pass;
    };
    for (const Row& row : {Row{0.05, true}, Row{-0.15, true}, Row{0.18, true}, Row{0.3, false},
                           Row{-0.32, false}, Row{0.45, false}}) {
        FftBandPassFilter filter;
        filter.design(-0.2, 0.2, taps);
        const std::vector<Frame> in = streamtest::tone(n, row.f);
        std::vector<Frame> out = in;
        filter.process(out.data(), n);
        double lo = 0.0;
        double hi = 0.0;
        // Measuring from frame 2048 skips the start, where the 500 taps still reach back into the
        // silence before the stream. From there on the tone fills the whole filter.
        streamtest::magnitudeRange(out, 2048, std::size_t(n), lo, hi);
        if (row.pass) {
            // Gain -1: the output is the input, delayed by the centre tap and inverted.
            EXPECT_NEAR(20.0 * std::log10(hi), 0.0, 0.5) << row.f;
            // The step of 997 spreads seven checks over the run at differing phases of the tone.
            // The 0.06 tolerance matches the 0.5 dB above, since 0.5 dB is a factor of about
            // 1.059.
            for (int k = 2048; k < n; k += 997) {
                EXPECT_NEAR(out[std::size_t(k)].re, -in[std::size_t(k - delay)].re, 0.06) << row.f;
                EXPECT_NEAR(out[std::size_t(k)].im, -in[std::size_t(k - delay)].im, 0.06) << row.f;
            }
        } else {
            // hi is the top of the measured range, so this bounds the whole settled output: -60 dB
            // means no more than a thousandth of the input's magnitude.
            EXPECT_LT(20.0 * std::log10(hi), -60.0) << row.f;
        }
    }
}

TEST(FftBandPassFilter, BlocksOf512ContinueTheStreamAndResetStartsFromSilence)
{
    const std::vector<Frame> in = streamtest::randomFrames(1300, 3);
    FftBandPassFilter whole;
    whole.design(-0.25, 0.1, 700);
    std::vector<Frame> a = in;
    whole.process(a.data(), 1300);

    FftBandPassFilter parts;
    parts.design(-0.25, 0.1, 700);
    std::vector<Frame> b = in;
    // 512 + 512 + 276 = 1300. The results are compared for exact equality, which holds only while
    // one call of 1300 frames is cut at these same places. Changing the internal block length
    // would leave rounding differences and fail here, although the filter would still be right.
    parts.process(b.data(), 512);
    parts.process(b.data() + 512, 512);
    parts.process(b.data() + 1024, 276);
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(a[i].re, b[i].re) << i;
        EXPECT_EQ(a[i].im, b[i].im) << i;
    }

    // Another split gives the same convolution up to rounding.
    FftBandPassFilter small;
    small.design(-0.25, 0.1, 700);
    std::vector<Frame> d = in;
    // Thirteen calls of 100 frames place the transforms differently from the blocks above, so the
    // sums round differently and only a tolerance of 1e-9 can be asked for.
    for (int i = 0; i < 1300; i += 100)
        small.process(d.data() + i, 100);
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(a[i].re, d[i].re, 1e-9) << i;

    // After reset the same block gives what a fresh filter gives.
    whole.reset();
    FftBandPassFilter fresh;
    fresh.design(-0.25, 0.1, 700);
    std::vector<Frame> e = in;
    std::vector<Frame> f = in;
    // With 700 taps, each of these 600 outputs still reaches back before the block's first frame.
    // History left over from the 1300 earlier frames could therefore show anywhere in the
    // comparison.
    whole.process(e.data(), 600);
    fresh.process(f.data(), 600);
    for (std::size_t i = 0; i < 600; ++i)
        EXPECT_NEAR(e[i].re, f[i].re, 1e-12) << i;
}

TEST(AudioResampler, RatesReduceByTheFactorsTwoToTen)
{
    struct Row
    {
        double in, out;
        int up, down;
        int taps, ring;
    };
    // Rates are scaled by 10 to make 39062.5 whole, then divided by common factors from 2 to 10:
    // 390625 and 480000 share 625, giving 625 down and 768 up. The pair 11 and 22 stays as it is,
    // because its common factor 11 is not tried. In these rows the taps are 64 per phase when up
    // exceeds down (64 * 768 = 49152) and 8 per phase otherwise (8 * 147 = 1176).
    const Row rows[] = {
        {39062.5, 48000, 768, 625, 49152, 4096},
        {48000, 39062.5, 625, 768, 5000, 4096},
        {39062.5, 24000, 384, 625, 3072, 4096},
        {48000, 44100, 147, 160, 1176, 4096},
        {11, 22, 22, 11, 1408, 4096},
        {1000, 1000, 1, 1, 8, 4096},
        // the clients' rates are scaled by 10 once more: the ratio stays
        {390625, 3840000, 6144, 625, 393216, 4096},
    };
    for (const Row& row : rows) {
        AudioResampler r;
        ASSERT_TRUE(r.setRates(row.in, row.out)) << row.in;
        EXPECT_EQ(r.up(), row.up) << row.in << " " << row.out;
        EXPECT_EQ(r.down(), row.down) << row.in << " " << row.out;
        ASSERT_TRUE(r.realChannel());
        EXPECT_EQ(r.realChannel()->taps(), row.taps);
        EXPECT_EQ(r.realChannel()->ringSize(), row.ring);
        EXPECT_EQ(r.imagChannel()->taps(), row.taps);
    }
}

// Resamplers of one ratio share one design (the longest is 49152 taps, twice over for the
// prototype and its phases); a design nobody uses any more is made anew.
TEST(AudioResampler, ResamplersOfOneRatioShareTheirTaps)
{
    AudioResampler a, b, other;
    ASSERT_TRUE(a.setRates(390625, 480000));
    ASSERT_TRUE(b.setRates(390625, 480000));
    ASSERT_TRUE(other.setRates(480000, 390625));
    // Comparing addresses, not values, proves that the taps are shared and not merely equal.
    EXPECT_EQ(&a.realChannel()->prototype(), &b.realChannel()->prototype());
    EXPECT_NE(&a.realChannel()->prototype(), &other.realChannel()->prototype());
    // This has to be a copy: once a and b both change ratio below, no resampler holds this design
    // and a reference to it could dangle. For the same reason the new design is compared by value,
    // as its address means nothing.
    const std::vector<double> taps = a.realChannel()->prototype();
    ASSERT_TRUE(a.setRates(480000, 390625));
    ASSERT_TRUE(b.setRates(480000, 390625));
    AudioResampler again;
    ASSERT_TRUE(again.setRates(390625, 480000));
    EXPECT_EQ(again.realChannel()->prototype(), taps);

    // Each keeps a history of its own: one stream does not reach the other.
    std::vector<AudioResampler::Complex> tone(600), silence(600, {0.0, 0.0}), outA(800), outB(800);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = {std::cos(0.01 * double(i)), std::sin(0.01 * double(i))};
    // Both now run at 625 up and 768 down and share one design again, so 600 inputs give about 488
    // outputs, within the 800 reserved. Exact zeros from b show that the tone in a's history did
    // not leak through the shared part.
    const int n = a.process(tone.data(), 600, outA.data());
    const int m = b.process(silence.data(), 600, outB.data());
    ASSERT_EQ(n, m);
    for (int i = 0; i < m; ++i)
        ASSERT_EQ(outB[std::size_t(i)].re, 0.0) << i;
}

TEST(AudioResampler, RefusesRatesItCannotBuildAndKeepsTheOldSetUp)
{
    AudioResampler r;
    ASSERT_TRUE(r.setRates(48000, 44100));
    // The 6553.7 case scales to 10 and 65537, which have no common factor, so up stays 65537 and
    // 64 taps per phase would make 4194368, just over 4M (4194304). After each refusal the getters
    // must still report the first set-up, so a failed call may not change any of them halfway.
    for (const auto& rates : std::vector<std::pair<double, double>>{
             {0, 48000}, {48000, 0}, {-1, 48000}, {48000, -44100}, {NAN, 48000}, {48000, INFINITY},
             {0.05, 48000}, {1, 6553.7} /* 65537 up: over 4M taps */, {1e12, 1}}) {
        EXPECT_FALSE(r.setRates(rates.first, rates.second)) << rates.first << " " << rates.second;
        EXPECT_EQ(r.up(), 147);
        EXPECT_EQ(r.down(), 160);
        EXPECT_EQ(r.inputRate(), 48000);
        EXPECT_EQ(r.outputRate(), 44100);
    }
}

TEST(AudioResampler, EqualRatesGiveOneOutputPerInput)
{
    AudioResampler r;
    ASSERT_TRUE(r.setRates(8000, 8000));
    const std::vector<Frame> in = streamtest::randomFrames(777, 5);
    // One entry more than the 777 outputs, the same bound of ceil(count L / M) + 1 that the next
    // test uses.
    std::vector<Frame> out(778);
    EXPECT_EQ(r.process(in.data(), 777, out.data()), 777);
}

TEST(AudioResampler, LongBlocksAreTakenInChunksWithinTheirBound)
{
    struct Row
    {
        double in, out;
        int count;
    };
    for (const Row& row : {Row{39062.5, 48000, 20000}, Row{390625, 3840000, 9000}, Row{48000, 39062.5, 30000},
                           Row{11, 22, 5000}}) {
        AudioResampler whole;
        AudioResampler parts;
        ASSERT_TRUE(whole.setRates(row.in, row.out));
        ASSERT_TRUE(parts.setRates(row.in, row.out));
        // Outputs per input, at most 6144 / 625 = 9.8304 here. A chunk of 300 inputs then gives no
        // more than 2950 outputs, so the 4096 entries of chunk are enough for each row.
        const double ratio = double(whole.up()) / whole.down();
        const std::vector<Frame> in = streamtest::randomFrames(row.count, 11);
        // Exactly ceil(count L / M) + 1 entries: the address build catches a write beyond.
        std::vector<Frame> a(std::size_t(std::ceil(row.count * ratio)) + 1);
        const int produced = whole.process(in.data(), row.count, a.data());
        EXPECT_LE(produced, int(std::ceil(row.count * ratio)));
        EXPECT_GE(produced, int(std::floor(row.count * ratio)));

        std::vector<Frame> b;
        std::vector<Frame> chunk(4096);
        for (int done = 0; done < row.count; done += 300) {
            const int c = std::min(300, row.count - done);
            const int got = parts.process(in.data() + done, c, chunk.data());
            b.insert(b.end(), chunk.begin(), chunk.begin() + got);
        }
        // Equal totals show that the phase carries over between calls. A phase restarted every 300
        // inputs would change the count for uneven ratios, and the samples compared below as well.
        ASSERT_EQ(int(b.size()), produced);
        for (int i = 0; i < produced; i += 37)
            EXPECT_EQ(a[std::size_t(i)].re, b[std::size_t(i)].re) << i;
    }
}

TEST(AudioResampler, EveryOutputIsThePolyphaseSumOfItsInputs)
{
    // y = L * sum_j h[phase + jL] x[n - j] for each input n while its phase stays below L, the
    // phase growing by M per output and falling by L per input; fed in uneven blocks that cross
    // the history's end, so the phase and the samples must carry from block to block.
    for (const auto& rates : {std::pair<double, double>{48000, 39062.5}, {48000, 44100}, {39062.5, 48000},
                              {1000, 1000}}) {
        AudioResampler r;
        ASSERT_TRUE(r.setRates(rates.first, rates.second));
        const int L = r.up();
        const int M = r.down();
        const std::vector<double>& h = r.realChannel()->prototype();
        const int n = 150000;
        const std::vector<Frame> in = streamtest::randomFrames(n, 4);
        std::vector<Frame> want;
        int phase = 0;
        for (int k = 0; k < n; ++k) {
            // Worked for L = 147, M = 160: input 0 gives an output at phase 0, and the phase goes
            // to 160 - 147 = 13 for input 1. It climbs by 13 per input to 143 at input 11, which
            // still gives an output, then reaches 156 at input 12. That is not below 147, so input
            // 12 gives none and the phase drops to 9.
            for (; phase < L; phase += M) {
                std::complex<double> y = 0.0;
                // Inputs before the first one count as silence, so the sum stops at k - j = 0.
                // This matches a resampler whose history starts out as zeros.
                for (int j = 0; phase + j * L < int(h.size()) && k - j >= 0; ++j)
                    y += h[std::size_t(phase + j * L)] * streamtest::c(in[std::size_t(k - j)]);
                // Only one in L of the prototype's taps meets an input for a given output, so the
                // factor L makes up for the gain lost that way.
                want.push_back({L * y.real(), L * y.imag()});
            }
            phase -= L;
        }
        std::vector<Frame> got;
        std::vector<Frame> block(8192);
        // The sizes run 1, 8, 57, 400, 2801, 4599 and so on, never above 5003, so some blocks are
        // longer than the 4096-entry ring. The largest output, about 5003 * 768 / 625 = 6148
        // frames, still fits the 8192 of block.
        for (int done = 0, size = 1; done < n; size = size * 7 % 5003 + 1) {
            const int c = std::min(size, n - done);
            const int produced = r.process(in.data() + done, c, block.data());
            ASSERT_LE(produced, int(std::ceil(double(c) * L / M))) << rates.first << " " << c;
            got.insert(got.end(), block.begin(), block.begin() + produced);
            done += c;
        }
        ASSERT_EQ(got.size(), want.size()) << rates.first;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_NEAR(got[i].re, want[i].re, 1e-9) << rates.first << " " << i;
            ASSERT_NEAR(got[i].im, want[i].im, 1e-9) << rates.first << " " << i;
        }
    }
}

TEST(AudioResampler, KeepsA1kHzToneFrom39062_5To48000)
{
    AudioResampler r;
    ASSERT_TRUE(r.setRates(39062.5, 48000));
    const int n = 39063; // one second
    const std::vector<Frame> in = streamtest::tone(n, 1000.0 / 39062.5);
    std::vector<Frame> out(std::size_t(std::ceil(n * 768.0 / 625.0)) + 1);
    const int produced = r.process(in.data(), n, out.data());
    ASSERT_NEAR(produced, 48000, 2);
    out.resize(std::size_t(produced));
    // At 64 taps per phase an output looks back over 64 inputs, about 79 outputs at this ratio, so
    // 2000 lies well past the start-up.
    const std::size_t settled = 2000;
    EXPECT_NEAR(streamtest::meanPhaseStep(out, settled, out.size()), 2.0 * M_PI * 1000.0 / 48000.0, 1e-6);
    double lo = 0.0;
    double hi = 0.0;
    streamtest::magnitudeRange(out, settled, out.size(), lo, hi);
    EXPECT_LT(hi / lo, 1.001);

    // Against the converter's own response to a constant: flat up to 1 kHz.
    AudioResampler dc;
    dc.setRates(39062.5, 48000);
    const std::vector<Frame> ones(20000, Frame{1.0, 0.0});
    std::vector<Frame> dcOut(24600);
    const int dcCount = dc.process(ones.data(), 20000, dcOut.data());
    // The last output is long settled, so it is the gain at zero frequency. Measuring the tone
    // against it tests flatness alone and leaves the design's absolute gain out of it. The check
    // that it exceeds 0.5 keeps the division below meaningful.
    const double dcGain = dcOut[std::size_t(dcCount - 1)].re;
    EXPECT_GT(dcGain, 0.5);
    EXPECT_NEAR(20.0 * std::log10(hi / dcGain), 0.0, 0.05);
}

TEST(AudioResampler, AfterResetTheOutputDependsOnlyOnNewInput)
{
    AudioResampler used;
    AudioResampler quiet;
    ASSERT_TRUE(used.setRates(48000, 44100));
    ASSERT_TRUE(quiet.setRates(48000, 44100));
    std::vector<Frame> out(4096);
    const std::vector<Frame> noise = streamtest::randomFrames(1000, 2);
    const std::vector<Frame> silence(1000, Frame{0.0, 0.0});
    used.process(noise.data(), 1000, out.data());
    quiet.process(silence.data(), 1000, out.data()); // same phase, silent history
    // Reset clears the samples but has to keep the phase. After 1000 inputs at 147 / 160 there
    // have been 919 outputs and the phase is 919 * 160 - 1000 * 147 = 40. Setting it to zero would
    // pick other taps than quiet uses, and the exact comparison below would fail.
    used.reset();
    const std::vector<Frame> next = streamtest::randomFrames(500, 9);
    std::vector<Frame> a(600);
    std::vector<Frame> b(600);
    const int na = used.process(next.data(), 500, a.data());
    const int nb = quiet.process(next.data(), 500, b.data());
    ASSERT_EQ(na, nb);
    for (int i = 0; i < na; ++i) {
        EXPECT_EQ(a[std::size_t(i)].re, b[std::size_t(i)].re) << i;
        EXPECT_EQ(a[std::size_t(i)].im, b[std::size_t(i)].im) << i;
    }
}
