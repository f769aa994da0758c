#include "TelnetClient.h"

#include "ClusterText.h"
#include "EventLoopHelpers.h"
#include "SpotServer.h"
#include "SpotSettings.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

using clustertext::isSpotLine;
using clustertext::printable;

bool isPrompt(const QString& text)
{
    return !isSpotLine(text) && clustertext::isLoginPrompt(text);
}

// What a prompt sent in pieces leaves on its line after the answer: ": ", blanks.
bool isPromptRest(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// A prompt that has come to its end: "call: ", "login:", "Password>" (not "Please enter your call",
// whose "sign: " is still to come).
bool endsAsPrompt(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.endsWith(QLatin1Char(':')) || trimmed.endsWith(QLatin1Char('>'))
        || trimmed.endsWith(QLatin1Char('?'));
}

// A finite number of kilohertz above 0 whose hertz fit in 64 bits; 0 otherwise.
double kilohertz(const QString& word)
{
    bool ok = false;
    const double khz = word.toDouble(&ok);
    if (!ok || !std::isfinite(khz) || khz <= 0.0)
        return 0.0;
    const double hz = std::floor(khz * 1000.0);
    return hz >= 1.0 && hz < 18446744073709551616.0 ? khz : 0.0;
}

} // namespace

TelnetClient::TelnetClient(QObject* parent)
    : QThread(parent)
{
}

TelnetClient::~TelnetClient()
{
    stop();
    quit();
    wait();
}

void TelnetClient::stop()
{
    if (!m_running.exchange(false))
        return;
    emit sending(QStringLiteral("SKIMMER/STOP"));
    waitWithEventLoop(100);
    emit sending(QStringLiteral("SKIMMER/SETT"));
    waitWithEventLoop(100);
    emit sending(QStringLiteral("BYE"));
    waitWithEventLoop(100);
    quit();
    wait();
}

void TelnetClient::run()
{
    m_pending.clear();
    m_skipping = false;
    m_promptRest = false;
    m_telnet = std::make_shared<Telnet>();
    QTimer retry;
    retry.setSingleShot(true);
    m_retry = &retry;
    connect(&retry, &QTimer::timeout, &retry, [this] { reconnect(); }, Qt::DirectConnection);

    Telnet* engine = m_telnet.get();
    const QMetaObject::Connection links[] = {
        connect(engine, &Telnet::loggedOut, engine, [this] { onLoggedOut(); }, Qt::DirectConnection),
        connect(engine->tcpSocket(), &QAbstractSocket::stateChanged, engine,
                [this](QAbstractSocket::SocketState state) {
                    if (state == QAbstractSocket::UnconnectedState || state == QAbstractSocket::ClosingState)
                        scheduleReconnect();
                },
                Qt::DirectConnection),
        connect(engine, &Telnet::message, engine, [this](const QString& text) { onMessage(text); },
                Qt::DirectConnection),
        connect(this, &TelnetClient::sending, engine, &Telnet::sendData, Qt::QueuedConnection),
    };
    engine->connectToHost(m_host.trimmed(), m_port);
    exec();

    for (const auto& link : links)
        disconnect(link);
    retry.stop();
    m_retry = nullptr;
    engine->logout();
    // No event loop runs from here on: what is queued goes out now.
    engine->tcpSocket()->flush();
    engine->close();
    m_telnet.reset();
}

void TelnetClient::onLoggedOut()
{
    m_loginState = 0;
    if (m_telnet)
        m_telnet->close();
    scheduleReconnect();
}

void TelnetClient::scheduleReconnect()
{
    m_loginState = 0;
    m_pending.clear();
    m_skipping = false;
    m_promptRest = false;
    if (m_retry && !m_retry->isActive())
        m_retry->start(m_retryDelayMs);
}

void TelnetClient::reconnect()
{
    if (m_telnet && m_running.load())
        m_telnet->connectToHost(m_host.trimmed(), m_port);
}

void TelnetClient::onMessage(QString data)
{
    m_pending += data;
    int start = 0;
    for (;;) {
        const auto end = std::find_if(m_pending.cbegin() + start, m_pending.cend(), [](QChar c) {
            return c == QLatin1Char('\r') || c == QLatin1Char('\n');
        });
        if (end == m_pending.cend())
            break;
        const int at = int(end - m_pending.cbegin());
        const int length = at - start;
        if (m_skipping) {
            m_skipping = false;
        } else if (length > 0 && length <= maxLineLength) {
            const QString line = printable(m_pending.mid(start, length));
            if (!isRestOfPrompt(line))
                handleLine(line);
        }
        m_promptRest = false;
        start = at + 1;
    }
    m_pending.remove(0, start);

    if (m_pending.size() > maxLineLength) {
        m_pending.clear();
        m_skipping = true;
        return;
    }
    // A prompt waits for its answer without a line end: it is taken, and what follows on its line
    // up to the line end may be its rest (isRestOfPrompt).
    const QString tail = printable(m_pending);
    if (m_loginState <= 1 && answerPrompt(tail)) {
        m_pending.clear();
        m_promptRest = true;
        m_promptCut = !endsAsPrompt(tail);
    }
}

// The rest of a prompt answered before its line ended is no line of its own: all of it after a
// prompt cut inside its text ("sign: " after "Please enter your call"), as the cluster drops it;
// after one that had come to its end, only marks and blanks (": "), so a greeting on the same line
// still counts. A spot line is never part of a prompt.
bool TelnetClient::isRestOfPrompt(const QString& line) const
{
    if (!m_promptRest || isSpotLine(line))
        return false;
    return m_promptCut || isPromptRest(line);
}

// Login states 0 and 1: the callsign goes out once per connection, at the first login prompt, and
// the password at a password prompt after it; a login prompt after the callsign is taken
// unanswered. False when the text is no prompt.
bool TelnetClient::answerPrompt(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (m_loginState == 0) {
        if (!isPrompt(text))
            return false;
        emit sending(m_callsign.trimmed());
        m_loginState = 1;
        return true;
    }
    if (text.contains(QLatin1String("password"), Qt::CaseInsensitive)) {
        emit sending(m_password.trimmed());
        m_loginState = 2;
        emit authorized();
        return true;
    }
    return isPrompt(text);
}

void TelnetClient::handleLine(const QString& line)
{
    if (line.isEmpty())
        return;
    if (m_loginState <= 1 && answerPrompt(line))
        return;
    if (m_loginState == 1) {
        m_loginState = 2;
        emit sending(QStringLiteral("SKIMMER/START"));
        emit authorized();
        return;
    }
    if (m_loginState == 2) {
        emit message(line);
        m_loginState = 3;
        return;
    }
    spotOrTuning(line);
}

void TelnetClient::spotOrTuning(const QString& line)
{
    const QString lower = line.toLower();
    if (isSpotLine(line) || (lower.contains(QLatin1String("dx")) && lower.contains(QLatin1String("de")))) {
        const QStringList parts = lower.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() != 2)
            return;
        const QStringList words = parts.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 3)
            return;
        if (const double khz = kilohertz(words.at(0))) {
            SpotServer& spots = SpotServer::instance();
            spots.add(Spot(words.at(1).toUpper(), QStringLiteral("LSB"), quint64(std::floor(khz * 1000.0)),
                           spots.settings()->defaultColor(), QStringLiteral("Telnet")));
        }
        emit message(line);
        return;
    }

    QString kept;
    kept.reserve(line.size());
    for (const QChar c : line) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '.' || u == ' ')
            kept += c;
    }
    const QStringList words = kept.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() == 9 || words.size() == 10)
        if (const double khz = kilohertz(words.last()))
            emit freq(khz * 1000.0);
    emit message(line);
}
