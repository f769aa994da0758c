#include "DspFft.h"

#include <fftw3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

// The copies do products alone (nothing to fuse), so every clone gives the same values.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VTR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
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
VTR_CLONES void scaleInPlace(R* data, int count, R scale)
{
    for (int i = 0; i < count; ++i)
        data[i] *= scale;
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
    static char* exportWisdom() { return fftwf_export_wisdom_to_string(); }
    static int importWisdom(const char* text) { return fftwf_import_wisdom_from_string(text); }
    static void release(void* p) { fftwf_free(p); }
    static constexpr const char* kWisdomFile = "/fftw3f.wisdom";
};

template <>
struct Fftw<double> {
    using Plan = fftw_plan;
    using Cx = fftw_complex;
    static Plan plan(int n, Cx* in, Cx* out, int sign, unsigned flags) { return fftw_plan_dft_1d(n, in, out, sign, flags); }
    static void execute(Plan p, Cx* in, Cx* out) { fftw_execute_dft(p, in, out); }
    static bool aligned(const void* p) { return fftw_alignment_of(static_cast<double*>(const_cast<void*>(p))) == 0; }
    static char* exportWisdom() { return fftw_export_wisdom_to_string(); }
    static int importWisdom(const char* text) { return fftw_import_wisdom_from_string(text); }
    static void release(void* p) { fftw_free(p); }
    static constexpr const char* kWisdomFile = "/fftw3.wisdom";
};

// The planner is not re-entrant. This lock serialises this deliverable's planning and wisdom;
// the library's own planner lock (switched on once here) serialises plans made by the
// other deliverables of the process, which have copies of this lock of their own. Plans live
// until the process ends (at most 2 precisions x 2 directions x 11 orders).
std::mutex& plannerLock()
{
    static std::mutex lock;
    static std::once_flag threadSafe;
    std::call_once(threadSafe, [] {
        fftw_make_planner_thread_safe();
        fftwf_make_planner_thread_safe();
    });
    return lock;
}

std::atomic<int> g_plansMade{0};

// Wisdom as last loaded or saved, per precision; guarded by plannerLock().
template <typename R>
std::string& syncedWisdom()
{
    static std::string text;
    return text;
}

template <typename R>
std::string exportWisdom()
{
    char* raw = Fftw<R>::exportWisdom();
    std::string text = raw ? raw : "";
    Fftw<R>::release(raw);
    return text;
}

// Wisdom files are a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxWisdomBytes = 16u << 20;

template <typename R>
bool loadWisdom(const std::string& folder)
{
    const std::string path = folder + Fftw<R>::kWisdomFile;
    // Until a file has been read, the next save writes whatever the planner knows.
    auto unsynced = [] {
        std::lock_guard<std::mutex> guard(plannerLock());
        syncedWisdom<R>().clear();
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        unsynced();
        return true; // nothing kept yet
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::string text(ec || size > kMaxWisdomBytes ? 0 : static_cast<std::size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    if (text.empty() || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        unsynced();
        return false;
    }
    std::lock_guard<std::mutex> guard(plannerLock());
    const bool imported = Fftw<R>::importWisdom(text.c_str()) != 0;
    syncedWisdom<R>() = imported ? exportWisdom<R>() : std::string();
    return imported;
}

template <typename R>
bool saveWisdom(const std::string& folder)
{
    std::string text;
    {
        std::lock_guard<std::mutex> guard(plannerLock());
        text = exportWisdom<R>();
        if (text == syncedWisdom<R>())
            return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = folder + Fftw<R>::kWisdomFile;
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += written ? std::size_t(n) : 0;
    }
    ::fchmod(fd, 0644);
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    std::lock_guard<std::mutex> guard(plannerLock());
    syncedWisdom<R>() = std::move(text);
    return true;
}

// The cache of one precision: per order and direction the plan set-ups get. Guarded by
// cacheLock(), which is only ever held for a look-up or a swap, never while planning.
struct CachedPlan
{
    void* plan = nullptr;
    bool measured = false; // false: estimated, to be measured by a warm-up
};

std::mutex& cacheLock()
{
    static std::mutex lock;
    return lock;
}

template <typename R>
std::map<int, CachedPlan>& planCache()
{
    // Never destroyed, so the plans stay reachable to the end, also for a thread that still
    // transforms while the program's statics are torn down.
    static auto& plans = *new std::map<int, CachedPlan>;
    return plans;
}

// Estimated plans a measured one replaced: objects set up before the swap still use them.
std::vector<void*>& replacedPlans()
{
    static auto& plans = *new std::vector<void*>;
    return plans;
}

std::atomic<int> g_plansMeasured{0};
std::atomic<bool> g_measuringDeferred{false};

int cacheKey(int order, int sign)
{
    return order * 2 + (sign < 0 ? 0 : 1);
}

// Plans 2^order points on aligned scratch arrays (the transforms then accept any aligned pair).
// The caller holds plannerLock().
template <typename R>
void* makePlan(int order, int sign, unsigned flags)
{
    using F = Fftw<R>;
    const int n = 1 << order;
    AlignedPtr<typename FftC<R>::C> in = makeAligned<typename FftC<R>::C>(n);
    AlignedPtr<typename FftC<R>::C> out = makeAligned<typename FftC<R>::C>(n);
    if (!in || !out)
        return nullptr;
    auto plan = F::plan(n, reinterpret_cast<typename F::Cx*>(in.get()), reinterpret_cast<typename F::Cx*>(out.get()),
                        sign, flags);
    if (plan)
        g_plansMade.fetch_add(1);
    return static_cast<void*>(plan);
}

// The plan set-ups use. Once measuring is deferred, a size not cached yet is planned without
// measuring: from the wisdom when the planner measured it before (in this run or a loaded file),
// else estimated, which takes well under a millisecond; warm-ups measure estimated plans later.
template <typename R>
void* cachedPlan(int order, int sign)
{
    const int key = cacheKey(order, sign);
    {
        std::lock_guard<std::mutex> guard(cacheLock());
        auto it = planCache<R>().find(key);
        if (it != planCache<R>().end())
            return it->second.plan;
    }
    std::lock_guard<std::mutex> planner(plannerLock());
    {
        // Another thread may have planned it while this one waited for the planner.
        std::lock_guard<std::mutex> guard(cacheLock());
        auto it = planCache<R>().find(key);
        if (it != planCache<R>().end())
            return it->second.plan;
    }
    CachedPlan made;
    if (g_measuringDeferred.load()) {
        made.plan = makePlan<R>(order, sign, fftPlannerFlags() | FFTW_WISDOM_ONLY);
        made.measured = made.plan != nullptr;
        if (!made.plan)
            made.plan = makePlan<R>(order, sign, FFTW_ESTIMATE);
    } else {
        made.plan = makePlan<R>(order, sign, fftPlannerFlags());
        made.measured = made.plan != nullptr;
        if (made.measured)
            g_plansMeasured.fetch_add(1);
    }
    if (made.plan) {
        std::lock_guard<std::mutex> guard(cacheLock());
        planCache<R>().emplace(key, made);
    }
    return made.plan;
}

// Measures a size whose cached plan is estimated and puts the measured plan in its place, so
// set-ups from then on get it. Set-ups meanwhile still find the cache. Returns whether it
// measured.
template <typename R>
bool measureCachedPlan(int order, int sign)
{
    const int key = cacheKey(order, sign);
    std::lock_guard<std::mutex> planner(plannerLock());
    {
        std::lock_guard<std::mutex> guard(cacheLock());
        auto it = planCache<R>().find(key);
        if (it == planCache<R>().end() || it->second.measured)
            return false;
    }
    void* plan = makePlan<R>(order, sign, fftPlannerFlags());
    if (!plan)
        return false;
    g_plansMeasured.fetch_add(1);
    std::lock_guard<std::mutex> guard(cacheLock());
    CachedPlan& cached = planCache<R>()[key];
    replacedPlans().push_back(cached.plan);
    cached.plan = plan;
    cached.measured = true;
    return true;
}

} // namespace

unsigned fftPlannerFlags()
{
    return FFTW_MEASURE;
}

int fftPlansMade()
{
    return g_plansMade.load();
}

int fftPlansMeasured()
{
    return g_plansMeasured.load();
}

void deferFftMeasuring()
{
    g_measuringDeferred.store(true);
}

int warmUpFftPlans(const std::atomic<bool>* cancel)
{
    const int before = fftPlansMade();
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    // Every size first, quickly, so that no set-up waits behind a measurement; then the sizes
    // that had no wisdom are measured one by one.
    for (bool measure : {false, true}) {
        for (int order = FftC<float>::kMinOrder; order <= FftC<float>::kMaxOrder; ++order) {
            for (int sign : {FFTW_FORWARD, FFTW_BACKWARD}) {
                if (cancelled())
                    return fftPlansMade() - before;
                measure ? (void)measureCachedPlan<float>(order, sign) : (void)cachedPlan<float>(order, sign);
                if (cancelled())
                    return fftPlansMade() - before;
                measure ? (void)measureCachedPlan<double>(order, sign) : (void)cachedPlan<double>(order, sign);
            }
        }
    }
    return fftPlansMade() - before;
}

bool loadFftWisdom(const std::string& folder)
{
    const bool d = loadWisdom<double>(folder);
    const bool f = loadWisdom<float>(folder);
    return d && f;
}

bool saveFftWisdom(const std::string& folder)
{
    const bool d = saveWisdom<double>(folder);
    const bool f = saveWisdom<float>(folder);
    return d && f;
}

int prepareFftPlans(const std::string& folder, const std::atomic<bool>* cancel)
{
    loadFftWisdom(folder);
    const int made = warmUpFftPlans(cancel);
    if (made > 0)
        saveFftWisdom(folder);
    return made;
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
    using F = Fftw<R>;
    const R scale = R(1) / R(m_size);
    // An aligned source is transformed in place of a copy (an out-of-place complex plan keeps its
    // input) and the result scaled where it lands, still in the cache. Scaling by a power of two
    // is exact, so before or after the transform gives the same values.
    if (src != dst && F::aligned(src) && F::aligned(dst)) {
        F::execute(static_cast<typename F::Plan>(m_forward), reinterpret_cast<typename F::Cx*>(const_cast<C*>(src)),
                   reinterpret_cast<typename F::Cx*>(dst));
        scaleInPlace(reinterpret_cast<R*>(dst), 2 * m_size, scale);
        return StsOk;
    }
    scaledCopy(reinterpret_cast<const R*>(src), reinterpret_cast<R*>(m_in.get()), 2 * m_size, scale);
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
Status FftC<R>::forwardUnscaled(const C* src, C* dst)
{
    if (!src || !dst)
        return StsNullPtrErr;
    if (m_size == 0)
        return StsNotInitErr;
    if (src != dst && Fftw<R>::aligned(src))
        return execute(m_forward, src, dst);
    std::copy(src, src + m_size, m_in.get());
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
