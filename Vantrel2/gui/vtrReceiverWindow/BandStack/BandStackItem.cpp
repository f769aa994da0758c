/*
 * Holds one band's entries as a ring, announces the entry it steps to, and stores them with
 * frequencies and zoom position cut to whole numbers. Reading checks each stored entry by itself,
 * so one bad entry does not cost the others.
 */
#include "BandStackItem.h"

#include <QSettings>

#include <cmath>
#include <limits>

namespace {

QString key(const char* family, int index)
{
    return QLatin1String(family) + QString::number(index);
}

// Truncated toward zero; a value beyond the 64-bit range saturates, one that is no number is 0.
qint64 truncated(double value)
{
    if (std::isnan(value))
        return 0;
    // The limit is 2^63, because the largest qint64 has no exact double; converting a value at or
    // beyond it would be undefined.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

} // namespace

BandStackItem::BandStackItem(quint64 lower, quint64 upper, const QString& name)
    : m_lower(lower)
    , m_upper(upper)
    , m_name(name)
{
    for (int i = 0; i < kEntries; ++i)
        m_entries.append(BandStackParam());
}

void BandStackItem::next()
{
    if (++m_current >= kEntries)
        m_current = 0;
    // The index has already moved, so a handler that asks current() sees the new entry.
    emit state(m_entries.at(m_current));
    emit currentId(m_current + 1);
}

void BandStackItem::writeSettings(QSettings* settings) const
{
    settings->setValue(QStringLiteral("current"), m_current);
    for (int i = 0; i < kEntries; ++i) {
        const BandStackParam& e = m_entries.at(i);
        settings->setValue(key("centerFreq_", i), truncated(e.centerFreq));
        settings->setValue(key("filterFreq_", i), truncated(e.filterFreq));
        settings->setValue(key("modulation_", i), qint64(e.modulation));
        settings->setValue(key("zoomPos_", i), truncated(e.zoomPos));
        settings->setValue(key("zoomScale_", i), e.zoomScale);
    }
}

void BandStackItem::readSettings(QSettings* settings)
{
    bool ok = false;
    const int current = settings->value(QStringLiteral("current"), -1).toInt(&ok);
    // A missing key reads as -1, so a band without a stored group keeps its index and all entries.
    if (!ok || current < 0 || current >= kEntries)
        return;
    m_current = current;

    for (int i = 0; i < kEntries; ++i) {
        const qint64 center = settings->value(key("centerFreq_", i), -1).toLongLong(&ok);
        // A negative number, such as the -1 of a missing key, wraps to a huge unsigned one and
        // fails the upper limit. A refused entry keeps its present content.
        if (!ok || quint64(center) < m_lower || quint64(center) > m_upper)
            continue;
        const int modulation = settings->value(key("modulation_", i), -1).toInt(&ok);
        if (!ok || modulation < 0 || modulation > 10)
            continue;

        // Centre and modulation decide whether the entry counts; the remaining fields fall back to
        // defaults one by one.
        BandStackParam e;
        e.centerFreq = double(center);
        e.modulation = modulation;
        const qint64 filter = settings->value(key("filterFreq_", i), 0).toLongLong(&ok);
        e.filterFreq = ok ? double(filter) : 0.0;
        const qint64 zoomPos = settings->value(key("zoomPos_", i), 0).toLongLong(&ok);
        e.zoomPos = ok ? double(zoomPos) : 0.0;
        const double zoomScale = settings->value(key("zoomScale_", i), 1.0).toDouble(&ok);
        // "nan" converts, but is no zoom factor.
        e.zoomScale = ok && std::isfinite(zoomScale) && zoomScale >= 1 && zoomScale <= 32 ? zoomScale : 1.0;
        m_entries[i] = e;
    }
}
