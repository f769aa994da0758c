#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace Korvane {

class CwStateMachine;

// The RPX server's mirror of the transceiver state. Setters store a value only when it differs
// and then emit its change signal. The value store may be read from the server thread while the
// GUI thread writes it, so every access to it takes the state mutex.
class RpxTrxState : public QObject
{
    Q_OBJECT

public:
    // Transceivers covered by the VFO hold-off timers; larger counts are refused.
    static constexpr uint maxTrxCount = 8;
    // A VFO request within this time of a published VFO change of the same channel is ignored.
    static constexpr qint64 vfoHoldOffMs = 100;

    explicit RpxTrxState(bool withCwSender);

    static const QStringList& modulationNames();

    uint trxCount() const { return m_trxCount.load(); }
    uint channelCount() const { return m_channelCount.load(); }
    qint64 vfoMin() const { return m_vfoMin.load(); }
    qint64 vfoMax() const { return m_vfoMax.load(); }
    double sampleRate() const { return m_sampleRate.load(); }

    // Refuses min above max and a limit at or beyond 2^53 Hz in magnitude.
    void setVfoLimits(qint64 min, qint64 max);
    void setSampleRate(double rate);

    // Stored VFO in hertz; 0 for a transceiver at or beyond the count or a channel above 1.
    double vfo(uint trx, uint channel) const;
    // Lower-case modulation name; "am" when unset or out of range.
    QString modulation(uint trx) const;
    // The lowest transmitting transceiver, -1 when none.
    int transmittingTrx() const;
    // False for a transceiver at or beyond the count.
    bool txEnable(uint trx) const;
    // The CW macro sender; empty in a state made without it.
    const std::shared_ptr<CwStateMachine>& cwSender() const { return m_cwSender; }

signals:
    void trxCountChanged(uint value);
    void preampChanged(int value);
    void ddsFreqChanged(uint trx, double value);
    void ifFreqChanged(uint trx, uint channel, double value);
    void trxChanged(uint trx, bool state);
    void sampleRateChanged(double value);
    void vfoLimitsChanged(qulonglong min, qulonglong max);
    void modulationChanged(uint trx, QString mode);
    void vfoChanged(uint trx, uint channel, qlonglong Hz);

public slots:
    void setTrxCount(uint value);
    void setPreamp(int value);
    int preamp() const;
    void setDdsFreq(uint trx, double freq);
    double ddsFreq(uint trx) const;
    void setIfFreq(uint trx, uint channel, double freq);
    double ifFreq(uint trx, uint channel) const;
    bool setTrx(uint trx, bool state);
    bool trx(uint trx) const;
    void setModulation(uint trx, QString mode);
    void setVfo(uint trx, uint channel, qlonglong Hz);
    void setVfo2(uint trx, uint channel, qlonglong Hz);
    void emitVfo(uint trx, uint channel);

private:
    // The CW macro delay's start value, ms.
    static constexpr uint cwMakrosDelayStart = 50;

    void createCwSender();
    static QString key(const char* name, uint trx);
    static QString key(const char* name, uint trx, uint channel);
    QJsonValue stored(const QString& key) const;
    void store(const QString& key, const QJsonValue& value);
    // Steps 1 to 4 of a VFO request: the limited value, or false when the request is ignored.
    bool acceptVfo(uint trx, uint channel, qlonglong Hz, qint64& limited) const;
    std::size_t holdOffIndex(uint trx, uint channel) const { return trx * 2 + channel; }

    std::atomic<uint> m_trxCount{1};
    std::atomic<uint> m_channelCount{2};
    std::atomic<qint64> m_vfoMin{0};
    std::atomic<qint64> m_vfoMax{30000000};
    std::atomic<double> m_sampleRate{48000.0};
    std::shared_ptr<CwStateMachine> m_cwSender;
    QJsonObject m_values;
    // Monotonic time of the last published VFO change per (transceiver, channel).
    std::array<std::atomic<qint64>, maxTrxCount * 2> m_vfoPublished{};
    mutable std::recursive_mutex m_mutex;
};

} // namespace Korvane
