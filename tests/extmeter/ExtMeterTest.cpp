// The external meter's arithmetic from the worked numbers, and its state (offscreen, without paints).
#include "ExtMeter.h"
#include "ExtMeterScale.h"

#include "PowerMeterProc.h"
#include "SMeter.h"

#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// DC gain of the level filter.
constexpr double gain = (0.004346 + 0.008692 + 0.004346) / (1 - 1.805 + 0.8224);

// The power smoother's published values, as the meter reads them.
void setPower(bool peakMode, float peakHold, float peakSmoothed, float rmsHold, float rmsSmoothed)
{
    PowerMeterProc* p = PowerMeterProc::instance();
    p->peakMode = peakMode;
    p->peakHold = peakHold;
    p->peakSmoothed = peakSmoothed;
    p->rmsHold = rmsHold;
    p->rmsSmoothed = rmsSmoothed;
}

void updates(ExtMeter& m, int n)
{
    for (int i = 0; i < n; ++i)
        m.updateData();
}

} // namespace

TEST(ExtMeterScale, WorkedNumbers)
{
    using namespace extmeter;
    struct Case
    {
        std::string what;
        std::function<double()> value;
        double expected, tolerance;
    };
    const Case cases[] = {
        // Receive angle: S9 meets both branches, +20 dB above 60 MHz, the two limits.
        {"-73 dBm, lower branch", [] { return receiveAngle(-73); }, 6.44, 0.01},
        {"-73 dBm, upper branch", [] { return receiveAngle(std::nextafter(-73.0, 0.0)); }, 6.44, 0.01},
        {"-93 dBm above 60 MHz", [] { return receiveAngle(-93, true); }, receiveAngle(-73), 1e-12},
        {"-73 dBm above 60 MHz", [] { return receiveAngle(-73, true); }, receiveAngle(-53), 1e-12},
        {"-160 dBm at the left end", [] { return receiveAngle(-160); }, -43.7, 0},
        {"+10 dBm at the right end", [] { return receiveAngle(10); }, 44, 0},
        // Power angle.
        {"0 W", [] { return powerAngle(0); }, -43.7, 1e-9},
        {"-5 W", [] { return powerAngle(-5); }, -43.7, 0},
        {"NaN W", [] { return powerAngle(NaN); }, -43.7, 0},
        {"5 W", [] { return powerAngle(5); }, -24.0, 0.01},
        {"10 W", [] { return powerAngle(10); }, 0.2 * 100 + 0.4 * 10 - 31, 1e-9},
        {"100 W", [] { return powerAngle(100); }, 32, 1e-9},
        {"200 W", [] { return powerAngle(200); }, 44, 1e-9},
        {"250 W", [] { return powerAngle(250); }, 44, 0},
        // SWR overlays.
        {"SWR 1.19", [] { return swrOverlayIndex(1.19); }, -1, 0},
        {"SWR 1.2", [] { return swrOverlayIndex(1.2); }, 0, 0},
        {"SWR 1.6", [] { return swrOverlayIndex(1.6); }, 1, 0},
        {"SWR 5.99", [] { return swrOverlayIndex(5.99); }, 6, 0},
        {"SWR 6", [] { return swrOverlayIndex(6); }, 7, 0},
        {"SWR 11", [] { return swrOverlayIndex(11); }, 8, 0},
        {"SWR 1000", [] { return swrOverlayIndex(1000); }, 8, 0},
        {"SWR NaN", [] { return swrOverlayIndex(NaN); }, -1, 0},
        // Microphone overlays.
        {"mic -30", [] { return micOverlayIndex(-30); }, -1, 0},
        {"mic -29.5", [] { return micOverlayIndex(-29.5); }, 0, 0},
        {"mic -20", [] { return micOverlayIndex(-20); }, 2, 0},
        {"mic 0.99", [] { return micOverlayIndex(0.99); }, 6, 0},
        {"mic 4.99", [] { return micOverlayIndex(4.99); }, 7, 0},
        {"mic 5", [] { return micOverlayIndex(5); }, 8, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.value(), c.expected, c.tolerance) << c.what;
}

TEST(ExtMeter, StartsAsDescribed)
{
    QWidget host;
    ExtMeter m(nullptr, &host);
    EXPECT_EQ(m.parentWidget(), nullptr);
    EXPECT_EQ(m.size(), QSize(350, 160));
    EXPECT_EQ(m.minimumSize(), m.maximumSize());
    EXPECT_DOUBLE_EQ(m.level(), -120);
    EXPECT_DOUBLE_EQ(m.receiveAngle(), -43.7);
    EXPECT_DOUBLE_EQ(m.pwr(), -43.7);
    EXPECT_DOUBLE_EQ(m.property("pwr").toDouble(), -43.7);
    EXPECT_DOUBLE_EQ(m.property("protectionOpacity").toDouble(), 0);
    EXPECT_EQ(m.swrIndex(), -1);
    EXPECT_EQ(m.micIndex(), -1);
    EXPECT_TRUE(m.isDirty());
    EXPECT_FALSE(m.isTx());

    QPropertyAnimation* a = m.protectionAnimation();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->targetObject(), &m);
    EXPECT_EQ(a->propertyName(), QByteArray("protectionOpacity"));
    EXPECT_EQ(a->duration(), 2000);
    EXPECT_EQ(a->startValue().toDouble(), 0.0);
    EXPECT_EQ(a->endValue().toDouble(), 3.141592653589793);
    EXPECT_EQ(a->easingCurve().type(), QEasingCurve::SineCurve);
    EXPECT_EQ(a->loopCount(), 1);

    // The filter starts from zero: the first update throws the needle to the right end, then it
    // settles on -120 dBm.
    m.updateData();
    EXPECT_DOUBLE_EQ(m.receiveAngle(), 44);
    updates(m, 600);
    EXPECT_NEAR(m.receiveAngle(), extmeter::receiveAngle(-120 * gain), 1e-3);
}

TEST(ExtMeter, LevelIsLimitedAndFiltered)
{
    ExtMeter m(nullptr);
    struct Case
    {
        double in, stored;
    };
    for (const Case& c : {Case{20, 10}, Case{-200, -160}, Case{-73, -73}, Case{NaN, -160}}) {
        m.onTimeout();
        m.setLevel(c.in);
        EXPECT_EQ(m.level(), c.stored) << c.in;
        EXPECT_TRUE(m.isDirty()) << c.in;
    }

    // A NaN reading never reaches the filter.
    updates(m, 50);
    EXPECT_FALSE(std::isnan(m.levelFilter().newer) || std::isnan(m.levelFilter().older));
    EXPECT_FALSE(std::isnan(m.receiveAngle()));

    // A steady -73 dBm settles at the filter's DC gain times the level; updates never set dirty.
    m.setLevel(-73);
    m.onTimeout();
    updates(m, 600);
    EXPECT_FALSE(m.isDirty());
    EXPECT_NEAR(-73 * gain, -72.93, 0.005);
    EXPECT_NEAR(m.receiveAngle(), extmeter::receiveAngle(-73 * gain), 1e-3);

    // Above 60 MHz the same level reads 20 dB higher.
    m.setVhf(true);
    EXPECT_TRUE(m.vhf());
    m.updateData();
    EXPECT_NEAR(m.receiveAngle(), extmeter::receiveAngle(-73 * gain + 20), 1e-3);

    // setAngle places the needle until the next update.
    m.setAngle(-10);
    EXPECT_DOUBLE_EQ(m.receiveAngle(), -10);
    m.updateData();
    EXPECT_NE(m.receiveAngle(), -10);
}

// While receiving, both ticks stop once nothing moves and a new level starts them; while
// transmitting they run on, since the power needles follow the smoother without a call.
TEST(ExtMeter, TicksStopWhileNothingMoves)
{
    ExtMeter m(nullptr);
    EXPECT_TRUE(m.filtering());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.filtering() && !m.repaintTicking(); }, 30000))
        << "on its own timers";
    m.setLevel(m.level());
    EXPECT_FALSE(m.filtering()) << "nothing new";

    m.setLevel(-50);
    EXPECT_TRUE(m.filtering());
    EXPECT_TRUE(m.repaintTicking());
    for (int i = 0; i < 5000 && m.filtering(); ++i)
        m.updateData();
    EXPECT_FALSE(m.filtering());
    EXPECT_NEAR(m.receiveAngle(), extmeter::receiveAngle(-50 * gain), 1e-3) << "stopped only once settled";
    m.onTimeout(); // draws the new level
    EXPECT_TRUE(m.repaintTicking());
    m.onTimeout();
    EXPECT_FALSE(m.repaintTicking());

    m.setTx(true);
    updates(m, 500);
    m.onTimeout();
    m.onTimeout();
    EXPECT_TRUE(m.filtering());
    EXPECT_TRUE(m.repaintTicking());
    m.setTx(false);
    updates(m, 500);
    EXPECT_FALSE(m.filtering());
}

TEST(ExtMeter, PowerNeedlesFollowThePowerSmoother)
{
    ExtMeter m(nullptr);
    // Peak: held 100 W above the filtered 50 W; RMS: filtered 20 W above the held 5 W.
    setPower(true, 100, 50, 5, 20);
    m.updateData();
    EXPECT_DOUBLE_EQ(m.peakAngle(), 32);
    EXPECT_DOUBLE_EQ(m.rmsAngle(), 1.35 * 20 - 20.5833);
    EXPECT_DOUBLE_EQ(m.pwr(), m.peakAngle());
    setPower(false, 100, 50, 5, 20);
    m.updateData();
    EXPECT_DOUBLE_EQ(m.pwr(), m.rmsAngle());
    setPower(false, 0, 0, 0, 0);

    // Writing the property sets dirty.
    m.onTimeout();
    m.setProperty("pwr", 12.5);
    EXPECT_DOUBLE_EQ(m.pwr(), 12.5);
    EXPECT_TRUE(m.isDirty());
}

TEST(ExtMeter, OverlaysAndTransmit)
{
    SMeter source;
    ExtMeter m(&source);

    m.setSwr(6);
    EXPECT_EQ(m.swrIndex(), 7);
    m.setSwr(1.19);
    EXPECT_EQ(m.swrIndex(), -1);
    m.setSwr(2);
    EXPECT_EQ(m.swrIndex(), 1);

    // The microphone picture follows the S-meter's smoothed level, not its latest reading.
    m.setTx(true);
    source.setMicLevel(-20);
    source.updatePower();
    m.updateMic();
    EXPECT_EQ(m.micIndex(), extmeter::micOverlayIndex(source.smoothedMicLevel()));
    EXPECT_NE(m.micIndex(), 2);
    for (int i = 0; i < 600; ++i)
        source.updatePower();
    m.onTimeout();
    m.updateMic();
    EXPECT_TRUE(m.isDirty());
    EXPECT_EQ(m.micIndex(), 2);

    // Leaving transmission clears only the microphone picture.
    m.setTx(false);
    EXPECT_FALSE(m.isTx());
    EXPECT_EQ(m.micIndex(), -1);
    EXPECT_EQ(m.swrIndex(), 1);

    // Without a source the microphone picture stays as it is.
    ExtMeter alone(nullptr);
    alone.updateMic();
    EXPECT_EQ(alone.micIndex(), -1);

    m.onTimeout();
    m.showBothPowerMeters(true);
    EXPECT_TRUE(m.bothPowerMeters());
    EXPECT_TRUE(m.isDirty());
}

TEST(ExtMeter, ProtectionFlash)
{
    ExtMeter m(nullptr);
    struct Case
    {
        double written, stored;
    };
    for (const Case& c : {Case{2, 1}, Case{-1, 0}, Case{0.5, 0.5}}) {
        m.onTimeout();
        m.setProperty("protectionOpacity", c.written);
        EXPECT_DOUBLE_EQ(m.protectionOpacity(), c.stored) << c.written;
        EXPECT_TRUE(m.isDirty()) << c.written;
    }

    QPropertyAnimation* a = m.protectionAnimation();
    qRegisterMetaType<QAbstractAnimation::State>();
    QSignalSpy states(a, &QAbstractAnimation::stateChanged);
    m.onAlarm();
    ASSERT_EQ(a->state(), QAbstractAnimation::Running);
    a->setCurrentTime(500);
    m.onAlarm();
    EXPECT_EQ(a->currentTime(), 500);
    EXPECT_EQ(states.count(), 1);
    // Half way the animation asks for pi, which is stored as 1.
    a->setCurrentTime(1000);
    EXPECT_DOUBLE_EQ(m.protectionOpacity(), 1);
    a->stop();
    a->setCurrentTime(0);
    m.onAlarm();
    EXPECT_EQ(a->state(), QAbstractAnimation::Running);
    a->stop();
}
