/*
 * Ties a widgets application to a single-instance guard keyed on its own program file, passes the
 * guard's messages on as its own signal and can answer them by bringing one window forward.
 */
#include "SingleApplication.h"

#include "SingleInstance.h"

#include <QWidget>

namespace vtr {

SingleApplication::SingleApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      m_instance(new SingleInstance(SingleInstance::idForProgram(applicationFilePath()), QString(), this))
{
    connect(m_instance, &SingleInstance::messageReceived, this, &SingleApplication::messageReceived);
}

SingleApplication::~SingleApplication() = default;

bool SingleApplication::isRunning()
{
    return m_instance->isRunning();
}

bool SingleApplication::sendMessage(const QString& message, int timeoutMs)
{
    return m_instance->sendMessage(message, timeoutMs);
}

QString SingleApplication::id() const
{
    return m_instance->id();
}

void SingleApplication::setActivationWindow(QWidget* window, bool activateOnMessage)
{
    m_window = window;
    // Qt::UniqueConnection keeps repeated calls from adding a second link, which would activate
    // the window twice per message; passing false removes the link.
    if (activateOnMessage)
        connect(this, &SingleApplication::messageReceived, this, &SingleApplication::activateWindow,
                Qt::UniqueConnection);
    else
        disconnect(this, &SingleApplication::messageReceived, this, &SingleApplication::activateWindow);
}

QWidget* SingleApplication::activationWindow() const
{
    return m_window;
}

void SingleApplication::activateWindow()
{
    if (!m_window)
        return;
    // Only the minimized bit is cleared, so a maximized or full-screen window comes back as it
    // was.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace vtr
