// Resampler against a literal transcription of the polyphase loop, its design, its output counts,
// a 1 kHz tone through 39062.5 -> 48000 Hz (by FFT and by sox), the stop band when decimating, and
// what the resampler thread refuses.
#include "DspFft.h"
#include "DspTestUtil.h"
#include "Resampler.h"
#include "TestEnv.h"
#include "vtrResamplerThread.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using Sample = Korvane::complex<double>;
using dsptest::MessageCapture;

namespace {

// The filter loop exactly as written out: per input sample, stride-L taps against the history
// walked backwards, in double.
class LiteralResampler {
public:
    LiteralResampler(const std::vector<float>& h, int L, int M) : m_h(h), m_L(L), m_M(M), m_hist(65536 * 4) {}
    void run(const std::vector<std::complex<double>>& in, std::vector<std::complex<double>>& out)
    {
        const int mask = int(m_hist.size()) - 1;
        for (const auto& x : in) {
            m_hist[m_w] = {float(x.real()), float(x.imag())};
            const int p = m_w;
            m_w = (m_w + 1) & mask;
            while (m_phase < m_L) {
                std::complex<double> y = 0;
                for (int i = m_phase, q = p; i < int(m_h.size()); i += m_L, q = (q - 1) & mask)
                    y += double(m_h[i]) * std::complex<double>(m_hist[q]);
                out.push_back(double(m_L) * y);
                m_phase += m_M;
            }
            m_phase -= m_L;
        }
    }

private:
    std::vector<float> m_h;
    int m_L, m_M;
    std::vector<std::complex<float>> m_hist;
    int m_w = 0;
    int m_phase = 0;
};

std::vector<Sample> toSamples(const std::vector<std::complex<double>>& v)
{
    std::vector<Sample> s(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        s[i] = {v[i].real(), v[i].imag()};
    return s;
}

// Runs a signal through the resampler in the thread's chunk sizes.
std::vector<std::complex<double>> resampleInChunks(Resampler& r, const std::vector<std::complex<double>>& in, int chunk)
{
    const auto s = toSamples(in);
    std::vector<std::complex<double>> out;
    std::vector<Sample> buf(std::size_t(r.maxOutput(chunk)));
    for (std::size_t i = 0; i < s.size(); i += static_cast<std::size_t>(chunk)) {
        const int n = int(std::min<std::size_t>(static_cast<std::size_t>(chunk), s.size() - i));
        int produced = -1;
        r.process(s.data() + i, buf.data(), n, produced);
        EXPECT_LE(produced, r.maxOutput(n));
        for (int k = 0; k < produced; ++k)
            out.emplace_back(buf[k].re, buf[k].im);
    }
    return out;
}

std::vector<std::complex<double>> toneAt(double freq, double rate, int n, double amp)
{
    std::vector<std::complex<double>> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[i] = std::polar(amp, 2 * M_PI * freq * i / rate);
    return v;
}

// Frequency of the strongest line: Hann-windowed FFT and a parabola through the peak's log bins.
double peakFrequency(const std::vector<std::complex<double>>& x, std::size_t from, double rate)
{
    const int order = 14, n = 1 << order;
    vtr::dsp::Fft64fc fft;
    EXPECT_EQ(vtr::dsp::StsOk, fft.init(order));
    std::vector<Sample> in(n), out(n);
    for (int i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
        in[i] = {x[from + i].real() * w, x[from + i].imag() * w};
    }
    fft.forward(in.data(), out.data());
    int best = 0;
    auto mag = [&](int k) { return std::abs(std::complex<double>(out[(k + n) % n].re, out[(k + n) % n].im)); };
    for (int k = 0; k < n; ++k)
        if (mag(k) > mag(best))
            best = k;
    const double a = std::log(mag(best - 1)), b = std::log(mag(best)), c = std::log(mag(best + 1));
    const double delta = 0.5 * (a - c) / (a - 2 * b + c);
    const int signedBin = best < n / 2 ? best : best - n;
    return (signedBin + delta) * rate / n;
}

} // namespace

TEST(Resampler, RatesReduceToTheExpectedFactors)
{
    struct Case {
        double in, out;
        int L, M, taps, history;
    };
    const Case cases[] = {
        // Decimation: 8 * ceil(8 M / L) taps per branch (80, 72, 112).
        {39062.5, 48000, 768, 625, 49152, 65536}, {48000, 39062.5, 625, 768, 50000, 65536},
        {48000, 48000, 1, 1, 8, 65536},           {48000, 44100, 147, 160, 10584, 65536},
        {39062.5, 24000, 384, 625, 43008, 65536},
    };
    for (const Case& c : cases) {
        vtrResamplerThread t;
        ASSERT_TRUE(t.init(c.in, c.out)) << c.in << " " << c.out;
        EXPECT_EQ(c.L, t.resampler().interpolation());
        EXPECT_EQ(c.M, t.resampler().decimation());
        EXPECT_EQ(c.taps, t.resampler().filterLength());
        EXPECT_EQ(c.history, t.resampler().historySize());
        EXPECT_FLOAT_EQ(float(c.in), t.resampler().inputRate);
    }
}

// The design written out independently (double, explicit window) against the stored taps.
TEST(Resampler, CoefficientsAreTheNormalisedWindowedSinc)
{
    struct Case {
        int L, M, perBranch;
        double cutoff; // as a fraction of the input rate
    };
    // Decimation cuts at 0.46 of the output rate, with 80 taps per branch for 625/768.
    for (const Case& d : {Case{768, 625, 64, 0.49}, Case{1, 1, 8, 0.485}, Case{625, 768, 80, 0.46 * 625 / 768}}) {
        const int L = d.L, M = d.M;
        Resampler r;
        r.init(L, M);
        const int N = d.perBranch * L;
        const double c = d.cutoff;
        std::vector<double> h(static_cast<std::size_t>(N));
        double sum = 0;
        for (int k = 0; k < N; ++k) {
            const double g = k - (N - 1) / 2.0;
            const double a = 2 * M_PI * k / (N - 1);
            const double w = (0.3635819 - 0.4891775 * std::cos(a) + 0.1365995 * std::cos(2 * a) -
                              0.0106411 * std::cos(3 * a)) / std::pow(10.0, -0.44);
            h[k] = std::sin(2 * M_PI * g * c / L) / (M_PI * g) * w;
            sum += h[k];
        }
        const auto& got = r.coefficients();
        ASSERT_EQ(static_cast<std::size_t>(N), got.size());
        double peak = 0, total = 0;
        for (int k = 0; k < N; ++k) {
            peak = std::max(peak, std::abs(h[k] / sum));
            total += got[k];
        }
        for (int k = 0; k < N; ++k)
            ASSERT_NEAR(h[k] / sum, got[k], peak * 1e-6) << L << "/" << M << " k " << k;
        EXPECT_NEAR(1.0, total, 1e-4);
    }
}

TEST(Resampler, MatchesTheLiteralLoopAcrossChunkSizes)
{
    for (auto [L, M] : {std::pair{768, 625}, std::pair{625, 768}, std::pair{1, 1}, std::pair{147, 160}}) {
        const auto in = dsptest::randomSignal(5000, unsigned(L));
        for (int chunk : {1, 199, 512, 5000}) { // 5000: several history batches in one call
            SCOPED_TRACE(::testing::Message() << L << "/" << M << " chunk " << chunk);
            Resampler r;
            r.init(L, M);
            LiteralResampler ref(r.coefficients(), L, M);
            std::vector<std::complex<double>> expected;
            ref.run(in, expected);
            const auto got = resampleInChunks(r, in, chunk);
            ASSERT_EQ(expected.size(), got.size());
            double worst = 0;
            for (std::size_t i = 0; i < got.size(); ++i)
                worst = std::max(worst, std::abs(got[i] - expected[i]));
            EXPECT_LT(worst, 1e-4); // float arithmetic, summed in another order
        }
    }
}

TEST(Resampler, OutputCountsPerChunk)
{
    struct Case {
        int L, M, lo, hi;
    };
    for (const Case& c : {Case{768, 625, 629, 630}, Case{625, 768, 416, 417}, Case{1, 1, 512, 512}}) {
        Resampler r;
        r.init(c.L, c.M);
        std::vector<Sample> in(512, {0.1, 0.2}), out(std::size_t(r.maxOutput(512)));
        long long total = 0;
        for (int i = 0; i < 200; ++i) {
            int produced = 0;
            r.process(in.data(), out.data(), 512, produced);
            EXPECT_GE(produced, c.lo);
            EXPECT_LE(produced, c.hi);
            total += produced;
        }
        // Overall exactly ceil(inputs * L / M) from phase 0.
        EXPECT_EQ((200LL * 512 * c.L + c.M - 1) / c.M, total);
    }
    Resampler none;
    int produced = -1;
    Sample s{1, 1};
    none.process(&s, &s, 1, produced); // no channel state: no output
    EXPECT_EQ(0, produced);
}

TEST(Resampler, KeepsAOneKilohertzToneAtOneKilohertz)
{
    Resampler r;
    r.init(768, 625);
    const auto in = toneAt(1000.0, 39062.5, 2 * 39062, 0.5);
    const auto out = resampleInChunks(r, in, 512);
    ASSERT_GT(out.size(), std::size_t(2000 + 16384));
    EXPECT_NEAR(1000.0, peakFrequency(out, 2000, 48000.0), 0.1);
    // The gain is 1 in the pass band.
    for (std::size_t i = 2000; i < out.size(); i += 97)
        ASSERT_NEAR(0.5, std::abs(out[i]), 0.5 * 2e-3) << i;

    // The same through the opposite direction: 1 kHz at 48000 stays 1 kHz at 39062.5.
    Resampler down;
    down.init(625, 768);
    const auto back = resampleInChunks(down, toneAt(1000.0, 48000.0, 96000, 0.5), 512);
    EXPECT_NEAR(1000.0, peakFrequency(back, 2000, 39062.5), 0.1);
}

// Level in dB of a tone of amplitude 1 after resampling, from the output's RMS once the filter has
// filled (a complex tone has the RMS of its amplitude, whatever frequency it lands on).
double toneLevelDb(int L, int M, double freq, double inputRate)
{
    Resampler r;
    r.init(L, M);
    const auto out = resampleInChunks(r, toneAt(freq, inputRate, int(inputRate / 4), 1.0), 512);
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 1000; i < out.size(); ++i, ++n)
        sum += std::norm(out[i]);
    return 10 * std::log10(sum / double(n));
}

// 48000 -> 39062.5 Hz: a tone above the output's Nyquist frequency (19531.25 Hz) would fold back
// into the band; it must come out at least 40 dB below a pass-band tone of the same level, while
// 300..3000 Hz pass at unity gain in both directions.
TEST(Resampler, DecimationStopsTonesAboveTheOutputNyquistFrequency)
{
    for (double f : {300.0, 1000.0, 3000.0, -3000.0}) {
        EXPECT_NEAR(0.0, toneLevelDb(625, 768, f, 48000.0), 0.5) << f << " Hz down";
        EXPECT_NEAR(0.0, toneLevelDb(768, 625, f, 39062.5), 0.5) << f << " Hz up";
    }
    const double reference = toneLevelDb(625, 768, 1000.0, 48000.0);
    for (double f : {19600.0, 20000.0, 21000.0, 23500.0, 26000.0, -21000.0})
        EXPECT_LT(toneLevelDb(625, 768, f, 48000.0), reference - 40.0) << f << " Hz";
}

// An outside tool reads the frequency of the written file (one channel: sox misreads two).
TEST(Resampler, SoxSeesOneKilohertzInTheResampledFile)
{
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (sox.isEmpty())
        GTEST_SKIP() << "sox not installed";
    Resampler r;
    r.init(768, 625);
    const auto out = resampleInChunks(r, toneAt(1000.0, 39062.5, 39062, 0.5), 512);

    const QString path = vtr::test::freshDir(QStringLiteral("sox")) + QStringLiteral("/tone.wav");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QDataStream ds(&f);
    ds.setByteOrder(QDataStream::LittleEndian);
    const quint32 frames = quint32(out.size());
    ds.writeRawData("RIFF", 4);
    ds << quint32(36 + frames * 2);
    ds.writeRawData("WAVEfmt ", 8);
    ds << quint32(16) << quint16(1) << quint16(1) << quint32(48000) << quint32(96000) << quint16(2) << quint16(16);
    ds.writeRawData("data", 4);
    ds << quint32(frames * 2);
    for (const auto& v : out)
        ds << qint16(std::lround(v.real() * 32767.0));
    f.close();

    QProcess p;
    p.start(sox, {path, QStringLiteral("-n"), QStringLiteral("remix"), QStringLiteral("1"), QStringLiteral("stat")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("Rough\\s+frequency:\\s+(-?\\d+)")).match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    EXPECT_NEAR(1000, m.captured(1).toInt(), 2) << text.toStdString();
}

TEST(ResamplerThread, RefusesWhatCannotWork)
{
    vtrResamplerThread t;
    ASSERT_TRUE(t.init(39062.5, 48000));
    struct Case {
        double in, out;
    };
    // 39062.5 -> 400000: 512 inputs would give 5243 outputs, more than the 4096-sample buffer;
    // 39062.5 -> 48000.1 reduces to 480001/390625, a filter of 30 million taps.
    const Case refused[] = {{39062.5, 400000}, {8000, 96000}, {0.0, 48000}, {48000, 0.05}, {-1, 48000}, {39062.5, 48000.1}};
    for (const Case& c : refused) {
        MessageCapture log;
        EXPECT_FALSE(t.init(c.in, c.out)) << c.in << " -> " << c.out;
        EXPECT_FALSE(log.messages().isEmpty());
        EXPECT_EQ(768, t.resampler().interpolation()); // the previous set-up stays
        EXPECT_EQ(625, t.resampler().decimation());
    }
    EXPECT_TRUE(t.init(6000, 48000)); // ratio 8: 4096 outputs fit exactly

    struct Th {
        int in, out;
    };
    for (const Th& c : {Th{50, 200}, Th{5000, 1000}, Th{500, 500}}) {
        t.setThreshold(c.in);
        EXPECT_EQ(c.out, t.threshold());
    }
}
