#pragma once

#include "DspMemory.h"
#include "DspTypes.h"

#include <array>
#include <vector>

// Stereo pilot tracker of the wide-FM demodulator: a Costas-style loop on the 19 kHz pilot whose
// in-phase arm also measures the pilot level. Angles and frequencies in radians per input sample.
class PilotPll {
public:
    explicit PilotPll(double inputRate);

    // Runs over the discriminator output and writes sin 2 theta for every sample into 'reference'.
    void process(const double* x, int n, double* reference);

    bool locked() const { return m_lockCounter >= m_lockThreshold; }
    int lockCounter() const { return m_lockCounter; }
    int lockThreshold() const { return m_lockThreshold; }
    double frequency() const { return m_centre + m_offset; }
    double phase() const { return m_theta; }
    double g() const { return m_g; }
    double a1() const { return m_a1; }
    double a2() const { return m_a2; }
    double k1() const { return m_k1; }
    double k2() const { return m_k2; }

private:
    double m_omegaLow;
    double m_omegaHigh;
    double m_g, m_a1, m_a2;
    double m_A1 = 0.0, m_A2 = 0.0, m_B1 = 0.0, m_B2 = 0.0;
    double m_k1, m_k2;
    double m_previousError = 0.0;
    double m_centre;       // 19 kHz
    double m_offset = 0.0; // the frequency less the centre
    double m_theta = 0.0;
    double m_lockLevel = 0.04;
    double m_blockMinimum = 0.0;
    int m_lockThreshold;
    int m_lockCounter = 0;
};

// Rate conversion by an arbitrary ratio: a windowed-sinc low-pass whose taps are interpolated
// linearly by the fraction of each output position. Continuous across blocks.
class FractionalResampler {
public:
    FractionalResampler(double inputRate, double outputRate, double audioBandwidth);

    // Replaces 'out' with the outputs whose positions fall inside this block.
    void process(const double* x, int n, std::vector<double>& out);

    int length() const { return m_length; }
    double ratio() const { return m_ratio; }
    double phase() const { return m_phase; }
    const std::vector<double>& taps() const { return m_taps; }

private:
    // Grows the buffer to hold the history and a block of n.
    void reserve(int n);

    int m_length;  // N
    double m_ratio;
    double m_phase = 0.0;
    std::vector<double> m_taps;                 // q0 .. qN+1
    vtr::dsp::AlignedPtr<double> m_reversedA;   // qN .. q0
    vtr::dsp::AlignedPtr<double> m_reversedB;   // qN+1 .. q1
    vtr::dsp::AlignedPtr<double> m_buffer;      // history (N) followed by the block
    std::size_t m_capacity = 0;
    bool m_symmetric = false; // qN .. q1 read the same backwards
};

// Second-order high-pass at 30 Hz (Butterworth), unity gain at half the rate.
class WfmHighPass {
public:
    explicit WfmHighPass(double rate);
    void process(double* x, int n);

    double b0, b1, b2, a1, a2;

private:
    double m_x1 = 0.0, m_x2 = 0.0, m_y1 = 0.0, m_y2 = 0.0;
};

// One-pole de-emphasis with a time constant of tau output samples.
class DeEmphasis {
public:
    DeEmphasis(double rate, double microseconds);
    void process(double* x, int n);

    double tau() const { return m_tau; }

private:
    double m_tau;
    double m_a;
    double m_y = 0.0;
};

// Wide-band FM demodulator with stereo decoding: input shift, channel low-pass, discriminator,
// mono path, pilot loop, difference path on twice the pilot phase, rate conversion, 30 Hz
// high-pass and de-emphasis. Replaced as a whole when any construction value changes.
class DemodWFM {
public:
    using Iq = Korvane::complex<float>;

    DemodWFM(double inputRate, double shift, double outputRate, bool stereo, double deemphasisUs,
             double channelBandwidth, double deviation, double audioBandwidth);
    DemodWFM(const DemodWFM&) = delete;
    DemodWFM& operator=(const DemodWFM&) = delete;

    // Public: the owner reads both after each block and may write 'stereo' between blocks.
    bool stereo;
    bool pilotLocked = false;

    // One block at the input rate; 'output' is overwritten with mono samples (stereo off) or
    // left/right pairs (stereo on) at the output rate. An empty block changes nothing.
    void process(const Iq* input, int n, std::vector<double>& output);
    void process(const std::vector<Iq>& input, std::vector<double>& output)
    {
        process(input.data(), static_cast<int>(input.size()), output);
    }

    double inputRate() const { return m_inputRate; }
    double discriminatorGain() const { return m_gain; }
    const std::array<float, 11>& channelTaps() const { return m_lowPass; }
    const std::array<Iq, 64>& shifterTable() const { return m_table; }
    const PilotPll& pilot() const { return m_pilot; }
    const FractionalResampler& monoResampler() const { return m_monoResampler; }
    const WfmHighPass& monoHighPass() const { return m_monoHighPass; }
    const DeEmphasis& monoDeEmphasis() const { return m_monoDeEmphasis; }

private:
    double m_inputRate;
    bool m_shifting = false;
    std::array<Iq, 64> m_table;
    unsigned m_index = 0;
    std::array<float, 11> m_lowPass;
    double m_gain;
    Iq m_previous{0.0f, 0.0f};
    std::vector<Iq> m_iq;            // the last 10 inputs, then the block
    std::vector<float> m_filtered;   // I/Q pairs: the previous filtered sample, then the block
    std::vector<double> m_discriminated;
    std::vector<double> m_difference;
    std::vector<double> m_mono;
    std::vector<double> m_differenceOut;
    PilotPll m_pilot;
    FractionalResampler m_monoResampler;
    FractionalResampler m_differenceResampler;
    WfmHighPass m_monoHighPass;
    WfmHighPass m_differenceHighPass;
    DeEmphasis m_monoDeEmphasis;
    DeEmphasis m_differenceDeEmphasis;
};
