#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace SDR {

// A UDP socket whose sends are slots, so a datagram can be handed to the socket's own thread.
class UdpSocket : public QUdpSocket
{
    Q_OBJECT
public:
    explicit UdpSocket(QObject* parent = nullptr);

public slots:
    void send(QNetworkDatagram datagram);
    void send(const char* data, qint64 len, QHostAddress host, quint16 port);
    void send(QByteArray datagram, QHostAddress host, quint16 port);
};

} // namespace SDR
