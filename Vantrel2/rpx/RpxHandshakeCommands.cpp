/*
 * Writes the greeting and status texts from the shared state and handles the few entries a client
 * may send among them. The values are read from the state when announce() runs, so a text tells
 * the state at that moment and not at the time of the change that led to it. start and stop only
 * emit a signal when their entry arrives; their announce() reports what the state then says.
 */
#include "RpxHandshakeCommands.h"

#include "RpxTrxState.h"

namespace Korvane {

namespace {

// For example, "receive_only" with true gives "receive_only:true;".
QString flagText(const char* keyword, bool state)
{
    return QStringLiteral("%1:%2;").arg(QLatin1String(keyword),
                                        state ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace

void RpxCommandProtocol::announce()
{
    emit message(QStringLiteral("protocol:vtr,1.4;"));
}

void RpxCommandDevice::announce()
{
    emit message(QStringLiteral("device:%1;").arg(state()->deviceName()));
}

// An entry without exactly two readable numbers, or with an index out of range, gets no answer.
bool RpxCommandRxSmeter::parse(QStringList& entries)
{
    return consumeEntries(entries, QStringLiteral("rx_smeter"), 1, 2, [this](const Entry& entry) {
        if (entry.args.size() != 2)
            return;
        uint trx = 0;
        int channel = 0;
        if (!toUInt(entry.args[0], trx) || !toInt(entry.args[1], channel))
            return;
        // Only indices the state's S-meter table holds are answered.
        if (trx >= state()->trxCount() || channel < 0 || uint(channel) >= state()->channelCount())
            return;
        // The level is sent as a whole number, any fraction being cut toward zero.
        const int level = int(state()->smeter(trx, uint(channel)));
        emit message(QStringLiteral("rx_smeter:%1,%2,%3;").arg(trx).arg(uint(channel)).arg(level));
    });
}

void RpxCommandReceiveOnly::announce()
{
    emit message(flagText("receive_only", state()->receiveOnly()));
}

void RpxCommandTrxCount::announce()
{
    emit message(QStringLiteral("trx_count:%1;").arg(state()->trxCount()));
}

void RpxCommandChannelCount::announce()
{
    emit message(QStringLiteral("channels_count:%1;").arg(state()->channelCount()));
}

void RpxCommandVfoLimits::announce()
{
    emit message(QStringLiteral("vfo_limits:%1,%2;").arg(state()->vfoMin()).arg(state()->vfoMax()));
}

RpxCommandIfLimits::~RpxCommandIfLimits()
{
    // Disconnecting a handle that was never assigned does nothing, so this also holds when no
    // connection was made.
    disconnect(rateConnection);
}

void RpxCommandIfLimits::announce()
{
    // The limits lie half the sample rate either side of zero: 192000 gives -96000 and 96000. An
    // odd rate loses its half, so 48001 gives -24000 and 24000.
    const double rate = state()->sampleRate();
    emit message(QStringLiteral("if_limits:%1,%2;").arg(int(-rate * 0.5)).arg(int(rate * 0.5)));
}

void RpxCommandModulationsList::announce()
{
    emit message(QStringLiteral("modulations_list:%1;").arg(RpxTrxState::modulationNames().join(QLatin1Char(','))));
}

RpxCommandStart::~RpxCommandStart()
{
    disconnect(announceConnection);
    disconnect(setConnection);
}

bool RpxCommandStart::parse(QStringList& entries)
{
    // The state is not changed here; that is left to whatever startChanged() is connected to.
    return consumeBare(entries, QStringLiteral("start"), [this] { emit startChanged(); });
}

void RpxCommandStart::announce()
{
    // Speaks only while running. The stop command tests the opposite, so for a given state just
    // one of the two is sent.
    if (state()->isStart())
        emit message(QStringLiteral("start;"));
}

RpxCommandStop::~RpxCommandStop()
{
    disconnect(announceConnection);
    disconnect(setConnection);
}

bool RpxCommandStop::parse(QStringList& entries)
{
    return consumeBare(entries, QStringLiteral("stop"), [this] { emit stopChanged(); });
}

void RpxCommandStop::announce()
{
    if (!state()->isStart())
        emit message(QStringLiteral("stop;"));
}

void RpxCommandReady::announce()
{
    emit message(QStringLiteral("ready;"));
}

void RpxCommandAppFocus::announce()
{
    emit message(flagText("app_focus", state()->appFocus()));
}

bool RpxCommandSetInFocus::parse(QStringList& entries)
{
    // Emits the signal on the state object rather than on this command, so its receivers need not
    // know the command.
    return consumeBare(entries, QStringLiteral("set_in_focus"), [this] { emit state()->activateMainWindow(); });
}

void RpxCommandTxPower::announce()
{
    // sender() is null when the slot is called directly and not through a signal, which is what
    // keeps this report out of the burst. The value gets one decimal: 12.34 is sent as 12.3.
    if (sender())
        emit message(QStringLiteral("tx_power:%1;").arg(double(state()->txPowerValue()), 0, 'f', 1));
}

void RpxCommandTxSwr::announce()
{
    // The same test on sender() as for the power report.
    if (sender())
        emit message(QStringLiteral("tx_swr:%1;").arg(double(state()->txSwrValue()), 0, 'f', 1));
}

} // namespace Korvane
