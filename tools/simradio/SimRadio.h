#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class QThread;
class QUdpSocket;

namespace vtr::sim {

// What the radio reports about itself.
struct RadioIdentity
{
    // Discovery answer.
    quint32 serialLow = 12345;
    quint16 serialHigh = 0x0101;
    quint16 discoveryStatus = 0;
    // Device-information block (the 32 bytes after the header of the 0x1A answer).
    quint16 firmwareMajor = 72;
    quint16 firmwareMinor = 8;
    quint32 serialFirst = 0x0A0B0000; // written big-endian at block offset 8
    quint32 serialSecond = 123;
    quint32 clockFlags = 0x1DF;
    quint32 pcbRevision = 4;
    // Amplifier (0x54): identifier, boot-loader flag, firmware, PCB revision.
    quint8 paId = 1, paBootLoader = 0, paFirmware = 13, paPcb = 2;
    // Tuner (0x5A): identifier (255: none), boot-loader flag, firmware, PCB revision, serial.
    quint8 atuId = 2, atuBootLoader = 0, atuFirmware = 5, atuPcb = 1;
    quint32 atuSerial = 4711;
    // Tuner sensors (0x60) and indicator (0x61).
    quint8 atuPower = 45, atuSwrTenths = 13;
    quint32 atuStatus = 0;
    // Boot loader's answer to code 4.
    quint16 bootQueryWord = 0x0102;
};

// One datagram the radio received, in order of arrival.
struct Received
{
    QHostAddress sender;
    quint16 senderPort = 0;
    QByteArray data;
    qint64 atMs = 0; // monotonic milliseconds; differences between entries are meaningful
};

// A simulated radio on its own address (127.0.0.2 .. 127.0.0.254) and command port, served on a
// thread of its own. It answers discovery and the command protocol, and records the newest
// datagrams it received. It starts on its address and port alone: a second radio there is refused,
// while the program's socket on the same port of any address may join it (the program's command
// port is the radio's). A move by the address command shares, as the program's socket is there.
class SimRadio
{
public:
    static constexpr quint8 kRunning = 0x32;
    static constexpr quint8 kBootLoader = 0x31;
    static constexpr quint8 kProbe = 0x00;

    SimRadio();
    ~SimRadio();
    SimRadio(const SimRadio&) = delete;
    SimRadio& operator=(const SimRadio&) = delete;

    // False when the address and port cannot be had (see bindError()).
    bool start(const QHostAddress& address, quint16 port);
    // Why the last start failed, as the system says it ("Address already in use").
    QString bindError() const;
    void stop();
    // Where the radio listens; an address change (0x12) moves it.
    QHostAddress address() const;
    quint16 port() const;

    // Called on the radio's thread with every command request it answered and where it came from,
    // after the answer went out (for example to start the stream on the start command). Null: none.
    using Observer = std::function<void(const QByteArray& request, const QHostAddress& sender, quint16 senderPort)>;
    void setCommandObserver(Observer observer);

    // The tuner's and the amplifier's flash as written through their boot loaders.
    QByteArray atuImage() const;
    QByteArray paImage() const;

    void setIdentity(const RadioIdentity& identity);
    RadioIdentity identity() const;

    // Scripted behaviour for one command (protocol byte and code): leave the next 'count'
    // requests unanswered (-1: all), or answer with this result word.
    void setSilent(quint8 protocol, quint16 code, int count = -1);
    void setResultWord(quint8 protocol, quint16 code, quint32 result);
    void clearScripts();

    bool inBootLoader() const;
    void setInBootLoader(bool on);
    // Whether code 0x1C takes the radio into its boot loader (default true).
    void setEntersBootLoader(bool on);
    // Flash written through the boot loader: offset -> 1024-byte block.
    std::map<quint32, QByteArray> flash() const;

    // How many of the newest datagrams are recorded (default kDefaultRecordLimit; 0: none).
    // Older ones are dropped, so a long run or a stream does not grow the record without end.
    static constexpr int kDefaultRecordLimit = 8192;
    void setRecordLimit(int datagrams);
    int recordLimit() const;

    // The two calibration records as last written (SimRadioCalibration.cpp): the 468 bytes after
    // the header, CRC word first. A new radio holds the factory records, each under its CRC word.
    QByteArray userCalibration() const;
    QByteArray adminCalibration() const;
    void setUserCalibration(const QByteArray& record);
    void setAdminCalibration(const QByteArray& record);
    // Zeros in both records, whose CRC word does not match: a radio whose memory was wiped.
    void blankCalibration();
    // The ADC mode word (code 0x1F).
    quint32 adcMode() const;
    void setAdcMode(quint32 word);

    QList<Received> received() const;
    // Received requests with this protocol byte and code.
    QList<Received> requests(quint8 protocol, quint16 code) const;
    int count(quint8 protocol, quint16 code) const { return requests(protocol, code).size(); }
    QList<Received> discoveryRequests() const;
    void clearReceived();

    // Building blocks of the command table (SimRadioCommands.cpp).
    struct State;
    using Handler = std::function<std::optional<QByteArray>(State&, const QByteArray& request)>;
    struct Command
    {
        quint8 protocol;
        quint16 code;
        Handler handler;
    };

private:
    void onReadyRead();
    // Rebinds the command socket (on the radio's thread); the old binding stays when it fails.
    void moveTo(const QHostAddress& address, quint16 port);
    // Appends to the record, dropping the oldest beyond the limit (under the mutex).
    void record(Received&& datagram);
    std::optional<QByteArray> answer(const QByteArray& request);

    std::unique_ptr<State> m_state;
    mutable std::mutex m_mutex;
    QThread* m_thread = nullptr;
    QUdpSocket* m_socket = nullptr;
    QHostAddress m_address;
    quint16 m_port = 0;
    QString m_bindError;
};

// Binds a UDP socket to address:port only when no other socket holds that port on that address or
// on any address, and then lets later sockets that ask to share it join (the program's socket on
// the same port of any address). False with the system's reason otherwise.
bool bindExclusive(QUdpSocket& socket, const QHostAddress& address, quint16 port, QString* error = nullptr);
// The same for a socket descriptor (IPv4).
bool bindExclusive(int fd, const QHostAddress& address, quint16 port, QString* error = nullptr);

// State the command handlers see (guarded by the radio's mutex while a handler runs).
struct SimRadio::State
{
    RadioIdentity id;
    QHostAddress address;
    quint16 port = 0;
    bool bootLoader = false;
    bool entersBootLoader = true;
    std::map<quint32, QByteArray> flash;
    QByteArray atuParam = QByteArray(6, '\0');
    QByteArray atuImage = QByteArray(0x6000, '\0');
    QByteArray paImage = QByteArray(0x5000, '\0');
    // An address change to carry out once its request is handled: address, port.
    std::optional<std::pair<QHostAddress, quint16>> move;
    Observer observer;
    QByteArray userCalibration;  // set by the radio's constructor
    QByteArray adminCalibration;
    quint32 adcMode = 0;
    std::map<quint32, int> silent;       // key -> requests left unanswered (-1: all)
    std::map<quint32, quint32> results;  // key -> scripted result word
    QList<Received> received; // the newest 'recordLimit' datagrams, oldest first
    int recordLimit = kDefaultRecordLimit;
};

// The command table: one entry per command the radio answers.
const std::vector<SimRadio::Command>& simCommands();

// Helpers for handlers: an answer with the request's header, this payload and result word.
QByteArray simReply(const QByteArray& request, const QByteArray& payload, quint32 result);
quint32 simKey(quint8 protocol, quint16 code);

} // namespace vtr::sim
