#pragma once

#include "DspComplex.h"
#include "DspMemory.h"
#include "Spectrum.h"
#include "Window.h"

// Complex band-pass FIR by FFT overlap-add in pieces of 200 samples, used by the transmit chain
// and the CTCSS detector. Same design as FftFilter, normalised by the largest magnitude of any real
// or imaginary part of the response.
class FastFir {
public:
    static constexpr int kCapacity = Spectrum::kCapacity;
    static constexpr int kBlock = 200;

    FastFir();
    FastFir(const FastFir&) = delete;
    FastFir& operator=(const FastFir&) = delete;

    // False (nothing changed) when taps < 1 or taps + 199 exceeds kCapacity.
    bool init(double low, double high, int taps);
    // Filters n samples in place; nothing before init. A failed step logs its status and ends
    // the block.
    void process(COMPLEX* data, int n);
    // Zeroes the overlap.
    void clear();

    bool initialised() const { return m_initialised; }
    int fftSize() const { return m_fftSize; }
    int taps() const { return m_taps; }
    int status() const { return m_status; }
    double low() const { return m_low; }
    double high() const { return m_high; }
    const COMPLEX* response() const { return m_response.get(); }

private:
    bool step(COMPLEX* data, int n);
    bool ok(int status, const COMPLEX* data, int n, const char* what);

    bool m_initialised = false;
    int m_fftSize = 0;
    int m_taps = 2;
    int m_status = 0;
    double m_low = 0.0;
    double m_high = 0.0;
    Window m_window;
    Spectrum m_spectrum;
    vtr::dsp::AlignedPtr<COMPLEX> m_response;
    vtr::dsp::AlignedPtr<COMPLEX> m_overlap;
    vtr::dsp::AlignedPtr<COMPLEX> m_work;
};
