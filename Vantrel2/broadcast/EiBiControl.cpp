/*
 * Loads a schedule in a lowest-priority thread and then works out, once per period, which stations
 * are on the air. A result that differs from the last replaces onAirList under 'mutex' and is
 * announced by stations(). The waits use a mutex and condition variable of their own, so the
 * destructor can end one without touching the list's lock.
 */
#include "EiBiControl.h"

#include "Clock.h"
#include "vtrEiBi.h"

#include <QCoreApplication>
#include <QDir>

#include <mutex>

// Resources of a static library are registered by hand, from the global namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(broadcast);
}

namespace {

void initBroadcastResources()
{
    // A path may be asked for before or after a control is built; the flag keeps registration to
    // one run.
    static std::once_flag once;
    std::call_once(once, registerResources);
}

bool sameStations(const QList<Station>& a, const QList<Station>& b)
{
    if (a.size() != b.size())
        return false;
    // Order counts as well. Exact comparison of frequencies works because both lists copy them
    // from the same loaded entries.
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).frequency != b.at(i).frequency || a.at(i).name != b.at(i).name)
            return false;
    return true;
}

} // namespace

EiBiControl::EiBiControl(const QString& path) : EiBiControl(path, Timing{}) {}

EiBiControl::EiBiControl(const QString& path, const Timing& timing)
    : m_path(path), m_timing(timing), schedule(new vtrEiBi)
{
    initBroadcastResources();
    qRegisterMetaType<Station>();
    qRegisterMetaType<QList<Station>>();
    // Last, because run() may begin at once and needs the registered resources and the schedule
    // object.
    start(QThread::LowestPriority);
}

EiBiControl::~EiBiControl()
{
    {
        // Clearing the flag under the wait's mutex keeps it from falling between the thread's
        // check and its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(m_waitMutex);
        running = false;
    }
    m_wake.notify_all();
    // run() uses the schedule, so it has to finish before the deletion; a load in progress is not
    // cut short.
    wait();
    delete schedule;
}

QString EiBiControl::builtInSchedulePath()
{
    initBroadcastResources();
    return QStringLiteral("://resource/eibi.csv");
}

QString EiBiControl::schedulePath()
{
    return schedulePath(QCoreApplication::applicationDirPath());
}

QString EiBiControl::schedulePath(const QString& folder)
{
    // Unsorted, so among several files the directory's own order decides.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.csv")},
                                                     QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (files.isEmpty())
        return builtInSchedulePath();
    return folder + QLatin1Char('/') + files.first();
}

bool EiBiControl::waitWhileRunning(int ms)
{
    std::unique_lock<std::mutex> lock(m_waitMutex);
    // An owner clearing 'running' without the destructor is seen within one stop-check slice.
    for (int left = ms; left > 0 && running; left -= m_timing.stopCheckMs) {
        // A wait of 2500 ms with 1000 ms slices sleeps 1000, 1000 and 500. The slice must be above
        // zero, or 'left' would never shrink.
        m_wake.wait_for(lock, std::chrono::milliseconds(qMin(left, m_timing.stopCheckMs)),
                        [this] { return !running; });
    }
    return running;
}

void EiBiControl::run()
{
    // A file that cannot be loaded leaves the schedule empty; the thread still runs and finds no
    // stations.
    schedule->load(m_path);
    if (m_timing.firstWaitMs > 0 && !waitWhileRunning(m_timing.firstWaitMs))
        return;
    emit stations();

    while (running) {
        bool changed = false;
        {
            // Evaluated before the lock is taken, so readers of the list are held up only for the
            // comparison and the assignment.
            const QList<Station> now = schedule->onAir(vtr::currentClock().now());
            std::lock_guard<std::mutex> lock(mutex);
            if (!sameStations(now, onAirList)) {
                onAirList = now;
                changed = true;
            }
        }
        // Announced after the lock is released, so that a direct receiver may take it.
        if (changed)
            emit stations();
        ++m_evaluations;
        if (!waitWhileRunning(m_timing.periodMs))
            break;
    }
}
