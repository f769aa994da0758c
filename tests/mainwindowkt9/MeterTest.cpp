// The KT9 needle meter: needle laws from their formulas, image steps at their edges, the
// warning's life and the record/play interlock.
#include "SmeterKT9.h"

#include "PowerMeterProc.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

double levelLaw(double l)
{
    const double a = l <= -73 ? 0.0007 * l * l + 1.1636 * l + 86.3543 : 0.6285 * l + 50.9998;
    return std::min(42.8, std::max(-43.7, a));
}

} // namespace

TEST(SmeterKT9, LevelAngleFollowsTheTwoPieceLaw)
{
    // -73 belongs to the parabola: 5329 is 73 squared and 84.9428 is 1.1636 * 73.
    EXPECT_NEAR(SmeterKT9::levelAngle(-73), 7e-4 * 5329 - 84.9428 + 86.3543, 1e-9);
    EXPECT_NEAR(SmeterKT9::levelAngle(-73), 5.1418, 1e-4);
    // The parabola gives about -62.83 at -140, so the lower limit takes over.
    EXPECT_DOUBLE_EQ(SmeterKT9::levelAngle(-140), -43.7);
    EXPECT_DOUBLE_EQ(SmeterKT9::levelAngle(10), 42.8); // 57.28 before the limit
    for (double l : {-120.0, -100.0, -72.9, -50.0, -20.0})
        EXPECT_NEAR(SmeterKT9::levelAngle(l), levelLaw(l), 1e-12) << l;
}

TEST(SmeterKT9, PowerAngleAtEachRangeEdge)
{
    struct Case { double watts; double angle; };
    // Each edge is written with the piece that applies at that very value. At 8 W that piece gives
    // -15.9064, while the next one would give -15.9; the tolerance of 1e-9 is tight enough to tell
    // them apart. Negative power rests at the same stop as zero.
    const Case cases[] = {
        {0, -43.7},
        {8, 4.392 * 8 - 0.1133 * 64 - 43.7912},
        {10, 7.5 * 10 - 0.2 * 100 - 63.1},
        {20, 0.004 * 400 + 1.22 * 20 - 20.7},
        {50, 0.6643 * 50 - 0.0015 * 2500 - 7.4304},
        {100, 0.184 * 100 + 12.7},
        {150, 0.0001 * 22500 + 0.099 * 150 + 20.6},
        {200, 42.8},
        {500, 42.8},
        {-3, -43.7},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SmeterKT9::powerAngle(c.watts), std::min(c.angle, 42.8), 1e-9) << c.watts;
}

TEST(SmeterKT9, SquelchNeedleWithAndWithoutVhf)
{
    SmeterKT9 m;
    m.setSqlLevel(-100);
    // The squelch needle follows the level law, turned back by 2.5 degrees.
    EXPECT_NEAR(m.sqlAngle(), levelLaw(-100) - 2.5, 1e-9);
    m.setSqlLevel(-200); // limited to -120
    EXPECT_DOUBLE_EQ(m.sqlLevel(), -120);
    EXPECT_NEAR(m.sqlAngle(), levelLaw(-120) - 2.5, 1e-9);

    QSignalSpy update(&m, &SmeterKT9::sqlValueUpdate);
    // Repeating the same VHF state is no change, so only the first call emits the update.
    m.setVhf(true);
    m.setVhf(true);
    EXPECT_EQ(update.count(), 1);
    // With VHF on the needle is drawn 20 dB higher: -100 is placed where -80 would be.
    m.setSqlLevel(-100);
    EXPECT_NEAR(m.sqlAngle(), levelLaw(-80) - 2.5, 1e-9);
    m.setSqlLevel(-15); // -15 + 20 = 5 is limited to -10
    EXPECT_NEAR(m.sqlAngle(), levelLaw(-10) - 2.5, 1e-9);
}

TEST(SmeterKT9, SwrAndMicrophoneImagesAtTheirEdges)
{
    // An edge value belongs to the higher image. Just below 1.3 the index is 0, at 1.3 it is 1;
    // eight edges give the nine indices 0 to 8.
    const double swrEdges[] = {1.3, 1.7, 2.3, 2.7, 3.3, 3.7, 4.3, 7.0};
    EXPECT_EQ(SmeterKT9::swrImageIndex(1.0), 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(SmeterKT9::swrImageIndex(swrEdges[i] - 1e-9), i);
        EXPECT_EQ(SmeterKT9::swrImageIndex(swrEdges[i]), i + 1);
    }
    EXPECT_EQ(SmeterKT9::swrImageIndex(20.0), 8);

    // Below the first edge at -35 the index is -1, so a caller must not use it as an image number
    // unchecked.
    EXPECT_EQ(SmeterKT9::micImageIndex(-40), -1);
    EXPECT_EQ(SmeterKT9::micImageIndex(-35), 0);
    const double micEdges[] = {-30, -25, -20, -15, -10, -5, 0, 5};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(SmeterKT9::micImageIndex(micEdges[i] - 1e-9), i);
        EXPECT_EQ(SmeterKT9::micImageIndex(micEdges[i]), i + 1);
    }
}

TEST(SmeterKT9, HighSwrWarningAndLeavingTransmit)
{
    SmeterKT9 m;
    m.setTrxMode(true);
    // 3.0 is exact as a float, so this pins the limit as exclusive: the warning needs an SWR above
    // 3.
    m.setSwr(3.0f);
    EXPECT_FALSE(m.warning());
    m.setSwr(3.01f);
    EXPECT_TRUE(m.warning());
    EXPECT_EQ(m.warningText(), QStringLiteral("HIGH SWR"));
    m.updateData(); // the blink moves on
    EXPECT_GT(m.warningPhase(), 0.0);
    // The end of a warning also resets the blink phase, so the next warning starts its blink from
    // 0. Leaving transmit, further down, has to do the same.
    m.setSwr(2.0f);
    EXPECT_FALSE(m.warning());
    EXPECT_EQ(m.warningPhase(), 0.0);

    m.setSwr(3.5f);
    m.updateData();
    m.setTrxMode(false);
    EXPECT_FALSE(m.warning());
    EXPECT_EQ(m.warningPhase(), 0.0);
    m.setSwr(1e9f);
    EXPECT_DOUBLE_EQ(m.swr(), 20.0);
}

TEST(SmeterKT9, RecordAndPlayExcludeEachOther)
{
    // Whichever of the two runs first wins. A request for the other is ignored and does not stop
    // the running one, so play has to be switched off before recording can start.
    SmeterKT9 m;
    m.setPlay(true);
    m.setRec(true);
    EXPECT_FALSE(m.rec());
    m.setPlay(false);
    m.setRec(true);
    EXPECT_TRUE(m.rec());
    m.setPlay(true);
    EXPECT_FALSE(m.play());
}

TEST(SmeterKT9, LevelIgnoredWhileTransmittingAndLimited)
{
    SmeterKT9 m;
    m.setSmeter(-200);
    EXPECT_DOUBLE_EQ(m.smeterLevel(), -140);
    m.setSmeter(-60);
    m.setTrxMode(true);
    // The receive level is frozen during transmit, so the -60 set before the switch remains.
    m.setSmeter(-100);
    EXPECT_DOUBLE_EQ(m.smeterLevel(), -60);
}

TEST(SmeterKT9, PowerNeedlesFromTheSmoother)
{
    // The smoother is one shared instance. Its fields are set by hand so that the hold is the
    // larger value for peak (40 over 30) and the smoothed one for RMS (20 over 10); each needle
    // must take the larger of its pair.
    PowerMeterProc* p = PowerMeterProc::instance();
    p->peakMode = false;
    p->peakHold = 40;
    p->peakSmoothed = 30;
    p->rmsHold = 10;
    p->rmsSmoothed = 20;
    SmeterKT9 m;
    m.updateData();
    EXPECT_NEAR(m.powerAngleShown(), SmeterKT9::powerAngle(20), 1e-9);
    EXPECT_NEAR(m.powerAngleAverage(), SmeterKT9::powerAngle(20), 1e-9);
    EXPECT_NEAR(m.powerAnglePeak(), SmeterKT9::powerAngle(40), 1e-9);
    // Peak mode only changes which value the shown needle follows: 40 in place of 20.
    p->peakMode = true;
    m.updateData();
    EXPECT_NEAR(m.powerAngleShown(), SmeterKT9::powerAngle(40), 1e-9);
    p->peakMode = false;
    // The instance outlives this test, so its values go back to zero for whatever uses it next.
    p->peakHold = p->peakSmoothed = p->rmsHold = p->rmsSmoothed = 0;
}
