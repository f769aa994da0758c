/*
 * Checks what a radio's capability object answers: bands, counts, names, filter presets with their
 * limits and preamp flags, plus the defaults a bare object inherits. The band tests go through a
 * fixture that writes the band-plan settings, drops the shared plan and then creates the radio, in
 * that order. The filter and preamp tests construct the radio directly and write no settings. Many
 * expected values stand here as tables indexed by modulation or preamp number, so a shifted
 * numbering fails with the index in the message.
 */
#include "AmateurRegion.h"
#include "BlankFunctions.h"
#include "ConfigDirectory.h"
#include "DeviceConstants.h"
#include "FunctionsMarlet2DX.h"
#include "Modulation.h"

#include <QDir>
#include <QLocale>
#include <QSettings>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using Edges = DeviceFunctionsAbstract::Edges;

// Each test writes its own band-plan settings first, so the list does not follow the machine's
// locale, and builds the plug-in's band plan afresh from them.
class FunctionsTest : public testing::Test
{
protected:
    // The settings come first, then the old plan goes, then the radio is made; otherwise the radio
    // could list bands from an earlier country or opt-in. A plan pointer taken before a call is
    // dead after it.
    static std::shared_ptr<FunctionsMarlet2DX> radioFor(int country, bool band11m, bool band60m)
    {
        QDir().mkpath(configDirectory());
        {
            // The inner block ends the QSettings object before the plan is dropped; its destructor
            // writes the pending values, so the file is complete by then.
            QSettings settings(configDirectory() + QStringLiteral("/itu.ini"), QSettings::IniFormat);
            settings.beginGroup(QStringLiteral("ITU"));
            settings.setValue(QStringLiteral("Country"), country);
            settings.setValue(QStringLiteral("Band11M"), band11m);
            settings.setValue(QStringLiteral("Band60M"), band60m);
        }
        delete AmateurRegion::instance();
        return FunctionsMarlet2DX::create();
    }

    static QStringList names(const QList<DeviceFunctionsAbstract::AmatureBand>& bands)
    {
        QStringList list;
        for (const auto& b : bands)
            list << b.name;
        return list;
    }

    void TearDown() override { delete AmateurRegion::instance(); }
};

// A country without an allocation of its own, so 60 m follows the opt-in alone.
constexpr int country = QLocale::RussianFederation;

TEST_F(FunctionsTest, BandListFollowsThePlanWithoutThe70cmBand)
{
    ASSERT_FALSE(AmateurRegion::ownAllocation60m(country));

    auto radio = radioFor(country, false, false);
    EXPECT_EQ(names(radio->amateurBands()),
        QStringList({"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M", "2M"}));
    const AmateurRegion* plan = AmateurRegion::instance();
    const auto bands = radio->amateurBands();
    // Plan number for each position in the radio's list. Without the opt-ins 60M and 11M are
    // absent, which leaves the gaps at 2 and 9: position 2 is 40M with plan number 3, position 8
    // is 10M with number 10.
    const int ids[] = {0, 1, 3, 4, 5, 6, 7, 8, 10, 11, 12};
    for (int i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].lower, plan->band(ids[i]).lower) << i;
        EXPECT_EQ(bands[i].upper, plan->band(ids[i]).upper) << i;
    }

    // This call deletes the object that plan points to, so plan must not be used from here on. The
    // two opt-ins add one name each, 13 in place of 11.
    radio = radioFor(country, true, true);
    EXPECT_EQ(names(radio->amateurBands()),
        QStringList({"160M", "80M", "60M", "40M", "30M", "20M", "17M", "15M", "12M", "11M", "10M",
            "6M", "2M"}));
    EXPECT_FALSE(names(radio->amateurBands()).contains("0.7M"));
}

TEST_F(FunctionsTest, BandIndexTakesBothEdgesOfABand)
{
    auto radio = radioFor(country, false, false);
    const auto bands = radio->amateurBands();
    ASSERT_EQ(bands.size(), 11);
    const auto& b40 = bands[2];
    ASSERT_EQ(b40.name, "40M");
    // The answer is the position in amateurBands(), not the plan number: 40M gives 2 here although
    // the plan holds it as 3. Both edges belong to the band.
    EXPECT_EQ(radio->bandIndex(double(b40.lower)), 2);
    EXPECT_EQ(radio->bandIndex(double(b40.upper)), 2);
    EXPECT_EQ(radio->bandIndex(double(b40.upper) + 1.0), -1) << "between 40 m and 30 m";
    EXPECT_EQ(radio->bandIndex(double(bands[0].lower) - 1.0), -1);
    EXPECT_EQ(radio->bandIndex(double(bands[10].upper)), 10);
    EXPECT_EQ(radio->bandIndex(435e6), -1) << "no 70 cm band";
}

TEST_F(FunctionsTest, CountsRatesListsAndAntennas)
{
    auto radio = radioFor(country, false, false);
    EXPECT_EQ(radio->transmitterCount(), 1);
    EXPECT_EQ(radio->receiverCount(), 2);
    EXPECT_EQ(radio->rxSampleRate(), 39062.5);
    EXPECT_EQ(radio->txSampleRate(), 39062.5);
    EXPECT_EQ(radio->rxBandwidth(), 36000.0);
    EXPECT_EQ(radio->txBandwidth(), 36000.0);
    EXPECT_EQ(radio->sampleRates(), (QList<double>{39062.5, 78125.0, 156250.0, 312500.0}));
    EXPECT_EQ(radio->functionsVersion(), 100);
    EXPECT_EQ(radio->bandScopeBandwidth(), 80000000.0);
    EXPECT_TRUE(radio->hasBandScope());
    EXPECT_EQ(radio->defaultPreampIndex(), 2);
    EXPECT_TRUE(radio->preampPerBand());
    EXPECT_TRUE(radio->preampCommon());
    radio->setPreampCommon(false);
    EXPECT_FALSE(radio->preampCommon());

    EXPECT_EQ(radio->preampNames(), QStringList({"-20dB", "-10dB", "0dB", "+10dB"}));
    EXPECT_EQ(radio->agcNames(), QStringList({"Off", "Long", "Slow", "Med", "Fast", "User"}));
    QStringList mics;
    for (const auto& m : radio->microphones())
        mics << QString::number(m.id) + ":" + m.name;
    EXPECT_EQ(mics, QStringList({"0:Mic 1", "1:Mic 2", "2:Mic PC"}));
    QStringList modes;
    for (const auto& m : radio->modulations())
        modes << QString::number(m.modulation) + ":" + m.name;
    // The list order is not the numeric order: 9, WFM, stands before 7 and 8. A position in this
    // list therefore can't serve as a modulation number.
    EXPECT_EQ(modes, QStringList({"0:AM", "1:SAM", "2:DSB", "3:LSB", "4:USB", "5:CW", "6:NFM",
                         "9:WFM", "7:DIGL", "8:DIGU", "10:DRM"}));
    const auto ranges = radio->tuningRanges();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].lower, 0u);
    EXPECT_EQ(ranges[0].upper, 160000000u);
    EXPECT_EQ(ranges[0].name, "RF");

    EXPECT_EQ(radio->rxAntennaCount(), 3);
    EXPECT_EQ(radio->txAntennaCount(), 3);
    EXPECT_EQ(radio->rxVhfAntennaCount(), 2);
    EXPECT_EQ(radio->txVhfAntennaCount(), 2);
    EXPECT_EQ(radio->extCtrlBitCount(), 7);
    EXPECT_EQ(radio->rxHfAntennas(), QStringList({"A2", "A3", "ADC"}));
    EXPECT_EQ(radio->txHfAntennas(), QStringList({"A2", "A3", "DAC"}));
    EXPECT_EQ(radio->rxVhfAntennas(), QStringList({"A1", "ADC"}));
    EXPECT_EQ(radio->txVhfAntennas(), QStringList({"A1", "DAC"}));
    EXPECT_TRUE(radio->extraListA().isEmpty() && radio->extraListB().isEmpty());
    EXPECT_TRUE(radio->hasAdcIn() && radio->hasDacOut() && radio->hasFan() && radio->hasVox());
    EXPECT_FALSE(radio->isRemote());
}

TEST(DeviceConstantTables, RatesBandwidthsAndStartParameters)
{
    using namespace DeviceConstants;
    // Rate and bandwidth double with the index, so index 1 must hold 78125 and 72000. The text
    // tables are checked against the numeric ones in the same pass.
    for (int i = 0; i < rateCount; ++i) {
        EXPECT_EQ(rateValues[i], 39062.5 * (1 << i)) << i;
        EXPECT_EQ(bandwidths[i], 36000.0 * (1 << i)) << i;
        EXPECT_EQ(QString::fromLatin1(rateNames[i]), QString::number(rateValues[i], 'g', 9)) << i;
        EXPECT_EQ(QString::fromLatin1(rateIndexTexts[i]).toInt(), i);
        EXPECT_EQ(rateIndices[i], quint64(i));
        EXPECT_EQ(QString::fromLatin1(rateCodes[i]).toInt(), 0);
    }
    EXPECT_EQ(startParameters[0], (std::array<int, 8>{4, 4, 4, 3, 3, 3, 3, 3}));
    EXPECT_EQ(startParameters[1], (std::array<int, 8>{4, 4, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(startParameters[2], (std::array<int, 8>{8, 6, 6, 6, 3, 3, 3, 3}));
    EXPECT_EQ(startParameters[3], (std::array<int, 8>{9, 9, 9, 9, 9, 9, 9, 9}));
}

// One group's nine presets, read across by index: for AM index 0 that is -1500, 1500 and "3K", the
// label being the width.
struct PresetRow
{
    std::array<int, 9> low;
    std::array<int, 9> high;
    std::array<const char*, 9> labels;
};

// The preset table as the radio documents it, one row per group of modulations.
const PresetRow amRow{{-1500, -1750, -2000, -2500, -3000, -4000, -5000, -6000, -8000},
    {1500, 1750, 2000, 2500, 3000, 4000, 5000, 6000, 8000},
    {"3K", "3.5K", "4K", "5K", "6K", "8K", "10K", "12K", "16K"}};
// In the sideband rows the label follows the outer edge, not the width: -1800 to -70 is 1730 wide
// yet reads "1.8K".
const PresetRow lsbRow{{-1800, -2000, -2200, -2500, -2700, -2900, -3000, -3300, -3500},
    {-70, -70, -70, -70, -70, -70, -70, -70, -70},
    {"1.8K", "2K", "2.2K", "2.5K", "2.7K", "2.9K", "3.0K", "3.3K", "3.5K"}};
// The LSB row mirrored about zero. It copies lsbRow.labels, so it has to stay below that row.
const PresetRow usbRow{{70, 70, 70, 70, 70, 70, 70, 70, 70},
    {1800, 2000, 2200, 2500, 2700, 2900, 3000, 3300, 3500}, lsbRow.labels};
const PresetRow cwRow{{-25, -50, -125, -200, -250, -325, -400, -500, -600},
    {25, 50, 125, 200, 250, 325, 400, 500, 600},
    {"50", "100", "250", "400", "500", "650", "800", "1000", "1200"}};
const PresetRow wfmRow{{-25000, -40000, -55000, -60000, -75000, -90000, -120000, -140000, -155000},
    {25000, 40000, 55000, 60000, 75000, 90000, 120000, 140000, 155000},
    {"50K", "80K", "110K", "120K", "150K", "180K", "240K", "280K", "310K"}};
// DRM counts one filter, yet its edges and names answer for nine indices, so the row repeats one
// preset.
const PresetRow drmRow{{-5000, -5000, -5000, -5000, -5000, -5000, -5000, -5000, -5000},
    {5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000},
    {"10K", "10K", "10K", "10K", "10K", "10K", "10K", "10K", "10K"}};

TEST(RadioFilters, PresetsPerModulation)
{
    FunctionsMarlet2DX radio(1, 2, 39062.5, 39062.5, 36000.0, 36000.0);
    // Indexed by modulation number, not by list order: NFM (6) shares the AM row, DIGL (7) and
    // DIGU (8) the sideband rows. If modulationCount grew, the added pointers would be null and
    // the loop below would dereference them.
    const PresetRow* rows[modulationCount] = {
        &amRow, &amRow, &amRow, &lsbRow, &usbRow, &cwRow, &amRow, &lsbRow, &usbRow, &wfmRow, &drmRow};
    for (uint m = 0; m < uint(modulationCount); ++m) {
        EXPECT_EQ(radio.filterCount(m), m == Modulation::DRM ? 1 : 9) << m;
        for (uint i = 0; i < 9; ++i) {
            EXPECT_EQ(radio.filterEdges(m, i), Edges(rows[m]->low[i], rows[m]->high[i])) << m << "/" << i;
            EXPECT_EQ(radio.filterName(m, i), rows[m]->labels[i]) << m << "/" << i;
        }
        EXPECT_EQ(radio.filterName(m, 9), "") << m;
    }
    EXPECT_EQ(radio.maxFilterCount(), 9);
    EXPECT_EQ(radio.filterCount(11), 9);
    EXPECT_EQ(radio.filterName(5, 8), "1200");
    EXPECT_EQ(radio.filterName(9, 8), "310K");
    EXPECT_EQ(radio.filterName(11, 0), "");
    // Out of the tables: no pass band rather than a read past them.
    EXPECT_EQ(radio.filterEdges(11, 0), Edges(0.0, 0.0));
    EXPECT_EQ(radio.filterEdges(0, 9), Edges(0.0, 0.0));
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so a bounds check made after
    // conversion to int would see a negative number and let it pass.
    EXPECT_EQ(radio.filterEdges(4000000000u, 4000000000u), Edges(0.0, 0.0));
}

TEST(RadioFilters, DefaultsAndLimitsPerModulation)
{
    FunctionsMarlet2DX radio(1, 2, 39062.5, 39062.5, 36000.0, 36000.0);
    struct Row
    {
        int agc, filterId, mode;
        Edges limits;
        bool notCw, notDrm, isDrm;
    };
    // The limits enclose the presets of the same modulation: WFM allows 156000 either way for a
    // widest preset of 155000, and DRM's limits equal its preset. The last row is the fallback,
    // with WFM's limits but another mode.
    const Row rows[] = {
        {1, 3, 1537, {-18000, 18000}, true, true, false},   // AM
        {1, 3, 1537, {-18000, 18000}, true, true, false},   // SAM
        {1, 3, 1537, {-18000, 18000}, true, true, false},   // DSB
        {2, 6, 1536, {-10000, 0}, true, true, false},       // LSB
        {2, 6, 1536, {0, 10000}, true, true, false},        // USB
        {4, 1, 1537, {-10000, 10000}, false, true, false},  // CW
        {1, 3, 1537, {-18000, 18000}, true, true, false},   // NFM
        {2, 6, 1536, {-15000, 0}, true, true, false},       // DIGL
        {2, 6, 1536, {0, 15000}, true, true, false},        // DIGU
        {1, 0, 1537, {-156000, 156000}, true, true, false}, // WFM
        {1, 0, 1537, {-5000, 5000}, true, false, true},     // DRM
        {1, 0, 1536, {-156000, 156000}, true, true, false}, // beyond the modes
    };
    for (uint m = 0; m < 12; ++m) {
        const Row& r = rows[m];
        EXPECT_EQ(radio.defaultAgcMode(m), r.agc) << m;
        EXPECT_EQ(radio.defaultFilterId(m), r.filterId) << m;
        EXPECT_EQ(radio.filterMode(m), r.mode) << m;
        EXPECT_EQ(radio.filterLimits(m), r.limits) << m;
        EXPECT_EQ(radio.modulationFlagA(int(m)), r.notCw) << m;
        EXPECT_EQ(radio.modulationFlagB(int(m)), r.notDrm) << m;
        EXPECT_EQ(radio.modulationFlagC(int(m)), r.isDrm) << m;
    }
    const int bandModes[] = {3, 3, 3, 3, 3, 4, 4, 4, 4, 6, 6, 6, 6, 0, 0};
    for (uint band = 0; band < 15; ++band)
        EXPECT_EQ(radio.defaultModulation(band), bandModes[band]) << band;
}

TEST(RadioPreamp, FlagsAndIndexRoundTrip)
{
    FunctionsMarlet2DX radio(1, 2, 39062.5, 39062.5, 36000.0, 36000.0);
    // Fits the preamp names if the first flag stands for -20 dB and the second for +10 dB: index 1
    // sets both, and -20 + 10 gives "-10dB".
    const bool expected[4][2] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (uint i = 0; i < 4; ++i) {
        // Starting from the opposite of the expected values makes a flag that the call leaves
        // alone fail the check.
        bool att = !expected[i][0];
        bool pre = !expected[i][1];
        radio.preampFlags(i, &att, &pre);
        EXPECT_EQ(att, expected[i][0]) << i;
        EXPECT_EQ(pre, expected[i][1]) << i;
        EXPECT_EQ(radio.flagsToIndex(att, pre), i);
    }
    bool att = true;
    // 7 is past the four settings, and the flag is cleared rather than left at true. Null pointers
    // are accepted for flags the caller does not want; the last call passes by returning.
    radio.preampFlags(7, &att, nullptr);
    EXPECT_FALSE(att);
    radio.preampFlags(1, nullptr, nullptr);
}

// A capability object that answers only what has no default.
class BareFunctions : public vtr::test::BlankFunctions
{
public:
    // Two different rates let the test tell that the default receive bandwidth follows the receive
    // rate and the transmit bandwidth the transmit rate.
    double rxSampleRate() override { return 48000.0; }
    double txSampleRate() override { return 24000.0; }
};

TEST(DeviceFunctionsBase, DefaultAnswers)
{
    BareFunctions f;
    EXPECT_EQ(f.functionsVersion(), 30);
    EXPECT_EQ(f.rxBandwidth(), 48000.0);
    EXPECT_EQ(f.txBandwidth(), 24000.0);
    EXPECT_EQ(f.flagsToIndex(true, true), 0u);
    bool att = true, pre = true;
    f.preampFlags(1, &att, &pre);
    EXPECT_FALSE(att || pre);
    EXPECT_EQ(f.bandScopeBandwidth(), 80000000.0);
    EXPECT_EQ(f.rxAntennaCount(), 1);
    EXPECT_EQ(f.rxVhfAntennaCount(), 0);
    EXPECT_TRUE(f.preampPerBand());
    EXPECT_FALSE(f.preampCommon() || f.hasBandScope() || f.hasFan() || f.isRemote());
    EXPECT_TRUE(f.rxHfAntennas().isEmpty());
    EXPECT_EQ(f.preampValueLevel(), -30.0f);
    EXPECT_EQ(f.preampValueFactor(), 0.5f);
}

} // namespace
