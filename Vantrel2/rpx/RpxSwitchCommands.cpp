/*
 * Turns the text commands for the receiver and transmitter switches, the receive channels and the
 * receive filter into signals, and the stored state back into text. In each parse the transceiver
 * number comes first; an entry that stops at its indexes is a query answered through
 * currentStatus, and one more value (two for the filter) makes it a set. A set is checked against
 * the present counts, then emitted at once or handed to a throttle that emits it at a tick. None
 * of these classes writes the state itself: the signal asks its receiver to. Replies read the
 * state when they are built, not the value requested.
 */
#include "RpxSwitchCommands.h"

#include "RpxTrxState.h"

#include <QPointF>
#include <QTimer>

namespace Korvane {

// rx_enable, tx_enable ---------------------------------------------------------------------------

RpxCommandEnable::RpxCommandEnable(const char* keyword, bool (RpxTrxState::*read)(uint) const,
                                   RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
    , m_keyword(keyword)
    , m_read(read)
{
}

// Malformed entries, unknown flag words and sets for a transceiver that does not exist are dropped
// without a reply. A query is "rx_enable:0;" and a set "rx_enable:0,true;".
bool RpxCommandEnable::parse(QStringList& entries)
{
    return consumeEntries(entries, QLatin1String(m_keyword), 1, 2, [this](const Entry& e) {
        uint trx = 0;
        if (e.args.isEmpty() || e.args.size() > 2 || !toUInt(e.args[0], trx))
            return;
        if (e.args.size() == 1) {
            // The clamp keeps a huge number from turning into -1, which currentStatus takes as
            // every transceiver. 4294967295 cast straight to int would be -1; clamped it is
            // INT_MAX, which eachTrx finds out of range, so nothing is sent.
            currentStatus(int(qMin<uint>(trx, INT_MAX)));
            return;
        }
        bool on = false;
        // validTrx comes first, so set only sees a transceiver within the current count. The
        // virtual call emits the signal of the derived class directly from the parser's call.
        if (validTrx(trx) && toFlag(e.args[1], on))
            set(trx, on);
    });
}

// The unnamed flag is ignored and the value read from the state, so a caller that passes an
// outdated flag still gets the current one sent. With -1 there is one message for each
// transceiver.
void RpxCommandEnable::currentStatus(int trx, bool)
{
    eachTrx(trx, [&](uint t) { emit message(flagText(m_keyword, t, (state()->*m_read)(t))); });
}

RpxCommandRxEnable::RpxCommandRxEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxCommandEnable("rx_enable", &RpxTrxState::rxEnable, parser, state, parent)
{
}

RpxCommandTxEnable::RpxCommandTxEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxCommandEnable("tx_enable", &RpxTrxState::txEnable, parser, state, parent)
{
}

// rit_enable, xit_enable, split_enable -------------------------------------------------------------

RpxCommandFlag::RpxCommandFlag(const char* keyword, bool (RpxTrxState::*read)(uint) const, RpxParserAbstract* parser,
                               RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
    , m_keyword(keyword)
    , m_read(read)
{
}

// Reads entries as RpxCommandEnable does, but a set goes through a throttle of its transceiver, so
// the signal comes at a tick and not from within parse.
bool RpxCommandFlag::parse(QStringList& entries)
{
    return consumeEntries(entries, QLatin1String(m_keyword), 1, 3, [this](const Entry& e) {
        uint trx = 0;
        if (e.args.isEmpty() || e.args.size() > 2 || !toUInt(e.args[0], trx))
            return;
        if (e.args.size() == 1) {
            currentStatus(int(qMin<uint>(trx, INT_MAX)));
            return;
        }
        bool on = false;
        if (!validTrx(trx) || !toFlag(e.args[1], on))
            return;
        // The lambda is kept only when this call makes the throttle; later calls reuse the first
        // one. It must therefore capture nothing that belongs to a single entry: the index and
        // value come in as arguments. Checking validTrx before this line also keeps throttles from
        // being made for numbers that name no transceiver.
        throttleFor(trx, 0, [this](uint t, uint, const QVariant& v) { emit valueChanged(t, v.toBool()); })
            ->setValue(QVariant(on));
    });
}

void RpxCommandFlag::currentStatus(int trx)
{
    eachTrx(trx, [&](uint t) { emit message(flagText(m_keyword, t, (state()->*m_read)(t))); });
}

RpxCommandRitEnable::RpxCommandRitEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxCommandFlag("rit_enable", &RpxTrxState::ritEnable, parser, state, parent)
{
}

RpxCommandXitEnable::RpxCommandXitEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxCommandFlag("xit_enable", &RpxTrxState::xitEnable, parser, state, parent)
{
}

RpxCommandSplitEnable::RpxCommandSplitEnable(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxCommandFlag("split_enable", &RpxTrxState::splitEnable, parser, state, parent)
{
}

// rx_channel_enable ----------------------------------------------------------------------------------

bool RpxCommandRxChannel::parse(QStringList& entries)
{
    // One argument asks for all channels of a transceiver, two ask for a single channel, three set
    // it. "rx_channel_enable:0;" thus answers once per channel, and "rx_channel_enable:0,1;" once.
    return consumeEntries(entries, QStringLiteral("rx_channel_enable"), 1, 2, [this](const Entry& e) {
        uint trx = 0;
        uint channel = 0;
        if (e.args.isEmpty() || e.args.size() > 3 || !toUInt(e.args[0], trx))
            return;
        // Both indexes are clamped for the same reason as in RpxCommandEnable::parse: a cast
        // result of -1 would widen the query to all.
        const int t = int(qMin<uint>(trx, INT_MAX));
        if (e.args.size() == 1) {
            currentStatus(t, -1);
            return;
        }
        if (!toUInt(e.args[1], channel))
            return;
        const int c = int(qMin<uint>(channel, INT_MAX));
        if (e.args.size() == 2) {
            currentStatus(t, c);
            return;
        }
        bool on = false;
        if (!validTrx(trx) || !validChannel(channel) || !toFlag(e.args[2], on))
            return;
        // The key is the pair of transceiver and channel, so sets of two channels of one
        // transceiver wait in separate throttles.
        throttleFor(trx, channel, [this](uint a, uint b, const QVariant& v) { emit valueChanged(a, b, v.toBool()); })
            ->setValue(QVariant(on));
    });
}

QString RpxCommandRxChannel::statusText(uint trx, uint channel) const
{
    return flagText("rx_channel_enable", trx, channel, state()->channelEnable(trx, channel));
}

void RpxCommandRxChannel::currentStatus(int trx, int channel)
{
    // Unsigned queries: a transceiver or channel is never "all" here unless the burst asks.
    eachTrx(trx, [&](uint t) { eachChannel(channel, [&](uint c) { emit message(statusText(t, c)); }); });
}

// rx_filter_band -----------------------------------------------------------------------------------------

bool RpxCommandRxFilter::parse(QStringList& entries)
{
    return consumeEntries(entries, QStringLiteral("rx_filter_band"), 1, 2, [this](const Entry& e) {
        uint trx = 0;
        if (e.args.isEmpty() || !toUInt(e.args[0], trx))
            return;
        if (e.args.size() == 1) {
            currentStatus(int(qMin<uint>(trx, INT_MAX)));
            return;
        }
        int low = 0;
        int high = 0;
        // Two arguments are neither query nor set and are dropped here, as are edges that are not
        // whole numbers.
        if (e.args.size() != 3 || !toInt(e.args[1], low) || !toInt(e.args[2], high) || !validTrx(trx))
            return;
        // The edges may come in either order: 2800,300 is taken as 300 to 2800.
        if (low > high)
            std::swap(low, high);
        // Both edges travel as one QPointF, so a tick can never pair the low edge of one request
        // with the high edge of another. A double holds every int exactly, so the casts back lose
        // nothing.
        throttleFor(trx, 0, [this](uint t, uint, const QVariant& v) {
            const QPointF band = v.toPointF();
            emit valueChanged(t, int(band.x()), int(band.y()));
        })->setValue(QPointF(low, high));
    });
}

QString RpxCommandRxFilter::statusText(int trx) const
{
    // rxFilter leaves its outputs alone for an unknown transceiver, so the zeros are what the text
    // then shows. The range must be checked by the caller, as eachTrx does.
    int low = 0;
    int high = 0;
    state()->rxFilter(uint(trx), low, high);
    return QStringLiteral("rx_filter_band:%1,%2,%3;").arg(trx).arg(low).arg(high);
}

void RpxCommandRxFilter::currentStatus(int trx)
{
    eachTrx(trx, [&](uint t) { emit message(statusText(int(t))); });
}

// The filter is read when the timer fires, so several calls within the delay each send the edges
// valid at that moment.
void RpxCommandRxFilter::notifyLater(uint trx)
{
    // The timer's context is the command: a notification due after the client left never runs.
    QTimer::singleShot(notifyDelayMs, this, [this, trx] { currentStatus(int(trx)); });
}

} // namespace Korvane
