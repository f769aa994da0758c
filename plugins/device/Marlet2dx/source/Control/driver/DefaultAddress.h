#pragma once

#include <QHostAddress>
#include <QString>

namespace marlet2 {

// The radio's address and command port until the operator or discovery sets others. The device
// options show this address at first and fall back to it when the stored one is not an address.
// It is where scripts/run.sh starts the simulated radio, so a machine without a radio works out of
// the box; a real radio is found by discovery.
inline constexpr const char* kDefaultDeviceAddressText = "127.0.0.2";
inline constexpr quint16 kDefaultCommandPort = 50001;

QString defaultDeviceAddressText();
QHostAddress defaultDeviceAddress();

} // namespace marlet2
