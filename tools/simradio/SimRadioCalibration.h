#pragma once

#include "SimRadio.h"

namespace vtr::sim {

// The records a radio leaves the factory with: the calibration defaults, each under its CRC word.
QByteArray factoryUserCalibration();
QByteArray factoryAdminCalibration();

// Handlers of the calibration records (read 0x10/0x0E, write 0x0F/0x0D) and the ADC mode (0x1F).
std::optional<QByteArray> calibrationRead(SimRadio::State& st, const QByteArray& request);
std::optional<QByteArray> calibrationWrite(SimRadio::State& st, const QByteArray& request);
std::optional<QByteArray> adcModeWord(SimRadio::State& st, const QByteArray& request);

} // namespace vtr::sim
