#pragma once

#include "CircularBuffer.h"
#include "DspComplex.h"
#include "SpinLockGuard.h"
#include "StreamDatagram.h"
#include "StreamMarlet2Abstract.h"
#include "StreamMarlet2Queue.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTimer>
#include <QVector>

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class StreamDspAbstract;
class sdrSensor;
namespace kv::file {
class IQFile;
}

// Receives the radio's data stream on its own UDP port and answers it: each receive-IQ datagram at
// once with radio audio, each transmit datagram with transmit IQ from the DSP host. Receive IQ goes
// to the DSP host on the receive-IQ queue thread; band scope, sensors and buttons on the sensors
// queue thread.
class StreamMarlet2 : public StreamMarlet2Abstract
{
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 50002;
    static constexpr int kPoolSize = 4096;
    // A pool buffer is taken only for a datagram that a queue accepts, so it is reused only after
    // kPoolSize more accepted datagrams, while both queues together hold at most 2 * kCapacity
    // and hand on one each: never while it is queued or being handed on. A datagram that a full
    // queue refuses takes no buffer and is counted.
    static_assert(2 * (StreamMarlet2Queue::kCapacity + 1) < kPoolSize, "pool too small for the queues");
    static constexpr int kHistorySize = 8;
    static constexpr int kAudioRingBytes = 16384;
    static constexpr int kSocketBuffer = 4 * 1024 * 1024;
    static constexpr int kWatchdogMs = 500;

    // One receiver's IQ file writer and the mutex its setters and appends are made under.
    struct IqFileEntry
    {
        std::mutex mutex;
        std::shared_ptr<kv::file::IQFile> file;
    };
    using IqFileList = QList<std::shared_ptr<IqFileEntry>>;

    explicit StreamMarlet2(StreamDspAbstract* dsp, QObject* parent = nullptr);
    ~StreamMarlet2() override;

    // Binds the port and starts the three threads and the watchdog. True at once when open.
    bool open(quint16 port, const QHostAddress& address);
    void close();
    bool running() const { return m_running.load(); }
    quint16 port() const { return m_port; }
    QHostAddress address() const { return m_address; }

    void setGain(double dB);
    double gain() const { return m_gain.load(); }
    void setTx(bool tx);
    bool tx() const { return m_tx.load(); }
    void resetRx();
    void resetTx();
    // The device object's hand-over of the receivers' IQ file writers.
    void setIqFiles(const IqFileList& files);

    sdrSensor* sensor() const { return m_sensor; }
    // Receive datagrams answered but dropped because the receive-IQ queue was full.
    quint64 droppedRx() const { return m_droppedRx.load(); }
    // Band-scope, sensor and button datagrams dropped because their queue was full.
    quint64 droppedSensors() const { return m_droppedSensors.load(); }
    // Bytes of radio audio waiting for the next answers.
    int audioReadable() const { return m_audioRing.readable(); }
    // The socket receive buffer the kernel granted at the last open, in bytes.
    int socketBufferSize() const { return m_socketBuffer.load(); }

    // Written by the device control: answers to receive datagrams carry no audio while set.
    std::atomic<bool> radioMute{false};

    void processRx(quint8* data, int size) override;
    void processTx(quint8* data, int size) override;
    void processBandScope(quint8* data, int size) override;
    void processSensors(quint8* data, int size) override;
    void processButtons(quint8* data, int size) override;

signals:
    void sClose();
    void openCompleted();
    void buttons(QByteArray data);
    void sRmsPower(double value);
    void sPower(double value);
    void sSwr(double value);
    void sTemperature(double value);
    void sUpit(double value);
    void sIpit(double value);
    void forceClose();

private slots:
    void waitForOpen();
    void checkStream();

protected:
    void run() override;

private:
    struct HistoryEntry
    {
        alignas(8) char data[marlet2::stream::kIqDatagram];
    };
    struct History
    {
        std::array<HistoryEntry, kHistorySize> entries{};
        int next = 0;
        void zero(bool lengths);
        void store(const char* datagram);
        const char* find(quint16 sequence) const;
    };

    // The answer goes back in place; the result is the datagram to send (this one or a stored one).
    const char* answerRx(char* datagram);
    const char* answerTx(char* datagram);
    // Copies the datagram into the next pool buffer and queues it, or counts it as dropped.
    bool enqueue(StreamMarlet2Queue* target, const char* datagram, int size, std::atomic<quint64>& dropped);

    StreamDspAbstract* m_dsp;
    std::atomic<bool> m_running{false};
    quint16 m_port = kDefaultPort;
    QHostAddress m_address;
    quint32 m_radioIp = 0;
    quint16 m_expectedRx = 0;
    quint16 m_expectedTx = 0;
    std::atomic<double> m_gain{1.0};
    int m_rxMiss = 0;
    int m_txMiss = 0;
    int m_bandScopeNext = 0;
    std::atomic<bool> m_dataSeen{false};
    std::atomic<bool> m_tx{false};
    StreamMarlet2Queue* m_rxQueue;
    StreamMarlet2QueueSensors* m_sensorsQueue;
    sdrSensor* m_sensor;
    CircularBuffer<char> m_audioRing{kAudioRingBytes};
    std::vector<StreamDatagramBuffer> m_pool;
    int m_poolNext = 0;
    History m_rxHistory;
    History m_txHistory;
    QVector<COMPLEX> m_rxBuffers[2];
    std::vector<COMPLEX> m_audio;
    std::vector<COMPLEX> m_txIn;
    std::vector<COMPLEX> m_txOut;
    std::array<char, marlet2::stream::kIqPayload> m_pack{};
    QVector<COMPLEX> m_bandScope;
    IqFileList m_iqFiles;
    SpinLockFlag m_lock{0};
    QTimer m_watchdog;
    std::atomic<int> m_start{0};
    std::atomic<int> m_socketBuffer{0};
    std::atomic<quint64> m_droppedRx{0};
    std::atomic<quint64> m_droppedSensors{0};
    // The receive thread's batch: datagrams as they were read, answered in place, and the
    // messages of one recvmmsg and one sendmmsg.
    static constexpr int kBatch = 32;
    struct Batch
    {
        alignas(8) char data[kBatch][2048];
        sockaddr_in from[kBatch];
        iovec iov[kBatch];
        iovec answer[kBatch];
        mmsghdr in[kBatch];
        mmsghdr out[kBatch];
    };
    std::unique_ptr<Batch> m_batch = std::make_unique<Batch>();
};
