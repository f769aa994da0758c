#pragma once

#include "CalibrationRecord.h"

#include <QString>

class UdpCmd2;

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

// Saving from the administrator page: reads the device information for the proposed name (the
// channel opens and closes itself when closed), asks for the file in a save dialog without parent
// titled "Save File", filter "Calibrations (*.cff)", and writes it. The absolute folder of the
// written file, or nullopt when the dialog was cancelled or the file could not be written.
std::optional<QString> saveToFile(UdpCmd2& udp, const QString& folder, const AdminCalibration& values);

// Loading into the administrator page: asks in an open dialog without parent titled "Open File",
// starting in 'folder', filter "Calibrations (*.cff)"; the file's values when an existing file was
// chosen.
std::optional<AdminCalibration> loadFromFile(const QString& folder, const AdminCalibration& minimum,
                                             const AdminCalibration& maximum);

} // namespace marlet2::calibration
