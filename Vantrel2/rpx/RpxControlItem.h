#pragma once

#include "RpxFrameQueue.h"
#include "RpxParser.h"
#include "RpxTrxState.h"

#include "SpinLockGuard.h"
#include "StreamClients.h"

#include <QByteArray>
#include <QTimer>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <mutex>
#include <vector>

class QTcpSocket;
class QWebSocket;

namespace Korvane {

// One connected RPX client: its socket, its parser with one object of every command, its own
// stream clients and a private state with its stream settings. Lives in the server thread; sends
// the initial state burst from its constructor and deletes itself when the socket disconnects.
// The IQ and audio client sets exist only while one of their streams runs, and a transceiver's
// clients (rings and converters) from its stream's start to its stop.
//
// Sending: texts, pongs and transmit requests go to the socket at once; stream frames only while
// the socket holds nothing unsent, else they wait here, a second of the client's streams at most
// (later ones are dropped). So an answer waits at most for the frame being written.
class RpxControlItem : public QObject
{
    Q_OBJECT

public:
    using Frame = StreamClientCore::Frame;

    // Incoming frames and messages above this close the client (1009); texts have a lower bound.
    static constexpr quint64 maxIncomingMessage = 1u << 20;
    static constexpr int maxIncomingText = 64 * 1024;
    // A client that lets this much wait unsent in its socket (texts) is closed (1008).
    static constexpr qint64 closeBacklog = 64 << 20;
    // Unsent bytes the system's socket may hold: a text written behind more waits for the link.
    static constexpr int sendLowWater = 16 * 1024;

    // A client pinged that shows no life (any frame, a pong included) for this long, and whose
    // waiting bytes did not move meanwhile, is closed, and what it keyed is released. Tests
    // shorten it (silenceTimeout()).
    static constexpr int defaultSilenceTimeoutMs = 20000;
    static void setSilenceTimeout(int ms);
    static int silenceTimeout();

    static constexpr int iqBlock = 2048;
    static constexpr int headerSize = 64;
    // Room before a binary frame for its WebSocket frame header (at most 10 bytes from a server).
    static constexpr int wirePrefix = 10;

    enum FrameType : quint32 { IqFrame = 0, RxAudioFrame = 1, TxAudioFrame = 2, TxRequestFrame = 3 };

    // Takes the socket (it must have no parent then); 'shared' is the server's shared state.
    // 'transport', when given, is the TCP socket under 'socket': binary frames are written to it
    // whole, header and data in one piece.
    RpxControlItem(RpxTrxState* shared, QWebSocket* socket, QTcpSocket* transport = nullptr,
                   QObject* parent = nullptr);
    ~RpxControlItem() override;

    // Stops every stream, leaves the stream servers and closes the socket (1000). Safe twice.
    void shutdown();

    RpxTrxState* sharedState() const { return m_shared; }
    RpxTrxState* ownState() { return &m_own; }
    RpxParser* parser() { return &m_parser; }
    QWebSocket* socket() const { return m_socket.get(); }
    // Null while none of their streams runs; a transceiver's slot is empty while its stream is off.
    IqClientSet* iqClients() { return m_iqSet.get(); }
    AudioClientSet* audioClients() { return m_audioSet.get(); }
    // Binary frames left unsent because the client did not read.
    quint64 droppedFrames() const { return m_droppedFrames; }
    // Bytes of the stream frames waiting for the socket, and the most they may come to.
    qint64 queuedBytes() const { return m_queue.bytes(); }
    qint64 queueLimit() const;

    // Hands the heap's free pages back to the system: a client's stream buffers and socket
    // backlog run to megabytes, and the allocator would keep them once freed.
    static void giveBackFreedMemory();

    // Writes the WebSocket header of a final unmasked binary frame of 'length' bytes so that it
    // ends at 'end'; returns its size (2, 4 or 10).
    static int writeWireHeader(char* end, qint64 length);
    // Writes a frame header into the first 64 bytes of 'frame' (little-endian words).
    static void writeHeader(char* frame, quint32 receiver, quint32 rate, quint32 length, quint32 type);
    // Converts pairs of double into float32 values at 'out', saturating at the float range.
    static void toFloats(const Frame* in, int pairs, char* out);

signals:
    void log(QString text);

public slots:
    void onDisconnected();
    void onSendMessage(QString message);
    void onBinaryReceived(QByteArray data);
    void onSendIQ(int rx);
    void onSendAudio(int rx);
    void onReceiveAudio(int rx);
    void onStartAudio(uint rx, bool enable);
    void onStartIQ(uint rx, bool enable);

private slots:
    void onTextReceived(const QString& text);
    void onTrxCountChanged(uint count);

private:
    // Puts every transceiver this client switched to transmit back to receive.
    void releaseKeyed();
    template <class Command>
    Command* add();
    // A command on this client's own stream state.
    template <class Command>
    Command* addOwn();
    // Connects a shared-state signal to a command slot; the call runs in the server thread.
    template <class Signal, class Command, class Slot>
    QMetaObject::Connection onShared(Signal signal, Command* command, Slot slot);
    // Connects a command's set signal to the shared state (applied in the state's thread).
    template <class Command, class Signal, class Slot>
    QMetaObject::Connection onSet(Command* command, Signal signal, Slot slot);
    void createCommands();
    void makeOwnConnections();
    // Build the set (empty), join its stream server and build transceiver rx's clients; only
    // what does not exist yet.
    void openIq(uint rx);
    void openAudio(uint rx);
    // Leave the stream server, stop and free the set; nothing when there is none.
    void releaseIq();
    void releaseAudio();
    bool anyIqRunning() const;
    bool anyAudioRunning() const;
    void transmitFlush(uint trx, bool state);
    // Storage for a stream frame of 'size' bytes (wirePrefix bytes before it are free).
    char* placeFrame(int size);
    // The frame built last in placeFrame(): written when the socket holds nothing unsent, else
    // queued, or dropped when a second of streams waits already.
    void sendStreamFrame(int size, quint32 type, quint32 rx);
    // Writes the frame that starts at 'frame' (wirePrefix bytes before it are free) to the socket.
    void writeFrame(char* frame, int size);
    // Writes queued frames while the socket takes them whole.
    void pump();
    bool socketIdle() const;
    void onBytesWritten();
    void dropStream(quint32 type, quint32 rx);
    qint64 streamBytesPerSecond() const;
    void closeFor(int code, const char* why);
    // The ping round: pings a client with no ping on its way, closes one quiet past the time-out.
    void checkLife();
    void noteLife();

    RpxTrxState* m_shared;
    RpxTrxState m_own;
    // Transceivers this client switched to transmit (bit per transceiver), until it switched them back.
    quint32 m_keyed = 0;
    quint32 m_tuned = 0;
    std::shared_ptr<std::mutex> m_sendMutex;
    std::unique_ptr<QWebSocket> m_socket;
    QPointer<QTcpSocket> m_transport;
    RpxParser m_parser;
    std::unique_ptr<IqClientSet> m_iqSet;
    std::unique_ptr<AudioClientSet> m_audioSet;
    std::vector<Frame> m_txAudio;
    RpxFrameQueue m_queue;
    QByteArray m_requestFrame;
    QList<QMetaObject::Connection> m_connections;
    SpinLockFlag m_binaryLock{0};
    bool m_closing = false;
    bool m_pumping = false;
    quint64 m_droppedFrames = 0;
    quint64 m_droppedSinceLog = 0;
    QElapsedTimer m_dropLog;
    // Liveness: the ping timer; whether a ping waits for its answer; since when the client showed
    // no life (a frame, a pong), its waiting bytes did not move and no ping went out.
    QTimer* m_lifeTimer = nullptr;
    bool m_pinged = false;
    QElapsedTimer m_quiet;
};

} // namespace Korvane
