#pragma once

#include "Station.h"

#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class vtrEiBi;

// Loads an EiBi broadcast schedule once and keeps, in a thread of its own, the list of the stations
// on the air now (UTC, from the process clock). The owner clears 'running' to stop the thread and
// reads 'onAirList' under 'mutex' whenever stations() is emitted.
class EiBiControl : public QThread
{
    Q_OBJECT

public:
    struct Timing
    {
        int firstWaitMs = 5000;   // after loading, before the first (empty) announcement
        int periodMs = 60000;     // between two evaluations
        int stopCheckMs = 1000;   // how often a wait looks at 'running'
    };

    explicit EiBiControl(const QString& path);
    EiBiControl(const QString& path, const Timing& timing);
    ~EiBiControl() override;

    // The schedule to load: the first "*.csv" file the program folder lists, else the built-in one.
    static QString schedulePath();
    static QString schedulePath(const QString& folder);
    static QString builtInSchedulePath();

    // Evaluations made so far.
    int evaluations() const { return m_evaluations.load(); }

    std::mutex mutex;          // guards onAirList
    QList<Station> onAirList;  // the stations on the air at the last evaluation
    std::atomic<bool> running{true};

signals:
    // onAirList may have changed; emitted from the loader's thread.
    void stations();

protected:
    void run() override;

private:
    // Waits 'ms' unless 'running' is cleared; the destructor wakes it at once.
    bool waitWhileRunning(int ms);

    const QString m_path;
    const Timing m_timing;
    vtrEiBi* schedule;
    std::atomic<int> m_evaluations{0};
    std::mutex m_waitMutex;
    std::condition_variable m_wake;
};
