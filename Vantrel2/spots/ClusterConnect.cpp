/*
 * Keeps a telnet session with a DX cluster going and feeds its spots to SpotServer. Received text
 * runs from onMessage() through the line reader to handleLine(), which answers a login prompt or
 * passes the line to spotLine(). A lost connection or failed attempt leads to scheduleRetry(),
 * whose timer connects again after a growing delay. m_active, set by start() and cleared by
 * stop(), decides whether reconnecting is still wanted.
 */
#include "ClusterConnect.h"

#include "ClusterText.h"
#include "SpotServer.h"
#include "SpotSettings.h"

#include <QTcpSocket>

#include <algorithm>
#include <cmath>

// Atomic, so that it can be set while another thread creates a connection; each connection copies
// it once, on construction.
std::atomic<int> ClusterConnect::s_baseRetryDelay{1000};

namespace {

using clustertext::isLoginPrompt;
using clustertext::isSpotLine;
using clustertext::printable;

// Text that may begin a spot line ("DX de", or its first letters as a read cut them off): after
// an answered prompt, no part of its rest.
bool beginsSpotLine(const QString& piece)
{
    const QString head = printable(piece);
    // The second test runs backwards: "DX" or "d" counts because "DX de" starts with it. An empty
    // head would pass that test too, hence the check before it.
    return !head.isEmpty() && (isSpotLine(head) || QStringLiteral("DX de").startsWith(head, Qt::CaseInsensitive));
}

} // namespace

void ClusterConnect::setBaseRetryDelay(int ms)
{
    s_baseRetryDelay.store(ms);
}

int ClusterConnect::baseRetryDelay()
{
    return s_baseRetryDelay.load();
}

ClusterConnect::ClusterConnect()
    : m_telnet(new SDR::Telnet_2)
    , m_baseDelay(s_baseRetryDelay.load())
    , m_delay(m_baseDelay)
{
    // Direct connections run these slots inside the engine's own emit, so the state here is up to
    // date when the emit returns.
    connect(m_telnet, &Telnet::message, this, &ClusterConnect::onMessage, Qt::DirectConnection);
    connect(m_telnet, &Telnet::loggedOut, this, &ClusterConnect::onLoggedOut, Qt::DirectConnection);
    connect(m_telnet, &Telnet::connectionError, this, &ClusterConnect::onConnectionError,
            Qt::DirectConnection);
    connect(m_telnet->tcpSocket(), &QTcpSocket::connected, this, &ClusterConnect::onConnected);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ClusterConnect::retry);
    if (SpotSettings* page = SpotServer::instance().settings())
        connect(this, &ClusterConnect::connectStatusChanged, page, &SpotSettings::onConnectStatus);
}

ClusterConnect::~ClusterConnect()
{
    // Deleted in the body, while m_lines and m_retry still exist for slots the engine may call as
    // it goes.
    delete m_telnet;
}

bool ClusterConnect::start(const QString& entry)
{
    if (m_active)
        return true;
    if (!setEntry(entry))
        return false;
    m_active = true;
    // An earlier run may have left a longer delay behind.
    m_delay = m_baseDelay;
    m_telnet->connectToHost(m_host.trimmed(), m_port);
    return true;
}

bool ClusterConnect::list(const QString& entry)
{
    if (m_active)
        return true;
    if (!setEntry(entry))
        return false;
    setStatus(ClusterStatus::Disconnect);
    return true;
}

// Fields are stored as they are parsed, so a refused entry has already replaced the former one;
// both callers therefore come here only while inactive. Empty fields are dropped before counting:
// "host::CALL:255" has three parts and is refused.
bool ClusterConnect::setEntry(const QString& entry)
{
    m_entry = entry;
    const QStringList parts = entry.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return false;
    m_name = parts.at(0) + QLatin1Char(':') + parts.at(1);
    m_host = parts.at(0);
    bool portOk = false;
    const uint port = parts.at(1).toUInt(&portOk);
    // A number beyond the port range would otherwise wrap round to some other port.
    portOk = portOk && port <= 0xFFFF;
    m_port = quint16(port);
    m_callsign = parts.at(2);
    // The colour is a decimal number: 16711680 is 0xFF0000, pure red. Text that is no number gives
    // 0, black, and does not refuse the entry.
    m_color.setRgb(parts.at(3).toUInt());
    return portOk && !m_host.isEmpty() && !m_callsign.isEmpty();
}

void ClusterConnect::stop()
{
    if (!m_active)
        return;
    // Cleared before closing, so that a loggedOut() raised by the close does not arrange a
    // reconnection.
    m_active = false;
    m_retry.stop();
    m_telnet->close();
    QTcpSocket* socket = m_telnet->tcpSocket();
    // An attempt still under way is aborted, or it could complete after the stop.
    if (socket->state() == QAbstractSocket::HostLookupState
        || socket->state() == QAbstractSocket::ConnectingState)
        socket->abort();
    setStatus(ClusterStatus::Disconnect);
}

void ClusterConnect::onLoggedOut()
{
    setStatus(ClusterStatus::Disconnect);
    m_telnet->close();
    if (m_active)
        scheduleRetry();
}

void ClusterConnect::onConnectionError(QAbstractSocket::SocketError error)
{
    // The end of an established connection arrives as loggedOut().
    if (error == QAbstractSocket::RemoteHostClosedError || !m_active
        || m_telnet->tcpSocket()->state() == QAbstractSocket::ConnectedState)
        return;
    scheduleRetry();
}

void ClusterConnect::onConnected()
{
    // Half a line left from the previous connection would otherwise join the first line of this
    // one, and the new session asks for the login again.
    m_lines.clear();
    m_loginAnswered = false;
}

void ClusterConnect::scheduleRetry()
{
    setStatus(ClusterStatus::Connecting);
    // One failure may be reported more than once; a waiting timer is neither restarted nor its
    // delay doubled again.
    if (m_retry.isActive())
        return;
    m_retry.start(m_delay);
    // With a base of 1000 the waits are 1000, 2000, 4000 and so on to 32000, then 60000 from there
    // on. A base above the maximum is kept as it is, without doubling.
    m_delay = std::min(m_delay * 2, std::max(maxRetryDelayMs, m_baseDelay));
}

void ClusterConnect::retry()
{
    if (m_active)
        m_telnet->connectToHost(m_host.trimmed(), m_port);
}

void ClusterConnect::onMessage(const QString& text)
{
    if (!m_active) {
        m_telnet->close();
        setStatus(ClusterStatus::Disconnect);
        return;
    }
    m_lines.read(text, [this](const QString& line, bool) { handleLine(line); });
    // A prompt waits without a line end: it is taken (answered on the first time) and the rest
    // of its line dropped as it comes, so that it cannot glue itself onto the next line; a spot
    // line after the answer is no part of it.
    const QString tail = printable(m_lines.pending());
    // A half-received spot line whose comment reads like a prompt is left pending until its end
    // arrives.
    if (!tail.isEmpty() && !isSpotLine(tail) && isLoginPrompt(tail)) {
        m_lines.takePrompt(beginsSpotLine);
        if (!m_loginAnswered)
            answerPrompt();
    }
}

void ClusterConnect::handleLine(const QString& raw)
{
    const QString line = printable(raw);
    if (line.isEmpty())
        return;
    // Only received text resets the delay, not the connection itself: a host that accepts and
    // hangs up at once is tried less and less often.
    m_delay = m_baseDelay;
    if (isSpotLine(line))
        spotLine(line);
    else if (!m_loginAnswered && isLoginPrompt(line))
        answerPrompt();
    else if (line.contains(QLatin1String("dx"), Qt::CaseInsensitive)
             && line.contains(QLatin1String("de"), Qt::CaseInsensitive))
        spotLine(line);
}

void ClusterConnect::answerPrompt()
{
    m_loginAnswered = true;
    m_telnet->sendData(m_callsign.trimmed().toUpper());
    setStatus(ClusterStatus::Authorization);
}

// "DX de N0CALL: 14025.5 AA1AA CQ" splits at the colon; the right part gives 14025.5 kHz, stored
// as 14025500 Hz, and the spotted callsign AA1AA. A second colon with text after it makes three
// parts and no spot.
void ClusterConnect::spotLine(const QString& line)
{
    setStatus(ClusterStatus::Working);
    const QStringList parts = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return;
    const QStringList tokens = parts.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.size() < 3)
        return;
    bool ok = false;
    const double khz = tokens.at(0).toDouble(&ok);
    if (!ok || !std::isfinite(khz) || khz <= 0.0 || tokens.at(1).size() > maxCallsignLength)
        return;
    const double hz = std::floor(khz * 1000.0);
    // The upper bound is 2 to the power of 64: converting a double that large to quint64 is
    // undefined. Frequencies below 1 Hz have been floored to 0 and drop out as well.
    if (!(hz >= 1.0 && hz < 18446744073709551616.0))
        return;
    SpotServer::instance().add(
        Spot(tokens.at(1).toUpper(), QStringLiteral("LSB"), quint64(hz), m_color, QStringLiteral("Telnet")));
}

void ClusterConnect::setStatus(ClusterStatus status)
{
    // Listeners hear of changes only, so callers may set the same status repeatedly, as spotLine()
    // does with each line.
    if (status == m_status)
        return;
    m_status = status;
    emit connectStatusChanged(m_name, int(status));
}
