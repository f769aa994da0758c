// The native-window GL widget the panorama and the band scope draw in, on a real X server with
// Mesa: its frames in a window of its own and in grabs, a new context in another window, and a
// top-level window deleted before the widget that was in it.
#include "DirectGlWidget.h"
#include "GlSurface.h"
#include "KeepGlDriverLoaded.h"
#include "TestEnv.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Clears to one colour; counts its GL set-ups.
class Solid : public DirectGlWidget
{
public:
    explicit Solid(QWidget* parent = nullptr) : DirectGlWidget(parent) {}
    int initialized = 0;

protected:
    void initializeGL() override { ++initialized; }
    void paintGL() override
    {
        QOpenGLFunctions* f = context()->functions();
        f->glClearColor(0.8f, 0.2f, 0.1f, 1.0f);
        f->glClear(GL_COLOR_BUFFER_BIT);
    }
};

const QRgb kSolid = qRgb(204, 51, 26);

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1
           && std::abs(qBlue(a) - qBlue(b)) <= 1;
}

// A top-level window holding a container with the GL widget and an ordinary sibling.
struct Scene
{
    std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
    QWidget* container = new QWidget(top.get());
    QWidget* sibling = new QWidget(top.get());
    Solid* gl = new Solid(container);

    Scene()
    {
        top->resize(300, 200);
        container->setGeometry(10, 10, 200, 150);
        sibling->setGeometry(220, 10, 60, 60);
        gl->setGeometry(0, 0, 200, 150);
    }
    bool showAndDraw()
    {
        QSignalSpy frames(gl, &DirectGlWidget::frameSwapped);
        top->show();
        return QTest::qWaitForWindowExposed(top.get()) && (frames.count() > 0 || frames.wait(10000));
    }
};

bool xcb()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

TEST(DirectGlWidget, DrawsInAWindowOfItsOwnAndIntoGrabs)
{
    if (!xcb())
        GTEST_SKIP() << "needs an X server";
    vtr::test::useProgramFormat();
    Scene s;
    ASSERT_TRUE(s.showAndDraw());
    vtr::test::keepGlDriverLoaded();
    ASSERT_TRUE(s.gl->isValid());
    EXPECT_EQ(s.gl->initialized, 1);
    // Its own native window; its parent and its sibling stay in the top-level's.
    ASSERT_NE(s.gl->windowHandle(), nullptr);
    EXPECT_NE(s.gl->internalWinId(), s.top->internalWinId());
    EXPECT_EQ(s.container->internalWinId(), WId(0));
    EXPECT_EQ(s.sibling->internalWinId(), WId(0));

    const QImage frame = s.gl->grabFramebuffer();
    ASSERT_EQ(frame.size(), QSize(200, 150));
    EXPECT_TRUE(near(frame.pixel(100, 75), kSolid));
    // The window's grab shows the frame where the widget is.
    const QImage whole = s.top->grab().toImage();
    EXPECT_TRUE(near(whole.pixel(110, 85), kSolid));
    EXPECT_FALSE(near(whole.pixel(250, 150), kSolid));
}

TEST(DirectGlWidget, AnotherWindowMakesTheContextAnew)
{
    if (!xcb())
        GTEST_SKIP() << "needs an X server";
    vtr::test::useProgramFormat();
    Scene s;
    ASSERT_TRUE(s.showAndDraw());
    QOpenGLContext* first = s.gl->context();
    QSignalSpy gone(first, &QOpenGLContext::aboutToBeDestroyed);

    QWidget other;
    other.resize(260, 200);
    auto* layout = new QVBoxLayout(&other);
    layout->addWidget(s.gl);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    EXPECT_EQ(gone.count(), 1);
    ASSERT_TRUE(vtr::test::waitFor([&] { return s.gl->isValid() && s.gl->initialized == 2; }, 10000));
    EXPECT_TRUE(near(s.gl->grabFramebuffer().pixel(20, 20), kSolid));
}

TEST(DirectGlWidget, OutlivesTheTopLevelWindowItWasShownIn)
{
    if (!xcb())
        GTEST_SKIP() << "needs an X server";
    vtr::test::useProgramFormat();
    Scene s;
    ASSERT_TRUE(s.showAndDraw());
    // Taken out while hidden: its native window stays a child of the old top-level's, which
    // then goes first.
    s.container->hide();
    s.container->setParent(nullptr);
    s.top.reset();
    std::unique_ptr<QWidget> container(s.container);
    QSignalSpy frames(s.gl, &DirectGlWidget::frameSwapped);
    container->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(container.get()));
    ASSERT_TRUE(frames.count() > 0 || frames.wait(10000));
    EXPECT_TRUE(near(s.gl->grabFramebuffer().pixel(100, 75), kSolid));
    container.reset();
}
