/*
 * Answers a radio's UDP stream from a dedicated thread and feeds its samples to a DSP host. open
 * starts the thread and waits for the bind; run then reads datagrams in batches, answers receive
 * and transmit IQ in place, and copies receive IQ and the other datagrams into two queues. Audio
 * that processRx takes from the host returns through m_audioRing in later answers. The sequence
 * counters, the answer histories and the IQ file list are shared under m_lock. A watchdog closes
 * the stream when IQ stops arriving.
 */
#include "StreamMarlet2.h"
#include "DeviceLog.h"

#include "DefaultAddress.h"
#include "IQFile.h"
#include "SensorsAbstract.h"
#include "StendAbstract.h"
#include "StreamDspAbstract.h"
#include "sdrSensor.h"

#include <QDebug>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cmath>
#include <cstring>
#include <exception>

using namespace marlet2::stream;

namespace {

constexpr int kRxResync = 10; // out-of-order receive datagrams before the sequence is re-taken
constexpr int kTxResync = 2;
// On an idle socket run looks at m_running again after at most this long, which also bounds how
// long close then waits for the thread.
constexpr int kPollMs = 100;

float floatAt(const quint8* d, int at)
{
    // Offsets such as 18 are not multiples of four; going through an integer and memcpy avoids a
    // misaligned read and settles the byte order.
    const quint32 bits = qFromLittleEndian<quint32>(d + at);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The 4 MB receive buffer: beyond the system's maximum when the process may, else as far as it goes.
int growReceiveBuffer(int fd, int bytes)
{
#ifdef SO_RCVBUFFORCE
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
#endif
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int granted = 0;
    socklen_t len = sizeof granted;
    ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &len);
    return granted;
}

} // namespace

void StreamMarlet2::History::zero(bool lengths)
{
    // Every slot ends up with sequence 0, so afterwards only a lookup of 0 finds anything.
    // Clearing the lengths too makes such a hit go out as a bare header.
    for (HistoryEntry& e : entries) {
        if (lengths)
            setLength(e.data, 0);
        qToLittleEndian<quint16>(0, e.data + 6);
        std::memset(e.data + kHeaderSize, 0, kIqPayload);
    }
}

void StreamMarlet2::History::store(const char* datagram)
{
    std::memcpy(entries[std::size_t(next)].data, datagram, kIqDatagram);
    next = (next + 1) % kHistorySize;
}

const char* StreamMarlet2::History::find(quint16 sequence) const
{
    // Newest first.
    for (int i = 1; i <= kHistorySize; ++i) {
        // With next at 3, i = 1 reads slot 2 and i = 8 reads slot 3, the oldest. Adding
        // kHistorySize keeps the index from going negative.
        const HistoryEntry& e = entries[std::size_t((next - i + kHistorySize) % kHistorySize)];
        if (sequenceOf(e.data) == sequence)
            return e.data;
    }
    return nullptr;
}

StreamMarlet2::StreamMarlet2(StreamDspAbstract* dsp, QObject* parent)
    : StreamMarlet2Abstract(parent)
    , m_dsp(dsp)
    , m_address(marlet2::defaultDeviceAddress())
    , m_rxQueue(new StreamMarlet2Queue(this, this))
    , m_sensorsQueue(new StreamMarlet2QueueSensors(this, this))
    , m_sensor(new sdrSensor(this))
    , m_pool(kPoolSize)
    , m_audio(kIqSamples)
    , m_txIn(kIqSamples)
    , m_txOut(kIqSamples)
{
    for (QVector<COMPLEX>& rx : m_rxBuffers)
        rx.resize(kIqSamples);
    m_bandScope.reserve(kBandScopeSamples * kBandScopePackets);
    m_watchdog.setInterval(kWatchdogMs);
    // Timer and object live in the thread that creates them, and checkStream runs there, so close
    // can wait for the receive thread without waiting for itself.
    connect(&m_watchdog, &QTimer::timeout, this, &StreamMarlet2::checkStream);
}

StreamMarlet2::~StreamMarlet2()
{
    close();
    wait(); // a receive thread whose bind failed may still be ending
    m_rxQueue->stopQueue();
    m_sensorsQueue->stopQueue();
}

// Must be called on the object's own thread, as it starts the watchdog timer. A stream already
// open is left as it is, whatever port and address are passed.
bool StreamMarlet2::open(quint16 port, const QHostAddress& address)
{
    if (m_running.load())
        return true;
    wait(); // a thread whose bind failed may still be ending
    m_watchdog.stop();
    m_address = address;
    m_port = port;
    bool ok = false;
    m_radioIp = address.toIPv4Address(&ok);
    if (!ok)
        m_radioIp = 0;
    {
        SpinLockGuard guard(m_lock);
        m_expectedRx = 0;
        m_expectedTx = 0;
        m_rxMiss = 0;
        m_txMiss = 0;
        m_audioRing.clear();
        m_rxHistory.zero(false);
        m_txHistory.zero(false);
        m_tx.store(false);
    }
    // Gives the radio time to begin: the first watchdog tick only clears the flag, the second may
    // close the stream.
    m_dataSeen.store(true);

    m_start.store(1);
    start(QThread::TimeCriticalPriority);
    while (m_start.load() != 0)
        QThread::yieldCurrentThread();
    if (!m_running.load())
        return false;

    m_watchdog.start();
    m_rxQueue->startQueue();
    m_sensorsQueue->startQueue();
    return true;
}

void StreamMarlet2::close()
{
    if (m_running.load()) {
        m_watchdog.stop();
        m_running.store(false);
        wait();
    }
    m_rxQueue->stopQueue();
    m_sensorsQueue->stopQueue();
}

void StreamMarlet2::waitForOpen()
{
    while (m_start.load() != 0)
        QThread::yieldCurrentThread();
}

void StreamMarlet2::checkStream()
{
    // Closes once a whole interval has passed without an IQ datagram. If the last one arrives at
    // 510 ms, the tick at 1000 ms clears the flag and the one at 1500 ms closes.
    if (m_dataSeen.exchange(false))
        return;
    close();
    emit forceClose();
}

void StreamMarlet2::setGain(double dB)
{
    SpinLockGuard guard(m_lock);
    // An amplitude factor: 20 dB gives 10, -20 dB gives 0.1.
    m_gain.store(std::pow(10.0, dB * 0.05));
    for (const auto& entry : qAsConst(m_iqFiles)) {
        if (!entry)
            continue;
        // The file mutex is taken inside m_lock here; processRx releases m_lock before it takes
        // the mutex, so the two cannot block each other for good.
        std::lock_guard<std::mutex> fileGuard(entry->mutex);
        if (entry->file)
            entry->file->setGain(dB);
    }
}

void StreamMarlet2::setTx(bool tx)
{
    if (tx == m_tx.load())
        return;
    SpinLockGuard guard(m_lock);
    m_tx.store(tx);
    m_audioRing.clear();
    if (!tx) {
        // 400 silent samples, so the first answers after transmitting carry audio.
        static const char silence[2 * kIqPayload] = {};
        m_audioRing.write(silence, int(sizeof silence));
    }
    m_rxHistory.zero(true);
}

void StreamMarlet2::resetRx()
{
    SpinLockGuard guard(m_lock);
    m_rxQueue->flush();
    m_expectedRx = 0;
    m_audioRing.clear();
    m_rxHistory.zero(false);
}

void StreamMarlet2::resetTx()
{
    SpinLockGuard guard(m_lock);
    m_expectedTx = 0;
    m_txHistory.zero(false);
}

void StreamMarlet2::setIqFiles(const IqFileList& files)
{
    SpinLockGuard guard(m_lock);
    m_iqFiles = files;
}

void StreamMarlet2::run()
{
    QUdpSocket socket;
    // IPv4 only, so senders compare as IPv4; the port is shared with a radio on this computer.
    const bool bound = socket.bind(QHostAddress::AnyIPv4, m_port,
                                   QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    int fd = -1;
    if (bound) {
        fd = int(socket.socketDescriptor());
        const int granted = growReceiveBuffer(fd, kSocketBuffer);
        m_socketBuffer.store(granted);
        // The kernel reports twice the size set (its own bookkeeping); below 2 x 4 MB the
        // system's maximum (net.core.rmem_max) has capped it.
        qCDebug(marlet2::deviceLog).noquote() << "StreamMarlet2: socket receive buffer" << granted << "bytes reported for"
                          << kSocketBuffer << "asked";
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }
    // The order matters: open leaves its loop on m_start and then reads m_running as the result of
    // the bind.
    m_running.store(bound);
    m_start.store(0);
    if (!bound)
        return;

    Batch& b = *m_batch;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // Answers go to the radio's address at the local port number, whatever port a datagram came
    // from.
    to.sin_port = htons(m_port);
    to.sin_addr.s_addr = htonl(m_radioIp);
    for (int i = 0; i < kBatch; ++i) {
        b.iov[i] = {b.data[i], std::size_t(kIqDatagram)};
        b.in[i] = {};
        b.in[i].msg_hdr.msg_iov = &b.iov[i];
        b.in[i].msg_hdr.msg_iovlen = 1;
        b.out[i] = {};
        b.out[i].msg_hdr.msg_name = &to;
        b.out[i].msg_hdr.msg_namelen = sizeof to;
        b.out[i].msg_hdr.msg_iov = &b.answer[i];
        b.out[i].msg_hdr.msg_iovlen = 1;
    }
    while (m_running.load(std::memory_order_relaxed)) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        // What is queued already, in batches: each batch is answered as soon as it is read.
        for (;;) {
            for (int i = 0; i < kBatch; ++i) {
                b.in[i].msg_hdr.msg_name = &b.from[i];
                b.in[i].msg_hdr.msg_namelen = sizeof b.from[i];
                b.in[i].msg_hdr.msg_flags = 0;
            }
            // MSG_TRUNC gives each datagram's whole length, so a longer one is recognised.
            const int got = ::recvmmsg(fd, b.in, kBatch, MSG_DONTWAIT | MSG_TRUNC, nullptr);
            if (got <= 0)
                break;
            int answers = 0;
            for (int i = 0; i < got; ++i) {
                const sockaddr_in& from = b.from[i];
                if (b.in[i].msg_hdr.msg_namelen < sizeof from || from.sin_family != AF_INET
                    || ntohl(from.sin_addr.s_addr) != m_radioIp)
                    continue;
                const int n = int(b.in[i].msg_len);
                if (n > kIqDatagram || n < kHeaderSize)
                    continue;
                char* datagram = b.data[i];
                const quint16 type = typeOf(datagram);
                // An unknown type has a minimum of 0, so it passes here and lands in the sensors
                // queue below.
                if (n < minimumSize(type))
                    continue;
                const char* answer = nullptr;
                if (type == kTypeRx) {
                    answer = answerRx(datagram);
                } else if (type == kTypeTx) {
                    answer = answerTx(datagram);
                } else {
                    enqueue(m_sensorsQueue, datagram, n, m_droppedSensors);
                    continue;
                }
                m_dataSeen.store(true, std::memory_order_relaxed);
                // A resent answer comes from the history, which later datagrams of this batch
                // overwrite: it goes out from this datagram's own buffer.
                if (answer != datagram)
                    std::memcpy(datagram, answer, kIqDatagram);
                // A length of 0 sends the 10-byte header alone, any other value the full 1210
                // bytes.
                const int size = lengthOf(datagram) != 0 ? kIqDatagram : kHeaderSize;
                // Answers are packed without gaps, since out[i] is tied to answer[i] and datagrams
                // skipped above take no slot.
                b.answer[answers] = {datagram, std::size_t(size)};
                ++answers;
            }
            for (int sent = 0; sent < answers;) {
                const int r = ::sendmmsg(fd, b.out + sent, unsigned(answers - sent), 0);
                if (r <= 0)
                    break; // as a lost answer: the radio asks again
                sent += r;
            }
            if (got < kBatch)
                break;
        }
    }
    socket.close();
}

bool StreamMarlet2::enqueue(StreamMarlet2Queue* target, const char* datagram, int size, std::atomic<quint64>& dropped)
{
    // The receive thread alone fills the queues: room seen here is still there at the push.
    if (!target->hasRoom()) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    StreamDatagramBuffer& b = m_pool[std::size_t(m_poolNext)];
    m_poolNext = (m_poolNext + 1) % kPoolSize;
    b.size = size;
    std::memcpy(b.data, datagram, std::size_t(size));
    return target->push(&b);
}

const char* StreamMarlet2::answerRx(char* datagram)
{
    if (m_tx.load()) {
        setLength(datagram, 0);
        return datagram;
    }
    SpinLockGuard guard(m_lock);
    const quint16 sequence = sequenceOf(datagram);
    if (sequence == m_expectedRx) {
        m_rxMiss = 0;
        // Queued before the audio is written, because the answer overwrites the same payload. A
        // full queue loses the IQ, but the radio still gets its answer.
        enqueue(m_rxQueue, datagram, kIqDatagram, m_droppedRx);
        if (m_audioRing.read(datagram + kHeaderSize, kIqPayload))
            setLength(datagram, kIqPayload);
        else
            setLength(datagram, 0);
        ++m_expectedRx;
        m_rxHistory.store(datagram);
    } else {
        setLength(datagram, 0);
        // A repeated request gets its stored answer again, and its IQ is not queued a second time.
        if (const char* stored = m_rxHistory.find(sequence)) {
            m_rxMiss = 0;
            return stored;
        }
        if (++m_rxMiss > kRxResync) {
            // If sequence 100 is the eleventh stray one, 108 becomes the expected number and the
            // slots are filled with 101 to 108. Datagrams 101 to 107 then get stored headers, and
            // 108 is handled in order again.
            m_expectedRx = quint16(sequence + kHistorySize);
            // The next seven datagrams are answered from the history, header only.
            for (int i = kHistorySize - 1; i >= 0; --i) {
                qToLittleEndian<quint16>(quint16(m_expectedRx - i), datagram + 6);
                m_rxHistory.store(datagram);
            }
            // The loop wrote other numbers into this datagram's sequence field; its own answer
            // needs the original one.
            qToLittleEndian<quint16>(sequence, datagram + 6);
        }
    }
    if (radioMute.load(std::memory_order_relaxed))
        setLength(datagram, 0);
    return datagram;
}

const char* StreamMarlet2::answerTx(char* datagram)
{
    processTx(reinterpret_cast<quint8*>(datagram), kIqDatagram);
    return datagram;
}

void StreamMarlet2::processTx(quint8* data, int size)
{
    if (size < kIqDatagram)
        return;
    char* datagram = reinterpret_cast<char*>(data);
    if (m_audioRing.readable() > 0)
        m_audioRing.clear();
    const quint16 sequence = sequenceOf(datagram);
    {
        SpinLockGuard guard(m_lock);
        if (sequence != m_expectedTx) {
            setLength(datagram, 0);
            if (const char* stored = m_txHistory.find(sequence)) {
                m_txMiss = 0;
                std::memcpy(datagram, stored, kIqDatagram);
            } else if (++m_txMiss > kTxResync) {
                // With 5 expected, 9, 10 and 11 all get a bare header; the third makes 12 the
                // expected number.
                m_expectedTx = quint16(sequence + 1);
            }
            return;
        }
        m_txMiss = 0;
    }

    const char* in = datagram + kHeaderSize;
    for (int i = 0; i < kIqSamples; ++i)
        m_txIn[std::size_t(i)] = COMPLEX{unpack24(in + 6 * i), unpack24(in + 6 * i + 3)};
    bool processed = false;
    // m_lock is not held here, so other threads do not spin on it while the host works.
    if (m_dsp) {
        m_txOut.resize(kIqSamples);
        // An exception that left run would end the program.
        try {
            m_dsp->onTxProcess(m_txIn, m_txOut);
            processed = true;
        } catch (const std::exception& e) {
            qWarning().noquote() << "void StreamMarlet2::processTx(quint8*, int)" << e.what();
        }
    }
    char* out = datagram + kHeaderSize;
    if (processed && m_txOut.size() >= std::size_t(kIqSamples)) {
        for (int i = 0; i < kIqSamples; ++i) {
            const COMPLEX& s = m_txOut[std::size_t(i)];
            // 1.0 becomes 0x7FFFFFFF, stored as FF FF 7F. The clamp lets a NaN through, and pack24
            // turns it into 0.
            pack24(std::clamp(s.re, -1.0, 1.0), out + 6 * i);
            pack24(std::clamp(s.im, -1.0, 1.0), out + 6 * i + 3);
        }
    } else {
        // No transmit IQ for this block: silence, never the radio's own input.
        std::memset(out, 0, kIqPayload);
    }
    SpinLockGuard guard(m_lock);
    // Kept for a resend. The length field is still the one the radio sent, and run sizes the
    // answer by it.
    m_txHistory.store(datagram);
    ++m_expectedTx;
}

void StreamMarlet2::processRx(quint8* data, int size)
{
    if (m_tx.load() || size < kIqDatagram)
        return;
    const char* datagram = reinterpret_cast<const char*>(data);
    const int index = quint8(datagram[9]);
    if (index >= 2)
        return;
    // Byte 9 is the receiver's index and byte 8 the number of receivers, held to 1 or 2 so that
    // the loops below stay within m_rxBuffers.
    const int receivers = std::clamp(int(quint8(datagram[8])), 1, 2);
    const char* payload = datagram + kHeaderSize;

    // The copied pointer keeps the entry alive if setIqFiles replaces the list meanwhile, and lets
    // m_lock go before the file work.
    std::shared_ptr<IqFileEntry> entry;
    {
        SpinLockGuard guard(m_lock);
        if (index < m_iqFiles.size())
            entry = m_iqFiles.at(index);
    }
    if (entry) {
        std::lock_guard<std::mutex> fileGuard(entry->mutex);
        if (entry->file)
            entry->file->append(payload, kIqPayload);
    }

    COMPLEX* rx = m_rxBuffers[index].data();
    for (int i = 0; i < kIqSamples; ++i)
        rx[i] = COMPLEX{unpack24(payload + 6 * i), unpack24(payload + 6 * i + 3)};

    // With two receivers, the block of index 0 only fills its buffer; the one of index 1 completes
    // the pair, and both are scaled and handed over together.
    if (!(receivers == 2 && index == 0)) {
        const double g = m_gain.load();
        for (int r = 0; r < receivers; ++r) {
            COMPLEX* b = m_rxBuffers[r].data();
            for (int i = 0; i < kIqSamples; ++i) {
                b[i].re *= g;
                b[i].im *= g;
            }
        }
        if (m_dsp)
            m_dsp->onRxProcess(m_rxBuffers, receivers);
    }

    // At most one block of 200 samples moves per call; packed to 1200 bytes, it is what answerRx
    // later reads from m_audioRing.
    CircularBuffer<COMPLEX>* ring = m_dsp ? m_dsp->radioAudioRing() : nullptr;
    if (ring && ring->readable() >= kIqSamples
        && !(ring->belowThreshold() && ring->thresholdCheck())
        && ring->read(m_audio.data(), kIqSamples)) {
        char* p = m_pack.data();
        for (int i = 0; i < kIqSamples; ++i) {
            pack24(m_audio[std::size_t(i)].re, p + 6 * i);
            pack24(m_audio[std::size_t(i)].im, p + 6 * i + 3);
        }
        m_audioRing.write(m_pack.data(), kIqPayload);
    }
}

void StreamMarlet2::processBandScope(quint8* data, int size)
{
    if (size < kBandScopeDatagram)
        return;
    const char* datagram = reinterpret_cast<const char*>(data);
    // Here the sequence field is the packet's place in a frame of 16, from 0 to 15, giving 4096
    // samples in all.
    const int index = sequenceOf(datagram);
    auto append = [&] {
        const char* p = datagram + kHeaderSize;
        for (int i = 0; i < kBandScopeSamples; ++i) {
            const qint16 re = qFromLittleEndian<qint16>(p + 4 * i);
            const qint16 im = qFromLittleEndian<qint16>(p + 4 * i + 2);
            m_bandScope.append(COMPLEX{re / 32767.0, im / 32767.0});
        }
    };
    if (index == 0) {
        m_bandScope.resize(0);
        append();
        m_bandScopeNext = 1;
    } else if (index == m_bandScopeNext && index < kBandScopePackets) {
        // Only the next packet in line is appended: after 0, 1, 3 the buffer still holds 512
        // samples and waits for 2 or a new 0.
        append();
        ++m_bandScopeNext;
    }
    if (index == kBandScopePackets - 1) {
        // The last packet hands on what was gathered, so the host must go by the vector's size,
        // which may be below 4096.
        const double g = m_gain.load() * 0.1;
        for (COMPLEX& s : m_bandScope) {
            s.re *= g;
            s.im *= g;
        }
        if (m_dsp)
            m_dsp->onBandScopeProcess(&m_bandScope);
    }
}

void StreamMarlet2::processSensors(quint8* data, int size)
{
    if (size < kSensorsDatagram)
        return;
    // Offsets count from the start of the datagram, header included; a raw 138 means 13.8.
    const float current = float(qFromLittleEndian<quint16>(data + 14)) / 10.0f;
    const float voltage = float(qFromLittleEndian<quint16>(data + 16)) / 10.0f;
    const float temperature = floatAt(data, 18);
    const float rms = floatAt(data, 22);
    const float swr = floatAt(data, 26);
    const float peak = floatAt(data, 30);
    // Without a sensors object the stand is not updated either, but the signals below still go
    // out.
    if (SensorsAbstract* sensors = m_sensor->sensors()) {
        sensors->setU(voltage);
        sensors->setI(current);
        sensors->setTemperature(temperature);
        sensors->setPowerPeak(peak);
        sensors->setPowerRms(rms);
        sensors->setSwr(swr);
        if (StendAbstract* stand = m_sensor->stand()) {
            stand->setUpit(voltage);
            stand->setIpit(current);
            stand->setPwr(peak);
        }
    }
    emit sPower(peak);
    emit sRmsPower(rms);
    emit sSwr(swr);
}

void StreamMarlet2::processButtons(quint8* data, int size)
{
    if (size < kButtonsDatagram)
        return;
    // The constructor copies the 34 bytes, so the receiver does not depend on the pool buffer,
    // which is reused later.
    emit buttons(QByteArray(reinterpret_cast<const char*>(data), kButtonsDatagram));
}
