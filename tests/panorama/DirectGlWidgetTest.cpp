// The native-window GL widget the panorama and the band scope draw in, on a real X server with
// Mesa: its frames in a window of its own and in grabs, a new context in another window, a
// top-level window deleted before the widget that was in it, its window as the server has it:
// cut to what a too-small container shows, and inside the top level it is taken to, and the kept
// frames that present only what they name, as the X server shows them.
#include "DirectGlWidget.h"
#include "GlSurface.h"
#include "KeepGlDriverLoaded.h"
#include "TestEnv.h"
#include "XServerScreen.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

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

// A whole frame in one colour; a kept frame fills the whole back buffer with another but
// presents only 'part'. Notes whether each frame was kept.
class Patches : public DirectGlWidget
{
public:
    explicit Patches(QWidget* parent = nullptr) : DirectGlWidget(parent) {}
    QRect part{20, 30, 40, 20};
    std::vector<bool> kept;

protected:
    void paintGL() override
    {
        kept.push_back(frameKept());
        QOpenGLFunctions* f = context()->functions();
        if (frameKept()) {
            f->glClearColor(0.1f, 0.3f, 0.9f, 1.0f);
            presentOnly(part);
        } else {
            f->glClearColor(0.8f, 0.2f, 0.1f, 1.0f);
        }
        f->glClear(GL_COLOR_BUFFER_BIT);
    }
};

const QRgb kPatch = qRgb(26, 77, 230);

// What the X server shows of a widget's native window.
QImage onScreen(QWidget* w)
{
    QCoreApplication::processEvents();
    return w->screen()->grabWindow(w->winId()).toImage();
}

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
    // Nor one beside it in its own parent (the application's attribute, as the program sets it).
    auto* beside = new QWidget(container);
    beside->show();
    EXPECT_EQ(beside->internalWinId(), WId(0));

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
    // Its owner lets go of its GL objects there, through the widget.
    bool reachedThere = false;
    QObject::connect(first, &QOpenGLContext::aboutToBeDestroyed, gl, [&] {
        gl->makeCurrent();
        reachedThere = gl->context() == first && QOpenGLContext::currentContext() == first;
    }, Qt::DirectConnection);

    QWidget other;
    other.resize(260, 200);
    auto* layout = new QVBoxLayout(&other);
    layout->addWidget(gl);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    EXPECT_EQ(gone.count(), 1);
    EXPECT_TRUE(reachedThere);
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

// Where the renderer draws on the processor (Mesa's, here), a frame after a whole one is kept: only
// what it names reaches the screen. After a grab or a resize the frame is whole again, and after an
// expose (a window over it goes) the whole back buffer is presented.
TEST(KeptGlFrames, PresentOnlyWhatTheyNameUntilTheWindowLosesPixels)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    vtr::test::useProgramFormat();
    QWidget top;
    top.resize(300, 200);
    auto* gl = new Patches(&top);
    gl->setGeometry(10, 10, 200, 150);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    vtr::test::keepGlDriverLoaded();
    QSignalSpy frames(gl, &DirectGlWidget::frameSwapped);
    const auto nextFrame = [&] {
        const int before = frames.count();
        gl->update();
        return vtr::test::waitFor([&] { return frames.count() > before; }, 10000);
    };
    // The exposes of the first show over, a grab makes the next frame whole.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(nextFrame());
    EXPECT_FALSE(gl->kept.front());
    gl->grabFramebuffer();
    gl->kept.clear();
    ASSERT_TRUE(nextFrame());
    ASSERT_TRUE(nextFrame());
    ASSERT_EQ(gl->kept.size(), 2u);
    EXPECT_FALSE(gl->kept[0]);
    ASSERT_TRUE(gl->kept[1]) << "a software renderer on GLX keeps the frame";

    QImage shown = onScreen(gl);
    EXPECT_TRUE(near(shown.pixel(30, 40), kPatch));
    EXPECT_TRUE(near(shown.pixel(59, 49), kPatch));
    EXPECT_TRUE(near(shown.pixel(100, 100), kSolid)) << "the rest of the window as the first frame left it";
    EXPECT_TRUE(near(shown.pixel(19, 40), kSolid));

    // A window over part of it, then gone: the X server asks for those pixels again, and the whole
    // back buffer (the kept frame's colour) is presented.
    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    cover.setGeometry(top.geometry().x() + 120, top.geometry().y() + 90, 80, 60);
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    const int before = frames.count();
    cover.hide();
    ASSERT_TRUE(vtr::test::waitFor([&] { return frames.count() > before; }, 10000));
    shown = onScreen(gl);
    EXPECT_TRUE(near(shown.pixel(100, 100), kPatch));
    EXPECT_TRUE(near(shown.pixel(190, 140), kPatch));

    // Grown: drawn whole at the new size (then kept, and presented whole for the expose of the
    // new pixels).
    gl->kept.clear();
    gl->resize(260, 180);
    ASSERT_TRUE(vtr::test::waitFor([&] { return !gl->kept.empty(); }, 10000));
    EXPECT_FALSE(gl->kept.front());
    shown = onScreen(gl);
    ASSERT_EQ(shown.size(), QSize(260, 180));
    for (const QPoint& at : {QPoint(250, 170), QPoint(30, 40), QPoint(5, 170)})
        EXPECT_TRUE(near(shown.pixel(at), kSolid) || near(shown.pixel(at), kPatch)) << at.x() << "," << at.y();

    // The next frame is kept again.
    ASSERT_TRUE(nextFrame());
    EXPECT_TRUE(gl->kept.back());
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
