/*
 * Decides once, at construction, whether part of a window's back buffer can be copied to the
 * screen. Each check that fails returns early and leaves m_copy null, so isValid() stays false and
 * present() does nothing. The context has to be current on the calling thread by then, since both
 * the display and the renderer query depend on it.
 */
#include "PartialPresenter.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QOpenGLContext>
#include <QVariant>
#include <QWindow>

// Last: it brings Xlib's macros.
#include <QtPlatformHeaders/QGLXNativeContext>

namespace {

#ifndef GLX_RENDERER_ACCELERATED_MESA
#define GLX_RENDERER_ACCELERATED_MESA 0x8186
#endif

using QueryRenderer = Bool (*)(int attribute, unsigned int* value);
using CopySubBuffer = void (*)(Display* display, GLXDrawable drawable, int x, int y, int width, int height);

bool hasExtension(const char* list, const char* name)
{
    // Whole names are compared, so a longer extension name that merely contains this one doesn't
    // match; a null list has none.
    return list && QByteArray(list).split(' ').contains(QByteArray(name));
}

template <typename F>
F resolve(const char* name)
{
    return reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

} // namespace

PartialPresenter::PartialPresenter(QOpenGLContext* context, QWindow* window)
{
    if (!context || !window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const QVariant handle = context->nativeHandle();
    if (!handle.canConvert<QGLXNativeContext>())
        return;
    const GLXContext glx = handle.value<QGLXNativeContext>().context();
    Display* display = glXGetCurrentDisplay();
    if (!glx || !display || glXGetCurrentContext() != glx)
        return;
    int screen = 0;
    if (glXQueryContext(display, glx, GLX_SCREEN, &screen) != Success)
        return;
    const char* extensions = glXQueryExtensionsString(display, screen);
    if (!hasExtension(extensions, "GLX_MESA_copy_sub_buffer") || !hasExtension(extensions, "GLX_MESA_query_renderer"))
        return;
    const auto accelerated = resolve<QueryRenderer>("glXQueryCurrentRendererIntegerMESA");
    // Only a successful query that answers 0 goes on.
    unsigned int onGpu = 1;
    if (!accelerated || !accelerated(GLX_RENDERER_ACCELERATED_MESA, &onGpu) || onGpu != 0)
        return;
    // Kept untyped, so that the header needs no Xlib types; present() casts it back before the
    // call.
    m_copy = resolve<void (*)()>("glXCopySubBufferMESA");
    m_display = display;
    m_drawable = window->winId();
}

void PartialPresenter::present(int x, int y, int width, int height) const
{
    if (m_copy && width > 0 && height > 0)
        reinterpret_cast<CopySubBuffer>(m_copy)(static_cast<Display*>(m_display), m_drawable, x, y, width, height);
}
