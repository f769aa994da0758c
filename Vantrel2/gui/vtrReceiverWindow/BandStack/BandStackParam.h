#pragma once

#include <QMetaType>

// One remembered receive state of a band.
struct BandStackParam
{
    double centerFreq = 0; // panorama centre, Hz
    double filterFreq = 0; // receive frequency's offset from the centre, Hz
    int modulation = 0;
    double zoomPos = 0;
    double zoomScale = 1; // 1 ... 32
};

// Same modulation, and each double equal within a 10^12th part of the smaller magnitude.
bool operator==(const BandStackParam& a, const BandStackParam& b);
inline bool operator!=(const BandStackParam& a, const BandStackParam& b)
{
    return !(a == b);
}

Q_DECLARE_METATYPE(BandStackParam)
