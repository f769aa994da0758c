/*
 * Checks a new address and command port and packs them into one request, then reads from the reply
 * whether the radio took them. Nothing is sent here.
 */
#include "AddressRequest.h"

#include "DefaultAddress.h"

#include <QtEndian>

namespace marlet2::address {

namespace {

template <typename T>
void put(QByteArray& d, int at, T v)
{
    qToLittleEndian<T>(v, d.data() + at);
}

} // namespace

QHostAddress newAddress(QStringView fieldText)
{
    return marlet2::parseDecimalIpv4(fieldText);
}

bool isCommandPort(int port)
{
    return port > 0 && port < 65535;
}

std::optional<QByteArray> request(const QHostAddress& address, int port)
{
    bool ipv4 = false;
    const quint32 ip = address.toIPv4Address(&ipv4);
    // A null address leaves 'ipv4' false and is refused here.
    if (!ipv4 || !isCommandPort(port))
        return std::nullopt;
    QByteArray d(kRequestSize, '\0');
    d[0] = char(0x32);
    d[1] = char(0xFF);
    put<quint16>(d, 2, kCode);
    put<quint16>(d, 4, 8);
    put<quint32>(d, 10, 1);
    qToBigEndian<quint32>(ip, d.data() + 18); // dotted order, first part first
    // Little-endian, unlike the address: 50001 is stored as C3 51 reversed, 51 C3, and the stream
    // port after it as 52 C3.
    put<quint16>(d, 22, quint16(port));
    put<quint16>(d, 24, quint16(port + 1));
    return d;
}

bool accepted(const QByteArray& reply)
{
    return reply.size() >= 14 && qFromLittleEndian<quint32>(reply.constData() + 10) == 1;
}

} // namespace marlet2::address
