// The external meter drawn for real under Xvfb (xcb, Mesa): repaints counted through its tick, and
// the meter as a user sees it, checked at a few pixels of screen grabs.
#include "ExtMeter.h"
#include "ExtMeterScale.h"

#include "GlSurface.h"
#include "KeepGlDriverLoaded.h"
#include "Pictures.h"
#include "PowerMeterProc.h"
#include "SMeter.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Rgb
{
    int r, g, b;
};
Rgb rgb(const QImage& image, QPoint p)
{
    const QRgb c = image.pixel(p);
    return {qRed(c), qGreen(c), qBlue(c)};
}

bool green(Rgb c) { return c.g > 200 && c.r < 90 && c.b < 90; }
// The green of the overlay texts.
bool greenish(Rgb c) { return c.g > 150 && c.g > c.r + 60 && c.g > c.b + 60; }
bool red(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool orange(Rgb c) { return c.r > 220 && c.g > 85 && c.g < 140 && c.b > 35 && c.b < 90; }
// The protection background blended over the face.
bool flashed(Rgb c) { return c.r > 110 && c.r > 3 * c.g && c.r > 3 * c.b; }
bool coloured(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 60; }
bool blueMark(Rgb c) { return c.b > 150 && c.b > c.r + 60; }

// The point at 'radius' along a needle at 'angle': needles turn about (width/2 - 6, 250), pointing
// up at 0 degrees and to the right for positive angles.
QPoint onRay(const QImage& image, double angle, double radius)
{
    const double a = angle * M_PI / 180.0;
    return QPoint(int(std::lround(image.width() / 2 - 6 + radius * std::sin(a))),
                  int(std::lround(250 - radius * std::cos(a))));
}

// Whether every sampled stretch of the needle at 'angle' (radii 115 to 145) has a pixel of the colour.
template <typename Match>
bool needleAt(const QImage& image, double angle, Match match)
{
    for (double radius : {115.0, 130.0, 145.0}) {
        const QPoint c = onRay(image, angle, radius);
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = match(rgb(image, c + QPoint(dx, dy)));
        if (!found)
            return false;
    }
    return true;
}

template <typename Match>
int countIn(const QImage& image, const QRect& area, Match match)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += match(rgb(image, QPoint(x, y))) ? 1 : 0;
    return n;
}

// The face's two windows.
const QRect swrWindow(6, 6, 76, 22), micWindow(268, 6, 76, 22);

void savePicture(const QImage& image, const QString& name)
{
    image.save(vtr::test::picturesDir() + QLatin1Char('/') + name);
}

void setPower(bool peakMode, float peak, float rms)
{
    PowerMeterProc* p = PowerMeterProc::instance();
    p->peakMode = peakMode;
    p->peakHold = peak;
    p->peakSmoothed = 0;
    p->rmsHold = rms;
    p->rmsSmoothed = 0;
}

class GlMeter : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vtr::test::useProgramFormat(); }

    void SetUp() override
    {
        meter.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
        vtr::test::keepGlDriverLoaded();
        ASSERT_TRUE(vtr::test::waitFor([&] { return meter.framesDrawn() > 0; }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // From here on, only the test drives updates and ticks.
        refreshMs = unsigned(std::ceil(1000.0 / meter.screen()->refreshRate())) + 2;
    }

    // One tick of the 33 ms repaint timer. Qt turns a repaint() that comes within one screen
    // refresh of the last composed frame into a later update, so the test lets a refresh period
    // pass first, as the 33 ms timer does.
    void onTimeout()
    {
        QThread::msleep(refreshMs);
        meter.onTimeout();
    }
    // The frame of the latest tick as the screen shows it, after the update that the 16 ms timer
    // would make.
    QImage tick()
    {
        meter.updateData();
        onTimeout();
        return screenshot();
    }
    QImage screenshot()
    {
        return meter.screen()->grabWindow(meter.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    SMeter source;
    ExtMeter meter{&source};
    unsigned refreshMs = 20;
};

} // namespace

TEST_F(GlMeter, RepaintsOnlyAfterAChangeOrWhileTransmitting)
{
    onTimeout();
    int frames = meter.framesDrawn();
    auto painted = [&] {
        const int n = meter.framesDrawn() - frames;
        frames = meter.framesDrawn();
        return n;
    };

    meter.updateData();
    onTimeout();
    EXPECT_EQ(painted(), 0) << "nothing changed";

    meter.setLevel(-50);
    onTimeout();
    EXPECT_EQ(painted(), 1) << "after a change";
    onTimeout();
    EXPECT_EQ(painted(), 0) << "one paint per change";

    meter.setTx(true);
    for (int i = 0; i < 3; ++i)
        onTimeout();
    EXPECT_EQ(painted(), 3) << "every tick while transmitting";

    meter.setTx(false);
    onTimeout();
    onTimeout();
    EXPECT_EQ(painted(), 1) << "back to receiving";

    // The receive-only face shows at the next paint, which setRxMode does not cause by itself.
    ASSERT_GT(countIn(screenshot(), meter.rect(), blueMark), 100) << "power scale of the transmit face";
    meter.setRxMode(true);
    onTimeout();
    EXPECT_EQ(painted(), 0);
    EXPECT_GT(countIn(screenshot(), meter.rect(), blueMark), 100);
    meter.setLevel(-60);
    onTimeout();
    EXPECT_EQ(painted(), 1);
    const QImage rxOnly = screenshot();
    savePicture(rxOnly, QStringLiteral("extmeter-rx-only.png"));
    EXPECT_EQ(countIn(rxOnly, meter.rect(), blueMark), 0) << "no power scale on the receive-only face";
}

TEST_F(GlMeter, ReceivingShowsTheGreenNeedleOnly)
{
    meter.setLevel(-73);
    for (int i = 0; i < 600; ++i)
        meter.updateData();
    meter.setSwr(3);
    meter.setProperty("protectionOpacity", 1.0);
    const QImage image = tick();
    savePicture(image, QStringLiteral("extmeter-receive-s9.png"));
    ASSERT_EQ(image.size(), QSize(350, 160));

    EXPECT_TRUE(needleAt(image, 6.44, green)) << "no green needle at S9";
    EXPECT_FALSE(needleAt(image, 6.44 - 6, green));
    EXPECT_FALSE(needleAt(image, 6.44 + 6, green));
    // No overlay and no flash while receiving, though both are set.
    EXPECT_EQ(countIn(image, swrWindow, coloured), 0);
    EXPECT_EQ(countIn(image, QRect(10, 130, 40, 25), flashed), 0);
    EXPECT_EQ(countIn(image, QRect(300, 130, 40, 25), flashed), 0);
}

TEST_F(GlMeter, TransmittingShowsPowerNeedlesOverlaysAndTheFlash)
{
    // Peak 100 W (32 degrees), RMS 20 W (6.42 degrees).
    const double peak = 32, rms = 1.35 * 20 - 20.5833;
    setPower(true, 100, 20);
    meter.setTx(true);
    meter.setSwr(1.5);
    const QImage single = tick();
    EXPECT_TRUE(needleAt(single, peak, red)) << "no red needle at the peak";
    EXPECT_FALSE(needleAt(single, rms, red));
    EXPECT_FALSE(needleAt(single, rms, orange));
    EXPECT_FALSE(needleAt(single, 6.44, green)) << "the receive needle is not drawn";
    EXPECT_GT(countIn(single, swrWindow, greenish), 10) << "the SWR picture shows through its window";
    EXPECT_EQ(countIn(single, micWindow, coloured), 0);

    // RMS mode puts the single needle at the RMS angle.
    PowerMeterProc::instance()->peakMode = false;
    const QImage rmsMode = tick();
    EXPECT_TRUE(needleAt(rmsMode, rms, red));
    EXPECT_FALSE(needleAt(rmsMode, peak, red));
    PowerMeterProc::instance()->peakMode = true;

    // Both power meters, both overlays, the flash at the highest opacity it takes.
    meter.showBothPowerMeters(true);
    meter.setSwr(4);
    source.setMicLevel(-20);
    for (int i = 0; i < 600; ++i)
        source.updatePower();
    meter.updateMic();
    ASSERT_EQ(meter.micIndex(), 2);
    meter.setProperty("protectionOpacity", 1.0);
    setPower(true, 100, 20);
    const QImage both = tick();
    savePicture(both, QStringLiteral("extmeter-transmit-both.png"));
    EXPECT_TRUE(needleAt(both, peak, red)) << "no red needle at the peak";
    EXPECT_TRUE(needleAt(both, rms, orange)) << "no orange needle at the RMS angle";
    EXPECT_GT(countIn(both, QRect(10, 130, 40, 25), flashed), 500) << "no red flash";
    EXPECT_GT(countIn(both, QRect(300, 130, 40, 25), flashed), 500) << "no red flash";

    // The flash fades out with its opacity.
    meter.setProperty("protectionOpacity", 0.0);
    const QImage calm = tick();
    savePicture(calm, QStringLiteral("extmeter-transmit-calm.png"));
    EXPECT_EQ(countIn(calm, QRect(10, 130, 40, 25), flashed), 0);
    EXPECT_GT(countIn(calm, swrWindow, coloured), 10) << "the SWR picture shows through its window";
    EXPECT_GT(countIn(calm, micWindow, greenish), 10) << "the microphone picture shows through its window";
    EXPECT_TRUE(needleAt(calm, rms, orange));
    setPower(false, 0, 0);
}
