#include "DirectGlWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPaintEvent>
#include <QRectF>
#include <QResizeEvent>
#include <QWindow>

DirectGlWidget::DirectGlWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags),
      m_format(QSurfaceFormat::defaultFormat())
{
    // A native window of its own, and only its own: its siblings and ancestors stay in the
    // top-level window's raster backing store.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

DirectGlWidget::~DirectGlWidget()
{
    QObject::disconnect(m_holderGone);
    releaseContext();
}

void DirectGlWidget::watchWindowHolder()
{
    QWindow* own = windowHandle();
    QObject* holder = own ? own->parent() : nullptr;
    if (holder == m_windowHolder)
        return;
    QObject::disconnect(m_holderGone);
    m_holderGone = {};
    m_windowHolder = holder;
    if (!holder)
        return;
    // destroyed() comes before the holder deletes its children.
    m_holderGone = connect(holder, &QObject::destroyed, this, [this, own] {
        m_windowHolder = nullptr;
        if (windowHandle() == own)
            own->setParent(nullptr);
    }, Qt::DirectConnection);
}

void DirectGlWidget::setFormat(const QSurfaceFormat& format)
{
    m_format = format;
}

QSurfaceFormat DirectGlWidget::format() const
{
    return m_context ? m_context->format() : m_format;
}

bool DirectGlWidget::isValid() const
{
    return m_context && m_context->isValid();
}

QOpenGLContext* DirectGlWidget::context() const
{
    return m_context.get();
}

GLuint DirectGlWidget::defaultFramebufferObject() const
{
    return m_targetFbo;
}

QPaintEngine* DirectGlWidget::paintEngine() const
{
    return nullptr;
}

void DirectGlWidget::resizeGL(int w, int h)
{
    Q_UNUSED(w)
    Q_UNUSED(h)
}

QSize DirectGlWidget::pixelSize() const
{
    return size() * devicePixelRatioF();
}

void DirectGlWidget::makeCurrent()
{
    if (!m_context)
        return;
    QWindow* window = windowHandle();
    if (window && window->handle() && testAttribute(Qt::WA_WState_Created))
        m_context->makeCurrent(window);
    else
        m_context->makeCurrent(m_offscreen.get());
}

void DirectGlWidget::doneCurrent()
{
    if (m_context)
        m_context->doneCurrent();
}

bool DirectGlWidget::ensureContext()
{
    if (m_context)
        return m_context->isValid();
    if (m_contextFailed)
        return false;
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(m_format);
    if (QOpenGLContext* share = QOpenGLContext::globalShareContext())
        context->setShareContext(share);
    if (!context->create()) {
        m_contextFailed = true;
        return false;
    }
    auto offscreen = std::make_unique<QOffscreenSurface>(screen());
    offscreen->setFormat(context->format());
    offscreen->create();
    m_context = std::move(context);
    m_offscreen = std::move(offscreen);
    m_contextWindow = window();
    m_glSize = QSize();
    makeCurrent();
    initializeGL();
    return true;
}

void DirectGlWidget::releaseContext()
{
    m_presenter = {};
    m_presenterWindow = 0;
    m_holdsLast = false;
    if (!m_context)
        return;
    // Current while it goes, so that those holding GL objects in it can delete them.
    QOpenGLContext* context = m_context.get();
    context->makeCurrent(m_offscreen.get());
    delete context;
    (void)m_context.release();
    m_offscreen.reset();
    m_contextWindow = nullptr;
    m_glSize = QSize();
}

void DirectGlWidget::prepareViewport(QSize pixels)
{
    if (m_glSize != pixels) {
        m_glSize = pixels;
        resizeGL(width(), height());
    }
    m_context->functions()->glViewport(0, 0, pixels.width(), pixels.height());
}

QImage DirectGlWidget::grabFramebuffer()
{
    if (!ensureContext())
        return {};
    // paintGL draws this frame elsewhere: the window's next frame is drawn whole.
    m_holdsLast = false;
    makeCurrent();
    const QSize pixels = pixelSize().expandedTo(QSize(1, 1));
    QOpenGLFramebufferObject fbo(pixels, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!fbo.isValid())
        return {};
    fbo.bind();
    m_targetFbo = fbo.handle();
    prepareViewport(pixels);
    paintGL();
    QOpenGLFunctions* f = m_context->functions();
    f->glFlush();
    f->glBindFramebuffer(GL_FRAMEBUFFER, fbo.handle());
    const bool alpha = m_context->format().hasAlpha();
    QImage image(pixels, alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888);
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    m_targetFbo = 0;
    fbo.release();
    image = image.mirrored().convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatioF());
    return image;
}

void DirectGlWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    // QWidget::render() and grab() paint into another device: give them the frame.
    if (redirected(nullptr) || sharedPainter()) {
        const QImage frame = grabFramebuffer();
        QPainter painter(this);
        painter.drawImage(rect(), frame);
        return;
    }
    watchWindowHolder();
    QWindow* window = windowHandle();
    if (!window || !window->handle() || !ensureContext())
        return;
    if (!m_context->makeCurrent(window))
        return;
    if (window->winId() != m_presenterWindow) {
        m_presenter = PartialPresenter(m_context.get(), window);
        m_presenterWindow = window->winId();
        m_holdsLast = false;
    }
    if (m_exposeWatched != window) {
        if (m_exposeWatched)
            m_exposeWatched->removeEventFilter(this);
        m_exposeWatched = window;
        window->installEventFilter(this);
    }
    const QSize pixels = pixelSize();
    if (m_presenter.isValid() && pixels != m_keptSize && m_keptSize.isValid()) {
        // A back buffer that is never swapped takes the window's new size when the context is
        // made current on it anew.
        m_context->makeCurrent(m_offscreen.get());
        m_context->makeCurrent(window);
    }
    m_frameKept = m_presenter.isValid() && m_holdsLast && pixels == m_keptSize;
    m_presented.clear();
    m_inWindowFrame = true;
    m_targetFbo = m_context->defaultFramebufferObject();
    prepareViewport(pixels);
    paintGL();
    m_inWindowFrame = false;
    present(window, pixels);
    m_targetFbo = 0;
    emit frameSwapped();
}

void DirectGlWidget::presentOnly(const QRect& rect)
{
    if (m_inWindowFrame && m_frameKept)
        m_presented.push_back(rect);
}

void DirectGlWidget::present(QWindow* window, QSize pixels)
{
    if (!m_presenter.isValid()) {
        m_context->swapBuffers(window);
        return;
    }
    m_context->functions()->glFlush();
    const QRect frame(QPoint(0, 0), pixels);
    if (!m_frameKept || m_presentWhole || m_presented.empty()) {
        m_presenter.present(0, 0, pixels.width(), pixels.height());
    } else {
        const qreal ratio = devicePixelRatioF();
        for (const QRect& r : m_presented) {
            const QRect p = QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio)
                                .toAlignedRect()
                                .intersected(frame);
            // GL's window coordinates count rows from the bottom.
            m_presenter.present(p.x(), pixels.height() - p.y() - p.height(), p.width(), p.height());
        }
    }
    m_presented.clear();
    m_holdsLast = true;
    m_keptSize = pixels;
    m_presentWhole = false;
}

void DirectGlWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_context)
        return;
    makeCurrent();
    prepareViewport(pixelSize());
    update();
}

bool DirectGlWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The native window lost pixels: its next frame is presented whole (the repaint Qt makes of
    // the expose comes after this).
    if (watched == m_exposeWatched && event->type() == QEvent::Expose)
        m_presentWhole = true;
    return QWidget::eventFilter(watched, event);
}

bool DirectGlWidget::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
        watchWindowHolder();
    // Another top-level window: the surface may be a new one, so the context is made anew on
    // the next frame.
    if (event->type() == QEvent::ParentChange) {
        m_contextFailed = false;
        if (m_context && window() != m_contextWindow) {
            releaseContext();
            update();
        }
    }
    return QWidget::event(event);
}
