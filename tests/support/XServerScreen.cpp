/*
 * Asks the X server, over a connection separate from Qt's, where native windows lie, what of them
 * can show and which pixels the screen holds, then sets the answers against Qt's own layout. The
 * constructor opens the connection on the xcb platform; while it is null the queries come back
 * empty. window() climbs from a window towards the root, clipping as it goes, and
 * misplacedNativeWidgets() compares the outcome with the widgets' rectangles. differingPixels()
 * works on picture() and, unlike misplacedNativeWidgets(), leaves calling sync() beforehand to the
 * caller.
 */
#include "XServerScreen.h"

#include <QApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdlib>

namespace vtr::test {

namespace {

// A window gone between two requests is an error the server reports; Xlib's default handler
// would end the process. Ours only notes it, for the calls made while it is installed.
bool errorSeen = false;
int noteError(Display*, XErrorEvent*)
{
    errorSeen = true;
    return 0;
}

// Scope guard around a group of requests. The handler belongs to the whole process, so the
// previous one must come back afterwards. The flag is shared and cleared on construction: a nested
// guard would wipe what the outer one had seen.
class Errors
{
public:
    Errors() : m_previous(XSetErrorHandler(noteError)) { errorSeen = false; }
    ~Errors() { XSetErrorHandler(m_previous); }
    bool seen() const { return errorSeen; }

private:
    int (*m_previous)(Display*, XErrorEvent*);
};

} // namespace

struct XServerScreen::Connection
{
    Display* display = nullptr;
    ::Window root = 0;
    bool shapes = false;

    // The window's bounding shape in its own coordinates (its whole rectangle when it has none).
    QRegion shape(::Window id, const QRect& local) const
    {
        if (!shapes)
            return local;
        int count = 0;
        int ordering = 0;
        XRectangle* rects = XShapeGetRectangles(display, id, ShapeBounding, &count, &ordering);
        // A null list with a count of 0 is taken as an empty shape, so nothing of the window
        // shows; with another count the full rectangle stands in.
        if (!rects)
            return count == 0 ? QRegion() : QRegion(local);
        QRegion region;
        for (int i = 0; i < count; ++i)
            region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        XFree(rects);
        return region;
    }
};

XServerScreen::XServerScreen() : m_x(std::make_unique<Connection>())
{
    // On other platforms a WId is no X window, so no connection is opened and valid() stays false.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_x->display = XOpenDisplay(nullptr);
    if (!m_x->display)
        return;
    m_x->root = DefaultRootWindow(m_x->display);
    int event = 0;
    int error = 0;
    m_x->shapes = XShapeQueryExtension(m_x->display, &event, &error);
}

XServerScreen::~XServerScreen()
{
    if (m_x->display)
        XCloseDisplay(m_x->display);
}

bool XServerScreen::valid() const
{
    return m_x->display != nullptr;
}

void XServerScreen::sync()
{
    // The platform flushes its connection at the end of every pass of the event loop.
    QCoreApplication::processEvents();
    if (m_x->display)
        XSync(m_x->display, False);
}

QImage XServerScreen::picture(const QRect& area)
{
    if (!m_x->display)
        return {};
    const Screen* screen = DefaultScreenOfDisplay(m_x->display);
    const QRect whole(0, 0, WidthOfScreen(screen), HeightOfScreen(screen));
    // XGetImage fails for a rectangle reaching outside the root, so the area is cut to the screen
    // and the picture may be smaller than asked: 100 pixels from x = 1900 on a 1920 wide screen
    // give 20.
    const QRect taken = (area.isNull() ? whole : area) & whole;
    if (taken.isEmpty())
        return {};
    Errors errors;
    XImage* image = XGetImage(m_x->display, m_x->root, taken.x(), taken.y(), unsigned(taken.width()),
                              unsigned(taken.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage out(taken.size(), QImage::Format_RGB32);
    // The usual 24-bit visual is the image's own layout; any other goes pixel by pixel.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000
                        && image->green_mask == 0xff00 && image->blue_mask == 0xff;
    // Scales one colour's mask bits to 0..255. Mask 0xf800 gives shift 11 and max 31, so pixel
    // 0x8000 yields 16 * 255 / 31 = 131. A zero mask leaves max at 0 and reads as 0, without a
    // division by it.
    struct Channel
    {
        int shift = 0;
        unsigned long max = 0;
        explicit Channel(unsigned long mask)
        {
            for (; mask && !(mask & 1ul); mask >>= 1)
                ++shift;
            max = mask;
        }
        int of(unsigned long pixel) const { return max ? int(((pixel >> shift) & max) * 255 / max) : 0; }
    };
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    for (int y = 0; y < taken.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* row = reinterpret_cast<const quint32*>(image->data + std::size_t(y) * image->bytes_per_line);
        for (int x = 0; x < taken.width(); ++x) {
            if (direct) {
                // RGB32 expects 0xff in the top byte, which the server need not supply.
                line[x] = 0xff000000u | row[x];
            } else {
                const unsigned long p = XGetPixel(image, x, y);
                line[x] = qRgb(red.of(p), green.of(p), blue.of(p));
            }
        }
    }
    XDestroyImage(image);
    return out;
}

XServerScreen::Window XServerScreen::window(WId id)
{
    Window out;
    out.id = id;
    if (!m_x->display || !id)
        return out;
    Errors errors;
    XWindowAttributes attributes;
    // A window already gone leaves here with just its id, exists still false.
    if (!XGetWindowAttributes(m_x->display, ::Window(id), &attributes) || errors.seen())
        return out;
    out.exists = true;
    out.viewable = attributes.map_state == IsViewable;
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_x->display, ::Window(id), m_x->root, 0, 0, &x, &y, &child);
    out.geometry = QRect(x, y, attributes.width, attributes.height);
    const QRect local(0, 0, attributes.width, attributes.height);
    // A shape may reach outside its window, hence the clip in local coordinates before moving to
    // the root's.
    QRegion shown = (m_x->shape(::Window(id), local) & local).translated(out.geometry.topLeft());

    // Up the tree: each ancestor clips what its descendants show.
    ::Window current = ::Window(id);
    // Ends the climb after 64 levels whatever the replies say. A request failing midway keeps the
    // ancestors and clipping gathered so far.
    for (int depth = 0; depth < 64; ++depth) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_x->display, current, &root, &parent, &children, &count) || errors.seen())
            break;
        if (children)
            XFree(children);
        if (!parent || parent == m_x->root)
            break;
        out.ancestors << WId(parent);
        XWindowAttributes above;
        if (!XGetWindowAttributes(m_x->display, parent, &above) || errors.seen())
            break;
        int px = 0;
        int py = 0;
        XTranslateCoordinates(m_x->display, parent, m_x->root, 0, 0, &px, &py, &child);
        const QRect area(0, 0, above.width, above.height);
        shown &= (m_x->shape(parent, area) & area).translated(px, py);
        current = parent;
    }
    const Screen* screen = DefaultScreenOfDisplay(m_x->display);
    shown &= QRect(0, 0, WidthOfScreen(screen), HeightOfScreen(screen));
    out.shown = out.viewable ? shown : QRegion();
    return out;
}

bool XServerScreen::isInside(WId id, WId ancestor)
{
    return window(id).ancestors.contains(ancestor);
}

QRect globalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Without a connection each examined window reads as missing and is reported, so check valid()
// first.
QStringList misplacedNativeWidgets(XServerScreen& screen)
{
    QStringList out;
    screen.sync();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // internalWinId() reports an existing native window; winId() would create one and so
        // change what is being examined.
        if (!top->isVisible() || !top->internalWinId())
            continue;
        for (QWidget* widget : top->findChildren<QWidget*>()) {
            if (widget->isWindow() || !widget->internalWinId() || !widget->isVisible() || widget->window() != top)
                continue;
            const XServerScreen::Window x = screen.window(widget->internalWinId());
            const QString name = QStringLiteral("%1 '%2' in '%3'")
                                     .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(),
                                          top->objectName());
            auto rect = [](const QRect& r) {
                return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            };
            if (!x.exists || !x.viewable) {
                out << name + QStringLiteral(": not shown by the server");
                continue;
            }
            if (!x.ancestors.contains(top->internalWinId()))
                out << name + QStringLiteral(": outside its window");
            if (x.geometry != globalRect(widget))
                out << name + QStringLiteral(": at %1, Qt has it at %2").arg(rect(x.geometry), rect(globalRect(widget)));
            // What Qt leaves visible of it: its rectangle clipped by every ancestor's.
            QRect visible = globalRect(widget);
            // The climb includes the widget's window and stops there, as a window is not clipped
            // by its parent widget.
            for (QWidget* up = widget->parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget())
                visible &= globalRect(up);
            // Just the surplus is reported; showing less than Qt expects is no finding here.
            const QRegion beyond = x.shown - visible;
            if (!beyond.isEmpty())
                out << name + QStringLiteral(": shows %1 beyond what Qt shows of it").arg(rect(beyond.boundingRect()));
        }
    }
    return out;
}

int differingPixels(XServerScreen& screen, const QRect& area, const QImage& expected, int tolerance)
{
    const QImage shown = screen.picture(area);
    const QImage wanted = expected.convertToFormat(QImage::Format_RGB32);
    // A picture cut at the screen's edge, or not read at all, can't be matched pixel by pixel, so
    // the whole area counts as different.
    if (shown.size() != wanted.size())
        return area.width() * area.height();
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(wanted.constScanLine(y));
        // A channel off by exactly the tolerance still matches: with 8, 100 against 108 is equal
        // and against 109 counts. A pixel counts once however many channels differ.
        for (int x = 0; x < shown.width(); ++x)
            if (std::abs(qRed(a[x]) - qRed(b[x])) > tolerance || std::abs(qGreen(a[x]) - qGreen(b[x])) > tolerance
                || std::abs(qBlue(a[x]) - qBlue(b[x])) > tolerance)
                ++count;
    }
    return count;
}

} // namespace vtr::test
