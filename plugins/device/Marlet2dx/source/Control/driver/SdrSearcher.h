#pragma once

#include "TransceiverMarlet2.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QUdpSocket;

// Finds radios: sends the discovery request and collects the answers that arrive within 250 ms.
class SdrSearcher : public QObject
{
    Q_OBJECT
public:
    explicit SdrSearcher(QObject* parent = nullptr);

    // Blocks the caller for about 250 ms while its thread's events run. The request goes out from
    // and to the first of port, port - 1, ... (20 tries) that is neither busy nor held by an open
    // command channel. A call made from those events while a search runs returns an empty list.
    QList<TransceiverMarlet2> search(quint16 port);

    // Where the request goes: empty (the default) means every IPv4 broadcast address of the
    // computer; otherwise exactly these addresses.
    void setTargets(const QList<QHostAddress>& targets) { m_targets = targets; }
    QList<QHostAddress> targets() const { return m_targets; }

    // The 24-byte discovery request.
    static QByteArray requestPacket();
    // The serial text of an answer's low (decimal) and high (hexadecimal) parts.
    static QString serialText(quint32 low, quint16 high);

private slots:
    void sendBroadcastPacket(quint16 port);
    QList<TransceiverMarlet2> receiveBroadcastPacket();

private:
    QUdpSocket* m_socket;
    QList<QHostAddress> m_targets;
};
