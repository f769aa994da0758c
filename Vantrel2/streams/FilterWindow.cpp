/*
 * Tabulates a cosine-sum window once per length and multiplies it into taps in place. apply()
 * covers m_length entries, which can exceed the length asked for, so callers compare length()
 * first.
 */
#include "FilterWindow.h"

#include "DspVector.h"

#include <cmath>

void FilterWindow::setLength(unsigned int n)
{
    if (n == m_length)
        return;
    if (n < minLength)
        n = minLength;
    m_length = n;
    m_window.assign(n, 0.0);
    m_real.assign(n, 0.0);
    m_imag.assign(n, 0.0);
    const double d = double(n - 1);
    const double scale = 1.0 / std::pow(10.0, -0.44);
    for (unsigned int i = 0; i < n; ++i) {
        // With at least 32 points d is never 0; x runs from 0 to 2 pi, making both ends equal.
        const double x = 2.0 * M_PI * double(i) / d;
        m_window[i] = (0.3635819 - 0.4891775 * std::cos(x) + 0.1365995 * std::cos(2.0 * x)
                       - 0.0106411 * std::cos(3.0 * x))
                      * scale;
    }
}

void FilterWindow::apply(double* re, double* im) const
{
    vtr::dsp::mul(m_window.data(), re, int(m_length));
    vtr::dsp::mul(m_window.data(), im, int(m_length));
}

void FilterWindow::apply(double* values) const
{
    vtr::dsp::mul(m_window.data(), values, int(m_length));
}
