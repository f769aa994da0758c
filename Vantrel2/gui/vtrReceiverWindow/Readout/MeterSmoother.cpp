#include "MeterSmoother.h"

float MeterSmoother::process(float x)
{
    const float feedback = older * 0.8224f - newer * 1.805f;
    const float next = x - feedback;
    const float out = older * 0.004346f + newer * 0.008692f + next * 0.004346f;
    older = newer;
    newer = next;
    return out;
}

QString sUnitsText(double level, bool vhf)
{
    const double s9 = vhf ? -93.0 : -73.0;
    // Sn covers up to 3 dB above its nominal level.
    for (int n = 0; n <= 9; ++n) {
        if (level <= s9 - 6.0 * (9 - n) + 3.0)
            return QStringLiteral("S%1").arg(n);
    }
    // Above S9 + 3 dB: the excess in steps of 5 dB, rounded at the half step.
    const int last = vhf ? 100 : 80;
    for (int k = 5; k < last; k += 5) {
        if (level <= s9 + k + 2.5)
            return QStringLiteral("S9 +%1").arg(k);
    }
    // Also a level that is not a number.
    return QStringLiteral("S9 +%1").arg(last);
}
