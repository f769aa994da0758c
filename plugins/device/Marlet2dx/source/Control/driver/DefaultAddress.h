#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringView>

namespace marlet2 {

// The radio's address and command port until the operator or discovery sets others. The device
// options show this address at first and fall back to it when the stored one is not an address.
// It is where scripts/run.sh starts the simulated radio, so a machine without a radio works out of
// the box; a real radio is found by discovery.
inline constexpr const char* kDefaultDeviceAddressText = "127.0.0.2";
inline constexpr quint16 kDefaultCommandPort = 50001;

QString defaultDeviceAddressText();
QHostAddress defaultDeviceAddress();

// Reads a dotted IPv4 address of exactly four decimal parts 0 to 255. Leading zeros are decimal
// ("192.168.001.010" is 192.168.1.10); short, hexadecimal and IPv6 forms are refused. Gives a
// null address when the text is not such an address. Every reader of the device address field
// goes through this.
QHostAddress parseDecimalIpv4(QStringView text);
// The same, but the default device address when the text is not an address.
QHostAddress deviceAddressOrDefault(QStringView text);

} // namespace marlet2
