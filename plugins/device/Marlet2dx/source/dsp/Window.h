#pragma once

#include "DspTypes.h"

#include <QMutex>

// One analysis window kept in four sample formats at once (float, complex float, double,
// complex double; the complex forms carry the window in the real part and 0 in the imaginary).
class Window {
public:
    // Fixed underlying type: a type read from settings may be any int (outside 1..14 it means
    // rectangular), and converting such a value to an enum without one is undefined.
    enum WINDOW : int {
        RECTANGULAR = 0,
        SINE = 1,
        SINC = 2,
        TRIANGULAR = 3,
        HANN = 4,
        HAMMING = 5,
        BLACKMAN = 6,
        BLACKMAN_HARRIS = 7,
        NUTTALL = 8,
        BLACKMAN_NUTTALL = 9,
        FLAT_TOP = 10,
        GAUSSIAN_03 = 11,
        GAUSSIAN_05 = 12,
        GAUSSIAN_12 = 13,
        KAISER = 14,
    };

    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Regenerates the window; false (nothing changed) when size < 1. A type outside 1..14 gives
    // the rectangular window. A one-point window is 1 before its divisor.
    bool init(WINDOW type, int size);

    // Multiplies n samples in place by the window (both parts by w[k]). Only the first size()
    // samples are touched when n is larger.
    void apply(Korvane::complex<float>* data, int n);
    void apply(Korvane::complex<double>* data, int n);

    WINDOW type() const { return m_type; }
    int size() const { return m_size; }

    // Raw buffers for callers that hold mutex() themselves.
    QMutex& mutex() { return m_mutex; }
    const float* real32() const { return m_real32; }
    const double* real64() const { return m_real64; }
    const Korvane::complex<float>* complex32() const { return m_complex32; }
    const Korvane::complex<double>* complex64() const { return m_complex64; }

    // The window value w[n] of 'type' for 'size' points, divisor included (in double).
    static void generate(WINDOW type, int size, double* out);

private:
    void release();

    QMutex m_mutex;
    WINDOW m_type = RECTANGULAR;
    int m_size = 0;
    float* m_real32 = nullptr;
    Korvane::complex<float>* m_complex32 = nullptr;
    double* m_real64 = nullptr;
    Korvane::complex<double>* m_complex64 = nullptr;
};
