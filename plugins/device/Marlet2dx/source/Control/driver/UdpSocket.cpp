/*
 * Sends UDP datagrams through slots that pass their arguments on to writeDatagram() and drop its
 * result, so callers learn nothing of a failed send.
 */
#include "UdpSocket.h"

namespace SDR {

UdpSocket::UdpSocket(QObject* parent) : QUdpSocket(parent) {}

void UdpSocket::send(QNetworkDatagram datagram)
{
    writeDatagram(datagram);
}

void UdpSocket::send(const char* data, qint64 len, QHostAddress host, quint16 port)
{
    writeDatagram(data, len, host, port);
}

void UdpSocket::send(QByteArray datagram, QHostAddress host, quint16 port)
{
    writeDatagram(datagram, host, port);
}

} // namespace SDR
