#pragma once

#include "DspComplex.h"

#include <vector>

// Automatic gain control with a look-ahead delay line (0.03 of the attack time in samples), hang
// time and separate attack and decay; when off, a fixed gain smoothed over 50 ms. The owners write
// the settings below directly and call updateTimeConstants after a change of attack, decay or hang.
class Agc {
public:
    Agc();

    bool on = true;
    double attack = 1.0;  // ms
    double decay = 400.0; // ms
    int hang = 400;       // ms
    double target = 0.0;  // dB
    double manualGain = 0.0; // dB

    // Gains restart at 1, time constants recomputed, hang counter 0, write position at the end.
    void setRate(double rate);
    // Limited to 120 dB and to at least the minimum + 1 dB.
    void setMaxGain(double db);
    // Limited to the maximum - 1 dB and to at least -60 dB.
    void setMinGain(double db);
    // Derived coefficients and linear gains; the delay line is resized and zeroed.
    void updateTimeConstants();
    // Zeroes the delay line.
    void reset();
    // Hang counter and write position back to 0.
    void restartHang()
    {
        m_hangCounter = 0;
        m_writePos = 0;
    }
    void process(COMPLEX* samples, unsigned n);

    double rate() const { return m_rate; }
    double maxGain() const { return m_maxGain; }
    double minGain() const { return m_minGain; }
    double currentGain() const { return m_gain; }
    double currentManualGain() const { return m_manual; }
    int hangCounter() const { return m_hangCounter; }
    int lookAhead() const { return m_lookAhead; }
    int writePosition() const { return m_writePos; }
    // The hang counter must exceed this before the gain may rise.
    int hangLimit() const { return static_cast<int>(m_hangSeconds * m_rate + m_lookAhead); }

private:
    double m_rate = 48000.0;
    double m_maxGain = 0.0;
    double m_minGain = -20.0;
    double m_d = 0.0; // attack
    double m_f = 0.0; // decay
    double m_b = 0.0; // manual smoothing
    double m_hangSeconds = 0.4;
    double m_linMax = 1.0;
    double m_linMin = 0.1;
    double m_linManual = 1.0;
    double m_linTarget = 1.0;
    double m_gain = 1.0;
    double m_manual = 1.0;
    int m_hangCounter = 0;
    int m_writePos = 0;
    int m_lookAhead = 1;
    std::vector<COMPLEX> m_delay;
};
