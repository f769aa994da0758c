/*
 * Operates a frequency keypad by simulated clicks and checks its text field, unit keys, VFO
 * buttons and sizes. Digits and the point build up a text, a unit key turns it into hertz, and a
 * VFO button sends the number and empties the field. The limits decide whether a unit key is
 * accepted and whether the VFO buttons are enabled.
 */
#include "NumPad.h"

#include "StyleSheetControl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void press(NumPad& pad, int index)
{
    QTest::mouseClick(pad.button(index), Qt::LeftButton);
}

void type(NumPad& pad, const QString& keys)
{
    // Digit buttons are indexed by their digit. Only digits and '.' may be passed, since
    // digitValue gives -1 for other characters.
    for (QChar c : keys)
        press(pad, c == QLatin1Char('.') ? int(NumPad::Point) : c.digitValue());
}

} // namespace

TEST(NumPad, KiloHertzWithinTheLimitsThenMegaHertzRefused)
{
    NumPad pad;
    pad.show();
    type(pad, "7.1");
    EXPECT_EQ(pad.lineEdit()->text(), "7.1");
    // The key multiplies the entry: 7.1 x 1000 is 7100.0 Hz, written with one decimal.
    press(pad, NumPad::KHz);
    EXPECT_EQ(pad.lineEdit()->text(), "7100.0");
    // 7.1e9 Hz is above the upper limit of 160 MHz.
    press(pad, NumPad::MHz);
    EXPECT_EQ(pad.lineEdit()->text(), "7100.0");
    EXPECT_TRUE(pad.button(NumPad::VfoA)->isEnabled());

    QSignalSpy a(&pad, &NumPad::changeVFOA);
    press(pad, NumPad::VfoA);
    ASSERT_EQ(a.count(), 1);
    EXPECT_EQ(a.at(0).at(0).toDouble(), 7100.0);
    EXPECT_TRUE(pad.lineEdit()->text().isEmpty());
}

TEST(NumPad, EmptyFieldAndASecondPoint)
{
    NumPad pad;
    pad.show();
    EXPECT_FALSE(pad.button(NumPad::VfoA)->isEnabled());
    EXPECT_FALSE(pad.button(NumPad::VfoB)->isEnabled());
    EXPECT_TRUE(pad.button(NumPad::Set)->isHidden());
    QSignalSpy any(&pad, &NumPad::changeVFO);
    // Called directly, because an empty field must send nothing even without a button in between.
    pad.setVFO();
    EXPECT_EQ(any.count(), 0);
    press(pad, NumPad::Hz);
    EXPECT_EQ(pad.lineEdit()->text(), "0.0");

    press(pad, NumPad::Clear);
    type(pad, "1.5.");
    EXPECT_EQ(pad.lineEdit()->text(), "1.5");
}

TEST(NumPad, VfoButtonsFollowTheLimitsIncludingBothEnds)
{
    NumPad pad;
    pad.setMinimum(100.0);
    pad.setMaximum(1000.0);
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {{"99.9", false}, {"100", true}, {"1000", true}, {"1000.1", false}, {"abc", false}};
    for (const auto& c : cases) {
        pad.lineEdit()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(pad.button(NumPad::VfoA)->isEnabled(), c.enabled) << c.text;
        EXPECT_EQ(pad.button(NumPad::VfoB)->isEnabled(), c.enabled) << c.text;
    }
    // The values sent are the text as it stands; the limits play no part.
    pad.lineEdit()->setText(QStringLiteral("5000"));
    QSignalSpy b(&pad, &NumPad::changeVFOB);
    // Called directly: at 5000 the button is disabled by the maximum of 1000, so a click would not
    // get through.
    pad.setVFOB();
    ASSERT_EQ(b.count(), 1);
    EXPECT_EQ(b.at(0).at(0).toDouble(), 5000.0);
}

TEST(NumPad, FourKSizesFollowTheStyleSwitch)
{
    NumPad pad;
    EXPECT_EQ(pad.size(), QSize(183, 163));
    StyleSheetControl::instance()->set4K(true);
    EXPECT_TRUE(pad.is4K());
    EXPECT_EQ(pad.size(), QSize(263, 254));
    // Repeating the switch, or calling reinitSize, must leave the size as it is; scaling may not
    // add up.
    pad.on4K(true);
    EXPECT_EQ(pad.size(), QSize(263, 254));
    EXPECT_EQ(pad.button(0)->size(), QSize(91, 45));
    EXPECT_EQ(pad.button(NumPad::Set)->size(), QSize(60, 184));
    pad.reinitSize();
    EXPECT_EQ(pad.size(), QSize(263, 254));
    pad.on4K(false);
    EXPECT_EQ(pad.size(), QSize(183, 163));
    EXPECT_EQ(pad.lineEdit()->height(), 25);
    // The style object is shared by the whole process, so later tests need the switch back at off.
    StyleSheetControl::instance()->set4K(false);
}
