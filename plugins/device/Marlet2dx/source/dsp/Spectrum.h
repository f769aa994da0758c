#pragma once

#include "DspFft.h"
#include "DspTypes.h"
#include "SpinLockGuard.h"
#include "Window.h"

#include <atomic>

// Complex 64-bit FFT of a power-of-two size (16 .. 16384) for the FFT filters. The forward
// transform is scaled by 1/N, the inverse is not. init, dFft and iFft each hold the object's spin
// lock; init looks the FFT plan up and builds the window before it takes the lock, so a
// re-initialisation holds it only to swap the new set-up in.
class Spectrum {
public:
    static constexpr int kCapacity = 16384;

    Spectrum();
    ~Spectrum();
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    // The bool and window arguments are ignored: the window is always BLACKMAN_NUTTALL and is
    // never applied by dFft.
    bool init(int size, bool applyWindow = false, Window::WINDOW window = Window::BLACKMAN_NUTTALL);
    bool dFft(Korvane::complex<double>* data, int size);
    bool iFft(Korvane::complex<double>* data, int size);

    int size() const { return m_size; }
    int status() const { return m_status; }

private:
    int m_size = 0;
    bool m_applyWindow = false;
    int m_status = 0;
    vtr::dsp::Fft64fc m_fft;
    Window m_window;
    SpinLockFlag m_lock{0};
};

// Complex 32-bit FFT with windowing for the panorama spectra. Its owner serialises the calls.
class Spectrum32f {
public:
    static constexpr int kCapacity = 16384;

    Spectrum32f();
    ~Spectrum32f();
    Spectrum32f(const Spectrum32f&) = delete;
    Spectrum32f& operator=(const Spectrum32f&) = delete;

    // Sizes 16 .. 16384, powers of two; anything else fails silently. The bool is ignored: a
    // successful init always windows.
    bool init(int size, bool applyWindow, Window::WINDOW window);
    bool dFft(Korvane::complex<float>* data, int size);
    // The same from src into dst (src is left as it was).
    bool dFft(const Korvane::complex<float>* src, Korvane::complex<float>* dst, int size);

    int size() const { return m_size; }
    int status() const { return m_status; }

private:
    int m_size = 0;
    bool m_applyWindow = false;
    int m_status = 0;
    vtr::dsp::Fft32fc m_fft;
    Window m_window;
};
