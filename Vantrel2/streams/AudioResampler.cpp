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

// Machines with AVX2 get a build of the walks with 256-bit vectors; others the default one.
// Not under ThreadSanitizer: the clones' resolver runs before its runtime is up.
#if !defined(__SANITIZE_THREAD__)
#define VTR_RESAMPLER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VTR_RESAMPLER_CLONES
#endif

typedef double V4 __attribute__((vector_size(32)));

// Two dot products of one coefficient row with two histories (the real and the imaginary part):
// every coefficient is loaded once for both. (Vectors are loaded in place, never passed to or
// returned from a function, so the two builds share one calling convention.)
template <int K>
inline void dot2(const double* c, const double* a, const double* b, double& ya, double& yb, int n)
{
    if constexpr (K > 0)
        n = K;
    V4 sa0 = {0, 0, 0, 0}, sa1 = {0, 0, 0, 0}, sb0 = {0, 0, 0, 0}, sb1 = {0, 0, 0, 0};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        V4 c0, c1, a0, a1, b0, b1;
        std::memcpy(&c0, c + i, sizeof c0);
        std::memcpy(&c1, c + i + 4, sizeof c1);
        std::memcpy(&a0, a + i, sizeof a0);
        std::memcpy(&a1, a + i + 4, sizeof a1);
        std::memcpy(&b0, b + i, sizeof b0);
        std::memcpy(&b1, b + i + 4, sizeof b1);
        sa0 += c0 * a0;
        sa1 += c1 * a1;
        sb0 += c0 * b0;
        sb1 += c1 * b1;
    }
    sa0 += sa1;
    sb0 += sb1;
    double ra = (sa0[0] + sa0[1]) + (sa0[2] + sa0[3]);
    double rb = (sb0[0] + sb0[1]) + (sb0[2] + sb0[3]);
    for (; i < n; ++i) {
        ra += c[i] * a[i];
        rb += c[i] * b[i];
    }
    ya = ra;
    yb = rb;
}

struct Walk
{
    const double* phases;
    int up, down, perPhase;
    const double* inA;
    const double* inB;
    int count;
    double* histA;
    double* histB;
    int end;
    double* outA;
    double* outB;
};

// Both channels through one walk: they share taps, phase and write position. Returns the outputs
// written; write and phase are updated.
template <int K>
inline int walkPair(const Walk& w, int& write, int& phase)
{
    const int k = K > 0 ? K : w.perPhase;
    int produced = 0;
    int p = phase;
    int at = write;
    for (int n = 0; n < w.count; ++n) {
        if (at == w.end) {
            std::memmove(w.histA, w.histA + w.end - (k - 1), std::size_t(k - 1) * sizeof(double));
            std::memmove(w.histB, w.histB + w.end - (k - 1), std::size_t(k - 1) * sizeof(double));
            at = k - 1;
        }
        w.histA[at] = w.inA[n];
        w.histB[at] = w.inB[n];
        ++at;
        const double* a = w.histA + at - k;
        const double* b = w.histB + at - k;
        while (p < w.up) {
            dot2<K>(w.phases + std::size_t(p) * std::size_t(k), a, b, w.outA[produced], w.outB[produced], k);
            ++produced;
            p += w.down;
        }
        p -= w.up;
    }
    phase = p;
    write = at;
    return produced;
}

VTR_RESAMPLER_CLONES int walkPair64(const Walk& w, int& write, int& phase)
{
    return walkPair<64>(w, write, phase);
}

VTR_RESAMPLER_CLONES int walkPair8(const Walk& w, int& write, int& phase)
{
    return walkPair<8>(w, write, phase);
}

VTR_RESAMPLER_CLONES int walkPairAny(const Walk& w, int& write, int& phase)
{
    return walkPair<0>(w, write, phase);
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
    processPair(*this, nullptr);
}

void ResamplerChannel::processPair(ResamplerChannel& real, ResamplerChannel* imag)
{
    const PolyphaseTaps& t = *real.m_taps;
    // A channel on its own is walked as both parts of the pair: the same history, input and
    // output, so both results are the same value in the same slot.
    ResamplerChannel& second = imag ? *imag : real;
    const Walk w{t.phases.data(),      t.up,        t.down,
                 t.perPhase,           real.input,  second.input,
                 real.inputCount,      real.m_history.data(), second.m_history.data(),
                 int(real.m_history.size()), real.output, second.output};
    int write = real.m_write;
    int phase = real.m_phase;
    const int produced = t.perPhase == 64 ? walkPair64(w, write, phase)
                         : t.perPhase == 8 ? walkPair8(w, write, phase)
                                           : walkPairAny(w, write, phase);
    for (ResamplerChannel* channel : {&real, &second}) {
        channel->m_write = write;
        channel->m_phase = phase;
        channel->m_outputCount = produced;
    }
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
        ResamplerChannel::processPair(*m_real, m_imag.get());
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
