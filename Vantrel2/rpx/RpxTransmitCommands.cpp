/*
 * Parses modulation, trx and tune requests and carries the last two out on the state. Modulation
 * passes a set on as a signal, while trx and tune change the state themselves when a throttle
 * ticks. Their constructors make the throttles, register with the parser and connect the state's
 * change signal, so a change is reported whichever client caused it. A request the state does not
 * accept is answered with the actual value instead.
 */
#include "RpxTransmitCommands.h"

#include "RpxTrxState.h"
#include "StreamServers.h"

#include <QPoint>

namespace Korvane {

// modulation -------------------------------------------------------------------------------------

bool RpxCommandModulation::parse(QStringList& entries)
{
    return consumeEntries(entries, QStringLiteral("modulation"), 2, 2, [this](const Entry& e) {
        int trx = 0;
        if (e.args.size() == 1) {
            // The index is parsed as signed, so a query for -1 reports every transceiver.
            if (toInt(e.args[0], trx))
                currentStatus(trx);
            return;
        }
        if (e.args.size() != 2 || !toInt(e.args[0], trx) || !validTrx(trx))
            return;
        const QString mode = e.args[1];
        // The existence of the throttle marks that a set has come before; the first set falls
        // through to makeThrottle below.
        if (ValueTimeout* throttle = this->throttle(uint(trx))) {
            // Every set after a transceiver's first is refused while it transmits.
            if (state()->trx(uint(trx))) {
                // The reply tells the client the mode that stays in force.
                currentStatus(trx);
                return;
            }
            throttle->setValue(mode);
            return;
        }
        makeThrottle(uint(trx), 0, setPeriod, [this](uint t, uint, const QVariant& v) {
            emit valueChanged(t, v.toString());
        })->setValue(mode);
    });
}

void RpxCommandModulation::currentStatus(int trx)
{
    eachTrx(trx, [&](uint t) { emit message(QStringLiteral("modulation:%1,%2;").arg(t).arg(state()->modulation(t))); });
}

// trx, tune ------------------------------------------------------------------------------------------

RpxCommandSwitch::RpxCommandSwitch(const char* keyword, int maxParts, RpxParserAbstract* parser, RpxTrxState* state,
                                   QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
    , m_keyword(keyword)
    , m_maxParts(maxParts)
{
}

// Called from the bodies of the derived constructors, when the derived apply is in place for the
// ticks that will call it.
void RpxCommandSwitch::makeThrottles()
{
    for (uint i = 0; i < throttleCount; ++i) {
        ValueTimeout* throttle = makeThrottle(i, 0, switchPeriod, [this](uint t, uint, const QVariant& v) {
            apply(t, v.toPoint());
        });
        throttle->setValue(QPoint(0, 0));
    }
}

bool RpxCommandSwitch::parse(QStringList& entries)
{
    return consumeEntries(entries, QLatin1String(m_keyword), 1, m_maxParts, [this](const Entry& e) {
        uint trx = 0;
        // The third argument, the source, is accepted only by a command made with three parts:
        // "trx:0,true,mic;" passes, the same shape for tune is dropped.
        if (e.args.isEmpty() || e.args.size() > 3 || (e.args.size() == 3 && m_maxParts < 3) || !toUInt(e.args[0], trx))
            return;
        if (e.args.size() == 1) {
            currentStatus(int(qMin<uint>(trx, INT_MAX)));
            return;
        }
        bool on = false;
        // throttleCount is a limit of its own beside the transceiver count: beyond it throttle()
        // returns null, and the call below would dereference it.
        if (!validTrx(trx) || trx >= throttleCount || !toFlag(e.args[1], on))
            return;
        int source = 0;
        // "mic" gives 1, "vac" 2 and any other word 0, so an unknown source does not reject the
        // request. Switching off ignores the source: the value is then (0, 0).
        if (e.args.size() == 3)
            source = e.args[2] == QLatin1String("mic") ? 1 : e.args[2] == QLatin1String("vac") ? 2 : 0;
        throttle(trx)->setValue(on ? QPoint(1, source) : QPoint(0, 0));
    });
}

void RpxCommandSwitch::currentStatus(int trx, bool)
{
    eachTrx(trx, [&](uint t) { emit message(flagText(m_keyword, t, read(t))); });
}

RpxCommandTrx::RpxCommandTrx(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxCommandSwitch("trx", 3, parser, state, parent)
{
    makeThrottles();
    parser->addCommand(this);
    // The queued call runs from the event loop after the state has changed, and currentStatus then
    // reads the value afresh.
    connections << connect(state, &RpxTrxState::trxChanged, this, &RpxCommandSwitch::currentStatus,
                           Qt::QueuedConnection);
}

// Runs at a tick, possibly well after parse, so the index is checked again. An off request that
// changes nothing counts as not accepted and is answered with the status.
void RpxCommandTrx::apply(uint trx, QPoint value)
{
    if (!validTrx(trx) || state()->receiveOnly())
        return;
    const bool on = value.x() != 0;
    IqServer* iq = IqServer::instance();
    // One step under the state's lock: the check, the stores and the switch. A refused request
    // leaves the device's transmit source and request as they were, unless the transceiver
    // transmits (the source and request then belong to its transmission). Nothing keys a radio
    // that is off.
    const bool accepted = state()->withLock([&](RpxTrxState& s) {
        if (on && !s.isStart())
            return false;
        const bool before = s.trx(trx);
        const int oldSource = iq->txSource();
        const bool oldRequest = iq->txRequest();
        // Both are set before setTrx so that they are in place when the transceiver switches on. A
        // successful switch-off clears them again inside setTrx.
        iq->setTxSource(value.y());
        iq->setTxRequest(!before);
        const bool ok = s.setTrx(trx, on);
        // Restored only if the transceiver is off after the refusal. Asking for on while it
        // already transmits also makes setTrx return false, but then the new source stays.
        if (!ok && !s.trx(trx)) {
            iq->setTxSource(oldSource);
            iq->setTxRequest(oldRequest);
        }
        return ok;
    });
    // Emitted for refused requests too and outside the lock; on is the value asked for, not
    // necessarily the state reached.
    emit trxChanged(trx, on);
    // An accepted change is reported through the state's own signal, so only the other case needs
    // a direct answer.
    if (!accepted)
        currentStatus(int(trx));
}

bool RpxCommandTrx::read(uint trx) const
{
    return state()->trx(trx);
}

RpxCommandTune::RpxCommandTune(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxCommandSwitch("tune", 2, parser, state, parent)
{
    makeThrottles();
    parser->addCommand(this);
    connections << connect(state, &RpxTrxState::tuneChanged, this, &RpxCommandSwitch::currentStatus,
                           Qt::QueuedConnection);
}

void RpxCommandTune::apply(uint trx, QPoint value)
{
    if (!validTrx(trx) || state()->receiveOnly())
        return;
    const bool on = value.x() != 0;
    // Off is passed on even when the radio is stopped; on needs it started. setTune must come
    // last, since it stores the value.
    const bool stored = state()->withLock([&](RpxTrxState& s) { return (!on || s.isStart()) && s.setTune(trx, on); });
    // Told after the set, so a follower sees whether the tune is on.
    emit tuneChanged(trx, on);
    if (!stored)
        currentStatus(int(trx));
}

bool RpxCommandTune::read(uint trx) const
{
    return state()->tune(trx);
}

} // namespace Korvane
