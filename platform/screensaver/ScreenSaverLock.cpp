/*
 * Holds off the desktop's screen saver by one of two routes, and m_method records which one is in
 * force. setLocked() tries the D-Bus session service first and falls back to an X11 suspension;
 * release() reads m_method to undo whichever was taken. The D-Bus calls block the calling thread
 * for up to five seconds each.
 */
#include "ScreenSaverLock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <spdlog/spdlog.h>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
// Xlib's macro would hide Method::None.
#undef None

namespace {

const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");

bool sessionServiceAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // An invalid reply yields a default-constructed false, so a failed query counts as no service.
    return bus.interface()->isServiceRegistered(Service).value();
}

} // namespace

ScreenSaverLock::ScreenSaverLock() = default;

ScreenSaverLock::~ScreenSaverLock()
{
    release();
}

void ScreenSaverLock::setLocked(bool locked)
{
    if (!locked) {
        release();
        return;
    }
    // Locking again while held does nothing, which keeps a single cookie or display to give back.
    if (m_method != Method::None)
        return;
    // A session service that is present but refuses the call still leads to the X11 attempt.
    if (inhibitSession() || suspendX11())
        return;
    if (!m_reportedUnavailable) {
        m_reportedUnavailable = true;
        spdlog::info("Screen saver lock: neither a session screen-saver service nor an X11 display");
    }
}

bool ScreenSaverLock::inhibitSession()
{
    if (!sessionServiceAvailable())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface,
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("Vantrel2") << QStringLiteral("Screen saver locked in the options");
    const QDBusReply<quint32> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (!reply.isValid()) {
        spdlog::warn("Screen saver lock: Inhibit failed: {}", reply.error().message().toStdString());
        return false;
    }
    m_cookie = reply.value();
    m_method = Method::Session;
    return true;
}

bool ScreenSaverLock::suspendX11()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        XCloseDisplay(display);
        return false;
    }
    // The suspension belongs to this connection, so the display stays open while the lock is held.
    // Nothing else uses the connection, so without the flush the request could sit in Xlib's
    // buffer.
    XScreenSaverSuspend(display, True);
    XFlush(display);
    m_display = display;
    m_method = Method::X11;
    return true;
}

void ScreenSaverLock::release()
{
    switch (m_method) {
    case Method::None:
        // Makes a second release harmless, including the destructor's after setLocked(false).
        return;
    case Method::Session: {
        QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface,
                                                           QStringLiteral("UnInhibit"));
        call << m_cookie;
        QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        m_cookie = 0;
        break;
    }
    case Method::X11:
        // Closing the connection ends its suspension as well.
        XScreenSaverSuspend(m_display, False);
        XCloseDisplay(m_display);
        m_display = nullptr;
        break;
    }
    m_method = Method::None;
}
