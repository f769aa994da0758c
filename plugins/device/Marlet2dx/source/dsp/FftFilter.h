#pragma once

#include "DspComplex.h"
#include "DspMemory.h"
#include "Spectrum.h"
#include "Window.h"

// Complex band-pass FIR by FFT overlap-add, used by the receiver channels, the demodulators, the
// stereo effect and the NFM modulator. Blocks longer than the block length are cut into pieces of
// that length; the overlap carries across blocks until clear().
class FftFilter {
public:
    static constexpr int kCapacity = Spectrum::kCapacity;
    static constexpr int kDefaultBlock = 200;

    FftFilter();
    FftFilter(const FftFilter&) = delete;
    FftFilter& operator=(const FftFilter&) = delete;

    // Designs the band low .. high (fractions of the rate, limited to -0.5 .. 0.5) with 'taps' taps,
    // windowed BLACKMAN_NUTTALL and normalised so the largest real or imaginary part of the
    // response is 1. The overlap is kept. Refused (false, nothing changed) when taps < 1 or the
    // transform would exceed kCapacity points.
    bool init(double low, double high, int taps);
    // Sets the longest piece one transform step takes (the receiver uses 200 times its decimation
    // factor) and re-designs with the stored band when already designed. False (nothing changed)
    // when length < 1 or the transform would not fit.
    bool setBlockLength(int length);

    // Filters n samples in place; false (data untouched) before init, for null data or n = 0.
    bool process(COMPLEX* data, unsigned n);
    // Zeroes the overlap.
    void clear();

    int blockLength() const { return m_maxBlock; }
    int fftSize() const { return m_fftSize; }
    int taps() const { return m_taps; }
    double low() const { return m_low; }
    double high() const { return m_high; }
    const COMPLEX* response() const { return m_response.get(); }

private:
    static int transformSize(int taps, int block);
    void step(COMPLEX* data, int n);

    int m_maxBlock = kDefaultBlock;
    Spectrum m_spectrum;
    Window m_window;
    double m_low = -0.01;
    double m_high = 0.01;
    int m_fftSize = 0;
    int m_taps = 0;
    vtr::dsp::AlignedPtr<COMPLEX> m_response;
    vtr::dsp::AlignedPtr<COMPLEX> m_overlap;
    vtr::dsp::AlignedPtr<COMPLEX> m_work;
};
