#pragma once

// The raw FFTW transform that a benchmark holds the FFT layer against. It runs the very plan the
// layer runs: the layer is set up first for the same size (its measured plan goes into the
// planner's wisdom) and the raw plan is then made from that wisdom alone, on buffers of the same
// alignment. So a ratio against it measures the layer's own work, not two planner choices.

#include "DspFft.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>

namespace vtr::bench {

class RawFftReference
{
public:
    // A forward transform of n points (a power of two the layer takes).
    explicit RawFftReference(int n)
        : m_n(n), m_in(fftwf_alloc_complex(std::size_t(n))), m_out(fftwf_alloc_complex(std::size_t(n)))
    {
        vtr::dsp::Fft32fc layer;
        if (layer.init(int(std::lround(std::log2(n)))) == vtr::dsp::StsOk)
            m_plan = fftwf_plan_dft_1d(n, m_in, m_out, FFTW_FORWARD, vtr::dsp::fftPlannerFlags() | FFTW_WISDOM_ONLY);
    }
    ~RawFftReference()
    {
        if (m_plan)
            fftwf_destroy_plan(m_plan);
        fftwf_free(m_in);
        fftwf_free(m_out);
    }
    RawFftReference(const RawFftReference&) = delete;
    RawFftReference& operator=(const RawFftReference&) = delete;

    // False, with the benchmark skipped, when the layer could not be set up or its plan is not
    // in the wisdom.
    bool usable(benchmark::State& state) const
    {
        if (!m_plan)
            state.SkipWithError("no plan from the layer's wisdom");
        return m_plan != nullptr;
    }
    Korvane::complex<float>* input() { return reinterpret_cast<Korvane::complex<float>*>(m_in); }
    Korvane::complex<float>* output() { return reinterpret_cast<Korvane::complex<float>*>(m_out); }
    void run() { fftwf_execute(m_plan); }
    int size() const { return m_n; }

private:
    int m_n;
    fftwf_complex* m_in;
    fftwf_complex* m_out;
    fftwf_plan m_plan = nullptr;
};

} // namespace vtr::bench
