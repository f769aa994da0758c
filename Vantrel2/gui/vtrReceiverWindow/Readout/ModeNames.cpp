/*
 * Translates memory-channel modes between numbers and names through one table.
 */
#include "ModeNames.h"

namespace memoryModes {

namespace {

// The index is the Modulation number, so the order must follow that numbering: DIGL is 7, WFM is
// 9.
const char* const kNames[modulationCount] = {"AM",  "SAM",  "DSB",  "LSB", "USB", "CW",
                                             "NFM", "DIGL", "DIGU", "WFM", "DRM"};

} // namespace

QString modulationName(int mode)
{
    if (mode < 0 || mode >= modulationCount)
        return QString();
    return QString::fromLatin1(kNames[mode]);
}

Modulation modulationFromName(const QString& name)
{
    for (int mode = 0; mode < modulationCount; ++mode) {
        if (name == QLatin1String(kNames[mode]))
            return Modulation(mode);
    }
    return Modulation::LSB;
}

QStringList modulationNames()
{
    // A position here is not a mode number: WFM stands at index 7 but is mode 9.
    return {QStringLiteral("AM"),  QStringLiteral("SAM"), QStringLiteral("DSB"),
            QStringLiteral("LSB"), QStringLiteral("USB"), QStringLiteral("CW"),
            QStringLiteral("NFM"), QStringLiteral("WFM"), QStringLiteral("DIGL"),
            QStringLiteral("DIGU"), QStringLiteral("DRM")};
}

} // namespace memoryModes
