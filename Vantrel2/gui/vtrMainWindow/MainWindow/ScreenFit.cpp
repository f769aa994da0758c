#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace screenfit {

QRect fitted(const QRect& frame, const QSize& minimum, const QRect& available)
{
    if (!available.isValid())
        return frame;
    const int width = std::max(std::min(frame.width(), available.width()), minimum.width());
    const int height = std::max(std::min(frame.height(), available.height()), minimum.height());
    // Right and bottom edges first, so a frame larger than the screen keeps its top left on it.
    const int x = std::max(std::min(frame.x(), available.right() + 1 - width), available.x());
    const int y = std::max(std::min(frame.y(), available.bottom() + 1 - height), available.y());
    return QRect(x, y, width, height);
}

QRect availableGeometry(const QWidget* window)
{
    QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void fitOnScreen(QWidget* window)
{
    if (window->isFullScreen() || window->isMaximized() || window->isMinimized())
        return;
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // The window manager's frame: its title bar and borders (none before the window is shown).
    const QSize border = frame.size() - inner.size();
    const QRect fit = fitted(frame, window->minimumSize() + border, availableGeometry(window));
    if (fit == frame)
        return;
    window->resize(fit.size() - border);
    window->move(fit.topLeft());
}

} // namespace screenfit
