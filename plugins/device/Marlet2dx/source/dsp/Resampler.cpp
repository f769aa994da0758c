#include "Resampler.h"

#include "DspVector.h"
#include "Window.h"

#include <QDebug>
#include <QMutex>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VTR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VTR_CLONES
#endif

namespace {

constexpr double kPi = 3.141592653589793238462643383279;

// Polyphase kernel over a block. The history holds interleaved I/Q floats, each pair written at w
// and at w + ring, so the newest K pairs are always one contiguous run. Inputs are stored a batch
// at a time before the outputs are computed, so the vector loads never wait on the stores just
// made. Sixteen independent accumulator lanes keep the sums vectorisable without reassociation:
// even lanes gather I, odd lanes Q.
VTR_CLONES int runPolyphase(const Korvane::complex<double>* __restrict in, int n, Korvane::complex<double>* __restrict out,
                            float* __restrict history, int ring, int& writePos, int& phasePos,
                            const float* __restrict poly, int K, int L, int M)
{
    const int lanes = 2 * K; // a multiple of 16
    const int mask = ring - 1;
    const float gain = float(L);
    int w = writePos;
    int phase = phasePos;
    int count = 0;
    for (int done = 0; done < n;) {
        // A batch never overwrites the oldest pair a window of the same batch still reads.
        const int batch = std::min(n - done, ring - K);
        // Saturating conversion into the ring (wrapping at most once), then the mirror copy.
        auto* pairs = reinterpret_cast<vtr::dsp::Cplx32f*>(history);
        const int first = std::min(batch, ring - w);
        vtr::dsp::convert(in + done, pairs + w, first);
        std::memcpy(pairs + w + ring, pairs + w, sizeof(vtr::dsp::Cplx32f) * std::size_t(first));
        if (batch > first) {
            vtr::dsp::convert(in + done + first, pairs, batch - first);
            std::memcpy(pairs + ring, pairs, sizeof(vtr::dsp::Cplx32f) * std::size_t(batch - first));
        }
        for (int i = 0; i < batch; ++i) {
            const int newest = (w + i) & mask;
            const float* __restrict x = history + 2 * (newest + ring - K + 1);
            for (; phase < L; phase += M) {
                const float* __restrict c = poly + std::size_t(phase) * lanes;
                float acc[16] = {};
                for (int j = 0; j < lanes; j += 16)
                    for (int l = 0; l < 16; ++l)
                        acc[l] += c[j + l] * x[j + l];
                // Fold the lanes pairwise down to one I and one Q sum.
                for (int l = 0; l < 8; ++l)
                    acc[l] += acc[l + 8];
                for (int l = 0; l < 4; ++l)
                    acc[l] += acc[l + 4];
                out[count].re = double(gain * (acc[0] + acc[2]));
                out[count].im = double(gain * (acc[1] + acc[3]));
                ++count;
            }
            phase -= L;
        }
        w = (w + batch) & mask;
        done += batch;
    }
    writePos = w;
    phasePos = phase;
    return count;
}

int nextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

} // namespace

Resampler::Resampler() = default;
Resampler::~Resampler() = default;

void Resampler::release()
{
    m_L = m_M = m_taps = m_perPhase = m_historySize = m_ring = 0;
    m_write = m_phase = 0;
    m_h.clear();
    m_poly.reset();
    m_history.reset();
}

long long Resampler::maxOutput(int n, int L, int M)
{
    if (n <= 0 || L <= 0 || M <= 0)
        return 0;
    return (static_cast<long long>(n) * L + M - 1) / M;
}

int Resampler::maxOutput(int n) const
{
    return static_cast<int>(maxOutput(n, m_L, m_M));
}

long long Resampler::tapsPerPhase(int L, int M)
{
    if (L >= M)
        return L > M ? 64 : 8;
    const long long perBranch = (64LL * M + L - 1) / L;
    return (perBranch + 7) / 8 * 8;
}

double Resampler::cutoffFor(int L, int M)
{
    if (L < M)
        return 0.46;
    return std::max(0.0, std::min(0.49, (L - 0.03) * 0.5));
}

namespace {

// The prototype of L/M: K * L taps in natural order, summing to 1; empty when the window cannot
// be made.
std::vector<float> designPrototype(int L, int M, int K)
{
    const int N = K * L;
    // The prototype runs at L times the input rate; its cut-off is a fraction of the lower rate.
    const double cutoff = Resampler::cutoffFor(L, M) / std::max(L, M);
    std::vector<double> h(static_cast<std::size_t>(N));
    const double centre = (N - 1) / 2.0;
    for (int k = 0; k < N; ++k) {
        const double g = k - centre;
        if (std::abs(g) * 100000.0 <= std::min<double>(std::abs(k), centre))
            h[std::size_t(k)] = 2.0 * cutoff;
        else
            h[std::size_t(k)] = std::sin(2.0 * kPi * g * cutoff) / (kPi * g);
    }
    Window window;
    if (!window.init(Window::BLACKMAN_NUTTALL, N))
        return {};
    {
        QMutexLocker locker(&window.mutex());
        const double* w = window.real64();
        for (int k = 0; k < N; ++k)
            h[std::size_t(k)] *= w[k];
    }
    double sum = 0.0;
    for (double v : h)
        sum += v;
    std::vector<float> result(static_cast<std::size_t>(N));
    for (int k = 0; k < N; ++k)
        result[std::size_t(k)] = float(h[std::size_t(k)] / sum);
    return result;
}

// Every receiver and stream resamples at the same few ratios: each prototype is designed once
// and kept (the last few, none longer than 128 k taps: at most 4 MB).
std::vector<float> prototype(int L, int M, int K)
{
    struct Design
    {
        int L, M;
        std::vector<float> h;
    };
    constexpr std::size_t kept = 8;
    constexpr int longestKept = 1 << 17;
    static QMutex mutex;
    static std::vector<Design> designs;
    {
        QMutexLocker locker(&mutex);
        for (const Design& d : designs)
            if (d.L == L && d.M == M)
                return d.h;
    }
    std::vector<float> h = designPrototype(L, M, K);
    if (!h.empty() && K * L <= longestKept) {
        QMutexLocker locker(&mutex);
        if (designs.size() == kept)
            designs.erase(designs.begin());
        designs.push_back({L, M, h});
    }
    return h;
}

} // namespace

void Resampler::init(int L, int M)
{
    release();
    if (L < 1 || M < 1 || filterLengthFor(L, M) > kMaxTaps) {
        qDebug().noquote() << "Resampler::init(): error - filter coeff: " << static_cast<const void*>(nullptr);
        return;
    }
    const int K = int(tapsPerPhase(L, M));
    const int N = K * L;
    m_h = prototype(L, M, K);
    if (m_h.empty()) {
        qDebug().noquote() << "Resampler::init(): error - filter coeff: " << static_cast<const void*>(nullptr);
        return;
    }

    const int lanes = 2 * K;
    m_poly = vtr::dsp::makeAligned<float>(std::size_t(L) * lanes);
    for (int p = 0; p < L; ++p)
        for (int j = 0; j < K; ++j) {
            const float c = m_h[std::size_t(p + (K - 1 - j) * L)];
            m_poly[std::size_t(p) * lanes + 2 * j] = c;
            m_poly[std::size_t(p) * lanes + 2 * j + 1] = c;
        }
    m_ring = nextPowerOfTwo(std::max(K, 1024));
    m_history = vtr::dsp::makeAligned<float>(std::size_t(4) * m_ring);
    m_L = L;
    m_M = M;
    m_taps = N;
    m_perPhase = K;
    m_historySize = nextPowerOfTwo(std::max(N, 65536));
    clearHistory();
}

void Resampler::clearHistory()
{
    if (m_history)
        std::memset(m_history.get(), 0, sizeof(float) * 4 * std::size_t(m_ring));
}

void Resampler::process(const Korvane::complex<double>* in, Korvane::complex<double>* out, int n, int& outCount)
{
    outCount = 0;
    if (!in || !out || n <= 0 || m_taps <= 0)
        return;
    outCount = runPolyphase(in, n, out, m_history.get(), m_ring, m_write, m_phase, m_poly.get(), m_perPhase, m_L, m_M);
}
