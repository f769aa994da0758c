#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace vtr::test {

// What the X server itself holds and shows, read over a connection of its own: the screen's
// pixels as the server composed them and the native windows' tree and geometry. QWidget::grab()
// paints every widget in its place whatever the native windows do; this is what a user sees.
// Works on the xcb platform only (valid() is false elsewhere).
class XServerScreen
{
public:
    // One window as the server has it.
    struct Window
    {
        WId id = 0;
        bool exists = false;
        // Mapped, and every ancestor too.
        bool viewable = false;
        // Its rectangle on the screen (root coordinates).
        QRect geometry;
        // What of it can show: its rectangle clipped by its shape and by every ancestor's
        // rectangle and shape; empty unless viewable.
        QRegion shown;
        // Its ancestors up to the root's child, nearest first (the root itself left out).
        QList<WId> ancestors;
    };

    XServerScreen();
    ~XServerScreen();
    XServerScreen(const XServerScreen&) = delete;
    XServerScreen& operator=(const XServerScreen&) = delete;

    bool valid() const;

    // Lets this process's own X connection send what it holds and waits until the server has
    // answered this one, so what follows reads the server's state after those requests.
    void sync();

    // The screen's pixels in 'area' (root coordinates; the whole screen when null), as RGB32.
    QImage picture(const QRect& area = QRect());
    Window window(WId id);
    // Whether 'id' lies inside 'ancestor' (a descendant of it).
    bool isInside(WId id, WId ancestor);

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};

// A widget's rectangle on the screen as Qt places it (device pixels of a 1.0 ratio screen).
QRect globalRect(const QWidget* widget);

// The shown native child widgets of the shown top-level windows that the server does not show
// where Qt has them: not inside their top level's window, placed or sized otherwise, or showing
// more than the part of the widget that its ancestors leave visible. One line each; empty when
// every one is in place.
QStringList misplacedNativeWidgets(XServerScreen& screen);

// How many pixels of 'area' (root coordinates) differ between the screen and 'expected' (a picture
// of that area as Qt paints it, e.g. the area's widget's grab()), by more than 'tolerance' in any
// channel.
int differingPixels(XServerScreen& screen, const QRect& area, const QImage& expected, int tolerance = 8);

} // namespace vtr::test
