/*
 * Tests the hub that stores sensor readings and announces them as Qt signals. Setters limit and
 * store a value, getters read it back, and tick() collects the readings and emits the signals in a
 * fixed order. Some readings go out once per change; supply voltage and current go out on each
 * tick while their read-out is shown, and ADC values while the imaginary part is not zero. The
 * fixture stops the timer so that a test decides when a tick happens; the tests of the timer
 * itself build a second object and leave it running.
 */
#include "SensorsControl.h"

#include "TestEnv.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

class SensorsControlTest : public ::testing::Test
{
protected:
    // Stopping is final: later writes do not restart the timer, so no stray tick can add to the
    // emission counts.
    SensorsControlTest() { s.stopTimer(); }

    // Finds a label by its object name and gives null if there is none. The read-out must still
    // exist: readoutWidget() returns null once a window has deleted it.
    QLabel* label(const char* name) const
    {
        return s.readoutWidget()->findChild<QLabel*>(QLatin1String(name));
    }

    // Receiver 'r' as read by rxAdcChanged emissions in 'spy'.
    static int adcEmissions(const QSignalSpy& spy, uint r)
    {
        int n = 0;
        for (const QList<QVariant>& args : spy)
            n += args.at(0).toUInt() == r;
        return n;
    }

    SensorsControl s;
};

} // namespace

TEST_F(SensorsControlTest, SettersLimitTheirReadings)
{
    struct Case
    {
        const char* name;
        void (SensorsControl::*set)(float);
        float (SensorsControl::*get)() const;
        float in;
        float stored;
    };
    // Each row pairs a setter with its getter through member pointers, so one loop covers them.
    // NaN ends up at the lower limit of its reading: 0 for RMS power and voltage, -200 for
    // temperature.
    const Case cases[] = {
        {"rms high", &SensorsControl::setPowerRms, &SensorsControl::powerRms, 250.0f, 200.0f},
        {"rms notANumber", &SensorsControl::setPowerRms, &SensorsControl::powerRms, notANumber,
            0.0f},
        {"peak low", &SensorsControl::setPowerPeak, &SensorsControl::powerPeak, -1.0f, 0.0f},
        {"u high", &SensorsControl::setU, &SensorsControl::u, 25.0f, 20.0f},
        {"u notANumber", &SensorsControl::setU, &SensorsControl::u, notANumber, 0.0f},
        {"i high", &SensorsControl::setI, &SensorsControl::i, 31.0f, 30.0f},
        {"temperature low", &SensorsControl::setTemperature, &SensorsControl::temperature, -300.0f,
            -200.0f},
        {"temperature high", &SensorsControl::setTemperature, &SensorsControl::temperature, 150.0f,
            120.0f},
        {"temperature notANumber", &SensorsControl::setTemperature, &SensorsControl::temperature,
            notANumber, -200.0f},
    };
    for (const Case& c : cases) {
        (s.*c.set)(c.in);
        EXPECT_EQ((s.*c.get)(), c.stored) << c.name;
    }

    s.setPowerPeak(100.0f); // so that swr() answers the stored value
    const std::pair<float, float> swrCases[]
        = {{0.5f, 1.0f}, {20.0f, 11.0f}, {notANumber, 1.0f}, {2.5f, 2.5f}};
    for (auto [in, stored] : swrCases) {
        s.setSwr(in);
        EXPECT_EQ(s.swr(), stored) << in;
    }

    float re = 0, im = 0;
    s.setRxAdc(3, 20.0f, -200.0f);
    s.rxAdc(3, re, im);
    EXPECT_EQ(re, 10.0f);
    EXPECT_EQ(im, -140.0f);
    // The two parts are limited separately: NaN in the first goes to -140 while the second keeps
    // its -20.
    s.setRxAdc(3, notANumber, -20.0f);
    s.rxAdc(3, re, im);
    EXPECT_EQ(re, -140.0f);
    EXPECT_EQ(im, -20.0f);

    s.setRxDbm(2, 5, -170.0f);
    EXPECT_EQ(s.rxDbm(2, 5), -160.0f);
    s.setRxDbm(2, 5, 30.0f);
    EXPECT_EQ(s.rxDbm(2, 5), 20.0f);
    EXPECT_EQ(s.rxDbm(2, 4), -140.0f);

    // Indices past the tables are ignored rather than written out of bounds.
    s.setRxDbm(10, 0, 1.0f);
    s.setRxDbm(0, 10, 1.0f);
    s.setWfmStereo(12, true);
    // A read past the table answers -140, the same as an entry that was never written.
    EXPECT_EQ(s.rxDbm(10, 0), -140.0f);
    EXPECT_FALSE(s.wfmStereo(12));
}

TEST_F(SensorsControlTest, SwrReadsOneBelowThreeWattsPeak)
{
    s.setSwr(2.5f);
    // The three-watt rule is applied on reading: the stored 2.5 survives and comes back at exactly
    // 3.0 without another setSwr().
    s.setPowerPeak(2.9f);
    EXPECT_EQ(s.swr(), 1.0f);
    s.setPowerPeak(3.0f);
    EXPECT_EQ(s.swr(), 2.5f);
}

TEST_F(SensorsControlTest, OneEmissionPerChangedReadingPerTick)
{
    QSignalSpy rms(&s, &SensorsAbstract::powerRmsChanged);
    QSignalSpy peak(&s, &SensorsAbstract::powerPeakChanged);
    QSignalSpy temperature(&s, &SensorsAbstract::temperatureChanged);

    s.setPowerRms(50.0f);
    s.setPowerRms(50.0f);
    s.setPowerPeak(80.0f);
    s.tick();
    ASSERT_EQ(rms.count(), 1);
    EXPECT_EQ(rms.at(0).at(0).toFloat(), 50.0f);
    EXPECT_EQ(peak.count(), 1);

    s.setPowerRms(50.0f);
    s.setPowerRms(50.0001f); // equal under the fuzzy test
    s.tick();
    EXPECT_EQ(rms.count(), 1);

    s.setPowerRms(60.0f);
    s.setPowerRms(70.0f); // only the newest value of a tick counts
    s.tick();
    s.tick();
    ASSERT_EQ(rms.count(), 2);
    EXPECT_EQ(rms.at(1).at(0).toFloat(), 70.0f);
    EXPECT_EQ(peak.count(), 1);

    // The temperature read-out is not enabled here; its signal goes out all the same, unlike those
    // of voltage and current.
    s.setTemperature(45.0f);
    s.tick();
    s.tick();
    ASSERT_EQ(temperature.count(), 1);
    EXPECT_EQ(temperature.at(0).at(0).toFloat(), 45.0f);
}

TEST_F(SensorsControlTest, SwrIsAnnouncedWithItsOffset)
{
    QSignalSpy swr(&s, &SensorsAbstract::powerSwrChanged);
    s.setSwr(1.5f);
    s.tick();
    ASSERT_EQ(swr.count(), 1);
    EXPECT_FLOAT_EQ(swr.at(0).at(0).toFloat(), 1.5f);

    s.setSwrCoeff(0.2f); // no SWR change, still announced
    s.tick();
    ASSERT_EQ(swr.count(), 2);
    EXPECT_FLOAT_EQ(swr.at(1).at(0).toFloat(), 1.7f);

    // 1.5 - 1.0 = 0.5 is below the lowest SWR the hub reports, so 1.0 goes out.
    s.setSwrCoeff(-1.0f);
    s.tick();
    ASSERT_EQ(swr.count(), 3);
    EXPECT_FLOAT_EQ(swr.at(2).at(0).toFloat(), 1.0f);

    s.tick();
    EXPECT_EQ(swr.count(), 3);
}

TEST_F(SensorsControlTest, SupplyReadoutsAreMovingMeansOnEveryTickWhileShown)
{
    struct Readout
    {
        const char* label;
        void (SensorsControl::*enable)(bool);
        void (SensorsControl::*set)(float);
        void (SensorsAbstract::*changed)(float);
        int window;
        const char* text;
    };
    const Readout readouts[] = {
        {"LabelUpit", &SensorsControl::setEnableU, &SensorsControl::setU,
            &SensorsAbstract::uChanged, 8, " U:14.0V"},
        {"LabelIpit", &SensorsControl::setEnableI, &SensorsControl::setI,
            &SensorsAbstract::iChanged, 14, " I:14.0A"},
    };
    for (const Readout& r : readouts) {
        SCOPED_TRACE(r.label);
        QSignalSpy spy(&s, r.changed);
        (s.*r.set)(12.0f);
        s.tick();
        EXPECT_EQ(spy.count(), 0); // hidden: nothing
        EXPECT_TRUE(label(r.label)->isHidden());

        (s.*r.enable)(true);
        EXPECT_FALSE(label(r.label)->isHidden());
        // A full window of ticks at 12 pushes out older samples, so the mean enters the next part
        // at 12. Each of these ticks emits although the value stands still.
        for (int n = 0; n < r.window; ++n)
            s.tick();
        ASSERT_EQ(spy.count(), r.window);
        EXPECT_FLOAT_EQ(spy.last().at(0).toFloat(), 12.0f);

        (s.*r.set)(14.0f);
        // After n ticks the window holds n samples of 14 and the rest at 12. For window 8 and n =
        // 3 the mean is (5 * 12 + 3 * 14) / 8 = 12.75.
        for (int n = 1; n <= r.window; ++n) {
            s.tick();
            EXPECT_FLOAT_EQ(spy.last().at(0).toFloat(), 12.0f + 2.0f * float(n) / float(r.window))
                << "tick " << n;
        }
        EXPECT_EQ(label(r.label)->text(), QLatin1String(r.text));

        (s.*r.enable)(false);
        EXPECT_TRUE(label(r.label)->isHidden());
        const int before = spy.count();
        s.tick();
        EXPECT_EQ(spy.count(), before);
    }
}

TEST_F(SensorsControlTest, TemperatureReadout)
{
    QLabel* text = label("LabelTermometr");
    QLabel* icon = label("LabelTermometrIcon");
    ASSERT_TRUE(text && icon);
    EXPECT_TRUE(text->isHidden() && icon->isHidden());

    QSignalSpy spy(&s, &SensorsAbstract::temperatureChanged);
    s.setEnableTemperature(true);
    ASSERT_EQ(spy.count(), 1); // filled at once
    EXPECT_FALSE(text->isHidden());
    EXPECT_FALSE(icon->isHidden());
    EXPECT_TRUE(s.enableTemperature());
    EXPECT_EQ(text->text(), QStringLiteral("0.0 <span style=\" vertical-align:super;\">o</span>C"));

    // -150 is inside the setter's limits and is stored as it is; the text alone turns into ERROR.
    // The switch lies somewhere between -150 and -99.9, which still shows as a number.
    s.setTemperature(-150.0f);
    s.tick();
    EXPECT_EQ(text->text(), QStringLiteral("ERROR"));
    s.setTemperature(-99.9f);
    s.tick();
    EXPECT_TRUE(text->text().startsWith(QLatin1String("-99.9 <span")));
}

TEST_F(SensorsControlTest, AdcIsAnnouncedOnEveryTickWhileTheImaginaryPartIsNotZero)
{
    QSignalSpy adc(&s, &SensorsAbstract::rxAdcChanged);
    // Fresh readings have im = -140, so every receiver is announced on every tick.
    s.tick();
    s.tick();
    EXPECT_EQ(adc.count(), 2 * 10);

    // With an imaginary part of 0 the receiver falls back to being announced on change, so the
    // first tick reports it and the next two stay silent.
    s.setRxAdc(0, -50.0f, 0.0f);
    adc.clear();
    s.tick();
    EXPECT_EQ(adcEmissions(adc, 0), 1); // both parts changed
    adc.clear();
    s.tick();
    s.tick();
    EXPECT_EQ(adcEmissions(adc, 0), 0); // re steady, im 0
    EXPECT_EQ(adcEmissions(adc, 1), 2);

    s.setRxAdc(0, -49.0f, 0.0f);
    adc.clear();
    s.tick();
    s.tick();
    EXPECT_EQ(adcEmissions(adc, 0), 1);

    s.setRxAdc(0, -49.0f, -3.0f);
    adc.clear();
    s.tick();
    s.tick();
    s.tick();
    EXPECT_EQ(adcEmissions(adc, 0), 3);

    // A return of the imaginary part to 0 is announced once, not lost.
    s.setRxAdc(0, -49.0f, 0.0f);
    adc.clear();
    s.tick();
    s.tick();
    ASSERT_EQ(adcEmissions(adc, 0), 1);
    for (const QList<QVariant>& args : adc) {
        if (args.at(0).toUInt() == 0) {
            EXPECT_EQ(args.at(2).toFloat(), 0.0f);
        }
    }
}

TEST_F(SensorsControlTest, StereoAndSmeterChangesAreAnnouncedOnce)
{
    QSignalSpy stereo(&s, &SensorsAbstract::wfmStereoChanged);
    QSignalSpy dbm(&s, &SensorsAbstract::rxDbmChanged);
    s.tick();
    EXPECT_EQ(stereo.count(), 0);
    EXPECT_EQ(dbm.count(), 0);

    s.setWfmStereo(1, true);
    s.setRxDbm(2, 3, -73.0f);
    // 9, 9 is the last valid receiver and channel, so tick() has to reach the very end of the
    // table.
    s.setRxDbm(9, 9, -20.0f);
    s.tick();
    s.tick();
    s.tick();
    ASSERT_EQ(stereo.count(), 1);
    EXPECT_EQ(stereo.at(0).at(0).toUInt(), 1u);
    EXPECT_TRUE(stereo.at(0).at(1).toBool());
    ASSERT_EQ(dbm.count(), 2);
    EXPECT_EQ(dbm.at(0), (QList<QVariant>{2u, 3u, -73.0f}));
    EXPECT_EQ(dbm.at(1), (QList<QVariant>{9u, 9u, -20.0f}));
}

TEST_F(SensorsControlTest, TickAnnouncesInOrderAndReceiversMayCallBack)
{
    QStringList order;
    // Connections to a lambda without a context object run directly inside the emit, so the list
    // records the true order of emission.
    QObject::connect(&s, &SensorsAbstract::powerRmsChanged, [&] {
        order << "rms";
        // Reading and writing from the slot would deadlock if tick() held a plain lock while
        // emitting. The new value 11 is left for the next tick, so "rms" stands in the list once.
        s.setPowerRms(s.powerRms() + 1.0f); // calls back into the object from the slot
    });
    QObject::connect(&s, &SensorsAbstract::powerPeakChanged, [&] { order << "peak"; });
    QObject::connect(&s, &SensorsAbstract::powerSwrChanged, [&] { order << "swr"; });
    QObject::connect(&s, &SensorsAbstract::uChanged, [&] { order << "u"; });
    QObject::connect(&s, &SensorsAbstract::iChanged, [&] { order << "i"; });
    QObject::connect(&s, &SensorsAbstract::temperatureChanged, [&] { order << "temperature"; });
    QObject::connect(&s, &SensorsAbstract::rxAdcChanged, [&](uint r) {
        // A fresh imaginary part of -140 makes each of the ten receivers emit, so one is picked to
        // give a single entry.
        if (r == 0)
            order << "adc";
    });
    QObject::connect(&s, &SensorsAbstract::wfmStereoChanged, [&] { order << "stereo"; });
    QObject::connect(&s, &SensorsAbstract::rxDbmChanged, [&](uint, uint, float) {
        float re = 0, im = 0;
        s.rxAdc(0, re, im);
        order << "dbm";
    });
    // Without these two calls the hidden read-outs would keep u and i out of the list.
    s.setEnableU(true);
    s.setEnableI(true);
    s.setPowerRms(10.0f);
    s.setPowerPeak(20.0f);
    s.setSwr(2.0f);
    s.setTemperature(30.0f);
    s.setWfmStereo(0, true);
    s.setRxDbm(0, 0, -90.0f);
    s.tick();
    EXPECT_EQ(order,
        (QStringList{"rms", "peak", "swr", "u", "i", "temperature", "adc", "stereo", "dbm"}));
    EXPECT_EQ(s.powerRms(), 11.0f);
}

TEST_F(SensorsControlTest, TimerAnnouncesWithoutBeingStepped)
{
    SensorsControl running;
    QSignalSpy spy(&running, &SensorsAbstract::powerPeakChanged);
    running.setPowerPeak(42.0f);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.at(0).at(0).toFloat(), 42.0f);
    EXPECT_EQ(SensorsControl::instance(), SensorsControl::instance());
}

// A hub whose readings only repeat stops its timer; a reading written on another thread starts
// it again and is announced, every time (each round waits for the timer to sleep first).
TEST_F(SensorsControlTest, TheTimerSleepsWhileNothingChangesAndAWriteWakesIt)
{
    SensorsControl running;
    // A shown voltage goes out on every tick, yet a steady one must not keep the timer awake.
    running.setEnableU(true);
    running.setU(13.8f);
    QSignalSpy dbm(&running, &SensorsAbstract::rxDbmChanged);
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(vtr::test::waitFor([&] { return !running.ticking(); }, 20000)) << "round " << round;
        // The level differs in each round, since a repeated one would wake the timer but announce
        // nothing.
        std::thread writer([&] { running.setRxDbm(2, 1, -100.0f + float(round)); });
        writer.join();
        ASSERT_TRUE(vtr::test::waitFor([&] { return dbm.count() == round + 1; }, 20000)) << "round " << round;
        EXPECT_EQ(dbm.last().at(2).toFloat(), -100.0f + float(round));
    }
    // Asleep again first, so that the start seen next comes from the write below.
    ASSERT_TRUE(vtr::test::waitFor([&] { return !running.ticking(); }, 20000));
    EXPECT_NEAR(running.u(), 13.8f, 1e-4);
    running.setU(13.8f);
    EXPECT_TRUE(vtr::test::waitFor([&] { return running.ticking(); }, 20000)) << "any write wakes it";

    running.stopTimer();
    running.setRxDbm(2, 1, -50.0f);
    // Lets a posted wake-up be delivered before the check; otherwise the timer could look stopped
    // merely because the event was still waiting.
    QCoreApplication::processEvents();
    EXPECT_FALSE(running.ticking()) << "stopped for good";
}

// The window that shows the read-out owns it: once a window has deleted it, the hub keeps its
// readings and signals and a later window finds no read-out, instead of the hub writing to
// deleted labels.
TEST_F(SensorsControlTest, ReadoutDeletedByItsWindowLeavesTheHubWorking)
{
    {
        // The window takes the read-out as its child and deletes it when the block ends.
        QWidget window;
        s.readoutWidget()->setParent(&window);
    }
    EXPECT_EQ(s.readoutWidget(), nullptr);
    QSignalSpy temperature(&s, &SensorsAbstract::temperatureChanged);
    QSignalSpy u(&s, &SensorsAbstract::uChanged);
    // label() cannot be used from here on; enabling finds no labels to show but must still switch
    // the signals on.
    s.setEnableU(true);
    s.setEnableI(true);
    s.setEnableTemperature(true);
    s.setU(13.8f);
    s.setI(2.0f);
    s.setTemperature(41.0f);
    s.tick();
    // One emission comes from enabling and another from the tick. Voltage does not emit on
    // enabling, so the single tick gives exactly 1.
    EXPECT_GE(temperature.count(), 2);
    EXPECT_EQ(u.count(), 1);
    EXPECT_TRUE(s.enableTemperature());
}
