#pragma once

namespace vtr::dsp {

// Result of every primitive: 0 is success, negative values are errors.
enum Status : int {
    StsOk = 0,
    StsSizeErr = -6,      // a length below 1 or above what the object holds
    StsBadArgErr = -7,    // an argument outside its range
    StsNullPtrErr = -8,   // a null pointer
    StsMemAllocErr = -9,  // out of memory
    StsFftOrderErr = -15, // FFT order outside 4..14
    StsFftPlanErr = -20,  // the FFT library could not make a plan
    StsNotInitErr = -21,  // the object was not set up
};

// A short English text for a status code (never null).
const char* statusText(int status);

} // namespace vtr::dsp
