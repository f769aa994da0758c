/*
 * Translates between text commands and the radio's state for spots, footswitch and panel
 * selections. Incoming entries are checked by a parse() method and passed to the spot server or to
 * a setter of the state; entries that fail the check are dropped without a reply. In the other
 * direction, signals of the state are turned into messages through queued connections, so the text
 * is built later from the event loop and not inside the emission.
 */
#include "RpxSpotCommands.h"

#include "RpxTrxState.h"
#include "SpotServer.h"

namespace Korvane {

bool RpxCommandSpot::parse(QStringList& entries)
{
    return consumeEntries(entries, QStringLiteral("spot"), 2, 2, [](const Entry& e) {
        uint frequency = 0;
        uint rgb = 0;
        // Exactly five arguments are required, and both numbers must parse before a spot is built.
        if (e.args.size() != 5 || !toUInt(e.args[2], frequency) || !toUInt(e.args[3], rgb))
            return;
        // The low 24 bits are the colour; a spot is always opaque.
        const QColor colour = QColor::fromRgb(QRgb(rgb & 0xffffffu) | 0xff000000u);
        // The call is stored in upper case, and the delete command upper-cases its own, so "ab1c"
        // removes a spot added as "AB1C".
        SpotServer::instance().add(Spot(e.args[0].toUpper(), e.args[1], frequency, colour, e.args[4]));
    });
}

bool RpxCommandSpotDelete::parse(QStringList& entries)
{
    return consumeEntries(entries, QStringLiteral("spot_delete"), 2, 2,
                          [](const Entry& e) { SpotServer::instance().remove(e.parts[1].toUpper()); });
}

bool RpxCommandSpotClear::parse(QStringList& entries)
{
    // Clearing goes through the state, while adding and deleting address the spot server directly.
    return consumeBare(entries, QStringLiteral("spot_clear"), [this] { state()->clearSpot(); });
}

RpxCommandClickSpot::RpxCommandClickSpot(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
{
    connections << connect(
        state, &RpxTrxState::clickedOnSpot, this,
        [this](const QString& call, qulonglong hz) { emit message(QStringLiteral("clicked_on_spot:%1,%2;").arg(call).arg(hz)); },
        Qt::QueuedConnection);
}

RpxCommandTxTransfer::RpxCommandTxTransfer(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
{
    connections << connect(state, &RpxTrxState::txTransfer, this, &RpxCommandTxTransfer::send, Qt::QueuedConnection);
}

void RpxCommandTxTransfer::send(uint trx, bool state)
{
    // A call with 1 and true sends "tx_footswitch:1,true;".
    emit message(state ? QStringLiteral("tx_footswitch:%1,true;").arg(trx) : QStringLiteral("tx_footswitch:%1,false;").arg(trx));
}

// The member pointers let one class serve several keywords: each subclass supplies its getter,
// setter, change signal and limit. The keyword is kept as a bare pointer, so it must outlive the
// command, as a string literal does.
RpxVelkorSwitchCommand::RpxVelkorSwitchCommand(const char* keyword, Get get, Set set, Changed changed, Limit limit,
                                               RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxThrottledCommand(parser, state, parent)
    , m_keyword(keyword)
    , m_get(get)
    , m_set(set)
    , m_limit(limit)
{
    connections << connect(state, changed, this, [this](uint panel, uint value) { sendStatus(int(panel), value); },
                           Qt::QueuedConnection);
}

bool RpxVelkorSwitchCommand::parse(QStringList& entries)
{
    return consumeEntries(entries, QLatin1String(m_keyword), 1, 2, [this](const Entry& e) {
        int panel = 0;
        // One argument asks for a panel's value and two set it; without a panel number there is
        // nothing to answer.
        if (e.args.isEmpty() || e.args.size() > 2 || !toInt(e.args[0], panel))
            return;
        if (e.args.size() == 1) {
            // The table answers 0 for panels it does not hold.
            sendStatus(panel, (state()->*m_get)(uint(panel)));
            return;
        }
        int value = 0;
        // The limit is asked for at each set and is exclusive: with two receivers, 0 and 1 pass
        // and 2 is dropped. The sign is tested before the value is cast to unsigned.
        if (!toInt(e.args[1], value) || value < 0 || uint(value) >= (state()->*m_limit)())
            return;
        // The state stores and tells every client only a change, under its lock.
        (state()->*m_set)(uint(panel), uint(value));
    });
}

void RpxVelkorSwitchCommand::sendStatus(int panel, uint value)
{
    emit message(QStringLiteral("%1:%2,%3;").arg(QLatin1String(m_keyword)).arg(panel).arg(value));
}

void RpxVelkorSwitchCommand::announce()
{
    // Announces panel 0 alone; the value of another panel is sent when it is asked for or changes.
    sendStatus(0, (state()->*m_get)(0));
}

// Values are receivers here, so the transceiver count is the limit.
RpxCommandVelkorSwitchRx::RpxCommandVelkorSwitchRx(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent)
    : RpxVelkorSwitchCommand("velkor_switch_rx", &RpxTrxState::velkorSwitchRx, &RpxTrxState::setVelkorSwitchRx,
                             &RpxTrxState::velkorSwitchRxChanged, &RpxTrxState::trxCount, parser, state, parent)
{
}

// The same handling with the channel count as the limit.
RpxCommandVelkorSwitchChannel::RpxCommandVelkorSwitchChannel(RpxParserAbstract* parser, RpxTrxState* state,
                                                             QObject* parent)
    : RpxVelkorSwitchCommand("velkor_switch_channel", &RpxTrxState::velkorSwitchChannel,
                             &RpxTrxState::setVelkorSwitchChannel, &RpxTrxState::velkorSwitchChannelChanged,
                             &RpxTrxState::channelCount, parser, state, parent)
{
}

} // namespace Korvane
