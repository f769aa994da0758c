/*
 * Formats the tone table through %1, so the decimal point ignores the locale.
 */
#include "ctcssToneList.h"

#include "CtcssTones.h"

QStringList ctcssToneList()
{
    QStringList list;
    list.reserve(int(vtr::CtcssToneCount));
    for (float tone : vtr::CtcssTones)
        list.append(QStringLiteral("%1").arg(double(tone), 0, 'f', 1, QLatin1Char(' ')));
    return list;
}
