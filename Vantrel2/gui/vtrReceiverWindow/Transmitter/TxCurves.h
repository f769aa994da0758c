#pragma once

#include <algorithm>
#include <array>
#include <cmath>

// Small models of the transmit stages, from which the transmitter window draws its curves.
// Plain value records; all levels in dB.

struct TxNoiseGateCurve
{
    double ratio = 3.0;
    double threshold = -60.0;

    // Downward expansion below the threshold.
    double transferCurve(double x) const
    {
        return x >= threshold ? x : threshold + (x - threshold) * ratio;
    }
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

    double transferCurve(double x) const
    {
        if (type == 0)
            return x > threshold ? threshold + (x - threshold) * inverseRatio : x;
        if (x < kneeStart)
            return x;
        if (x > kneeEnd)
            return threshold + (x - threshold) * inverseRatio;
        const double t = (x - kneeStart) / (kneeEnd - kneeStart);
        const double u = 1.0 - t;
        return u * u * y0 + 2.0 * u * t * y1 + t * t * y2;
    }
};

struct TxClipperCurve
{
    bool enable = false;
    int type = 0; // 0 hard
    double knee = 0.1;
    double threshold = 0.0;
    double outGain = 0.0;

    static constexpr int SineSamples = 100;

    // Hard clipping of samples at full scale after the gain that brings the threshold there.
    void process(double* samples, int count) const
    {
        if (!enable)
            return;
        const double in = std::pow(10.0, -threshold / 20.0);
        const double out = std::pow(10.0, outGain / 20.0);
        for (int i = 0; i < count; ++i)
            samples[i] = std::clamp(samples[i] * in, -1.0, 1.0) * out;
    }

    // One period of a full-scale sine in 100 samples, through the clipper.
    std::array<double, SineSamples> clippedSine() const
    {
        std::array<double, SineSamples> s{};
        double phase = 0.0;
        for (double& v : s) {
            v = std::sin(phase);
            phase += 0.06283185307179587;
        }
        process(s.data(), SineSamples);
        return s;
    }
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

    enum Type { Lowpass, Highpass, Bandpass, Notch, Peak, LowShelf, HighShelf };

    // Bilinear-transform design at the normalised frequency fc (frequency / sample rate); the
    // shelves have a fixed quality of 1/sqrt(2). Any other type keeps the coefficients.
    void design(int type, double fc, double q, double gainDb)
    {
        const double Q = std::max(0.1, q);
        const double V = std::pow(10.0, std::fabs(gainDb) / 20.0);
        const double K = std::tan(3.14159265358979323846 * fc);
        const double KK = K * K;
        const double r = std::sqrt(2.0);
        const double rV = std::sqrt(2.0 * V);
        const double N = 1.0 / (1.0 + K / Q + KK);
        switch (type) {
        case Lowpass:
            b0 = KK * N;
            b1 = 2.0 * b0;
            b2 = b0;
            a1 = 2.0 * (KK - 1.0) * N;
            a2 = (1.0 - K / Q + KK) * N;
            break;
        case Highpass:
            b0 = N;
            b1 = -2.0 * N;
            b2 = N;
            a1 = 2.0 * (KK - 1.0) * N;
            a2 = (1.0 - K / Q + KK) * N;
            break;
        case Bandpass:
            b0 = K / Q * N;
            b1 = 0.0;
            b2 = -b0;
            a1 = 2.0 * (KK - 1.0) * N;
            a2 = (1.0 - K / Q + KK) * N;
            break;
        case Notch:
            b0 = (1.0 + KK) * N;
            b1 = 2.0 * (KK - 1.0) * N;
            b2 = b0;
            a1 = b1;
            a2 = (1.0 - K / Q + KK) * N;
            break;
        case Peak:
            if (gainDb >= 0.0) {
                b0 = (1.0 + V * K / Q + KK) * N;
                b1 = 2.0 * (KK - 1.0) * N;
                b2 = (1.0 - V * K / Q + KK) * N;
                a1 = b1;
                a2 = (1.0 - K / Q + KK) * N;
            } else {
                const double M = 1.0 / (1.0 + V * K / Q + KK);
                b0 = (1.0 + K / Q + KK) * M;
                b1 = 2.0 * (KK - 1.0) * M;
                b2 = (1.0 - K / Q + KK) * M;
                a1 = b1;
                a2 = (1.0 - V * K / Q + KK) * M;
            }
            break;
        case LowShelf:
            if (gainDb >= 0.0) {
                const double S = 1.0 / (1.0 + r * K + KK);
                b0 = (1.0 + rV * K + V * KK) * S;
                b1 = 2.0 * (V * KK - 1.0) * S;
                b2 = (1.0 - rV * K + V * KK) * S;
                a1 = 2.0 * (KK - 1.0) * S;
                a2 = (1.0 - r * K + KK) * S;
            } else {
                const double S = 1.0 / (1.0 + rV * K + V * KK);
                b0 = (1.0 + r * K + KK) * S;
                b1 = 2.0 * (KK - 1.0) * S;
                b2 = (1.0 - r * K + KK) * S;
                a1 = 2.0 * (V * KK - 1.0) * S;
                a2 = (1.0 - rV * K + V * KK) * S;
            }
            break;
        case HighShelf:
            if (gainDb >= 0.0) {
                const double S = 1.0 / (1.0 + r * K + KK);
                b0 = (V + rV * K + KK) * S;
                b1 = 2.0 * (KK - V) * S;
                b2 = (V - rV * K + KK) * S;
                a1 = 2.0 * (KK - 1.0) * S;
                a2 = (1.0 - r * K + KK) * S;
            } else {
                const double S = 1.0 / (V + rV * K + KK);
                b0 = (1.0 + r * K + KK) * S;
                b1 = 2.0 * (KK - 1.0) * S;
                b2 = (1.0 - r * K + KK) * S;
                a1 = 2.0 * (KK - V) * S;
                a2 = (V - rV * K + KK) * S;
            }
            break;
        default:
            break;
        }
    }

    // Magnitude in dB at the normalised frequency f, floored at -110 dB.
    double magnitudeDb(double f) const
    {
        const double w = 2.0 * 3.14159265358979323846 * f;
        return magnitudeDbAt(std::cos(w), std::cos(2.0 * w));
    }

    // The same from cos w and cos 2w, for callers that keep them per frequency.
    double magnitudeDbAt(double cosW, double cos2W) const
    {
        const double num = b0 * b0 + b1 * b1 + b2 * b2 + 2.0 * (b0 * b1 + b1 * b2) * cosW + 2.0 * b0 * b2 * cos2W;
        double den = 1.0 + a1 * a1 + a2 * a2 + 2.0 * (a1 + a1 * a2) * cosW + 2.0 * a2 * cos2W;
        if (den == 0.0)
            den = -1e-10;
        return 10.0 * std::log10(std::max(1e-11, num / den));
    }
};
