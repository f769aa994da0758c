/*
 * Fills complex band-pass taps by shifting a low-pass sinc to the band's middle frequency.
 */
#include "BandDesign.h"

#include <cmath>

void designBandPass(COMPLEX* taps, int count, int centre, double low, double high)
{
    constexpr double kPi = 3.141592653589793238462643383279;
    const double g = (low - high) / 2.0;
    const double w = kPi * (low + high);
    for (int k = 0; k < count; ++k) {
        const int m = k + 1 - centre;
        // The limit of the sinc at m = 0, where the quotient would be 0 / 0.
        const double s = m == 0 ? 2.0 * g : std::sin(2.0 * kPi * m * g) / (kPi * m);
        const double phi = w * m;
        taps[k] = {2.0 * s * std::cos(phi), 2.0 * s * std::sin(phi)};
    }
}
