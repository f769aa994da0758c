#include "DspFft.h"

#include <fftw3.h>

#include <map>
#include <mutex>
#include <type_traits>
#include <utility>

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VTR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VTR_CLONES
#endif

namespace vtr::dsp {
namespace {

// The copy into the plan's buffer carries the 1/N scale (and the window when there is one).
template <typename R>
VTR_CLONES void scaledCopy(const R* __restrict src, R* __restrict dst, int count, R scale)
{
    for (int i = 0; i < count; ++i)
        dst[i] = src[i] * scale;
}

template <typename R>
VTR_CLONES void windowedCopy(const Korvane::complex<R>* __restrict src, const R* __restrict window,
                             Korvane::complex<R>* __restrict dst, int count, R scale)
{
    for (int i = 0; i < count; ++i) {
        const R g = window[i] * scale;
        dst[i].re = src[i].re * g;
        dst[i].im = src[i].im * g;
    }
}

template <typename R>
struct Fftw;

template <>
struct Fftw<float> {
    using Plan = fftwf_plan;
    using Cx = fftwf_complex;
    static Plan plan(int n, Cx* in, Cx* out, int sign, unsigned flags) { return fftwf_plan_dft_1d(n, in, out, sign, flags); }
    static void execute(Plan p, Cx* in, Cx* out) { fftwf_execute_dft(p, in, out); }
    static bool aligned(const void* p) { return fftwf_alignment_of(static_cast<float*>(const_cast<void*>(p))) == 0; }
};

template <>
struct Fftw<double> {
    using Plan = fftw_plan;
    using Cx = fftw_complex;
    static Plan plan(int n, Cx* in, Cx* out, int sign, unsigned flags) { return fftw_plan_dft_1d(n, in, out, sign, flags); }
    static void execute(Plan p, Cx* in, Cx* out) { fftw_execute_dft(p, in, out); }
    static bool aligned(const void* p) { return fftw_alignment_of(static_cast<double*>(const_cast<void*>(p))) == 0; }
};

// One planner lock for the whole process: the FFT library's planner is not re-entrant. Plans live
// until the process ends (at most 2 precisions x 2 directions x 11 orders).
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

template <typename R>
void* cachedPlan(int order, int sign)
{
    using F = Fftw<R>;
    // Guarded by plannerLock(). Never destroyed, so the plans stay reachable to the end, also for
    // a thread that still transforms while the program's statics are torn down.
    static auto& plans = *new std::map<int, void*>;
    const int key = order * 2 + (sign < 0 ? 0 : 1);
    std::lock_guard<std::mutex> guard(plannerLock());
    auto it = plans.find(key);
    if (it != plans.end())
        return it->second;
    const int n = 1 << order;
    // Planned on aligned scratch arrays: the transforms then accept any aligned pair.
    AlignedPtr<typename FftC<R>::C> in = makeAligned<typename FftC<R>::C>(n);
    AlignedPtr<typename FftC<R>::C> out = makeAligned<typename FftC<R>::C>(n);
    if (!in || !out)
        return nullptr;
    auto plan = F::plan(n, reinterpret_cast<typename F::Cx*>(in.get()), reinterpret_cast<typename F::Cx*>(out.get()),
                        sign, fftPlannerFlags());
    if (plan)
        plans.emplace(key, static_cast<void*>(plan));
    return static_cast<void*>(plan);
}

} // namespace

unsigned fftPlannerFlags()
{
    return FFTW_MEASURE;
}

template <typename R>
void FftC<R>::swap(FftC& other) noexcept
{
    std::swap(m_forward, other.m_forward);
    std::swap(m_inverse, other.m_inverse);
    std::swap(m_order, other.m_order);
    std::swap(m_size, other.m_size);
    m_in.swap(other.m_in);
    m_out.swap(other.m_out);
}

template <typename R>
Status FftC<R>::init(int order)
{
    FftC fresh;
    if (order < kMinOrder || order > kMaxOrder) {
        swap(fresh);
        return StsFftOrderErr;
    }
    const int n = 1 << order;
    fresh.m_in = makeAligned<C>(n);
    fresh.m_out = makeAligned<C>(n);
    if (!fresh.m_in || !fresh.m_out) {
        swap(fresh);
        return StsMemAllocErr;
    }
    fresh.m_forward = cachedPlan<R>(order, FFTW_FORWARD);
    fresh.m_inverse = cachedPlan<R>(order, FFTW_BACKWARD);
    if (!fresh.m_forward || !fresh.m_inverse) {
        FftC empty;
        swap(empty);
        return StsFftPlanErr;
    }
    fresh.m_order = order;
    fresh.m_size = n;
    swap(fresh);
    return StsOk;
}

template <typename R>
Status FftC<R>::execute(void* plan, const C* in, C* dst)
{
    using F = Fftw<R>;
    auto* fin = reinterpret_cast<typename F::Cx*>(const_cast<C*>(in));
    if (dst != in && F::aligned(dst)) {
        F::execute(static_cast<typename F::Plan>(plan), fin, reinterpret_cast<typename F::Cx*>(dst));
        return StsOk;
    }
    F::execute(static_cast<typename F::Plan>(plan), fin, reinterpret_cast<typename F::Cx*>(m_out.get()));
    std::copy(m_out.get(), m_out.get() + m_size, dst);
    return StsOk;
}

template <typename R>
Status FftC<R>::forward(const C* src, C* dst)
{
    if (!src || !dst)
        return StsNullPtrErr;
    if (m_size == 0)
        return StsNotInitErr;
    scaledCopy(reinterpret_cast<const R*>(src), reinterpret_cast<R*>(m_in.get()), 2 * m_size, R(1) / R(m_size));
    return execute(m_forward, m_in.get(), dst);
}

template <typename R>
Status FftC<R>::forward(const C* src, const R* window, C* dst)
{
    if (!src || !dst || !window)
        return StsNullPtrErr;
    if (m_size == 0)
        return StsNotInitErr;
    windowedCopy(src, window, m_in.get(), m_size, R(1) / R(m_size));
    return execute(m_forward, m_in.get(), dst);
}

template <typename R>
Status FftC<R>::inverse(const C* src, C* dst)
{
    if (!src || !dst)
        return StsNullPtrErr;
    if (m_size == 0)
        return StsNotInitErr;
    // Out-of-place transforms leave their input intact, so an aligned source needs no copy.
    if (src != dst && Fftw<R>::aligned(src))
        return execute(m_inverse, src, dst);
    std::copy(src, src + m_size, m_in.get());
    return execute(m_inverse, m_in.get(), dst);
}

template class FftC<float>;
template class FftC<double>;

} // namespace vtr::dsp
