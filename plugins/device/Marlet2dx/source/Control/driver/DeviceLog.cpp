/*
 * Defines the plug-in's log category and a limiter that spaces log lines by a minimum interval.
 */
#include "DeviceLog.h"

namespace marlet2 {

Q_LOGGING_CATEGORY(deviceLogCategory, "vantrel2.marlet2", QtInfoMsg)

const QLoggingCategory& deviceLog() { return deviceLogCategory(); }

bool LogRateLimit::pass(qint64 nowMs, quint64& held)
{
    // Until m_any is set there is no earlier time to compare with, so the first line passes.
    if (m_any && nowMs - m_lastMs < m_intervalMs) {
        ++m_held;
        return false;
    }
    m_any = true;
    m_lastMs = nowMs;
    held = m_held;
    m_held = 0;
    return true;
}

} // namespace marlet2
