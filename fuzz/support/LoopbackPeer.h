#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/ioctl.h>
#include <sys/socket.h>

namespace vtr::fuzz {

// The far end of a product's TCP connection on the loopback address. send() writes the bytes and
// returns once the product's socket has taken in every one of them and handed them to its
// readyRead handlers, so a target sees the effect of each input before the next.
class LoopbackPeer
{
public:
    LoopbackPeer() { m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0); }

    quint16 port() const { return m_server.serverPort(); }

    // Waits for the product's connection (begun by the caller) and for its socket to be connected.
    bool accept(QTcpSocket* client)
    {
        QDeadlineTimer deadline(3000);
        while (!m_server.hasPendingConnections() || client->state() != QAbstractSocket::ConnectedState) {
            if (deadline.hasExpired())
                return false;
            m_server.waitForNewConnection(5);
            QCoreApplication::processEvents();
        }
        delete m_peer;
        m_peer = m_server.nextPendingConnection();
        return m_peer != nullptr;
    }

    bool connected(QTcpSocket* client) const
    {
        return m_peer && m_peer->state() == QAbstractSocket::ConnectedState
            && client->state() == QAbstractSocket::ConnectedState;
    }

    void send(const QByteArray& bytes, QTcpSocket* client)
    {
        if (!m_peer)
            return;
        // Written straight to the descriptor: loopback TCP hands the bytes to the receiving
        // socket within the call.
        const int fd = int(m_peer->socketDescriptor());
        for (qint64 at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.constData() + at, std::size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += n;
        }
        for (;;) {
            int queued = 0;
            if (client->state() != QAbstractSocket::ConnectedState
                || ::ioctl(int(client->socketDescriptor()), FIONREAD, &queued) != 0 || queued <= 0)
                break;
            if (!client->waitForReadyRead(100))
                break;
        }
        QCoreApplication::processEvents();
        m_peer->readAll(); // the product's answers
    }

private:
    QTcpServer m_server;
    QTcpSocket* m_peer = nullptr;
};

} // namespace vtr::fuzz
