/*
 * Reaches the desktop in two independent ways: a blocking session-bus call that toggles the
 * on-screen keyboard, and a press and release of a volume key through the key injector.
 */
#include "DesktopKeys.h"

#include "KeyInjector.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <X11/XF86keysym.h>

namespace vtr {

namespace {

constexpr int callTimeoutMs = 2000;

} // namespace

bool toggleTouchKeyboard(QString* why)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (why)
            *why = QStringLiteral("no session bus");
        return false;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.onboard.Onboard"), QStringLiteral("/org/onboard/Onboard/Keyboard"),
        QStringLiteral("org.onboard.Onboard.Keyboard"), QStringLiteral("ToggleVisible"));
    // Blocks the calling thread for up to two seconds. A missing service and a timeout also come
    // back as error replies, so the one type test below covers them.
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (why)
            *why = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        return false;
    }
    return true;
}

bool sendVolumeKey(int virtualKey)
{
    quint32 keysym = 0;
    if (virtualKey == 173)
        keysym = XF86XK_AudioMute;
    else if (virtualKey == 175)
        keysym = XF86XK_AudioRaiseVolume;
    else
        return false;
    // The release must follow the press, or the key would stay held down.
    keyInjector().sendKey(keysym, true);
    keyInjector().sendKey(keysym, false);
    return true;
}

} // namespace vtr
