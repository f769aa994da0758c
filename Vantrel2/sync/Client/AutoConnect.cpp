/*
 * Turns the socket's state, polled by a timer, into an icon with its caption and, when the socket
 * is down, a new attempt. A lost connection is only cleaned up in the slot; the next tick
 * reconnects.
 */
#include "AutoConnect.h"

#include "ClientAbstract.h"

#include <QTimerEvent>

AutoConnect::AutoConnect(ClientAbstract* client) : QObject(nullptr), m_client(client)
{
    m_timer.start(checkPeriodMs, this);
}

AutoConnect::~AutoConnect() { m_timer.stop(); }

void AutoConnect::disconnected() { m_client->disconnectFromServer(); }

void AutoConnect::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    switch (m_client->state()) {
    case QAbstractSocket::UnconnectedState:
    case QAbstractSocket::ClosingState:
        emit changeServerIcon(QStringLiteral(":/images/images/no_connect.png"), tr("Disconnect"));
        m_client->connectToServer(m_client->address(), m_client->port());
        break;
    case QAbstractSocket::HostLookupState:
    // Connecting again would abort the attempt under way, so one slower than the check period
    // could never finish.
    case QAbstractSocket::ConnectingState:
        emit changeServerIcon(QStringLiteral(":/images/images/connecting.png"), tr("Connecting"));
        break;
    case QAbstractSocket::ConnectedState:
    case QAbstractSocket::BoundState:
    case QAbstractSocket::ListeningState:
        emit changeServerIcon(QStringLiteral(":/images/images/yes_connect.png"), tr("Connect"));
        break;
    }
}
