#pragma once

#include "CalibrationRecord.h"

#include <QString>

#include <optional>

// Calibration files (".cff"): the administrator page in an INI file, group "root".
namespace marlet2::calibration {

// Writes every key and syncs; false when the file could not be written.
bool writeFile(const QString& path, const AdminCalibration& values);

// Reads every key; a key that is missing, not a number or outside [minimum, maximum] of its spin
// box takes its reading default.
AdminCalibration readFile(const QString& path, const AdminCalibration& minimum,
                          const AdminCalibration& maximum);

// The values a file without keys gives (they differ from defaultAdmin() for 12 m).
AdminCalibration fileDefaults();

// The name proposed when saving: folder + "/Marlet2_" + the radio's serial (second part, from the
// device-information block when it was read) + ".cff".
QString proposedFileName(const QString& folder, std::optional<quint32> serial);

} // namespace marlet2::calibration
