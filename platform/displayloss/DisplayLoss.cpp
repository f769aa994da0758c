#include "DisplayLoss.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <unistd.h>

namespace vtr {

namespace {

QtMessageHandler g_previous = nullptr;
std::function<void()> g_end;
bool g_installed = false;
bool g_ending = false; // GUI thread

// Qt's two reports: from its event processing and from the X library's I/O error handler.
const QLatin1String kReport("The X11 connection broke");

void endedTwice()
{
    std::fputs("The display was reached again while the program ended without it\n", stderr);
    std::fflush(nullptr);
    ::_exit(1);
}

[[noreturn]] void parkForever()
{
    for (;;)
        ::pause();
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previous)
        g_previous(type, context, message);
    if (type != QtWarningMsg || !DisplayLoss::reportsLoss(message))
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() != app->thread())
        parkForever();
    if (std::exchange(g_ending, true))
        return;
    // Qt hands messages given while this handler runs straight to the standard error: should the
    // end reach the broken connection again, Qt's exit(1) comes to this first, before any
    // destructor.
    std::atexit(endedTwice);
    // Every event loop started from now on returns at once, without a look at the connection.
    QCoreApplication::exit(0);
    if (g_end)
        g_end();
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace

DisplayLoss::DisplayLoss()
{
    if (g_installed)
        return;
    g_installed = m_installed = true;
    g_previous = qInstallMessageHandler(onMessage);
}

DisplayLoss::~DisplayLoss()
{
    if (!m_installed)
        return;
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    g_end = nullptr;
    g_installed = false;
}

void DisplayLoss::setEnd(std::function<void()> end)
{
    g_end = std::move(end);
}

bool DisplayLoss::reportsLoss(const QString& message)
{
    return message.startsWith(kReport);
}

} // namespace vtr
