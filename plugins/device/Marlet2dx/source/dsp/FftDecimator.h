#pragma once

#include "DspComplex.h"
#include "DspFft.h"
#include "DspMemory.h"
#include "FftFilter.h"

// The receiver's decimation filter: an FftFilter whose output is kept at every d-th sample. While
// every block so far has been a whole number of d samples (the radio sends 200-sample datagrams),
// the kept samples all lie on one grid of the stream, so only they are computed: the filtered
// spectrum is folded d times and transformed back with an inverse of 1/d the size, and the
// overlap is carried at the low rate. A block of another length switches to the full-rate filter
// (its history starts from zero) until clear(). The folded path transforms in float.
class FftDecimator {
public:
    FftDecimator();
    FftDecimator(const FftDecimator&) = delete;
    FftDecimator& operator=(const FftDecimator&) = delete;

    // The design: init, setBlockLength, as FftFilter.
    FftFilter& filter() { return m_filter; }
    const FftFilter& filter() const { return m_filter; }

    // Filters n samples and keeps samples 0, d, 2d, ... at the front of 'data'; returns n / d.
    int process(COMPLEX* data, int n, int d);
    // Zeroes both overlaps and returns to the low-rate path.
    void clear();

    bool decimating() const { return m_aligned; }

    // The longest piece of input (a multiple of d) one transform of 'filter' takes.
    static int longestPiece(const FftFilter& filter, int d);

private:
    bool prepare(int d);
    void step(COMPLEX* data, int n);

    FftFilter m_filter;
    using CF = Korvane::complex<float>;
    vtr::dsp::Fft32fc m_forward;
    vtr::dsp::Fft32fc m_inverse;
    int m_size = 0;   // forward transform size
    int m_factor = 0; // d the transforms are set up for
    unsigned m_design = 0;
    int m_filled = 0; // samples at the front of m_work that are not zero
    bool m_aligned = true;
    vtr::dsp::AlignedPtr<CF> m_response; // the filter's response over the transform size, 1/M in
    vtr::dsp::AlignedPtr<CF> m_work;
    vtr::dsp::AlignedPtr<CF> m_spectrum;
    vtr::dsp::AlignedPtr<CF> m_folded;
    vtr::dsp::AlignedPtr<CF> m_low;
    vtr::dsp::AlignedPtr<CF> m_overlap; // low-rate overlap
};
