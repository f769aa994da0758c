/*
 * Holds the shared constant tables against each other and against fixed sample rows. Several
 * tables belong together by index or by content, so the tests derive one from another: step names
 * from the tuning steps, grid steps by filtering them, and modulations by a trip through the sync
 * codes and back. A change to one table therefore has to be carried into its partners.
 */
#include "GlobalConstants.h"
#include "SyncModes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(GlobalConstants, TuningStepsAndTheirNamesMatchRowByRow)
{
    // Fatal, because the loop below indexes both tables up to row 20.
    ASSERT_EQ(tuningSteps.size(), 21u);
    ASSERT_EQ(vfoStepNames.size(), 21);
    EXPECT_EQ(tuningSteps[12], 62500);
    EXPECT_EQ(vfoStepNames[12], QStringLiteral("6.25 kHz"));
    // Every name states its step: tenths of a hertz shown in Hz below 1 kHz, in kHz above.
    for (int i = 0; i < 21; ++i) {
        // Row 12 holds 62500 tenths of a hertz, which is 6250 Hz and reads as 6.25 kHz. Dividing
        // by 10.0 keeps fractions that an integer division would drop.
        const double hz = tuningSteps[i] / 10.0;
        // QString::number writes no trailing zeros, and exactly 1000 Hz already reads as 1 kHz.
        const QString expected = hz < 1000 ? QString::number(hz) + QStringLiteral(" Hz")
                                           : QString::number(hz / 1000) + QStringLiteral(" kHz");
        EXPECT_EQ(vfoStepNames[i], expected) << "row " << i;
    }
    EXPECT_TRUE(std::is_sorted(tuningSteps.begin(), tuningSteps.end()));
}

TEST(GlobalConstants, GridStepsAreTheTuningStepsWithoutTheChannelSteps)
{
    std::vector<int> expected;
    // Dropping the 6.25 kHz and 9 kHz steps leaves 19 of 21, in the same order.
    std::copy_if(tuningSteps.begin(), tuningSteps.end(), std::back_inserter(expected),
                 [](int step) { return step != 62500 && step != 90000; });
    EXPECT_EQ(freqGridSteps, expected);
    ASSERT_EQ(freqGridSteps.size(), 19u);
    const auto at = std::find(freqGridSteps.begin(), freqGridSteps.end(), 50000);
    ASSERT_NE(at, freqGridSteps.end());
    // The two dropped steps lay between these values, so 5 kHz is now followed directly by 10 kHz.
    EXPECT_EQ(*(at + 1), 100000);
    EXPECT_EQ(levelGridSteps, (std::vector<int>{1, 2, 5, 10, 20, 25, 50, 100}));
}

TEST(GlobalConstants, SyncModeCodesRoundTripAndStayInsideTheirTables)
{
    using namespace vtr::modes;
    for (int modulation = 0; modulation < modulationCount; ++modulation) {
        const int code = modulationToSyncMode(modulation);
        ASSERT_GE(code, 0);
        ASSERT_LT(code, syncModeCount);
        EXPECT_EQ(syncModeToModulation(code), modulation) << "modulation " << modulation;
    }
    EXPECT_EQ(syncModeToModulation(8), 0) << "code 8 reads as AM";
    // Evaluated while compiling, so modulationToSyncMode has to stay constexpr.
    static_assert(modulationToSyncMode(Modulation::DIGU) == 10 && modulationToSyncMode(Modulation::WFM) == 7);
    // The limits differ: 11 is refused as a modulation, 12 as a code. The low 32 bits of 1LL << 40
    // are zero, so narrowing before the range check would turn it into a valid 0.
    for (long long outside : {-1LL, 11LL, 1LL << 40})
        EXPECT_EQ(modulationToSyncMode(outside), -1) << outside;
    for (long long outside : {-1LL, 12LL, 1LL << 40})
        EXPECT_EQ(syncModeToModulation(outside), -1) << outside;
    EXPECT_EQ(modulationNames.size(), 11);
    EXPECT_EQ(modulationNames[7], QStringLiteral("digl"));
}

TEST(GlobalConstants, StyleStringsAndNameLists)
{
    EXPECT_EQ(focusFrameOrange,
              QStringLiteral("QFrame {background-color: rgba(0, 0, 0, 0);border: 2px solid;"
                             "border-radius: 0px;border-color: rgb(255, 142, 0);}"));
    EXPECT_TRUE(focusFrameNone.endsWith(QStringLiteral("border-color: rgba(34, 185, 255, 0);}")));
    EXPECT_EQ(darkStyleSheet, QStringLiteral(":/style/resource/stylesheet/dark.qss"));
    EXPECT_EQ(defaultEqualizerFreqs,
              (std::vector<int>{60, 170, 300, 600, 1000, 2000, 4000, 6000, 8000, 10000}));

    ASSERT_EQ(shortcutActionNames.size(), 110);
    EXPECT_EQ(shortcutActionNames[0], QStringLiteral("Start Software"));
    EXPECT_EQ(shortcutActionNames[58], QStringLiteral("Frequecy Up (Fine)"));
    EXPECT_EQ(shortcutActionNames[85], QStringLiteral("Band 0.7M"));
    EXPECT_EQ(shortcutActionNames[109], QStringLiteral("Zoom Out"));
    // removeDuplicates changes its list and returns how many entries it took out, hence the copy;
    // 0 means that no name occurs twice.
    EXPECT_EQ(QStringList(shortcutActionNames).removeDuplicates(), 0);

    // Gathered by hand: a new key has to be added here, and the count below raised, to be checked
    // for a clash.
    const QStringList rpxKeys{rpxKeyStart, rpxKeyPreamp, rpxKeyDds, rpxKeyIf, rpxKeyTrx,
                              rpxKeyMode, rpxKeyIqStart, rpxKeyAudioStart, rpxKeyRxEnable,
                              rpxKeyTxEnable, rpxKeyRitEnable, rpxKeyXitEnable, rpxKeySplitEnable,
                              rpxKeyRitOffset, rpxKeyXitOffset, rpxKeyRxChannel, rpxKeyRxFilterL,
                              rpxKeyRxFilterH, rpxKeySqlEnable, rpxKeySqlLevel, rpxKeyVfo,
                              rpxKeyTune, rpxKeyRxMute, rpxKeyCtcssEnable, rpxKeyCtcssMode,
                              rpxKeyCtcssRxTone, rpxKeyCtcssTxTone, rpxKeyCtcssLevel};
    EXPECT_EQ(rpxKeys.size(), 28);
    EXPECT_EQ(QStringList(rpxKeys).removeDuplicates(), 0);
    EXPECT_EQ(rpxKeyIf, QStringLiteral("if"));
    EXPECT_EQ(rpxKeyRxFilterL, QStringLiteral("rx_filter_l"));
}

} // namespace
