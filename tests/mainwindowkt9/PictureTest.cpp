// The KT9-style window with its panorama on a real X server (Xvfb, Mesa): the meter as a user
// sees it at -73 dBm with SQL, PA and LOCK on, then at 50 W into an SWR of 3.5, checked at a few
// pixels of the window's grab. The grabs are kept as pictures.
#include "MainWindowKT9.h"

#include "GlSurface.h"
#include "KeepGlDriverLoaded.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "Panorama.h"
#include "Pictures.h"
#include "PowerMeterProc.h"
#include "RpxTrxState.h"
#include "SmeterKT9.h"
#include "TestEnv.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QFontMetrics>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

using vtr::test::picturesDir;

namespace {

double levelLaw(double l)
{
    const double a = l <= -73 ? 0.0007 * l * l + 1.1636 * l + 86.3543 : 0.6285 * l + 50.9998;
    return std::min(42.8, std::max(-43.7, a));
}

// The steady output of the needle filter for a constant input: its DC gain.
constexpr double filterGain = (0.004346 + 0.008692 + 0.004346) / (1 - 1.805 + 0.8224);

// The point on a needle's centre line 'r' pixels from the pivot, for a needle turned by 'angle'
// degrees (the needle picture is 5 pixels wide, drawn from x = 0 in a frame turned by 180 degrees).
QPointF needlePoint(QPointF pivot, double angle, double r)
{
    const double a = angle * M_PI / 180.0;
    return {pivot.x() - 2.5 * std::cos(a) + r * std::sin(a),
            pivot.y() - 2.5 * std::sin(a) - r * std::cos(a)};
}

bool bright(QRgb c)
{
    return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180;
}

// Whether 'box' holds a pixel of exactly 'colour' (the body of a text in that colour).
bool holds(const QImage& image, const QRect& box, const QColor& colour)
{
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.rect().contains(x, y) && QColor(image.pixel(x, y)) == colour)
                return true;
    return false;
}

} // namespace

TEST(Kt9Picture, MeterReceivingThenWarning)
{
    vtr::test::useProgramFormat();
    vtrCommand command(true, false);
    ManagerLoader loader;
    loader.setManager(new Manager);
    Manager* manager = loader.manager();
    manager->setTranceivers(2);
    vtrOptions options(&command, false);
    Korvane::RpxTrxState rpx(false);
    rpx.setTrxCount(2);

    MainWindowKT9 window(manager, &command, &options, &loader, &rpx);
    window.resize(1280, 800);
    EXPECT_LE(window.minimumSizeHint().width(), 1280);
    window.show();
    ASSERT_NE(window.panorama(), nullptr);
    ASSERT_TRUE(vtr::test::waitFor([&] { return window.panorama()->isValid(); }, 10000));
    vtr::test::keepGlDriverLoaded();

    SmeterKT9* meter = window.meter();
    window.button("SQL")->setChecked(true);
    window.setSqlLevel(0, -100);
    window.setPa(true);
    window.setLock(0, true);
    window.setDbmMeter(0, 0, -73);
    for (int i = 0; i < 3000; ++i)
        window.pollMeter();
    ASSERT_TRUE(vtr::test::waitFor([&] { return window.isVisible(); }));
    QCoreApplication::processEvents();

    const QPoint origin = meter->mapTo(&window, QPoint(0, 0));
    const QPointF pivot = QPointF(origin) + QPointF(meter->width() / 2.0 + 1.0, 1.5 * meter->height());
    QImage shot = window.grab().toImage();
    shot.save(picturesDir() + "/kt9-receive.png");

    const double sAngle = levelLaw(-73 * filterGain);
    EXPECT_NEAR(meter->sAngle(), sAngle, 1e-3);
    for (double r : {200.0, 250.0, 300.0}) {
        const QPoint at = needlePoint(pivot, sAngle, r).toPoint();
        EXPECT_TRUE(bright(shot.pixel(at))) << "S needle at r " << r;
        // Beside the needle, off its width, the face is dark.
        const QPoint aside = needlePoint(pivot, sAngle + 6.0, r).toPoint();
        EXPECT_FALSE(bright(shot.pixel(aside))) << "beside the needle at r " << r;
    }
    const double sqlAngle = levelLaw(-100) - 2.5;
    EXPECT_NEAR(meter->sqlAngle(), sqlAngle, 1e-9);
    const QColor sqlColour(shot.pixel(needlePoint(pivot, sqlAngle, 250).toPoint()));
    EXPECT_GT(sqlColour.blue(), 200);

    const QFontMetrics fm(meter->marksFont());
    const int w = meter->width();
    const QRect pa(origin + QPoint(w - fm.horizontalAdvance("PA"), fm.height() - fm.ascent()),
                   QSize(fm.horizontalAdvance("PA"), fm.ascent()));
    const QRect lock(origin + QPoint(w - fm.horizontalAdvance("LOCK"), 2 * fm.height() - fm.ascent()),
                     QSize(fm.horizontalAdvance("LOCK"), fm.ascent()));
    EXPECT_TRUE(holds(shot, pa, QColor(255, 0, 0))) << "PA in red";
    EXPECT_TRUE(holds(shot, lock, QColor(255, 117, 0))) << "LOCK in orange";

    // 50 W into an SWR of 3.5.
    // The power smoother's inputs held at 50 W until it has settled; its timer keeps it there.
    PowerMeterProc* power = PowerMeterProc::instance();
    power->peakMode = false;
    power->setPeak(50.0f);
    power->setRms(50.0f);
    for (int i = 0; i < 5000; ++i)
        power->step();
    window.trxChanged(1);
    meter->setSwr(3.5f);
    EXPECT_TRUE(meter->warning());
    for (int i = 0; i < 20; ++i)
        window.pollMeter(); // the blink moves on from 0
    QCoreApplication::processEvents();
    shot = window.grab().toImage();
    shot.save(picturesDir() + "/kt9-high-swr.png");

    const double watts = std::max(power->rmsHold, power->rmsSmoothed);
    EXPECT_NEAR(watts, 50.0, 0.5);
    const double pAngle = 0.6643 * watts - 0.0015 * watts * watts - 7.4304;
    EXPECT_NEAR(meter->powerAngleShown(), pAngle, 1e-3);
    for (double r : {200.0, 250.0})
        EXPECT_TRUE(bright(shot.pixel(needlePoint(pivot, pAngle, r).toPoint()))) << "power needle " << r;
    QFont warningFont(QStringLiteral("Tahoma"));
    warningFont.setPixelSize(28);
    warningFont.setBold(true);
    const QFontMetrics wm(warningFont);
    const int h = meter->height();
    const QRect text(origin + QPoint(w / 2 - wm.horizontalAdvance("HIGH SWR") / 2,
                                     h - wm.height() / 2 - wm.ascent()),
                     QSize(wm.horizontalAdvance("HIGH SWR"), wm.ascent()));
    EXPECT_TRUE(holds(shot, text, QColor(255, 19, 0))) << "HIGH SWR in red";
    window.trxChanged(0);
    EXPECT_FALSE(meter->warning());
    power->setPeak(0.0f);
    power->setRms(0.0f);
}
