#pragma once

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <functional>

namespace linktest {

// A bare UDP endpoint on the test's thread that answers each datagram through a script; for
// answers no well-behaved radio gives. It runs while the code under test waits in an event loop.
class ScriptedPeer
{
public:
    using Script = std::function<void(QUdpSocket& self, const QNetworkDatagram& request)>;

    bool bind(const QHostAddress& address, quint16 port)
    {
        const bool ok = m_socket.bind(address, port,
                                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] {
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = m_socket.receiveDatagram();
                if (m_script)
                    m_script(m_socket, d);
            }
        });
        return ok;
    }
    void setScript(Script script) { m_script = std::move(script); }

private:
    QUdpSocket m_socket;
    Script m_script;
};

} // namespace linktest
