/*
 * Wraps FFT plans of a fixed power-of-two size for double and float complex data. init must
 * succeed before any transform; m_size is the size that transforms accept, and 0 makes them refuse
 * all calls. Failures are returned as false, and a failing plan or transform also leaves its code
 * in m_status. Spectrum guards its state with a spin lock, while Spectrum32f locks only its
 * window's mutex.
 */
#include "Spectrum.h"

#include "SpinLockGuard.h"

#include <QDebug>

namespace {

bool isPowerOfTwo(int n)
{
    // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 12 & 11 is
    // 8. A size of 1 is refused.
    return n > 1 && (n & (n - 1)) == 0;
}

int log2Of(int n)
{
    int order = 0;
    while ((1 << order) < n)
        ++order;
    return order;
}

void logStatus(const char* signature, int place, int status, int size)
{
    qWarning().noquote() << signature << place << "size:" << size << vtr::dsp::statusText(status);
}

} // namespace

Spectrum::Spectrum() = default;
Spectrum::~Spectrum() = default;

// The second and third arguments are ignored. A size refused by the first two checks leaves the
// earlier transform usable, since nothing has been changed yet.
bool Spectrum::init(int size, bool, Window::WINDOW)
{
    static const char* const sig = "bool Spectrum::init(int, bool, Window::WINDOW)";
    if (!isPowerOfTwo(size)) {
        qWarning().noquote() << sig << 1 << "size:" << size << "Size isn't pow 2!";
        return false;
    }
    // The transform buffers and plans hold 16384 points at most.
    if (size <= 8 || size > kCapacity) {
        qWarning().noquote() << sig << 2 << "size:" << size << "Size incorrect!";
        return false;
    }
    // The slow parts run before the spin lock is taken: the plan lookup and the window, which
    // guards itself and which the transforms never read (applyWindow stays false).
    vtr::dsp::Fft64fc fft;
    const int planStatus = fft.init(log2Of(size));
    const bool windowMade = m_window.init(Window::BLACKMAN_NUTTALL, size);

    // The old transform leaves in 'fft' and is freed after the lock is released.
    SpinLockGuard guard(m_lock);
    m_applyWindow = false;
    // The local plan is declared before the guard, and locals are destroyed in reverse order, so
    // the lock is released before the old plan is freed.
    m_fft.swap(fft);
    m_size = size;
    if (!windowMade) {
        qWarning().noquote() << sig << 4 << "size:" << size << "Window.init() - error!";
        // The old plan has already been swapped out, so the size must go to 0 to make later
        // transforms refuse their input.
        m_size = 0;
        return false;
    }
    if (planStatus != vtr::dsp::StsOk) {
        m_status = planStatus;
        logStatus(sig, 5, planStatus, size);
        m_size = 0;
        return false;
    }
    m_status = vtr::dsp::StsOk;
    return true;
}

bool Spectrum::dFft(Korvane::complex<double>* data, int size)
{
    static const char* const sig = "bool Spectrum::dFft(Korvane::complex<double>*, int)";
    SpinLockGuard guard(m_lock);
    // The test for 0 is needed because a caller passing size 0 would otherwise match the
    // unprepared state.
    if (!data || size != m_size || m_size == 0) {
        qWarning().noquote() << sig << 1 << "data:" << static_cast<const void*>(data) << "size:" << size
                             << "): Input parameters - error!";
        return false;
    }
    const int s = m_applyWindow ? m_fft.forward(data, m_window.real64(), data) : m_fft.forward(data, data);
    if (s != vtr::dsp::StsOk) {
        // A successful transform does not clear this, so the code stays until a later failure or a
        // successful init replaces it.
        m_status = s;
        logStatus(sig, 2, s, size);
        return false;
    }
    return true;
}

bool Spectrum::iFft(Korvane::complex<double>* data, int size)
{
    static const char* const sig = "bool Spectrum::iFft(Korvane::complex<double>*, int)";
    SpinLockGuard guard(m_lock);
    if (!data || size != m_size || m_size == 0) {
        qWarning().noquote() << sig << 1 << "data:" << static_cast<const void*>(data) << "size:" << size
                             << "): Input parameters - error!";
        return false;
    }
    const int s = m_fft.inverse(data, data);
    if (s != vtr::dsp::StsOk) {
        m_status = s;
        logStatus(sig, 2, s, size);
        return false;
    }
    return true;
}

Spectrum32f::Spectrum32f() = default;
Spectrum32f::~Spectrum32f() = default;

// Replaces the plan, size and window flag without a lock of its own, so it must not overlap dFft
// on the same object. An unsuitable size returns before any change; the smallest size accepted is
// 16.
bool Spectrum32f::init(int size, bool, Window::WINDOW window)
{
    static const char* const sig = "bool Spectrum32f::init(int, bool, Window::WINDOW)";
    if (!isPowerOfTwo(size) || size < 9 || size > kCapacity)
        return false;
    m_applyWindow = true;
    m_fft = vtr::dsp::Fft32fc();
    m_size = size;
    if (!m_window.init(window, size)) {
        qWarning().noquote() << sig << 1 << "size:" << size << "Window.init() - error!";
        // Undoes the size stored above, so dFft rejects calls instead of running on the empty
        // plan.
        m_size = 0;
        return false;
    }
    const int s = m_fft.init(log2Of(size));
    if (s != vtr::dsp::StsOk) {
        m_status = s;
        logStatus(sig, 2, s, size);
        m_size = 0;
        return false;
    }
    m_status = vtr::dsp::StsOk;
    return true;
}

bool Spectrum32f::dFft(Korvane::complex<float>* data, int size)
{
    // Transforms in place by passing the same buffer as source and destination.
    return dFft(data, data, size);
}

bool Spectrum32f::dFft(const Korvane::complex<float>* src, Korvane::complex<float>* dst, int size)
{
    static const char* const sig = "bool Spectrum32f::dFft(Korvane::complex<float>*, int)";
    if (!src || !dst || size != m_size || m_size == 0) {
        qWarning().noquote() << sig << 1 << "data:" << static_cast<const void*>(src) << "size:" << size
                             << "): Input parameters - error!";
        return false;
    }
    int s;
    // The window's mutex is held until forward returns, because the table is read throughout the
    // windowed copy; the unwindowed path needs no mutex.
    if (m_applyWindow) {
        // The window (and the 1/N scale) is applied while copying into the transform's buffer.
        QMutexLocker locker(&m_window.mutex());
        s = m_fft.forward(src, m_window.real32(), dst);
    } else {
        s = m_fft.forward(src, dst);
    }
    if (s != vtr::dsp::StsOk) {
        m_status = s;
        logStatus(sig, 2, s, size);
        return false;
    }
    return true;
}
