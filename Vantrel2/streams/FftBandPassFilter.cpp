/*
 * Builds windowed-sinc taps, turns them into a spectrum and convolves a stream with it block by
 * block. design() must run before process(), which otherwise leaves the data as it is. Each
 * block's result is added to m_overlap, whose first samples are the output and whose rest waits
 * for later blocks, so calls may split the stream anywhere.
 */
#include "FftBandPassFilter.h"

#include "DspVector.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

vtr::dsp::AlignedPtr<vtr::dsp::Cplx64f> zeroed(int count)
{
    auto p = vtr::dsp::makeAligned<vtr::dsp::Cplx64f>(std::size_t(count));
    if (!p)
        throw std::bad_alloc();
    vtr::dsp::zero(p.get(), count);
    return p;
}

} // namespace

FftBandPassFilter::FftBandPassFilter() = default;

bool FftBandPassFilter::design(double low, double high, int length)
{
    low = std::clamp(low, -0.5, 0.5);
    high = std::clamp(high, -0.5, 0.5);
    m_low = low;
    m_high = high;
    const unsigned int asUnsigned = static_cast<unsigned int>(length);
    const int T = asUnsigned < unsigned(minTaps) ? minTaps
                  : asUnsigned > unsigned(maxTaps) ? maxTaps
                                                   : int(asUnsigned);
    m_taps = T;
    int N = 1;
    // A block of 512 samples through T taps yields T + 511 results; a smaller transform would wrap
    // the tail onto the start. 500 taps need 1011 points, so N = 1024.
    while (N < T + block - 1)
        N <<= 1;
    if (N != m_fftSize) {
        // The buffers hold one transform; the overlap carries over as far as it reaches.
        auto overlap = zeroed(N);
        if (m_overlap)
            vtr::dsp::copy(m_overlap.get(), overlap.get(), std::min(N, m_fftSize));
        m_overlap = std::move(overlap);
        m_spectrum = zeroed(N);
        m_work = zeroed(N);
        m_fftSize = N;
        m_fft.init(unsigned(N));
        ++m_fftSetUps;
    }
    m_window.setLength(unsigned(T));
    vtr::dsp::zero(m_spectrum.get(), N);
    vtr::dsp::zero(m_work.get(), N);

    const int h = T >> 1;
    // Negative on purpose of the sign: every tap is inverted, which gives the gain of -1.
    const double width = low - high;
    const double centre = M_PI * (low + high);
    for (int j = 1; j <= T; ++j) {
        const int c = j - h;
        // The centre tap takes the limit of the sinc, since the quotient is 0/0 there. With edges
        // -0.25 and 0.25 it stores 2 * -0.5 = -1.
        const double s = j == h ? width : std::sin(M_PI * c * width) / (M_PI * c);
        const double angle = centre * c;
        m_spectrum[j - 1] = {2.0 * s * std::cos(angle), 2.0 * s * std::sin(angle)};
    }
    // Below 32 taps the window is longer than the filter, so the taps stay unwindowed.
    if (m_window.length() == unsigned(T)) {
        double* re = m_window.realPart();
        double* im = m_window.imagPart();
        vtr::dsp::split(m_spectrum.get(), re, im, T);
        m_window.apply(re, im);
        vtr::dsp::join(re, im, m_spectrum.get(), T);
    }
    if (m_fft.size() == N)
        m_fft.forward(m_spectrum.get());
    double m = 0.0;
    // The peak is the largest single real or imaginary part, not a magnitude. Dividing by it also
    // cancels the 1/N of the forward transform above.
    vtr::dsp::max(reinterpret_cast<const double*>(m_spectrum.get()), 2 * N, &m);
    // A band of zero width designs no filter at all; keep it silent rather than dividing by 0.
    const double scale = m != 0.0 && std::isfinite(m) ? 1.0 / m : 0.0;
    vtr::dsp::mulC(Complex{scale, 0.0}, m_spectrum.get(), N);
    return true;
}

void FftBandPassFilter::process(Complex* data, int count)
{
    if (!data || m_fftSize == 0)
        return;
    for (int done = 0; done < count; done += block)
        processBlock(data + done, std::min(block, count - done));
}

void FftBandPassFilter::processBlock(Complex* data, int b)
{
    const int N = m_fftSize;
    const bool transform = m_fft.size() == N;
    vtr::dsp::zero(m_work.get(), N);
    vtr::dsp::copy(data, m_work.get(), b);
    if (transform)
        m_fft.forward(m_work.get());
    vtr::dsp::mul(m_spectrum.get(), m_work.get(), N);
    if (transform)
        m_fft.inverse(m_work.get());
    vtr::dsp::add(m_work.get(), m_overlap.get(), N);
    vtr::dsp::copy(m_overlap.get(), data, b);
    // The ranges overlap, hence move rather than copy. The shift comes after the output is taken
    // and puts the next block's first sample at index 0.
    vtr::dsp::move(m_overlap.get() + b, m_overlap.get(), N - b);
    vtr::dsp::zero(m_overlap.get() + (N - b), b);
}

void FftBandPassFilter::reset()
{
    if (m_overlap)
        vtr::dsp::zero(m_overlap.get(), m_fftSize);
}
