#pragma once

#include "Telnet.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>

#include <map>
#include <memory>

class QTcpSocket;
class TelnetAuth;

// Protocol state of one engine; kept across close and reconnect, apart from the input.
class TelnetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit TelnetPrivate(Telnet* owner);
    ~TelnetPrivate() override;

    void connectToHost(const QString& host, quint16 port);
    void close();
    void sendCommand(const QByteArray& cmd);
    void sendControl(int ctrl);
    void sendData(const QString& data);
    void sendSync();

    QTcpSocket* socket() const { return m_socket; }

private slots:
    void socketConnected();
    void socketConnectionClosed();
    void socketReadyRead();
    void socketError(QAbstractSocket::SocketError error);

private:
    // Each returns the number of bytes of 'data' (from 'from' on) it consumed; 0 waits for more.
    int parseIAC(const QByteArray& data, int from);
    int parsePlaintext(const QByteArray& data, int from);
    void negotiate(quint8 verb, quint8 option);
    void subnegotiate(const QByteArray& content);
    void consumeInput();

    std::map<quint8, bool> m_options;
    QList<QPair<quint8, quint8>> m_sent;
    Telnet* m_owner;
    QTcpSocket* m_socket;
    QByteArray m_input;
    bool m_connected = false;
    std::unique_ptr<TelnetAuth> m_auth;
};

namespace SDR {
using TelnetPrivate_2 = ::TelnetPrivate;
} // namespace SDR
