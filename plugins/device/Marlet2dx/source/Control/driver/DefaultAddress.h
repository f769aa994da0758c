#pragma once

#include <QHostAddress>
#include <QString>

namespace marlet2 {

// The radio's address and command port until the operator or discovery sets others. The device
// options show this address at first and fall back to it when the stored one is not an address.
inline constexpr const char* kDefaultDeviceAddressText = "192.168.1.100";
inline constexpr quint16 kDefaultCommandPort = 50001;

QString defaultDeviceAddressText();
QHostAddress defaultDeviceAddress();

} // namespace marlet2
