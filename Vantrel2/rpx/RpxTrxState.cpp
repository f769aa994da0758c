/*
 * Keeps the settings of a radio and its transceivers and announces their changes through a queue.
 * Most setters clamp or refuse the input, take the queue's lock, compare with what is stored and
 * post a signal only for a real change. Indexed values live in a keyed map of JSON values, single
 * ones in atomics that can be read without the lock. Methods call each other with the lock held,
 * so it has to be recursive. Tuning keeps three linked figures: the DDS centre, an offset per
 * channel and their sum, the VFO.
 */
#include "RpxTrxState.h"

#include "StreamServers.h"

#include "Clock.h"
#include "CwKeyControl.h"
#include "CwStateMachine.h"

#include <QtGlobal>

#include <algorithm>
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
    // 2^63 is exact as a double while the largest qint64 is not, hence >= above and < below: -2^63
    // itself still fits. Examples: -3.7 gives -3, 1e19 gives the largest qint64.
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

// Seeds only transceiver 0; a key that is absent reads as the fallback its getter names.
RpxTrxState::RpxTrxState(bool withCwSender)
    : QObject(nullptr)
{
    // Starting the stamps at now means acceptVfo refuses VFO sets during the first vfoHoldOffMs of
    // the object's life.
    const qint64 now = vtr::currentClock().monotonicMs();
    for (auto& published : m_vfoPublished)
        published.store(now);
    m_smeter.fill(smeterFloor);
    m_pendingCw.append(PendingCwText{0, QString()});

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

RpxTrxState::~RpxTrxState() = default;

void RpxTrxState::createCwSender()
{
    m_cwSender = std::make_shared<CwStateMachine>();
    CwStateMachine* sender = m_cwSender.get();
    // Handed over directly, because the delay signal connected below comes only when the value
    // changes.
    sender->setDelayBefore(m_cwDelay.load());
    // Keying needs tick precision: it runs on the tick thread, inside the sender's tick.
    connect(sender, &CwStateMachine::keyer, this, [sender](bool state) {
        // A negative number means no current transceiver; the key then goes to 0, as the cast
        // alone would give a huge index.
        const int trx = sender->currentTrx();
        CwKeyControl::instance()->setKey(trx < 0 ? 0u : uint(trx), 1, state);
    }, Qt::DirectConnection);
    // Queued, so the switch-off happens outside the sender's own call. The client list is emptied
    // first: releaseCwClient then finds nobody and does not stop a later run for a client whose
    // text is done.
    connect(sender, &CwStateMachine::finish, this, [this](int trx) {
        {
            DeliveringLock lock(m_queue);
            m_cwClients.clear();
        }
        if (trx >= 0 && txEnable(uint(trx)))
            setTrx(uint(trx), false);
    }, Qt::QueuedConnection);
    connect(this, &RpxTrxState::cwMakrosStop, sender, &CwStateMachine::terminate);
    connect(this, &RpxTrxState::cwMakrosSpeedChanged, sender, &CwStateMachine::setWpm);
    connect(this, &RpxTrxState::cwMakrosDelayChanged, sender, &CwStateMachine::setDelayBefore);
    connect(this, &RpxTrxState::cwMakrosSpeedUpChanged, sender, &CwStateMachine::setMakrosSpeedUp);
    connect(this, &RpxTrxState::cwMakrosSpeedDownChanged, sender, &CwStateMachine::setMakrosSpeedDown);
}

const QStringList& RpxTrxState::modulationNames()
{
    // The order matters: the first name is the default mode, and setTrx picks "wfm" and "drm" by
    // positions 9 and 10. Insert a name before them and the wrong modes are barred from
    // transmitting.
    static const QStringList names{
        "am", "sam", "dsb", "lsb", "usb", "cw", "nfm", "digl", "digu", "wfm", "drm"};
    return names;
}

// Builds names such as "dds:0"; the overload with a channel gives "if:0,1". Getter and setter must
// use the same name and indexes.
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
    DeliveringLock lock(m_queue);
    return m_values.value(key);
}

void RpxTrxState::store(const QString& key, const QJsonValue& value)
{
    DeliveringLock lock(m_queue);
    m_values.insert(key, value);
}

// The caller must hold the lock, as the comparison and the insert have to be one step. An absent
// key counts as the fallback: setting sql_level to -100 on a fresh transceiver returns false and
// stores nothing. The fallback must therefore match the one its getter uses.
bool RpxTrxState::changeStored(const QString& key, const QJsonValue& value, const QJsonValue& fallback)
{
    const QJsonValue old = m_values.value(key);
    if ((old.isUndefined() ? fallback : old) == value)
        return false;
    m_values.insert(key, value);
    return true;
}

void RpxTrxState::setFlag(const char* name, uint trx, bool state, FlagSignal signal)
{
    // The index is checked under the lock, so setTrxCount cannot shrink the count between check
    // and store.
    DeliveringLock lock(m_queue);
    if (trx < trxCount() && changeStored(key(name, trx), state, false))
        m_queue.post(Key::value(signal, trx), signal, trx, state);
}

void RpxTrxState::setNumber(const char* name, uint trx, int value, int fallback, IntSignal signal)
{
    DeliveringLock lock(m_queue);
    if (trx < trxCount() && changeStored(key(name, trx), value, fallback))
        m_queue.post(Key::value(signal, trx), signal, trx, value);
}

bool RpxTrxState::flag(const char* name, uint trx) const
{
    return trx < trxCount() && stored(key(name, trx)).toBool(false);
}

// An index out of range gives 0, not the fallback: sqlLevel is -100 for an unset transceiver but 0
// for one that does not exist.
int RpxTrxState::number(const char* name, uint trx, int fallback) const
{
    return trx < trxCount() ? stored(key(name, trx)).toInt(fallback) : 0;
}

// For the atomics. The lock makes the comparison and store one step among setters and keeps the
// order of posts equal to the order of stores; readers need only the atomic load.
template <typename T, typename Signal>
void RpxTrxState::setMember(std::atomic<T>& member, T value, Signal signal)
{
    DeliveringLock lock(m_queue);
    if (member.load() == value)
        return;
    member.store(value);
    m_queue.postValue(signal, value);
}

void RpxTrxState::setVfoLimits(qint64 min, qint64 max)
{
    // Limits a VFO could not be kept within: the arithmetic needs every frequency below 2^53 Hz.
    constexpr qint64 limit = qint64(1) << 53;
    // Limits that are reversed or too large are ignored as a pair, leaving the old ones in force.
    if (min > max || min <= -limit || max >= limit)
        return;
    DeliveringLock lock(m_queue);
    if (m_vfoMin.load() == min && m_vfoMax.load() == max)
        return;
    m_vfoMin.store(min);
    m_vfoMax.store(max);
    m_queue.postValue(&RpxTrxState::vfoLimitsChanged, qulonglong(min), qulonglong(max));
}

void RpxTrxState::setSampleRate(double rate)
{
    // The rate yields the tuning window in setVfo, so zero, negative and non-finite values never
    // get in.
    if (!std::isfinite(rate) || rate <= 0)
        return;
    DeliveringLock lock(m_queue);
    if (qFuzzyCompare(m_sampleRate.load(), rate))
        return;
    m_sampleRate.store(rate);
    m_queue.postValue(&RpxTrxState::sampleRateChanged, rate);
}

void RpxTrxState::setReceiveOnly(bool state) { setMember(m_receiveOnly, state, &RpxTrxState::receiveOnlyChanged); }

// Zero counts as 1 and a count above maxTrxCount is ignored. Indexed values of dropped
// transceivers stay in m_values behind the range checks, so they show again if the count grows
// back.
void RpxTrxState::setTrxCount(uint value)
{
    const uint n = value == 0 ? 1 : value;
    if (n > maxTrxCount)
        return;
    DeliveringLock lock(m_queue);
    if (n == m_trxCount.load())
        return;
    m_trxCount.store(n);
    m_smeter.fill(smeterFloor);
    // Texts are added and removed at the end, so those of the remaining transceivers survive while
    // text waiting for a removed one is lost.
    while (uint(m_pendingCw.size()) < n)
        m_pendingCw.append(PendingCwText{m_pendingCw.size(), QString()});
    while (uint(m_pendingCw.size()) > n)
        m_pendingCw.removeLast();
    for (uint i = 0; i < n; ++i)
        m_values.insert(key("rx_channel", i, 0), true);
    m_queue.postValue(&RpxTrxState::trxCountChanged, n);
}

void RpxTrxState::setRxEnable(uint trx, bool state)
{
    // rxEnable reports transceiver 0 as on whatever is stored, so a set for it is ignored.
    if (trx != 0)
        setFlag("rx_enable", trx, state, &RpxTrxState::rxEnableChanged);
}

void RpxTrxState::setTxEnable(uint trx, bool state) { setFlag("tx_enable", trx, state, &RpxTrxState::txEnableChanged); }

// Calling it on a started radio does nothing: the stored flag guards the sender, the transmit
// request and the signal alike.
void RpxTrxState::start()
{
    DeliveringLock lock(m_queue);
    if (!changeStored(QStringLiteral("start"), true, false))
        return;
    if (m_cwSender)
        m_cwSender->open();
    IqServer::instance()->setTxRequest(false);
    // The entry is marked as a start. setTrx and setTune refuse to switch on while the queue
    // reports one under way.
    m_queue.post(Key::value(&RpxTrxState::started), &RpxTrxState::started).starts = true;
}

void RpxTrxState::stop()
{
    DeliveringLock lock(m_queue);
    if (!changeStored(QStringLiteral("start"), false, false))
        return;
    if (m_cwSender)
        m_cwSender->close();
    // One key with the start: the last of the two goes out.
    m_queue.post(Key::value(&RpxTrxState::started), &RpxTrxState::stoped);
}

bool RpxTrxState::isStart() const { return stored(QStringLiteral("start")).toBool(false); }

void RpxTrxState::setPreamp(int value)
{
    DeliveringLock lock(m_queue);
    if (changeStored(QStringLiteral("preamp"), value, 0))
        m_queue.postValue(&RpxTrxState::preampChanged, value);
}

int RpxTrxState::preamp() const { return stored(QStringLiteral("preamp")).toInt(0); }

void RpxTrxState::setDdsFreq(uint trx, double freq)
{
    // Written as a negated range so that not-a-number, for which each comparison is false, is
    // refused too.
    if (!(freq >= 0 && freq < hertzLimit))
        return;
    DeliveringLock lock(m_queue);
    if (trx >= trxCount())
        return;
    const QString k = key("dds", trx);
    // Compared in whole hertz: going from 7000000.2 to 7000000.9 counts as no change and the old
    // fraction stays. A real change is stored with its fraction.
    if (truncated(m_values.value(k).toDouble(0)) == truncated(freq))
        return;
    m_values.insert(k, freq);
    m_queue.post(Key::value(&RpxTrxState::ddsFreqChanged, trx), &RpxTrxState::ddsFreqChanged, trx, freq);
}

double RpxTrxState::ddsFreq(uint trx) const
{
    return trx < trxCount() ? stored(key("dds", trx)).toDouble(0) : 0.0;
}

void RpxTrxState::setIfFreq(uint trx, uint channel, double freq)
{
    // Offsets may be negative, so the magnitude is limited; not-a-number fails the comparison and
    // is refused.
    if (!(std::abs(freq) < hertzLimit))
        return;
    DeliveringLock lock(m_queue);
    if (trx >= trxCount() || channel >= channelCount())
        return;
    const QString k = key("if", trx, channel);
    if (truncated(m_values.value(k).toDouble(0)) == truncated(freq))
        return;
    m_values.insert(k, freq);
    m_queue.post(Key::value(&RpxTrxState::ifFreqChanged, trx, channel), &RpxTrxState::ifFreqChanged, trx, channel, freq);
}

double RpxTrxState::ifFreq(uint trx, uint channel) const
{
    if (trx >= trxCount() || channel >= channelCount())
        return 0.0;
    return stored(key("if", trx, channel)).toDouble(0);
}

// Returns true only if the stored value changed; asking for the state already held, a bad index
// and a refused switch-on all give false. RpxCommandTrx::apply relies on this to decide between
// restoring the device and leaving it.
bool RpxTrxState::setTrx(uint trx, bool state)
{
    DeliveringLock lock(m_queue);
    if (trx >= trxCount())
        return false;
    const QString k = key("trx", trx);
    if (m_values.value(k).toBool(false) == state)
        return false;
    if (state) {
        // A refused switch-on is answered with the state; a radio half way through its start
        // (a box of its start may be up) is never keyed.
        const QString mode = modulation(trx);
        if (mode == modulationNames().at(9) || mode == modulationNames().at(10) || !txEnable(trx) || m_queue.starting())
            return false;
    } else {
        // The device stops taking remote transmit audio.
        IqServer::instance()->setTxSource(0);
        IqServer::instance()->setTxRequest(false);
    }
    m_values.insert(k, state);
    m_queue.post(Key::value(&RpxTrxState::trxChanged, trx), &RpxTrxState::trxChanged, trx, state);
    return true;
}

bool RpxTrxState::setTune(uint trx, bool state)
{
    DeliveringLock lock(m_queue);
    // changeStored stands last on purpose: it writes, so the refusals have to be decided before
    // it.
    if (trx >= trxCount() || (state && m_queue.starting()) || !changeStored(key("tune", trx), state, false))
        return false;
    m_queue.post(Key::value(&RpxTrxState::tuneChanged, trx), &RpxTrxState::tuneChanged, trx, state);
    return true;
}

bool RpxTrxState::trx(uint trx) const { return flag("trx", trx); }
bool RpxTrxState::tune(uint trx) const { return flag("tune", trx); }
bool RpxTrxState::txEnable(uint trx) const { return flag("tx_enable", trx); }
bool RpxTrxState::rxEnable(uint trx) const { return trx == 0 || flag("rx_enable", trx); }

// Gives the lowest index that transmits, or -1. The lock spans the loop, so the answer belongs to
// one moment.
int RpxTrxState::transmittingTrx() const
{
    DeliveringLock lock(m_queue);
    const uint count = trxCount();
    for (uint i = 0; i < count; ++i)
        if (trx(i))
            return int(i);
    return -1;
}

// Case is ignored and the lower-case name stored; an unknown name is dropped. On a fresh
// transceiver "am" is no change, being the default.
void RpxTrxState::setModulation(uint trx, QString mode)
{
    const QString lower = mode.toLower();
    if (!modulationNames().contains(lower))
        return;
    DeliveringLock lock(m_queue);
    if (trx < trxCount() && changeStored(key("mode", trx), lower, modulationNames().first()))
        m_queue.post(Key::value(&RpxTrxState::modulationChanged, trx), &RpxTrxState::modulationChanged, trx, lower);
}

QString RpxTrxState::modulation(uint trx) const
{
    if (trx >= trxCount())
        return modulationNames().first();
    return stored(key("mode", trx)).toString(modulationNames().first());
}

void RpxTrxState::setSqlEnable(uint trx, bool enable) { setFlag("sql_enable", trx, enable, &RpxTrxState::sqlEnableChanged); }

void RpxTrxState::setSqlLevel(uint trx, int dB)
{
    // Clamped before the comparison: 10 becomes 0 and -200 becomes -140, and repeating either
    // posts nothing more.
    setNumber("sql_level", trx, qBound(-140, dB, 0), -100, &RpxTrxState::sqlLevelChanged);
}

bool RpxTrxState::sqlEnable(uint trx) const { return flag("sql_enable", trx); }
int RpxTrxState::sqlLevel(uint trx) const { return number("sql_level", trx, -100); }

void RpxTrxState::setIqOutSampleRate(uint value)
{
    setMember(m_iqOutSampleRate, value, &RpxTrxState::iqOutSampleRateChanged);
}

uint RpxTrxState::iqOutSampleRate() const { return m_iqOutSampleRate.load(); }

void RpxTrxState::setAudioSampleRate(uint value)
{
    setMember(m_audioSampleRate, value, &RpxTrxState::audioSampleRateChanged);
}

uint RpxTrxState::audioSampleRate() const { return m_audioSampleRate.load(); }

void RpxTrxState::setIqStart(uint trx, bool state) { setFlag("iq_start", trx, state, &RpxTrxState::iqStartChanged); }
bool RpxTrxState::iqStart(uint trx) const { return flag("iq_start", trx); }
void RpxTrxState::setAudioStart(uint trx, bool state) { setFlag("audio_start", trx, state, &RpxTrxState::audioStartChanged); }
bool RpxTrxState::audioStart(uint trx) const { return flag("audio_start", trx); }

// Posted as an event with no comparison, because a stop has no stored value it could equal.
void RpxTrxState::setCwMakrosStop()
{
    DeliveringLock lock(m_queue);
    m_queue.postEvent(&RpxTrxState::cwMakrosStop);
}

// Clamped before the comparison, so a repeated out-of-range request stays silent.
void RpxTrxState::setCwMakrosSpeed(uint wpm)
{
    setMember(m_cwSpeed, qBound(1u, wpm, 60u), &RpxTrxState::cwMakrosSpeedChanged);
}

void RpxTrxState::setCwMakrosSpeedUp(uint wpm)
{
    if (wpm == 0)
        return;
    DeliveringLock lock(m_queue);
    // Summed in 64 bits: with 30 stored, a step of 4294967290 would wrap to 24 in 32 bits, but
    // here it ends at 60.
    m_cwSpeed.store(uint(qMin<qulonglong>(qulonglong(m_cwSpeed.load()) + wpm, 60)));
    // The signal carries the step and not the resulting speed; it goes out even if the stored
    // speed was already at its limit.
    m_queue.postEvent(&RpxTrxState::cwMakrosSpeedUpChanged, wpm);
}

void RpxTrxState::setCwMakrosSpeedDown(uint wpm)
{
    if (wpm == 0)
        return;
    DeliveringLock lock(m_queue);
    const uint speed = m_cwSpeed.load();
    // Tested before subtracting, as uint would wrap below zero: 20 less 5 is 15, while 20 less 30
    // gives the minimum of 1.
    m_cwSpeed.store(speed > wpm ? qMin(speed - wpm, 60u) : 1u);
    m_queue.postEvent(&RpxTrxState::cwMakrosSpeedDownChanged, wpm);
}

void RpxTrxState::setCwMakrosDelay(uint value)
{
    // Kept within 10 to 1000, so 5 is stored and announced as 10.
    setMember(m_cwDelay, qBound(10u, value, 1000u), &RpxTrxState::cwMakrosDelayChanged);
}

void RpxTrxState::setRitEnable(uint trx, bool state) { setFlag("rit_enable", trx, state, &RpxTrxState::ritEnableChanged); }
void RpxTrxState::setXitEnable(uint trx, bool state) { setFlag("xit_enable", trx, state, &RpxTrxState::xitEnableChanged); }
void RpxTrxState::setSplitEnable(uint trx, bool state) { setFlag("split_enable", trx, state, &RpxTrxState::splitEnableChanged); }
bool RpxTrxState::ritEnable(uint trx) const { return flag("rit_enable", trx); }
bool RpxTrxState::xitEnable(uint trx) const { return flag("xit_enable", trx); }
bool RpxTrxState::splitEnable(uint trx) const { return flag("split_enable", trx); }

void RpxTrxState::setRitOffset(uint trx, int value) { setNumber("rit_offset", trx, value, 0, &RpxTrxState::ritOffsetChanged); }

// Clamped before the comparison; the signal carries the stored offset.
void RpxTrxState::setXitOffset(uint trx, int value)
{
    setNumber("xit_offset", trx, qBound(-50000, value, 50000), 0, &RpxTrxState::xitOffsetChanged);
}

int RpxTrxState::ritOffset(uint trx) const { return number("rit_offset", trx, 0); }
int RpxTrxState::xitOffset(uint trx) const { return number("xit_offset", trx, 0); }

void RpxTrxState::setChannelEnable(uint trx, uint channel, bool state)
{
    // channelEnable reports channel 0 of an existing transceiver as on regardless of the map, so
    // there is nothing to switch.
    if (channel == 0 || channel >= channelCount())
        return;
    DeliveringLock lock(m_queue);
    if (trx < trxCount() && changeStored(key("rx_channel", trx, channel), state, false))
        m_queue.post(Key::value(&RpxTrxState::channelEnableChanged, trx, channel), &RpxTrxState::channelEnableChanged, trx, channel, state);
}

bool RpxTrxState::channelEnable(uint trx, uint channel) const
{
    if (trx >= trxCount() || channel >= channelCount())
        return false;
    return channel == 0 || stored(key("rx_channel", trx, channel)).toBool(false);
}

// Both edges are compared and stored under one lock, so rxFilter never returns half of a change.
// The edges are stored as given; RpxCommandRxFilter orders them beforehand.
void RpxTrxState::setRxFilter(uint trx, int low, int high)
{
    DeliveringLock lock(m_queue);
    if (trx >= trxCount())
        return;
    const QString lowKey = key("rx_filter_l", trx);
    const QString highKey = key("rx_filter_h", trx);
    if (m_values.value(lowKey).toInt(0) == low && m_values.value(highKey).toInt(0) == high)
        return;
    m_values.insert(lowKey, low);
    m_values.insert(highKey, high);
    m_queue.post(Key::value(&RpxTrxState::rxFilterChanged, trx), &RpxTrxState::rxFilterChanged, trx, low, high);
}

// On false, low and high are left as they were, so a caller has to initialise them.
bool RpxTrxState::rxFilter(uint trx, int& low, int& high) const
{
    DeliveringLock lock(m_queue);
    if (trx >= trxCount())
        return false;
    low = m_values.value(key("rx_filter_l", trx)).toInt(0);
    high = m_values.value(key("rx_filter_h", trx)).toInt(0);
    return true;
}

// Posts no signal: a reader has to call smeter for the level. Non-finite values are dropped and
// the previous one kept.
void RpxTrxState::setSmeter(uint trx, uint channel, float value)
{
    if (!std::isfinite(value))
        return;
    DeliveringLock lock(m_queue);
    // The flat index is tested as well, since the table has a fixed size that the two counts do
    // not by themselves guarantee to respect.
    if (trx < trxCount() && channel < channelCount() && holdOffIndex(trx, channel) < smeterEntries)
        m_smeter[holdOffIndex(trx, channel)] = value;
}

float RpxTrxState::smeter(uint trx, uint channel) const
{
    DeliveringLock lock(m_queue);
    if (trx >= trxCount() || channel >= channelCount() || holdOffIndex(trx, channel) >= smeterEntries)
        return smeterFloor;
    return m_smeter[holdOffIndex(trx, channel)];
}

void RpxTrxState::setTxTransfer(uint trx, bool state)
{
    DeliveringLock lock(m_queue);
    m_queue.postEvent(&RpxTrxState::txTransfer, trx, state);
}

void RpxTrxState::setDevice(QString name)
{
    DeliveringLock lock(m_queue);
    m_deviceName = std::move(name);
}

QString RpxTrxState::deviceName() const
{
    DeliveringLock lock(m_queue);
    return m_deviceName;
}

void RpxTrxState::setAppInFocus()
{
    DeliveringLock lock(m_queue);
    m_queue.postEvent(&RpxTrxState::activateMainWindow);
}
void RpxTrxState::setAppFocus(bool enable) { setMember(m_appFocus, enable, &RpxTrxState::appFocusChanged); }
bool RpxTrxState::appFocus() const { return m_appFocus.load(); }
void RpxTrxState::clearSpot()
{
    DeliveringLock lock(m_queue);
    m_queue.postEvent(&RpxTrxState::clearAllSpots);
}

// Each reading is posted, equal or not, under a reading key rather than a value key.
void RpxTrxState::setTxPower(float watts)
{
    DeliveringLock lock(m_queue);
    m_txPower.store(watts);
    m_queue.post(Key::reading(&RpxTrxState::txPower), &RpxTrxState::txPower, watts);
}

void RpxTrxState::setTxSwr(float value)
{
    DeliveringLock lock(m_queue);
    m_txSwr.store(value);
    m_queue.post(Key::reading(&RpxTrxState::txSwr), &RpxTrxState::txSwr, value);
}

void RpxTrxState::setVolume(int value) { setMember(m_volume, qBound(-60, value, 0), &RpxTrxState::volumeChanged); }

void RpxTrxState::setRxVolume(uint trx, uint channel, int dB)
{
    // The bound is the size of the table and not the transceiver count, so a volume can be set for
    // a transceiver that is not in use yet. Balance works alike.
    if (trx >= rxTableSize || channel >= rxTableSize)
        return;
    const int v = qBound(-60, dB, 0);
    DeliveringLock lock(m_queue);
    // exchange stores the new value and returns the old one, so a single call both updates and
    // detects the change.
    if (m_rxVolume[trx][channel].exchange(v) != v)
        m_queue.post(Key::value(&RpxTrxState::rxVolumeChanged, trx, channel), &RpxTrxState::rxVolumeChanged, trx, channel, v);
}

void RpxTrxState::setRxBalance(uint trx, uint channel, int dB)
{
    if (trx >= rxTableSize || channel >= rxTableSize)
        return;
    const int v = qBound(-40, dB, 40);
    DeliveringLock lock(m_queue);
    if (m_rxBalance[trx][channel].exchange(v) != v)
        m_queue.post(Key::value(&RpxTrxState::rxBalanceChanged, trx, channel), &RpxTrxState::rxBalanceChanged, trx, channel, v);
}

int RpxTrxState::rxVolume(uint trx, uint channel) const
{
    return trx < rxTableSize && channel < rxTableSize ? m_rxVolume[trx][channel].load() : 0;
}

int RpxTrxState::rxBalance(uint trx, uint channel) const
{
    return trx < rxTableSize && channel < rxTableSize ? m_rxBalance[trx][channel].load() : 0;
}

void RpxTrxState::setDrive(int power) { setMember(m_drive, qBound(0, power, 100), &RpxTrxState::driveChanged); }
void RpxTrxState::setTuneDrive(int power) { setMember(m_tuneDrive, qBound(0, power, 100), &RpxTrxState::tuneDriveChanged); }
void RpxTrxState::setMute(bool state) { setMember(m_mute, state, &RpxTrxState::muteChanged); }

// Under the state mutex alone: a second lock beside it would be taken in both orders.
void RpxTrxState::setRxMute(uint trx, bool state) { setFlag("rx_mute", trx, state, &RpxTrxState::rxMuteChanged); }
bool RpxTrxState::rxMute(uint trx) const { return flag("rx_mute", trx); }

// Only velkor_id is checked; the transceiver number is stored as given, so a reader must check it
// before using it as an index.
void RpxTrxState::setVelkorSwitchRx(uint velkor_id, uint trx)
{
    if (velkor_id >= velkorEntries)
        return;
    DeliveringLock lock(m_queue);
    if (m_velkorSwitch[velkor_id].trx == trx)
        return;
    m_velkorSwitch[velkor_id].trx = trx;
    m_queue.post(Key::value(&RpxTrxState::velkorSwitchRxChanged, velkor_id), &RpxTrxState::velkorSwitchRxChanged, velkor_id, trx);
}

// The second parameter, although called trx, is stored as the channel of the entry.
void RpxTrxState::setVelkorSwitchChannel(uint velkor_id, uint trx)
{
    if (velkor_id >= velkorEntries)
        return;
    DeliveringLock lock(m_queue);
    if (m_velkorSwitch[velkor_id].channel == trx)
        return;
    m_velkorSwitch[velkor_id].channel = trx;
    m_queue.post(Key::value(&RpxTrxState::velkorSwitchChannelChanged, velkor_id), &RpxTrxState::velkorSwitchChannelChanged, velkor_id, trx);
}

// An unknown id gives 0, which cannot be told apart from a stored 0.
uint RpxTrxState::velkorSwitchRx(uint velkorId) const
{
    DeliveringLock lock(m_queue);
    return velkorId < velkorEntries ? m_velkorSwitch[velkorId].trx : 0;
}

uint RpxTrxState::velkorSwitchChannel(uint velkorId) const
{
    DeliveringLock lock(m_queue);
    return velkorId < velkorEntries ? m_velkorSwitch[velkorId].channel : 0;
}

void RpxTrxState::setCtcssEnable(uint trx, bool state) { setFlag("ctcss_enable", trx, state, &RpxTrxState::ctcssEnableChanged); }
void RpxTrxState::setCtcssMode(uint trx, int mode) { setNumber("ctcss_mode", trx, qBound(0, mode, 2), 0, &RpxTrxState::ctcssModeChanged); }
void RpxTrxState::setCtcssRxTone(uint trx, int mode) { setNumber("ctcss_rx_tone", trx, qBound(0, mode, 41), 0, &RpxTrxState::ctcssRxToneChanged); }
void RpxTrxState::setCtcssTxTone(uint trx, int mode) { setNumber("ctcss_tx_tone", trx, qBound(0, mode, 41), 0, &RpxTrxState::ctcssTxToneChanged); }
// The stored range starts at 10, yet ctcssLevel reads 0 before the first set, so the first set of
// any level counts as a change.
void RpxTrxState::setCtcssLevel(uint trx, int percent) { setNumber("ctcss_level", trx, qBound(10, percent, 100), 0, &RpxTrxState::ctcssLevelChanged); }
bool RpxTrxState::ctcssEnable(uint trx) const { return flag("ctcss_enable", trx); }
int RpxTrxState::ctcssMode(uint trx) const { return number("ctcss_mode", trx, 0); }
int RpxTrxState::ctcssRxTone(uint trx) const { return number("ctcss_rx_tone", trx, 0); }
int RpxTrxState::ctcssTxTone(uint trx) const { return number("ctcss_tx_tone", trx, 0); }
int RpxTrxState::ctcssLevel(uint trx) const { return number("ctcss_level", trx, 0); }

bool RpxTrxState::appendPendingCwText(uint trx, const QString& text)
{
    DeliveringLock lock(m_queue);
    if (trx >= uint(m_pendingCw.size()))
        return false;
    m_pendingCw[int(trx)].append(text);
    return true;
}

// Swapping empties the entry under the lock, so text is handed out once; text appended afterwards
// starts a new batch.
QString RpxTrxState::takePendingCwText(uint trx)
{
    DeliveringLock lock(m_queue);
    if (trx >= uint(m_pendingCw.size()))
        return QString();
    QString text;
    text.swap(m_pendingCw[int(trx)].text);
    return text;
}

// The pointer serves only as an identity and is never dereferenced here. A client is listed once
// however often it adds text.
void RpxTrxState::addCwClient(const void* client)
{
    DeliveringLock lock(m_queue);
    if (std::find(m_cwClients.begin(), m_cwClients.end(), client) == m_cwClients.end())
        m_cwClients.push_back(client);
}

void RpxTrxState::releaseCwClient(const void* client)
{
    DeliveringLock lock(m_queue);
    const auto gave = std::find(m_cwClients.begin(), m_cwClients.end(), client);
    // A client that gave no text since the last finish is not listed, so its departure cannot stop
    // the keying of others.
    if (gave == m_cwClients.end())
        return;
    m_cwClients.erase(gave);
    // The sender keys one run of joined texts: stopping it drops the departing client's text.
    if (m_cwSender && m_cwSender->currentTrx() >= 0)
        m_queue.postEvent(&RpxTrxState::cwMakrosStop);
}

QList<PendingCwText> RpxTrxState::pendingCwTexts() const
{
    DeliveringLock lock(m_queue);
    return m_pendingCw;
}

// Returns the stored sum, not a fresh one: after setDdsFreq or setIfFreq it stays old until
// emitVfo runs.
double RpxTrxState::vfo(uint trx, uint channel) const
{
    if (trx >= trxCount() || channel > 1)
        return 0.0;
    return stored(key("vfo", trx, channel)).toDouble(0);
}

// Decides whether a requested frequency should be acted on and puts the clamped value in limited,
// which is meaningful only when the result is true.
bool RpxTrxState::acceptVfo(uint trx, uint channel, qlonglong Hz, qint64& limited) const
{
    if (trx >= trxCount() || channel > 1)
        return false;
    const qint64 now = vtr::currentClock().monotonicMs();
    // Times the request against the last change published by emitVfo for this channel. Within
    // vfoHoldOffMs the request is dropped, so a client echoing an older frequency cannot pull the
    // radio back. A negative difference does not hold anything off.
    const qint64 elapsed = now - m_vfoPublished[holdOffIndex(trx, channel)].load();
    if (elapsed >= 0 && elapsed < vfoHoldOffMs)
        return false;
    limited = Hz;
    if (Hz < vfoMin())
        limited = vfoMin();
    else if (Hz > vfoMax())
        limited = vfoMax();
    // Compared after clamping: with a lower limit of 100000, asking for 50000 while the VFO stands
    // at 100000 is no change.
    return truncated(vfo(trx, channel)) != limited;
}

// Tunes a channel to an absolute frequency by choosing DDS and offset together. Channel 0 may move
// the DDS; channel 1 only moves its own offset. The new VFO is stored here, so an emitVfo that
// follows finds the sum unchanged, posts nothing and sets no hold-off, which leaves the client
// free to go on tuning.
void RpxTrxState::setVfo(uint trx, uint channel, qlonglong Hz)
{
    DeliveringLock lock(m_queue);
    qint64 v = 0;
    if (!acceptVfo(trx, channel, Hz, v))
        return;

    const qint64 dds = truncated(ddsFreq(trx));
    const double rate = sampleRate();
    // The offset of channel 0 may reach 80 percent of half the sample rate to each side: at 100000
    // the window is 40000 Hz.
    const qint64 window = truncated(rate * 0.5 * 0.8);

    if (channel == 1) {
        const qint64 offset = truncated(ifFreq(trx, 1));
        if (v - offset - dds == 0)
            return;
        // With the DDS at 7000000, a request for 7012000 sets the offset to 12000. The window is
        // not applied to this channel.
        const qint64 newOffset = v - dds;
        store(key("vfo", trx, 1), double(dds + newOffset));
        setIfFreq(trx, 1, double(newOffset));
        m_queue.post(Key::value(&RpxTrxState::vfoChanged, trx, 1), &RpxTrxState::vfoChanged, trx, 1u, qlonglong(dds + newOffset));
        return;
    }

    const qint64 d = v - dds;
    // Room left inside the window, negative when the target lies outside it. With a window of
    // 40000, a distance of 30000 leaves 10000 and one of 50000 gives -10000.
    const qint64 excess = window - std::llabs(d);
    qint64 newDds = dds;
    qint64 newOffset = 0;
    if (excess >= 0) {
        newOffset = d;
    } else if (excess < truncated(rate * -2.0)) {
        newDds = v;
        newOffset = 0;
    } else if (d <= 0) {
        // Just outside the window the DDS moves by the shortfall and the offset rests on the edge.
        // From 7000000 to 6950000 with a window of 40000, excess is -10000: DDS 6990000, offset
        // -40000. Upwards to 7050000 the branch below gives 7010000 and 40000.
        newDds = dds + excess;
        newOffset = -window;
    } else {
        newDds = dds - excess;
        newOffset = window;
    }
    store(key("vfo", trx, 0), double(newDds + newOffset));
    // A moved DDS shifts the sum of channel 1 as well, but its stored VFO is not touched here;
    // emitVfo(trx, 1) brings it up to date.
    setDdsFreq(trx, double(newDds));
    setIfFreq(trx, 0, double(newOffset));
    m_queue.post(Key::value(&RpxTrxState::vfoChanged, trx, 0), &RpxTrxState::vfoChanged, trx, 0u, qlonglong(newDds + newOffset));
}

// Tunes by moving a single figure: channel 0 keeps its offset and moves the DDS, channel 1 keeps
// the DDS and moves its offset. It neither stores nor announces the VFO, which is left to emitVfo.
// With an offset of 5000, a request for 7100000 puts the DDS at 7095000.
void RpxTrxState::setVfo2(uint trx, uint channel, qlonglong Hz)
{
    DeliveringLock lock(m_queue);
    qint64 v = 0;
    if (!acceptVfo(trx, channel, Hz, v))
        return;
    if (channel == 0)
        setDdsFreq(trx, double(v - truncated(ifFreq(trx, 0))));
    else
        setIfFreq(trx, 1, double(v - truncated(ddsFreq(trx))));
}

// Recomputes the VFO from DDS and offset and publishes it if it differs in whole hertz. Call it
// after either of the two has changed.
void RpxTrxState::emitVfo(uint trx, uint channel)
{
    DeliveringLock lock(m_queue);
    if (trx >= trxCount() || channel > 1)
        return;
    const qint64 v = truncated(ddsFreq(trx)) + truncated(ifFreq(trx, channel));
    const QString k = key("vfo", trx, channel);
    if (truncated(stored(k).toDouble(0)) == v)
        return;
    store(k, double(v));
    m_queue.post(Key::value(&RpxTrxState::vfoChanged, trx, channel), &RpxTrxState::vfoChanged, trx, channel, qlonglong(v));
    // Stamped only when a change was published; this starts the hold-off that acceptVfo checks.
    m_vfoPublished[holdOffIndex(trx, channel)].store(vtr::currentClock().monotonicMs());
}

} // namespace Korvane
