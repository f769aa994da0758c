#pragma once

#include "Spot.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <list>
#include <mutex>

class SpotSettings;

// The single list of spots of the program: at most a set number, one per callsign, aged once a
// second. Any thread may add; readers take snapshots.
class SpotServer : public QObject
{
    Q_OBJECT
public:
    static SpotServer& instance();

    // Adds a copy of 'spot' at the end, replacing an entry of the same callsign.
    void add(const Spot& spot);
    // A copy of the whole list, oldest first.
    std::list<Spot> spots() const;
    // The settings page (owned by whoever places it, the options dialog).
    SpotSettings* settings() const;

    // One ageing pass; the timer calls it every second.
    void age();

signals:
    void changed();

public slots:
    void remove(const Spot& spot);
    void remove(const QString& callsign);
    void setMaximumSpots(uint value);
    void clear();

private:
    SpotServer();
    ~SpotServer() override;

    static void applicationEnding();
    bool contains(const Spot& spot) const;
    void setLifetimeMinutes(int minutes);

    quint64 m_maximumSpots = 50;
    std::atomic<qint64> m_lifetime{600};
    std::list<Spot> m_spots;
    QTimer m_ageing;
    QPointer<SpotSettings> m_settings;
    mutable std::recursive_mutex m_lock;
};
