/*
 * Writes a frequency as grouped digits and reads a number back from such text.
 */
#include "FreqText.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// 2^63: the first double above the 64-bit integer range.
constexpr double kInt64End = 9223372036854775808.0;

} // namespace

QString formatFreq(double hz, bool withFraction, bool pointSeparator)
{
    qint64 whole = 0;
    QString fraction = QStringLiteral(".0");
    // The cast is defined only inside these limits. A NaN fails this test and the next branch, so
    // it keeps the starting 0.
    if (hz > -kInt64End && hz < kInt64End) {
        whole = qint64(hz);
        const QStringList parts = QString::number(hz - double(whole), 'f', 1).split(QLatin1Char('.'));
        fraction = QLatin1Char('.') + parts.last();
    } else if (!std::isnan(hz)) {
        whole = hz > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }

    QString text = QString::number(whole);
    const QChar separator = pointSeparator ? QLatin1Char('.') : QLatin1Char(' ');
    // Works from the right, so positions still to come stay valid: 14074000 gets separators at 5,
    // then at 2.
    for (int pos = text.size() - 3; pos > 0; pos -= 3)
        text.insert(pos, separator);
    if (withFraction)
        text += fraction;
    return text;
}

bool readFreqText(const QString& text, double* hz)
{
    // Drops blanks and units: "14 074 000.0 Hz" reads as 14074000.
    static const QRegularExpression notNumber(QStringLiteral("[^0-9.]"));
    bool ok = false;
    const double value = QString(text).remove(notNumber).toDouble(&ok);
    *hz = ok ? value : 0.0;
    return ok;
}
