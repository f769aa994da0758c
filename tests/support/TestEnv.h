#pragma once

#include <QString>

namespace vtr::test {

// The private folder of this test process: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME
// and XDG_RUNTIME_DIR all point inside it (set by the test main before QApplication exists).
QString testRoot();

// Points ALSA at a configuration of the test's own in 'root' (set before anything opens sound;
// children inherit it), so the host's sound cards and ALSA plug-ins are never listed nor loaded.
void useOwnAlsaConfiguration(const QString& root);

// A fresh empty sub-folder of testRoot() for one test.
QString freshDir(const QString& name);

// Spins the Qt event loop until 'done' returns true or 'timeoutMs' passes; returns done().
template <typename Pred>
bool waitFor(Pred done, int timeoutMs = 5000);

} // namespace vtr::test

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

template <typename Pred>
bool vtr::test::waitFor(Pred done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
