#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QString>

class QTcpSocket;
class TelnetPrivate;

// The client side of the telnet protocol: opens the connection, answers the server's option
// negotiation and subnegotiations, hands received text to its owner and writes the owner's lines.
// It lives in, and is used from, the thread that creates it.
class Telnet : public QObject
{
    Q_OBJECT
public:
    enum Control {
        GoAhead,
        InterruptProcess,
        AreYouThere,
        AbortOutput,
        EraseCharacter,
        EraseLine,
        Break,
        EndOfFile,
        Suspend,
        Abort
    };
    Q_ENUM(Control)

    // Received bytes that no complete command or text could be read from yet are held up to this
    // size; beyond it the connection is closed.
    static constexpr int maxPendingInput = 64 * 1024;

    Telnet();
    ~Telnet() override;

    // Starts connecting when not connected; does nothing while connected.
    void connectToHost(const QString& host, quint16 port);
    QTcpSocket* tcpSocket() const;

public slots:
    void close();
    void logout();
    void sendControl(Control ctrl);
    void sendData(const QString& data);
    void sendSync();

signals:
    void loginRequired();
    void loginFailed();
    void loggedIn();
    void loggedOut();
    void connectionError(QAbstractSocket::SocketError error);
    void message(const QString& data);

private:
    TelnetPrivate* d;
};

namespace SDR {

// The engine under the name the cluster connections use; the same implementation.
class Telnet_2 : public ::Telnet
{
    Q_OBJECT
public:
    Telnet_2() = default;
};

} // namespace SDR
