/*
 * Maps an amplifier alarm code to its translated text by indexing a table that starts at code 2.
 */
#include "PaAlarmText.h"

#include <QCoreApplication>

QString paAlarmText(int code)
{
    // Table order is the code order, so a new text belongs at the end. The macro just marks the
    // strings for extraction; translation happens at the call.
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("ControlMarlet2", "Output power exceeds allowed value!"),
        QT_TRANSLATE_NOOP("ControlMarlet2", "SWR exceeds allowed value!"),
        QT_TRANSLATE_NOOP("ControlMarlet2", "Current consumption exceeds allowed value!"),
        QT_TRANSLATE_NOOP("ControlMarlet2", "Voltage supply exceeds allowed value (more than 14.8V)!"),
        QT_TRANSLATE_NOOP("ControlMarlet2", "Amplifier temperature exceeds 75C"),
        QT_TRANSLATE_NOOP("ControlMarlet2", "TX mode timeout (no more than 5 minutes)"),
        QT_TRANSLATE_NOOP("ControlMarlet2", "Current consumption exceeds allowed value without output power!"),
    };
    constexpr int first = 2;
    // Seven texts give last = 2 + 7 - 1 = 8; code 5 reads texts[3], the supply voltage.
    constexpr int last = first + int(sizeof(texts) / sizeof(texts[0])) - 1;
    if (code == 0 || code == 1)
        return QString();
    if (code < first || code > last)
        return QCoreApplication::translate("ControlMarlet2", "Unknown");
    return QCoreApplication::translate("ControlMarlet2", texts[code - first]);
}
