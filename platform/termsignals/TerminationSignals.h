#pragma once

#include <QObject>

class QSocketNotifier;

namespace vtr {

// Catches SIGTERM and SIGINT (how a desktop log-out, a service manager or a terminal ends a
// program) and reports each as terminationRequested() on the thread that created the object, so
// the program can close as its window's close does. The handler only writes one byte to a socket
// pair. After the first report a second signal of either kind ends the process at once. One
// instance per process; its destructor puts the default actions back. catchEarly() starts
// catching before the instance can be made (before the application object): a signal caught
// meanwhile is reported by the instance.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    static void catchEarly();

    // False when the socket pair or the handlers could not be set up (nothing is caught then).
    bool isActive() const { return m_active; }
    // Reports a signal caught while no event loop ran, now.
    void deliverPending();

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
    bool m_active = false;
};

} // namespace vtr
