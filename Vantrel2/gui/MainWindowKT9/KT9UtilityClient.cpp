/*
 * Keeps a local socket linked to the utility, feeding received data to the parser and sending out
 * what the parser produces. A drop to the unconnected state starts a one-shot timer, whose timeout
 * calls connect again, until close ends the cycle.
 */
#include "KT9UtilityClient.h"

#include "CheckedConnect.h"

KT9UtilityClient::KT9UtilityClient(QObject* parent) : QObject(parent)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(defaultRetryMs);
    CHECKED_CONNECT(&m_retry, &QTimer::timeout, this, qOverload<>(&KT9UtilityClient::connect));
    CHECKED_CONNECT(&m_socket, &QLocalSocket::readyRead, this, &KT9UtilityClient::readyRead);
    CHECKED_CONNECT(&m_socket, &QLocalSocket::stateChanged, this,
                    &KT9UtilityClient::stateChanged);
    CHECKED_CONNECT(&m_parser, &Parser::bytes, this, &KT9UtilityClient::write);
}

KT9UtilityClient::~KT9UtilityClient()
{
    close();
}

void KT9UtilityClient::close()
{
    // Set before the abort, because abort changes the socket state and stateChanged would
    // otherwise schedule a new attempt.
    m_closing = true;
    m_retry.stop();
    m_socket.abort();
}

void KT9UtilityClient::write(const QByteArray& data)
{
    emit bytes(data);
    // Without a link the data is still announced through bytes but is not queued for later
    // sending.
    if (m_socket.state() == QLocalSocket::ConnectedState) {
        m_socket.write(data);
        m_socket.flush();
    }
}

void KT9UtilityClient::setSoundSDR(bool state)
{
    // Repeating the current state sends nothing, which also stops a change from echoing.
    if (state == m_soundSDR)
        return;
    m_soundSDR = state;
    m_parser.setSoundSDR(state);
    emit soundSDR(state);
}

void KT9UtilityClient::setSoundPC(bool state)
{
    if (state == m_soundPC)
        return;
    m_soundPC = state;
    m_parser.setSoundPc(state);
    emit soundPC(state);
}

void KT9UtilityClient::setSpeaker(bool state)
{
    if (state == m_speaker)
        return;
    m_speaker = state;
    m_parser.setSpeaker(state);
    emit speaker(state);
}

void KT9UtilityClient::readyRead()
{
    m_parser.addBytes(m_socket.readAll());
}

void KT9UtilityClient::connect()
{
    // A timer left running from an earlier drop may fire once the link is up.
    if (m_closing || m_socket.state() == QLocalSocket::ConnectedState)
        return;
    m_retry.stop();
    m_socket.abort();
    m_socket.connectToServer(serverName(), QIODevice::ReadWrite);
}

void KT9UtilityClient::stateChanged(QLocalSocket::LocalSocketState socketState)
{
    if (m_closing)
        return;
    if (socketState == QLocalSocket::UnconnectedState) {
        if (!m_retry.isActive())
            m_retry.start();
        emit connect(false);
        return;
    }
    emit connect(socketState == QLocalSocket::ConnectedState);
}
