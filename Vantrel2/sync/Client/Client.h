#pragma once

#include "AutoConnect.h"
#include "ClientAbstract.h"
#include "SyncDatagram.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class QTcpSocket;

// The TCP client of the sync server. Datagrams follow one another on the stream with no other
// framing; what is read is cut into whole datagrams, whatever the segments it came in.
class Client : public QObject, public ClientAbstract
{
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 50040;

    Client();
    ~Client() override;

    void connectToServer(const QString& address, quint16 port) override;
    void disconnectFromServer() override;
    QString address() override;
    quint16 port() override;
    QAbstractSocket::SocketState state() override;

    // Sends a state request: the server is to ask the other instances for their states.
    void requestState();

signals:
    void stateChanged(eSyncDatagram datagram);
    void resendState(eSyncDatagram datagram);
    void changeServerIcon(QString file, QString message);
    void clientState(int state);

public slots:
    // Writes the record as a state datagram; its header and kind are set on the record itself.
    void sendState(std::shared_ptr<eSyncDatagram>& data);

private slots:
    void slotConnected();
    void slotDisconnected();
    void slotReadyRead();

private:
    enum ClientState { NotConnected = 0, Connected = 1, Connecting = 2 };

    void setClientState(ClientState state);
    // Starts a fresh stream: bytes left from an earlier connection are not part of it.
    void resetStream();

    QTcpSocket* m_socket; // child
    QString m_address = QStringLiteral("127.0.0.1");
    quint16 m_port = defaultPort;
    int m_clientState = NotConnected;
    AutoConnect m_autoConnect;
    QByteArray m_pending;      // bytes of an incomplete datagram, or none
    quint64 m_streamId = 0;    // changes with every new stream
};
