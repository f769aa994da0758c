#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace vtr::sim {

// Test signals the simulated radio streams as receive IQ.
enum class SimSignal
{
    Tone,    // a complex tone at 'frequency' Hz
    Noise,   // Gaussian noise of RMS 'amplitude' per component
    Am,      // a carrier at 'frequency' Hz, 80 % modulated by a 1 kHz tone
    Fm,      // a carrier at 'frequency' Hz, frequency-modulated by a 1 kHz tone, 3 kHz deviation
    Silence,
    // A carrier at the absolute 'frequency' Hz on the air: heard at its offset from where the
    // receiver was last tuned (setCentre), and not at all while that offset lies outside the
    // stream's band (half the rate either side).
    Carrier,
};

struct SimSignalSetting
{
    SimSignal signal = SimSignal::Tone;
    double frequency = 1000.0; // Hz, offset from the centre
    double amplitude = 0.01;   // fraction of full scale
    double noise = 0.0;        // Gaussian noise of this RMS per component added to the signal
};

// Readings of the sensor datagram.
struct SimSensors
{
    quint16 currentTenths = 123;  // A * 10
    quint16 voltageTenths = 138;  // V * 10
    float temperature = 41.5f;
    float rmsPower = 5.0f;
    float swr = 1.3f;
    float peakPower = 10.0f;
};

// One answer the radio received on its stream port.
struct SimStreamAnswer
{
    quint16 type = 0;
    quint16 sequence = 0;
    quint16 length = 0;   // the length field
    int size = 0;         // bytes received
    QByteArray payload;   // the bytes after the 10-byte header
    QByteArray header;    // the first 10 bytes
    qint64 atUs = 0;      // monotonic microseconds
};

// What the radio saw of its answers. An IQ or transmit datagram counts as unanswered once its
// sequence number comes round again (or, in stats(), once it is older than the grace time) without
// an answer.
struct SimStreamStats
{
    quint64 rxSent = 0;
    quint64 rxAnswered = 0;       // distinct receive datagrams answered at least once
    quint64 rxUnanswered = 0;
    quint64 txSent = 0;
    quint64 txAnswered = 0;
    quint64 txUnanswered = 0;
    quint64 duplicateAnswers = 0; // answers beyond the first for one datagram
    quint64 unknownSequence = 0;  // answers for a sequence number never sent
    quint64 badLength = 0;        // size and length field disagree, or a wrong type
    quint64 audioAnswers = 0;     // receive answers that carried 1200 bytes
    quint64 otherDatagrams = 0;   // datagrams that are no answer
};

// The radio's data stream on its command port + 1: receive IQ at the radio's cadence for one or two
// receivers, transmit datagrams while transmitting, and sensor, band-scope and button datagrams. It
// records the answers it gets and checks their sequence numbers and lengths. Written from the
// radio's side of the protocol; it shares no code with the program.
class SimStream
{
public:
    static constexpr int kHeader = 10;
    static constexpr int kSamples = 200;
    static constexpr int kIqDatagram = kHeader + kSamples * 6;
    static constexpr double kTxRate = 39062.5;
    static constexpr int kKeptAnswers = 4096;
    // The band scope: frames of 16 packets of 256 samples over 80 MHz (halved per decimation step).
    static constexpr int kBandScopePackets = 16;
    static constexpr int kBandScopePacketSamples = 256;
    static constexpr double kBandScopeBandwidth = 80e6;
    static constexpr int kDefaultBandScopePeriodMs = 50;

    SimStream();
    ~SimStream();
    SimStream(const SimStream&) = delete;
    SimStream& operator=(const SimStream&) = delete;

    // Binds address:port (the command port + 1) as SimRadio binds its command port; the peer
    // defaults to 127.0.0.1 on the same port. False when it cannot be had (see bindError()).
    bool start(const QHostAddress& address, quint16 port);
    QString bindError() const { return m_bindError; }
    void stop();
    QHostAddress address() const { return m_address; }
    quint16 port() const { return m_port; }
    void setPeer(const QHostAddress& address, quint16 port);
    // The socket receive buffer granted, in bytes.
    int receiveBufferSize() const { return m_receiveBuffer; }

    // The free-running stream. Rates 39062.5, 78125, 156250 or 312500 Hz; 'speed' multiplies the
    // cadence (10 for a burst).
    void setRate(double sampleRate);
    void setReceivers(int receivers);
    void setSpeed(double speed);
    void setSignal(int receiver, const SimSignalSetting& setting);
    // Where a receiver (0 or 1) is tuned, Hz: the centre of its stream. 0 until told.
    void setCentre(int receiver, double hz);
    double centre(int receiver) const;
    void setStreaming(bool on);
    bool streaming() const { return m_streaming.load(); }
    // While transmitting the radio sends transmit datagrams in place of receive IQ.
    void setTransmitting(bool on);
    // The radio's transmit watchdog: after this long in transmit (ms, 0: never) it returns to
    // receive on its own and reports alarm 7 in its status word until it is told to transmit or
    // to receive again.
    static constexpr int kDefaultTransmitLimitMs = 5 * 60 * 1000;
    void setTransmitLimit(int ms) { m_transmitLimitMs.store(ms); }
    // An alarm held as after the watchdog (0: none), for a radio that an earlier run left in it.
    // A radio that holds an alarm when it starts streaming tells it in a status word at once.
    void setAlarm(quint32 code) { m_alarm.store(code & 0xFFu); }
    quint32 alarm() const { return m_alarm.load(); }
    bool transmitting() const { return m_transmitting.load(); }
    // Periods of the other datagram types while streaming, ms (0: none).
    void setSensorPeriod(int ms) { m_sensorPeriodMs.store(ms); }
    void setButtonPeriod(int ms) { m_buttonPeriodMs.store(ms); }
    // One band-scope frame per period (default kDefaultBandScopePeriodMs) while streaming with the
    // band scope on.
    void setBandScopePeriod(int ms) { m_bandScopePeriodMs.store(ms); }
    // The band scope as the radio was last told (0x22): on or off, the centre of its span in Hz and
    // the decimation (the span is kBandScopeBandwidth / 2^decimation). It hears receiver 0's carrier
    // on the air (SimSignal::Carrier) and the noise floor.
    void setBandScope(bool on, double centreHz, int decimation);
    struct BandScope
    {
        bool on = false;
        double centreHz = 0.0;
        int decimation = 0;
        bool operator==(const BandScope& o) const
        {
            return on == o.on && centreHz == o.centreHz && decimation == o.decimation;
        }
    };
    BandScope bandScope() const;

    void setSensors(const SimSensors& sensors);
    // The radio's status word, bytes 18 to 21 of the button datagram.
    void setStatusWord(quint32 word) { m_statusWord.store(word); }
    quint32 statusWord() const { return m_statusWord.load(); }

    // Single datagrams for scripted tests (leave the free-running stream off). An empty payload
    // takes the receiver's signal.
    void sendRx(quint16 sequence, int receiver, int receivers, const QByteArray& payload = {});
    void sendTx(quint16 sequence, const QByteArray& payload = {});
    // One band-scope packet: 256 samples of the given I and Q values.
    void sendBandScope(quint16 index, qint16 i = 1000, qint16 q = -1000);
    void sendSensors();
    void sendButtons();
    void sendRaw(const QByteArray& datagram);

    // Payload helpers: 200 frames of one constant I and Q (24-bit values).
    static QByteArray constantPayload(qint32 i, qint32 q);

    // graceMs: a datagram sent longer ago than this without an answer counts as unanswered.
    SimStreamStats stats(int graceMs = 200) const;
    // The last kKeptAnswers answers, oldest first.
    QList<SimStreamAnswer> answers() const;
    QList<SimStreamAnswer> answers(quint16 type) const;
    void clearRecords();

    // How the program's audio in the last 'count' receive answers that carried audio sounds at
    // 'hz' (at the transmit rate): the mean amplitude of that tone in the left channel and its
    // mean share of the audio power, measured answer by answer (Hann window over each 200 frames).
    struct AudioTone
    {
        int answers = 0;
        double amplitude = 0.0;
        double share = 0.0;
    };
    AudioTone audioTone(double hz, int count) const;

private:
    struct Track
    {
        std::vector<qint64> sentAtUs = std::vector<qint64>(65536, -1);
        std::vector<quint16> answerCount = std::vector<quint16>(65536, 0);
    };
    struct Generator
    {
        SimSignalSetting setting;
        double phase = 0.0;
        double modPhase = 0.0;
    };

    void loop();
    void streamDue();
    // Sends the IQ datagrams due by 'now' (the mutex held).
    void sendDueIq(qint64 now);
    void receiveAll();
    void record(const char* data, int size);
    void sendDatagram(const QByteArray& datagram);
    void noteSent(Track& track, quint64& unanswered, quint64& sent, quint16 sequence, qint64 nowUs);
    QByteArray iqDatagram(quint16 type, quint16 sequence, int receiver, int receivers,
        const QByteArray& payload);
    QByteArray generate(int receiver, double sampleRate);
    QByteArray sensorsDatagram() const;
    QByteArray buttonsDatagram() const;
    QByteArray bandScopeDatagram(quint16 index, qint16 i, qint16 q) const;
    // One frame of what the band scope hears, as its 16 datagrams.
    std::vector<QByteArray> bandScopeFrame();
    static qint64 nowUs();

    int m_fd = -1;
    QHostAddress m_address;
    quint16 m_port = 0;
    int m_receiveBuffer = 0;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_streaming{false};
    std::atomic<bool> m_transmitting{false};
    std::atomic<int> m_sensorPeriodMs{200};
    std::atomic<int> m_buttonPeriodMs{200};
    std::atomic<int> m_bandScopePeriodMs{kDefaultBandScopePeriodMs};
    std::atomic<bool> m_bandScopeOn{false};
    QString m_bindError;
    std::atomic<quint32> m_statusWord{0};
    std::atomic<int> m_transmitLimitMs{kDefaultTransmitLimitMs};
    std::atomic<quint32> m_alarm{0};

    mutable std::mutex m_mutex; // everything below
    quint32 m_peerIp = 0x7F000001;
    quint16 m_peerPort = 0;
    double m_rate = 39062.5;
    int m_receivers = 1;
    double m_speed = 1.0;
    std::array<Generator, 2> m_generators{};
    std::array<double, 2> m_centres{};
    SimSensors m_sensors;
    std::mt19937 m_random{12345};
    // Schedule of the free-running stream.
    qint64 m_scheduleStartUs = 0;
    quint64 m_scheduled = 0;
    quint16 m_rxSequence = 0;
    quint16 m_txSequence = 0;
    qint64 m_transmitSinceUs = 0;
    qint64 m_nextSensorsUs = 0;
    qint64 m_nextButtonsUs = 0;
    qint64 m_nextBandScopeUs = 0;
    double m_bandScopeCentre = 0.0;
    int m_bandScopeDecimation = 0;
    double m_bandScopePhase = 0.0;
    // Records.
    Track m_rxTrack;
    Track m_txTrack;
    SimStreamStats m_stats;
    std::vector<SimStreamAnswer> m_answers;
    std::size_t m_answersNext = 0;
};

// A command observer for SimRadio that makes the stream follow the radio's commands: start (0x01:
// rate index and receiver count) starts it towards where the command came from (its address, and
// its port + 1, where the program's stream port lies), stop (0x02) stops it, transmit (0x06)
// switches the transmit datagrams, receive frequency (0x08: the receiver in the address field,
// tenths of a hertz) moves that receiver's centre, band scope (0x22) switches the band scope.
std::function<void(const QByteArray&, const QHostAddress&, quint16)> followCommands(SimStream& stream);

} // namespace vtr::sim
