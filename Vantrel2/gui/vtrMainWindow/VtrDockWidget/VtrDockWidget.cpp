/*
 * Announces a dock's closing ahead of the base class handling, and sets full-screen borders
 * through a platform function found by name.
 */
#include "VtrDockWidget.h"

#include <QGuiApplication>
#include <QWindow>

VtrDockWidget::VtrDockWidget(const QString& title, QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags)
{
}

void VtrDockWidget::closeEvent(QCloseEvent* event)
{
    emit closed();
    QDockWidget::closeEvent(event);
}

void setHasBorderInFullScreen(QWindow* window, bool border)
{
    using SetHasBorder = void (*)(QWindow*, bool);
    if (!window)
        return;
    const QFunctionPointer function =
        QGuiApplication::platformFunction(QByteArrayLiteral("WindowsSetHasBorderInFullScreen"));
    // The lookup gives null where the platform has no such function.
    if (function)
        reinterpret_cast<SetHasBorder>(function)(window, border);
}
