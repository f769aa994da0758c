/*
 * Finds radios by sending a request over UDP and collecting the answers for a fixed time. search()
 * binds a local port, sends the request to the set targets or, without any, to the broadcast
 * address of each IPv4 network, waits, and then reads what has queued up on the socket. Replies
 * are checked by length and header, decoded, and listed once per serial number. The socket is
 * bound only during a search, and its state tells whether one is running.
 */
#include "SdrSearcher.h"

#include "UdpCmd2.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr int kRequestSize = 24;
constexpr int kReplySize = 22;
constexpr int kSearchMs = 250;
constexpr int kPortTries = 20;

// Byte 2 is 1 in a reply and 0 in a request, so a request of our own that comes back is not taken
// for a radio. The minimum of 22 bytes covers the last field read, at offset 20.
bool isReply(const QByteArray& d)
{
    return d.size() >= kReplySize && quint8(d[0]) == 0x32 && quint8(d[1]) == 0xFF
        && quint8(d[2]) == 0x01 && quint8(d[3]) == 0x1A;
}

} // namespace

SdrSearcher::SdrSearcher(QObject* parent) : QObject(parent), m_socket(new QUdpSocket(this))
{
    qRegisterMetaType<TransceiverMarlet2>("TransceiverMarlet2");
}

QByteArray SdrSearcher::requestPacket()
{
    QByteArray d(kRequestSize, '\0');
    d[0] = char(0x32);
    d[1] = char(0xFF);
    d[2] = char(0x00);
    d[3] = char(0x1A);
    // Ones' complement checksum over the eleven little-endian words before it. Here 0xFF32 +
    // 0x1A00 = 0x11932, the carry folds in to 0x1933, and the complement 0xE6CC is stored as CC
    // E6.
    quint32 sum = 0;
    for (int i = 0; i < 22; i += 2)
        sum += qFromLittleEndian<quint16>(d.constData() + i);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    qToLittleEndian<quint16>(quint16(~sum), d.data() + 22);
    return d;
}

// Without a high part the serial is the plain decimal number. Otherwise the low part is written in
// decimal over the end of the template and the high part in hexadecimal so that it ends at index
// 8: low 123 fills the last three places, and high 0x1A puts "1a" at indexes 7 and 8.
QString SdrSearcher::serialText(quint32 low, quint16 high)
{
    const QString lowText = QString::number(low);
    if (high == 0)
        return lowText;
    QString text = QStringLiteral("KVD06000000000");
    text.replace(text.size() - lowText.size(), lowText.size(), lowText);
    const QString highText = QString::number(high, 16);
    text.replace(9 - highText.size(), highText.size(), highText);
    return text;
}

QList<TransceiverMarlet2> SdrSearcher::search(quint16 port)
{
    QList<TransceiverMarlet2> found;
    // A search started from the events run during another one's wait finds nothing; it must not
    // take over or close the running search's socket.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        return found;
    // Tries the given port and then lower ones, at most 20 in all, so 50001 goes down to 49982;
    // port >= i keeps a small port from wrapping below 0.
    for (int i = 0; i < kPortTries && port >= i; ++i) {
        const quint16 local = quint16(port - i);
        // The port of an open command channel is busy: the binds share ports (a radio may serve
        // on this computer), so binding it would take the channel's replies away from it.
        if (UdpCmd2::holdsPort(local))
            continue;
        // IPv4 only (answers must come from IPv4 senders).
        if (!m_socket->bind(QHostAddress::AnyIPv4, local,
                            QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
            continue;
        // The bound port is also the destination port, so after a fallback the request goes to the
        // lower port too.
        sendBroadcastPacket(local);
        UdpCmd2::delay(kSearchMs);
        found = receiveBroadcastPacket();
        break;
    }
    // Closing also returns the socket to the unconnected state, without which the next search
    // would be taken for a nested one.
    m_socket->close();
    return found;
}

void SdrSearcher::sendBroadcastPacket(quint16 port)
{
    const QByteArray packet = requestPacket();
    if (!m_targets.isEmpty()) {
        for (const QHostAddress& target : qAsConst(m_targets))
            m_socket->writeDatagram(packet, target, port);
        return;
    }
    const QHostAddress localHost(QHostAddress::LocalHost);
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            // Entries without a broadcast address give a null one, whose protocol is not IPv4, so
            // the test below skips them.
            const QHostAddress broadcast = entry.broadcast();
            if (broadcast.protocol() == QAbstractSocket::IPv4Protocol && broadcast != localHost)
                m_socket->writeDatagram(packet, broadcast, port);
        }
    }
}

QList<TransceiverMarlet2> SdrSearcher::receiveBroadcastPacket()
{
    QList<TransceiverMarlet2> found;
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (!datagram.isValid())
            break;
        const QByteArray d = datagram.data();
        if (!isReply(d))
            continue;
        const char* p = d.constData();
        TransceiverMarlet2 trx;
        trx.flag = qFromLittleEndian<quint16>(p + 20) == 0;
        trx.name = QStringLiteral("Marlet2DX");
        // Byte order is mixed: the low serial part and the port are little-endian, the high part
        // and the address big-endian, so C0 A8 01 0A at offset 10 reads as 192.168.1.10.
        trx.serial = serialText(qFromLittleEndian<quint32>(p + 4), qFromBigEndian<quint16>(p + 8));
        trx.address = QHostAddress(qFromBigEndian<quint32>(p + 10));
        trx.port = qFromLittleEndian<quint16>(p + 18);
        // A radio reached through several networks can answer more than once; the first reply is
        // kept.
        const bool known = std::any_of(found.cbegin(), found.cend(), [&](const TransceiverMarlet2& t) {
            return t.serial == trx.serial;
        });
        if (!known)
            found.append(trx);
    }
    return found;
}
