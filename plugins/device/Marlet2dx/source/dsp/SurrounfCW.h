#pragma once

#include "DspComplex.h"
#include "DspMemory.h"
#include "FftFilter.h"

#include <vector>

// CW stereo effect: the band below the CW pitch to the left ear, the band from the pitch to
// twice the pitch to the right (swapped on request).
class SurrounfCW {
public:
    static constexpr int kCapacity = 16384;

    SurrounfCW();
    SurrounfCW(const SurrounfCW&) = delete;
    SurrounfCW& operator=(const SurrounfCW&) = delete;

    // Re-designs both filters and zeroes their overlap.
    void setRate(double rate);
    // Re-designs both filters.
    void setPitch(double pitch);
    // Re-designs both filters with the new length.
    void setTaps(int taps);
    void setOn(bool on) { m_on = on; }
    void setSwap(bool swap) { m_swap = swap; }
    // Zeroes both filters' overlap.
    void reset();
    void process(COMPLEX* samples, int n);

    bool on() const { return m_on; }
    bool swap() const { return m_swap; }
    double rate() const { return m_rate; }
    double pitch() const { return m_pitch; }
    int taps() const { return m_taps; }

private:
    void design();

    bool m_on = false;
    double m_rate = 39062.5;
    double m_pitch = 700.0;
    int m_taps = 140;
    bool m_swap = false;
    FftFilter m_low;
    FftFilter m_high;
    vtr::dsp::AlignedPtr<COMPLEX> m_lowWork;
    vtr::dsp::AlignedPtr<COMPLEX> m_highWork;
};

// Binaural delay line: the right channel runs 'delay' milliseconds (at most 20) behind the left.
class BinauralDelay {
public:
    BinauralDelay();

    // Limited to 0..20 ms; the delay in samples is truncated and the line refilled with zeros.
    void setDelay(double ms);
    // Used by the next setDelay.
    void setRate(double rate) { m_rate = rate; }
    // Switches the line and refills it with zeros.
    void setOn(bool on);
    void process(COMPLEX* samples, unsigned n);

    bool on() const { return m_on; }
    double rate() const { return m_rate; }
    double delay() const { return m_delay; }
    unsigned long long delaySamples() const { return m_delaySamples; }

private:
    bool m_on = false;
    double m_rate = 48000.0;
    double m_delay = 0.0;
    unsigned long long m_delaySamples = 0;
    std::vector<double> m_right; // ring of the delayed right channel
    std::size_t m_position = 0;
};
