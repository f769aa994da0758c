/*
 * A ring of buffer pointers between one producer, the receive thread, and one consumer, run(),
 * indexed by counters that only grow. run() drains it through pop() and passes each pointer to the
 * virtual handle(), which calls the stream on the queue's own thread. The mutex serves the waits,
 * so that a wake-up or a stop cannot slip in just before one.
 */
#include "StreamMarlet2Queue.h"

#include "StreamDatagram.h"
#include "StreamMarlet2.h"

#include "Clock.h"

#include <QDebug>

#include <exception>

StreamMarlet2Queue::StreamMarlet2Queue(StreamMarlet2* stream, QObject* parent)
    : QThread(parent), m_stream(stream)
{
}

StreamMarlet2Queue::~StreamMarlet2Queue()
{
    stopQueue();
}

bool StreamMarlet2Queue::push(StreamDatagramBuffer* datagram)
{
    const quint64 w = m_write.load(std::memory_order_relaxed);
    // The difference is the fill level: write 1030 and read 7 give 1023, so the push is refused;
    // read 8 gives 1022, and the datagram goes to slot 1030 & 1023 = 6.
    if (w - m_read.load(std::memory_order_acquire) >= quint64(kCapacity))
        return false;
    m_table[w & (kTableSize - 1)] = datagram;
    // Storing m_write and then reading m_sleeping mirrors run(), which sets m_sleeping and then
    // reads m_write. As all four are sequentially consistent, at least one side sees the other and
    // no datagram waits behind a sleeper.
    m_write.store(w + 1, std::memory_order_seq_cst);
    if (m_sleeping.load(std::memory_order_seq_cst)) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_wake.notify_one();
    }
    return true;
}

bool StreamMarlet2Queue::hasRoom() const
{
    return m_write.load(std::memory_order_relaxed) - m_read.load(std::memory_order_acquire) < quint64(kCapacity);
}

// Only marks a position, as m_read belongs to the running consumer; push() still counts the slots
// as taken until the next pop() skips to the mark.
void StreamMarlet2Queue::flush()
{
    m_flushTo.store(m_write.load(std::memory_order_acquire), std::memory_order_release);
}

int StreamMarlet2Queue::count() const
{
    const quint64 r = std::max(m_read.load(), m_flushTo.load());
    const quint64 w = m_write.load();
    return w > r ? int(w - r) : 0;
}

StreamDatagramBuffer* StreamMarlet2Queue::pop()
{
    quint64 r = m_read.load(std::memory_order_relaxed);
    const quint64 f = m_flushTo.load(std::memory_order_acquire);
    if (f > r) {
        r = f;
        m_read.store(r, std::memory_order_release);
    }
    if (r == m_write.load(std::memory_order_acquire))
        return nullptr;
    StreamDatagramBuffer* d = m_table[r & (kTableSize - 1)];
    // Advanced only after the slot is read, since push() may overwrite it from here on.
    m_read.store(r + 1, std::memory_order_release);
    return d;
}

void StreamMarlet2Queue::startQueue()
{
    if (m_running.load())
        return;
    // A thread told to stop may still be draining, and the counters must not move under its pop().
    wait();
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const quint64 w = m_write.load();
        m_read.store(w);
        m_flushTo.store(w);
    }
    m_running.store(true);
    start();
}

void StreamMarlet2Queue::stopQueue()
{
    m_running.store(false);
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_wake.notify_all();
    }
    wait();
}

void StreamMarlet2Queue::run()
{
    using Clock = std::chrono::steady_clock;
    bool napping = false;
    Clock::time_point lastDrain = Clock::now() - napTime();
    while (m_running.load()) {
        // Everything queued, then a wait: a nap of its own while datagrams come faster than the
        // nap (the receive thread then wakes nobody), or a sleep that the next push ends.
        const Clock::time_point start = Clock::now();
        int handled = 0;
        while (StreamDatagramBuffer* d = pop()) {
            ++handled;
            try {
                handle(d);
            } catch (const std::exception& e) {
                qWarning().noquote() << "void StreamMarlet2Queue::run()" << e.what();
            }
        }
        // Two non-empty drains starting less than 2 ms apart begin the napping, and it lasts until
        // a drain finds nothing.
        napping = handled > 0 && (napping || start - lastDrain < napTime());
        if (handled > 0)
            lastDrain = start;
        std::unique_lock<std::mutex> lock(m_mutex);
        // stopQueue() clears the flag before it takes the mutex to notify, so a stop is either
        // seen here or ends the wait below.
        if (!m_running.load())
            break;
        if (napping) {
            m_wake.wait_for(lock, napTime());
            continue;
        }
        m_sleeping.store(true, std::memory_order_seq_cst);
        if (count() == 0 && m_running.load())
            m_wake.wait_for(lock, waitTime());
        m_sleeping.store(false, std::memory_order_relaxed);
    }
}

void StreamMarlet2Queue::handle(StreamDatagramBuffer* datagram)
{
    m_stream->processRx(reinterpret_cast<quint8*>(datagram->data), datagram->size);
}

void StreamMarlet2QueueSensors::handle(StreamDatagramBuffer* datagram)
{
    auto* data = reinterpret_cast<quint8*>(datagram->data);
    const quint16 type = marlet2::stream::typeOf(datagram->data);
    switch (type) {
    case marlet2::stream::kTypeSensors:
        m_stream->processSensors(data, datagram->size);
        break;
    case marlet2::stream::kTypeButtons:
        m_stream->processButtons(data, datagram->size);
        break;
    case marlet2::stream::kTypeBandScope:
        m_stream->processBandScope(data, datagram->size);
        break;
    default:
        quint64 held = 0;
        // An unknown type is dropped; a line that passes the limit also reports a nonzero held
        // count.
        if (m_unknownLog.pass(vtr::currentClock().monotonicMs(), held)) {
            if (held == 0)
                qCDebug(marlet2::deviceLog).noquote() << "virtual void StreamMarlet2QueueSensors::run()" << type;
            else
                qCDebug(marlet2::deviceLog).noquote()
                    << "virtual void StreamMarlet2QueueSensors::run()" << type << "(" << held << "more held back)";
        }
        break;
    }
}
