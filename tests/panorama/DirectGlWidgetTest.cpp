// The native-window GL widget the panorama and the band scope draw in, on a real X server with
// Mesa: its frames in a window of its own and in grabs, a new context in another window, a
// top-level window deleted before the widget that was in it, and its window as the server has it:
// cut to what a too-small container shows, and inside the top level it is taken to.
#include "DirectGlWidget.h"
#include "GlSurface.h"
#include "KeepGlDriverLoaded.h"
#include "TestEnv.h"
#include "XServerScreen.h"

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

// A shown top-level window holding a container with the GL widget and an ordinary sibling, the
// widget's first frame drawn (on an X server; skipped elsewhere).
class ShownGlWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        vtr::test::useProgramFormat();
        top->resize(300, 200);
        container->setGeometry(10, 10, 200, 150);
        sibling->setGeometry(220, 10, 60, 60);
        gl->setGeometry(0, 0, 200, 150);
        QSignalSpy frames(gl, &DirectGlWidget::frameSwapped);
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
        ASSERT_TRUE(frames.count() > 0 || frames.wait(10000));
        vtr::test::keepGlDriverLoaded();
    }

    std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
    QWidget* container = new QWidget(top.get());
    QWidget* sibling = new QWidget(top.get());
    Solid* gl = new Solid(container);
};

} // namespace

TEST_F(ShownGlWidget, DrawsInAWindowOfItsOwnAndIntoGrabs)
{
    ASSERT_TRUE(gl->isValid());
    EXPECT_EQ(gl->initialized, 1);
    // Its own native window; its parent and its sibling stay in the top-level's.
    ASSERT_NE(gl->windowHandle(), nullptr);
    EXPECT_NE(gl->internalWinId(), top->internalWinId());
    EXPECT_EQ(container->internalWinId(), WId(0));
    EXPECT_EQ(sibling->internalWinId(), WId(0));

    const QImage frame = gl->grabFramebuffer();
    ASSERT_EQ(frame.size(), QSize(200, 150));
    EXPECT_TRUE(near(frame.pixel(100, 75), kSolid));
    // The window's grab shows the frame where the widget is.
    const QImage whole = top->grab().toImage();
    EXPECT_TRUE(near(whole.pixel(110, 85), kSolid));
    EXPECT_FALSE(near(whole.pixel(250, 150), kSolid));
}

TEST_F(ShownGlWidget, AnotherWindowMakesTheContextAnew)
{
    QOpenGLContext* first = gl->context();
    QSignalSpy gone(first, &QOpenGLContext::aboutToBeDestroyed);

    QWidget other;
    other.resize(260, 200);
    auto* layout = new QVBoxLayout(&other);
    layout->addWidget(gl);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    EXPECT_EQ(gone.count(), 1);
    ASSERT_TRUE(vtr::test::waitFor([&] { return gl->isValid() && gl->initialized == 2; }, 10000));
    EXPECT_TRUE(near(gl->grabFramebuffer().pixel(20, 20), kSolid));
}

TEST_F(ShownGlWidget, OutlivesTheTopLevelWindowItWasShownIn)
{
    // Taken out while hidden: its native window stays a child of the old top-level's, which
    // then goes first.
    container->hide();
    container->setParent(nullptr);
    top.reset();
    std::unique_ptr<QWidget> alone(container);
    QSignalSpy frames(gl, &DirectGlWidget::frameSwapped);
    alone->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alone.get()));
    ASSERT_TRUE(frames.count() > 0 || frames.wait(10000));
    EXPECT_TRUE(near(gl->grabFramebuffer().pixel(100, 75), kSolid));
    alone.reset();
}

TEST_F(ShownGlWidget, ShowsNoMoreThanItsContainersLeaveVisible)
{
    vtr::test::XServerScreen screen;
    ASSERT_TRUE(screen.valid());
    const auto shown = [&] {
        screen.sync();
        return screen.window(gl->internalWinId()).shown;
    };
    // The container narrower and lower than the widget, as a dock beside a too-wide panel
    // leaves it; then moved, and made large again.
    container->setGeometry(10, 10, 120, 90);
    const QRect cut(vtr::test::globalRect(container));
    EXPECT_TRUE(vtr::test::waitFor([&] { return shown() == QRegion(cut); }, 10000)) << shown().boundingRect().width();
    container->move(40, 30);
    EXPECT_TRUE(vtr::test::waitFor([&] { return shown() == QRegion(vtr::test::globalRect(container)); }, 10000));
    // Wholly clipped: nothing shows.
    gl->move(130, 0);
    EXPECT_TRUE(vtr::test::waitFor([&] { return shown().isEmpty(); }, 10000));
    gl->move(0, 0);
    container->resize(260, 180);
    EXPECT_TRUE(vtr::test::waitFor([&] { return shown() == QRegion(vtr::test::globalRect(gl)); }, 10000));
    EXPECT_TRUE(vtr::test::misplacedNativeWidgets(screen).isEmpty());
}

TEST_F(ShownGlWidget, FollowsItsContainerFromAWindowOfItsOwnIntoAnother)
{
    vtr::test::XServerScreen screen;
    ASSERT_TRUE(screen.valid());
    // The container in a window of its own (a floated dock holding a panel), then that one into
    // another shown window (the dock docked again): the widget's window is in the new top level's,
    // where Qt has it, and moves with it.
    auto dock = std::make_unique<QWidget>();
    dock->setGeometry(400, 300, 260, 200);
    container->setParent(dock.get());
    container->move(5, 5);
    dock->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock.get()));
    EXPECT_TRUE(vtr::test::waitFor([&] { return screen.isInside(gl->internalWinId(), dock->internalWinId()); }, 10000));

    QWidget other;
    other.setGeometry(100, 100, 320, 240);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    dock->setParent(&other);
    dock->move(20, 30);
    dock->show();
    const auto inPlace = [&] {
        screen.sync();
        const auto x = screen.window(gl->internalWinId());
        return x.viewable && x.ancestors.contains(other.internalWinId()) && x.geometry == vtr::test::globalRect(gl);
    };
    EXPECT_TRUE(vtr::test::waitFor(inPlace, 10000)) << qPrintable(vtr::test::misplacedNativeWidgets(screen).join("; "));
    other.move(160, 140);
    EXPECT_TRUE(vtr::test::waitFor([&] { return other.pos() == QPoint(160, 140) && inPlace(); }, 10000));
    EXPECT_TRUE(vtr::test::misplacedNativeWidgets(screen).isEmpty());
    QSignalSpy frames(gl, &DirectGlWidget::frameSwapped);
    gl->update();
    EXPECT_TRUE(frames.wait(10000));
    container->setParent(top.get()); // goes with the fixture's window
    dock.release()->setParent(top.get());
}

TEST_F(ShownGlWidget, ResizedShowsItsNewFrameAheadOfTheWindowsRepaint)
{
    // Its window takes the new size on the screen at once: the frame of that size comes before
    // the top level repaints what changed with it, not after it.
    struct Order : QObject
    {
        QStringList* seen = nullptr;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::UpdateRequest)
                *seen << QStringLiteral("window");
            return false;
        }
    };
    QCoreApplication::sendPostedEvents();
    QStringList seen;
    Order order;
    order.seen = &seen;
    top->installEventFilter(&order);
    QObject::connect(gl, &DirectGlWidget::frameSwapped, &order,
                     [&] { seen << QStringLiteral("%1x%2").arg(gl->width()).arg(gl->height()); });
    // The window's repaint and a frame asked for before the resize (as a panorama does all the
    // time) are both waiting.
    sibling->update();
    gl->update();
    container->resize(220, 170);
    gl->resize(220, 170);
    ASSERT_TRUE(vtr::test::waitFor([&] { return seen.contains("window") && seen.contains("220x170"); }, 10000))
        << qPrintable(seen.join(' '));
    EXPECT_LT(seen.indexOf("220x170"), seen.indexOf("window")) << qPrintable(seen.join(' '));
    top->removeEventFilter(&order);
}
