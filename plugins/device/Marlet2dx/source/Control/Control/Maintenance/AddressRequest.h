#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QStringView>

#include <optional>

// The request that gives the radio a new IPv4 address and command port (code 0x12). The radio's
// stream uses the command port + 1.
namespace marlet2::address {

inline constexpr quint16 kCode = 0x12;
inline constexpr int kRequestSize = 26;
// Periods of the request: same port (a reply is needed), new port (the reply is not awaited).
inline constexpr int kSamePortPeriodMs = 500;
inline constexpr int kNewPortPeriodMs = 40;

// The new address as the field holds it: a dotted IPv4 address of four decimal parts, else null.
QHostAddress newAddress(QStringView fieldText);
// A command port the radio can take: 1 to 65534, so that the stream port exists.
bool isCommandPort(int port);

// The 26-byte request; nullopt when the address is null or the port is not a command port.
std::optional<QByteArray> request(const QHostAddress& address, int port);
// Whether a reply reports the change as made (result word 1).
bool accepted(const QByteArray& reply);

} // namespace marlet2::address
