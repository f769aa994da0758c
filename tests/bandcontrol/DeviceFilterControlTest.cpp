/*
 * Checks how DeviceFilterControl decides whether the filter is on and when it announces that
 * through lpfEnabled. In automatic mode the band scope turns it on, and so do two receivers whose
 * frequencies, with their down-converter offsets added, fall into different bands. In manual mode
 * the flag from setLpf decides alone.
 */
#include "BandPlanFixture.h"
#include "DeviceFilterControl.h"

#include <QSignalSpy>

namespace {

using FilterTest = BandPlanFixture;

struct Scene
{
    bool automatic;
    bool bandScope;
    quint32 receivers;
    double rx0, rx1;
    double down0, down1;
    bool manual;
    bool expected;
    const char* what;
};

} // namespace

TEST_F(FilterTest, DecisionPerScene)
{
    // Being outside the bands counts as one common place: 5.0 and 9.0 MHz match, while 5.0 and 7.1
    // MHz differ. Offsets are added first: 14.2 - 7.1 = 7.1 MHz puts both receivers into 40 m.
    const Scene scenes[] = {
        {true, true, 1, 7.1e6, 7.1e6, 0, 0, false, true, "band scope on"},
        {true, true, 2, 1e3, 1e9, 0, 0, false, true, "band scope on, any frequencies"},
        {true, false, 2, 7.1e6, 14.2e6, 0, 0, false, true, "40 m and 20 m"},
        {true, false, 2, 7.05e6, 7.15e6, 0, 0, false, false, "both in 40 m"},
        {true, false, 1, 7.1e6, 14.2e6, 0, 0, false, false, "one receiver"},
        {true, false, 2, 7.1e6, 14.2e6, 0, -7.1e6, false, false, "offset moves rx 1 into 40 m"},
        {true, false, 2, 7.1e6, 7.1e6, 7.1e6, 0, false, true, "offset moves rx 0 into 20 m"},
        {true, false, 2, 5.0e6, 9.0e6, 0, 0, false, false, "both outside every band"},
        {true, false, 2, 5.0e6, 7.1e6, 0, 0, false, true, "outside and 40 m"},
        {true, false, 2, 7.1e6, 14.2e6, 0, 0, true, true, "manual ignored while automatic"},
        {false, true, 2, 7.1e6, 14.2e6, 0, 0, false, false, "manual off"},
        {false, false, 1, 7.1e6, 7.1e6, 0, 0, true, true, "manual on"},
    };
    for (const Scene& s : scenes) {
        // A new control per scene keeps one scene's settings out of the next.
        DeviceFilterControl control(functions.get());
        control.setRxFreq(0, 0, s.rx0);
        control.setRxFreq(1, 0, s.rx1);
        control.setDownConverter(0, 0, s.down0);
        control.setDownConverter(1, 0, s.down1);
        control.setReceivers(s.receivers);
        control.setBandScopeEnable(s.bandScope);
        control.setLpf(s.manual);
        control.setAutoMode(s.automatic);
        // Attached after the setters, whose own announcements would otherwise be counted.
        QSignalSpy spy(&control, &DeviceFilterControl::lpfEnabled);
        // Forced, so that a scene whose decision is still the initial false gets announced too.
        control.update(true);
        ASSERT_EQ(spy.size(), 1) << s.what;
        EXPECT_EQ(spy.at(0).at(0).toBool(), s.expected) << s.what;
    }
}

TEST_F(FilterTest, AnnouncesOnChangeOrWhenForced)
{
    DeviceFilterControl control(functions.get());
    QSignalSpy spy(&control, &DeviceFilterControl::lpfEnabled);
    control.update(false);
    EXPECT_EQ(spy.size(), 0) << "false is already the decision";
    control.update(true);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());

    control.setAutoMode(true);
    control.setReceivers(2);
    EXPECT_EQ(spy.size(), 1) << "both at 1.9 MHz";
    // Receiver 0 stays at 1.9 MHz in 160 m, so the bands now differ and the decision turns true.
    control.setRxFreq(1, 0, 14.2e6);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_TRUE(spy.at(1).at(0).toBool());
    control.setRxFreq(1, 0, 14.2e6);
    // 14.25 MHz is still in 20 m, so nothing is announced.
    control.setRxFreq(1, 0, 14.25e6);
    EXPECT_EQ(spy.size(), 2) << "same value, same decision";

    // Only receivers 0 and 1 on channel 0 are taken.
    control.setRxFreq(2, 0, 1.9e6);
    control.setRxFreq(1, 1, 1.9e6);
    // If channel 1 were taken, 14.25 - 12.35 = 1.9 MHz would put both receivers into 160 m and
    // flip the decision.
    control.setDownConverter(1, 1, -12.35e6);
    control.update();
    EXPECT_EQ(spy.size(), 2);
    EXPECT_TRUE(control.decision());

    // The manual flag counts once automatic selection is off.
    control.setLpf(false);
    EXPECT_EQ(spy.size(), 2);
    // Automatic selection had the filter on and the manual flag is off, so leaving automatic mode
    // is itself a change.
    control.setAutoMode(false);
    ASSERT_EQ(spy.size(), 3);
    EXPECT_FALSE(spy.at(2).at(0).toBool());
}

TEST_F(FilterTest, ZeroReceiversCountAsOne)
{
    DeviceFilterControl control(functions.get());
    control.setReceivers(2);
    // Starting from 2 shows that the zero is stored as 1 and not simply ignored.
    control.setReceivers(0);
    EXPECT_EQ(control.receivers(), 1u);
    control.setAutoMode(true);
    // With two receivers counted, 1.9 and 14.2 MHz would turn the filter on.
    control.setRxFreq(1, 0, 14.2e6);
    EXPECT_FALSE(control.decision());
}
