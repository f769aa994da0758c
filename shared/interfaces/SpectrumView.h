#pragma once

#include <QtGlobal>

// One spectrum as the device hands it out: 'count' bins, lowest frequency first, levels in dBm.
// The arrays stay owned by the device object and are valid until its next fetch of the same kind;
// the band scope changes them in place. wfValues (the line before averaging, for the waterfall)
// may be null; traceValues is the averaged line. Three 64-bit words, shared by every deliverable.
struct SpectrumView
{
    quint64 count = 0;
    float* wfValues = nullptr;
    float* traceValues = nullptr;
};

static_assert(sizeof(SpectrumView) == 24, "three 64-bit words");
