/*
 * Runs the client side of a telnet session over a TCP socket. Telnet is a thin front that forwards
 * to TelnetPrivate, which owns the socket and emits the front's signals. Received bytes collect in
 * m_input, and consumeInput cuts them into commands, which are answered or ignored, and text,
 * which leaves as message. Incomplete commands stay in m_input until more bytes arrive.
 * m_connected gates both parsing and sending, so it is set before the opening offers and cleared
 * first on closing.
 */
#include "Telnet.h"

#include "TelnetAuth.h"
#include "TelnetPrivate.h"

#include <QTcpSocket>

#include <iterator>
#include <utility>

#include <sys/socket.h>

namespace {

enum : quint8 {
    SE = 240,
    NOP = 241,
    DM = 242,
    SB = 250,
    WILL = 251,
    WONT = 252,
    DO = 253,
    DONT = 254,
    IAC = 255,
};

enum : quint8 {
    SUPPRESS_GO_AHEAD = 3,
    STATUS = 5,
    LOGOUT = 18,
    TERMINAL_TYPE = 24,
    NAWS = 31,
    LINEMODE = 34,
    AUTHENTICATION = 37,
};

// Command byte after IAC for each Telnet::Control, and whether a synch follows it.
struct ControlByte
{
    quint8 command;
    bool sync;
};
// sendControl uses the Control value as the index, so the rows must keep the order of that enum.
constexpr ControlByte controlBytes[] = {
    {249, false}, // GA
    {244, true},  // IP
    {246, true},  // AYT
    {245, true},  // AO
    {247, false}, // EC
    {248, false}, // EL
    {243, false}, // BRK
    {236, false}, // EOF
    {237, false}, // SUSP
    {238, false}, // ABORT
};

QByteArray command(quint8 a, quint8 b)
{
    QByteArray out(2, Qt::Uninitialized);
    out[0] = char(a);
    out[1] = char(b);
    return out;
}

QByteArray command(quint8 a, quint8 b, quint8 c)
{
    return command(a, b) + char(c);
}

// Decides between agreeing and refusing in negotiate. NAWS is not listed, so a DO for it is
// answered with WONT.
bool accepted(quint8 option)
{
    switch (option) {
    case AUTHENTICATION:
    case SUPPRESS_GO_AHEAD:
    case STATUS:
    case LOGOUT:
    case TERMINAL_TYPE:
    case LINEMODE:
        return true;
    default:
        return false;
    }
}

} // namespace

TelnetPrivate::TelnetPrivate(Telnet* owner)
    : m_owner(owner)
    , m_socket(new QTcpSocket(this))
{
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    connect(m_socket, &QTcpSocket::connected, this, &TelnetPrivate::socketConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &TelnetPrivate::socketConnectionClosed);
    connect(m_socket, &QTcpSocket::readyRead, this, &TelnetPrivate::socketReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TelnetPrivate::socketError);
}

TelnetPrivate::~TelnetPrivate()
{
    // The socket's last signals must not reach an engine being destroyed.
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
}

void TelnetPrivate::connectToHost(const QString& host, quint16 port)
{
    if (m_connected)
        return;
    // What an earlier connection left unparsed belongs to it, not to this one.
    m_input.clear();
    m_socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void TelnetPrivate::close()
{
    if (!m_connected)
        return;
    // Cleared before the socket is touched, so a nested close() returns at once and consumeInput
    // stops parsing.
    m_connected = false;
    m_socket->disconnectFromHost();
    m_socket->close();
    emit m_owner->loggedOut();
}

void TelnetPrivate::sendCommand(const QByteArray& cmd)
{
    if (!m_connected || cmd.isEmpty())
        return;
    // Three bytes means IAC, verb, option. Such a command is remembered, and the next identical
    // one is dropped and forgotten instead of sent. This keeps both sides from confirming each
    // other endlessly: DO 3 goes out on connecting, the server's WILL 3 would produce DO 3 again,
    // and that one is swallowed here.
    if (cmd.size() == 3) {
        const QPair<quint8, quint8> pair(quint8(cmd.at(1)), quint8(cmd.at(2)));
        if (m_sent.removeAll(pair) > 0)
            return;
        m_sent.append(pair);
    }
    m_socket->write(cmd);
}

void TelnetPrivate::sendControl(int ctrl)
{
    if (ctrl < 0 || ctrl >= int(std::size(controlBytes)))
        return;
    sendCommand(command(IAC, controlBytes[ctrl].command));
    if (controlBytes[ctrl].sync)
        sendSync();
}

void TelnetPrivate::sendData(const QString& data)
{
    if (!m_connected)
        return;
    m_socket->write(data.toLocal8Bit() + '\n');
}

void TelnetPrivate::sendSync()
{
    if (!m_connected)
        return;
    // The urgent byte below bypasses Qt's write buffer, so buffered data is pushed to the system
    // first to keep it ahead. MSG_NOSIGNAL turns a broken connection into an error return instead
    // of a SIGPIPE.
    m_socket->flush();
    const char dm = char(DM);
    ::send(int(m_socket->socketDescriptor()), &dm, 1, MSG_OOB | MSG_NOSIGNAL);
}

void TelnetPrivate::socketConnected()
{
    // Must precede the offers, since sendCommand drops everything while this is false.
    m_connected = true;
    m_input.clear();
    sendCommand(command(IAC, WILL, AUTHENTICATION));
    sendCommand(command(IAC, DO, SUPPRESS_GO_AHEAD));
    sendCommand(command(IAC, WILL, LINEMODE));
    sendCommand(command(IAC, DO, STATUS));
}

void TelnetPrivate::socketConnectionClosed()
{
    m_connected = false;
    emit m_owner->loggedOut();
}

void TelnetPrivate::socketReadyRead()
{
    m_input += m_socket->readAll();
    consumeInput();
}

void TelnetPrivate::socketError(QAbstractSocket::SocketError error)
{
    emit m_owner->connectionError(error);
}

void TelnetPrivate::consumeInput()
{
    // The buffer is taken out first, because a slot run by a signal below may let new data arrive
    // in m_input. Unparsed bytes are later put back in front of it.
    const QByteArray data = std::exchange(m_input, QByteArray());
    int p = 0;
    while (p < data.size()) {
        // A command or the owner may have closed the connection; the rest belongs to it.
        if (!m_connected)
            return;
        const quint8 byte = quint8(data.at(p));
        int used;
        if (byte == DM)
            used = 1;
        else if (byte == IAC && !(p + 1 < data.size() && quint8(data.at(p + 1)) == IAC))
            used = parseIAC(data, p);
        else
            used = parsePlaintext(data, p);
        // Zero means an incomplete command. For "ab" IAC WILL, the text takes 2 bytes and the
        // other 2 wait for the option byte.
        if (used == 0) {
            m_input = data.mid(p) + m_input;
            break;
        }
        p += used;
    }
    // Bounds the memory taken by a command that never ends, such as a subnegotiation without its
    // IAC SE.
    if (m_input.size() > Telnet::maxPendingInput) {
        qWarning("Telnet: %d bytes received without a complete command; closing the connection",
                 int(m_input.size()));
        m_input.clear();
        close();
    }
}

// Handles the command at 'from' and returns its length in bytes, or 0 without side effects when
// its end has not arrived.
int TelnetPrivate::parseIAC(const QByteArray& data, int from)
{
    const int left = data.size() - from;
    if (left < 2)
        return 0;
    const quint8 verb = quint8(data.at(from + 1));
    switch (verb) {
    case WILL:
    case WONT:
    case DO:
    case DONT:
        if (left < 3)
            return 0;
        negotiate(verb, quint8(data.at(from + 2)));
        return 3;
    case SB: {
        if (left < 4)
            return 0;
        int end = from + 2;
        for (;; ++end) {
            end = data.indexOf(char(IAC), end);
            if (end < 0 || end + 1 >= data.size())
                return 0;
            if (quint8(data.at(end + 1)) == SE)
                break;
        }
        const QByteArray content = data.mid(from + 2, end - from - 2);
        if (!content.isEmpty())
            subnegotiate(content);
        // Adds IAC SB in front and IAC SE behind: FF FA 18 01 FF F0 has 2 content bytes, so 6 are
        // consumed.
        return content.size() + 4;
    }
    default:
        // DM, NOP, GA and the other two-byte commands ask nothing of a client.
        return 2;
    }
}

int TelnetPrivate::parsePlaintext(const QByteArray& data, int from)
{
    // A run ends at a NUL (consumed with it), before a command, or where the data ends; IAC IAC
    // is one data byte 0xFF.
    QByteArray text;
    int p = from;
    while (p < data.size()) {
        const quint8 byte = quint8(data.at(p));
        if (byte == 0) {
            ++p;
            break;
        }
        if (byte == IAC) {
            if (p + 1 < data.size() && quint8(data.at(p + 1)) == IAC) {
                text += char(IAC);
                p += 2;
                continue;
            }
            break;
        }
        text += char(byte);
        ++p;
    }
    // A lone NUL is consumed without an empty message.
    if (!text.isEmpty())
        emit m_owner->message(QString::fromLocal8Bit(text));
    return p - from;
}

void TelnetPrivate::negotiate(quint8 verb, quint8 option)
{
    // A refused logout request ends the session from this side, without an answer.
    if (verb == WONT && option == LOGOUT) {
        close();
        return;
    }
    // The server declines authentication, so the session counts as logged in without it.
    if (verb == DONT && option == AUTHENTICATION)
        emit m_owner->loggedIn();

    // An option not yet seen counts as off. A DO for one that is on, or a DONT for one that is
    // off, changes nothing and gets no answer, which prevents negotiation loops.
    const auto known = m_options.find(option);
    const bool on = known != m_options.end() && known->second;
    if ((verb == DO && on) || (verb == DONT && !on))
        return;

    const bool accept = accepted(option);
    quint8 answer = 0;
    switch (verb) {
    case DO: answer = accept ? WILL : WONT; break;
    case DONT: answer = WONT; break;
    case WILL: answer = accept ? DO : DONT; break;
    case WONT: answer = DONT; break;
    }
    sendCommand(command(IAC, answer, option));
    // Stores what the server asked, not what was agreed: the first DO 31 is answered WONT, and a
    // repeated one is then ignored.
    if (verb == DO || verb == DONT)
        m_options[option] = verb == DO;
}

void TelnetPrivate::subnegotiate(const QByteArray& content)
{
    // The caller passes non-empty content, so the option byte exists. A second byte of 1 is the
    // server's request to send.
    const quint8 option = quint8(content.at(0));
    switch (option) {
    case TERMINAL_TYPE:
        if (content.size() >= 2 && quint8(content.at(1)) == 1) {
            // The length is explicit because the text ends in a NUL, which would otherwise be
            // lost. The reply goes out in three writes: this header, the name, then IAC SE.
            sendCommand(QByteArray("\xFF\xFA\x18\x00", 4));
            if (m_connected)
                m_socket->write(QString(QStringLiteral("UNKNOWN")).toLocal8Bit());
            sendCommand(command(IAC, SE));
        }
        break;
    case NAWS:
        break;
    case AUTHENTICATION:
        // The authenticator is created on the first request and kept for later steps. Without one,
        // other authentication messages are ignored.
        if (!m_auth && content.size() >= 2 && quint8(content.at(1)) == 1)
            m_auth = std::make_unique<TelnetAuthNull>();
        if (!m_auth)
            break;
        sendCommand(m_auth->authenticate(content));
        if (m_auth->status() == 1)
            emit m_owner->loggedIn();
        break;
    default:
        qWarning("QtTelnetPrivate::parseIAC: unknown suboption %d", int(option));
        break;
    }
}

Telnet::Telnet()
    : d(new TelnetPrivate(this))
{
}

Telnet::~Telnet()
{
    delete d;
}

void Telnet::connectToHost(const QString& host, quint16 port)
{
    d->connectToHost(host, port);
}

QTcpSocket* Telnet::tcpSocket() const
{
    return d->socket();
}

void Telnet::close()
{
    d->close();
}

// Sends DO LOGOUT and leaves the socket open; the session ends when the server disconnects or
// answers WONT.
void Telnet::logout()
{
    d->sendCommand(QByteArray("\xFF\xFD\x12", 3));
}

void Telnet::sendControl(Control ctrl)
{
    d->sendControl(int(ctrl));
}

// The text goes out in the local 8-bit encoding with a newline added, so callers pass the line
// without one.
void Telnet::sendData(const QString& data)
{
    d->sendData(data);
}

void Telnet::sendSync()
{
    d->sendSync();
}
