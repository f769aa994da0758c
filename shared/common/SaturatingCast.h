#pragma once

#include <QtGlobal>

#include <limits>

namespace vtr {

// A double truncated toward zero into 64 bits, saturating at both ends; NaN gives 0.
inline qint64 toInt64(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(v);
}

} // namespace vtr
