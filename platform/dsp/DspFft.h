#pragma once

#include "DspMemory.h"
#include "DspStatus.h"
#include "DspTypes.h"

#include <atomic>
#include <string>

namespace vtr::dsp {

// Planner flags of every measured plan this layer makes; benchmarks build their reference plans
// with them.
unsigned fftPlannerFlags();

// Plans are cached per deliverable (each one links its own copy of this layer). A set-up that
// finds no plan for its size measures it, which may take most of a second, unless measuring is
// deferred: then it plans from the planner's wisdom when it has measured the size, else makes an
// estimated plan, and leaves measuring to a warm-up on a worker thread, which puts each measured
// plan in the cache in place of the estimated one: set-ups from then on get it, objects set up
// before keep theirs.

// Defers measuring in this deliverable for good; call it before starting the warm-up.
void deferFftMeasuring();

// Plans every size FftC offers (orders 4..14, float and double, both directions) into this
// deliverable's cache, then measures those that were estimated. Stops between two plans once
// *cancel is set. Returns the number of plans the planner made (0 when all were cached and
// measured).
int warmUpFftPlans(const std::atomic<bool>* cancel = nullptr);
// Plans this deliverable has made so far, and how many of them with the measuring flags
// (from wisdom where the planner had it).
int fftPlansMade();
int fftPlansMeasured();

// The planner's wisdom (what it learnt by measuring, process-wide) kept in `folder` as
// "fftw3.wisdom" (double) and "fftw3f.wisdom" (float). Load imports the files that exist and
// returns false when a file could not be read or was refused. Save writes a file only when its
// wisdom changed since the last load or save (atomically: a temporary file renamed over it) and
// returns false when a write failed.
bool loadFftWisdom(const std::string& folder);
bool saveFftWisdom(const std::string& folder);

// The start-up call, for a worker thread: load the wisdom from `folder`, warm up, save the
// wisdom when plans were made. Returns the number of plans made.
int prepareFftPlans(const std::string& folder, const std::atomic<bool>* cancel = nullptr);

// Complex FFT of 2^order points (order 4..14) over float or double samples. The forward
// transform is scaled by 1/N, the inverse is not, so inverse(forward(x)) == x.
//
// Plans come from this deliverable's cache, made once per size and direction (see above), so
// init() may be slow the first time for a size unless measuring is deferred or warmUpFftPlans()
// ran; the transforms never plan or allocate.
// The scaling is folded into the copy of the input into the plan's aligned buffer (together with
// an optional real window), so a transform reads its source once and writes its destination once.
// Source and destination may be the same array. One object is used by one thread at a time.
template <typename R>
class FftC {
public:
    using C = Korvane::complex<R>;
    static constexpr int kMinOrder = 4;
    static constexpr int kMaxOrder = 14;

    FftC() = default;
    FftC(const FftC&) = delete;
    FftC& operator=(const FftC&) = delete;
    FftC(FftC&& other) noexcept { swap(other); }
    FftC& operator=(FftC&& other) noexcept
    {
        swap(other);
        return *this;
    }
    ~FftC() = default;

    // Sets the transform up for 2^order points; on failure the object is left unset (size 0).
    Status init(int order);
    int order() const { return m_order; }
    int size() const { return m_size; }

    // dst = FFT(src) / N.
    Status forward(const C* src, C* dst);
    // dst = FFT(src * window) / N, window holding N reals.
    Status forward(const C* src, const R* window, C* dst);
    // dst = FFT(src), unscaled, for callers that fold 1/N into their own coefficients. An
    // aligned source other than dst is read in place, without a copy.
    Status forwardUnscaled(const C* src, C* dst);
    // dst = inverse FFT(src), unscaled.
    Status inverse(const C* src, C* dst);

    void swap(FftC& other) noexcept;

private:
    Status execute(void* plan, const C* in, C* dst);

    void* m_forward = nullptr; // plans belong to the cache
    void* m_inverse = nullptr;
    int m_order = 0;
    int m_size = 0;
    AlignedPtr<C> m_in;
    AlignedPtr<C> m_out;
};

using Fft32fc = FftC<float>;
using Fft64fc = FftC<double>;

extern template class FftC<float>;
extern template class FftC<double>;

} // namespace vtr::dsp
