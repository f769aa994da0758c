#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class QUdpSocket;

// The command channel to the radio: one UDP socket on the channel's own thread, a queue of the
// commands sent, resends on a 1 ms timer until the radio answers with the same command code, and
// callers that wait for the answer while their own thread's events keep running.
class UdpCmd2 : public QThread
{
    Q_OBJECT
public:
    // Length of the command header; the payload follows it.
    static constexpr int kHeaderSize = 18;
    // Size of the device-information block that follows the header of the 0x1A answer.
    static constexpr int kInfoSize = 32;

    struct QueueItem
    {
        quint32 retries = 0; // resends made so far; created with 4, never resent
        bool wait = false;   // the sender waits for the reply
        qint32 period = 0;   // resend interval and base of the time-out, ms
        quint64 id = 0;
        qint32 status = 0;   // 0 pending, 1 reply received, 2 timed out
        QByteArray data;     // the request; the whole reply once one is matched
        QElapsedTimer timer;
    };

    UdpCmd2();
    ~UdpCmd2() override;

    // Binds the local port and starts the channel thread. When already open: whether port and
    // address are the ones it is open with (nothing changes). False, too, when the thread cannot
    // start or has not bound within the open time-out.
    bool open(quint16 port, const QHostAddress& address);
    void close();
    bool isBound() const { return m_bound.load(); }
    quint16 port() const { return m_port; }
    QHostAddress address() const { return m_address; }

    // Sends a datagram. Without wait: true once queued. With wait: the reply replaces 'datagram'
    // and the result is true; without a reply in time 'datagram' is emptied and the result false.
    bool send(QByteArray& datagram, bool wait, int period);

    // Device-information query; copies the 32-byte block to 'info' when it is not null.
    bool readInfo(char* info);

    bool bootEnter();
    bool bootCheck();
    int bootQuery();
    bool bootPrepare();
    bool bootWriteFlash(QByteArray& block, unsigned int offset);
    bool bootReset();

    // The pause after entering and after resetting the boot loader (5000 ms).
    void setBootDelay(int ms) { m_bootDelayMs = ms; }
    int bootDelay() const { return m_bootDelayMs; }

    // The longest 'open' waits for the channel thread to bind (5000 ms).
    void setOpenTimeout(int ms) { m_openTimeoutMs = ms; }
    int openTimeout() const { return m_openTimeoutMs; }

    // Runs a local event loop in the calling thread until a timer of max(1, ms) milliseconds
    // fires, so the thread's events keep running meanwhile.
    static void delay(int ms);

    // Whether an open channel of this process has bound this local port. Discovery treats such a
    // port as busy: sharing it would take the channel's replies.
    static bool holdsPort(quint16 port);

signals:
    void sendDataramm(QByteArray datagram, QHostAddress host, quint16 port);

private slots:
    void checkSend();

protected:
    void run() override;

private:
    using Item = std::shared_ptr<QueueItem>;

    Item makeItem(const QByteArray& datagram, bool wait, int period, quint32 retries);
    // Queues the item and hands its first send to the channel thread. For a waited item, returns
    // the reply (nullopt on time-out); for another, an empty array.
    std::optional<QByteArray> post(const Item& item);
    std::optional<QByteArray> waitReply(quint64 id);
    // The read handler, on the channel thread.
    void readPending(QUdpSocket& socket);
    // Sends a command of this channel's own and waits; the reply or nullopt.
    std::optional<QByteArray> transact(const QByteArray& request, int period, quint32 retries);

    std::recursive_mutex m_lock;
    QList<Item> m_queue;
    std::atomic<bool> m_bound{false};
    quint16 m_port;
    QHostAddress m_address;
    std::atomic<quint64> m_nextId{0};
    // Hand-shake between 'open' and the thread body (the values are in UdpCmd2.cpp).
    std::atomic<int> m_start{0};
    // An object of the channel thread while its loop runs: the close is queued behind the sends.
    std::atomic<QObject*> m_loop{nullptr};
    int m_bootDelayMs = 5000;
    int m_openTimeoutMs = 5000;
};

// The wait of the calibration operations and the discovery: UdpCmd2::delay.
inline void delayMs(int ms)
{
    UdpCmd2::delay(ms);
}
