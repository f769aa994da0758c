/*
 * Plays a radio over UDP on a thread of its own. start() binds a socket there, and onReadyRead()
 * then records each datagram, gets a reply from answer(), sends it and carries out a requested
 * change of address. answer() deals with discovery itself and passes other requests to the
 * handlers of the command table, with scripted silence applied before them and scripted result
 * words after. Callers on other threads share the State with the handlers, so it is touched only
 * under m_mutex; the socket belongs to the radio's thread while that runs.
 */
#include "SimRadio.h"
#include "SimRadioCalibration.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vtr::sim {

namespace {

// Layout of a command as used below: protocol in byte 0, code in bytes 2-3, payload length in 4-5,
// result word in 10-13, payload from byte 18.
constexpr int kHeader = 18;

// One clock for all radios in the process, so receive times of two radios can be compared. The
// constructor calls it, which starts it before any datagram can arrive.
QElapsedTimer& uptime()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

// Reads bytes 2 and 3, so the caller must have checked the size first.
quint16 codeOf(const QByteArray& d)
{
    return qFromLittleEndian<quint16>(d.constData() + 2);
}

// The discovery request: 32 FF 00 1A, zeros, and a checksum that makes the one's-complement sum
// of all twelve 16-bit words 0xFFFF.
bool isDiscovery(const QByteArray& d)
{
    if (d.size() != 24 || quint8(d[0]) != 0x32 || quint8(d[1]) != 0xFF || quint8(d[2]) != 0x00
        || quint8(d[3]) != 0x1A)
        return false;
    quint32 sum = 0;
    for (int i = 0; i < 24; i += 2) {
        // The carry is added back after each word; one fold is enough, as 0xFFFF + 0xFFFF =
        // 0x1FFFE folds to 0xFFFF. The fixed start gives 0xFF32 + 0x1A00 = 0x11932, folded to
        // 0x1933, so with zeros elsewhere the checksum must be 0xE6CC.
        sum += quint8(d[i]) | (quint8(d[i + 1]) << 8);
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return sum == 0xFFFF;
}

QByteArray discoveryReply(const SimRadio::State& st)
{
    QByteArray r(22, '\0');
    char* p = r.data();
    p[0] = char(0x32);
    p[1] = char(0xFF);
    p[2] = char(0x01);
    p[3] = char(0x1A);
    qToLittleEndian<quint32>(st.id.serialLow, p + 4);
    qToBigEndian<quint16>(st.id.serialHigh, p + 8);
    qToBigEndian<quint32>(st.address.toIPv4Address(), p + 10);
    qToLittleEndian<quint16>(st.port, p + 18);
    qToLittleEndian<quint16>(st.id.discoveryStatus, p + 20);
    return r;
}

} // namespace

namespace {

// The reason, in the same words whatever the locale.
QString reason(int error)
{
    switch (error) {
    case EADDRINUSE:
        return QStringLiteral("Address already in use");
    case EADDRNOTAVAIL:
        return QStringLiteral("Address not available on this computer");
    case EACCES:
        return QStringLiteral("Permission denied");
    // Other errors keep the system's own text, which can follow the locale.
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

// Leaves the descriptor open on failure; closing it is up to the caller.
bool bindExclusive(int fd, const QHostAddress& address, quint16 port, QString* error)
{
    bool ok = false;
    const quint32 ip = address.toIPv4Address(&ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("not an IPv4 address");
        return false;
    }
    // Bound without address sharing, so any socket already on this port of this address (or of
    // any address) refuses it; sharing is switched on afterwards for the sockets that come later.
    const int off = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &off, sizeof off);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(ip);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        // errno is read straight after bind(), before another call can change it.
        if (error)
            *error = reason(errno);
        return false;
    }
    // On Linux two UDP sockets share a port only when both have this option set, so the later
    // socket's own flag would not be enough.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return true;
}

bool bindExclusive(QUdpSocket& socket, const QHostAddress& address, quint16 port, QString* error)
{
    // The descriptor belongs to this function until setSocketDescriptor() succeeds, hence the
    // close on both failure paths; after that the QUdpSocket owns it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        if (error)
            *error = reason(errno);
        return false;
    }
    if (!bindExclusive(fd, address, port, error)) {
        ::close(fd);
        return false;
    }
    // BoundState tells Qt that the descriptor is bound already, so the socket can receive without
    // a bind() of its own.
    if (!socket.setSocketDescriptor(fd, QAbstractSocket::BoundState)) {
        if (error)
            *error = socket.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

// The code fills the low 16 bits and the protocol sits above them, so no two pairs collide: 0x32
// with code 0x1F gives 0x0032001F.
quint32 simKey(quint8 protocol, quint16 code)
{
    return (quint32(protocol) << 16) | code;
}

// Starts from the request's own header, so fields not set here go back as they came. For a payload
// of 468 bytes (0x01D4), bytes 4-5 become D4 01 and the reply is 18 + 468 = 486 bytes long. The
// request should hold a full header, which answer() checks before it calls a handler.
QByteArray simReply(const QByteArray& request, const QByteArray& payload, quint32 result)
{
    QByteArray r = request.left(kHeader);
    r.resize(kHeader);
    char* p = r.data();
    p[1] = char(0xFF);
    qToLittleEndian<quint16>(quint16(payload.size()), p + 4);
    qToLittleEndian<quint32>(result, p + 10);
    return r + payload;
}

SimRadio::SimRadio() : m_state(std::make_unique<State>())
{
    m_state->userCalibration = factoryUserCalibration();
    m_state->adminCalibration = factoryAdminCalibration();
    uptime();
}

SimRadio::~SimRadio()
{
    // The thread's callbacks use this object, so the thread has to end before the members go.
    stop();
}

bool SimRadio::start(const QHostAddress& address, quint16 port)
{
    // A running radio is stopped first, so start() also serves to restart on another address.
    // Scripts, flash and records are kept.
    stop();
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_address = address;
        m_port = port;
        m_state->address = address;
        m_state->port = port;
    }
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("simradio"));
    // Lives on the radio's thread and is the parent of its sockets. It is deleted there when the
    // thread finishes, and the sockets go with it.
    auto* context = new QObject;
    context->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, context, &QObject::deleteLater);
    m_thread->start();

    bool bound = false;
    QString error;
    // The socket is created on the thread that will use it. The blocking call makes the captured
    // references valid for the whole run and has the result ready when it returns; it would
    // deadlock if made from the radio's own thread.
    QMetaObject::invokeMethod(
        context,
        [&] {
            auto* socket = new QUdpSocket(context);
            bound = bindExclusive(*socket, address, port, &error);
            if (bound) {
                m_socket = socket;
                QObject::connect(socket, &QUdpSocket::readyRead, context, [this] { onReadyRead(); });
            } else {
                delete socket;
            }
        },
        Qt::BlockingQueuedConnection);
    {
        // Also clears the error of an earlier attempt, as the text is empty after a success. The
        // lock ends before stop(), which waits for a thread that may need the same mutex.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bindError = error;
    }
    if (!bound)
        stop();
    return bound;
}

QString SimRadio::bindError() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_bindError;
}

// Does nothing when no thread runs, so it may be called repeatedly. It must be called from another
// thread, not from an observer, because it waits for the radio's thread to end. Once wait()
// returns, the context and its socket are gone and the port is free; address() and port() keep
// their last values.
void SimRadio::stop()
{
    if (!m_thread)
        return;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_socket = nullptr;
}

void SimRadio::onReadyRead()
{
    // Drains the queue, because readyRead is not emitted again for datagrams already waiting.
    // m_socket is read afresh each time round, as moveTo() may have replaced it.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (!datagram.isValid())
            break;
        std::optional<QByteArray> reply;
        std::optional<std::pair<QHostAddress, quint16>> move;
        Observer observer;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            record({datagram.senderAddress(), quint16(datagram.senderPort()), datagram.data(),
                    uptime().elapsed()});
            reply = answer(datagram.data());
            // Takes the request for a move out of the state, so it is carried out at most once.
            move = std::exchange(m_state->move, std::nullopt);
            // A refused change (a scripted result word) leaves the radio where it is.
            if (!reply || reply->size() < 14 || qFromLittleEndian<quint32>(reply->constData() + 10) != 1)
                move.reset();
            // Copied so that it can be called without the lock: an observer that calls one of the
            // radio's accessors would otherwise block on a mutex its own thread holds.
            observer = m_state->observer;
        }
        // A new port answers from the new port; the same port answers before the address moves.
        const bool answerFirst = !move || move->second == m_port;
        if (reply && answerFirst)
            m_socket->writeDatagram(*reply, datagram.senderAddress(), quint16(datagram.senderPort()));
        if (move)
            moveTo(move->first, move->second);
        if (reply && !answerFirst)
            m_socket->writeDatagram(*reply, datagram.senderAddress(), quint16(datagram.senderPort()));
        // Answered discovery requests are reported here as well; unanswered datagrams are not.
        if (reply && observer)
            observer(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

void SimRadio::moveTo(const QHostAddress& address, quint16 port)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (address == m_address && port == m_port)
            return; // already there
    }
    // Takes the old socket's parent, so it is cleaned up with the context when the thread ends.
    auto* socket = new QUdpSocket(m_socket->parent());
    // The program's channel holds the port on any address by now, so the new binding shares.
    if (!socket->bind(address, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        delete socket;
        return;
    }
    QObject* context = m_socket->parent();
    // Not deleted at once, because this runs inside that socket's own readyRead signal.
    m_socket->deleteLater();
    m_socket = socket;
    QObject::connect(socket, &QUdpSocket::readyRead, context, [this] { onReadyRead(); });
    // Published only after the new binding succeeded, so a failed move leaves the reported address
    // true.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_address = address;
    m_port = port;
    m_state->address = address;
    m_state->port = port;
}

QHostAddress SimRadio::address() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_address;
}

quint16 SimRadio::port() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_port;
}

void SimRadio::setCommandObserver(Observer observer)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state->observer = std::move(observer);
}

QByteArray SimRadio::atuImage() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state->atuImage;
}

QByteArray SimRadio::paImage() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state->paImage;
}

// The list is trimmed before the append: at a limit of 3 with 3 entries, one goes and the new one
// makes 3 again. A limit of 0 keeps nothing.
void SimRadio::record(Received&& datagram)
{
    QList<Received>& list = m_state->received;
    if (m_state->recordLimit <= 0)
        return;
    while (list.size() >= m_state->recordLimit)
        list.removeFirst();
    list.append(std::move(datagram));
}

// Called with the mutex held. No value means that the radio stays silent. Discovery is settled
// first, so setSilent() and setResultWord() have no effect on it.
std::optional<QByteArray> SimRadio::answer(const QByteArray& request)
{
    State& st = *m_state;
    if (isDiscovery(request))
        return st.bootLoader ? std::nullopt : std::optional<QByteArray>(discoveryReply(st));
    if (request.size() < kHeader)
        return std::nullopt;
    const quint8 protocol = quint8(request[0]);
    const quint16 code = codeOf(request);
    // The two modes listen to different protocol bytes, so a running radio ignores boot-loader
    // requests and the other way round.
    const bool heard = st.bootLoader ? (protocol == kBootLoader || protocol == kProbe)
                                     : protocol == kRunning;
    if (!heard)
        return std::nullopt;
    const quint32 key = simKey(protocol, code);
    // A count of 2 swallows two requests and then rests at 0, which lets later ones through; -1 is
    // never counted down. A swallowed request does not reach its handler, so it changes nothing in
    // the state.
    if (auto s = st.silent.find(key); s != st.silent.end() && s->second != 0) {
        if (s->second > 0)
            --s->second;
        return std::nullopt;
    }
    const auto& table = simCommands();
    const auto cmd = std::find_if(table.begin(), table.end(), [&](const Command& c) {
        return c.protocol == protocol && c.code == code;
    });
    if (cmd == table.end())
        return std::nullopt;
    std::optional<QByteArray> reply = cmd->handler(st, request);
    if (reply) {
        // The handler has run by now, so a scripted result changes the answer but does not undo
        // what the handler did; only a pending move is dropped, in onReadyRead().
        if (auto r = st.results.find(key); r != st.results.end())
            qToLittleEndian<quint32>(r->second, reply->data() + 10);
    }
    return reply;
}

void SimRadio::setIdentity(const RadioIdentity& identity)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state->id = identity;
}

RadioIdentity SimRadio::identity() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state->id;
}

// Replaces an earlier count for the same command; 0 makes it answer again.
void SimRadio::setSilent(quint8 protocol, quint16 code, int count)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state->silent[simKey(protocol, code)] = count;
}

void SimRadio::setResultWord(quint8 protocol, quint16 code, quint32 result)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state->results[simKey(protocol, code)] = result;
}

// Brings back the default for entering the boot loader, but does not leave it if the radio is
// there now.
void SimRadio::clearScripts()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state->silent.clear();
    m_state->results.clear();
    m_state->entersBootLoader = true;
}

bool SimRadio::inBootLoader() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state->bootLoader;
}

void SimRadio::setInBootLoader(bool on)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state->bootLoader = on;
}

void SimRadio::setEntersBootLoader(bool on)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state->entersBootLoader = on;
}

std::map<quint32, QByteArray> SimRadio::flash() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state->flash;
}

void SimRadio::setRecordLimit(int datagrams)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // A negative limit counts as 0. Going from 10 entries to a limit of 4 erases the first 6, the
    // oldest.
    m_state->recordLimit = std::max(0, datagrams);
    QList<Received>& list = m_state->received;
    if (list.size() > m_state->recordLimit)
        list.erase(list.begin(), list.begin() + (list.size() - m_state->recordLimit));
}

int SimRadio::recordLimit() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state->recordLimit;
}

QList<Received> SimRadio::received() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state->received;
}

QList<Received> SimRadio::requests(quint8 protocol, quint16 code) const
{
    QList<Received> out;
    // Works on the copy from received(), which takes the lock itself; locking here too would
    // deadlock. Discovery must be left out by name, as its bytes would otherwise read as protocol
    // 0x32 with code 0x1A00.
    for (const Received& r : received()) {
        if (r.data.size() >= kHeader && !isDiscovery(r.data) && quint8(r.data[0]) == protocol
            && codeOf(r.data) == code)
            out.append(r);
    }
    return out;
}

// Looks at the size and three bytes but not at the checksum, so the list can hold requests that
// got no answer.
QList<Received> SimRadio::discoveryRequests() const
{
    QList<Received> out;
    for (const Received& r : received()) {
        if (r.data.size() == 24 && quint8(r.data[0]) == 0x32 && quint8(r.data[2]) == 0x00
            && quint8(r.data[3]) == 0x1A)
            out.append(r);
    }
    return out;
}

void SimRadio::clearReceived()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state->received.clear();
}

} // namespace vtr::sim
