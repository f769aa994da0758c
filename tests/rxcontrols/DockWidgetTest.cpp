// The dock that reports its closing, and the full-screen border switch.
#include "VtrDockWidget.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(VtrDockWidget, ClosedComesWhileStillVisibleThenItHides)
{
    QMainWindow window;
    auto* dock = new VtrDockWidget(QStringLiteral("Mixer RX1"), &window);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    window.show();
    // A child dock counts as visible only once its window is shown, so this wait comes before the
    // visibility checks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(dock->isVisible());
    EXPECT_EQ(dock->windowTitle(), "Mixer RX1");

    int closedCount = 0;
    bool visibleInSlot = false;
    QObject::connect(dock, &VtrDockWidget::closed, [&] {
        ++closedCount;
        // The lambda runs directly inside close(), so this records the dock's state at the moment
        // of the signal, before the hide that is checked below.
        visibleInSlot = dock->isVisible();
    });
    EXPECT_TRUE(dock->close());
    EXPECT_EQ(closedCount, 1);
    EXPECT_TRUE(visibleInSlot);
    EXPECT_FALSE(dock->isVisible());
}

TEST(VtrDockWidget, BorderInFullScreenDoesNothingWithoutThePlatformFunction)
{
    QMainWindow window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The native window handle exists only after the widget has been shown, hence the order here.
    QWindow* handle = window.windowHandle();
    ASSERT_TRUE(handle);
    const Qt::WindowFlags flags = handle->flags();
    const QRect geometry = handle->geometry();
    const Qt::WindowStates states = handle->windowStates();

    setHasBorderInFullScreen(handle, true);
    setHasBorderInFullScreen(handle, false);
    // A null window must be accepted and ignored. The flags, geometry and state compared below
    // were taken before all three calls.
    setHasBorderInFullScreen(nullptr, true);
    EXPECT_EQ(handle->flags(), flags);
    EXPECT_EQ(handle->geometry(), geometry);
    EXPECT_EQ(handle->windowStates(), states);
    EXPECT_TRUE(window.isVisible());
}

} // namespace
