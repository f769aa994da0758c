/*
 * Gives the value commands their index checks, loops over "all", flag words and throttles. A
 * command looks up or makes a throttle for a key of two numbers and gives it values; the
 * throttle's signal then runs the function given when it was made. The map owns the throttles, and
 * the connections list ends with the command.
 */
#include "RpxThrottledCommand.h"

#include "RpxTrxState.h"

namespace Korvane {

RpxThrottledCommand::~RpxThrottledCommand()
{
    // Connections go first, so nothing wired to the command, throttles included, can call into it
    // while it is being taken apart.
    for (const QMetaObject::Connection& connection : qAsConst(connections))
        disconnect(connection);
    for (auto& entry : m_throttles)
        delete entry.second;
}

// The signed 64-bit parameter holds any uint as well as -1 without wrapping, so one check serves
// both kinds of caller.
bool RpxThrottledCommand::validTrx(qint64 trx) const
{
    return trx >= 0 && trx < qint64(state()->trxCount());
}

bool RpxThrottledCommand::validChannel(qint64 channel) const
{
    return channel >= 0 && channel < qint64(state()->channelCount());
}

void RpxThrottledCommand::eachTrx(qint64 trx, const std::function<void(uint)>& f) const
{
    if (trx == -1) {
        for (uint t = 0, n = state()->trxCount(); t < n; ++t)
            f(t);
    } else if (validTrx(trx)) {
        f(uint(trx));
    }
}

void RpxThrottledCommand::eachChannel(qint64 channel, const std::function<void(uint)>& f) const
{
    if (channel == -1) {
        for (uint c = 0, n = state()->channelCount(); c < n; ++c)
            f(c);
    } else if (validChannel(channel)) {
        f(uint(channel));
    }
}

// Null means no throttle was made for this key yet; RpxCommandModulation uses that to recognise a
// first set.
ValueTimeout* RpxThrottledCommand::throttle(uint id, uint id2) const
{
    const auto it = m_throttles.find({id, id2});
    return it == m_throttles.end() ? nullptr : it->second;
}

// The key must be free: the map slot is simply overwritten, and the destructor deletes only what
// the map still holds.
ValueTimeout* RpxThrottledCommand::makeThrottle(uint id, uint id2, uint period, Apply apply)
{
    auto* throttle = new ValueTimeout;
    throttle->setTimeout(period);
    throttle->id = id;
    throttle->id2 = id2;
    // Being direct, the connection runs apply on the thread that emits the signal, inside that
    // emission.
    connections << connect(throttle, &ValueTimeout::valueChanged3, this,
                           [apply = std::move(apply)](uint a, uint b, const QVariant& value) { apply(a, b, value); },
                           Qt::DirectConnection);
    m_throttles[{id, id2}] = throttle;
    return throttle;
}

// Case matters, so "True" is refused. On false, out keeps its old value.
bool RpxThrottledCommand::toFlag(const QString& word, bool& out)
{
    if (word == QLatin1String("true"))
        out = true;
    else if (word == QLatin1String("false"))
        out = false;
    else
        return false;
    return true;
}

QString RpxThrottledCommand::flagText(const char* keyword, uint trx, bool state)
{
    return QStringLiteral("%1:%2,%3;").arg(QLatin1String(keyword)).arg(trx).arg(state ? QLatin1String("true") : QLatin1String("false"));
}

QString RpxThrottledCommand::flagText(const char* keyword, uint trx, uint channel, bool state)
{
    return QStringLiteral("%1:%2,%3,%4;")
        .arg(QLatin1String(keyword))
        .arg(trx)
        .arg(channel)
        .arg(state ? QLatin1String("true") : QLatin1String("false"));
}

} // namespace Korvane
