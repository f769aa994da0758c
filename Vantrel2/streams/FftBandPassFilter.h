#pragma once

#include "Fft64f.h"
#include "FilterWindow.h"

#include "DspMemory.h"

// Complex FIR band-pass run by fast convolution (overlap-add) in blocks of 512 samples. The band
// passes with a gain of -1; the output is delayed by the filter's group delay. Its buffers hold
// one transform of the designed length, allocated by design() when that length changes.
class FftBandPassFilter
{
public:
    using Complex = vtr::dsp::Cplx64f;

    static constexpr int capacity = 16384;
    static constexpr int minTaps = 16;
    static constexpr int maxTaps = 7935;
    static constexpr int block = 512;

    FftBandPassFilter();
    FftBandPassFilter(const FftBandPassFilter&) = delete;
    FftBandPassFilter& operator=(const FftBandPassFilter&) = delete;

    // Edges are fractions of the sample rate (negative below zero frequency), clamped to
    // -0.5..0.5; the length is clamped to 16..7935 taken as unsigned (negative gives 7935).
    bool design(double low, double high, int length);
    // Filters count samples in place, continuing the previous call's stream.
    void process(Complex* data, int count);
    // Clears the overlap, so the next block starts from silence.
    void reset();

    int fftSize() const { return m_fftSize; }
    int taps() const { return m_taps; }
    double low() const { return m_low; }
    double high() const { return m_high; }
    const Fft64f& fft() const { return m_fft; }
    const FilterWindow& window() const { return m_window; }
    // Set-ups of the transform so far (a re-design that keeps the size does not count).
    int fftSetUps() const { return m_fftSetUps; }

private:
    void processBlock(Complex* data, int count);

    Fft64f m_fft;
    FilterWindow m_window;
    vtr::dsp::AlignedPtr<Complex> m_spectrum;
    vtr::dsp::AlignedPtr<Complex> m_overlap;
    vtr::dsp::AlignedPtr<Complex> m_work;
    int m_fftSize = 0;
    int m_taps = 0;
    double m_low = 0.0;
    double m_high = 0.0;
    int m_fftSetUps = 0;
};
