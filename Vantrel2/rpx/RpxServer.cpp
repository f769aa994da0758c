/*
 * Accepts TCP connections, has them upgraded to WebSockets and keeps a list of the resulting
 * clients. A new socket is remembered in m_handshaking and handed to the WebSocket server; after
 * the origin check and the handshake, onNewConnection finds that TCP socket again and builds a
 * client object on both. RpxControl holds the clients until they are destroyed. Closing stops the
 * listener first, then the WebSocket server, whose closed signal shuts the clients down.
 */
#include "RpxServer.h"

#include "RpxControlItem.h"

#include <QTcpServer>
#include <QTimer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <spdlog/spdlog.h>

namespace Korvane {

RpxControl::~RpxControl()
{
    deleteAll();
}

void RpxControl::add(RpxControlItem* item)
{
    // A client listed twice would leave a dangling pointer behind, since onDeletedItem removes one
    // entry per destruction.
    if (!item || m_items.contains(item))
        return;
    m_items.append(item);
    connect(item, &QObject::destroyed, this, &RpxControl::onDeletedItem);
}

void RpxControl::closeAll()
{
    // Walks a copy, because a client destroyed during its shutdown would change m_items under the
    // loop.
    const QList<RpxControlItem*> items = m_items;
    for (RpxControlItem* item : items)
        item->shutdown();
}

void RpxControl::deleteAll()
{
    const QList<RpxControlItem*> items = m_items;
    // The list is emptied and the signal disconnected before each delete, so onDeletedItem is not
    // called back for clients removed here.
    m_items.clear();
    for (RpxControlItem* item : items) {
        disconnect(item, &QObject::destroyed, this, &RpxControl::onDeletedItem);
        delete item;
    }
}

// Relies on sender(), so it works only as a slot of the destroyed signal; called directly it finds
// no match and changes nothing.
void RpxControl::onDeletedItem()
{
    // The sender is half destroyed: it is only compared, as a QObject.
    const QObject* gone = sender();
    for (int i = 0; i < m_items.size(); ++i) {
        if (static_cast<QObject*>(m_items[i]) == gone) {
            m_items.removeAt(i);
            // Once its socket and buffers are gone too.
            QTimer::singleShot(0, this, &RpxControlItem::giveBackFreedMemory);
            return;
        }
    }
}

RpxServer::RpxServer(RpxTrxState* state, const QStringList& allowedOrigins, QObject* parent)
    : QObject(parent)
    , m_tcp(new QTcpServer(this))
    , m_server(new QWebSocketServer(QStringLiteral("RPX Server"), QWebSocketServer::NonSecureMode, this))
    , m_state(state)
    , m_allowedOrigins(allowedOrigins)
{
    // Only m_tcp listens on the port; m_server receives its connections through handleConnection.
    connect(m_tcp, &QTcpServer::newConnection, this, &RpxServer::onTcpConnection);
    connect(m_server, &QWebSocketServer::newConnection, this, &RpxServer::onNewConnection);
    connect(m_server, &QWebSocketServer::closed, this, &RpxServer::onClosed);
    connect(m_server, &QWebSocketServer::originAuthenticationRequired, this, &RpxServer::onOrigin);
}

// After an earlier close() the first call does nothing, as the listener is no longer open. Clients
// that did not finish their closing handshake in time are deleted here.
RpxServer::~RpxServer()
{
    close();
    m_control.deleteAll();
}

bool RpxServer::listen(const QHostAddress& address, quint16 port)
{
    m_listening = m_tcp->listen(address, port);
    if (m_listening)
        spdlog::info("RPX server listening on {} port {}", address.toString().toStdString(), m_tcp->serverPort());
    else
        spdlog::warn("RPX server cannot listen on {} port {}: {}", address.toString().toStdString(), port,
                     m_tcp->errorString().toStdString());
    return m_listening;
}

quint16 RpxServer::serverPort() const
{
    return m_tcp->serverPort();
}

void RpxServer::close()
{
    // The test makes repeated calls harmless, which run and the destructor rely on. The listener
    // goes first so that no new connection reaches a WebSocket server that is closing.
    if (m_tcp->isListening()) {
        m_tcp->close();
        // Drops the handshakes under way and announces closed.
        m_server->close();
    }
    m_listening = false;
}

void RpxServer::onTcpConnection()
{
    // One signal may stand for several waiting connections, hence the loop.
    while (QTcpSocket* socket = m_tcp->nextPendingConnection()) {
        // Sockets that died during their handshake have become null pointers; they are dropped
        // here so the list does not grow.
        m_handshaking.removeAll(QPointer<QTcpSocket>());
        // Listed before the hand-over, so that takeTransport can find it once the upgrade is done.
        m_handshaking.append(socket);
        m_server->handleConnection(socket);
    }
}

QTcpSocket* RpxServer::takeTransport(const QWebSocket* socket)
{
    const QHostAddress address = socket->peerAddress();
    const quint16 port = socket->peerPort();
    for (int i = 0; i < m_handshaking.size(); ++i) {
        QTcpSocket* tcp = m_handshaking[i];
        // Address and port of the peer together tell the open connections to this listener apart.
        // The entry is removed when found, so a transport is given out once.
        if (tcp && tcp->peerPort() == port && tcp->peerAddress() == address) {
            m_handshaking.removeAt(i);
            return tcp;
        }
    }
    return nullptr;
}

void RpxServer::onOrigin(QWebSocketCorsAuthenticator* authenticator)
{
    // Programs send no Origin header; a browser page always does, and is let in only when listed.
    const QString origin = authenticator->origin();
    // The origin is compared as a whole, ignoring case; a listed value without a port does not
    // admit the same host with one.
    const bool allowed = origin.isEmpty() || m_allowedOrigins.contains(origin, Qt::CaseInsensitive);
    if (!allowed)
        spdlog::warn("RPX server: connection from origin {} refused", origin.toStdString());
    authenticator->setAllowed(allowed);
}

void RpxServer::onNewConnection()
{
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        // Taken before the limit is checked, so that a refused client leaves the handshake list as
        // well.
        QTcpSocket* transport = takeTransport(socket);
        // With 32 clients listed the next one is refused; a client counts until its object is
        // destroyed, not just until its socket closes.
        if (m_control.items().size() >= maxClients) {
            spdlog::warn("RPX client from {} port {} refused: {} clients are connected already",
                         socket->peerAddress().toString().toStdString(), socket->peerPort(), maxClients);
            // A refused socket gets no client object that would delete it, so it deletes itself;
            // connected before close() so the signal cannot be missed.
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("too many clients"));
            continue;
        }
        spdlog::info("RPX client connected from {} port {}", socket->peerAddress().toString().toStdString(),
                     socket->peerPort());
        // Created without a parent argument: the client ends itself on disconnect, or m_control
        // deletes it.
        auto* item = new RpxControlItem(m_state, socket, transport);
        connect(item, &RpxControlItem::log, this, &RpxServer::log);
        m_control.add(item);
    }
}

void RpxServer::onClosed()
{
    m_control.closeAll();
}

} // namespace Korvane
