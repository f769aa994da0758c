#pragma once

#include "FilterWindow.h"

#include "DspTypes.h"

#include <memory>
#include <vector>

// Polyphase taps shared by the two channels of one resampler: for each phase p the taps
// prototype[p + kL], k = 0..perPhase-1, stored newest-sample-first reversed (so a phase is one
// contiguous dot product with the history) and multiplied by L.
struct PolyphaseTaps
{
    int up = 1;
    int down = 1;
    int taps = 0;
    int perPhase = 0;
    std::vector<double> prototype;  // taps values, as designed
    std::vector<double> phases;     // up x perPhase values
};

// One real-valued stream through a rational resampler (up L, down M).
class ResamplerChannel
{
public:
    explicit ResamplerChannel(std::shared_ptr<const PolyphaseTaps> taps);

    ResamplerChannel(const ResamplerChannel&) = delete;
    ResamplerChannel& operator=(const ResamplerChannel&) = delete;

    // Set before each process().
    const double* input = nullptr;
    double* output = nullptr;
    int inputCount = 0;

    // Consumes inputCount samples from input, writes outputCount samples to output.
    void process();
    // Runs two channels of the same design and state in one walk (the real and the imaginary
    // part of one stream); the same as real.process() then imag->process().
    static void processPair(ResamplerChannel& real, ResamplerChannel* imag);
    int outputCount() const { return m_outputCount; }

    // Zeroes the whole history; the write position and the phase stay.
    void clearHistory();

    int up() const { return m_taps->up; }
    int down() const { return m_taps->down; }
    int taps() const { return m_taps->taps; }
    int ringSize() const { return m_ringSize; }
    int mask() const { return m_ringSize - 1; }
    int phase() const { return m_phase; }
    const std::vector<double>& prototype() const { return m_taps->prototype; }

private:
    std::shared_ptr<const PolyphaseTaps> m_taps;
    // Linear history: the newest sample sits at m_write - 1 and the perPhase samples before it
    // are contiguous; when the end is reached the last perPhase - 1 samples move to the front.
    std::vector<double> m_history;
    int m_ringSize = 0;
    int m_write = 0;
    int m_phase = 0;
    int m_outputCount = 0;
};

// Rational polyphase resampler of complex samples: two channels, one for the real part and one for
// the imaginary part. setRates refuses rates that are not finite, give less than 1 after scaling by
// 10, or need more than 4M taps (false, logged, the old set-up kept).
class AudioResampler
{
public:
    using Complex = vtr::dsp::Cplx64f;

    static constexpr int blockCapacity = 4096;
    static constexpr long long maxTaps = 1LL << 22;

    AudioResampler();

    bool setRates(double inputRate, double outputRate);
    // Resamples count samples into out and returns the number written: at most
    // ceil(count x L / M); any count is taken (in chunks).
    int process(const Complex* in, int count, Complex* out);
    // Clears both histories when the channels exist.
    void reset();

    double inputRate() const { return m_inputRate; }
    double outputRate() const { return m_outputRate; }
    bool hasChannels() const { return m_real != nullptr; }
    int up() const;
    int down() const;
    const ResamplerChannel* realChannel() const { return m_real.get(); }
    const ResamplerChannel* imagChannel() const { return m_imag.get(); }

    // L and M for two rates (both scaled by 10 and truncated, then reduced by the factors 2..10);
    // false when a rate gives less than 1 or is out of range.
    static bool reduce(double inputRate, double outputRate, int& up, int& down);
    static long long tapsFor(int up, int down) { return up > down ? 64LL * up : 8LL * up; }

private:
    double m_inputRate = 48000.0;
    double m_outputRate = 44100.0;
    std::unique_ptr<ResamplerChannel> m_real;
    std::unique_ptr<ResamplerChannel> m_imag;
    FilterWindow m_window;
    std::vector<double> m_realIn;
    std::vector<double> m_imagIn;
    std::vector<double> m_realOut;
    std::vector<double> m_imagOut;
};
