#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QTcpServer;
class QTcpSocket;
class QWebSocketServer;
class QWebSocket;
class QWebSocketCorsAuthenticator;

namespace Korvane {

class RpxControlItem;
class RpxTrxState;

// The live clients of the server; each deletes itself when its socket disconnects.
class RpxControl : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~RpxControl() override;

    void add(RpxControlItem* item);
    // Shuts every client down: each closes its socket (1000).
    void closeAll();
    // Deletes the clients still listed.
    void deleteAll();
    const QList<RpxControlItem*>& items() const { return m_items; }

public slots:
    void onDeletedItem();

private:
    QList<RpxControlItem*> m_items;
};

// The WebSocket server of one switch-on; lives in the server thread, on the stack of its run.
class RpxServer : public QObject
{
    Q_OBJECT

public:
    // Clients served at once; a connection beyond them is closed at once, with a reason.
    static constexpr int maxClients = 32;

    // 'allowedOrigins': the Origin header values a handshake may carry; one without is accepted.
    RpxServer(RpxTrxState* state, const QStringList& allowedOrigins, QObject* parent = nullptr);
    ~RpxServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    bool isListening() const { return m_listening; }
    quint16 serverPort() const;
    void close();

    RpxControl& control() { return m_control; }

signals:
    void log(QString text);

public slots:
    void onNewConnection();
    void onClosed();

private:
    void onOrigin(QWebSocketCorsAuthenticator* authenticator);
    void onTcpConnection();
    // The TCP socket under an upgraded WebSocket (same peer), or null.
    QTcpSocket* takeTransport(const QWebSocket* socket);

    bool m_listening = false;
    // Accepts the TCP connections and hands them to the WebSocket server for the handshake, so
    // that each client can write its binary frames straight to its socket.
    QTcpServer* m_tcp;
    QList<QPointer<QTcpSocket>> m_handshaking;
    QWebSocketServer* m_server;
    RpxTrxState* m_state;
    QStringList m_allowedOrigins;
    RpxControl m_control;
};

} // namespace Korvane
