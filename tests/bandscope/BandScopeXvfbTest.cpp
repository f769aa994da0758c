// The band-scope window on an X server with a real OpenGL context: layout, spectra, zoom and
// destruction. The frame is grabbed for a look (the display draws nothing yet).
#include "GlSurface.h"
#include "KeepGlDriverLoaded.h"
#include "PanBandScope.h"
#include "Pictures.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QFont>
#include <QFontMetrics>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A software GL context on a busy machine can take seconds to appear.
constexpr int kGlWaitMs = 20000;

TEST(BandScopeGl, ShownFedZoomedAndDestroyed)
{
    QSurfaceFormat::setDefaultFormat(vtr::test::programFormat());
    vtrCommand command;
    vtrCommand optionsCommand;
    auto options = std::make_unique<vtrOptions>(&optionsCommand, false);
    auto window = std::make_unique<vtrBandScope>(&command, options.get(), nullptr, nullptr);
    PanBandScope* display = window->bandScope;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->context() && display->context()->isValid(); }, kGlWaitMs));
    vtr::test::keepGlDriverLoaded();
    QCoreApplication::processEvents();

    // The hidden control row takes no height; the display fills the window inside 2-pixel sides.
    EXPECT_EQ(window->size(), QSize(652, 433));
    EXPECT_FALSE(window->ui.widget->isVisible());
    // The first context's size switch resizes the display to its parent; the next layout pass
    // puts it back inside the window's margins.
    EXPECT_EQ(display->width(), 652);
    window->resize(653, 433);
    window->resize(652, 433);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->width() == 648; }, kGlWaitMs));
    const QRect shown(display->mapTo(window.get(), QPoint(0, 0)), display->size());
    EXPECT_EQ(shown, QRect(2, 0, 648, 433));
    EXPECT_EQ(display->minimumHeight(), 120);
    EXPECT_TRUE(display->context()->format().profile() == QSurfaceFormat::CompatibilityProfile
                || display->context()->format().majorVersion() < 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->widgetWidth == 648; }, kGlWaitMs));
    EXPECT_EQ(display->widgetHeight, 433);

    // Visible now: the level step is the first whose grid lines lie 1.5 label lines apart.
    display->rulerPos.set(300);
    display->updateScale();
    QFont gridFont = display->font();
    gridFont.setFamily(QStringLiteral("Tahoma"));
    gridFont.setPixelSize(13);
    const int spacing = static_cast<int>(std::floor(1.5 * (QFontMetrics(gridFont).height() + 2)));
    const double area = 300 - display->rulerHeight;
    int want = -1;
    for (int t : PanBandScope::LevelSteps) {
        if (static_cast<int>(t * area / 80.0) >= spacing) {
            want = t;
            break;
        }
    }
    EXPECT_EQ(display->rxLevelStep, want);

    std::vector<float> trace(4096), row(4096);
    for (int frame = 0; frame < 20; ++frame) {
        for (int i = 0; i < 4096; ++i) {
            trace[i] = -120.0f + 40.0f * std::exp(-std::pow((i - 2048 - frame * 10) / 30.0, 2));
            row[i] = trace[i];
        }
        window->setSpectrum({4096, row.data(), trace.data()});
        QTest::qWait(5);
    }
    EXPECT_EQ(display->binCount, 2048);
    for (int i = 0; i < 5; ++i)
        window->setZoomValueStep(1);
    EXPECT_EQ(display->decimation, 1); // 1.2^5 = 2.49, between 2 and 4
    EXPECT_EQ(window->ui.cbDecimate->currentIndex(), 1);
    QSignalSpy centre(display, &PanBandScope::changedCenterFreq);
    window->setZoomPosStep(20);
    window->setZoomValueStep(4);
    QTest::qWait(100);

    const QImage frame = window->grab().toImage();
    EXPECT_EQ(frame.size(), QSize(652, 433));
    frame.save(vtr::test::picturesDir() + "/bandscope-window.png");

    window.reset();
    options.reset();
}

} // namespace
