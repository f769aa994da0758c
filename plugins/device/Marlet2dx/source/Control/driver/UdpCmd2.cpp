#include "UdpCmd2.h"

#include "DefaultAddress.h"
#include "UdpSocket.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QTimer>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr quint8 kRunning = 0x32;
constexpr quint8 kBootLoader = 0x31;

constexpr quint16 kCodeInfo = 0x1A;
constexpr quint16 kCodeBootEnter = 0x1C;
constexpr quint16 kCodeBootPrepare = 1;
constexpr quint16 kCodeBootWrite = 2;
constexpr quint16 kCodeBootQuery = 4;
constexpr quint16 kCodeBootCheck = 5;
constexpr quint16 kCodeBootReset = 6;

constexpr int kFlashBlock = 1024;
constexpr int kBootBlockDatagram = 1218;
constexpr int kReadBufferSize = 38976;
constexpr quint32 kNoResend = 4; // an item created with this many resends is never resent

// States of the opening hand-shake ('m_start').
constexpr int kIdle = 0;
constexpr int kOpening = 1;   // the thread is binding
constexpr int kBound = 2;     // it bound and runs its event loop
constexpr int kFailed = 3;    // the bind failed; the thread ends
constexpr int kAbandoned = 4; // the opener stopped waiting; the thread ends without running

// Local ports bound by the open channels of this process.
class HeldPorts
{
public:
    static HeldPorts& instance()
    {
        // Never destroyed: a channel thread may end while the program's statics are torn down.
        static auto& held = *new HeldPorts;
        return held;
    }
    void add(quint16 port)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_ports.insert(port);
    }
    void remove(quint16 port)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (const auto it = m_ports.find(port); it != m_ports.end())
            m_ports.erase(it);
    }
    bool contains(quint16 port)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_ports.count(port) != 0;
    }

private:
    std::mutex m_mutex;
    std::multiset<quint16> m_ports;
};

// Holds a port in HeldPorts for its lifetime.
class PortHold
{
public:
    explicit PortHold(quint16 port) : m_port(port) { HeldPorts::instance().add(port); }
    ~PortHold() { HeldPorts::instance().remove(m_port); }
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;

private:
    quint16 m_port;
};

void put16(QByteArray& d, int at, quint16 v)
{
    qToLittleEndian<quint16>(v, d.data() + at);
}

void put32(QByteArray& d, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, d.data() + at);
}

std::optional<quint16> code(const QByteArray& d)
{
    if (d.size() < 4)
        return std::nullopt;
    return qFromLittleEndian<quint16>(d.constData() + 2);
}

std::optional<quint32> resultWord(const QByteArray& d)
{
    if (d.size() < 14)
        return std::nullopt;
    return qFromLittleEndian<quint32>(d.constData() + 10);
}

// A request of 'size' bytes (at least the header), zero after the header.
QByteArray request(quint8 protocol, quint16 cmd, quint16 length, quint32 address, quint32 result,
                   quint32 param, int size = UdpCmd2::kHeaderSize)
{
    QByteArray d(size, '\0');
    d[0] = char(protocol);
    d[1] = char(0xFF);
    put16(d, 2, cmd);
    put16(d, 4, length);
    put32(d, 6, address);
    put32(d, 10, result);
    put32(d, 14, param);
    return d;
}

bool succeeded(const std::optional<QByteArray>& reply)
{
    return reply && resultWord(*reply) == 0u;
}

// Opens the channel for the length of one operation when it is closed.
class TemporaryOpen
{
public:
    explicit TemporaryOpen(UdpCmd2& cmd) : m_cmd(cmd), m_opened(!cmd.isBound())
    {
        m_ok = !m_opened || m_cmd.open(m_cmd.port(), m_cmd.address());
    }
    ~TemporaryOpen()
    {
        if (m_opened)
            m_cmd.close();
    }
    bool ok() const { return m_ok; }

private:
    UdpCmd2& m_cmd;
    bool m_opened;
    bool m_ok = false;
};

} // namespace

UdpCmd2::UdpCmd2()
    : m_port(marlet2::kDefaultCommandPort), m_address(marlet2::defaultDeviceAddress())
{
    qRegisterMetaType<QHostAddress>("QHostAddress");
}

UdpCmd2::~UdpCmd2()
{
    close();
    wait();
}

bool UdpCmd2::open(quint16 port, const QHostAddress& address)
{
    if (m_bound.load())
        return port == m_port && address.isEqual(m_address);
    // A thread whose bind failed, or whose opener gave up on it, may still be ending.
    if (!wait(QDeadlineTimer(m_openTimeoutMs))) {
        qWarning() << Q_FUNC_INFO << "the previous channel thread has not ended";
        return false;
    }
    m_port = port;
    m_address = address;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_queue.clear();
    }
    m_start.store(kOpening);
    start();
    const QDeadlineTimer deadline(m_openTimeoutMs);
    while (m_start.load() == kOpening) {
        // A thread that never started leaves the state as it was; one that ran has changed it
        // before it stopped running.
        if (!isRunning() && m_start.load() == kOpening) {
            m_start.store(kIdle);
            qWarning() << Q_FUNC_INFO << "the channel thread did not start";
            return false;
        }
        int expected = kOpening;
        if (deadline.hasExpired() && m_start.compare_exchange_strong(expected, kAbandoned)) {
            qWarning() << Q_FUNC_INFO << "the channel thread has not bound within"
                       << m_openTimeoutMs << "ms";
            return false;
        }
        QThread::yieldCurrentThread();
    }
    const bool bound = m_start.load() == kBound;
    m_bound.store(bound);
    return bound;
}

void UdpCmd2::close()
{
    if (!m_bound.load())
        return;
    // Sends handed to the channel thread just before (unwaited ones too) still leave: the quit
    // is queued behind them.
    if (QObject* loop = m_loop.load())
        QMetaObject::invokeMethod(loop, [this] { exit(0); }, Qt::QueuedConnection);
    else
        quit();
    wait();
}

void UdpCmd2::run()
{
    QTimer timer;
    SDR::UdpSocket socket;
    // IPv4 only, so senders compare as IPv4; the port is shared with a radio on this computer.
    const bool bound = socket.bind(QHostAddress::AnyIPv4, m_port,
                                   QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    std::optional<PortHold> hold;
    QMetaObject::Connection toSocket, fromSocket, tick, wake;
    if (bound) {
        hold.emplace(m_port);
        socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kReadBufferSize);
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Emitted on this thread (resends) the write is direct; from a caller's thread it is
        // queued to this one, so the socket is only ever used here.
        toSocket = connect(this, &UdpCmd2::sendDataramm, &socket,
                           QOverload<QByteArray, QHostAddress, quint16>::of(&SDR::UdpSocket::send));
        fromSocket = connect(&socket, &QUdpSocket::readyRead, this,
                             [this, &socket] { readPending(socket); }, Qt::DirectConnection);
        // The check runs while something is queued: every send (queued behind its write when it
        // comes from a caller's thread) starts it, and a check that leaves the queue empty stops it.
        tick = connect(&timer, &QTimer::timeout, this, [this, &timer] {
            checkSend();
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            if (m_queue.isEmpty())
                timer.stop();
        }, Qt::DirectConnection);
        wake = connect(this, &UdpCmd2::sendDataramm, &timer, [&timer] {
            if (!timer.isActive())
                timer.start();
        });
    }
    // Hands the outcome to the opener, unless it has stopped waiting (the socket then closes here).
    int expected = kOpening;
    if (!m_start.compare_exchange_strong(expected, bound ? kBound : kFailed) || !bound)
        return;

    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    // Running until the first check: a send made before the loop started is checked too.
    timer.start();
    m_loop.store(&timer);
    exec();
    m_loop.store(nullptr);
    timer.stop();
    m_bound.store(false);
    socket.close();
    disconnect(toSocket);
    disconnect(fromSocket);
    disconnect(tick);
    disconnect(wake);
}

UdpCmd2::Item UdpCmd2::makeItem(const QByteArray& datagram, bool wait, int period, quint32 retries)
{
    auto item = std::make_shared<QueueItem>();
    item->retries = retries;
    item->wait = wait;
    item->period = period;
    item->id = m_nextId.fetch_add(1);
    item->data = datagram;
    item->timer.start();
    return item;
}

std::optional<QByteArray> UdpCmd2::post(const Item& item)
{
    QByteArray bytes;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        item->timer.restart();
        bytes = item->data;
        m_queue.append(item);
    }
    emit sendDataramm(bytes, m_address, m_port);
    if (!item->wait)
        return QByteArray();
    return waitReply(item->id);
}

std::optional<QByteArray> UdpCmd2::waitReply(quint64 id)
{
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            const auto it = std::find_if(m_queue.begin(), m_queue.end(),
                                         [id](const Item& i) { return i->id == id; });
            if (it == m_queue.end())
                return std::nullopt; // a reopening emptied the queue
            QueueItem& item = **it;
            if (item.status == 1) {
                QByteArray reply = item.data;
                m_queue.erase(it);
                return reply;
            }
            if (item.timer.elapsed() > qint64(item.period) * std::max<quint32>(1, item.retries)) {
                item.status = 2;
                m_queue.erase(it);
                return std::nullopt;
            }
        }
        delay(5);
    }
}

void UdpCmd2::checkSend()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [](const Item& i) {
                                     return !i->wait
                                         && (i->status == 1
                                             || (i->retries >= kNoResend
                                                 && i->timer.elapsed() >= 4 * qint64(i->period)));
                                 }),
                  m_queue.end());
    for (const Item& item : qAsConst(m_queue)) {
        if (item->status == 0 && item->retries < kNoResend
            && item->timer.elapsed() > qint64(item->retries + 1) * item->period) {
            ++item->retries;
            emit sendDataramm(item->data, m_address, m_port);
        }
    }
}

void UdpCmd2::readPending(QUdpSocket& socket)
{
    bool radioOk = false;
    const quint32 radio = m_address.toIPv4Address(&radioOk);
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        if (!datagram.isValid())
            break;
        const QByteArray data = datagram.data();
        if (data.size() < kHeaderSize)
            continue;
        bool senderOk = false;
        const quint32 sender = datagram.senderAddress().toIPv4Address(&senderOk);
        if (!radioOk || !senderOk || sender != radio)
            continue;
        const auto replyCode = code(data);
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        for (const Item& item : qAsConst(m_queue)) {
            if (code(item->data) == replyCode) {
                item->status = 1;
                item->data = data;
            }
        }
    }
}

bool UdpCmd2::send(QByteArray& datagram, bool wait, int period)
{
    if (!m_bound.load())
        return false;
    const auto reply = post(makeItem(datagram, wait, period, 0));
    if (!wait)
        return true;
    if (reply) {
        datagram = *reply;
        return true;
    }
    datagram.clear();
    return false;
}

std::optional<QByteArray> UdpCmd2::transact(const QByteArray& req, int period, quint32 retries)
{
    return post(makeItem(req, true, period, retries));
}

bool UdpCmd2::readInfo(char* info)
{
    const TemporaryOpen link(*this);
    if (!link.ok())
        return false;
    const auto reply = transact(request(kRunning, kCodeInfo, 0, 0, 1, 0), 100, 0);
    if (!reply)
        return false;
    if (info) {
        if (reply->size() < kHeaderSize + kInfoSize)
            return false;
        std::memcpy(info, reply->constData() + kHeaderSize, kInfoSize);
    }
    return true;
}

bool UdpCmd2::bootCheck()
{
    const TemporaryOpen link(*this);
    if (!link.ok())
        return false;
    return succeeded(transact(request(kBootLoader, kCodeBootCheck, 0, 0, 0, 0), 20, 0));
}

int UdpCmd2::bootQuery()
{
    const TemporaryOpen link(*this);
    if (!link.ok())
        return -1;
    const auto reply = transact(request(kBootLoader, kCodeBootQuery, 0, 0, 0, 0), 20, 0);
    if (!succeeded(reply) || reply->size() < kHeaderSize + 2)
        return -1;
    return qFromLittleEndian<quint16>(reply->constData() + kHeaderSize);
}

bool UdpCmd2::bootEnter()
{
    if (!m_bound.load())
        return false;
    transact(request(kRunning, kCodeBootEnter, 0, 0, 1, 0), 20, kNoResend);
    delay(m_bootDelayMs);
    return bootCheck();
}

bool UdpCmd2::bootPrepare()
{
    if (!m_bound.load())
        return false;
    return succeeded(transact(request(kBootLoader, kCodeBootPrepare, 0, 0, 0, 4), 200, 0));
}

bool UdpCmd2::bootWriteFlash(QByteArray& block, unsigned int offset)
{
    if (!m_bound.load())
        return false;
    if (block.size() != kFlashBlock) {
        qWarning() << Q_FUNC_INFO << 552 << " Flash buffer size != 1024";
        return false;
    }
    QByteArray req = request(kBootLoader, kCodeBootWrite, kFlashBlock, offset, 0, 0, kBootBlockDatagram);
    std::memcpy(req.data() + kHeaderSize, block.constData(), kFlashBlock);
    return succeeded(transact(req, 200, kNoResend));
}

bool UdpCmd2::bootReset()
{
    if (!m_bound.load())
        return false;
    post(makeItem(request(kBootLoader, kCodeBootReset, 0, 0, 0, 0, kBootBlockDatagram), false, 50, 0));
    delay(m_bootDelayMs);
    return readInfo(nullptr);
}

bool UdpCmd2::holdsPort(quint16 port)
{
    return HeldPorts::instance().contains(port);
}

void UdpCmd2::delay(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(std::max(1, ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
