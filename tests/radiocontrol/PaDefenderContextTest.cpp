// The amplifier protection stepped tick by tick with the readings and modes a test sets.
#include "PaDefenderContext.h"

#include "TestEnv.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

enum Mode { Receive = 0, Transmit = 1, Tune = 2 };

class PaDefender : public ::testing::Test
{
protected:
    PaDefender()
    {
        QObject::connect(&ctx, &PaDefenderContext::driveChanged,
                         [this](quint32 t, float v) { drives.push_back({t, v}); });
        QObject::connect(&ctx, &PaDefenderContext::tuneDriveChanged,
                         [this](quint32 t, float v) { tuneDrives.push_back({t, v}); });
        QObject::connect(&ctx, &PaDefenderContext::alert, [this](const QString& text) { alerts << text; });
    }

    std::string state() const { return ctx.currentStateName(); }

    // Readings as the sensors deliver them.
    void read(float watts, float swr)
    {
        ctx.setPower(watts);
        ctx.setSwr(swr);
    }

    struct Level
    {
        quint32 transmitter;
        float value;
    };

    PaDefenderContext ctx;
    std::vector<Level> drives;
    std::vector<Level> tuneDrives;
    QStringList alerts;
};

// Power above 10 W (20 W with the tune carrier) together with an SWR above the limit trips the
// protection at the next tick; a value equal to a threshold does not.
TEST_F(PaDefender, TripsOnlyAboveBothThresholds)
{
    struct Case
    {
        Mode mode;
        float watts;
        float swr;
        float limit;
        const char* tripped; // state after one tick
    };
    const Case cases[] = {
        {Transmit, 10.0f, 11.0f, 3.5f, "ObservationState"},
        {Transmit, 10.1f, 3.5f, 3.5f, "ObservationState"},
        {Transmit, 10.1f, 3.6f, 3.5f, "ProtectionState"},
        {Transmit, 150.0f, 2.1f, 2.0f, "ProtectionState"},
        {Transmit, 150.0f, 4.9f, 5.0f, "ObservationState"},
        {Tune, 15.0f, 11.0f, 3.5f, "ObservationTuneState"},
        {Tune, 20.0f, 11.0f, 3.5f, "ObservationTuneState"},
        {Tune, 20.1f, 3.6f, 3.5f, "ProtectionTuneState"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.watts << " W, SWR " << c.swr << " / " << c.limit);
        PaDefenderContext pa;
        QStringList raised;
        QObject::connect(&pa, &PaDefenderContext::alert, [&](const QString& text) { raised << text; });
        pa.setSwrLimit(c.limit);
        pa.setMode(c.mode);
        pa.setPower(c.watts);
        pa.setSwr(c.swr);
        pa.onProcess();
        EXPECT_EQ(std::string(pa.currentStateName()), c.tripped);
        const bool protecting = std::string(c.tripped).rfind("Protection", 0) == 0;
        EXPECT_EQ(raised, protecting ? QStringList({"High SWR protection"}) : QStringList());
    }
}

// One alert per entry; the drive falls by 0.02 per tick while the condition holds and pauses while
// it does not; receive brings the found drive back at once and Idle one tick later.
TEST_F(PaDefender, ProtectionLowersTheDriveAndRestoresItAfterTransmission)
{
    ctx.setTransmitter(1);
    ctx.setDrive(0.8f);
    ctx.setMode(Transmit);
    read(50.0f, 4.0f);
    ctx.onProcess();
    ASSERT_EQ(state(), "ProtectionState");
    EXPECT_EQ(alerts, QStringList({"High SWR protection"}));
    EXPECT_TRUE(drives.empty());
    EXPECT_FLOAT_EQ(ctx.savedDrive(), 0.8f);

    for (int i = 1; i <= 3; ++i) {
        ctx.onProcess();
        ASSERT_EQ(drives.size(), size_t(i));
        EXPECT_EQ(drives.back().transmitter, 1u);
        EXPECT_NEAR(drives.back().value, 0.8 - 0.02 * i, 1e-6);
        EXPECT_EQ(ctx.drive(), drives.back().value);
    }
    read(9.0f, 4.0f); // the lower drive brought the power down
    ctx.onProcess();
    ctx.onProcess();
    EXPECT_EQ(drives.size(), 3u);
    read(12.0f, 4.0f);
    ctx.onProcess();
    EXPECT_EQ(drives.size(), 4u);
    EXPECT_EQ(alerts.size(), 1);

    ctx.setMode(Tune); // only receive leaves protection
    EXPECT_EQ(state(), "ProtectionState");
    ctx.setMode(Receive);
    EXPECT_EQ(state(), "RestoreDriveState");
    ASSERT_EQ(drives.size(), 5u);
    EXPECT_EQ(drives.back().value, 0.8f);
    ctx.onProcess();
    EXPECT_EQ(state(), "IdleState");
    EXPECT_EQ(drives.size(), 5u);

    // The next transmission arms it again, and a new entry alerts again.
    ctx.setMode(Transmit);
    ctx.onProcess();
    EXPECT_EQ(state(), "ProtectionState");
    EXPECT_EQ(alerts.size(), 2);
}

// Fast break-in or a quick PTT: a transmission that starts before the tick after the restore is
// watched from its start, with the restored drive as the one to lower and to give back.
TEST_F(PaDefender, TransmissionRightAfterARestoreIsProtected)
{
    struct Case
    {
        Mode first;
        Mode next;
        const char* restoring;
        const char* watching;
        const char* protecting;
    };
    const Case cases[] = {
        {Transmit, Transmit, "RestoreDriveState", "ObservationState", "ProtectionState"},
        {Tune, Tune, "RestoreTuneDriveState", "ObservationTuneState", "ProtectionTuneState"},
        {Transmit, Tune, "RestoreDriveState", "ObservationTuneState", "ProtectionTuneState"},
        {Tune, Transmit, "RestoreTuneDriveState", "ObservationState", "ProtectionState"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " then " << c.next);
        PaDefenderContext pa;
        std::vector<float> levels;
        QObject::connect(&pa, &PaDefenderContext::driveChanged, [&](quint32, float v) { levels.push_back(v); });
        QObject::connect(&pa, &PaDefenderContext::tuneDriveChanged, [&](quint32, float v) { levels.push_back(v); });
        pa.setDrive(0.8f);
        pa.setTuneDrive(0.5f);
        pa.setMode(c.first);
        pa.setPower(50.0f);
        pa.setSwr(6.0f);
        pa.onProcess();
        pa.onProcess();
        pa.setMode(Receive);
        ASSERT_EQ(std::string(pa.currentStateName()), c.restoring);
        const float restored = c.first == Transmit ? 0.8f : 0.5f;
        ASSERT_EQ(levels.back(), restored);

        pa.setMode(c.next);
        EXPECT_EQ(std::string(pa.currentStateName()), c.watching);
        pa.onProcess();
        EXPECT_EQ(std::string(pa.currentStateName()), c.protecting);
        pa.onProcess();
        const float start = c.next == Transmit ? 0.8f : 0.5f;
        EXPECT_NEAR(levels.back(), start - 0.02, 1e-6);
        pa.setMode(Receive);
        EXPECT_EQ(levels.back(), start);
    }
}

// The tune carrier's protection lowers and restores the tune drive and leaves the drive alone.
TEST_F(PaDefender, TuneCarrierProtectionWorksOnTheTuneDrive)
{
    ctx.setDrive(0.9f);
    ctx.setTuneDrive(0.5f);
    ctx.setMode(Tune);
    read(25.0f, 6.0f);
    ctx.onProcess();
    ASSERT_EQ(state(), "ProtectionTuneState");
    ctx.onProcess();
    ctx.onProcess();
    ASSERT_EQ(tuneDrives.size(), 2u);
    EXPECT_NEAR(tuneDrives.back().value, 0.46, 1e-6);
    ctx.setMode(Receive);
    EXPECT_EQ(state(), "RestoreTuneDriveState");
    ASSERT_EQ(tuneDrives.size(), 3u);
    EXPECT_EQ(tuneDrives.back().value, 0.5f);
    ctx.onProcess();
    EXPECT_EQ(state(), "IdleState");
    EXPECT_TRUE(drives.empty());
    EXPECT_EQ(ctx.drive(), 0.9f);
}

// Transmit followed straight by tune keeps the transmit thresholds.
TEST_F(PaDefender, TuneAfterTransmitKeepsTheTransmitThresholds)
{
    ctx.setMode(Transmit);
    ctx.setMode(Tune);
    EXPECT_EQ(state(), "ObservationState");
    read(15.0f, 5.0f);
    ctx.onProcess();
    EXPECT_EQ(state(), "ProtectionState");
}

// A new limit applies at once, in the middle of a protection too.
TEST_F(PaDefender, ChangedLimitAppliesAtOnce)
{
    ctx.setDrive(0.6f);
    ctx.setMode(Transmit);
    read(40.0f, 3.0f);
    ctx.onProcess();
    EXPECT_EQ(state(), "ObservationState");
    ctx.setSwrLimit(2.5f);
    ctx.onProcess();
    ASSERT_EQ(state(), "ProtectionState");
    ctx.onProcess();
    EXPECT_EQ(drives.size(), 1u);
    ctx.setSwrLimit(3.0f);
    ctx.onProcess();
    EXPECT_EQ(drives.size(), 1u);
    ctx.setSwrLimit(2.9f);
    ctx.onProcess();
    EXPECT_EQ(drives.size(), 2u);
}

// A transmission that never tripped ends without a drive change; readings are clamped before any
// state sees them.
TEST_F(PaDefender, QuietTransmissionAndClampedReadings)
{
    ctx.setDrive(0.7f);
    ctx.setMode(Transmit);
    read(5.0f, 9.0f);
    ctx.onProcess();
    ctx.setMode(Receive);
    EXPECT_EQ(state(), "IdleState");
    EXPECT_TRUE(drives.empty());
    EXPECT_TRUE(alerts.isEmpty());

    read(400.0f, 0.2f);
    EXPECT_EQ(ctx.power(), 150.0f);
    EXPECT_EQ(ctx.swr(), 1.0f);
    read(-1.0f, 99.0f);
    EXPECT_EQ(ctx.power(), 0.0f);
    EXPECT_EQ(ctx.swr(), 11.0f);
    // The clamped SWR (11) is what the observation judges on entry.
    ctx.setPower(11.0f);
    ctx.setMode(Transmit);
    ctx.onProcess();
    EXPECT_EQ(state(), "ProtectionState");
}

// Between start and stop the 20 ms timer ticks the machine.
TEST_F(PaDefender, TimerTicksFromStartToStop)
{
    ctx.setDrive(0.5f);
    ctx.setMode(Transmit);
    read(30.0f, 5.0f);
    EXPECT_FALSE(ctx.isRunning());
    ctx.start();
    EXPECT_TRUE(ctx.isRunning());
    ASSERT_TRUE(vtr::test::waitFor([&] { return drives.size() >= 2; }));
    EXPECT_EQ(state(), "ProtectionState");
    ctx.stop();
    EXPECT_FALSE(ctx.isRunning());
}

} // namespace
