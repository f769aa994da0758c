#pragma once

// One quick-memory state of a receiver's panorama, in hertz, as it was when taken.
struct QuickMemEntry
{
    double centerFreq = 0;
    double offset = 0;
    double span = 0;
};
