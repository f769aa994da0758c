#pragma once

#include "FilterWindow.h"

#include "DspTypes.h"

#include <memory>
#include <vector>

// Polyphase taps of one ratio: for each phase p the taps prototype[p + kL], k = 0..perPhase-1,
// stored oldest-sample-first (so a phase is one contiguous dot product with the history) and
// multiplied by L. One design per ratio is shared by every resampler that uses it.
struct PolyphaseTaps
{
    int up = 1;
    int down = 1;
    int taps = 0;
    int perPhase = 0;
    std::vector<double> prototype;  // taps values, as designed
    std::vector<double> phases;     // up x perPhase values
};

// One complex stream through a rational resampler (up L, down M): the real and the imaginary
// parts have a history each and share the walk, so every coefficient is loaded once for both.
class ResamplerChannel
{
public:
    using Complex = vtr::dsp::Cplx64f;

    explicit ResamplerChannel(std::shared_ptr<const PolyphaseTaps> taps);

    ResamplerChannel(const ResamplerChannel&) = delete;
    ResamplerChannel& operator=(const ResamplerChannel&) = delete;

    // Consumes count samples (at most ringSize() at once) and returns the outputs
    // written to out: at most ceil(count L / M).
    int process(const Complex* in, int count, Complex* out);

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
    // Linear histories, the real parts then the imaginary ones, m_length each: the newest sample
    // sits at m_write - 1 and the perPhase samples before it are contiguous; when a block does not
    // fit the last perPhase - 1 samples move to the front.
    std::vector<double> m_history;
    int m_length = 0;
    int m_ringSize = 0;
    int m_write = 0;
    // Phase at the next input sample, 0 .. L + M - 1 (at L and above that sample gives no output).
    int m_phase = 0;
};

// Rational polyphase resampler of complex samples. setRates refuses rates that are not finite, give
// less than 1 after scaling by 10, or need more than 4M taps (false, logged, the old set-up kept).
// Resamplers of one ratio share its taps (the longest run to 49152 values); each has its history.
class AudioResampler
{
public:
    using Complex = vtr::dsp::Cplx64f;

    // Inputs taken into the history at once: process() takes any count in chunks of this.
    static constexpr int historyBlock = 1024;
    static constexpr long long maxTaps = 1LL << 22;

    AudioResampler();

    bool setRates(double inputRate, double outputRate);
    // Resamples count samples into out and returns the number written: at most
    // ceil(count x L / M); any count is taken (in chunks).
    int process(const Complex* in, int count, Complex* out);
    // Clears the history when the channel exists.
    void reset();

    double inputRate() const { return m_inputRate; }
    double outputRate() const { return m_outputRate; }
    bool hasChannels() const { return m_channel != nullptr; }
    int up() const;
    int down() const;
    // The real and the imaginary part go through one channel.
    const ResamplerChannel* realChannel() const { return m_channel.get(); }
    const ResamplerChannel* imagChannel() const { return m_channel.get(); }

    // L and M for two rates (both scaled by 10 and truncated, then reduced by the factors 2..10);
    // false when a rate gives less than 1 or is out of range.
    static bool reduce(double inputRate, double outputRate, int& up, int& down);
    static long long tapsFor(int up, int down) { return up > down ? 64LL * up : 8LL * up; }

private:
    double m_inputRate = 48000.0;
    double m_outputRate = 44100.0;
    std::unique_ptr<ResamplerChannel> m_channel;
};
