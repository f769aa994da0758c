/*
 * Builds and copies spot records and works out how much of a spot's lifetime has passed.
 */
#include "Spot.h"

#include <algorithm>

Spot::Spot(const QString& callsign, QString mode, quint64 frequency, const QColor& color,
           QString comment)
    : callsign(QStringLiteral("  ") + callsign + QStringLiteral("  "))
    , mode(std::move(mode))
    , frequency(frequency)
    , color(color)
    , comment(std::move(comment))
{
}

// QObject cannot be copied, so the base is built afresh.
Spot::Spot(const Spot& other)
    : QObject(nullptr)
    , callsign(other.callsign)
    , mode(other.mode)
    , frequency(other.frequency)
    , color(other.color)
    , comment(other.comment)
    , lifetime(other.lifetime)
    , age(other.age)
{
}

Spot::~Spot() = default;

float Spot::elapsed() const
{
    // A lifetime of zero or less counts as expired, which also avoids dividing by zero.
    if (lifetime <= 0)
        return 1.0f;
    return std::clamp(float(age) / float(lifetime), 0.0f, 1.0f);
}
