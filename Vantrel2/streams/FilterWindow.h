#pragma once

#include <vector>

// Blackman-Nuttall window raised by 10^0.44, applied to filter taps. At least 32 points.
class FilterWindow
{
public:
    static constexpr unsigned int minLength = 32;

    // Computes the window for n points (raised to 32); nothing when n is the current length.
    void setLength(unsigned int n);

    unsigned int length() const { return m_length; }
    const double* values() const { return m_window.data(); }

    // Multiplies re[i] and im[i] (i < length) by the window.
    void apply(double* re, double* im) const;
    void apply(double* values) const;

    // Scratch arrays of length() doubles for splitting complex taps.
    double* realPart() { return m_real.data(); }
    double* imagPart() { return m_imag.data(); }

private:
    unsigned int m_length = 0;
    std::vector<double> m_window;
    std::vector<double> m_real;
    std::vector<double> m_imag;
};
