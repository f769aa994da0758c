#pragma once

#include "RpxSignalQueue.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace Korvane {

class CwStateMachine;

// Text a CW macro command holds back for one transceiver while the sender is busy with another.
struct PendingCwText
{
    int trx = 0;
    QString text;

    void append(const QString& more)
    {
        text += QLatin1Char(' ');
        text += more;
    }
};

// The RPX server's mirror of the transceiver state. Setters store a value only when it differs
// and then emit its change signal. The shared instance belongs to the GUI thread, yet the server
// thread reads and sets it too: every compare-store, every table and the pending CW texts are
// guarded by the state mutex. withLock() runs several steps as one.
//
// The rule for everything added here: no signal is ever emitted while the state mutex is held.
// The server thread takes that mutex for every read; a GUI follower (a question box, a device
// start) may run for seconds inside an emit, and the server would stop answering its clients.
// A setter decides and stores under the mutex (a DeliveringLock) and only queues its signals;
// they go out once the mutex is released, in the order they were decided, after the receivers of
// the signal being delivered (breadth first), and also while a receiver's box is up, so a client's
// set is answered meanwhile (RpxSignalQueue tells how).
//
// The queue holds each state value once, so followers always hear what the state holds, and one
// that writes its own view back cannot make the queue run for ever. Events (CW texts and steps,
// spots, focus, passed-on PTT) are never merged; readings (transmit power and SWR) are merged but
// never dropped as repeats.
class RpxTrxState : public QObject
{
    Q_OBJECT

public:
    // Transceivers covered by the VFO hold-off timers; larger counts are refused.
    static constexpr uint maxTrxCount = 8;
    // A VFO request within this time of a published VFO change of the same channel is ignored.
    static constexpr qint64 vfoHoldOffMs = 100;
    static constexpr std::size_t smeterEntries = 64;
    static constexpr float smeterFloor = -130.0f;
    static constexpr uint velkorEntries = 20;
    // Indices 0..9 of the receiver volume and balance tables.
    static constexpr uint rxTableSize = 10;

    explicit RpxTrxState(bool withCwSender);
    ~RpxTrxState() override;

    static const QStringList& modulationNames();

    // Runs f(*this) with the state mutex held: reads and changes inside form one step.
    template <typename F>
    auto withLock(F&& f) -> decltype(f(*this))
    {
        DeliveringLock lock(m_queue);
        return f(*this);
    }

    uint trxCount() const { return m_trxCount.load(); }
    uint channelCount() const { return m_channelCount.load(); }
    qint64 vfoMin() const { return m_vfoMin.load(); }
    qint64 vfoMax() const { return m_vfoMax.load(); }
    bool receiveOnly() const { return m_receiveOnly.load(); }
    double sampleRate() const { return m_sampleRate.load(); }
    uint cwMakrosSpeed() const { return m_cwSpeed.load(); }
    uint cwMakrosDelay() const { return m_cwDelay.load(); }
    float txPowerValue() const { return m_txPower.load(); }
    float txSwrValue() const { return m_txSwr.load(); }
    int volume() const { return m_volume.load(); }
    int drive() const { return m_drive.load(); }
    int tuneDrive() const { return m_tuneDrive.load(); }
    bool mute() const { return m_mute.load(); }

    // Refuses min above max and a limit at or beyond 2^53 Hz in magnitude.
    void setVfoLimits(qint64 min, qint64 max);
    // Refuses a rate that is not finite or not above 0.
    void setSampleRate(double rate);
    void setReceiveOnly(bool state);

    // Stored VFO in hertz; 0 for a transceiver at or beyond the count or a channel above 1.
    double vfo(uint trx, uint channel) const;
    // Lower-case modulation name; "am" when unset or out of range.
    QString modulation(uint trx) const;
    // The lowest transmitting transceiver, -1 when none.
    int transmittingTrx() const;
    bool rxEnable(uint trx) const;
    // False for a transceiver at or beyond the count.
    bool txEnable(uint trx) const;
    bool sqlEnable(uint trx) const;
    int sqlLevel(uint trx) const;
    bool ctcssEnable(uint trx) const;
    int ctcssMode(uint trx) const;
    int ctcssRxTone(uint trx) const;
    int ctcssTxTone(uint trx) const;
    int ctcssLevel(uint trx) const;
    bool ritEnable(uint trx) const;
    bool xitEnable(uint trx) const;
    bool splitEnable(uint trx) const;
    int ritOffset(uint trx) const;
    int xitOffset(uint trx) const;
    bool channelEnable(uint trx, uint channel) const;
    bool rxFilter(uint trx, int& low, int& high) const;
    bool rxMute(uint trx) const;

    // The tables and the device name; -130 / 0 / empty out of range.
    float smeter(uint trx, uint channel) const;
    int rxVolume(uint trx, uint channel) const;
    int rxBalance(uint trx, uint channel) const;
    uint velkorSwitchRx(uint velkorId) const;
    uint velkorSwitchChannel(uint velkorId) const;
    QString deviceName() const;

    // The pending CW texts: entry i holds transceiver i. Appending refuses a transceiver at or
    // beyond the count; taking returns the entry's text and clears it.
    bool appendPendingCwText(uint trx, const QString& text);
    QString takePendingCwText(uint trx);
    QList<PendingCwText> pendingCwTexts() const;

    // The clients whose texts the CW sender is keying (until it finishes). Releasing a client
    // that gave any of them stops the sender: its text is not keyed on after it went away.
    void addCwClient(const void* client);
    void releaseCwClient(const void* client);

    // The CW macro sender; empty in a state made without it.
    const std::shared_ptr<CwStateMachine>& cwSender() const { return m_cwSender; }

signals:
    void trxCountChanged(uint value);
    void started();
    void stoped();
    void preampChanged(int value);
    void ddsFreqChanged(uint trx, double value);
    void receiveOnlyChanged(bool state);
    void ifFreqChanged(uint trx, uint channel, double value);
    void trxChanged(uint trx, bool state);
    void tuneChanged(uint trx, bool state);
    void sampleRateChanged(double value);
    void vfoLimitsChanged(qulonglong min, qulonglong max);
    void modulationChanged(uint trx, QString mode);
    void iqOutSampleRateChanged(uint value);
    void audioSampleRateChanged(uint value);
    void iqStartChanged(uint trx, bool state);
    void audioStartChanged(uint trx, bool state);
    void rxEnableChanged(uint trx, bool state);
    void txEnableChanged(uint trx, bool state);
    void cwMakros(uint trx, QString text);
    void cwMakrosStop();
    void cwMakrosSpeedChanged(uint value);
    void cwMakrosSpeedUpChanged(uint value);
    void cwMakrosSpeedDownChanged(uint value);
    void cwMakrosDelayChanged(uint value);
    void ritEnableChanged(uint trx, bool state);
    void xitEnableChanged(uint trx, bool state);
    void splitEnableChanged(uint trx, bool state);
    void ritOffsetChanged(uint trx, int value);
    void xitOffsetChanged(uint trx, int value);
    void channelEnableChanged(uint trx, uint channel, bool state);
    void rxFilterChanged(uint trx, int low, int high);
    void txTransfer(uint trx, bool state);
    void appFocusChanged(bool);
    void activateMainWindow();
    void clearAllSpots();
    void txPower(float);
    void txSwr(float);
    void volumeChanged(int);
    void sqlEnableChanged(uint, bool);
    void sqlLevelChanged(uint, int);
    void vfoChanged(uint trx, uint channel, qlonglong Hz);
    void driveChanged(int);
    void tuneDriveChanged(int);
    void muteChanged(bool);
    void rxMuteChanged(uint trx, bool state);
    void clickedOnSpot(QString call, qulonglong freq);
    void velkorSwitchRxChanged(uint velkor_id, uint trx);
    void velkorSwitchChannelChanged(uint velkor_id, uint trx);
    void ctcssEnableChanged(uint, bool);
    void ctcssModeChanged(uint, int);
    void ctcssRxToneChanged(uint, int);
    void ctcssTxToneChanged(uint, int);
    void ctcssLevelChanged(uint, int);
    void rxVolumeChanged(uint trx, uint channel, int dB);
    void rxBalanceChanged(uint trx, uint channel, int dB);

public slots:
    void setTrxCount(uint value);
    void setRxEnable(uint trx, bool state);
    void setTxEnable(uint trx, bool state);
    void start();
    void stop();
    bool isStart() const;
    void setPreamp(int value);
    int preamp() const;
    void setDdsFreq(uint trx, double freq);
    double ddsFreq(uint trx) const;
    void setIfFreq(uint trx, uint channel, double freq);
    double ifFreq(uint trx, uint channel) const;
    // Switching on is refused in wfm and drm, for a transceiver without transmit enable (setTrx)
    // and while the followers of the radio's start run; false when nothing was stored.
    bool setTrx(uint trx, bool state);
    bool setTune(uint trx, bool state);
    bool trx(uint trx) const;
    bool tune(uint trx) const;
    void setModulation(uint trx, QString mode);
    void setSqlEnable(uint trx, bool enable);
    void setSqlLevel(uint trx, int dB);
    void setIqOutSampleRate(uint value);
    uint iqOutSampleRate() const;
    void setAudioSampleRate(uint value);
    uint audioSampleRate() const;
    void setIqStart(uint trx, bool state);
    bool iqStart(uint trx) const;
    void setAudioStart(uint trx, bool state);
    bool audioStart(uint trx) const;
    void setCwMakrosStop();
    void setCwMakrosSpeed(uint wpm);
    void setCwMakrosSpeedUp(uint wpm);
    void setCwMakrosSpeedDown(uint wpm);
    void setCwMakrosDelay(uint value);
    void setRitEnable(uint trx, bool state);
    void setXitEnable(uint trx, bool state);
    void setSplitEnable(uint trx, bool state);
    void setRitOffset(uint trx, int value);
    void setXitOffset(uint trx, int value);
    void setChannelEnable(uint trx, uint channel, bool state);
    void setRxFilter(uint trx, int low, int high);
    void setSmeter(uint trx, uint channel, float value);
    void setTxTransfer(uint trx, bool state);
    void setDevice(QString name);
    void setAppInFocus();
    void setAppFocus(bool enable);
    bool appFocus() const;
    void clearSpot();
    void setTxPower(float watts);
    void setTxSwr(float value);
    void setVolume(int value);
    void setRxVolume(uint trx, uint channel, int dB);
    void setRxBalance(uint trx, uint channel, int dB);
    void setVfo(uint trx, uint channel, qlonglong Hz);
    void setVfo2(uint trx, uint channel, qlonglong Hz);
    void emitVfo(uint trx, uint channel);
    void setDrive(int power);
    void setTuneDrive(int power);
    void setMute(bool state);
    void setRxMute(uint trx, bool state);
    void setVelkorSwitchRx(uint velkor_id, uint trx);
    void setVelkorSwitchChannel(uint velkor_id, uint trx);
    void setCtcssEnable(uint trx, bool state);
    void setCtcssMode(uint trx, int mode);
    void setCtcssRxTone(uint trx, int mode);
    void setCtcssTxTone(uint trx, int mode);
    void setCtcssLevel(uint trx, int percent);

private:
    using DeliveringLock = RpxSignalQueue::DeliveringLock;
    using Key = RpxSignalQueue::Key;
    using FlagSignal = void (RpxTrxState::*)(uint, bool);
    using IntSignal = void (RpxTrxState::*)(uint, int);

    // The CW macro delay's start value, ms.
    static constexpr uint cwMakrosDelayStart = 50;

    void createCwSender();
    static QString key(const char* name, uint trx);
    static QString key(const char* name, uint trx, uint channel);
    QJsonValue stored(const QString& key) const;
    void store(const QString& key, const QJsonValue& value);
    // With the mutex held: stores 'value' under 'key' when it differs from the stored one
    // (unset reads as 'fallback'); true when it stored.
    bool changeStored(const QString& key, const QJsonValue& value, const QJsonValue& fallback);
    void setFlag(const char* name, uint trx, bool state, FlagSignal signal);
    void setNumber(const char* name, uint trx, int value, int fallback, IntSignal signal);
    bool flag(const char* name, uint trx) const;
    int number(const char* name, uint trx, int fallback) const;
    // Set-if-changed of a member, with the mutex held across compare, store and signal.
    template <typename T, typename Signal>
    void setMember(std::atomic<T>& member, T value, Signal signal);
    // Steps 1 to 4 of a VFO request: the limited value, or false when the request is ignored.
    bool acceptVfo(uint trx, uint channel, qlonglong Hz, qint64& limited) const;
    std::size_t holdOffIndex(uint trx, uint channel) const { return trx * 2 + channel; }

    std::atomic<uint> m_trxCount{1};
    std::atomic<uint> m_channelCount{2};
    std::atomic<qint64> m_vfoMin{0};
    std::atomic<qint64> m_vfoMax{30000000};
    std::atomic<bool> m_receiveOnly{false};
    std::atomic<double> m_sampleRate{48000.0};
    std::atomic<uint> m_iqOutSampleRate{48000};
    std::atomic<uint> m_audioSampleRate{48000};
    std::atomic<uint> m_cwSpeed{30};
    std::atomic<uint> m_cwDelay{cwMakrosDelayStart};
    std::atomic<bool> m_appFocus{false};
    std::atomic<float> m_txPower{0.0f};
    std::atomic<float> m_txSwr{1.0f};
    std::atomic<int> m_volume{0};
    std::atomic<int> m_drive{0};
    std::atomic<int> m_tuneDrive{0};
    std::atomic<bool> m_mute{false};
    std::shared_ptr<CwStateMachine> m_cwSender;
    QJsonObject m_values;
    QList<PendingCwText> m_pendingCw;
    std::vector<const void*> m_cwClients;
    std::array<float, smeterEntries> m_smeter;
    QString m_deviceName;
    struct VelkorSwitch
    {
        uint trx = 0;
        uint channel = 0;
    };
    std::array<VelkorSwitch, velkorEntries> m_velkorSwitch{};
    // Monotonic time of the last published VFO change per (transceiver, channel).
    std::array<std::atomic<qint64>, maxTrxCount * 2> m_vfoPublished{};
    std::array<std::array<std::atomic<int>, rxTableSize>, rxTableSize> m_rxVolume{};
    std::array<std::array<std::atomic<int>, rxTableSize>, rxTableSize> m_rxBalance{};
    // The state mutex and the signals decided under it.
    mutable RpxSignalQueue m_queue{*this};
};

} // namespace Korvane
