#pragma once

#include <QObject>
#include <QString>

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace vtr {

// Tells when a HID device node comes or goes: a udev monitor of the "hidraw" subsystem read
// under a socket notifier on the thread that made the object. Without a running udev (as in a
// container) it watches nothing, says so once in the log and stays silent.
class HidDeviceNotifier : public QObject
{
    Q_OBJECT

public:
    // 'udevControl' is the file whose presence shows a running udev.
    explicit HidDeviceNotifier(const QString& udevControl = QStringLiteral("/run/udev/control"),
                               QObject* parent = nullptr);
    ~HidDeviceNotifier() override;

    bool isWatching() const { return m_monitor != nullptr; }
    // Emits devicesChanged() on the object's thread: at once when called there, else queued.
    void raise();

signals:
    void devicesChanged();

private:
    void readEvents();

    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
};

// The process-wide notifier, a child of the application made on its first call; call it first on
// the application's thread (elsewhere, or without an application, null until then).
HidDeviceNotifier* hidDeviceNotifier();
// Raises the process-wide notifier if it exists (for HID libraries played by tests).
void raiseHidDevicesChanged();

} // namespace vtr
