/*
 * Handles level and switch entries in three shapes: one value for the whole radio, one per
 * transceiver, and one per transceiver and channel. Each shape has a base class whose parse()
 * tells queries from sets and puts accepted values into a throttle as an int; flags travel as 1 or
 * 0. The derived classes supply the keyword and small functions or getters that read, convert and
 * report the value. The unindexed shape applies the value to the state directly, while the other
 * two hand it to pass() with its indices.
 */
#include "RpxLevelCommands.h"

#include "RpxTrxState.h"

namespace Korvane {

namespace {

// Checks only that the text is a number; no range is applied at this point.
bool integerRule(const QString& text, int& value)
{
    return RpxParserCommandAbsract::toInt(text, value);
}

// Safe for a negative index: -1 is "all" to the walks below.
int allOr(int index)
{
    // Folds every negative index into one, so -7 also means all.
    return index < 0 ? -1 : index;
}

} // namespace

// Unindexed shape -----------------------------------------------------------------------------------

RpxLevelCommand::RpxLevelCommand(const char* keyword, Rule rule, Apply apply, Status status,
                                 RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
    , m_keyword(keyword)
    , m_rule(rule)
    , m_status(status)
{
    // The value is applied at the tick, in this thread: the state keeps these as atomics.
    makeThrottle(0, 0, setPeriod, [state, apply](uint, uint, const QVariant& value) { apply(*state, value.toInt()); });
}

// The constructor has already made the throttle for key 0, so a set can use it without a null
// check. A text the rule refuses leaves that throttle untouched and gets no reply.
bool RpxLevelCommand::parse(QStringList& entries)
{
    return consumeEntries(entries, QLatin1String(m_keyword), 1, 2, [this](const Entry& e) {
        // The keyword without a value is a query.
        if (e.parts.size() == 1) {
            announce();
            return;
        }
        int value = 0;
        if (m_rule(e.parts[1], value))
            throttle(0)->setValue(value);
    });
}

void RpxLevelCommand::announce()
{
    // Keyword and value are filled in by one arg() call, so a percent sign in the value would not
    // be taken for a placeholder.
    emit message(QStringLiteral("%1:%2;").arg(QLatin1String(m_keyword), m_status(*state())));
}

// The lambdas here capture nothing, which lets them convert to the plain function types the base
// stores.
RpxCommandVolume::RpxCommandVolume(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxLevelCommand(
        "volume", &integerRule, [](RpxTrxState& s, int v) { s.setVolume(v); },
        [](const RpxTrxState& s) { return QString::number(s.volume()); }, parser, state, parent)
{
}

RpxCommandDrive::RpxCommandDrive(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxLevelCommand(
        "drive", &integerRule, [](RpxTrxState& s, int v) { s.setDrive(v); },
        [](const RpxTrxState& s) { return QString::number(s.drive()); }, parser, state, parent)
{
    follow(&RpxTrxState::driveChanged);
}

RpxCommandTuneDrive::RpxCommandTuneDrive(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxLevelCommand(
        "tune_drive", &integerRule, [](RpxTrxState& s, int v) { s.setTuneDrive(v); },
        [](const RpxTrxState& s) { return QString::number(s.tuneDrive()); }, parser, state, parent)
{
    follow(&RpxTrxState::tuneDriveChanged);
}

// The rule never refuses a text, so "mute:abc" is a valid set that unmutes. The comparison is
// case-sensitive, which makes "TRUE" unmute too.
RpxCommandMute::RpxCommandMute(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxLevelCommand(
        "mute",
        // "true" mutes, any other text unmutes.
        [](const QString& text, int& v) {
            v = text == QLatin1String("true") ? 1 : 0;
            return true;
        },
        [](RpxTrxState& s, int v) { s.setMute(v != 0); },
        [](const RpxTrxState& s) { return s.mute() ? QStringLiteral("true") : QStringLiteral("false"); }, parser,
        state, parent)
{
    follow(&RpxTrxState::muteChanged);
}

// Per-transceiver shape -----------------------------------------------------------------------------

RpxTrxValueCommand::RpxTrxValueCommand(const char* keyword, int fieldLimit, Rule rule, Status status,
                                       RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
    , m_keyword(keyword)
    , m_fieldLimit(fieldLimit)
    , m_rule(rule)
    , m_status(status)
{
}

// With exactly two arguments the entry is a set, as in "rx_mute:1,true"; with any other count it
// is a query for the transceiver named first.
bool RpxTrxValueCommand::parse(QStringList& entries)
{
    return consumeEntries(entries, QLatin1String(m_keyword), 1, m_fieldLimit, [this](const Entry& e) {
        // The keyword alone leaves itself as the only argument: no number, nothing happens.
        uint trx = 0;
        if (e.args.isEmpty() || !toUInt(e.args[0], trx))
            return;
        if (e.args.size() != 2) {
            // The clamp keeps a large unsigned index from turning negative: 4000000000 becomes
            // 2147483647, a single index, where a plain cast would give a negative number that
            // currentStatus() reads as all.
            currentStatus(int(qMin<uint>(trx, INT_MAX)));
            return;
        }
        int value = 0;
        // The index is checked before the rule runs, and value is used only if the rule accepted
        // the text.
        if (!validTrx(trx) || !m_rule(e.args[1], value))
            return;
        // The transmit state is not looked at in this shape, so a set is also taken while the
        // transceiver transmits.
        throttleFor(trx, 0, [this](uint t, uint, const QVariant& v) { pass(t, v.toInt()); })->setValue(value);
    });
}

void RpxTrxValueCommand::currentStatus(int trx)
{
    eachTrx(allOr(trx), [&](uint t) {
        emit message(QStringLiteral("%1:%2,%3;").arg(QLatin1String(m_keyword)).arg(t).arg(m_status(*state(), t)));
    });
}

// Unlike the rule of the mute command, this one refuses a text that toFlag() does not know and
// then leaves value unchanged.
bool RpxTrxValueCommand::flagRule(const QString& text, int& value)
{
    bool on = false;
    if (!toFlag(text, on))
        return false;
    value = on ? 1 : 0;
    return true;
}

RpxCommandRxMute::RpxCommandRxMute(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxTrxValueCommand(
        "rx_mute", 3, &flagRule, [](const RpxTrxState& s, uint t) { return flagWord(s.rxMute(t)); }, parser,
        state, parent)
{
    // The command registers itself with the parser, so its creator must not add it a second time.
    parser->addCommand(this);
    follow(&RpxTrxState::rxMuteChanged);
    // The state is the context object, so the lambda runs in the state's thread; it turns the int
    // back into a flag.
    connections << connect(this, &RpxCommandRxMute::valueChanged, state,
                           [state](uint t, int v) { state->setRxMute(t, v != 0); });
}

// Per-channel shape ---------------------------------------------------------------------------------

RpxChannelValueCommand::RpxChannelValueCommand(const char* keyword, Read read, RpxParserAbstract* parser,
                                               RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
    , m_keyword(keyword)
    , m_read(read)
{
}

// As an example, "rx_volume:0,1" asks for channel 1 of transceiver 0, and "rx_volume:0,1,-10" sets
// it to -10.
bool RpxChannelValueCommand::parse(QStringList& entries)
{
    return consumeEntries(entries, QLatin1String(m_keyword), 1, 4, [this](const Entry& e) {
        int trx = 0;
        int channel = 0;
        // Both indices must be readable even for a query; -1 is accepted there and means all.
        if ((e.args.size() != 2 && e.args.size() != 3) || !toInt(e.args[0], trx) || !toInt(e.args[1], channel))
            return;
        if (e.args.size() == 2) {
            currentStatus(trx, channel);
            return;
        }
        int value = 0;
        // Only a set needs existing indices, because they become the throttle key after the casts
        // to uint.
        if (!validTrx(trx) || !validChannel(channel) || !toInt(e.args[2], value))
            return;
        // A pair that already has a throttle skips the transmit check below, so its value can
        // still change during transmission.
        if (ValueTimeout* held = throttle(uint(trx), uint(channel))) {
            held->setValue(value);
            return;
        }
        // A pair this client never set is not changed while its transceiver transmits: the
        // client hears the value it keeps.
        if (state()->trx(uint(trx))) {
            currentStatus(trx, channel);
            return;
        }
        // Reached only for the first accepted set of a pair; the new throttle gets that value at
        // once and is found by the lookup above from then on.
        makeThrottle(uint(trx), uint(channel), setPeriod,
                     [this](uint t, uint c, const QVariant& v) { pass(t, c, v.toInt()); })
            ->setValue(value);
    });
}

QString RpxChannelValueCommand::statusText(int trx, int channel) const
{
    // The getter is called through a member pointer, so the indices must be valid here;
    // currentStatus() takes them from the walks.
    return QStringLiteral("%1:%2,%3,%4;")
        .arg(QLatin1String(m_keyword))
        .arg(trx)
        .arg(channel)
        .arg((state()->*m_read)(uint(trx), uint(channel)));
}

void RpxChannelValueCommand::currentStatus(int trx, int channel)
{
    // Two negative indices report every pair, while a negative channel alone reports all channels
    // of one transceiver.
    eachTrx(allOr(trx), [&](uint t) {
        eachChannel(allOr(channel), [&](uint c) { emit message(statusText(int(t), int(c))); });
    });
}

RpxCommandRxVolume::RpxCommandRxVolume(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxChannelValueCommand("rx_volume", &RpxTrxState::rxVolume, parser, state, parent)
{
}

RpxCommandRxBalance::RpxCommandRxBalance(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxChannelValueCommand("rx_balance", &RpxTrxState::rxBalance, parser, state, parent)
{
    parser->addCommand(this);
    // Queued, so the text is written later in this command's thread, whichever thread changed the
    // balance. The value is read at that time: after two quick changes both messages may carry the
    // second value.
    connections << connect(
        state, &RpxTrxState::rxBalanceChanged, this,
        [this](uint t, uint c) { currentStatus(int(t), int(c)); }, Qt::QueuedConnection);
    // Kept in the same list as the connection above, so that both handles can be cut together.
    connections << connect(this, &RpxCommandRxBalance::balanceChanged, state, &RpxTrxState::setRxBalance);
}

} // namespace Korvane
