/*
 * Checks the calculations and texts behind the readouts: the meter's smoothing filter, the S-unit
 * text, frequency texts written and read back, the sorting of frequency cells, and mode names.
 * Each test compares results with fixed expectations, mostly from tables whose rows sit on both
 * sides of a limit.
 */
#include "FreqText.h"
#include "MeterSmoother.h"
#include "ModeNames.h"
#include "TableFreqItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(MeterSmoother, StepResponseFollowsTheButterworthLaw)
{
    // The smoother carries state from call to call, so the 400 values form one step response and
    // need a fresh object; out[i] is the output after i + 1 steps.
    MeterSmoother smoother;
    std::vector<float> out;
    for (int i = 0; i < 400; ++i)
        out.push_back(smoother.process(1.0f));

    EXPECT_NEAR(out[0], 0.004346f, 1e-7f);
    // 50 % on the 11th step, 90 % on the 20th.
    EXPECT_LT(out[9], 0.5f);
    EXPECT_GE(out[10], 0.5f);
    EXPECT_LT(out[18], 0.9f);
    EXPECT_GE(out[19], 0.9f);
    // A peak about 4 % above the input is normal for a second-order Butterworth step response.
    EXPECT_NEAR(*std::max_element(out.begin(), out.end()), 1.0426f, 5e-4f);
    // After 400 steps the output is still about 0.09 % short of 1, so the test does not ask for
    // exactly 1.
    EXPECT_NEAR(out.back(), 0.99908f, 1e-5f);
}

TEST(SUnits, ThresholdsOnBothScales)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double level;
        bool vhf;
        const char* text;
    } cases[] = {
        {-200, false, "S0"},    {-124, false, "S0"},    {-123.9, false, "S1"},  {-73, false, "S9"},
        {-70, false, "S9"},     {-69.9, false, "S9 +5"}, {-65.5, false, "S9 +5"}, {-65.4, false, "S9 +10"},
        {4.5, false, "S9 +75"}, {4.6, false, "S9 +80"}, {10, false, "S9 +80"},  {10, true, "S9 +100"},
        {-144, true, "S0"},     {-143.9, true, "S1"},   {-90, true, "S9"},      {4.5, true, "S9 +95"},
        {nan, false, "S9 +80"}, {nan, true, "S9 +100"},
    };
    // A limit belongs to the lower step: -124 is still S0, -123.9 is S1. The VHF scale lies 20
    // lower, so S0 ends at -144 and 4.5 reads +95 instead of +75. NaN, which compares false with
    // every number, gets the top text of each scale.
    for (const auto& c : cases)
        EXPECT_EQ(sUnitsText(c.level, c.vhf), QString::fromLatin1(c.text)) << c.level << " vhf " << c.vhf;
}

TEST(FreqText, GroupsDigitsAndWritesOneDecimal)
{
    // Digits are grouped in threes from the right, so 100 stays bare and 1000 becomes "1 000". The
    // point flag selects '.' instead of a space as separator; the fraction flag appends one
    // decimal.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double hz;
        bool fraction;
        bool point;
        const char* text;
    } cases[] = {
        {14074000, true, false, "14 074 000.0"},
        {7074500, false, true, "7.074.500"},
        {999, true, false, "999.0"},
        {0, true, false, "0.0"},
        {100, false, false, "100"},
        {1000, false, false, "1 000"},
        {1000000, false, true, "1.000.000"},
        {7074000.5, true, false, "7 074 000.5"},
        {14074000.96, true, false, "14 074 000.0"},
        {-123456, false, false, "- 123 456"},
        // Beyond the 64-bit range: the nearest end of it; not a number: 0.
        {1e300, false, false, "9 223 372 036 854 775 807"},
        {inf, true, false, "9 223 372 036 854 775 807.0"},
        {-inf, false, false, "-9 223 372 036 854 775 808"},
        {std::nan(""), true, false, "0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFreq(c.hz, c.fraction, c.point), QString::fromLatin1(c.text)) << c.hz;
}

TEST(FreqText, ReadsTableTextsBack)
{
    // Starts at a value no row expects, so a success that leaves it unwritten would be noticed.
    double hz = -1;
    EXPECT_TRUE(readFreqText(QStringLiteral("14 074 000.0 Hz"), &hz));
    EXPECT_EQ(hz, 14074000.0);
    EXPECT_TRUE(readFreqText(QStringLiteral("7 074 000.5 Hz"), &hz));
    EXPECT_EQ(hz, 7074000.5);
    // Only the space-grouped form can be read back; with points as separators the text is refused.
    EXPECT_FALSE(readFreqText(QStringLiteral("14.074.000.0"), &hz));
    EXPECT_FALSE(readFreqText(QStringLiteral(" Hz"), &hz));
}

TEST(TableFreqItem, SortsByItsDigits)
{
    // Plain text order would put "14 ..." before "9 ...". Equal cells must give false both ways,
    // as sorting needs a strict order, and an empty cell comes before any number here.
    const struct {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"9 000 000.0 Hz", "14 000 000.0 Hz", true},
        {"14 000 000.0 Hz", "9 000 000.0 Hz", false},
        {"14 074 000.0 Hz", "14 074 000.5 Hz", true},
        {"14 074 000.5 Hz", "14 074 000.5 Hz", false},
        {"", "0.1 Hz", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableFreqItem(QString::fromLatin1(c.a)) < TableFreqItem(QString::fromLatin1(c.b)), c.less)
            << c.a << " < " << c.b;
}

TEST(ModeNames, BothDirections)
{
    // In the order of the enum values, so the position is the expected number.
    const char* names[] = {"AM", "SAM", "DSB", "LSB", "USB", "CW", "NFM", "DIGL", "DIGU", "WFM", "DRM"};
    for (int m = 0; m < 11; ++m) {
        EXPECT_EQ(memoryModes::modulationName(m), QString::fromLatin1(names[m]));
        EXPECT_EQ(memoryModes::modulationFromName(QString::fromLatin1(names[m])), m);
    }
    EXPECT_TRUE(memoryModes::modulationName(11).isEmpty());
    EXPECT_TRUE(memoryModes::modulationName(-1).isEmpty());
    // Unknown names fall back to LSB; "usb" is among them because case matters.
    for (const char* other : {"usb", "", "NO", "FM"})
        EXPECT_EQ(memoryModes::modulationFromName(QString::fromLatin1(other)), Modulation::LSB) << other;
    // This list has an order of its own: WFM stands at position 7 although its value is 9, so a
    // position in it must not be used as a Modulation.
    EXPECT_EQ(memoryModes::modulationNames(),
              QStringList({"AM", "SAM", "DSB", "LSB", "USB", "CW", "NFM", "WFM", "DIGL", "DIGU", "DRM"}));
}
