#pragma once

#include <QString>

struct _XDisplay;

// Keeps the desktop's screen saver from starting while locked. It asks the session's
// "org.freedesktop.ScreenSaver" service for an inhibition and holds its one cookie; without that
// service it suspends the X11 screen saver of its own display connection; with neither it logs
// once and does nothing. The destructor releases a held lock. GUI thread only.
class ScreenSaverLock
{
public:
    enum class Method { None, Session, X11 };

    ScreenSaverLock();
    ~ScreenSaverLock();
    ScreenSaverLock(const ScreenSaverLock&) = delete;
    ScreenSaverLock& operator=(const ScreenSaverLock&) = delete;

    // Takes the lock when 'locked' and none is held, releases a held one otherwise.
    void setLocked(bool locked);
    bool isLocked() const { return m_method != Method::None; }
    // How the lock is held now.
    Method method() const { return m_method; }

private:
    bool inhibitSession();
    bool suspendX11();
    void release();

    Method m_method = Method::None;
    quint32 m_cookie = 0;
    _XDisplay* m_display = nullptr;
    bool m_reportedUnavailable = false;
};
