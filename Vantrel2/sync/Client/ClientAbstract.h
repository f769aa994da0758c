#pragma once

#include <QAbstractSocket>
#include <QString>

// What the sync control and the reconnect check use of the sync client.
class ClientAbstract
{
public:
    virtual ~ClientAbstract() = default;
    virtual void connectToServer(const QString& address, quint16 port) = 0;
    virtual void disconnectFromServer() = 0;
    virtual QString address() = 0;
    virtual quint16 port() = 0;
    virtual QAbstractSocket::SocketState state() = 0;
};
