/*
 * Watches hidraw nodes through libudev and turns arrivals and removals into one Qt signal. The
 * constructor sets up a monitor and a socket notifier, which calls readEvents() from the event
 * loop; raise() gives the same signal without a device event. The process-wide instance sits in a
 * QPointer under a mutex and is made by the first call on the application's thread.
 */
#include "HidNotifier.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <libudev.h>
#include <spdlog/spdlog.h>

#include <cstring>

namespace vtr {

HidDeviceNotifier::HidDeviceNotifier(const QString& udevControl, QObject* parent) : QObject(parent)
{
    if (!QFileInfo::exists(udevControl)) {
        spdlog::info("HID: udev is not running; panels plugged in or out later are not noticed");
        return;
    }
    m_udev = udev_new();
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // A null monitor ends this test before libudev is called, so a failed udev_new() lands here
    // too. m_udev is left for the destructor.
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0
        || udev_monitor_enable_receiving(m_monitor) < 0) {
        spdlog::info("HID: no udev monitor could be opened; panels plugged in or out later are not noticed");
        if (m_monitor)
            udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
        return;
    }
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HidDeviceNotifier::readEvents);
}

HidDeviceNotifier::~HidDeviceNotifier()
{
    // The notifier watches the monitor's descriptor, so it goes before the monitor.
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void HidDeviceNotifier::raise()
{
    if (QThread::currentThread() == thread())
        emit devicesChanged();
    else
        QMetaObject::invokeMethod(this, &HidDeviceNotifier::devicesChanged, Qt::QueuedConnection);
}

void HidDeviceNotifier::readEvents()
{
    // One notice for everything waiting: a panel brings several nodes at once.
    bool changed = false;
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const char* action = udev_device_get_action(device);
        if (action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0))
            changed = true;
        udev_device_unref(device);
    }
    if (changed)
        emit devicesChanged();
}

namespace {

QMutex processWideLock;
// Turns null by itself when the application deletes its child.
QPointer<HidDeviceNotifier> processWide;

} // namespace

HidDeviceNotifier* hidDeviceNotifier()
{
    QMutexLocker lock(&processWideLock);
    QCoreApplication* app = QCoreApplication::instance();
    if (!processWide && app && QThread::currentThread() == app->thread())
        processWide = new HidDeviceNotifier(QStringLiteral("/run/udev/control"), app);
    return processWide.data();
}

void raiseHidDevicesChanged()
{
    // raise() may run slots at once, and one that calls hidDeviceNotifier() would deadlock on this
    // non-recursive mutex, so the lock is released first.
    HidDeviceNotifier* notifier = nullptr;
    {
        QMutexLocker lock(&processWideLock);
        notifier = processWide.data();
    }
    if (notifier)
        notifier->raise();
}

} // namespace vtr
