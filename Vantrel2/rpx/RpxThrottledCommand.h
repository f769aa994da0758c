#pragma once

#include "RpxParser.h"
#include "RpxValueTimeout.h"

#include <functional>
#include <map>
#include <utility>

namespace Korvane {

// Base of the commands that read and set a value per transceiver (and channel): index checks,
// the "all" queries, the flag words and the set throttles. A throttle is made on the first set
// of its key and lives as long as the command.
class RpxThrottledCommand : public RpxParserCommandAbsract
{
    Q_OBJECT

public:
    using RpxParserCommandAbsract::RpxParserCommandAbsract;
    ~RpxThrottledCommand() override;

    // Connections that end with the command (the client object's wiring of it goes here too).
    QList<QMetaObject::Connection> connections;

    // The period of the set throttles, ms.
    static constexpr uint setPeriod = 100;

protected:
    using Apply = std::function<void(uint id, uint id2, const QVariant& value)>;

    bool validTrx(qint64 trx) const;
    bool validChannel(qint64 channel) const;
    // f for the transceiver named, or for every one when it is -1; nothing for others.
    void eachTrx(qint64 trx, const std::function<void(uint)>& f) const;
    void eachChannel(qint64 channel, const std::function<void(uint)>& f) const;

    ValueTimeout* throttle(uint id, uint id2 = 0) const;
    // Makes the throttle of a key; 'apply' runs at a tick with a value pending.
    ValueTimeout* makeThrottle(uint id, uint id2, uint period, Apply apply);
    ValueTimeout* throttleFor(uint id, uint id2, Apply apply) { return throttle(id, id2) ? throttle(id, id2) : makeThrottle(id, id2, setPeriod, std::move(apply)); }

    // "true" or "false", exactly.
    static bool toFlag(const QString& word, bool& out);
    static QString flagText(const char* keyword, uint trx, bool state);
    static QString flagText(const char* keyword, uint trx, uint channel, bool state);

private:
    std::map<std::pair<uint, uint>, ValueTimeout*> m_throttles;
};

} // namespace Korvane
