// The radio plug-in's own log category. Its debug lines (commands sent while the radio is off,
// the CW parameters of each command, the socket's receive buffer, unknown stream datagrams) are
// hidden by default; QT_LOGGING_RULES="vantrel2.marlet2.debug=true" shows them.
#pragma once

#include <QLoggingCategory>

#include <QtGlobal>

namespace marlet2 {

const QLoggingCategory& deviceLog();

// Lets one line through per interval and counts the ones held back in between, so that a flood
// (a datagram of an unknown type each few milliseconds) writes a line a second. For one thread.
class LogRateLimit
{
public:
    explicit LogRateLimit(qint64 intervalMs) : m_intervalMs(intervalMs) {}
    // True when a line may be written at 'nowMs'; 'held' then gives the lines held back since the
    // last one written.
    bool pass(qint64 nowMs, quint64& held);

private:
    qint64 m_intervalMs;
    qint64 m_lastMs = 0;
    bool m_any = false;
    quint64 m_held = 0;
};

} // namespace marlet2
