#pragma once

// Sample types shared by every signal-processing block: a complex value is 're' then 'im', so an
// array of n complex values is 2n consecutive reals.
namespace Korvane {

template <typename T>
struct complex {
    T re;
    T im;
};

} // namespace Korvane

namespace vtr::dsp {

using Cplx32f = Korvane::complex<float>;
using Cplx64f = Korvane::complex<double>;

static_assert(sizeof(Cplx32f) == 2 * sizeof(float), "complex<float> must be two packed floats");
static_assert(sizeof(Cplx64f) == 2 * sizeof(double), "complex<double> must be two packed doubles");

} // namespace vtr::dsp
