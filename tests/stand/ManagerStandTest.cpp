#include "Manager.h"
#include "SensorsControl.h"
#include "Stend.h"

#include "StandReports.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

QByteArray keyingReport(quint8 keying)
{
    return QByteArray(1, '\0') + QByteArray(1, char(keying)) + QByteArray(5, '\0');
}

} // namespace

TEST(ManagerStand, ListsOpensAndClosesTheStandItOwns)
{
    ScriptedHidApi api;
    ScopedHidApi scoped(&api);
    auto first = addStand(api, QStringLiteral("Stand  One"), QStringLiteral("A1"));
    auto second = addStand(api, QStringLiteral("Stand Two"), QStringLiteral("B2"));

    Manager m;
    StendAbstract* stand = m.stand();
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(m.stand(), stand);

    EXPECT_TRUE(m.openHidDevice(false, 0)); // nothing open: nothing to do
    EXPECT_TRUE(api.opens.isEmpty());

    EXPECT_EQ(m.hidDeviceList(), (QStringList{"Stand One", "Stand Two"}));
    EXPECT_FALSE(m.openHidDevice(true, 2));
    EXPECT_FALSE(m.openHidDevice(true, -1));
    EXPECT_TRUE(api.opens.isEmpty());

    ASSERT_TRUE(m.openHidDevice(true, 1));
    EXPECT_TRUE(second->isOpen());
    stand->setPTT(true);
    EXPECT_EQ(second->writes(), (QVector<QByteArray>{keyingReport(0x04)}));

    // The stand reports its input lines back through the manager's stand.
    second->push(inputReport(0, 0, 0, 0, 0x0004));
    EXPECT_TRUE(vtr::test::waitFor([&] { return stand->extCtrl(2); }, 10000));

    ASSERT_TRUE(m.openHidDevice(true, 0)); // re-open: the first stand replaces the second
    EXPECT_FALSE(second->isOpen());
    EXPECT_TRUE(first->isOpen());

    EXPECT_TRUE(m.openHidDevice(false, 0));
    EXPECT_FALSE(first->isOpen());

    m.setPowerMeter(1, 7, 42.0); // transceiver and channel do not matter
    EXPECT_EQ(static_cast<Stend*>(stand)->stored().power, 42.0);
}

TEST(ManagerStand, DestroyingTheManagerClosesAnOpenStand)
{
    ScriptedHidApi api;
    ScopedHidApi scoped(&api);
    auto script = addStand(api, QStringLiteral("Stand"), QStringLiteral("A1"));
    {
        Manager m;
        m.hidDeviceList();
        ASSERT_TRUE(m.openHidDevice(true, 0));
        EXPECT_TRUE(script->isOpen());
    }
    EXPECT_FALSE(script->isOpen());
}

// The main window hands the sensor hub to the manager after building it; the stand reads
// through that pointer, never a hub of its own.
TEST(ManagerStand, StandReadsTheHubTheManagerIsGivenLater)
{
    Manager m;
    StendAbstract* stand = m.stand();
    EXPECT_EQ(stand->Upit(), 0.0);
    EXPECT_EQ(stand->Swr(), 1.0);
    SensorsControl hub;
    hub.stopTimer();
    hub.setU(12.5f);
    hub.setI(3.0f);
    m.sensors = &hub;
    EXPECT_EQ(stand->Upit(), 12.5);
    EXPECT_EQ(stand->Ipit(), 3.0);
    m.sensors = nullptr;
}
