// Two panoramas in a shown window on a real X server with Mesa: their context, their frames in the
// grab, the resize geometry, and closing while colour conversions are queued.
#include "PanoramaDrawPeer.h"
#include "GlSurface.h"
#include "PanoramaFixture.h"

#include "DbmToRgb.h"
#include "KeepGlDriverLoaded.h"
#include "Pictures.h"
#include "TestEnv.h"

#include <QFontMetrics>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_5>
#include <QSettings>
#include <QSurfaceFormat>

#include <cmath>
#include <vector>

using vtr::test::picturesDir;

TEST(PanoramaGl, TwoPanoramasInAShownWindow)
{
    vtr::test::useProgramFormat();
    Korvane::RpxTrxState* state = RpxManager::instance()->trxState();
    state->setTrxCount(2);

    vtrCommand command(true, false);
    ManagerLoader loader;
    loader.setManager(new Manager);
    vtrOptions options(&command, false);

    auto* window = new QWidget;
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(200, 200, 200));
    window->setPalette(palette);
    window->resize(860, 340);
    auto* first = new Panorama(&command, &options, 0, &loader, window);
    auto* second = new Panorama(&command, &options, 1, &loader, window);
    first->setGeometry(20, 20, 400, 300);
    second->setGeometry(440, 20, 400, 300);
    // As the receiver window does after building them: with an empty group the divider stays
    // at half of whatever height the panorama gets.
    {
        QSettings settings(vtr::test::freshDir("panorama-gl") + "/options.ini", QSettings::IniFormat);
        first->readSettings(&settings);
        second->readSettings(&settings);
    }
    window->show();
    ASSERT_TRUE(vtr::test::waitFor([&] { return first->isValid() && second->isValid(); }, 10000));
    vtr::test::keepGlDriverLoaded();
    ASSERT_TRUE(vtr::test::waitFor(
        [&] { return PanoramaPeer(*first).framePainted() && PanoramaPeer(*second).framePainted(); }, 10000));

    for (Panorama* pan : {first, second}) {
        const QSurfaceFormat f = pan->context()->format();
        EXPECT_NE(f.profile(), QSurfaceFormat::CoreProfile);
        EXPECT_LE(f.samples(), 0);
        EXPECT_GE(f.version(), qMakePair(1, 5));
        EXPECT_TRUE(pan->context()->versionFunctions<QOpenGLFunctions_1_5>() != nullptr);
        EXPECT_EQ(pan->format().profile(), QSurfaceFormat::CompatibilityProfile);
        EXPECT_EQ(pan->format().samples(), 0);
    }

    // The panoramas' frames where the grab puts them; the window's grey around them.
    const QImage shot = window->grab().toImage();
    shot.save(picturesDir() + "/two-panoramas.png");
    for (Panorama* pan : {first, second}) {
        const QRect r = pan->geometry();
        for (const QPoint& at : {r.center(), r.topLeft() + QPoint(2, 2), r.bottomRight() - QPoint(2, 2)})
            EXPECT_NE(QColor(shot.pixel(at)), QColor(200, 200, 200)) << at.x() << "," << at.y();
        EXPECT_EQ(QColor(shot.pixel(r.topLeft() - QPoint(5, 5))), QColor(200, 200, 200));
    }
    EXPECT_EQ(QColor(shot.pixel(430, 170)), QColor(200, 200, 200));

    // The second one grows to 1000 x 1200: the divider stays at half the height, the row height
    // and the grid steps follow.
    PanoramaPeer p(*second);
    EXPECT_EQ(p.rulePos(), 150);
    window->resize(1460, 1240);
    second->resize(1000, 1200);
    ASSERT_TRUE(vtr::test::waitFor([&] { return p.heightPx() == 1200; }, 10000));
    EXPECT_EQ(p.widthPx(), 1000);
    EXPECT_NEAR(p.wfRowHeight(), 1.26870f, 1e-5f);
    EXPECT_EQ(p.rulePos(), 600);
    const double pixelsPerTenth = 1000.0 / 480000.0;
    const int labelWidth = QFontMetrics(p.labelFont()).horizontalAdvance("  000 000 000  ");
    uint freqStep = p.freqGridStep();
    for (qint64 s : Panorama::freqGridSteps) {
        if (s * pixelsPerTenth >= labelWidth) {
            freqStep = uint(s);
            break;
        }
    }
    EXPECT_EQ(p.freqGridStep(), freqStep);
    const double m = std::floor(PanoramaDrawPeer(*second).lineHeight() * 1.5);
    const double h = double(p.rulePos() - p.scaleBarHeight());
    uint levelStep = p.levelGridStep();
    for (uint s : Panorama::levelGridSteps) {
        if (s * h / 80.0 >= m) {
            levelStep = s;
            break;
        }
    }
    EXPECT_EQ(p.levelGridStep(), levelStep);
    // A divider placed by a drag stays put, but leaves the waterfall a quarter when the panorama
    // gets shorter; shorter still, the waterfall gives up rows before the spectrum gets less than
    // its least, down to its own least.
    p.rulePosBase() = 900;
    p.ruleFollowsHeight() = false;
    second->resize(1000, 200);
    ASSERT_TRUE(vtr::test::waitFor([&] { return p.heightPx() == 200; }, 10000));
    EXPECT_EQ(p.rulePos(), 150);
    second->resize(1000, 100);
    ASSERT_TRUE(vtr::test::waitFor([&] { return p.heightPx() == 100; }, 10000));
    const int least = second->leastSpectrumHeight() + p.scaleBarHeight();
    EXPECT_GT(least, 75);
    EXPECT_EQ(p.rulePos(), std::min(least, 100 - Panorama::leastWaterfallHeight));
    EXPECT_FLOAT_EQ(p.wfRowHeight(), 1.1f);
    // A divider the operator placed higher than that stays where it is.
    p.rulePosBase() = 40;
    second->resize(1000, 101);
    ASSERT_TRUE(vtr::test::waitFor([&] { return p.heightPx() == 101; }, 10000));
    EXPECT_EQ(p.rulePos(), 40);

    // Closing with conversions waiting in the pool.
    std::vector<float> row(8192, -90.0f);
    for (Panorama* pan : {first, second}) {
        PanoramaPeer q(*pan);
        for (int i = 0; i < 50; ++i)
            q.dbmToRgb()->push(row.data(), int(row.size()));
    }
    delete window;
}
