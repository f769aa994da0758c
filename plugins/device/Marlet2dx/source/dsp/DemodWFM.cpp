#include "DemodWFM.h"

#include "DspMemory.h"
#include "FastAtan.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VTR_CLONES __attribute__((target_clones("avx2", "default")))
#define VTR_PLL_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define VTR_CLONES
#define VTR_PLL_CLONES
#endif

namespace {

constexpr double kPi = 3.141592653589793238462643383279;
constexpr double kTwoPi = 2.0 * kPi;

double sinc(double t)
{
    return t == 0.0 ? 1.0 : std::sin(kPi * t) / (kPi * t);
}

// Dot products over one run of samples, summed in interleaved partial sums (vectors of four, in
// the same order in every build) so that the additions do not wait on each other.
using Lanes = double __attribute__((vector_size(32)));
using LanesU = double __attribute__((vector_size(32), aligned(8)));
#define VTR_LANES(p) (*reinterpret_cast<const LanesU*>(p))

VTR_CLONES double dot(const double* __restrict x, const double* __restrict a, int n)
{
    Lanes r0 = {}, r1 = {}, r2 = {}, r3 = {};
    int j = 0;
    for (; j + 16 <= n; j += 16) {
        r0 += VTR_LANES(x + j) * VTR_LANES(a + j);
        r1 += VTR_LANES(x + j + 4) * VTR_LANES(a + j + 4);
        r2 += VTR_LANES(x + j + 8) * VTR_LANES(a + j + 8);
        r3 += VTR_LANES(x + j + 12) * VTR_LANES(a + j + 12);
    }
    if (j + 8 <= n) {
        r0 += VTR_LANES(x + j) * VTR_LANES(a + j);
        r1 += VTR_LANES(x + j + 4) * VTR_LANES(a + j + 4);
        j += 8;
    }
    if (j + 4 <= n) {
        r2 += VTR_LANES(x + j) * VTR_LANES(a + j);
        j += 4;
    }
    const Lanes t = (r0 + r2) + (r1 + r3);
    double sum = (t[0] + t[2]) + (t[1] + t[3]);
    for (; j < n; ++j)
        sum += x[j] * a[j];
    return sum;
}

// The same over taps that read the same backwards, h[0 .. n/2) given: each tap multiplies the
// sum of the two samples it weighs.
VTR_CLONES double foldedDot(const double* __restrict x, const double* __restrict h, int n)
{
#define VTR_BACKWARDS(p) __builtin_shufflevector(VTR_LANES(p), VTR_LANES(p), 3, 2, 1, 0)
    const int half = n / 2;
    const double* back = x + n - 4; // x[n - 4 - j] .. x[n - 1 - j], reversed, pairs with x[j] ..
    Lanes r0 = {}, r1 = {};
    int j = 0;
    for (; j + 8 <= half; j += 8) {
        r0 += (VTR_LANES(x + j) + VTR_BACKWARDS(back - j)) * VTR_LANES(h + j);
        r1 += (VTR_LANES(x + j + 4) + VTR_BACKWARDS(back - j - 4)) * VTR_LANES(h + j + 4);
    }
    if (j + 4 <= half) {
        r0 += (VTR_LANES(x + j) + VTR_BACKWARDS(back - j)) * VTR_LANES(h + j);
        j += 4;
    }
    const Lanes t = r0 + r1;
    double sum = (t[0] + t[2]) + (t[1] + t[3]);
    for (; j < half; ++j)
        sum += (x[j] + x[n - 1 - j]) * h[j];
    if (n % 2)
        sum += x[half] * h[half];
    return sum;
#undef VTR_BACKWARDS
}

VTR_CLONES void dot2(const double* __restrict x, const double* __restrict a, const double* __restrict b, int n,
                     double& sa, double& sb)
{
    Lanes r0 = {}, r1 = {}, q0 = {}, q1 = {};
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        const Lanes x0 = VTR_LANES(x + j), x1 = VTR_LANES(x + j + 4);
        r0 += x0 * VTR_LANES(a + j);
        r1 += x1 * VTR_LANES(a + j + 4);
        q0 += x0 * VTR_LANES(b + j);
        q1 += x1 * VTR_LANES(b + j + 4);
    }
    if (j + 4 <= n) {
        const Lanes x0 = VTR_LANES(x + j);
        r0 += x0 * VTR_LANES(a + j);
        q0 += x0 * VTR_LANES(b + j);
        j += 4;
    }
    const Lanes t = r0 + r1, u = q0 + q1;
    sa = (t[0] + t[2]) + (t[1] + t[3]);
    sb = (u[0] + u[2]) + (u[1] + u[3]);
    for (; j < n; ++j) {
        sa += x[j] * a[j];
        sb += x[j] * b[j];
    }
}
#undef VTR_LANES

// Channel low-pass over interleaved I/Q floats: out[m] sums the 11 taps over the same component
// of the current sample and the 10 before it, in[20 + m - 2j]. Summed in tap order, as one
// sample at a time would.
VTR_CLONES void channelLowPass(const float* __restrict in, const float* __restrict h, float* __restrict out,
                               int count)
{
    for (int m = 0; m < count; ++m) {
        float v = 0.0f;
#pragma GCC unroll 11
        for (int j = 0; j < 11; ++j)
            v += h[j] * in[20 + m - 2 * j];
        out[m] = v;
    }
}

// Discriminator over filtered I/Q floats whose first pair is the previous block's last sample:
// the angle of each sample times the conjugate of the one before, times the gain.
VTR_CLONES void discriminate(const float* __restrict iq, int n, double gain, double* __restrict out)
{
    for (int k = 0; k < n; ++k) {
        const float pr = iq[2 * k], pi = iq[2 * k + 1];
        const float re = iq[2 * k + 2], im = iq[2 * k + 3];
        const float dr = re * pr + im * pi;
        const float di = im * pr - re * pi;
        out[k] = static_cast<double>(fastAtan2(di, dr)) * gain;
    }
}

} // namespace

// ---- pilot loop ------------------------------------------------------------------------------

PilotPll::PilotPll(double inputRate)
{
    const double u = 50.0 / inputRate;
    m_omegaLow = kTwoPi * (19000.0 - 50.0) / inputRate;
    m_omegaHigh = kTwoPi * (19000.0 + 50.0) / inputRate;
    m_centre = kTwoPi * 19000.0 / inputRate;
    const double r = std::exp(-kTwoPi * 1.146 * u);
    const double t = std::exp(-kTwoPi * 5.331 * u);
    m_g = 1.0 - r - t + r * t;
    m_a1 = -(r + t);
    m_a2 = r * t;
    m_k1 = 0.62 * kTwoPi * u;
    m_k2 = -m_k1 * std::exp(-kTwoPi * 0.1153 * u);
    m_lockThreshold = static_cast<int>(20.0 / u);
}

// The loop runs one sample after another, so its speed is the latency of one step. The phasor
// (sin theta, cos theta) and both arms are carried as pairs, and the next step's phasor and arm
// inputs as polynomials in the frequency offset d whose coefficients are ready before d is: one
// step waits only on a short polynomial, the division and an addition.
VTR_PLL_CLONES void PilotPll::process(const double* x, int n, double* reference)
{
    if (n <= 0)
        return;
    using Pair = double __attribute__((vector_size(16)));
    constexpr int kTerms = 6;
    const double g = m_g, a1 = m_a1, a2 = m_a2, k1 = m_k1, ratio = m_k2 / m_k1;
    // The quadrature arm runs scaled by k1, so that B / A is already the first step of the
    // frequency update.
    Pair arm1 = {m_A1, k1 * m_B1}, arm2 = {m_A2, k1 * m_B2};
    double theta = m_theta, previous = k1 * m_previousError, d = m_offset;
    double minimum = 1000.0;
    const Pair gain = {g, g * k1};
    const double centre = m_centre, low = m_omegaLow - centre, high = m_omegaHigh - centre;
    // cos and sin of centre + d as series in d (|d| <= 2 pi 50 Hz / rate; the next term is below
    // d^6 / 720).
    const double S0 = std::sin(centre), C0 = std::cos(centre);
    const double cosTerms[kTerms] = {C0, -S0, -C0 / 2.0, S0 / 6.0, C0 / 24.0, -S0 / 120.0};
    const double sinTerms[kTerms] = {S0, C0, -S0 / 2.0, -C0 / 6.0, S0 / 24.0, C0 / 120.0};
    const auto series = [](const Pair* w, double v, double v2, double v4) {
        return (w[0] + w[1] * v) + v2 * (w[2] + w[3] * v) + v4 * (w[4] + w[5] * v);
    };
    // The phasor starts again from theta itself every kAnchor samples, so its rounding never
    // builds up.
    constexpr int kAnchor = 1024;
    for (int from = 0; from < n; from += kAnchor) {
        const int to = std::min(n, from + kAnchor);
        // turn[i]: the next phasor is the sum of turn[i] d^i; at an anchor, the phasor itself.
        Pair turn[kTerms] = {{std::sin(theta), std::cos(theta)}};
        double advance = 0.0; // the offsets of this run; theta moves on once, after it
        for (int k = from; k < to; ++k) {
            // The arms' inputs are the phasor times g x, and g is small (6e-6 at 312500 Hz): the
            // terms past d^3 fall below the arms' last bit and are left out.
            const Pair gx = gain * x[k];
            const Pair pre = -a1 * arm1 - a2 * arm2;
            const double d2 = d * d, d4 = d2 * d2;
            const Pair arm = (gx * turn[0] + pre + gx * turn[1] * d) + d2 * (gx * turn[2] + gx * turn[3] * d); // A, B
            const Pair phasor = series(turn, d, d2, d4); // sin theta, cos theta
            reference[k] = 2.0 * phasor[0] * phasor[1];
            arm2 = arm1;
            arm1 = arm;
            const double A = arm[0], B = arm[1]; // B: k1 times the quadrature arm
            const double e = k1 * A > std::abs(B) ? B / A : (B > 0.0 ? k1 : -k1); // k1 times the error
            minimum = std::min(minimum, A);
            d = (d + ratio * previous) + e;
            if (__builtin_expect(!(d <= high && d >= low), 0)) // a branch: min and max would wait
                d = std::max(low, std::min(high, d));
            previous = e;
            advance += d;
            // (s, c) turned by centre + d: s cos + c sin, c cos - s sin.
            const Pair quarter = __builtin_shufflevector(phasor, phasor, 1, 0) * Pair{1.0, -1.0};
            for (int i = 0; i < kTerms; ++i)
                turn[i] = phasor * cosTerms[i] + quarter * sinTerms[i];
        }
        theta += (to - from) * centre + advance;
        theta -= kTwoPi * std::floor(theta / kTwoPi);
    }
    m_A1 = arm1[0];
    m_B1 = arm1[1] / k1;
    m_A2 = arm2[0];
    m_B2 = arm2[1] / k1;
    m_offset = d;
    m_theta = theta;
    m_previousError = previous / k1;
    m_blockMinimum = minimum;
    if (2.0 * minimum > m_lockLevel) {
        if (m_lockCounter < m_lockThreshold)
            m_lockCounter += n;
    } else {
        m_lockCounter = 0;
    }
}

// ---- fractional resampler --------------------------------------------------------------------

FractionalResampler::FractionalResampler(double inputRate, double outputRate, double audioBandwidth)
    : m_length(std::max(1, static_cast<int>(inputRate / 1000.0)))
    , m_ratio(inputRate / outputRate)
{
    const int N = m_length;
    const double x = audioBandwidth / inputRate;
    std::vector<double> h(static_cast<std::size_t>(N));
    double sum = 0.0;
    for (int j = 0; j < N; ++j) {
        const double i = double(-(N - 1) + 2 * j);
        h[static_cast<std::size_t>(j)] = sinc(i / (N + 1)) * sinc(i * x);
        sum += h[static_cast<std::size_t>(j)];
    }
    m_taps.assign(static_cast<std::size_t>(N + 2), 0.0);
    for (int j = 0; j < N; ++j)
        m_taps[static_cast<std::size_t>(j + 1)] = h[static_cast<std::size_t>(j)] / sum;
    // Output = sum over j = 0..N of x(i - j) q_j (and q_j+1): with the samples x(i - N) .. x(i)
    // in order, the taps run backwards.
    m_reversedA = vtr::dsp::makeAligned<double>(static_cast<std::size_t>(N + 1));
    m_reversedB = vtr::dsp::makeAligned<double>(static_cast<std::size_t>(N + 1));
    for (int t = 0; t <= N; ++t) {
        m_reversedA[static_cast<std::size_t>(t)] = m_taps[static_cast<std::size_t>(N - t)];
        m_reversedB[static_cast<std::size_t>(t)] = m_taps[static_cast<std::size_t>(N + 1 - t)];
    }
    // The window and the low-pass are even, so the taps read the same backwards and the last
    // one of the first list is the zero: whole positions can add sample pairs first.
    m_symmetric = true;
    for (int t = 0; t < N; ++t)
        m_symmetric = m_symmetric && m_reversedA[static_cast<std::size_t>(t)] == m_reversedA[static_cast<std::size_t>(N - 1 - t)];
    reserve(0);
}

void FractionalResampler::reserve(int n)
{
    const std::size_t size = static_cast<std::size_t>(m_length + n);
    if (m_buffer && size <= m_capacity)
        return;
    // Room for the history and the block, on a cache line like the taps.
    auto grown = vtr::dsp::makeAligned<double>(size);
    if (m_buffer)
        std::memcpy(grown.get(), m_buffer.get(), sizeof(double) * static_cast<std::size_t>(m_length));
    else
        std::fill_n(grown.get(), m_length, 0.0);
    m_buffer = std::move(grown);
    m_capacity = size;
}

void FractionalResampler::process(const double* x, int n, std::vector<double>& out)
{
    out.clear();
    if (n <= 0)
        return;
    const int N = m_length;
    reserve(n);
    double* buffer = m_buffer.get();
    std::memcpy(buffer + N, x, sizeof(double) * static_cast<std::size_t>(n));
    const double phase = m_phase;
    const int most = static_cast<int>(std::max(0.0, (n - phase) / m_ratio)) + 2;
    out.resize(static_cast<std::size_t>(most));
    int k = 0;
    for (;; ++k) {
        const double P = phase + k * m_ratio;
        const int i = static_cast<int>(P);
        if (i >= n || k >= most)
            break;
        const double e = P - i;
        // x(i - N) .. x(i) sit at buffer[i] .. buffer[i + N]. A whole position (every output
        // when the ratio is whole) needs only the first tap list.
        if (e == 0.0) {
            out[static_cast<std::size_t>(k)] = m_symmetric ? foldedDot(buffer + i, m_reversedA.get(), N)
                                                           : dot(buffer + i, m_reversedA.get(), N + 1);
            continue;
        }
        double sa, sb;
        dot2(buffer + i, m_reversedA.get(), m_reversedB.get(), N + 1, sa, sb);
        out[static_cast<std::size_t>(k)] = (1.0 - e) * sa + e * sb;
    }
    out.resize(static_cast<std::size_t>(k));
    m_phase = std::max(0.0, phase + k * m_ratio - n);
    std::memmove(buffer, buffer + n, sizeof(double) * static_cast<std::size_t>(N));
}

// ---- high-pass and de-emphasis ---------------------------------------------------------------

WfmHighPass::WfmHighPass(double rate)
{
    const double w = kTwoPi * 30.0 / rate;
    const std::complex<double> p = std::polar(1.0, 3.0 * kPi / 4.0);
    const std::complex<double> z = std::exp(w / p);
    a1 = -2.0 * z.real();
    a2 = std::norm(z);
    const double scale = (1.0 - a1 + a2) / 4.0;
    b0 = scale;
    b1 = -2.0 * scale;
    b2 = scale;
}

void WfmHighPass::process(double* x, int n)
{
    double x1 = m_x1, x2 = m_x2, y1 = m_y1, y2 = m_y2;
    for (int k = 0; k < n; ++k) {
        const double v = x[k];
        const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        x[k] = y;
    }
    m_x1 = x1;
    m_x2 = x2;
    m_y1 = y1;
    m_y2 = y2;
}

DeEmphasis::DeEmphasis(double rate, double microseconds)
    : m_tau(microseconds == 0.0 ? 1.0 : rate * microseconds * 1e-6)
    , m_a(std::exp(-1.0 / m_tau))
{
}

void DeEmphasis::process(double* x, int n)
{
    double y = m_y;
    const double a = m_a, b = 1.0 - m_a;
    for (int k = 0; k < n; ++k) {
        y = b * x[k] + a * y;
        x[k] = y;
    }
    m_y = y;
}

// ---- demodulator -----------------------------------------------------------------------------

DemodWFM::DemodWFM(double inputRate, double shift, double outputRate, bool stereoOn, double deemphasisUs,
                   double channelBandwidth, double deviation, double audioBandwidth)
    : stereo(stereoOn)
    , m_inputRate(inputRate)
    , m_gain(inputRate / (kTwoPi * deviation))
    , m_iq(10, Iq{0.0f, 0.0f})
    , m_pilot(inputRate)
    , m_monoResampler(inputRate, outputRate, audioBandwidth)
    , m_differenceResampler(inputRate, outputRate, audioBandwidth)
    , m_monoHighPass(outputRate)
    , m_differenceHighPass(outputRate)
    , m_monoDeEmphasis(outputRate, deemphasisUs)
    , m_differenceDeEmphasis(outputRate, deemphasisUs)
{
    // Input shifter: a whole number of 64ths of the rate (halves to even).
    const long s = std::lrint(-64.0 * shift / inputRate);
    m_shifting = (s % 64) != 0;
    for (int i = 0; i < 64; ++i) {
        const long m = ((i * s) % 64 + 64) % 64;
        m_table[static_cast<std::size_t>(i)] = {static_cast<float>(std::cos(kTwoPi * m / 64.0)),
                                                static_cast<float>(std::sin(kTwoPi * m / 64.0))};
    }
    // Channel low-pass: sinc windowed by a wide sinc, unit gain at DC.
    const double x = channelBandwidth / inputRate;
    std::array<double, 11> h;
    double sum = 0.0;
    for (int j = 0; j < 11; ++j) {
        const double i = double(-10 + 2 * j);
        h[static_cast<std::size_t>(j)] = sinc(i * x) * sinc(i / 12.0);
        sum += h[static_cast<std::size_t>(j)];
    }
    for (int j = 0; j < 11; ++j)
        m_lowPass[static_cast<std::size_t>(j)] = static_cast<float>(h[static_cast<std::size_t>(j)] / sum);
}

void DemodWFM::process(const Iq* input, int n, std::vector<double>& output)
{
    if (!input || n <= 0) {
        output.clear();
        return;
    }
    // Shifter into the work vector, after the last 10 inputs of the previous block.
    m_iq.resize(static_cast<std::size_t>(10 + n));
    Iq* iq = m_iq.data();
    if (m_shifting) {
        unsigned index = m_index;
        for (int k = 0; k < n; ++k) {
            const Iq a = input[k], b = m_table[index];
            iq[10 + k] = {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
            index = (index + 1) & 63u;
        }
        m_index = index;
    } else {
        std::memcpy(static_cast<void*>(iq + 10), input, sizeof(Iq) * static_cast<std::size_t>(n));
        m_index = (m_index + static_cast<unsigned>(n)) & 63u;
    }

    // Channel low-pass and discriminator, in single precision; the filtered block follows the
    // previous block's last filtered sample.
    m_filtered.resize(2 * static_cast<std::size_t>(n + 1));
    float* filtered = m_filtered.data();
    filtered[0] = m_previous.re;
    filtered[1] = m_previous.im;
    channelLowPass(reinterpret_cast<const float*>(iq), m_lowPass.data(), filtered + 2, 2 * n);
    m_discriminated.resize(static_cast<std::size_t>(n));
    double* disc = m_discriminated.data();
    discriminate(filtered, n, m_gain, disc);
    m_previous = {filtered[2 * n], filtered[2 * n + 1]};
    std::memmove(static_cast<void*>(iq), iq + n, sizeof(Iq) * 10);
    m_iq.resize(10);

    // Mono.
    m_monoResampler.process(disc, n, m_mono);
    m_monoHighPass.process(m_mono.data(), static_cast<int>(m_mono.size()));
    m_monoDeEmphasis.process(m_mono.data(), static_cast<int>(m_mono.size()));
    if (!stereo) {
        output.swap(m_mono);
        return;
    }

    // Difference on twice the pilot phase.
    m_difference.resize(static_cast<std::size_t>(n));
    double* diff = m_difference.data();
    m_pilot.process(disc, n, diff);
    pilotLocked = m_pilot.locked();
    for (int k = 0; k < n; ++k)
        diff[k] = 2.0 * diff[k] * disc[k];
    m_differenceResampler.process(diff, n, m_differenceOut);
    m_differenceHighPass.process(m_differenceOut.data(), static_cast<int>(m_differenceOut.size()));
    m_differenceDeEmphasis.process(m_differenceOut.data(), static_cast<int>(m_differenceOut.size()));

    const double* mono = m_mono.data();
    if (pilotLocked) {
        const std::size_t M = std::min(m_mono.size(), m_differenceOut.size());
        output.resize(2 * M);
        const double* d = m_differenceOut.data();
        for (std::size_t k = 0; k < M; ++k) {
            output[2 * k] = mono[k] + d[k];
            output[2 * k + 1] = mono[k] - d[k];
        }
    } else {
        output.resize(2 * m_mono.size());
        for (std::size_t k = 0; k < m_mono.size(); ++k)
            output[2 * k] = output[2 * k + 1] = mono[k];
    }
}
