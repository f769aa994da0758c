// The program's native GL views (the panoramas, the band scope) as the X server shows them, read
// from the server itself: its windows' tree and geometry and the screen's pixels. The program is
// started with a fresh configuration and powered on against the simulated radio's executable.
// In the first start's window with the memory panel open, no view shows over the panel; after the
// band scope is floated and docked again with its title button, after the second receiver goes to
// a window of its own and back, and after the needle meter's and the transmit analyser's docks are
// floated and docked again, every view lies inside its window and moves with it. The screen's pictures are kept in the pictures' folder ("native-views-WxH").
#include "DeviceControl.h"
#include "DirectGlWidget.h"
#include "ExtMeter.h"
#include "KeepGlDriverLoaded.h"
#include "PanBandScope.h"
#include "Pictures.h"
#include "ProgramWindows.h"
#include "RadioProcess.h"
#include "SMeter.h"
#include "SignalAnalyzerGui.h"
#include "AudioSpectrumWidget.h"
#include "TestEnv.h"
#include "Transmitter.h"
#include "XServerScreen.h"
#include "vtrBandScope.h"
#include "vtrMainWindow.h"
#include "vtrReceiverWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QOpenGLWidget>

#include <gtest/gtest.h>

#include <memory>

using vtr::test::globalRect;
using vtr::test::misplacedNativeWidgets;
using vtr::test::waitFor;
using vtr::test::XServerScreen;

namespace {

// How long what a loaded machine does late may take.
constexpr int settleBoundMs = 20000;

QString picturesDir()
{
    static const QString dir = [] {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const QString d =
            vtr::test::picturesDir() + QStringLiteral("/native-views-%1x%2").arg(screen.width()).arg(screen.height());
        QDir(d).removeRecursively(); // only this run's pictures
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

// The shown GL views that have no native window of their own.
QStringList viewsWithoutWindow()
{
    QStringList out;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (DirectGlWidget* view : top->findChildren<DirectGlWidget*>())
            if (view->isVisible() && !view->internalWinId())
                out << QLatin1String(view->metaObject()->className());
    return out;
}

QString joined(const QStringList& lines)
{
    return lines.join(QStringLiteral("; "));
}

class NativeViews : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        window = findMainWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        vtr::test::keepGlDriverLoaded();
        radio = std::make_unique<RadioProcess>();
        ASSERT_TRUE(radio->start(1899000.0, -75.0, -100.0)) << radio->output().toStdString();
        auto* address = window->deviceControl()->findChild<QLineEdit*>(QStringLiteral("leSdrAddr"));
        auto* port = window->deviceControl()->findChild<QSpinBox*>(QStringLiteral("sbPort"));
        ASSERT_TRUE(address && port);
        address->setText(radio->address().toString());
        port->setValue(radio->port());
        auto* power = window->findChild<QPushButton*>(QStringLiteral("ButtonPower"));
        ASSERT_NE(power, nullptr);
        QTest::mouseClick(power, Qt::LeftButton);
        ASSERT_TRUE(power->isChecked());
        ASSERT_TRUE(waitFor([] { return radio->answered() > 200; }, settleBoundMs)) << radio->output().toStdString();
    }

    static void TearDownTestSuite()
    {
        if (window) {
            auto* power = window->findChild<QPushButton*>(QStringLiteral("ButtonPower"));
            if (power && power->isChecked())
                QTest::mouseClick(power, Qt::LeftButton);
        }
        radio.reset();
    }

    void SetUp() override
    {
        if (!window || !radio)
            GTEST_SKIP() << "the program did not start receiving";
        ASSERT_TRUE(screen.valid()) << "needs an X server";
    }

    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(QLatin1String(name)); }

    // Waits until every shown view is where Qt has it (a view late on a loaded machine) and
    // reports those that are not.
    void expectViewsInPlace(const char* when)
    {
        waitFor([&] { return misplacedNativeWidgets(screen).isEmpty() && viewsWithoutWindow().isEmpty(); },
                settleBoundMs);
        EXPECT_EQ(joined(misplacedNativeWidgets(screen)).toStdString(), "") << when;
        EXPECT_EQ(joined(viewsWithoutWindow()).toStdString(), "") << when;
    }

    // Moves the main window by 'by' and checks that every view went with it.
    void expectViewsMoveWithTheWindow(const QPoint& by, const char* when)
    {
        const QPoint from = window->pos();
        window->move(from + by);
        EXPECT_TRUE(waitFor([&] { return window->pos() == from + by; }, settleBoundMs)) << when;
        expectViewsInPlace(when);
        window->move(from);
        waitFor([&] { return window->pos() == from; }, settleBoundMs);
    }

    void keepPicture(const QString& name)
    {
        screen.sync();
        screen.picture().save(picturesDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    static vtrMainWindow* window;
    static std::unique_ptr<RadioProcess> radio;
    XServerScreen screen;
};

vtrMainWindow* NativeViews::window = nullptr;
std::unique_ptr<RadioProcess> NativeViews::radio;

} // namespace

TEST_F(NativeViews, MemoryPanelShowsBesideThePanoramaInTheFirstStartsWindow)
{
    const QSize small(860, std::min(800, QGuiApplication::primaryScreen()->availableGeometry().height()));
    window->resize(small);
    ASSERT_TRUE(waitFor([&] { return window->size() == small; }, settleBoundMs));
    QPushButton* memory = button("ButtonMemory");
    auto* dock = window->findChild<QDockWidget*>(QStringLiteral("DockMemory"));
    ASSERT_TRUE(memory && dock);
    memory->click();
    ASSERT_TRUE(waitFor([&] { return dock->isVisible() && dock->width() > 100; }, settleBoundMs));

    // No view shows over the dock, and the screen holds the dock as Qt paints it.
    const auto viewsOverDock = [&] {
        QStringList over;
        screen.sync();
        for (DirectGlWidget* view : window->findChildren<DirectGlWidget*>())
            if (view->isVisible() && screen.window(view->internalWinId()).shown.intersects(globalRect(dock)))
                over << QLatin1String(view->metaObject()->className());
        return over;
    };
    // The part of the dock on the screen (a window manager's frame may push the window's foot off).
    const auto dockPixelsOff = [&] {
        screen.sync();
        const QRect shown = globalRect(dock) & QGuiApplication::primaryScreen()->geometry();
        return vtr::test::differingPixels(screen, shown,
                                          dock->grab(shown.translated(-globalRect(dock).topLeft())).toImage());
    };
    // A caret or a hover may differ; a view over the table differs in thousands of pixels.
    const int caretRoom = dock->height();
    waitFor([&] { return viewsOverDock().isEmpty() && dockPixelsOff() <= caretRoom; }, settleBoundMs);
    keepPicture(QStringLiteral("memory-860"));
    dock->grab().save(picturesDir() + QStringLiteral("/memory-860-as-qt-paints-it.png"));
    EXPECT_EQ(joined(viewsOverDock()).toStdString(), "");
    EXPECT_LE(dockPixelsOff(), caretRoom);
    expectViewsInPlace("with MEM");

    memory->click();
    ASSERT_TRUE(waitFor([&] { return !dock->isVisible(); }, settleBoundMs));
    expectViewsInPlace("after MEM");
}

TEST_F(NativeViews, BandScopeFloatedAndDockedAgainStaysInTheWindow)
{
    QPushButton* open = button("ButtonBandScope");
    auto* dock = window->findChild<QDockWidget*>(QStringLiteral("DockBandScope"));
    ASSERT_TRUE(open && dock);
    PanBandScope* scope = window->bandScope()->bandScope;
    if (!open->isChecked())
        open->click();
    ASSERT_TRUE(waitFor([&] { return scope->isVisible() && scope->width() > 100; }, settleBoundMs));
    expectViewsInPlace("band scope open");

    auto* floatButton = dock->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_floatbutton"));
    ASSERT_NE(floatButton, nullptr);
    QTest::mouseClick(floatButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return dock->isFloating() && dock->isVisible() && scope->isVisible(); }, settleBoundMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock));
    expectViewsInPlace("band scope floating");
    keepPicture(QStringLiteral("band-scope-floating"));

    QTest::mouseClick(floatButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !dock->isFloating() && scope->isVisible(); }, settleBoundMs));
    EXPECT_EQ(scope->window(), window);
    expectViewsInPlace("band scope docked again");
    keepPicture(QStringLiteral("band-scope-docked-again"));
    expectViewsMoveWithTheWindow(QPoint(37, 23), "main window moved");

    open->click();
    ASSERT_TRUE(waitFor([&] { return !scope->isVisible(); }, settleBoundMs));
}

TEST_F(NativeViews, SecondReceiverBackFromItsWindowStaysInTheMainWindow)
{
    QPushButton* rx2 = button("ButtonRx2Enabled");
    ASSERT_NE(rx2, nullptr);
    if (!rx2->isVisibleTo(window) || !rx2->isEnabled())
        GTEST_SKIP() << "the radio offers no second receiver";
    ASSERT_EQ(window->receiverWindows().size(), 2);
    vtrReceiverWindow* second = window->receiverWindows().at(1);
    auto* splitter = window->findChild<QSplitter*>(QStringLiteral("SplitterItems"));
    ASSERT_NE(splitter, nullptr);
    const auto choose = [&](const char* text) {
        for (QAction* action : window->findChild<QMenu*>(QStringLiteral("MenuRx2"))->actions())
            if (action->text() == QLatin1String(text)) {
                action->trigger();
                return true;
            }
        return false;
    };
    rx2->click();
    ASSERT_TRUE(rx2->isChecked());
    ASSERT_TRUE(waitFor([&] { return second->isVisible(); }, settleBoundMs));
    expectViewsInPlace("RX2 on");

    ASSERT_TRUE(choose("Window"));
    ASSERT_TRUE(waitFor([&] { return second->isWindow() && second->isVisible(); }, settleBoundMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    expectViewsInPlace("RX2 in its window");
    keepPicture(QStringLiteral("rx2-window"));

    ASSERT_TRUE(choose("Vertical"));
    ASSERT_TRUE(waitFor([&] { return second->parentWidget() == splitter && second->isVisible(); }, settleBoundMs));
    EXPECT_EQ(second->window(), window);
    expectViewsInPlace("RX2 back to Vertical");
    keepPicture(QStringLiteral("rx2-vertical"));
    expectViewsMoveWithTheWindow(QPoint(29, 31), "main window moved");

    rx2->click();
    ASSERT_FALSE(rx2->isChecked());
    ASSERT_TRUE(waitFor([&] { return !second->isVisible(); }, settleBoundMs));
    expectViewsInPlace("RX2 off");
}

TEST_F(NativeViews, NeedleMeterAndTransmitAnalyzerStayInTheirWindows)
{
    vtrReceiverWindow* rx = window->receiverWindows().value(0);
    ASSERT_NE(rx, nullptr);
    auto* meter = rx->findChild<ExtMeter*>();
    auto* meterDock = rx->findChild<QDockWidget*>(QStringLiteral("DockSmeterKT9"));
    auto* analyzerDock = rx->findChild<QDockWidget*>(QStringLiteral("DockTxAnalyzer"));
    auto* analyzer = rx->findChild<SignalAnalyzerGui*>();
    auto* transmitter = rx->findChild<Transmitter*>();
    auto* smeter = rx->findChild<SMeter*>();
    ASSERT_TRUE(meter && meterDock && analyzerDock && analyzer && transmitter && smeter);
    if (!smeter->showSMeterAction()->isChecked())
        smeter->showSMeterAction()->trigger(); // as its menu entry does
    transmitter->showAnalyzerBox()->setChecked(true);
    ASSERT_TRUE(waitFor([&] { return meter->isVisible() && analyzer->spectrumPlot()->isVisible(); }, settleBoundMs));
    ASSERT_TRUE(waitFor([&] { return meter->framesDrawn() > 0 && analyzer->spectrumPlot()->framesDrawn() > 0; },
                        settleBoundMs));
    expectViewsInPlace("meter and analyzer open");
    keepPicture(QStringLiteral("meter-and-analyzer"));
    // No view draws through the window, which would then be composed again on every frame.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_TRUE(top->findChildren<QOpenGLWidget*>().isEmpty()) << top->objectName().toStdString();

    // Each dock floated and docked again with its title button.
    for (QDockWidget* dock : {meterDock, analyzerDock}) {
        SCOPED_TRACE(dock->objectName().toStdString());
        auto* floatButton = dock->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_floatbutton"));
        ASSERT_NE(floatButton, nullptr);
        for (int i = 0; i < 2; ++i) {
            const bool floating = dock->isFloating();
            QTest::mouseClick(floatButton, Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return dock->isFloating() != floating && dock->isVisible(); }, settleBoundMs));
            if (dock->isFloating()) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(dock));
            }
            expectViewsInPlace(dock->isFloating() ? "floated" : "docked again");
        }
    }
    keepPicture(QStringLiteral("meter-and-analyzer-after-floating"));
    expectViewsMoveWithTheWindow(QPoint(31, 17), "main window moved");

    smeter->showSMeterAction()->trigger();
    transmitter->showAnalyzerBox()->setChecked(false);
    ASSERT_TRUE(waitFor([&] { return !meter->isVisible() && !analyzer->isVisible(); }, settleBoundMs));
    expectViewsInPlace("meter and analyzer closed");
}
