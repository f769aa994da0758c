// Spots drawn by a shown panorama on a real X server with Mesa, and the frames the tick offers.
#include "PanoramaFixture.h"

#include "GlSurface.h"
#include "KeepGlDriverLoaded.h"
#include "OGLText2.h"
#include "Pictures.h"
#include "Spot.h"
#include "SpotServer.h"
#include "TestEnv.h"

#include <QFontMetrics>
#include <QSignalSpy>

#include <cmath>

namespace {


} // namespace

TEST_F(PanoramaGl, SpotsPointsLabelsAndFrames)
{
    ui()->chbShowSpots->setChecked(true);
    PanoramaPeer p(*pan);
    p.stopTimers();
    pan->resize(1000, 600);
    pan->show();
    ASSERT_TRUE(vtr::test::waitFor([&] { return pan->isValid() && p.framePainted(); }, 10000));
    vtr::test::keepGlDriverLoaded();
    ASSERT_NE(p.stationText().active, nullptr);
    EXPECT_EQ(p.stationText().active, p.stationText().normal.get());

    pan->setSampleRate(48000.0);
    pan->setCenterFreq(14100000.0, false);
    pan->updateFreq();
    SpotServer& server = SpotServer::instance();
    server.clear();
    server.add(Spot(QStringLiteral("  DL1ABC  "), QStringLiteral("CW"), 14105000, QColor(255, 0, 0), {}));
    server.add(Spot(QStringLiteral("  HALF  "), QStringLiteral("CW"), 14090000, QColor(0, 255, 0), {}));
    server.add(Spot(QStringLiteral("  K1AA  "), QStringLiteral("CW"), 14110000, QColor(0, 0, 255), {}));
    server.add(Spot(QStringLiteral("  K1AB  "), QStringLiteral("CW"), 14110100, QColor(0, 0, 255), {}));
    server.add(Spot(QStringLiteral("  HOVER  "), QStringLiteral("CW"), 14095000, QColor(0, 0, 255), {}));
    ASSERT_EQ(p.visibleSpots().size(), 5u);
    for (Spot& s : p.visibleSpots()) {
        if (s.callsign.trimmed() == "HALF")
            s.age = s.lifetime / 2;
    }
    // x of a frequency: w/2 + w/S * (F - centre) at zoom 1.
    const auto xOf = [&](double hz) { return 500.0 + 1000.0 / 480000.0 * (hz * 10.0 + double(pan->ddsPos)); };
    p.mouseInside() = true;
    p.mousePos() = QPoint(int(std::lround(xOf(14095000))), 300);

    const QImage shot = pan->grabFramebuffer();
    shot.save(vtr::test::picturesDir() + "/spots.png");
    const auto at = [&](double hz) { return QColor(shot.pixel(int(std::lround(xOf(hz))), 31)); };
    EXPECT_EQ(at(14105000), QColor(255, 0, 0));
    // Half faded over the solid background (20, 20, 20).
    const QColor half = at(14090000);
    EXPECT_NEAR(half.red(), 10, 2);
    EXPECT_NEAR(half.green(), 128 + 10, 2);
    EXPECT_EQ(at(14095000), QColor(255, 255, 0)); // hovered

    // Labels: two spots 2 px apart stack, the second h + 2 lower; every drawn label has a record.
    ASSERT_EQ(p.spotRects().size(), 5);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    const int h = QFontMetrics(font).height();
    QRect first, second;
    for (const Panorama::SpotRect& r : p.spotRects()) {
        if (r.call.trimmed() == "K1AA")
            first = r.rect;
        if (r.call.trimmed() == "K1AB")
            second = r.rect;
    }
    EXPECT_EQ(first.y(), h + 25);
    EXPECT_EQ(second.y(), first.y() + h + 2);

    // A burst of setters gives one frame at the next tick; an idle tick none.
    {
        // Let the updates the setup scheduled itself pass.
        QSignalSpy pending(pan.get(), &Panorama::frameSwapped);
        while (pending.wait(300)) {
        }
    }
    QSignalSpy frames(pan.get(), &Panorama::frameSwapped);
    pan->needsRepaint = false;
    pan->setOptLineColor(Qt::red);
    pan->setColorGrid(Qt::blue);
    pan->setWfOffsetTop(3);
    p.tick();
    ASSERT_TRUE(frames.wait(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(frames.count(), 1);
    p.tick();
    EXPECT_FALSE(frames.wait(200));
    EXPECT_EQ(frames.count(), 1);

    server.clear();
    pan.reset();
}
