#include "DirectGlWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWindow>

#include <algorithm>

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
    for (const QPointer<QWidget>& up : m_ancestors)
        if (up)
            up->removeEventFilter(this);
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
    // destroyed() comes before the holder deletes its children. A window Qt has already moved
    // to the widget's new top level (a dock docked again) stays where it is.
    m_holderGone = connect(holder, &QObject::destroyed, this, [this, own, holder] {
        m_windowHolder = nullptr;
        if (windowHandle() == own && own->parent() == holder)
            own->setParent(nullptr);
    }, Qt::DirectConnection);
}

void DirectGlWidget::watchAncestors()
{
    std::vector<QPointer<QWidget>> chain;
    for (QWidget* up = isWindow() ? nullptr : parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget())
        chain.emplace_back(up);
    const auto holds = [](const std::vector<QPointer<QWidget>>& list, const QWidget* w) {
        return std::any_of(list.begin(), list.end(), [w](const QPointer<QWidget>& p) { return p.data() == w; });
    };
    for (const QPointer<QWidget>& old : m_ancestors)
        if (old && !holds(chain, old.data()))
            old->removeEventFilter(this);
    for (const QPointer<QWidget>& up : chain)
        if (!holds(m_ancestors, up.data()))
            up->installEventFilter(this);
    m_ancestors = std::move(chain);
}

void DirectGlWidget::placeWindow()
{
    QWindow* own = windowHandle();
    if (!own || isWindow() || !testAttribute(Qt::WA_WState_Created))
        return;
    // The nearest ancestor with a window of its own, the top level at the farthest.
    QWidget* holder = parentWidget();
    while (holder && !holder->internalWinId() && !holder->isWindow())
        holder = holder->parentWidget();
    QWindow* holderWindow = holder && holder->internalWinId() ? holder->windowHandle() : nullptr;
    if (!holderWindow)
        return; // the holder takes this window in when it makes its own
    if (own->parent() != holderWindow)
        own->setParent(holderWindow);
    const QRect place(mapTo(holder, QPoint(0, 0)), size());
    if (own->geometry() != place)
        own->setGeometry(place);

    // What the ancestors leave visible of the widget, in its own coordinates; a native window is
    // clipped only by native ones.
    QRect visible = rect();
    QPoint origin;
    for (const QWidget* w = this; w != holder; w = w->parentWidget()) {
        origin -= w->pos();
        visible &= QRect(origin, w->parentWidget()->size());
    }
    // An empty mask is none at all: nothing shows through a pixel outside the window. Only the X
    // platform cuts windows by a mask; the others warn at every set (the tests' offscreen one).
    static const bool masks = QGuiApplication::platformName() == QLatin1String("xcb");
    const QRegion mask = visible == rect() ? QRegion() : QRegion(visible.isEmpty() ? QRect(-1, -1, 1, 1) : visible);
    if (masks && own->mask() != mask)
        own->setMask(mask);
    watchWindowHolder();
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
    m_targetFbo = m_context->defaultFramebufferObject();
    prepareViewport(pixelSize());
    paintGL();
    m_context->swapBuffers(window);
    m_targetFbo = 0;
    emit frameSwapped();
}

void DirectGlWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeWindow();
    if (!m_context)
        return;
    makeCurrent();
    prepareViewport(pixelSize());
    update();
    // The window has its new size on the screen now: its frame goes ahead of the top level's
    // repaint, which would keep the old picture (and black where it grew) on it meanwhile. The
    // request update() queued behind that repaint is taken back (a second would be dropped).
    QCoreApplication::removePostedEvents(this, QEvent::UpdateRequest);
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::HighEventPriority);
}

bool DirectGlWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // Another top-level window: the surface may be a new one, so the context is made anew
        // on the next frame.
        m_contextFailed = false;
        if (m_context && window() != m_contextWindow) {
            releaseContext();
            update();
        }
        watchAncestors();
        placeWindow();
        break;
    case QEvent::Show:
    case QEvent::WinIdChange:
        // A widget made with its parent has had no parent change.
        watchAncestors();
        placeWindow();
        watchWindowHolder();
        break;
    case QEvent::Move:
        placeWindow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool DirectGlWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        placeWindow();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::WinIdChange:
        placeWindow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
