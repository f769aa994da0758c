#include "DemodWFM.h"

#include "FastAtan.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VTR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VTR_CLONES
#endif

namespace {

constexpr double kPi = 3.141592653589793238462643383279;
constexpr double kTwoPi = 2.0 * kPi;

double sinc(double t)
{
    return t == 0.0 ? 1.0 : std::sin(kPi * t) / (kPi * t);
}

// Two dot products of one run of samples with two tap lists.
VTR_CLONES void dot2(const double* __restrict x, const double* __restrict a, const double* __restrict b, int n,
                     double& sa, double& sb)
{
    double ra = 0.0, rb = 0.0;
#pragma omp simd reduction(+ : ra, rb)
    for (int j = 0; j < n; ++j) {
        ra += x[j] * a[j];
        rb += x[j] * b[j];
    }
    sa = ra;
    sb = rb;
}

} // namespace

// ---- pilot loop ------------------------------------------------------------------------------

PilotPll::PilotPll(double inputRate)
{
    const double u = 50.0 / inputRate;
    m_omegaLow = kTwoPi * (19000.0 - 50.0) / inputRate;
    m_omegaHigh = kTwoPi * (19000.0 + 50.0) / inputRate;
    m_omega = kTwoPi * 19000.0 / inputRate;
    const double r = std::exp(-kTwoPi * 1.146 * u);
    const double t = std::exp(-kTwoPi * 5.331 * u);
    m_g = 1.0 - r - t + r * t;
    m_a1 = -(r + t);
    m_a2 = r * t;
    m_k1 = 0.62 * kTwoPi * u;
    m_k2 = -m_k1 * std::exp(-kTwoPi * 0.1153 * u);
    m_lockThreshold = static_cast<int>(20.0 / u);
}

void PilotPll::process(const double* x, int n, double* reference)
{
    if (n <= 0)
        return;
    double A1 = m_A1, A2 = m_A2, B1 = m_B1, B2 = m_B2;
    double omega = m_omega, theta = m_theta, previous = m_previousError;
    double minimum = 1000.0;
    const double g = m_g, a1 = m_a1, a2 = m_a2, k1 = m_k1, k2 = m_k2;
    for (int k = 0; k < n; ++k) {
        const double s = std::sin(theta), c = std::cos(theta);
        reference[k] = 2.0 * s * c;
        const double A = g * x[k] * s - a1 * A1 - a2 * A2;
        const double B = g * x[k] * c - a1 * B1 - a2 * B2;
        A2 = A1;
        A1 = A;
        B2 = B1;
        B1 = B;
        const double e = A > std::abs(B) ? B / A : (B > 0.0 ? 1.0 : -1.0);
        minimum = std::min(minimum, A);
        omega = std::max(m_omegaLow, std::min(m_omegaHigh, omega + k1 * e + k2 * previous));
        previous = e;
        theta += omega;
        if (theta > kTwoPi)
            theta -= kTwoPi;
    }
    m_A1 = A1;
    m_A2 = A2;
    m_B1 = B1;
    m_B2 = B2;
    m_omega = omega;
    m_theta = theta;
    m_previousError = previous;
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
    m_reversedA.resize(static_cast<std::size_t>(N + 1));
    m_reversedB.resize(static_cast<std::size_t>(N + 1));
    for (int t = 0; t <= N; ++t) {
        m_reversedA[static_cast<std::size_t>(t)] = m_taps[static_cast<std::size_t>(N - t)];
        m_reversedB[static_cast<std::size_t>(t)] = m_taps[static_cast<std::size_t>(N + 1 - t)];
    }
    m_buffer.assign(static_cast<std::size_t>(N), 0.0);
}

void FractionalResampler::process(const double* x, int n, std::vector<double>& out)
{
    out.clear();
    if (n <= 0)
        return;
    const int N = m_length;
    m_buffer.resize(static_cast<std::size_t>(N + n));
    double* buffer = m_buffer.data();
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
        double sa, sb;
        // x(i - N) .. x(i) sit at buffer[i] .. buffer[i + N].
        dot2(buffer + i, m_reversedA.data(), m_reversedB.data(), N + 1, sa, sb);
        out[static_cast<std::size_t>(k)] = (1.0 - e) * sa + e * sb;
    }
    out.resize(static_cast<std::size_t>(k));
    m_phase = std::max(0.0, phase + k * m_ratio - n);
    std::memmove(buffer, buffer + n, sizeof(double) * static_cast<std::size_t>(N));
    m_buffer.resize(static_cast<std::size_t>(N));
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

    // Channel low-pass and discriminator, in single precision.
    m_discriminated.resize(static_cast<std::size_t>(n));
    double* disc = m_discriminated.data();
    const float* h = m_lowPass.data();
    Iq p = m_previous;
    for (int k = 0; k < n; ++k) {
        const Iq* at = iq + 10 + k; // current sample; the 10 before it precede it
        float re = 0.0f, im = 0.0f;
        for (int j = 0; j < 11; ++j) {
            re += h[j] * at[-j].re;
            im += h[j] * at[-j].im;
        }
        const float dr = re * p.re + im * p.im;
        const float di = im * p.re - re * p.im;
        disc[k] = static_cast<double>(fastAtan2(di, dr)) * m_gain;
        p = {re, im};
    }
    m_previous = p;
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
