/*
 * Maps a status code to a fixed English text in static storage, so the caller must not free it.
 */
#include "DspStatus.h"

const char* vtr::dsp::statusText(int status)
{
    switch (status) {
    case StsOk: return "No errors";
    case StsSizeErr: return "Wrong value of the data size";
    case StsBadArgErr: return "Bad argument";
    case StsNullPtrErr: return "Null pointer";
    case StsMemAllocErr: return "Not enough memory";
    case StsFftOrderErr: return "Wrong FFT order (4..14)";
    case StsFftPlanErr: return "FFT plan could not be made";
    case StsNotInitErr: return "Object is not initialised";
    // Takes an int, so codes outside Status land here too.
    default: return "Unknown status";
    }
}
