#include "AudioResampler.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace {

// The history slides back when a chunk would run past its end, so it needs the filter's span and
// a chunk; twice that keeps the slides rare.
int ringSizeFor(int perPhase)
{
    int n = 1;
    while (n < 2 * (AudioResampler::historyBlock + perPhase))
        n <<= 1;
    return n;
}

std::shared_ptr<const PolyphaseTaps> designTaps(int L, int M)
{
    FilterWindow window;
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
                t->phases[std::size_t(p) * K + std::size_t(K - 1 - k)] = double(L) * t->prototype[std::size_t(tap)];
        }
    }
    return t;
}

// The design of each ratio in use, kept while a resampler holds it.
std::shared_ptr<const PolyphaseTaps> sharedTaps(int L, int M)
{
    static std::mutex lock;
    static std::map<std::pair<int, int>, std::weak_ptr<const PolyphaseTaps>> designs;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (std::shared_ptr<const PolyphaseTaps> taps = designs[{L, M}].lock())
            return taps;
    }
    // Designed outside the lock (tens of thousands of sines for the longest); of two designs made
    // at once the first one stored is kept.
    std::shared_ptr<const PolyphaseTaps> made = designTaps(L, M);
    std::lock_guard<std::mutex> guard(lock);
    for (auto it = designs.begin(); it != designs.end();)
        it = it->second.expired() && it->first != std::make_pair(L, M) ? designs.erase(it) : std::next(it);
    std::weak_ptr<const PolyphaseTaps>& slot = designs[{L, M}];
    if (std::shared_ptr<const PolyphaseTaps> taps = slot.lock())
        return taps;
    slot = made;
    return made;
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
inline void dot2(const double* c, const double* a, const double* b, double* out, int n)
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
    out[0] = ra;
    out[1] = rb;
}

struct Walk
{
    const double* phases;
    int up, down, perPhase;
    // The perPhase - 1 samples before the block's first, then the block: real and imaginary parts.
    const double* real;
    const double* imag;
    int count;
    double* out;
};

// The outputs of one block, output by output: each one is the dot product of its phase with the
// samples up to its input; from one output to the next the phase grows by M, and every L of it
// moves one input on. 'phase' is the phase at the block's first input and becomes the one at the
// next block's first input.
template <int K>
inline int walkBlock(const Walk& w, int& phase)
{
    const int k = K > 0 ? K : w.perPhase;
    const int L = w.up;
    const int inputStep = w.down / L;
    const int phaseStep = w.down % L;
    int p = phase;
    int at = 0;
    while (p >= L) {
        p -= L;
        ++at;
    }
    int produced = 0;
    while (at < w.count) {
        dot2<K>(w.phases + std::size_t(p) * std::size_t(k), w.real + at, w.imag + at, w.out + 2 * std::size_t(produced), k);
        ++produced;
        p += phaseStep;
        at += inputStep;
        const bool carry = p >= L;
        p -= carry ? L : 0;
        at += carry ? 1 : 0;
    }
    phase = p + (at - w.count) * L;
    return produced;
}

VTR_RESAMPLER_CLONES int walkBlock64(const Walk& w, int& phase)
{
    return walkBlock<64>(w, phase);
}

VTR_RESAMPLER_CLONES int walkBlock8(const Walk& w, int& phase)
{
    return walkBlock<8>(w, phase);
}

VTR_RESAMPLER_CLONES int walkBlockAny(const Walk& w, int& phase)
{
    return walkBlock<0>(w, phase);
}

} // namespace

ResamplerChannel::ResamplerChannel(std::shared_ptr<const PolyphaseTaps> taps)
    : m_taps(std::move(taps))
    , m_ringSize(ringSizeFor(m_taps->perPhase))
{
    // The first perPhase - 1 slots hold the samples before the first one: silence.
    m_length = m_ringSize + m_taps->perPhase;
    m_history.assign(2 * std::size_t(m_length), 0.0);
    m_write = m_taps->perPhase - 1;
}

int ResamplerChannel::process(const Complex* in, int count, Complex* out)
{
    const PolyphaseTaps& t = *m_taps;
    const int k = t.perPhase;
    double* real = m_history.data();
    double* imag = real + m_length;
    if (m_write + count > m_length) {
        std::memmove(real, real + m_write - (k - 1), std::size_t(k - 1) * sizeof(double));
        std::memmove(imag, imag + m_write - (k - 1), std::size_t(k - 1) * sizeof(double));
        m_write = k - 1;
    }
    for (int i = 0; i < count; ++i) {
        real[m_write + i] = in[i].re;
        imag[m_write + i] = in[i].im;
    }
    const Walk w{t.phases.data(), t.up, t.down, k, real + m_write - (k - 1), imag + m_write - (k - 1), count,
                 reinterpret_cast<double*>(out)};
    m_write += count;
    return k == 64 ? walkBlock64(w, m_phase) : k == 8 ? walkBlock8(w, m_phase) : walkBlockAny(w, m_phase);
}

void ResamplerChannel::clearHistory()
{
    std::fill(m_history.begin(), m_history.end(), 0.0);
}

AudioResampler::AudioResampler() = default;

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
    m_channel.reset();
    m_channel = std::make_unique<ResamplerChannel>(sharedTaps(L, M));
    return true;
}

int AudioResampler::up() const
{
    return m_channel ? m_channel->up() : 0;
}

int AudioResampler::down() const
{
    return m_channel ? m_channel->down() : 0;
}

int AudioResampler::process(const Complex* in, int count, Complex* out)
{
    if (!m_channel || !in || !out || count <= 0)
        return 0;
    int written = 0;
    for (int done = 0; done < count;) {
        const int c = std::min(historyBlock, count - done);
        written += m_channel->process(in + done, c, out + written);
        done += c;
    }
    return written;
}

void AudioResampler::reset()
{
    if (m_channel)
        m_channel->clearHistory();
}
