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
// The partitioned transforms run in double, or in float where a user asks for it.
class FftFilter {
public:
    static constexpr int kCapacity = Spectrum::kCapacity;
    static constexpr int kDefaultBlock = 200;
    enum class Precision { Double, Float };

    explicit FftFilter(Precision precision = Precision::Double);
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
    Precision precision() const { return m_float ? Precision::Float : Precision::Double; }
    // fftSize() points, scaled as a forward transform scaled by 1/fftSize() would give.
    const COMPLEX* response() const { return m_response.get(); }
    // Changes with every design.
    unsigned design() const { return m_design; }

    // The partitioned form: transform size and number of partitions.
    int partitionFftSize() const { return m_float ? m_f.n : m_d.n; }
    int partitions() const { return m_float ? m_f.parts : m_d.parts; }

private:
    // Transforms of n points, hops of 'hop' samples, partitions of 'stride' hops, 'parts' of
    // them; 'lags' frame spectra kept (newest at 'head').
    template <typename R>
    struct Partitioned {
        using C = Korvane::complex<R>;
        vtr::dsp::FftC<R> fft;
        int n = 0;
        int hop = 0;
        int stride = 1;
        int parts = 0;
        int lags = 0;
        int head = 0;
        int fill = 0; // samples of the current hop already in 'frame'
        bool tailValid = false;
        vtr::dsp::AlignedPtr<C> partitions; // 'parts' spectra, 1/n folded in
        vtr::dsp::AlignedPtr<C> fdl;        // 'lags' spectra
        vtr::dsp::AlignedPtr<C> frame;      // last n input samples, zeros past the current one
        vtr::dsp::AlignedPtr<C> tail;       // the older partitions' sum for the current hop
        vtr::dsp::AlignedPtr<C> sum;
        vtr::dsp::AlignedPtr<C> out;

        C* lagged(int lag) { return fdl.get() + static_cast<std::size_t>((head + lags - lag) % lags) * n; }
        void layout(int hopLength, int taps);
        void load(const COMPLEX* impulse, int taps, double gain);
        void step(COMPLEX* data, int take);
        void sumTail();
        void clear();
    };

    static int transformSize(int taps, int block);

    int m_maxBlock = kDefaultBlock;
    bool m_float = false;
    Window m_window;
    double m_low = -0.01;
    double m_high = 0.01;
    int m_fftSize = 0;
    int m_taps = 0;
    unsigned m_design = 0;
    vtr::dsp::AlignedPtr<COMPLEX> m_response;
    Partitioned<double> m_d;
    Partitioned<float> m_f;
};
