/*
 * Computes window functions and multiplies complex sample blocks by them. init() calculates the
 * window once in double and derives the other three formats from it, so they agree to within float
 * rounding. The mutex keeps init() from freeing the buffers while apply() reads them. QMutex is
 * not recursive by default, so a caller holding mutex() must not call init() or apply().
 */
#include "Window.h"

#include "DspMemory.h"
#include "DspVector.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793238462643383279;

// Modified Bessel function of the first kind, order 0, by its first ten series terms.
double besselI0(double x)
{
    double sum = 1.0;
    long long factorial = 1;
    for (int k = 1; k <= 9; ++k) {
        factorial *= k;
        const double term = std::pow(x / 2.0, k) / double(factorial);
        sum += term * term;
    }
    return sum;
}

// The signs alternate, so at the centre, where cos(k pi) alternates as well, the terms all add up:
// the Hann pair gives 0.5 + 0.5 = 1 there and 0 at the ends.
double cosineSum(const double* a, int terms, int n, int size)
{
    double w = 0.0;
    double sign = 1.0;
    for (int k = 0; k < terms; ++k) {
        w += sign * a[k] * std::cos(2.0 * kPi * k * n / (size - 1));
        sign = -sign;
    }
    return w;
}

} // namespace

Window::Window() = default;

Window::~Window()
{
    release();
}

// Takes no lock itself, because init() calls it with the mutex held. The pointers are nulled so
// that a second call cannot free a buffer twice.
void Window::release()
{
    vtr::dsp::dspFree(m_real32);
    vtr::dsp::dspFree(m_complex32);
    vtr::dsp::dspFree(m_real64);
    vtr::dsp::dspFree(m_complex64);
    m_real32 = nullptr;
    m_complex32 = nullptr;
    m_real64 = nullptr;
    m_complex64 = nullptr;
}

void Window::generate(WINDOW type, int N, double* w)
{
    if (type < SINE || type > KAISER)
        type = RECTANGULAR;
    static const double blackman[] = {0.42, 0.5, 0.08};
    static const double blackmanHarris[] = {0.35875, 0.48829, 0.14128, 0.01168};
    static const double nuttall[] = {0.355768, 0.487396, 0.144232, 0.012604};
    static const double blackmanNuttall[] = {0.3635819, 0.4891775, 0.1365995, 0.0106411};
    static const double flatTop[] = {1.0, 1.93, 1.29, 0.388, 0.032};
    static const double hann[] = {0.5, 0.5};
    static const double hamming[] = {0.54, 0.46};

    // Scales the finished window. For Hann, 10^-0.3 is about 0.501, close to the window's mean of
    // 0.5, so its peak becomes about 2. Kaiser is divided by its own peak, I0(3) or about 4.88,
    // and so peaks at 1.
    double divisor = 1.0;
    switch (type) {
    case RECTANGULAR: divisor = 1.0; break;
    case SINE: divisor = std::pow(10.0, -0.1965); break;
    case SINC: divisor = std::pow(10.0, -0.075); break;
    case TRIANGULAR: divisor = std::pow(10.0, -0.3); break;
    case HANN: divisor = std::pow(10.0, -0.3); break;
    case HAMMING: divisor = std::pow(10.0, -0.2685); break;
    case BLACKMAN: divisor = std::pow(10.0, -0.377); break;
    case BLACKMAN_HARRIS: divisor = std::pow(10.0, -0.4455); break;
    case NUTTALL: divisor = std::pow(10.0, -0.45); break;
    case BLACKMAN_NUTTALL: divisor = std::pow(10.0, -0.44); break;
    case FLAT_TOP: divisor = std::pow(10.0, 0.05); break;
    case GAUSSIAN_03: divisor = std::pow(10.0, -0.7); break;
    case GAUSSIAN_05: divisor = std::pow(10.0, -0.474); break;
    case GAUSSIAN_12: divisor = std::pow(10.0, -0.298); break;
    case KAISER: divisor = besselI0(3.0); break;
    }

    if (N == 1 && type != RECTANGULAR && type != KAISER) {
        w[0] = 1.0 / divisor; // the centre value; the formulas divide by N - 1 = 0
        return;
    }
    // Fills w from both ends before the main loop, which reads each w[n] back and divides it. N =
    // 5 gives 0, 0.5, 1, 0.5, 0; for even N the last pass sets both middle values to 1.
    if (type == TRIANGULAR) {
        const int half = N / 2;
        for (int t = 0; t <= half; ++t)
            w[t] = w[N - 1 - t] = double(t) / half;
    }
    const int Q = (N - 1) / 2;
    for (int n = 0; n < N; ++n) {
        double v = 1.0;
        switch (type) {
        case RECTANGULAR: v = 1.0; break;
        case SINE: v = std::sin(kPi * n / (N - 1)); break;
        case SINC: {
            // x runs from -1 to 1 in radians, so the ends are sin(1), about 0.84, and not 0. For
            // odd N the middle x is 0 and needs the limit value 1.
            const double x = 2.0 * n / (N - 1) - 1.0;
            v = x == 0.0 ? 1.0 : std::sin(x) / x;
            break;
        }
        case TRIANGULAR: v = w[n]; break;
        case HANN: v = cosineSum(hann, 2, n, N); break;
        case HAMMING: v = cosineSum(hamming, 2, n, N); break;
        case BLACKMAN: v = cosineSum(blackman, 3, n, N); break;
        case BLACKMAN_HARRIS: v = cosineSum(blackmanHarris, 4, n, N); break;
        case NUTTALL: v = cosineSum(nuttall, 4, n, N); break;
        case BLACKMAN_NUTTALL: v = cosineSum(blackmanNuttall, 4, n, N); break;
        case FLAT_TOP: v = cosineSum(flatTop, 5, n, N); break;
        case GAUSSIAN_03:
        case GAUSSIAN_05:
        case GAUSSIAN_12: {
            const double sigma = type == GAUSSIAN_03 ? 0.3 : (type == GAUSSIAN_05 ? 0.5 : 1.2);
            const int d = n - Q;
            // Reached with N = 2, where r would divide by zero.
            if (Q == 0) {
                v = d == 0 ? 1.0 : 0.0;
            } else {
                // Sigma is relative to the half length: with sigma 0.5 and N = 5, Q is 2, r is -2
                // and 2 at the ends, and v is about 0.135 there.
                const double r = double(d) / (sigma * Q);
                v = std::exp(-0.5 * r * r);
            }
            break;
        }
        case KAISER: {
            // Dividing by N + 1 keeps r inside -1..1 even at the ends: N = 3 gives -0.5, 0 and
            // 0.5.
            const double r = (2.0 * (n + 1) - (N + 1)) / double(N + 1);
            v = besselI0(3.0 * std::sqrt(std::max(0.0, 1.0 - r * r)));
            break;
        }
        }
        w[n] = v / divisor;
    }
}

bool Window::init(WINDOW type, int size)
{
    if (size < 1)
        return false;
    QMutexLocker locker(&m_mutex);
    release();
    m_type = type;
    m_size = size;
    m_real32 = vtr::dsp::dspAlloc<float>(size);
    m_complex32 = vtr::dsp::dspAlloc<Korvane::complex<float>>(size);
    m_real64 = vtr::dsp::dspAlloc<double>(size);
    m_complex64 = vtr::dsp::dspAlloc<Korvane::complex<double>>(size);
    // A failed allocation leaves no buffers and size 0, so apply() changes nothing until a later
    // init() succeeds.
    if (!m_real32 || !m_complex32 || !m_real64 || !m_complex64) {
        release();
        m_size = 0;
        return false;
    }
    generate(type, size, m_real64);
    for (int n = 0; n < size; ++n) {
        m_real32[n] = float(m_real64[n]);
        m_complex32[n] = {m_real32[n], 0.0f};
        m_complex64[n] = {m_real64[n], 0.0};
    }
    return true;
}

void Window::apply(Korvane::complex<float>* data, int n)
{
    QMutexLocker locker(&m_mutex);
    // m_size has to be read under the lock, together with the buffer it describes. Before the
    // first init() it is 0 and the data stays untouched.
    const int len = std::min(n, m_size);
    if (data && len > 0)
        vtr::dsp::mul(data, m_real32, data, len);
}

void Window::apply(Korvane::complex<double>* data, int n)
{
    QMutexLocker locker(&m_mutex);
    const int len = std::min(n, m_size);
    if (data && len > 0)
        vtr::dsp::mul(data, m_real64, data, len);
}
