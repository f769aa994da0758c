/*
 * Runs the sync connection over one TCP socket. Each connection asks for the other instances'
 * states as soon as it is up; arriving bytes are gathered, cut into datagrams and emitted by kind.
 * A stream number, raised at every reset, tells the reading loop that a slot it called has ended
 * the stream it was reading. AutoConnect shares the client's public methods, so a reconnect takes
 * the same path as a first connect.
 */
#include "Client.h"

#include "CheckedConnect.h"

#include <QTcpSocket>

#include <algorithm>
#include <cstring>

namespace {

using vtr::sync::datagramSize;
using vtr::sync::syncHeader;

// Datagrams are taken from at most this many bytes per pass, so a flood cannot grow the buffer.
constexpr qint64 maxReadChunk = 64 * datagramSize;

} // namespace

Client::Client() : QObject(nullptr), m_socket(new QTcpSocket(this)), m_autoConnect(this)
{
    vtr::sync::registerSyncDatagram();
    CHECKED_CONNECT(m_socket, SIGNAL(connected()), this, SLOT(slotConnected()));
    CHECKED_CONNECT(m_socket, SIGNAL(disconnected()), this, SLOT(slotDisconnected()));
    CHECKED_CONNECT(m_socket, SIGNAL(readyRead()), this, SLOT(slotReadyRead()));
    CHECKED_CONNECT(&m_autoConnect, SIGNAL(changeServerIcon(QString, QString)), this,
                    SIGNAL(changeServerIcon(QString, QString)));
    CHECKED_CONNECT(m_socket, SIGNAL(disconnected()), &m_autoConnect, SLOT(disconnected()));
}

Client::~Client()
{
    // Nothing reaches the client's slots while it is being taken apart.
    m_socket->disconnect(this);
    // disconnectFromHost() below can emit disconnected(), which AutoConnect answers by calling
    // back into this client.
    m_socket->disconnect(&m_autoConnect);
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
}

void Client::connectToServer(const QString& address, quint16 port)
{
    // Returns the socket to the unconnected state that connectToHost() needs; listeners therefore
    // see NotConnected before Connecting.
    disconnectFromServer();
    m_address = address;
    m_port = port;
    resetStream();
    m_socket->connectToHost(m_address, m_port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    setClientState(Connecting);
}

void Client::disconnectFromServer()
{
    m_socket->abort();
    m_socket->disconnectFromHost();
    resetStream();
    setClientState(NotConnected);
}

QString Client::address() { return m_address; }
quint16 Client::port() { return m_port; }
QAbstractSocket::SocketState Client::state() { return m_socket->state(); }

void Client::requestState()
{
    eSyncDatagram request;
    request.header = syncHeader;
    request.kind = vtr::sync::StateRequestKind;
    m_socket->write(reinterpret_cast<const char*>(&request), datagramSize);
}

void Client::sendState(std::shared_ptr<eSyncDatagram>& data)
{
    if (!data)
        return;
    // SyncControl uses this field as its pending mark (1) and clears it after the call; on the
    // wire it has to hold the sync byte.
    data->header = syncHeader;
    data->kind = vtr::sync::StateKind;
    m_socket->write(reinterpret_cast<const char*>(data.get()), datagramSize);
}

void Client::slotConnected()
{
    resetStream();
    setClientState(Connected);
    requestState();
}

void Client::slotDisconnected() { setClientState(NotConnected); }

void Client::slotReadyRead()
{
    const quint64 stream = m_streamId;
    while (stream == m_streamId) {
        // Always above zero: a pass leaves less than one datagram pending, so at least 63
        // datagrams' worth of room remains.
        const qint64 room = maxReadChunk - m_pending.size();
        const QByteArray chunk = m_socket->read(room);
        if (chunk.isEmpty())
            return;
        m_pending += chunk;

        // Cut out every whole datagram first: a receiver of the signals may start a new stream.
        eSyncDatagram records[maxReadChunk / datagramSize];
        int count = 0;
        const char* data = m_pending.constData();
        const int size = m_pending.size();
        int pos = 0;
        while (pos < size) {
            if (quint8(data[pos]) != syncHeader) {
                // Out of step: go on from the next byte that can start a datagram.
                const void* next = std::memchr(data + pos, char(syncHeader), size_t(size - pos));
                pos = next ? int(static_cast<const char*>(next) - data) : size;
                continue;
            }
            if (size - pos < datagramSize)
                break;
            // The index stays within the array: at most 64 datagrams fit in the buffer. A record
            // of another kind does not advance count, so the next one overwrites it.
            std::memcpy(&records[count], data + pos, datagramSize);
            pos += datagramSize;
            const std::uint8_t kind = records[count].kind;
            if (kind == vtr::sync::StateKind || kind == vtr::sync::ResendRequestKind)
                ++count;
        }
        // Done before the signals, since a slot that reconnects clears this buffer. With two and a
        // half datagrams read, the half stays for the next pass.
        m_pending.remove(0, pos);

        // Records left from a stream that a slot has just ended are dropped.
        for (int i = 0; i < count && stream == m_streamId; ++i) {
            if (records[i].kind == vtr::sync::ResendRequestKind)
                emit resendState(records[i]);
            else
                emit stateChanged(records[i]);
        }
    }
}

void Client::setClientState(ClientState state)
{
    m_clientState = state;
    emit clientState(state);
}

void Client::resetStream()
{
    m_pending.clear();
    ++m_streamId;
}
