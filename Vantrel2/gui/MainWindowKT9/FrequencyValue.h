#pragma once

#include <QString>

#include <cmath>
#include <cstdint>

namespace kt9 {

// Largest magnitude handed on as a whole number of hertz: every integer up to it is exact in a
// double, and it is far inside the 64-bit range.
constexpr double maxWholeHz = 9007199254740992.0; // 2^53

// 'value' rounded to a 64-bit integer; false (and *out untouched) for NaN, infinities and values
// beyond maxWholeHz.
inline bool toWholeHz(double value, qint64* out)
{
    if (!std::isfinite(value) || std::fabs(value) > maxWholeHz)
        return false;
    *out = static_cast<qint64>(std::llround(value));
    return true;
}

// 'text' as a finite number within [low, high]; false otherwise.
inline bool parseInRange(const QString& text, double low, double high, double* out)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < low || v > high)
        return false;
    *out = v;
    return true;
}

} // namespace kt9
