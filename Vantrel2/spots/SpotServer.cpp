/*
 * Keeps the spots in arrival order behind one recursive mutex. Additions, removals, limit and
 * lifetime changes and the one-second timer all work on the same list and announce what they alter
 * with changed; readers then fetch a copy with spots. The settings page is created here and feeds
 * its lifetime and maximum back through signals. When the application ends, the timer stops and a
 * page without parent is deleted.
 */
#include "SpotServer.h"

#include "SpotSettings.h"

#include <QCoreApplication>

namespace {
SpotServer* living = nullptr;
} // namespace

void SpotServer::applicationEnding()
{
    // The ageing timer stops with the event loop's thread data still there, and the page goes
    // with the application when nobody placed it into a dialog.
    if (!living)
        return;
    living->m_ageing.stop();
    // The QPointer turns null when a dialog has already deleted the page, so it is not deleted
    // twice.
    if (living->m_settings && !living->m_settings->parent())
        delete living->m_settings.data();
}

SpotServer& SpotServer::instance()
{
    static SpotServer server;
    return server;
}

SpotServer::SpotServer()
    : m_settings(new SpotSettings)
{
    living = this;
    qAddPostRoutine(&SpotServer::applicationEnding);
    connect(&m_ageing, &QTimer::timeout, this, &SpotServer::age);
    connect(m_settings.data(), &SpotSettings::lifeTimeChanged,
            [this](int minutes) { setLifetimeMinutes(minutes); });
    connect(m_settings.data(), &SpotSettings::maxSpotsChanged,
            [this](int value) { setMaximumSpots(uint(value)); });
    m_ageing.start(1000);
}

SpotServer::~SpotServer()
{
    living = nullptr;
}

SpotSettings* SpotServer::settings() const
{
    return m_settings.data();
}

// Takes no lock itself: the callers hold m_lock. Callsigns are compared exactly, padding and case
// included.
bool SpotServer::contains(const Spot& spot) const
{
    for (const Spot& s : m_spots)
        if (s.callsign == spot.callsign)
            return true;
    return false;
}

void SpotServer::add(const Spot& spot)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // remove locks again on this thread, which the recursive mutex allows.
    if (contains(spot))
        remove(spot);
    m_spots.emplace_back(spot);
    // The copy keeps the age it came with, but its lifetime is the current setting.
    m_spots.back().lifetime = m_lifetime.load();
    // One removal is enough, as the list stays within the limit between calls: with 50 allowed,
    // the 51st pushes out the oldest.
    if (m_spots.size() > m_maximumSpots)
        m_spots.pop_front();
    emit changed();
}

void SpotServer::remove(const Spot& spot)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!contains(spot))
        return;
    const QString key = spot.callsign.simplified();
    m_spots.remove_if([&key](const Spot& s) { return s.callsign.simplified() == key; });
    emit changed();
}

void SpotServer::remove(const QString& callsign)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Padding and case do not matter here: "  ab  " and "AB" both become "AB".
    const QString key = callsign.toUpper().simplified();
    const size_t before = m_spots.size();
    m_spots.remove_if([&key](const Spot& s) { return s.callsign.toUpper().simplified() == key; });
    if (m_spots.size() != before)
        emit changed();
}

void SpotServer::setMaximumSpots(uint value)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_maximumSpots = value;
    if (m_spots.size() <= m_maximumSpots)
        return;
    while (m_spots.size() > m_maximumSpots)
        m_spots.pop_front();
    emit changed();
}

void SpotServer::clear()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_spots.clear();
    }
    emit changed();
}

std::list<Spot> SpotServer::spots() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_spots;
}

void SpotServer::setLifetimeMinutes(int minutes)
{
    const qint64 seconds = qint64(minutes) * 60;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (seconds == m_lifetime.load())
        return;
    m_lifetime.store(seconds);
    for (Spot& s : m_spots)
        s.lifetime = seconds;
    emit changed();
}

void SpotServer::age()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const size_t before = m_spots.size();
    for (auto it = m_spots.begin(); it != m_spots.end();) {
        ++it->age;
        // A spot of 600 s that entered at age 0 goes on its 600th tick.
        if (it->elapsed() >= 1.0f)
            it = m_spots.erase(it);
        else
            ++it;
    }
    // Ageing alone is not announced, only a removal.
    if (m_spots.size() != before)
        emit changed();
}
