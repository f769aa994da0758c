#pragma once

#include <cmath>

// Small models of the transmit stages, from which the transmitter window draws its curves.
// Plain value records; all levels in dB.

struct TxNoiseGateCurve
{
    double ratio = 3.0;
    double threshold = -60.0;
};

struct TxCompressorCurve
{
    double ratio = 3.0;
    double inverseRatio = 1.0 / 3.0;
    double threshold = -60.0;
    int type = 0; // 0 hard knee, 1 soft knee
    double knee = 10.0; // half-width
    double kneeStart = 0.0;
    double kneeEnd = 0.0;
    // Output levels of the quadratic Bezier knee at kneeStart, the threshold and kneeEnd.
    double y0 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;

    TxCompressorCurve() { updateKnee(); }

    void updateKnee()
    {
        kneeStart = threshold - knee;
        kneeEnd = threshold + knee;
        y0 = kneeStart;
        y1 = threshold;
        y2 = threshold + knee / ratio;
    }
};

struct TxClipperCurve
{
    bool enable = false;
    int type = 0; // 0 hard
    double knee = 0.1;
    double threshold = 0.0;
    double outGain = 0.0;
};

// One second-order section, a0 normalised to 1. A new one is a flat peak filter (normalised
// frequency 0.1, quality 1, gain 0 dB).
struct BiQuadFilter
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;

    BiQuadFilter()
    {
        // Peak at 0.1 of the sample rate, quality 1, 0 dB: numerator and denominator agree.
        const double w = 2.0 * 3.14159265358979323846 * 0.1;
        const double alpha = std::sin(w) / 2.0;
        a1 = -2.0 * std::cos(w) / (1.0 + alpha);
        a2 = (1.0 - alpha) / (1.0 + alpha);
        b1 = a1;
        b2 = a2;
    }
};
