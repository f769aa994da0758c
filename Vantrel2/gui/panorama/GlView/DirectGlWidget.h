#pragma once

#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QSurfaceFormat>
#include <QWidget>
#include <QtGui/qopengl.h>

#include <memory>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;

// An OpenGL widget that draws straight into a native window of its own and presents it with a
// buffer swap of its own pixels: no off-screen frame that the top-level window then composes
// with everything else on every frame (which a software rasteriser pays for in full).
// The interface is the part of QOpenGLWidget its users need: initializeGL/resizeGL/paintGL,
// update(), makeCurrent(), context(), grabFramebuffer() and frameSwapped(). The context is made
// when the widget is first drawn or grabbed (not tried again in the same window once refused), and
// made anew when the widget moves
// to another top-level window (its aboutToBeDestroyed tells the owner to let go of its GL
// objects). QWidget::grab() and render() get the frame as grabFramebuffer() draws it.
// The native window is a child of the window of the nearest ancestor that has one, kept there as
// ancestors move, change size or go to another window (a dock floated or docked again, a panel
// taken into a window of its own and back): taken into the new one, placed over the widget and
// cut to the part of it that its ancestors leave visible, as Qt clips every other widget, so that
// it never shows over a neighbour (a dock beside a too-wide panel) nor outside its window. When
// the window it is in goes first (a hidden ancestor taken out of its window and deleted later),
// the widget's own is taken out of it first, so that the widget never holds a deleted window.
class DirectGlWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DirectGlWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~DirectGlWidget() override;

    // The format of the context; takes effect when the context is next made.
    void setFormat(const QSurfaceFormat& format);
    QSurfaceFormat format() const;

    bool isValid() const;
    QOpenGLContext* context() const;

    // Makes the context current on the widget's window, or on an off-screen surface while the
    // window is not there; makes the context first if needed. doneCurrent() releases it.
    void makeCurrent();
    void doneCurrent();

    // The framebuffer paintGL draws into: 0 on the window, the grab's while grabbing.
    GLuint defaultFramebufferObject() const;

    // Draws a frame into an off-screen framebuffer and returns it (RGB32 unless the format has
    // alpha); a null image if no context can be made.
    QImage grabFramebuffer();

signals:
    void frameSwapped();

protected:
    virtual void initializeGL() {}
    virtual void resizeGL(int w, int h);
    virtual void paintGL() {}

    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ensureContext();
    void releaseContext();
    QSize pixelSize() const;
    void prepareViewport(QSize pixels);
    void watchWindowHolder();
    // Watches every ancestor up to the top-level widget for what moves the native window.
    void watchAncestors();
    // Puts the native window into its holder's window, over the widget, cut to what shows.
    void placeWindow();

    QSurfaceFormat m_format;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_offscreen;
    QWidget* m_contextWindow = nullptr;
    QObject* m_windowHolder = nullptr;
    QMetaObject::Connection m_holderGone;
    std::vector<QPointer<QWidget>> m_ancestors;
    QSize m_glSize;
    GLuint m_targetFbo = 0;
    bool m_contextFailed = false;
};
