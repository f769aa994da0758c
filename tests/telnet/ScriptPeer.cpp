/*
 * Runs the scripted peer as a python3 child process and carries its results back into the test.
 * The constructor writes the steps to a temporary file as JSON, starts the child with that file's
 * name and takes the first line it prints as the port. finish() waits for the child to exit, then
 * fills failures, connections and urgent from the JSON on the last line of its output. The static
 * functions build the single steps; byte strings travel as hex in both directions.
 */
#include "ScriptPeer.h"

#include "TestEnv.h"

#include <QJsonDocument>

namespace vtr::test {

namespace {

QString wire(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

ScriptPeer::ScriptPeer(const QJsonArray& steps)
{
    if (!m_script.open())
        return;
    m_script.write(QJsonDocument(steps).toJson(QJsonDocument::Compact));
    // The child gets the file by name, so the bytes must have left this process's buffer before it
    // starts.
    m_script.flush();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("python3"), {QStringLiteral(SCRIPT_PEER), m_script.fileName()});
    // Waiting for the exit as well keeps a child that fails at once from costing the full 30 s;
    // the port then stays 0.
    if (!waitFor([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
                 30000)
        || !m_process.canReadLine())
        return;
    m_port = quint16(m_process.readLine().trimmed().toUInt());
}

ScriptPeer::~ScriptPeer()
{
    if (m_process.state() != QProcess::NotRunning) {
        // The child is still running when finish() timed out or was not called.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ScriptPeer::finish(int timeoutMs)
{
    if (!waitFor([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs))
        return false;
    const QByteArray report = m_process.readAll().trimmed();
    const QJsonObject result = QJsonDocument::fromJson(report.split('\n').last()).object();
    for (const auto& f : result.value(QStringLiteral("failures")).toArray())
        failures << f.toString();
    for (const auto& c : result.value(QStringLiteral("connections")).toArray())
        connections << QByteArray::fromHex(c.toString().toLatin1());
    for (const auto& u : result.value(QStringLiteral("urgent")).toArray())
        urgent << QByteArray::fromHex(u.toString().toLatin1());
    // True only means that the child ended. Without this entry, one that died before reporting
    // would look like a pass.
    if (result.isEmpty())
        failures << QStringLiteral("no report from the peer");
    return true;
}

QJsonObject ScriptPeer::accept(double timeoutS)
{
    return {{QStringLiteral("accept"), timeoutS}};
}

QJsonObject ScriptPeer::send(std::initializer_list<QByteArray> parts, double pauseS)
{
    QJsonArray list;
    for (const QByteArray& p : parts)
        list.append(wire(p));
    return {{QStringLiteral("send"), list}, {QStringLiteral("pause"), pauseS}};
}

QJsonObject ScriptPeer::expect(const QByteArray& bytes, double timeoutS)
{
    return {{QStringLiteral("expect"), wire(bytes)}, {QStringLiteral("timeout"), timeoutS}};
}

QJsonObject ScriptPeer::quiet(double seconds)
{
    return {{QStringLiteral("quiet"), seconds}};
}

QJsonObject ScriptPeer::oob(const QByteArray& byte, double timeoutS)
{
    return {{QStringLiteral("oob"), wire(byte)}, {QStringLiteral("timeout"), timeoutS}};
}

QJsonObject ScriptPeer::close()
{
    return {{QStringLiteral("close"), true}};
}

QJsonObject ScriptPeer::waitClose(double timeoutS)
{
    return {{QStringLiteral("wait_close"), timeoutS}};
}

QJsonObject ScriptPeer::refuse(double seconds)
{
    return {{QStringLiteral("refuse"), seconds}};
}

} // namespace vtr::test
