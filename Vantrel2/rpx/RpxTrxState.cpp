#include "RpxTrxState.h"

#include "StreamServers.h"

#include "Clock.h"
#include "CwKeyControl.h"
#include "CwStateMachine.h"

#include <QtGlobal>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Korvane {

namespace {

// DDS and IF frequencies must be numbers below 2^53 Hz in magnitude, where a double still
// counts every hertz; the sums and differences of the VFO rule then cannot overflow.
constexpr double hertzLimit = 9007199254740992.0; // 2^53

// Hertz toward zero; beyond the 64-bit range the nearest end, not-a-number 0 (a plain cast
// of such a value is undefined).
qint64 truncated(double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(value))
        return 0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

} // namespace

RpxTrxState::RpxTrxState(bool withCwSender)
    : QObject(nullptr)
{
    const qint64 now = vtr::currentClock().monotonicMs();
    for (auto& published : m_vfoPublished)
        published.store(now);

    m_values.insert(QStringLiteral("start"), false);
    m_values.insert(QStringLiteral("preamp"), 0);
    m_values.insert(key("dds", 0), 1800000.0);
    m_values.insert(key("if", 0, 0), 0.0);
    m_values.insert(key("if", 0, 1), 0.0);
    m_values.insert(key("trx", 0), false);
    m_values.insert(key("rx_enable", 0), true);
    m_values.insert(key("tx_enable", 0), false);
    m_values.insert(key("rx_channel", 0, 0), true);

    if (withCwSender)
        createCwSender();
}

void RpxTrxState::createCwSender()
{
    m_cwSender = std::make_shared<CwStateMachine>();
    CwStateMachine* sender = m_cwSender.get();
    sender->setDelayBefore(cwMakrosDelayStart);
    // Keying needs tick precision: it runs on the tick thread, inside the sender's tick.
    connect(sender, &CwStateMachine::keyer, this, [sender](bool state) {
        const int trx = sender->currentTrx();
        CwKeyControl::instance()->setKey(trx < 0 ? 0u : uint(trx), 1, state);
    }, Qt::DirectConnection);
    connect(sender, &CwStateMachine::finish, this, [this](int trx) {
        if (trx >= 0 && txEnable(uint(trx)))
            setTrx(uint(trx), false);
    }, Qt::QueuedConnection);
}

const QStringList& RpxTrxState::modulationNames()
{
    static const QStringList names{
        "am", "sam", "dsb", "lsb", "usb", "cw", "nfm", "digl", "digu", "wfm", "drm"};
    return names;
}

QString RpxTrxState::key(const char* name, uint trx)
{
    return QStringLiteral("%1:%2").arg(QLatin1String(name)).arg(trx);
}

QString RpxTrxState::key(const char* name, uint trx, uint channel)
{
    return QStringLiteral("%1:%2,%3").arg(QLatin1String(name)).arg(trx).arg(channel);
}

QJsonValue RpxTrxState::stored(const QString& key) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_values.value(key);
}

void RpxTrxState::store(const QString& key, const QJsonValue& value)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_values.insert(key, value);
}

void RpxTrxState::setVfoLimits(qint64 min, qint64 max)
{
    // Limits a VFO could not be kept within: the arithmetic needs every frequency below 2^53 Hz.
    constexpr qint64 limit = qint64(1) << 53;
    if (min > max || min <= -limit || max >= limit)
        return;
    if (m_vfoMin.load() == min && m_vfoMax.load() == max)
        return;
    m_vfoMin.store(min);
    m_vfoMax.store(max);
    emit vfoLimitsChanged(qulonglong(min), qulonglong(max));
}

void RpxTrxState::setSampleRate(double rate)
{
    if (qFuzzyCompare(m_sampleRate.load(), rate))
        return;
    m_sampleRate.store(rate);
    emit sampleRateChanged(rate);
}

void RpxTrxState::setTrxCount(uint value)
{
    const uint n = value == 0 ? 1 : value;
    if (n > maxTrxCount || n == m_trxCount.load())
        return;
    m_trxCount.store(n);
    for (uint i = 0; i < n; ++i)
        store(key("rx_channel", i, 0), true);
    emit trxCountChanged(n);
}

void RpxTrxState::setPreamp(int value)
{
    const QString k = QStringLiteral("preamp");
    if (stored(k).toInt(0) == value)
        return;
    store(k, value);
    emit preampChanged(value);
}

int RpxTrxState::preamp() const { return stored(QStringLiteral("preamp")).toInt(0); }

void RpxTrxState::setDdsFreq(uint trx, double freq)
{
    if (trx >= trxCount() || !(freq >= 0 && freq < hertzLimit))
        return;
    const QString k = key("dds", trx);
    if (truncated(stored(k).toDouble(0)) == truncated(freq))
        return;
    store(k, freq);
    emit ddsFreqChanged(trx, freq);
}

double RpxTrxState::ddsFreq(uint trx) const
{
    return trx < trxCount() ? stored(key("dds", trx)).toDouble(0) : 0.0;
}

void RpxTrxState::setIfFreq(uint trx, uint channel, double freq)
{
    if (trx >= trxCount() || channel >= channelCount() || !(std::abs(freq) < hertzLimit))
        return;
    const QString k = key("if", trx, channel);
    if (truncated(stored(k).toDouble(0)) == truncated(freq))
        return;
    store(k, freq);
    emit ifFreqChanged(trx, channel, freq);
}

double RpxTrxState::ifFreq(uint trx, uint channel) const
{
    if (trx >= trxCount() || channel >= channelCount())
        return 0.0;
    return stored(key("if", trx, channel)).toDouble(0);
}

bool RpxTrxState::setTrx(uint trx, bool state)
{
    if (trx >= trxCount())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const QString k = key("trx", trx);
    if (m_values.value(k).toBool(false) == state)
        return false;
    if (state) {
        const QString mode = modulation(trx);
        if (mode == modulationNames().at(9) || mode == modulationNames().at(10))
            return false;
    } else {
        // The device stops taking remote transmit audio.
        IqServer::instance()->setTxSource(0);
        IqServer::instance()->setTxRequest(false);
    }
    m_values.insert(k, state);
    emit trxChanged(trx, state);
    return true;
}

bool RpxTrxState::txEnable(uint trx) const
{
    return trx < trxCount() && stored(key("tx_enable", trx)).toBool(false);
}

bool RpxTrxState::trx(uint trx) const
{
    return trx < trxCount() && stored(key("trx", trx)).toBool(false);
}

int RpxTrxState::transmittingTrx() const
{
    const uint count = trxCount();
    for (uint i = 0; i < count; ++i)
        if (trx(i))
            return int(i);
    return -1;
}

void RpxTrxState::setModulation(uint trx, QString mode)
{
    if (trx >= trxCount())
        return;
    const QString lower = mode.toLower();
    if (!modulationNames().contains(lower))
        return;
    const QString k = key("mode", trx);
    if (stored(k).toString(modulationNames().first()) == lower)
        return;
    store(k, lower);
    emit modulationChanged(trx, lower);
}

QString RpxTrxState::modulation(uint trx) const
{
    if (trx >= trxCount())
        return modulationNames().first();
    return stored(key("mode", trx)).toString(modulationNames().first());
}

double RpxTrxState::vfo(uint trx, uint channel) const
{
    if (trx >= trxCount() || channel > 1)
        return 0.0;
    return stored(key("vfo", trx, channel)).toDouble(0);
}

bool RpxTrxState::acceptVfo(uint trx, uint channel, qlonglong Hz, qint64& limited) const
{
    if (trx >= trxCount() || channel > 1)
        return false;
    const qint64 now = vtr::currentClock().monotonicMs();
    const qint64 elapsed = now - m_vfoPublished[holdOffIndex(trx, channel)].load();
    if (elapsed >= 0 && elapsed < vfoHoldOffMs)
        return false;
    limited = Hz;
    if (Hz < vfoMin())
        limited = vfoMin();
    else if (Hz > vfoMax())
        limited = vfoMax();
    return truncated(vfo(trx, channel)) != limited;
}

void RpxTrxState::setVfo(uint trx, uint channel, qlonglong Hz)
{
    qint64 v = 0;
    if (!acceptVfo(trx, channel, Hz, v))
        return;

    const qint64 dds = truncated(ddsFreq(trx));
    const double rate = sampleRate();
    const qint64 window = truncated(rate * 0.5 * 0.8);

    if (channel == 1) {
        const qint64 offset = truncated(ifFreq(trx, 1));
        if (v - offset - dds == 0)
            return;
        const qint64 newOffset = v - dds;
        store(key("vfo", trx, 1), double(dds + newOffset));
        setIfFreq(trx, 1, double(newOffset));
        emit vfoChanged(trx, 1, dds + newOffset);
        return;
    }

    const qint64 d = v - dds;
    const qint64 excess = window - std::llabs(d);
    qint64 newDds = dds;
    qint64 newOffset = 0;
    if (excess >= 0) {
        newOffset = d;
    } else if (excess < truncated(rate * -2.0)) {
        newDds = v;
        newOffset = 0;
    } else if (d <= 0) {
        newDds = dds + excess;
        newOffset = -window;
    } else {
        newDds = dds - excess;
        newOffset = window;
    }
    store(key("vfo", trx, 0), double(newDds + newOffset));
    setDdsFreq(trx, double(newDds));
    setIfFreq(trx, 0, double(newOffset));
    emit vfoChanged(trx, 0, newDds + newOffset);
}

void RpxTrxState::setVfo2(uint trx, uint channel, qlonglong Hz)
{
    qint64 v = 0;
    if (!acceptVfo(trx, channel, Hz, v))
        return;
    if (channel == 0)
        setDdsFreq(trx, double(v - truncated(ifFreq(trx, 0))));
    else
        setIfFreq(trx, 1, double(v - truncated(ddsFreq(trx))));
}

void RpxTrxState::emitVfo(uint trx, uint channel)
{
    if (trx >= trxCount() || channel > 1)
        return;
    const qint64 v = truncated(ddsFreq(trx)) + truncated(ifFreq(trx, channel));
    const QString k = key("vfo", trx, channel);
    if (truncated(stored(k).toDouble(0)) == v)
        return;
    store(k, double(v));
    emit vfoChanged(trx, channel, v);
    m_vfoPublished[holdOffIndex(trx, channel)].store(vtr::currentClock().monotonicMs());
}

} // namespace Korvane
