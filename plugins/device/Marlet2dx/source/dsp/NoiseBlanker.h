#pragma once

#include "DspComplex.h"

#include <array>
#include <vector>

// Impulse noise blanker for one receiver's IQ blocks, in place. Blanker 1 delays the signal by two
// samples and zeroes seven outputs around a sample whose power exceeds the running mean power by
// threshold1; blanker 2 replaces a sample whose power exceeds the mean by threshold2 with a
// smoothed value. The thresholds are power ratios.
class NoiseBlanker
{
public:
    static constexpr int kDelay = 8;

    NoiseBlanker();

    // Sets both thresholds and clears the state: mean power 1, delay line empty, both blankers
    // off. Always true.
    bool init(double threshold1, double threshold2);

    // Runs the enabled blankers over n samples in place; false for no data or n < 1.
    bool process(COMPLEX* x, int n);

    bool nb1Enabled() const { return m_nb1Enabled; }
    void setNb1Enabled(bool on) { m_nb1Enabled = on; }
    bool nb2Enabled() const { return m_nb2Enabled; }
    void setNb2Enabled(bool on) { m_nb2Enabled = on; }
    double threshold1() const { return m_threshold1; }
    void setThreshold1(double ratio) { m_threshold1 = ratio; }
    double threshold2() const { return m_threshold2; }
    void setThreshold2(double ratio) { m_threshold2 = ratio; }

    double average() const { return m_average; }
    int readIndex() const { return m_readIndex; }
    int writeIndex() const { return m_writeIndex; }

private:
    double m_threshold1 = 1.65;
    double m_threshold2 = 2.48;
    double m_average = 1.0;
    double m_smoothedRe = 0.0;
    double m_smoothedIm = 0.0;
    std::array<COMPLEX, kDelay> m_delay{};
    int m_readIndex = 2;
    int m_writeIndex = 0;
    int m_hold = 0;
    bool m_nb1Enabled = false;
    bool m_nb2Enabled = false;
    std::vector<double> m_power;
};
