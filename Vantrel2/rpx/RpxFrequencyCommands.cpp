/*
 * Turns tuning entries into throttled changes of the shared state and writes the matching status
 * texts. In parse() the number of arguments separates a query, which goes to currentStatus(), from
 * a set, which is checked and then handed to the throttle of its transceiver and channel. When a
 * throttle fires, dds writes the state itself, while the other commands emit a signal carrying the
 * new value. An entry with a wrong argument count or an unreadable number is dropped without a
 * reply.
 */
#include "RpxFrequencyCommands.h"

#include "RpxTrxState.h"

namespace Korvane {

namespace {

// Both ends are excluded: 9007199254740991 passes and 9007199254740992 does not. This keeps the
// later conversion to double in the vfo throttle exact.
bool withinHertzLimit(qint64 hz)
{
    return hz > -RpxCommandVfo::hertzLimit && hz < RpxCommandVfo::hertzLimit;
}

} // namespace

// vfo ------------------------------------------------------------------------------------------

bool RpxCommandVfo::parse(QStringList& entries)
{
    // As an example, "vfo:0,1" asks for channel 1 of transceiver 0, and "vfo:0,1,7030000" sets it
    // to 7030000 Hz.
    return consumeEntries(entries, QStringLiteral("vfo"), 2, 2, [this](const Entry& e) {
        int trx = 0;
        int channel = 0;
        // The indices of a query are not checked here but left to the walks in currentStatus(),
        // where -1 means all.
        if (e.args.size() == 2) {
            if (toInt(e.args[0], trx) && toInt(e.args[1], channel))
                currentStatus(trx, channel);
            return;
        }
        qlonglong hz = 0;
        if (e.args.size() != 3 || !toInt(e.args[0], trx) || !toInt(e.args[1], channel) || !toLongLong(e.args[2], hz))
            return;
        // The indices must be known to be valid before the casts to uint below, since a negative
        // one would turn into a huge key.
        if (!validTrx(trx) || !validChannel(channel) || !withinHertzLimit(hz))
            return;
        // Null until this key has had its first accepted set. From then on the transmit check
        // below is passed over, so later sets reach the throttle even during transmission.
        ValueTimeout* throttle = this->throttle(uint(trx), uint(channel));
        if (!throttle) {
            // The first set of a key is refused while the transceiver transmits.
            if (state()->trx(uint(trx))) {
                // The refused client is told the frequency that stays in force.
                currentStatus(trx, channel);
                return;
            }
            // The throttle carries a 64-bit integer; it becomes a double only when the signal is
            // emitted.
            throttle = makeThrottle(uint(trx), uint(channel), setPeriod, [this](uint t, uint c, const QVariant& v) {
                emit vfoChanged(t, c, double(v.toLongLong()));
            });
        }
        throttle->setValue(QVariant(hz));
    });
}

QString RpxCommandVfo::statusText(uint trx, uint channel) const
{
    // The cast cuts the fraction, so 7030000.7 is reported as 7030000.
    return QStringLiteral("vfo:%1,%2,%3;").arg(trx).arg(channel).arg(qint64(state()->vfo(trx, channel)));
}

void RpxCommandVfo::currentStatus(int trx, int channel)
{
    // Without arguments both indices are -1, which makes announce() report each channel of each
    // transceiver.
    eachTrx(trx, [&](uint t) { eachChannel(channel, [&](uint c) { emit message(statusText(t, c)); }); });
}

// dds ------------------------------------------------------------------------------------------

bool RpxCommandDds::parse(QStringList& entries)
{
    // There is no channel in this entry: one argument is a query and two are a set. The throttle
    // key therefore uses channel 0.
    return consumeEntries(entries, QStringLiteral("dds"), 2, 2, [this](const Entry& e) {
        int trx = 0;
        if (e.args.size() == 1) {
            if (toInt(e.args[0], trx))
                currentStatus(trx);
            return;
        }
        qlonglong hz = 0;
        if (e.args.size() != 2 || !toInt(e.args[0], trx) || !toLongLong(e.args[1], hz) || !validTrx(trx))
            return;
        ValueTimeout* throttle = this->throttle(uint(trx));
        if (!throttle) {
            // Same rule as for vfo: only the first set is refused while transmitting, and it is
            // answered with the current value.
            if (state()->trx(uint(trx))) {
                currentStatus(trx);
                return;
            }
            // Applied here, in the server thread: the state's setter is thread-safe.
            throttle = makeThrottle(uint(trx), 0, setPeriod, [this](uint t, uint, const QVariant& v) {
                state()->setDdsFreq(t, double(v.toLongLong()));
            });
        }
        throttle->setValue(QVariant(hz));
    });
}

void RpxCommandDds::currentStatus(int trx)
{
    eachTrx(trx, [&](uint t) { emit message(QStringLiteral("dds:%1,%2;").arg(t).arg(qint64(state()->ddsFreq(t)))); });
}

// if -------------------------------------------------------------------------------------------

bool RpxCommandIf::parse(QStringList& entries)
{
    // Follows the vfo pattern, with the value passed on through ifChanged().
    return consumeEntries(entries, QStringLiteral("if"), 2, 2, [this](const Entry& e) {
        int trx = 0;
        int channel = 0;
        if (e.args.size() == 2) {
            if (toInt(e.args[0], trx) && toInt(e.args[1], channel))
                currentStatus(trx, channel);
            return;
        }
        qlonglong hz = 0;
        if (e.args.size() != 3 || !toInt(e.args[0], trx) || !toInt(e.args[1], channel) || !toLongLong(e.args[2], hz))
            return;
        if (!validTrx(trx) || !validChannel(channel))
            return;
        ValueTimeout* throttle = this->throttle(uint(trx), uint(channel));
        if (!throttle) {
            // Checked only while the key has no throttle, so a key set earlier can still change
            // during transmission.
            if (state()->trx(uint(trx))) {
                currentStatus(trx, channel);
                return;
            }
            throttle = makeThrottle(uint(trx), uint(channel), setPeriod, [this](uint t, uint c, const QVariant& v) {
                emit ifChanged(t, c, double(v.toLongLong()));
            });
        }
        throttle->setValue(QVariant(hz));
    });
}

QString RpxCommandIf::statusText(int trx, int channel) const
{
    // Whole hertz only: an offset of -1500.5 is written as -1500, because the cast cuts toward
    // zero.
    return QStringLiteral("if:%1,%2,%3;").arg(trx).arg(channel).arg(qint64(state()->ifFreq(uint(trx), uint(channel))));
}

void RpxCommandIf::currentStatus(int trx, int channel)
{
    eachTrx(trx, [&](uint t) { eachChannel(channel, [&](uint c) { emit message(statusText(int(t), int(c))); }); });
}

// rit_offset, xit_offset -------------------------------------------------------------------------

RpxCommandOffset::RpxCommandOffset(const char* keyword, int maxParts, int (RpxTrxState::*read)(uint) const,
                                   RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
    , m_keyword(keyword)
    , m_maxParts(maxParts)
    , m_read(read)
{
}

// Serves both offset keywords; the keyword, the part limit and the state's getter come from the
// constructor. Unlike the commands above, a set is not held back while the transceiver transmits.
bool RpxCommandOffset::parse(QStringList& entries)
{
    return consumeEntries(entries, QLatin1String(m_keyword), 1, m_maxParts, [this](const Entry& e) {
        uint trx = 0;
        if (e.args.size() == 1) {
            // The index is read as unsigned. Without the clamp, 4294967295 would become -1 as an
            // int and ask for all transceivers instead of one.
            if (toUInt(e.args[0], trx))
                currentStatus(int(qMin<uint>(trx, INT_MAX)));
            return;
        }
        int offset = 0;
        if (e.args.size() != 2 || !toUInt(e.args[0], trx) || !toInt(e.args[1], offset) || !validTrx(trx))
            return;
        // The result is used without a null check, so throttleFor() has to return a throttle for
        // the first set of a transceiver too.
        throttleFor(trx, 0, [this](uint t, uint, const QVariant& v) { emit valueChanged(t, v.toInt()); })
            ->setValue(QVariant(offset));
    });
}

void RpxCommandOffset::currentStatus(int trx)
{
    eachTrx(trx, [&](uint t) {
        // m_read points to a const getter of the state, which is how one text routine reports
        // either offset.
        emit message(QStringLiteral("%1:%2,%3;").arg(QLatin1String(m_keyword)).arg(t).arg((state()->*m_read)(t)));
    });
}

// The keyword serves both for matching entries and for writing the status, so the two cannot drift
// apart.
RpxCommandRitOffset::RpxCommandRitOffset(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxCommandOffset("rit_offset", 3, &RpxTrxState::ritOffset, parser, state, parent)
{
}

RpxCommandXitOffset::RpxCommandXitOffset(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxCommandOffset("xit_offset", 2, &RpxTrxState::xitOffset, parser, state, parent)
{
}

} // namespace Korvane
