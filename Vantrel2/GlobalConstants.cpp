/*
 * Holds fixed values shared across the program: style sheets and their resource paths, step
 * tables, and the texts that name modes, keys and actions. A const object at namespace scope is
 * private to its source file unless an extern declaration precedes it, so the include above the
 * definitions is what lets AppMain.cpp link to darkStyleSheet. The objects are built during static
 * initialisation, in the order written here. C++ leaves their order against other source files
 * open, so a static object elsewhere must not read them in its constructor.
 */
#include "GlobalConstants.h"

namespace {

// Builds a sheet for a frame with a transparent background and a 2-pixel border in the given
// colour. The text goes in unchecked, so it must be a complete style-sheet colour without a
// semicolon: "rgb(255, 142, 0)" ends the sheet as "border-color: rgb(255, 142, 0);}". The QFrame
// selector also matches subclasses such as QLabel.
QString focusFrame(const char* colour)
{
    // border-color follows the border shorthand, which covers the colour as well, because the
    // later declaration wins.
    return QStringLiteral("QFrame {background-color: rgba(0, 0, 0, 0);border: 2px solid;"
                          "border-radius: 0px;border-color: ")
        + QLatin1String(colour) + QLatin1String(";}");
}

} // namespace

// Both values are paths into Qt's resources, not sheet text; runVantrel2() has darkStyleSheet read
// through StyleSheetControl before applying it. The focusFrame constants below hold the sheet text
// itself.
const QString grayStyleSheet = QStringLiteral(":/style/resource/stylesheet/gray.qss");
const QString darkStyleSheet = QStringLiteral(":/style/resource/stylesheet/dark.qss");

// The blue of focusFrameBlue with alpha 0: the border is invisible but still 2 pixels wide, so
// changing to a coloured frame does not move the contents.
const QString focusFrameNone = focusFrame("rgba(34, 185, 255, 0)");
const QString focusFrameBlue = focusFrame("rgb(34, 185, 255)");
const QString focusFrameLightBlue = focusFrame("rgb(95, 205, 255)");
const QString focusFrameGreen = focusFrame("rgb(51, 255, 104)");
const QString focusFrameYellow = focusFrame("rgb(255, 213, 79)");
const QString focusFrameOrange = focusFrame("rgb(255, 142, 0)");
const QString focusFrameRed = focusFrame("rgb(255, 87, 34)");

const std::vector<int> levelGridSteps{1, 2, 5, 10, 20, 25, 50, 100};
// The values of tuningSteps without 62500 and 90000. The two tables therefore part at index 12,
// which is 100000 here and 62500 there, so an index into one does not fit the other.
const std::vector<int> freqGridSteps{1,     10,     50,     100,     250,     500,    1000,
                                     2500,  5000,   10000,  25000,   50000,   100000, 125000,
                                     250000, 500000, 1000000, 2500000, 5000000};

const std::vector<int> tuningSteps{1,      10,     50,     100,     250,     500,     1000,
                                   2500,   5000,   10000,  25000,   50000,   62500,   90000,
                                   100000, 125000, 250000, 500000,  1000000, 2500000, 5000000};
// Must keep the length and order of tuningSteps, 21 entries each. A step added to or removed from
// one list alone would shift every later name onto the wrong value.
const QStringList vfoStepNames{
    QStringLiteral("0.1 Hz"),  QStringLiteral("1 Hz"),     QStringLiteral("5 Hz"),
    QStringLiteral("10 Hz"),   QStringLiteral("25 Hz"),    QStringLiteral("50 Hz"),
    QStringLiteral("100 Hz"),  QStringLiteral("250 Hz"),   QStringLiteral("500 Hz"),
    QStringLiteral("1 kHz"),   QStringLiteral("2.5 kHz"),  QStringLiteral("5 kHz"),
    QStringLiteral("6.25 kHz"), QStringLiteral("9 kHz"),   QStringLiteral("10 kHz"),
    QStringLiteral("12.5 kHz"), QStringLiteral("25 kHz"),  QStringLiteral("50 kHz"),
    QStringLiteral("100 kHz"), QStringLiteral("250 kHz"),  QStringLiteral("500 kHz")};

// Ascending, with uneven gaps at the low end and a gap of 2000 between neighbours from 2000
// upwards.
const std::vector<int> defaultEqualizerFreqs{60, 170, 300, 600, 1000, 2000, 4000, 6000, 8000, 10000};

// Lower case, and in a different order from the "Mode ..." entries of shortcutActionNames: "wfm"
// comes after "digu" here, but "Mode WFM" comes directly after "Mode NFM" there. Convert between
// the lists by name, not by a fixed index offset.
const QStringList modulationNames{
    QStringLiteral("am"),   QStringLiteral("sam"),  QStringLiteral("dsb"), QStringLiteral("lsb"),
    QStringLiteral("usb"),  QStringLiteral("cw"),   QStringLiteral("nfm"), QStringLiteral("digl"),
    QStringLiteral("digu"), QStringLiteral("wfm"),  QStringLiteral("drm")};

const QStringList micNames{QStringLiteral("Mic 1"), QStringLiteral("Mic 2"), QStringLiteral("Mic PC"),
                           QStringLiteral("Velkor")};

// The rpx keys are plain lower-case texts with underscores. QString's == is case-sensitive, so a
// key matches only when spelled exactly as here.
const QString rpxKeyStart = QStringLiteral("start");
const QString rpxKeyPreamp = QStringLiteral("preamp");
const QString rpxKeyDds = QStringLiteral("dds");
const QString rpxKeyIf = QStringLiteral("if");
const QString rpxKeyTrx = QStringLiteral("trx");
const QString rpxKeyMode = QStringLiteral("mode");
const QString rpxKeyIqStart = QStringLiteral("iq_start");
const QString rpxKeyAudioStart = QStringLiteral("audio_start");
const QString rpxKeyRxEnable = QStringLiteral("rx_enable");
const QString rpxKeyTxEnable = QStringLiteral("tx_enable");
const QString rpxKeyRitEnable = QStringLiteral("rit_enable");
const QString rpxKeyXitEnable = QStringLiteral("xit_enable");
const QString rpxKeySplitEnable = QStringLiteral("split_enable");
const QString rpxKeyRitOffset = QStringLiteral("rit_offset");
const QString rpxKeyXitOffset = QStringLiteral("xit_offset");
const QString rpxKeyRxChannel = QStringLiteral("rx_channel");
// The two filter keys differ only in their last letter, as the two tone keys below differ only in
// "rx" and "tx"; swapping them still compiles.
const QString rpxKeyRxFilterL = QStringLiteral("rx_filter_l");
const QString rpxKeyRxFilterH = QStringLiteral("rx_filter_h");
const QString rpxKeySqlEnable = QStringLiteral("sql_enable");
const QString rpxKeySqlLevel = QStringLiteral("sql_level");
const QString rpxKeyVfo = QStringLiteral("vfo");
const QString rpxKeyTune = QStringLiteral("tune");
const QString rpxKeyRxMute = QStringLiteral("rx_mute");
const QString rpxKeyCtcssEnable = QStringLiteral("ctcss_enable");
const QString rpxKeyCtcssMode = QStringLiteral("ctcss_mode");
const QString rpxKeyCtcssRxTone = QStringLiteral("ctcss_rx_tone");
const QString rpxKeyCtcssTxTone = QStringLiteral("ctcss_tx_tone");
const QString rpxKeyCtcssLevel = QStringLiteral("ctcss_level");

// Plain literals that do not pass through translate(), so the names are the same in every
// interface language. The band entries run from 160M down to 0.7M in wavelength, which is upwards
// in frequency. Fine and coarse tuning each have six entries: an up and a down for the plain
// frequency, VFOA and VFOB.
const QStringList shortcutActionNames{
    QStringLiteral("Start Software"), QStringLiteral("Options"), QStringLiteral("RX2"),
    QStringLiteral("Bandscope"), QStringLiteral("Memory Panel"),
    QStringLiteral("Increase Sample Rate"), QStringLiteral("Decrease Sample Rate"),
    QStringLiteral("Set RX Antenna"), QStringLiteral("Set TX Antenna"), QStringLiteral("Mute"),
    QStringLiteral("RF Gain Up"), QStringLiteral("RF Gain Down"), QStringLiteral("Volume Up"),
    QStringLiteral("Volume Down"), QStringLiteral("VFOA Volume Up"),
    QStringLiteral("VFOA Volume Down"), QStringLiteral("VFOB Volume Up"),
    QStringLiteral("VFOB Volume Down"), QStringLiteral("MON"), QStringLiteral("MON Volume Up"),
    QStringLiteral("MON Volume Down"), QStringLiteral("Set Preamp"), QStringLiteral("PA"),
    QStringLiteral("MOX"), QStringLiteral("Tune"), QStringLiteral("Drive Up"),
    QStringLiteral("Drive Down"), QStringLiteral("Tone Drive Up"), QStringLiteral("Tone Drive Down"),
    QStringLiteral("Voice Play"), QStringLiteral("Voice Play with TX"), QStringLiteral("Voice Rec"),
    QStringLiteral("Show Equalizer"), QStringLiteral("RX EQ"), QStringLiteral("TX EQ"),
    QStringLiteral("Show Mixer"), QStringLiteral("SQL"), QStringLiteral("VOX"),
    QStringLiteral("COMP"), QStringLiteral("CTCSS"), QStringLiteral("RPTR"),
    QStringLiteral("Burst Tone"), QStringLiteral("Show EiBi"), QStringLiteral("Select Mic"),
    QStringLiteral("Sub RX"), QStringLiteral("A -> B"), QStringLiteral("B -> A"),
    QStringLiteral("A <-> B"), QStringLiteral("Split"), QStringLiteral("RIT"),
    QStringLiteral("RIT 0"), QStringLiteral("XIT"), QStringLiteral("XIT 0"), QStringLiteral("BIN"),
    QStringLiteral("NR"), QStringLiteral("NB1"), QStringLiteral("NB2"), QStringLiteral("ANF"),
    QStringLiteral("Frequecy Up (Fine)"), QStringLiteral("Frequecy Down (Fine)"),
    QStringLiteral("VFOA Up (Fine)"), QStringLiteral("VFOA Down (Fine)"),
    QStringLiteral("VFOB Up (Fine)"), QStringLiteral("VFOB Down (Fine)"),
    QStringLiteral("Frequecy Up (Coarse)"), QStringLiteral("Frequecy Down (Coarse)"),
    QStringLiteral("VFOA Up (Coarse)"), QStringLiteral("VFOA Down (Coarse)"),
    QStringLiteral("VFOB Up (Coarse)"), QStringLiteral("VFOB Down (Coarse)"),
    QStringLiteral("Band Up"), QStringLiteral("Band Down"), QStringLiteral("Band 160M"),
    QStringLiteral("Band 80M"), QStringLiteral("Band 60M"), QStringLiteral("Band 40M"),
    QStringLiteral("Band 30M"), QStringLiteral("Band 20M"), QStringLiteral("Band 17M"),
    QStringLiteral("Band 15M"), QStringLiteral("Band 12M"), QStringLiteral("Band 11M"),
    QStringLiteral("Band 10M"), QStringLiteral("Band 6M"), QStringLiteral("Band 2M"),
    QStringLiteral("Band 0.7M"), QStringLiteral("Mode Up"), QStringLiteral("Mode Down"),
    QStringLiteral("Mode AM"), QStringLiteral("Mode SAM"), QStringLiteral("Mode DSB"),
    QStringLiteral("Mode LSB"), QStringLiteral("Mode USB"), QStringLiteral("Mode CW"),
    QStringLiteral("Mode NFM"), QStringLiteral("Mode WFM"), QStringLiteral("Mode DIGL"),
    QStringLiteral("Mode DIGU"), QStringLiteral("Mode DRM"), QStringLiteral("Filter Up"),
    QStringLiteral("Filter Down"), QStringLiteral("AGC Up"), QStringLiteral("AGC Down"),
    QStringLiteral("Increase Step"), QStringLiteral("Decrease Step"), QStringLiteral("Lock"),
    QStringLiteral("Save to MEM"), QStringLiteral("Rec IQ"), QStringLiteral("Zoom In"),
    QStringLiteral("Zoom Out")};
