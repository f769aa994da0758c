#pragma once

#include "Modulation.h"

#include <QString>
#include <QStringList>

// Mode names of the memory channels, as the memory table shows them and its file stores them.
namespace memoryModes {

// "AM" … "DRM"; empty for a value outside the Modulation numbering.
QString modulationName(int mode);
// The mode of an exact (case-sensitive) name; LSB for any other text.
Modulation modulationFromName(const QString& name);
// The names in the order of the new-entry form (WFM before DIGL and DIGU).
QStringList modulationNames();

} // namespace memoryModes
