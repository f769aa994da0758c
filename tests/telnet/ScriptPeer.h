#pragma once

#include "QStringPrinter.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>

#include <initializer_list>

namespace vtr::test {

// A scripted peer on 127.0.0.1 (script_peer.py run by python3): it accepts, sends, expects and
// records bytes as its script says. The Qt event loop keeps turning while the test waits on it.
class ScriptPeer
{
public:
    explicit ScriptPeer(const QJsonArray& steps);
    ~ScriptPeer();

    // The port the peer listens on (0 when it did not start).
    quint16 port() const { return m_port; }
    // Waits for the end of the script; false on time-out.
    bool finish(int timeoutMs = 60000);

    QStringList failures;
    QList<QByteArray> connections; // bytes received, one entry per connection
    QList<QByteArray> urgent;      // urgent bytes read

    // Script steps; byte strings are passed as they go on the wire.
    static QJsonObject accept(double timeoutS = 20);
    static QJsonObject send(std::initializer_list<QByteArray> parts, double pauseS = 0.15);
    static QJsonObject expect(const QByteArray& bytes, double timeoutS = 20);
    static QJsonObject quiet(double seconds = 0.3);
    static QJsonObject oob(const QByteArray& byte, double timeoutS = 20);
    static QJsonObject close();
    static QJsonObject waitClose(double timeoutS = 20);
    static QJsonObject refuse(double seconds);

private:
    QTemporaryFile m_script;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace vtr::test
