// Every numeric control of the page: class, range, step, decimals, initial value and suffix.
#include "OptionsTestSupport.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>

using vtr::test::control;
using vtr::test::makeOptions;

namespace {

// Marks rows whose control has no decimals property. It has to be negative because 0 is a real
// setting here: the AGC decay boxes are double spin boxes that show 0 decimals, and checkNumeric
// must still compare that.
constexpr int kInteger = -1;

// One expected row. The strings are literals that live as long as the program, so the table holds
// bare pointers. Numbers are kept as double even for integer controls, so that one comparison
// serves every kind.
struct Numeric
{
    const char *name;
    // Compared with the exact meta-object class name, so a subclass of the named class would not
    // pass. CalibrationValuesAlignRight also uses it to pick out the double spin boxes.
    const char *className;
    double minimum;
    double maximum;
    double step;
    int decimals; // kInteger for integer boxes and sliders
    // The value on a page that has read no settings. It can differ from the default that a
    // settings read applies: sbVoxTimeouToRX starts at 50 here but becomes 500 after reading an
    // empty group.
    double value;
    // An empty string still demands an empty suffix, while nullptr skips the check. The space
    // before a unit belongs to the suffix, so " ms" and "ms" are different.
    const char *suffix; // nullptr for sliders
};

// The threshold sliders have the same range and start values as the double boxes beside them, but
// step by 1 instead of 0.1, because a QSlider holds whole numbers only.
const Numeric kFrameVox[] = {
    {"sbPort", "QSpinBox", 0, 65535, 1, kInteger, 50001, ""},
    {"sbVoxTimeouToRX", "QSpinBox", 10, 1000, 1, kInteger, 50, " ms"},
    {"sbVoxThresholdMic1", "QDoubleSpinBox", -70, -5, 0.1, 1, -30, " dB"},
    {"sbVoxThresholdMic2", "QDoubleSpinBox", -70, -5, 0.1, 1, -40, " dB"},
    {"sbVoxThresholdMicPC", "QDoubleSpinBox", -70, -5, 0.1, 1, -55, " dB"},
    {"hsVoxThresholdMic1", "QSlider", -70, -5, 1, kInteger, -30, nullptr},
    {"hsVoxThresholdMic2", "QSlider", -70, -5, 1, kInteger, -40, nullptr},
    {"hsVoxThresholdMicPC", "QSlider", -70, -5, 1, kInteger, -55, nullptr},
};

// The five speeds share the same form values. Their differing defaults come only from reading
// settings: the long attack is 1.0 here and 2.2 after an empty group is read. Decay is a double
// box with 0 decimals while hang time is an integer box, so the two need different class names.
const Numeric kAgc[] = {
    {"sbDspRxAgcAttackLong", "QDoubleSpinBox", 0.1, 2.5, 0.1, 1, 1.0, " ms"},
    {"sbDspRxAgcDecayLong", "QDoubleSpinBox", 10, 5000, 1, 0, 500, " ms"},
    {"sbDspRxAgcHangTimeLong", "QSpinBox", 10, 5000, 1, kInteger, 500, " ms"},
    {"sbDspRxAgcAttackSlow", "QDoubleSpinBox", 0.1, 2.5, 0.1, 1, 1.0, " ms"},
    {"sbDspRxAgcDecaySlow", "QDoubleSpinBox", 10, 5000, 1, 0, 500, " ms"},
    {"sbDspRxAgcHangTimeSlow", "QSpinBox", 10, 5000, 1, kInteger, 500, " ms"},
    {"sbDspRxAgcAttackMed", "QDoubleSpinBox", 0.1, 2.5, 0.1, 1, 1.0, " ms"},
    {"sbDspRxAgcDecayMed", "QDoubleSpinBox", 10, 5000, 1, 0, 500, " ms"},
    {"sbDspRxAgcHangTimeMed", "QSpinBox", 10, 5000, 1, kInteger, 500, " ms"},
    {"sbDspRxAgcAttackFast", "QDoubleSpinBox", 0.1, 2.5, 0.1, 1, 1.0, " ms"},
    {"sbDspRxAgcDecayFast", "QDoubleSpinBox", 10, 5000, 1, 0, 500, " ms"},
    {"sbDspRxAgcHangTimeFast", "QSpinBox", 10, 5000, 1, kInteger, 500, " ms"},
    {"sbDspRxAgcAttack_User", "QDoubleSpinBox", 0.1, 2.5, 0.1, 1, 1.0, " ms"},
    {"sbDspRxAgcDecay_User", "QDoubleSpinBox", 10, 5000, 1, 0, 500, " ms"},
    {"sbDspRxAgcHangTime_User", "QSpinBox", 10, 5000, 1, kInteger, 500, " ms"},
};

// The gain and leak rows need 6 decimals because a double spin box rounds to its decimals: with
// fewer, the 0.000001 step and minimum would round to 0. Note that sbDspRxNrLeak may be 0 while
// sbDspRxAnfLeak may not.
const Numeric kDspPage[] = {
    {"sbDspRxNrTaps", "QSpinBox", 1, 257, 1, kInteger, 45, ""},
    {"sbDspRxNrDelay", "QSpinBox", 1, 257, 1, kInteger, 64, ""},
    {"sbDspRxNrGain", "QDoubleSpinBox", 0.000001, 1.0, 0.000001, 6, 0.00001, ""},
    {"sbDspRxNrLeak", "QDoubleSpinBox", 0.0, 1.0, 0.000001, 6, 0.0001, ""},
    {"sbDspRxAnfTaps", "QSpinBox", 1, 257, 1, kInteger, 60, ""},
    {"sbDspRxAnfDelay", "QSpinBox", 1, 257, 1, kInteger, 64, ""},
    {"sbDspRxAnfGain", "QDoubleSpinBox", 0.000001, 1.0, 0.000001, 6, 0.0007, ""},
    {"sbDspRxAnfLeak", "QDoubleSpinBox", 0.000001, 1.0, 0.000001, 6, 0.00001, ""},
    {"sbDspApfSupression", "QSpinBox", 6, 60, 1, kInteger, 30, " dB"},
    {"sbDspApfQuality", "QSpinBox", 1, 20, 1, kInteger, 5, ""},
    {"sbDspSsbApfSupression", "QSpinBox", 3, 60, 1, kInteger, 20, " dB"},
    {"sbDspSsbApfQuality", "QDoubleSpinBox", 0.1, 10.0, 0.1, 1, 1.0, ""},
    {"sbDspSsbApfFreq", "QSpinBox", 200, 2000, 10, kInteger, 700, " Hz"},
    {"sbDsp39kHzFilterTapsSSB", "QSpinBox", 500, 7681, 1, kInteger, 1537, ""},
    {"sbDsp39kHzFilterTapsAM", "QSpinBox", 500, 7681, 1, kInteger, 1537, ""},
    {"sbDsp39kHzFilterTapsDIG", "QSpinBox", 500, 7681, 1, kInteger, 1537, ""},
    {"sbDsp39kHzFilterTapsCW", "QSpinBox", 500, 7681, 1, kInteger, 1537, ""},
    {"sbDspRxNb1Threshold", "QDoubleSpinBox", 0.01, 20.0, 0.01, 2, 2.65, ""},
    {"sbDspRxNb2Threshold", "QDoubleSpinBox", 0.01, 20.0, 0.01, 2, 2.48, ""},
    {"sbDspDseQuality", "QSpinBox", 20, 200, 10, kInteger, 140, ""},
};

// Limits differ between rows that look alike: the SSB low edge goes down to 10 Hz while the DIGL
// and DIGU edges stop at 60, and the SSB high edge reaches 18000 against their 10000. Check the
// neighbours before copying a row.
const Numeric kTx[] = {
    {"sbDspTxSsbFreqLow", "QSpinBox", 10, 10000, 1, kInteger, 60, " Hz"},
    {"sbDspTxSsbFreqHigh", "QSpinBox", 60, 18000, 1, kInteger, 2700, " Hz"},
    {"sbDspTxDiglFreqLow", "QSpinBox", 60, 10000, 1, kInteger, 60, " Hz"},
    {"sbDspTxDiglFreqHigh", "QSpinBox", 60, 10000, 1, kInteger, 3000, " Hz"},
    {"sbDspDiglOffset", "QSpinBox", 0, 10000, 1, kInteger, 2200, " Hz"},
    {"sbDspTxDiguFreqLow", "QSpinBox", 60, 10000, 1, kInteger, 60, " Hz"},
    {"sbDspTxDiguFreqHigh", "QSpinBox", 60, 10000, 1, kInteger, 3000, " Hz"},
    {"sbDspDiguOffset", "QSpinBox", 0, 10000, 1, kInteger, 1500, " Hz"},
    {"sbTone1Freq", "QSpinBox", 0, 5000, 100, kInteger, 1000, " Hz"},
    {"sbTone2Freq", "QSpinBox", 0, 5000, 100, kInteger, 1200, " Hz"},
    {"sbDspTxAmDsbFreqBand", "QSpinBox", 100, 18000, 1, kInteger, 2700, " Hz"},
    {"sbDspTxNfmFreqDiviation", "QSpinBox", 2000, 12500, 500, kInteger, 6250, " Hz"},
    {"sbDspTxNfmFreqBand", "QSpinBox", 1500, 13000, 1, kInteger, 8500, " Hz"},
    {"sbVoiceVolumeInTx", "QSpinBox", -60, 30, 1, kInteger, 0, " dB"},
    {"sbDspTxFilterTapsSSB", "QSpinBox", 500, 7681, 1, kInteger, 1537, ""},
    {"sbDspTxFilterTapsAM", "QSpinBox", 500, 7681, 1, kInteger, 1537, ""},
    {"sbDspTxFilterTapsDIG", "QSpinBox", 500, 7681, 1, kInteger, 1537, ""},
    {"sbTone1Freq_5", "QSpinBox", 0, 5000, 100, kInteger, 1000, " Hz"},
    {"sbTone1Freq_6", "QSpinBox", 0, 5000, 100, kInteger, 1200, " Hz"},
    {"sbTxTimeDelayRxToTx", "QSpinBox", 0, 1000, 1, kInteger, 0, " ms"},
    {"sbTxTimeDelayTxToRx", "QSpinBox", 0, 1000, 1, kInteger, 0, " ms"},
    {"sbSwrThreshold", "QDoubleSpinBox", 2.0, 5.0, 0.1, 1, 3.5, ""},
};

// The band boxes start at their own maximum, which drops to 50 for dsb6 and 10 for dsb2. The table
// holds 13 double boxes, twelve bands plus dsbFreqCoeffUser, and the alignment test below counts
// on that number.
const Numeric kCalibration[] = {
    {"sbWrPort", "QSpinBox", 0, 65535, 1, kInteger, 50001, ""},
    {"dsb160", "QDoubleSpinBox", 0.1, 100, 0.1, 1, 100, ""},
    {"dsb80", "QDoubleSpinBox", 0.1, 100, 0.1, 1, 100, ""},
    {"dsb60", "QDoubleSpinBox", 0.1, 100, 0.1, 1, 100, ""},
    {"dsb40", "QDoubleSpinBox", 0.1, 100, 0.1, 1, 100, ""},
    {"dsb30", "QDoubleSpinBox", 0.1, 100, 0.1, 1, 100, ""},
    {"dsb20", "QDoubleSpinBox", 0.1, 100, 0.1, 1, 100, ""},
    {"dsb17", "QDoubleSpinBox", 0.1, 100, 0.1, 1, 100, ""},
    {"dsb15", "QDoubleSpinBox", 0.1, 100, 0.1, 1, 100, ""},
    {"dsb12", "QDoubleSpinBox", 0.1, 100, 0.1, 1, 100, ""},
    {"dsb10", "QDoubleSpinBox", 0.1, 100, 0.1, 1, 100, ""},
    {"dsb6", "QDoubleSpinBox", 0.1, 50, 0.1, 1, 50, ""},
    {"dsb2", "QDoubleSpinBox", 0.1, 10, 0.1, 1, 10, ""},
    {"dsbFreqCoeffUser", "QDoubleSpinBox", -1, 1, 0.000001, 6, 0, ""},
    {"hsPredistorterAlpha", "QSlider", 3000, 6000, 1, kInteger, 5200, nullptr},
    {"sbPredistorterPow", "QSpinBox", 3, 101, 1, kInteger, 19, ""},
};

const Numeric kAdmin[] = {
    {"dsbManuf160", "QDoubleSpinBox", 0, 0.9, 0.01, 2, 0.40, ""},
    {"dsbManuf80", "QDoubleSpinBox", 0, 0.9, 0.01, 2, 0.40, ""},
    {"dsbManuf60", "QDoubleSpinBox", 0, 0.9, 0.01, 2, 0.40, ""},
    {"dsbManuf40", "QDoubleSpinBox", 0, 0.9, 0.01, 2, 0.40, ""},
    {"dsbManuf30", "QDoubleSpinBox", 0, 0.9, 0.01, 2, 0.40, ""},
    {"dsbManuf20", "QDoubleSpinBox", 0, 0.9, 0.01, 2, 0.40, ""},
    {"dsbManuf17", "QDoubleSpinBox", 0, 0.9, 0.01, 2, 0.40, ""},
    {"dsbManuf15", "QDoubleSpinBox", 0, 0.9, 0.01, 2, 0.40, ""},
    {"dsbManuf12", "QDoubleSpinBox", 0, 0.9, 0.01, 2, 0.45, ""},
    {"dsbManuf10", "QDoubleSpinBox", 0, 0.9, 0.01, 2, 0.40, ""},
    {"dsbManuf6", "QDoubleSpinBox", 0, 0.9, 0.01, 2, 0.40, ""},
    {"dsbManuf2", "QDoubleSpinBox", 0, 1.0, 0.01, 2, 0.65, ""},
    {"dsbOF0", "QDoubleSpinBox", 2.5, 7.5, 0.05, 2, 2.5, ""},
    {"dsbOF1", "QDoubleSpinBox", 2.5, 7.5, 0.05, 2, 2.5, ""},
    {"dsbOF2", "QDoubleSpinBox", 2.5, 7.5, 0.05, 2, 2.5, ""},
    {"dsbOF3", "QDoubleSpinBox", 2.5, 7.5, 0.05, 2, 2.5, ""},
    {"dsbPowerMeter160", "QDoubleSpinBox", 0.1, 2, 0.01, 2, 1, ""},
    {"dsbPowerMeter80", "QDoubleSpinBox", 0.1, 2, 0.01, 2, 1, ""},
    {"dsbPowerMeter60", "QDoubleSpinBox", 0.1, 2, 0.01, 2, 1, ""},
    {"dsbPowerMeter40", "QDoubleSpinBox", 0.1, 2, 0.01, 2, 1, ""},
    {"dsbPowerMeter30", "QDoubleSpinBox", 0.1, 2, 0.01, 2, 1, ""},
    {"dsbPowerMeter20", "QDoubleSpinBox", 0.1, 2, 0.01, 2, 1, ""},
    {"dsbPowerMeter17", "QDoubleSpinBox", 0.1, 2, 0.01, 2, 1, ""},
    {"dsbPowerMeter15", "QDoubleSpinBox", 0.1, 2, 0.01, 2, 1, ""},
    {"dsbPowerMeter12", "QDoubleSpinBox", 0.1, 2, 0.01, 2, 1, ""},
    {"dsbPowerMeter10", "QDoubleSpinBox", 0.1, 2, 0.01, 2, 1, ""},
    {"dsbPowerMeter6", "QDoubleSpinBox", 0.1, 2, 0.01, 2, 1, ""},
    {"dsbPowerMeter2", "QDoubleSpinBox", 0.1, 10, 0.01, 2, 1, ""},
    {"dsbSwrMeter160M", "QDoubleSpinBox", -5, 5, 0.1, 1, 0, ""},
    {"dsbSwrMeter40M", "QDoubleSpinBox", -5, 5, 0.1, 1, 0, ""},
    {"dsbSwrMeter20M", "QDoubleSpinBox", -5, 5, 0.1, 1, 0, ""},
    {"dsbSwrMeter17M", "QDoubleSpinBox", -5, 5, 0.1, 1, 0, ""},
    {"dsbSwrMeter12M", "QDoubleSpinBox", -5, 5, 0.1, 1, 0, ""},
    {"dsbSwrMeter6M", "QDoubleSpinBox", -5, 5, 0.1, 1, 0, ""},
    {"dsbSwrMeter2M", "QDoubleSpinBox", -5, 5, 0.1, 1, 0, ""},
    {"dsbAdminFreqCorrect", "QDoubleSpinBox", -1, 1, 0.000001, 10, 0, ""},
    {"dsbHfPreampM20", "QDoubleSpinBox", -60, 60, 0.1, 1, 30, ""},
    {"dsbHfPreampM10", "QDoubleSpinBox", -60, 60, 0.1, 1, 20, ""},
    {"dsbHfPreampM0", "QDoubleSpinBox", -60, 60, 0.1, 1, 10, ""},
    {"dsbHfPreampP10", "QDoubleSpinBox", -60, 60, 0.1, 1, 0, ""},
    {"dsbVhfPreampM20", "QDoubleSpinBox", -60, 60, 0.1, 1, 40, ""},
    {"dsbVhfPreampM10", "QDoubleSpinBox", -60, 60, 0.1, 1, 30, ""},
    {"dsbVhfPreampM0", "QDoubleSpinBox", -60, 60, 0.1, 1, 20, ""},
    {"dsbVhfPreampP10", "QDoubleSpinBox", -60, 60, 0.1, 1, 10, ""},
    {"dsbVhfPreampLNAM20", "QDoubleSpinBox", -60, 60, 0.1, 1, -20, ""},
    {"dsbVhfPreampLNAM10", "QDoubleSpinBox", -60, 60, 0.1, 1, -20, ""},
    {"dsbVhfPreampLNAM0", "QDoubleSpinBox", -60, 60, 0.1, 1, -20, ""},
    {"dsbVhfPreampLNAP10", "QDoubleSpinBox", -60, 60, 0.1, 1, -20, ""},
    {"sbAtuC", "QSpinBox", 0, 65535, 1, kInteger, 0, ""},
    {"sbAtuL", "QSpinBox", 0, 65535, 1, kInteger, 0, ""},
};

// Kept apart from kAdmin for two reasons: checkAll takes one read-only flag for a whole table, and
// the alignment test treats every double box in kAdmin as right-aligned, which these two must not
// be.
const Numeric kAdminAtuReadOnly[] = {
    {"dsbAtuPower", "QDoubleSpinBox", 0, 200, 1, 1, 0, " watts"},
    {"dsbAtuSwr", "QDoubleSpinBox", 0, 11, 1, 1, 0, ""},
};

// Reads the control through named Qt properties, since spin boxes and sliders share no base class
// that offers range, step and value. Integer properties convert to double without loss. It changes
// nothing on the page, so the rows of a table can share one page.
void checkNumeric(const QObject *page, const Numeric &n)
{
    // Adds the control name to every failure reported below, as the comparisons themselves would
    // show only numbers.
    SCOPED_TRACE(n.name);
    QObject *c = control(page, n.name, n.className);
    // Leaves this function only, so a missing control costs its own row and checkAll goes on with
    // the next one.
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(c->property("minimum").toDouble(), n.minimum);
    EXPECT_DOUBLE_EQ(c->property("maximum").toDouble(), n.maximum);
    EXPECT_DOUBLE_EQ(c->property("singleStep").toDouble(), n.step);
    EXPECT_DOUBLE_EQ(c->property("value").toDouble(), n.value);
    // Integer boxes and sliders have no such property, and a missing property would read as 0
    // rather than as kInteger.
    if (n.decimals != kInteger) {
        EXPECT_EQ(c->property("decimals").toInt(), n.decimals);
    }
    if (n.suffix) {
        EXPECT_EQ(c->property("suffix").toString(), QString(n.suffix));
    }
    // The cast is needed because control returns a QObject. A widget also counts as disabled when
    // an ancestor is, so this fails if a whole tab is switched off.
    EXPECT_TRUE(qobject_cast<QWidget *>(c)->isEnabled());
}

// Taking the array by reference lets the compiler deduce N, so a table can grow without a separate
// count. Each call builds one page and frees it on return.
template <size_t N>
void checkAll(const Numeric (&table)[N], bool readOnly = false)
{
    auto options = makeOptions();
    for (const Numeric &n : table) {
        checkNumeric(options.get(), n);
        // Sliders are not QAbstractSpinBox objects, so the lookup gives null and the read-only
        // check is skipped for them.
        if (auto *box = options->findChild<QAbstractSpinBox *>(n.name)) {
            EXPECT_EQ(box->isReadOnly(), readOnly) << n.name;
        }
    }
}

TEST(OptionsRanges, FrameAndVox) { checkAll(kFrameVox); }
TEST(OptionsRanges, DspAgcPages) { checkAll(kAgc); }
TEST(OptionsRanges, DspPage) { checkAll(kDspPage); }
TEST(OptionsRanges, TxTab) { checkAll(kTx); }
TEST(OptionsRanges, CalibrationTab) { checkAll(kCalibration); }
TEST(OptionsRanges, AdminTab)
{
    checkAll(kAdmin);
    checkAll(kAdminAtuReadOnly, true);
}

// The double spin boxes that align their text right: the calibration values of the last two tabs.
TEST(OptionsRanges, CalibrationValuesAlignRight)
{
    // The comparison is for equality, so a box that is aligned right but not centred vertically is
    // not collected.
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter;
    auto options = makeOptions();
    QStringList aligned;
    for (QDoubleSpinBox *box : options->findChildren<QDoubleSpinBox *>())
        if (box->alignment() == right)
            aligned << box->objectName();
    QStringList expected;
    // The class name is wrapped in a QByteArray because comparing two char pointers with == would
    // compare addresses, not text. This leaves out sbWrPort, hsPredistorterAlpha and
    // sbPredistorterPow.
    for (const Numeric &n : kCalibration)
        if (QByteArray(n.className) == "QDoubleSpinBox")
            expected << n.name;
    for (const Numeric &n : kAdmin)
        if (QByteArray(n.className) == "QDoubleSpinBox")
            expected << n.name;
    // The page lists its boxes in object tree order and the tables in their own, so both lists are
    // sorted before they are compared. Duplicates stay in and would show up.
    aligned.sort();
    expected.sort();
    // Guards the tables themselves: 13 from kCalibration and 48 from kAdmin make 61. Adding or
    // removing a double box in either table means changing this sum too.
    EXPECT_EQ(expected.size(), 13 + 48);
    // Works in both directions: a listed box that lost its alignment fails, and so does an aligned
    // box that no table lists.
    EXPECT_EQ(aligned, expected);
}

} // namespace
