#pragma once

#include "DspTypes.h"

// The device plug-in's sample types: receive and transmit processing in 64-bit floating point.
using COMPLEX = Korvane::complex<double>;
using REAL = double;
