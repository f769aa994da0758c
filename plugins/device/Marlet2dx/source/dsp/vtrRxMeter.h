#pragma once

#include "DspComplex.h"

// Level meters of a receiver channel: the ADC peak of each part and the mean signal power, in
// dB, smoothed from block to block. Levels outside [-200, 100] or not finite count as -100.
class vtrRxMeter {
public:
    void processADC(const COMPLEX* samples, int n);
    void process(const COMPLEX* samples, int n);

    double fastLevel() const { return m_fast; }
    double slowLevel() const { return m_slow; }
    double adcLevelI() const { return m_adcI; }
    double adcLevelQ() const { return m_adcQ; }
    int status() const { return m_status; }

    static bool valid(double level);

private:
    int m_status = 0;
    double m_fast = -140.0;
    double m_slow = -140.0;
    double m_adcI = -120.0;
    double m_adcQ = -120.0;
    double m_adcSmoothing = 0.005;
};

// Level squelch: a block whose level lies more than 3 dB below the threshold is set to zero.
class vtrSql {
public:
    // Always true.
    bool process(COMPLEX* samples, int n, double level);

    void setOn(bool on) { m_on = on; }
    void setThreshold(double db) { m_threshold = db; }
    bool on() const { return m_on; }
    double threshold() const { return m_threshold; }

private:
    bool m_on = false;
    double m_threshold = 0.01;
    int m_status = 0;
};

// Peak level of a block in dB for the transmit meters: the larger of the parts' peaks, each
// limited to -100..10 dB. False (levelDb untouched) for null samples or n <= 0.
bool blockPeakLevel(const COMPLEX* samples, int n, double& levelDb);
