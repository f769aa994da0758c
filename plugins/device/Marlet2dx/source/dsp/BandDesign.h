#pragma once

#include "DspComplex.h"

// Windowless complex band-pass taps shared by the FFT filters and the equaliser kernels: for
// k = 0 .. taps-1 and m = k + 1 - centre, tap(k) = -2 * the ideal complex band-pass from low to
// high (fractions of the sample rate), delayed to the centre. The filters normalise the factor away.
void designBandPass(COMPLEX* taps, int count, int centre, double low, double high);
