#pragma once

#include "DspComplex.h"
#include "DspFft.h"
#include "DspMemory.h"
#include "Spectrum.h"
#include "Window.h"

#include <vector>

// Complex band-pass FIR, used by the receiver channels, the demodulators, the stereo effect and
// the NFM modulator. The taps are cut into partitions that are applied in the frequency domain
// to the spectra of past input frames (uniformly partitioned overlap-save), one hop of
// blockLength() samples at a time. A hop that is not complete yet is filtered with its future
// samples as zeros and filtered again once complete, so any block length gives the same output
// with no delay beyond the filter's own. The input history carries across blocks until clear().
class FftFilter {
public:
    static constexpr int kCapacity = Spectrum::kCapacity;
    static constexpr int kDefaultBlock = 200;

    FftFilter();
    FftFilter(const FftFilter&) = delete;
    FftFilter& operator=(const FftFilter&) = delete;

    // Designs the band low .. high (fractions of the rate, limited to -0.5 .. 0.5) with 'taps' taps,
    // windowed BLACKMAN_NUTTALL and normalised so the largest real or imaginary part of the
    // fftSize()-point response is 1. The history is kept while the hop and the partition
    // transform stay the same. Refused (false, nothing changed) when taps < 1 or fftSize() would
    // exceed kCapacity points.
    bool init(double low, double high, int taps);
    // Sets the hop (the receiver uses 200 times its decimation factor) and re-designs with the
    // stored band when already designed. False (nothing changed) when length < 1 or the
    // transform would not fit.
    bool setBlockLength(int length);

    // Filters n samples in place; false (data untouched) before init, for null data or n = 0.
    bool process(COMPLEX* data, unsigned n);
    // Forgets the input history.
    void clear();

    int blockLength() const { return m_maxBlock; }
    // The smallest power of two that holds taps + blockLength() - 1 samples: the size of
    // response(), the one-transform form of the filter.
    int fftSize() const { return m_fftSize; }
    int taps() const { return m_taps; }
    double low() const { return m_low; }
    double high() const { return m_high; }
    // fftSize() points, scaled as a forward transform scaled by 1/fftSize() would give.
    const COMPLEX* response() const { return m_response.get(); }
    // Changes with every design.
    unsigned design() const { return m_design; }

    // The partitioned form: transform size and number of partitions.
    int partitionFftSize() const { return m_n; }
    int partitions() const { return m_parts; }

private:
    static int transformSize(int taps, int block);
    void plan(int taps);
    void hop(COMPLEX* data, int take);
    void sumTail();
    COMPLEX* lagged(int lag) { return m_fdl.get() + static_cast<std::size_t>((m_head + m_lags - lag) % m_lags) * m_n; }

    int m_maxBlock = kDefaultBlock;
    Window m_window;
    double m_low = -0.01;
    double m_high = 0.01;
    int m_fftSize = 0;
    int m_taps = 0;
    unsigned m_design = 0;
    vtr::dsp::AlignedPtr<COMPLEX> m_response;

    // Partitioned form: transforms of m_n points, hops of m_maxBlock samples, partitions of
    // m_stride hops, m_parts of them; m_lags frame spectra kept (newest at m_head).
    vtr::dsp::Fft64fc m_fft;
    int m_n = 0;
    int m_planHop = 0;
    int m_stride = 1;
    int m_parts = 0;
    int m_lags = 0;
    int m_head = 0;
    int m_fill = 0;         // samples of the current hop already in m_frame
    bool m_tailValid = false;
    vtr::dsp::AlignedPtr<COMPLEX> m_partitions; // m_parts spectra, 1/m_n folded in
    vtr::dsp::AlignedPtr<COMPLEX> m_fdl;        // m_lags spectra
    vtr::dsp::AlignedPtr<COMPLEX> m_frame;      // last m_n input samples, zeros past the current one
    vtr::dsp::AlignedPtr<COMPLEX> m_tail;       // the older partitions' sum for the current hop
    vtr::dsp::AlignedPtr<COMPLEX> m_sum;
    vtr::dsp::AlignedPtr<COMPLEX> m_out;
};
