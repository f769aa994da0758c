#include "AudioResampler.h"

#include "DspVector.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int minRing = 131072;

int ringSizeFor(int taps)
{
    int n = 1;
    while (n < std::max(taps, minRing))
        n <<= 1;
    return n;
}

std::shared_ptr<PolyphaseTaps> designTaps(int L, int M, FilterWindow& window)
{
    auto t = std::make_shared<PolyphaseTaps>();
    t->up = L;
    t->down = M;
    t->taps = int(AudioResampler::tapsFor(L, M));
    t->perPhase = (t->taps + L - 1) / L;
    const int taps = t->taps;
    t->prototype.resize(std::size_t(taps));

    // Cut-off and its share per branch in single precision.
    const float fc = std::max(0.0f, std::min(0.49f, (float(L) - 0.03f) * 0.5f));
    const float fcPerL = fc / float(L);
    const double e = double(taps - 1) / 2.0;
    for (int i = 0; i < taps; ++i) {
        const double x = double(i) - e;
        t->prototype[std::size_t(i)] =
            x == 0.0 ? 2.0 * double(fcPerL) : std::sin(2.0 * M_PI * x * double(fcPerL)) / (M_PI * x);
    }
    float sumAbs = 0.0f;
    for (double v : t->prototype)
        sumAbs += float(std::fabs(v));
    const float reciprocal = 1.0f / sumAbs;
    for (double& v : t->prototype)
        v *= double(reciprocal);
    window.setLength(unsigned(taps));
    if (window.length() == unsigned(taps))
        window.apply(t->prototype.data());

    // Phase p, slot j (oldest first) takes prototype[p + (perPhase - 1 - j) L] times L.
    const int K = t->perPhase;
    t->phases.assign(std::size_t(L) * std::size_t(K), 0.0);
    for (int p = 0; p < L; ++p) {
        for (int k = 0; k < K; ++k) {
            const long long tap = p + (long long)k * L;
            if (tap < taps)
                t->phases[std::size_t(p) * K + std::size_t(K - 1 - k)] =
                    double(L) * t->prototype[std::size_t(tap)];
        }
    }
    return t;
}

inline double dot(const double* a, const double* b, int n)
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

} // namespace

ResamplerChannel::ResamplerChannel(std::shared_ptr<const PolyphaseTaps> taps)
    : m_taps(std::move(taps))
    , m_ringSize(ringSizeFor(m_taps->taps))
{
    // The first perPhase - 1 slots hold the samples before the first one: silence.
    m_history.assign(std::size_t(m_ringSize) + std::size_t(m_taps->perPhase), 0.0);
    m_write = m_taps->perPhase - 1;
}

void ResamplerChannel::process()
{
    m_outputCount = 0;
    const PolyphaseTaps& t = *m_taps;
    const int L = t.up;
    const int M = t.down;
    const int K = t.perPhase;
    const double* phases = t.phases.data();
    double* history = m_history.data();
    const int end = int(m_history.size());
    int phase = m_phase;
    int write = m_write;
    int produced = 0;
    for (int n = 0; n < inputCount; ++n) {
        if (write == end) {
            std::memmove(history, history + end - (K - 1), std::size_t(K - 1) * sizeof(double));
            write = K - 1;
        }
        history[write++] = input[n];
        const double* window = history + write - K;
        while (phase < L) {
            output[produced++] = dot(phases + std::size_t(phase) * K, window, K);
            phase += M;
        }
        phase -= L;
    }
    m_phase = phase;
    m_write = write;
    m_outputCount = produced;
}

void ResamplerChannel::clearHistory()
{
    std::fill(m_history.begin(), m_history.end(), 0.0);
}

AudioResampler::AudioResampler()
    : m_realIn(blockCapacity)
    , m_imagIn(blockCapacity)
    , m_realOut(blockCapacity)
    , m_imagOut(blockCapacity)
{
}

bool AudioResampler::reduce(double inputRate, double outputRate, int& up, int& down)
{
    const double c10 = inputRate * 10.0;
    const double d10 = outputRate * 10.0;
    if (!(std::isfinite(c10) && std::isfinite(d10) && c10 >= 1.0 && d10 >= 1.0 && c10 < 2147483647.0
          && d10 < 2147483647.0))
        return false;
    int c = int(c10);
    int d = int(d10);
    for (bool reduced = true; reduced;) {
        reduced = false;
        for (int i = 2; i <= 10; ++i) {
            if (c % i == 0 && d % i == 0) {
                c /= i;
                d /= i;
                reduced = true;
                break;
            }
        }
    }
    up = d;
    down = c;
    return true;
}

bool AudioResampler::setRates(double inputRate, double outputRate)
{
    int L = 0;
    int M = 0;
    if (!reduce(inputRate, outputRate, L, M)) {
        spdlog::warn("AudioResampler: rates {} -> {} refused", inputRate, outputRate);
        return false;
    }
    if (tapsFor(L, M) > maxTaps) {
        spdlog::warn("AudioResampler: rates {} -> {} need a filter longer than {} taps", inputRate,
                     outputRate, maxTaps);
        return false;
    }
    m_inputRate = inputRate;
    m_outputRate = outputRate;
    m_real.reset();
    m_imag.reset();
    std::shared_ptr<const PolyphaseTaps> taps = designTaps(L, M, m_window);
    // One input sample may give up to ceil(L / M) outputs: the output arrays hold at least that.
    const std::size_t outCapacity =
        std::max<std::size_t>(blockCapacity, std::size_t((L + M - 1) / M) + 1);
    m_realOut.resize(outCapacity);
    m_imagOut.resize(outCapacity);
    m_real = std::make_unique<ResamplerChannel>(taps);
    m_imag = std::make_unique<ResamplerChannel>(taps);
    return true;
}

int AudioResampler::up() const
{
    return m_real ? m_real->up() : 0;
}

int AudioResampler::down() const
{
    return m_real ? m_real->down() : 0;
}

int AudioResampler::process(const Complex* in, int count, Complex* out)
{
    if (!m_real || !in || !out || count <= 0)
        return 0;
    const long long L = m_real->up();
    const long long M = m_real->down();
    const long long outCapacity = (long long)m_realOut.size();
    // A chunk of c inputs gives at most ceil(c L / M) outputs.
    const int chunk = int(std::max(1LL, std::min<long long>(blockCapacity, outCapacity * M / L)));
    int written = 0;
    for (int done = 0; done < count;) {
        const int c = std::min(chunk, count - done);
        vtr::dsp::split(in + done, m_realIn.data(), m_imagIn.data(), c);
        m_real->input = m_realIn.data();
        m_real->output = m_realOut.data();
        m_real->inputCount = c;
        m_imag->input = m_imagIn.data();
        m_imag->output = m_imagOut.data();
        m_imag->inputCount = c;
        m_real->process();
        m_imag->process();
        const int produced = m_real->outputCount();
        if (produced > 0)
            vtr::dsp::join(m_realOut.data(), m_imagOut.data(), out + written, produced);
        written += produced;
        done += c;
    }
    return written;
}

void AudioResampler::reset()
{
    if (m_real && m_imag) {
        m_real->clearHistory();
        m_imag->clearHistory();
    }
}
