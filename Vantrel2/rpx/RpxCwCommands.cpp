/*
 * Turns text commands for Morse sending into calls on the state's CwStateMachine and on
 * RpxTrxState, and reports speed and delay back as text. A text to be keyed passes the transceiver
 * checks first, then either joins the sending already running on the same transceiver or switches
 * to transmit, claims the sender and hands the text over. When the sender refuses a first text,
 * the claim and the switch are taken back. Speed and delay values go through a throttle into the
 * state, and the state's change signals bring the new value back to the client as a message.
 */
#include "RpxCwCommands.h"

#include "CwStateMachine.h"
#include "RpxTrxState.h"

#include <spdlog/spdlog.h>

namespace Korvane {

namespace {

// Back to idle after a refused text.
void releaseSender(CwStateMachine& sender)
{
    // As an int, uint(-1) is -1, which the 'busy >= 0' tests below take as idle.
    sender.setCurrentTrx(uint(-1));
}

} // namespace

QString RpxCommandCwMakros::unescape(QString text)
{
    text.replace(QLatin1Char('^'), QLatin1Char(':'));
    text.replace(QLatin1Char('~'), QLatin1Char(','));
    text.replace(QLatin1Char('*'), QLatin1Char(';'));
    return text;
}

bool RpxCommandCwMakros::readyForCw(uint trx) const
{
    const RpxTrxState& s = *state();
    // The index is checked first, so the lookups after it see a valid transceiver only. One that
    // already transmits passes even without txEnable.
    return validTrx(trx) && s.rxEnable(trx) && (s.txEnable(trx) || s.trx(trx)) && s.modulation(trx) == QLatin1String("cw");
}

bool RpxCommandCwMakros::transmitFor(uint trx) const
{
    // True only if this call switched the transceiver on. Callers use it to decide whether to
    // switch back, so a refused text does not end a transmission that was running before.
    return state()->transmittingTrx() < 0 && state()->setTrx(trx, true);
}

bool RpxCommandCwMakros::parse(QStringList& entries)
{
    return consumeEntries(entries, QStringLiteral("cw_macros"), 1, 2, [this](const Entry& e) {
        uint trx = 0;
        if (e.args.size() != 2 || !toUInt(e.args[0], trx))
            return;
        const std::shared_ptr<CwStateMachine>& sender = state()->cwSender();
        // A closed sender takes nothing: neither transmit nor mark it busy.
        if (!sender || !sender->isOpen() || !readyForCw(trx))
            return;
        const QString text = unescape(e.args[1]);
        const int busy = sender->currentTrx();
        if (busy >= 0) {
            // Only the busy transceiver's texts join the running one; others would wait for
            // a later text and key long after they were meant.
            if (uint(busy) != trx) {
                spdlog::info("RPX: CW text for transceiver {} dropped, the sender works for {}", trx, busy);
                return;
            }
            state()->appendPendingCwText(trx, text);
            // A refusal here undoes nothing: the claim and the transmit state belong to the text
            // already running.
            if (sender->send(state()->takePendingCwText(trx)))
                state()->addCwClient(parent());
            return;
        }
        const bool switchedOn = transmitFor(trx);
        sender->setCurrentTrx(trx);
        // On refusal the steps are undone in reverse. Without the release the sender would stay
        // marked busy, and later texts for other transceivers would be dropped.
        if (!sender->send(text)) {
            releaseSender(*sender);
            if (switchedOn)
                state()->setTrx(trx, false);
            return;
        }
        state()->addCwClient(parent());
    });
}

bool RpxCommandCwMessage::parse(QStringList& entries)
{
    return consumeEntries(entries, QStringLiteral("cw_msg"), 1, 2, [this](const Entry& e) {
        const std::shared_ptr<CwStateMachine>& sender = state()->cwSender();
        if (!sender || e.parts.size() != 2)
            return;
        // A single argument is a callsign for the sender and needs no transceiver checks. The
        // four-argument form is transceiver, text, callsign, text; only the two texts are
        // unescaped.
        if (e.args.size() == 1) {
            sender->insertCallsign(e.args[0]);
            return;
        }
        uint trx = 0;
        if (e.args.size() != 4 || !toUInt(e.args[0], trx) || !sender->isOpen() || !readyForCw(trx))
            return;
        const int busy = sender->currentTrx();
        if (busy >= 0) {
            // Unlike a macro, a message for the busy transceiver goes straight to the sender, not
            // through the pending text. One for another transceiver is dropped.
            if (uint(busy) == trx && sender->sendMessage(unescape(e.args[1]), e.args[2], unescape(e.args[3])))
                state()->addCwClient(parent());
            return;
        }
        const bool switchedOn = transmitFor(trx);
        sender->setCurrentTrx(trx);
        if (!sender->sendMessage(unescape(e.args[1]), e.args[2], unescape(e.args[3]))) {
            releaseSender(*sender);
            if (switchedOn)
                state()->setTrx(trx, false);
            return;
        }
        state()->addCwClient(parent());
    });
}

bool RpxCommandCwMakrosStop::parse(QStringList& entries)
{
    // Every entry of the keyword is taken; only the bare one stops.
    return consumeEntries(entries, QStringLiteral("cw_macros_stop"), 1, INT_MAX, [this](const Entry& e) {
        if (e.parts.size() == 1)
            state()->setCwMakrosStop();
    });
}

RpxCommandCwMakrosSpeed::RpxCommandCwMakrosSpeed(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
{
    makeThrottle(0, 0, setPeriod, [state](uint, uint, const QVariant& v) { state->setCwMakrosSpeed(v.toUInt()); });
    // The three signals share one slot, which takes no value but reads the speed when it runs.
    // Being queued, it runs after the setter has returned.
    for (auto signal : {&RpxTrxState::cwMakrosSpeedChanged, &RpxTrxState::cwMakrosSpeedUpChanged,
                        &RpxTrxState::cwMakrosSpeedDownChanged})
        connections << connect(state, signal, this, &RpxCommandCwMakrosSpeed::announce, Qt::QueuedConnection);
}

bool RpxCommandCwMakrosSpeed::parse(QStringList& entries)
{
    return consumeEntries(entries, QStringLiteral("cw_macros_speed"), 1, 2, [this](const Entry& e) {
        uint wpm = 0;
        // The bare keyword is a query, answered at once. A value that is no number is ignored
        // without an answer.
        if (e.parts.size() == 1)
            announce();
        else if (toUInt(e.parts[1], wpm))
            throttle(0)->setValue(wpm);
    });
}

void RpxCommandCwMakrosSpeed::announce()
{
    emit message(QStringLiteral("cw_macros_speed:%1;").arg(state()->cwMakrosSpeed()));
}

RpxCwSpeedStepCommand::RpxCwSpeedStepCommand(const char* keyword, int sign, RpxParserAbstract* parser,
                                             RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
    , m_keyword(keyword)
{
    makeThrottle(0, 0, setPeriod, [state, sign](uint, uint, const QVariant& v) {
        // The speed is read when the throttle delivers the step, not when the command is parsed.
        // Signed arithmetic lets a step down pass below zero before the bound: 3 - 10 = -7 gives
        // 1, and 58 + 5 = 63 gives 60.
        const int wpm = int(state->cwMakrosSpeed()) + sign * v.toInt();
        state->setCwMakrosSpeed(uint(qBound(1, wpm, 60)));
    });
}

bool RpxCwSpeedStepCommand::parse(QStringList& entries)
{
    return consumeEntries(entries, QLatin1String(m_keyword), 1, 2, [this](const Entry& e) {
        int step = 0;
        // The direction comes from the sign given to the constructor, so zero and negative steps
        // are ignored. Capping at 60 loses nothing, as that already spans the range from 1 to 60,
        // and it keeps a huge step from overflowing the sum.
        if (e.parts.size() == 2 && toInt(e.parts[1], step) && step > 0)
            throttle(0)->setValue(qMin(step, 60));
    });
}

RpxCommandCwMakrosSpeedUp::RpxCommandCwMakrosSpeedUp(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxCwSpeedStepCommand("cw_macros_speed_up", 1, parser, state, parent)
{
}

RpxCommandCwMakrosSpeedDown::RpxCommandCwMakrosSpeedDown(RpxParserAbstract* parser, RpxTrxState* state,
                                                         QObject* parent)
    : RpxCwSpeedStepCommand("cw_macros_speed_down", -1, parser, state, parent)
{
}

RpxCommandCwMakrosDelay::RpxCommandCwMakrosDelay(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
{
    makeThrottle(0, 0, setPeriod, [state](uint, uint, const QVariant& v) { state->setCwMakrosDelay(v.toUInt()); });
    connections << connect(state, &RpxTrxState::cwMakrosDelayChanged, this, &RpxCommandCwMakrosDelay::announce,
                           Qt::QueuedConnection);
}

bool RpxCommandCwMakrosDelay::parse(QStringList& entries)
{
    // Setting a delay sends no reply from here; the client hears of it through
    // cwMakrosDelayChanged.
    return consumeEntries(entries, QStringLiteral("cw_macros_delay"), 1, 2, [this](const Entry& e) {
        uint ms = 0;
        if (e.parts.size() == 1)
            announce();
        else if (toUInt(e.parts[1], ms))
            throttle(0)->setValue(ms);
    });
}

void RpxCommandCwMakrosDelay::announce()
{
    emit message(QStringLiteral("cw_macros_delay:%1;").arg(state()->cwMakrosDelay()));
}

void RpxCommandCwCallsignSend::send(const QString& callsign)
{
    // Clients get the callsign in lower case, however it was passed in.
    emit message(QStringLiteral("callsign_send:%1;").arg(callsign.toLower()));
}

} // namespace Korvane
