#pragma once

#include "DspComplex.h"
#include "DspMemory.h"
#include "Spectrum.h"
#include "Window.h"

#include <QList>

#include <array>

// 18-band pre-emphasis equaliser of the NFM modulator: 36 complex band kernels (each band and its
// negative-frequency mirror) summed with their gains into one 200-tap FIR, run by overlap-add with
// a 1024-point transform in pieces of 512 samples.
class FftEqualizer {
public:
    static constexpr int kBands = 18;
    static constexpr int kKernels = 2 * kBands;
    static constexpr int kTaps = 200;
    static constexpr int kFftSize = 1024;
    static constexpr int kBlock = 512;
    static constexpr int kCapacity = 4096;

    FftEqualizer();
    FftEqualizer(const FftEqualizer&) = delete;
    FftEqualizer& operator=(const FftEqualizer&) = delete;

    // Re-designs the 36 kernels for the rate (band edges limited to +-fs/2) and the response.
    void setSampleRate(double fs);
    // 18 gains in dB, index 0 = the 0-47 Hz band; each sets its band and its mirror. The output
    // gain becomes 10^(-S/240), S the sum of the positive gains. Lists of another length are ignored.
    void setGains(const QList<int>& gainsDb);
    // Filters n samples in place and scales them by the output gain; false when disabled.
    bool process(COMPLEX* data, unsigned n);
    // Zeroes the overlap.
    void clear();

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    double sampleRate() const { return m_sampleRate; }
    double outputGain() const { return m_outputGain; }
    const COMPLEX* response() const { return m_response.get(); }

private:
    void rebuild();
    void step(COMPLEX* data, int n);

    bool m_enabled = false;
    double m_sampleRate = 39062.5;
    std::array<COMPLEX, kKernels> m_gains;
    vtr::dsp::AlignedPtr<COMPLEX> m_kernels; // kKernels x kTaps
    vtr::dsp::AlignedPtr<COMPLEX> m_response;
    vtr::dsp::AlignedPtr<COMPLEX> m_work;
    vtr::dsp::AlignedPtr<COMPLEX> m_overlap;
    Window m_window;
    Spectrum m_spectrum;
    double m_outputGain = 1.0;
};
