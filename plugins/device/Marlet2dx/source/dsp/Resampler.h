#pragma once

#include "DspMemory.h"
#include "DspTypes.h"

#include <vector>

// Rational L/M resampler of complex samples with a windowed-sinc polyphase filter run in float.
// The I and Q parts share one design, one phase and one interleaved history, so both are filtered
// in the same pass; each phase's coefficients are stored contiguously (reversed, one per I and Q
// lane), so an output value is one straight multiply-add run over the newest N/L input samples.
class Resampler {
public:
    Resampler();
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Builds the channel state for interpolation L and decimation M (both >= 1): filter length
    // tapsPerPhase(L, M) * L, coefficients, zeroed history, phase 0.
    void init(int L, int M);
    // Frees the channel state; process then produces nothing.
    void release();
    bool hasChannels() const { return m_taps > 0; }

    // Resamples n input samples into out (room for maxOutput(n) samples); outCount gets the
    // number written. Phase and history carry over, so consecutive blocks join without a seam.
    void process(const Korvane::complex<double>* in, Korvane::complex<double>* out, int n, int& outCount);

    // Zeroes the history (phase kept).
    void clearHistory();

    // Taps per polyphase branch: 64 when interpolating, 8 when L == M. When decimating, the
    // filter must stop everything above the output's Nyquist frequency, so its length follows the
    // output rate: at least 64 taps per output-rate period (64 M / L per branch, rounded up to a
    // multiple of 8), e.g. 80 for 48000 -> 39062.5 Hz.
    static long long tapsPerPhase(int L, int M);
    // Cut-off as a fraction of the lower of the two rates: 0.49 when interpolating, 0.485 for
    // L == M, 0.46 when decimating (at least 43 dB down at the output's Nyquist frequency, within
    // 0.15 dB up to 85 % of it).
    static double cutoffFor(int L, int M);

    // Longest filter that is built.
    static constexpr long long kMaxTaps = 1LL << 22;
    static long long filterLengthFor(int L, int M) { return tapsPerPhase(L, M) * L; }

    // Largest output count of n inputs for the current L/M.
    int maxOutput(int n) const;
    static long long maxOutput(int n, int L, int M);

    int interpolation() const { return m_L; }
    int decimation() const { return m_M; }
    int filterLength() const { return m_taps; }
    int historySize() const { return m_historySize; }
    // The designed prototype h[0 .. filterLength()), in natural order (sums to 1).
    const std::vector<float>& coefficients() const { return m_h; }

    float inputRate = 0.0f;
    float outputRate = 0.0f;

private:
    int m_L = 0;
    int m_M = 0;
    int m_taps = 0;        // N = K * L
    int m_perPhase = 0;    // K = N / L
    int m_historySize = 0; // H: power of two >= max(N, 65536)
    int m_ring = 0;        // pairs kept by the working history (power of two >= K)
    int m_write = 0;
    int m_phase = 0;
    std::vector<float> m_h;
    vtr::dsp::AlignedPtr<float> m_poly;    // [L][2K]: phase p, lane j -> h[p + (K-1-j/2) L]
    vtr::dsp::AlignedPtr<float> m_history; // 2 * m_ring pairs, every sample written twice
};
