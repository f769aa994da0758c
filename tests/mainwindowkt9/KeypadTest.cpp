// The KT9 keypad: hertz entry rewritten by the unit keys, range checks, and only finite numbers
// within the range handed on.
#include "NumPadKT9.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Clicks the keys one by one, as a user would. Buttons 0 to 9 are the digits and button 10 is the
// point; any other character has the digit value -1 and would index outside the list, so pass only
// digits and points.
void type(NumPadKT9& pad, const QString& digits)
{
    for (QChar c : digits)
        pad.buttons().at(c == '.' ? 10 : c.digitValue())->click();
}

} // namespace

TEST(NumPadKT9, MegahertzEntryGivesHertz)
{
    NumPadKT9 pad;
    QSignalSpy a(&pad, &NumPadKT9::changeVFOA);
    type(pad, "7.05");
    EXPECT_EQ(pad.entry()->text(), QStringLiteral("7.05"));
    pad.setMHz();
    // The comparison is on the number, so it does not matter how the rewritten text is formatted.
    EXPECT_EQ(pad.entry()->text().toDouble(), 7050000.0);
    EXPECT_TRUE(pad.vfoAButton()->isEnabled());
    pad.vfoAButton()->click();
    ASSERT_EQ(a.count(), 1);
    EXPECT_EQ(a.at(0).at(0).toDouble(), 7050000.0);
    // Handing a frequency on also empties the entry, ready for the next one.
    EXPECT_TRUE(pad.entry()->text().isEmpty());
}

TEST(NumPadKT9, UnitOutOfRangeKeepsTheEntry)
{
    NumPadKT9 pad;
    pad.setRange(100000, 30000000);
    pad.entry()->setText("50000");
    pad.setKHz(); // 50 MHz is above the range
    EXPECT_EQ(pad.entry()->text(), QStringLiteral("50000"));
    // 50000 taken as megahertz is 50000000000 Hz, far above the limit of 30000000, so the text
    // stays as typed.
    pad.setMHz();
    EXPECT_EQ(pad.entry()->text(), QStringLiteral("50000"));
    pad.entry()->setText("14.2");
    pad.setKHz(); // 14200 Hz is below
    EXPECT_EQ(pad.entry()->text(), QStringLiteral("14.2"));
    pad.setMHz();
    EXPECT_EQ(pad.entry()->text().toDouble(), 14200000.0);
}

TEST(NumPadKT9, OnlyFiniteNumbersInRangeAreHandedOn)
{
    NumPadKT9 pad;
    pad.setRange(0, 160000000);
    QSignalSpy a(&pad, &NumPadKT9::changeVFOA);
    QSignalSpy b(&pad, &NumPadKT9::changeVFOB);
    QSignalSpy v(&pad, &NumPadKT9::changeVFO);
    for (const char* text : {"", "abc", "nan", "inf", "-inf", "1e30", "-5", "160000001"}) {
        pad.entry()->setText(QString::fromLatin1(text));
        EXPECT_FALSE(pad.vfoAButton()->isEnabled()) << text;
        EXPECT_FALSE(pad.vfoBButton()->isEnabled()) << text;
        // Called directly, the slots bypass the disabled buttons, so they have to check the entry
        // themselves. A refused entry stays in place instead of being cleared.
        pad.setVFOA();
        pad.setVFOB();
        pad.setVFO();
        EXPECT_EQ(pad.entry()->text(), QString::fromLatin1(text)) << text;
    }
    EXPECT_EQ(a.count() + b.count() + v.count(), 0);
    // The upper limit itself is accepted: the range is inclusive.
    pad.entry()->setText("160000000");
    pad.setVFOB();
    EXPECT_EQ(b.count(), 1);
}
