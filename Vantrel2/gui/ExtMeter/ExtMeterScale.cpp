#include "ExtMeterScale.h"

#include <iterator>

namespace extmeter {

namespace {

double limitedAngle(double angle)
{
    if (!(angle > leftEnd))
        return leftEnd;
    return angle < rightEnd ? angle : rightEnd;
}

// Index of the first limit that 'value' lies below, minus one; values not above the first limit
// (NaN too) give -1, values at or above the last give the last index.
template <int N>
int firstBelow(const double (&limits)[N], double value)
{
    if (!(value >= limits[0]))
        return -1;
    for (int i = 1; i < N; ++i)
        if (value < limits[i])
            return i - 1;
    return N - 1;
}

} // namespace

double receiveAngle(double dbm, bool vhfOffset)
{
    const double b = vhfOffset ? dbm + 20.0 : dbm;
    const double angle = b <= -73.0 ? 0.00038 * b * b + 1.12132 * b + 86.27712
                                    : 0.00012 * b * b + 0.63524 * b + 52.17607;
    return limitedAngle(angle);
}

double powerAngle(double watts)
{
    double p = watts > 0.0 ? watts : 0.0; // NaN reads as 0 W
    if (p > 200.0)
        p = 200.0;
    double angle;
    if (p <= 5.0)
        angle = 4.6733 * p - 0.1467 * p * p - 43.7;
    else if (p <= 10.0)
        angle = 0.2 * p * p + 0.4 * p - 31.0;
    else if (p <= 20.0)
        angle = 1.35 * p - 20.5833;
    else if (p <= 50.0)
        angle = 0.55 * p - 4.25;
    else if (p <= 100.0)
        angle = 0.405 * p - 0.0015 * p * p + 6.5;
    else
        angle = 0.12 * p + 20.0;
    return limitedAngle(angle);
}

int swrOverlayIndex(double swr)
{
    static const double limits[] = {1.2, 1.6, 2.2, 2.6, 3.2, 3.6, 4.2, 6.0, 11.0};
    static_assert(std::size(limits) == overlayCount, "one limit per picture");
    return firstBelow(limits, swr);
}

int micOverlayIndex(double db)
{
    static const double limits[] = {-29.5, -27.0, -23.0, -17.0, -15.0, -10.0, -5.0, 1.0, 5.0};
    static_assert(std::size(limits) == overlayCount, "one limit per picture");
    return firstBelow(limits, db);
}

} // namespace extmeter
