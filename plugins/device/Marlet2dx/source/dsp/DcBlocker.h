#pragma once

#include "DspComplex.h"

// First-order DC blocker per part: y = x - x1 + pole * y1, state carried across blocks.
class DcBlocker {
public:
    explicit DcBlocker(double pole = 0.995) : m_pole(pole) {}

    void process(COMPLEX* samples, int n)
    {
        if (!samples)
            return;
        double xr = m_xr, yr = m_yr, xi = m_xi, yi = m_yi;
        const double R = m_pole;
        for (int k = 0; k < n; ++k) {
            const double re = samples[k].re, im = samples[k].im;
            yr = re - xr + R * yr;
            yi = im - xi + R * yi;
            xr = re;
            xi = im;
            samples[k] = {yr, yi};
        }
        m_xr = xr;
        m_yr = yr;
        m_xi = xi;
        m_yi = yi;
    }
    void clear() { m_xr = m_yr = m_xi = m_yi = 0.0; }

    void setPole(double pole) { m_pole = pole; }
    double pole() const { return m_pole; }

private:
    double m_pole;
    double m_xr = 0.0, m_yr = 0.0, m_xi = 0.0, m_yi = 0.0;
};

// The switchable DC blocker of the receive input and the transmitter; its owner sets the pole.
class DcBlockFilter {
public:
    void process(COMPLEX* data, unsigned n)
    {
        if (m_enabled)
            m_blocker.process(data, static_cast<int>(n));
    }
    void clear() { m_blocker.clear(); }

    void setPole(double pole) { m_blocker.setPole(pole); }
    double pole() const { return m_blocker.pole(); }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }

private:
    DcBlocker m_blocker{0.0};
    bool m_enabled = true;
};
