/*
 * Compares two states field by field; the tolerance being relative, zero matches only an exact
 * zero.
 */
#include "BandStackParam.h"

#include <QtGlobal>

bool operator==(const BandStackParam& a, const BandStackParam& b)
{
    return a.modulation == b.modulation && qFuzzyCompare(a.centerFreq, b.centerFreq)
        && qFuzzyCompare(a.filterFreq, b.filterFreq) && qFuzzyCompare(a.zoomPos, b.zoomPos)
        && qFuzzyCompare(a.zoomScale, b.zoomScale);
}
