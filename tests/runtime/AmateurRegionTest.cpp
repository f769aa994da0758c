/*
 * Checks how a country number and two opt-ins become a band plan. Settings reach AmateurRegion
 * through itu.ini: the fixture deletes the file before each test, and a test then either
 * constructs the object without one or lets planFor write one first, so the writing has to be
 * finished before the constructor runs. The results are read back one band at a time by id, as a
 * list of ids, or as the list that updateBands() fills. Later tests cover saving, restoring and
 * the shared instance.
 */
#include "AmateurRegion.h"

#include "ConfigDirectory.h"
#include "SystemLocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMetaType>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

// A German system: the first start takes its country from the system locale.
VTR_TEST_SYSTEM_LOCALE("de_DE.UTF-8");

namespace {

// Writing, deleting and checking all go through this one path. It has to be the file AmateurRegion
// itself uses, or the plans would not see what writeIni stored.
QString ituPath()
{
    return configDirectory() + QStringLiteral("/itu.ini");
}

// Each test starts from its own itu.ini in the test process's private configuration folder.
class AmateurRegionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkpath also succeeds when the folder is already there. QFile::remove just returns false
        // when no file exists, so neither result is checked.
        QDir().mkpath(configDirectory());
        QFile::remove(ituPath());
    }

    static void writeIni(int country, bool band11m = false, bool band60m = false)
    {
        // The local QSettings writes its values out when it is destroyed at the end of the
        // function, so the file is complete before planFor constructs the plan.
        QSettings settings(ituPath(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("ITU"));
        settings.setValue(QStringLiteral("Country"), country);
        settings.setValue(QStringLiteral("Band11M"), band11m);
        settings.setValue(QStringLiteral("Band60M"), band60m);
    }

    static std::unique_ptr<AmateurRegion> planFor(int country, bool band11m = false, bool band60m = false)
    {
        writeIni(country, band11m, band60m);
        return std::make_unique<AmateurRegion>();
    }

    // Keeps order and duplicates, so tests can compare positions as well as contents.
    static QStringList names(const std::vector<AmateurRegion::BandInfo>& list)
    {
        QStringList n;
        for (const auto& b : list)
            n << b.name;
        return n;
    }
};

TEST_F(AmateurRegionTest, FirstStartWritesTheDefaultsOfTheSystemCountry)
{
    // Fatal on purpose: with another locale the expected country 82 and its band edges would not
    // apply.
    ASSERT_EQ(QLocale::system().country(), QLocale::Germany) << "set at the top of this file";
    // Has to come before the constructor, which creates the file.
    ASSERT_FALSE(QFile::exists(ituPath()));
    AmateurRegion plan;

    ASSERT_TRUE(QFile::exists(ituPath()));
    QSettings file(ituPath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("ITU/Country")).toInt(), 82);
    // Compared as text, so a flag stored as 0 would fail.
    EXPECT_EQ(file.value(QStringLiteral("ITU/Band11M")).toString(), QStringLiteral("false"));
    EXPECT_EQ(file.value(QStringLiteral("ITU/Band60M")).toString(), QStringLiteral("false"));

    EXPECT_EQ(plan.country(), 82);
    EXPECT_EQ(plan.region(), 0);
    EXPECT_TRUE(plan.country60m());
    plan.updateBands();
    const auto& list = plan.bandList();
    // Thirteen of the fourteen ids 0 to 13. 11 m (id 9) is left out as its opt-in is false, while
    // 60 m (id 2) is listed in spite of its false opt-in, because country 82 has its own 60 m
    // allocation.
    ASSERT_EQ(list.size(), 13u);
    EXPECT_EQ(names(list),
              QStringList({"160M", "80M", "60M", "40M", "30M", "20M", "17M", "15M", "12M", "10M",
                           "6M", "2M", "0.7M"}));
    EXPECT_EQ(list[2].lower, 5351500u);
    EXPECT_EQ(list[2].upper, 5366500u);
    EXPECT_TRUE(list[2].enabled);
    EXPECT_EQ(list[0].lower, 1810000u) << "Region 1 160 m";

    // QMetaType::type looks the type up by its name as text and gives UnknownType for a name that
    // was never registered.
    EXPECT_NE(QMetaType::type("AmateurRegion::Band"), int(QMetaType::UnknownType));
}

TEST_F(AmateurRegionTest, StoredCountryIsClampedAndDecidesTheRegion)
{
    struct Case
    {
        int stored;
        int country;
        int region;
    };
    // Regions count from zero: 0 stands for Region 1, 1 for Region 2 and 2 for Region 3. Stored
    // numbers are clamped to 0..261, so 300 becomes 261 and -5 becomes 0. The neighbours 253, 254
    // and 255 give 1, 0 and 1, so the region depends on the single country, not on a range of
    // numbers.
    const Case cases[] = {{300, 261, 1}, {-5, 0, 1}, {1, 1, 2}, {2, 2, 0}, {253, 253, 1},
                          {254, 254, 0}, {255, 255, 1}, {108, 108, 2}, {225, 225, 1}, {82, 82, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each row rewrites the same file and then constructs a fresh plan from it.
        auto plan = planFor(c.stored);
        EXPECT_EQ(plan->country(), c.country);
        EXPECT_EQ(plan->region(), c.region);
    }
}

TEST_F(AmateurRegionTest, BandEdgesByCountryAndRegion)
{
    struct Case
    {
        int country;
        bool band11m;
        bool band60m;
        int id;
        bool enabled;
        // Band edges in hertz.
        quint64 lower;
        quint64 upper;
    };
    // A disabled band does not have one fixed form. Country 2 without the 60 m opt-in gets edges 0
    // and 0, while 11 m without its opt-in keeps 26965000 to 28000000 and only loses the enabled
    // flag.
    const Case cases[] = {
        // Japan: its own rows first in every band, 11 m never.
        {108, false, false, 0, true, 1800000, 1923500},
        {108, false, false, 1, true, 3500000, 3805000},
        {108, true, false, 9, false, 26965000, 28000000},
        {108, false, false, 12, true, 144000000, 146000000},
        {108, false, false, 13, true, 430000000, 440000000},
        // United States: own 60 m allocation whatever the opt-in says.
        {225, false, false, 2, true, 5330500, 5403500},
        {225, false, true, 2, true, 5330500, 5403500},
        {225, false, false, 1, true, 3500000, 4000000},
        {225, false, false, 0, true, 1800000, 2000000},
        {225, false, false, 3, true, 7000000, 7300000},
        {225, false, false, 13, true, 420000000, 450000000},
        // Region 1 and Region 2 countries without an own allocation: the opt-in decides.
        {2, false, true, 2, true, 5275000, 5450000},
        {2, false, false, 2, false, 0, 0},
        {4, false, true, 2, true, 5100000, 5500000},
        // Other own allocations.
        {17, false, false, 2, true, 5357500, 5363500},
        {177, false, false, 2, true, 5363500, 5366500},
        // Thailand inside Region 3.
        {211, false, false, 1, true, 3500000, 3600000},
        {211, false, false, 3, true, 7000000, 7200000},
        {211, false, false, 4, true, 10100000, 10150000},
        {211, false, false, 11, false, 50000000, 54000000},
        {211, false, false, 12, true, 144100000, 147000000},
        // Another Region 3 country.
        {13, false, false, 1, true, 3500000, 3900000},
        {13, false, false, 4, true, 10100000, 10157300},
        {13, false, false, 11, true, 50000000, 54000000},
        {13, false, true, 2, true, 5100000, 5500000},
        // Region 1 defaults and the 11 m opt-in.
        {82, false, false, 1, true, 3500000, 3800000},
        {82, true, false, 9, true, 26965000, 28000000},
        {82, false, false, 9, false, 26965000, 28000000},
        {82, false, false, 12, true, 144000000, 146000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "country " << c.country << " band " << c.id);
        auto plan = planFor(c.country, c.band11m, c.band60m);
        const AmateurRegion::BandInfo b = plan->band(c.id);
        EXPECT_EQ(b.enabled, c.enabled);
        EXPECT_EQ(b.lower, c.lower);
        EXPECT_EQ(b.upper, c.upper);
        // Holds for the disabled rows too, so an empty name marks an unknown id and not a band
        // that is switched off.
        EXPECT_FALSE(b.name.isEmpty());
    }
}

TEST_F(AmateurRegionTest, UnknownBandIsAnEmptyRecord)
{
    AmateurRegion plan;
    // -1 and 14 lie just outside the valid ids 0 to 13.
    for (int id : {-1, 14, 100}) {
        const auto b = plan.band(id);
        EXPECT_TRUE(b.name.isEmpty());
        EXPECT_FALSE(b.enabled);
        EXPECT_EQ(b.lower, 0u);
        EXPECT_EQ(b.upper, 0u);
    }
}

TEST_F(AmateurRegionTest, BandListFollowsTheOptIns)
{
    auto japan = planFor(108, true, false);
    // Id 9 is listed because the 11 m opt-in is on, although band(9) reports it as disabled for
    // country 108. Being listed and being enabled are separate answers.
    EXPECT_EQ(japan->bands(), QList<int>({0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}))
        << "no 60 m for Japan without the opt-in";
    japan->updateBands();
    EXPECT_FALSE(names(japan->bandList()).contains(QStringLiteral("60M")));

    auto withCb = planFor(2, true, false);
    withCb->updateBands();
    const QStringList list = names(withCb->bandList());
    // All fourteen bands less 60 m, which country 2 gets only with the opt-in.
    ASSERT_EQ(list.size(), 13);
    EXPECT_EQ(list.indexOf(QStringLiteral("11M")), list.indexOf(QStringLiteral("12M")) + 1);
    EXPECT_EQ(list.indexOf(QStringLiteral("10M")), list.indexOf(QStringLiteral("11M")) + 1);
    EXPECT_TRUE(withCb->bandList()[list.indexOf(QStringLiteral("11M"))].enabled);

    withCb->updateBands(); // appends again: the list is not cleared
    // Thirteen entries from each of the two calls.
    EXPECT_EQ(withCb->bandList().size(), 26u);
}

TEST_F(AmateurRegionTest, SavedValuesComeBackAtTheNextStart)
{
    {
        // The inner scope destroys this object first, so the values checked below can only come
        // from the file.
        AmateurRegion plan;
        plan.setCountry(225);
        plan.setBand11m(true);
        plan.setBand60m(true);
        plan.setRegion(2); // not stored
        plan.saveSettings();
    }
    AmateurRegion plan;
    EXPECT_EQ(plan.country(), 225);
    EXPECT_TRUE(plan.band11m());
    EXPECT_TRUE(plan.band60m());
    EXPECT_EQ(plan.region(), 1) << "worked out from the country again";

    // A missing key reads as its default.
    {
        // Scoped so that the removal is written out before restoreSettings() reads the file.
        QSettings file(ituPath(), QSettings::IniFormat);
        file.remove(QStringLiteral("ITU/Band11M"));
    }
    // band11m was true in this object until now, so restoring has to assign the default for a
    // missing key and not keep the old value.
    plan.restoreSettings();
    EXPECT_FALSE(plan.band11m());
}

TEST_F(AmateurRegionTest, InstanceBelongsToTheApplicationUntilDeleted)
{
    AmateurRegion* plan = AmateurRegion::instance();
    EXPECT_EQ(plan, AmateurRegion::instance());
    EXPECT_EQ(plan->parent(), QCoreApplication::instance());
    delete plan; // as start-up's shut-down does
    // After the delete, instance() has to build a new object and not hand out the old pointer. The
    // two addresses are not compared, since the allocator may reuse the memory.
    AmateurRegion* again = AmateurRegion::instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->parent(), QCoreApplication::instance());
    // Deleting a QObject also takes it off its parent's child list, so the application does not
    // delete it a second time.
    delete again;
}

TEST(AmateurRegion, KiloHertzToHertz)
{
    // The factor is 1000 and the sign is kept.
    EXPECT_DOUBLE_EQ(kHzToHz(50.0), 50000.0);
    EXPECT_DOUBLE_EQ(kHzToHz(-50.0), -50000.0);
}

} // namespace
