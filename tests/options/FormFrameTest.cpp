// The page's frame and the conventions every tab shares: tab order and titles, the connection
// row, the focus chain, which texts are translated, label alignment.
#include "OptionsTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest/QTest>

#include <set>

using vtr::test::control;
using vtr::test::makeOptions;

namespace {

// Compares a freshly built form with tables of what it should show, covering tabs, the connection
// row, address entry, keyboard focus, translation and label alignment. Each test builds its own
// form, so nothing changed in one reaches the next. The translation tests share a translator that
// puts a mark before texts of the form's context. Whether it is installed before or after the
// build decides what is being tested: before, the marks show which texts go through translation;
// after, the texts must stay as they were.
TEST(OptionsFrame, SevenTabsInOrderFirstShown)
{
    struct Tab
    {
        const char *page;
        const char *title;
    };
    // Titles do not follow the object names: tabCalibration_3 is titled "Korvane", while
    // tabKorvane_3 is titled "Admin". Both are checked by index, so the order here is the tab
    // order.
    const Tab tabs[] = {{"tabVOX_3", "VOX"},         {"tabDSP_3", "DSP"},
                        {"tabRxTx_3", "TX"},         {"tabCW_3", "CW"},
                        {"tabExtCtrl_3", "Ext Ctrl"}, {"tabCalibration_3", "Korvane"},
                        {"tabKorvane_3", "Admin"}};
    auto options = makeOptions();
    auto *tabWidget = control<QTabWidget>(options.get(), "tabWidget");
    ASSERT_NE(tabWidget, nullptr);
    // Stops before the loop if the count is wrong, since widget(i) would be null for a missing
    // tab.
    ASSERT_EQ(tabWidget->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(tabWidget->widget(i)->objectName(), tabs[i].page) << i;
        EXPECT_EQ(tabWidget->tabText(i), tabs[i].title) << i;
    }
    EXPECT_EQ(tabWidget->currentIndex(), 0);
    EXPECT_EQ(tabWidget->font().pointSize(), 8);
    EXPECT_EQ(control<QStackedWidget>(options.get(), "swDsp")->currentIndex(), 0);
    EXPECT_EQ(control<QTabWidget>(options.get(), "tabWidget_6")->currentIndex(), 0);
    EXPECT_EQ(options->objectName(), "Options");
    EXPECT_EQ(options->size(), QSize(1176, 630));
    EXPECT_EQ(options->parent(), nullptr);
}

TEST(OptionsFrame, ConnectionRowAndSwitchesStartAsBuilt)
{
    auto options = makeOptions();
    struct Combo
    {
        const char *name;
        QStringList items;
        bool enabled;
    };
    // Only the sample rate can be chosen at first; the four antenna selectors start disabled.
    // Items are listed in index order, and the first one must be selected.
    const Combo combos[] = {
        {"cbSampleRate", {"39062.5", "78125", "156250", "312500"}, true},
        {"cbRxHfAntSw", {"A2", "A3", "ADC IN"}, false},
        {"cbTxHfAntSw", {"A2", "A3", "DAC OUT"}, false},
        {"cbRxVhfAntSw", {"A1", "ADC IN"}, false},
        {"cbTxVhfAntSw", {"A1", "DAC OUT"}, false},
    };
    for (const Combo &c : combos) {
        auto *box = control<QComboBox>(options.get(), c.name);
        ASSERT_NE(box, nullptr);
        // Collecting the items into a list lets one comparison check their number, order and
        // spelling.
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_EQ(box->currentIndex(), 0) << c.name;
        EXPECT_EQ(box->isEnabled(), c.enabled) << c.name;
        // In this table the disabled flag also singles out the antenna selectors, which have their
        // own font size and minimum width. An enabled entry skips these two checks.
        if (!c.enabled) {
            EXPECT_EQ(box->font().pointSize(), 8) << c.name;
            EXPECT_EQ(box->minimumWidth(), 61) << c.name;
        }
    }

    struct Check
    {
        const char *name;
        const char *text;
        bool checked;
    };
    // chbLpf is the one box that starts checked.
    const Check checks[] = {
        {"chbSoundOut", "Disable audio output", false}, {"chbLpf", "Use wide RX filter", true},
        {"chbAuto", "Auto enable", false},              {"cbVhfLna", "Use VHF LNA", false},
        {"chbPll", "Use external reference", false},
    };
    for (const Check &c : checks) {
        auto *box = control<QCheckBox>(options.get(), c.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), c.text) << c.name;
        EXPECT_EQ(box->isChecked(), c.checked) << c.name;
    }
    EXPECT_EQ(control<QPushButton>(options.get(), "pbSearch")->text(), "Discover");
    EXPECT_EQ(control<QPushButton>(options.get(), "pbMarlet2Info")->text(), "SDR Info");
    // For a spin box, text() includes any prefix, suffix and digit grouping, so this checks the
    // display as well as the number.
    EXPECT_EQ(control<QSpinBox>(options.get(), "sbPort")->text(), "50001");
    control(options.get(), "wgtAntSwitch", "QWidget");
    // The HF antenna row sits in wgtAntSwitch, the VHF row in the column beside it.
    EXPECT_EQ(control(options.get(), "cbRxHfAntSw", nullptr)->parent()->objectName(), "wgtAntSwitch");
    EXPECT_NE(control(options.get(), "cbRxVhfAntSw", nullptr)->parent()->objectName(), "wgtAntSwitch");
    // A layout is a QObject but not a widget, so it is fetched by name and class and then cast.
    auto *lpfRow = qobject_cast<QLayout *>(control(options.get(), "hlLpf", "QHBoxLayout"));
    ASSERT_NE(lpfRow, nullptr);
    // indexOf gives -1 for a widget that is not in the layout, so a matching position also proves
    // that the box belongs to this row.
    EXPECT_EQ(lpfRow->indexOf(options->ui.chbLpf), 0);
    EXPECT_EQ(lpfRow->indexOf(options->ui.chbAuto), 1);
}

TEST(OptionsFrame, AddressFieldTakesOnlyDigitsInFourGroups)
{
    auto options = makeOptions();
    auto *address = control<QLineEdit>(options.get(), "leSdrAddr");
    ASSERT_NE(address, nullptr);
    // inputMask() may append a semicolon and the blank character, so only the part before the
    // semicolon is compared. A 0 in the mask stands for an optional digit.
    EXPECT_EQ(address->inputMask().section(';', 0, 0), "000.000.000.000");
    // The initial text has to parse as a complete IPv4 address; text that does not parse has a
    // different protocol value.
    EXPECT_EQ(QHostAddress(address->text()).protocol(), QAbstractSocket::IPv4Protocol) << address->text().toStdString();

    // An empty field still reads as the three separators.
    address->clear();
    EXPECT_EQ(address->text(), "...");
    // Letters do not fit a digit position, so the mask drops them and the field stays empty.
    QTest::keyClicks(address, "abc");
    EXPECT_EQ(address->text(), "...");

    address->clear();
    address->setCursorPosition(0);
    // The letters are dropped and the dots lead to the next group: "1x92" becomes 192 and "16q8"
    // becomes 168. The dot typed after a full group must not skip one, while the dot after the
    // single 0 has to move on.
    QTest::keyClicks(address, "1x92.16q8.0.7z");
    EXPECT_EQ(address->text(), "192.168.0.7");
    address->setCursorPosition(0);
    // A group holds three digits, so the fourth one cannot lengthen it. The separators belong to
    // the mask, and three of them must remain.
    QTest::keyClicks(address, "2555");
    EXPECT_EQ(address->text().count('.'), 3);
}

// Keyboard focus passes through these controls in this order; every control not listed keeps
// its place from the order of creation.
const char *const kFocusChain[] = {
    "leSdrAddr", "sbPort", "cbSampleRate", "pbSearch", "pbMarlet2Info", "cbRxHfAntSw",
    "cbTxHfAntSw", "chbSoundOut", "chbLpf", "chbAuto", "cbVhfLna", "chbPll", "tabWidget",
    // VOX
    "chbVoxEnable", "hsVoxThresholdMic1", "hsVoxThresholdMic2", "hsVoxThresholdMicPC",
    // DSP: mode selector and AGC
    "cbDspMode", "tabWidget_6",
    "sbDspRxAgcAttackLong", "sbDspRxAgcDecayLong", "sbDspRxAgcHangTimeLong", "pbDspRxAgcDefaultLong",
    "sbDspRxAgcAttackSlow", "sbDspRxAgcDecaySlow", "sbDspRxAgcHangTimeSlow", "pbDspRxAgcDefaultSlow",
    "sbDspRxAgcAttackMed", "sbDspRxAgcDecayMed", "sbDspRxAgcHangTimeMed", "pbDspRxAgcDefaultMed",
    "sbDspRxAgcAttackFast", "sbDspRxAgcDecayFast", "sbDspRxAgcHangTimeFast", "pbDspRxAgcDefaultFast",
    "sbDspRxAgcAttack_User", "sbDspRxAgcDecay_User", "sbDspRxAgcHangTime_User",
    // DSP page
    "sbDspRxNrTaps", "sbDspRxNrDelay", "sbDspRxNrGain", "sbDspRxNrLeak", "sbDspRxAnfTaps",
    "sbDspRxAnfDelay", "sbDspRxAnfGain", "sbDspRxAnfLeak", "sbDspRxNb1Threshold", "sbDspRxNb2Threshold",
    // TX
    "sbDspTxSsbFreqLow", "sbDspTxSsbFreqHigh", "sbDspTxDiglFreqLow", "sbDspTxDiglFreqHigh",
    "sbDspDiglOffset", "sbDspTxDiguFreqLow", "sbDspTxDiguFreqHigh", "sbDspDiguOffset",
    "chbSynchDigl", "chbSynchDigu", "sbDspTxNfmFreqDiviation", "sbDspTxAmDsbFreqBand",
    "sbTxTimeDelayRxToTx", "sbTxTimeDelayTxToRx", "chbEnablePaInTone", "sbVoiceVolumeInTx",
    "chb2ToneEnable_3", "sbTone1Freq_5", "sbTone1Freq_6",
    // Ext Ctrl enable, Calibration
    "chbExtCtrlEnable", "leSdrWrAddr", "sbWrPort", "pbWrIpAddr", "dsb160", "dsb80", "dsb60", "dsb40",
    "dsb30", "dsb20", "dsb17", "dsb15", "dsb12", "dsb10", "dsb6", "dsb2", "dsbFreqCoeffUser",
    "chbPredistorter", "hsPredistorterAlpha", "sbPredistorterPow", "pbDefault", "pbCoeRead", "pbCoeWrite",
    // Admin
    "dsbManuf160", "dsbManuf80", "dsbManuf60", "dsbManuf40", "dsbManuf30", "dsbManuf20", "dsbManuf17",
    "dsbManuf15", "dsbManuf12", "dsbManuf10", "dsbManuf6", "dsbManuf2", "dsbOF0", "dsbOF1", "dsbOF2",
    "dsbOF3", "dsbAdminFreqCorrect", "dsbHfPreampM20", "dsbHfPreampM10", "dsbHfPreampM0",
    "dsbHfPreampP10", "dsbVhfPreampM20", "dsbVhfPreampM10", "dsbVhfPreampM0", "dsbVhfPreampP10",
    "dsbVhfPreampLNAM20", "dsbVhfPreampLNAM10", "dsbVhfPreampLNAM0", "dsbVhfPreampLNAP10",
    "pbSaveAdmin", "pbLoadAdmin", "pbCoeDefaultMan", "pbCoeReadMan", "pbCoeWriteMan",
    // then the external-control bit boxes, the first of them:
    "chbExtCtrlTx160_6",
};

TEST(OptionsFrame, FocusChainFollowsTheListedOrder)
{
    auto options = makeOptions();
    // Used only to tell listed names from the rest; the order is checked later against the array
    // itself.
    std::set<QString> listed;
    for (const char *name : kFocusChain)
        listed.insert(name);

    // Walk the whole chain once from the first control and keep the listed ones in order.
    QWidget *first = options->findChild<QWidget *>(kFocusChain[0]);
    ASSERT_NE(first, nullptr);
    QStringList seen;
    QStringList bitsSeen; // the other bit boxes, in chain order after the listed controls
    const QRegularExpression bitBox("^chbExtCtrl(Rx|Tx)");
    QWidget *w = first;
    // The focus chain is a ring, so the walk ends on returning to the first control. The body has
    // to run before the test because the walk starts on that same control.
    do {
        const QString name = w->objectName();
        // Listed names go to the first list, including chbExtCtrlTx160_6. Other bit boxes count
        // only once that one has been passed, so a bit box placed earlier in the chain makes the
        // total below too small. Controls in neither group, such as the inner line edits of spin
        // boxes, are ignored.
        if (listed.count(name) && !seen.contains(name))
            seen << name;
        else if (bitBox.match(name).hasMatch() && seen.contains("chbExtCtrlTx160_6") && !bitsSeen.contains(name))
            bitsSeen << name;
        w = w->nextInFocusChain();
    } while (w && w != first);

    QStringList expected;
    for (const char *name : kFocusChain)
        expected << name;
    // Equal lists mean that no listed control is missing and that none is out of order.
    EXPECT_EQ(seen, expected);
    // The chain ends with all 182 bit boxes.
    EXPECT_EQ(bitsSeen.size(), 181);
}

// Marks every text it is asked for in the page's translation context.
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator with no loaded file reports itself as empty, and installTranslator then
    // returns false. This override lets a translator that works purely in code be installed.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // "Discover" in the Options context becomes "#Discover". For another context or an empty
        // source the null string tells Qt that there is no translation here, so the source text is
        // used.
        if (qstrcmp(context, "Options") == 0 && source && *source)
            return QLatin1Char('#') + QString::fromUtf8(source);
        return {};
    }
};

// Every text shown by a widget and its descendants: labels, buttons, group titles, combo
// items, tab titles, spin-box affixes.
QStringList textsOf(const QWidget *root)
{
    // The root is added by hand because findChildren returns only descendants. Without it the
    // title of groupBox_55 and the tab titles of tabWidget would be missed when those are the
    // containers.
    QList<const QWidget *> widgets{root};
    for (const QWidget *w : root->findChildren<QWidget *>())
        widgets << w;
    QStringList texts;
    for (const QWidget *w : widgets) {
        // The widget classes tested here exclude one another, so a widget takes at most one
        // branch. Line edits match none of them, so their contents are not collected.
        if (auto *l = qobject_cast<const QLabel *>(w))
            texts << l->text();
        else if (auto *b = qobject_cast<const QAbstractButton *>(w))
            texts << b->text();
        else if (auto *g = qobject_cast<const QGroupBox *>(w))
            texts << g->title();
        else if (auto *c = qobject_cast<const QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        else if (auto *t = qobject_cast<const QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
        else if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
            texts << s->property("suffix").toString() << s->property("prefix").toString();
    }
    return texts;
}

struct TextCase
{
    // Narrows the search, since the same text can be translated in one place and not in another:
    // "Default" is marked in DSP_3 but plain in gbKorvane_3.
    const char *container;
    const char *text;
    bool translated;
};

// Spaces are part of the texts, as in "Enable " and " dB", because the comparison is exact.
const TextCase kTexts[] = {
    {"wgtConnection", "SDR Address:", false}, {"wgtConnection", "SDR Port:", false},
    {"wgtConnection", "Sample Rate:", false}, {"wgtConnection", "SDR Info", false},
    {"wgtConnection", "Disable audio output", false}, {"wgtConnection", "Use wide RX filter", false},
    {"wgtConnection", "Auto enable", false},  {"wgtConnection", "Use VHF LNA", false},
    {"wgtConnection", "Use external reference", false}, {"wgtConnection", "39062.5", false},
    {"wgtConnection", "ADC IN", false},       {"wgtConnection", "DAC OUT", false},
    {"wgtConnection", "Discover", true},      {"wgtConnection", "HF RX:", true},
    {"wgtConnection", "HF TX:", true},        {"wgtConnection", "VHF RX:", true},
    {"wgtConnection", "VHF TX:", true},
    {"tabWidget", "VOX", true},               {"tabWidget", "DSP", true},
    {"tabWidget", "TX", true},                {"tabWidget", "CW", true},
    {"tabWidget", "Ext Ctrl", true},          {"tabWidget", "Korvane", true},
    {"tabWidget", "Admin", true},
    {"tabVOX_3", "VOX enable", false},        {"tabVOX_3", "Timeout to RX:", false},
    {"tabVOX_3", " ms", true},
    {"groupBox_55", "Mic 1", false},          {"groupBox_55", "Threshold:", false},
    {"groupBox_55", " dB", true},
    {"groupBox_56", "Mic 2", true},           {"groupBox_56", "Threshold:", true},
    {"groupBox_57", "Mic PC", true},          {"groupBox_57", "Threshold:", true},
    {"tabDSP_3", "AGC", true},                {"tabDSP_3", "DSP", true},
    {"tabDSP_3", "Long", true},               {"tabDSP_3", "User", true},
    {"tabDSP_3", "Attack: ", true},           {"tabDSP_3", "Hang time: ", true},
    {"DSP_3", "Threshold NB1", true},         {"DSP_3", "Swap channels", true},
    {"DSP_3", "Default", true},               {"DSP_3", " Hz", true},
    {"tabRxTx_3", "Sync with RX", true},      {"tabRxTx_3", "SWR >= ", true},
    {"tabRxTx_3", "Enable ", true},           {"tabRxTx_3", "Enable PA in Tone mode", true},
    {"tabCW_3", "Dash: DTR    Dot: RTS", false}, {"tabCW_3", "Dash: RTS    Dot: DTR", false},
    {"tabCW_3", "None", false},               {"tabCW_3", "RTS", false},
    {"tabCW_3", "RX 1", true},                {"tabCW_3", "Enable Additional Key", true},
    {"tabCW_3", "Port name:", true},          {"tabCW_3", "Key line:", true},
    {"tabExtCtrl_3", "Enable", true},         {"tabExtCtrl_3", "RX Mode:", true},
    {"tabExtCtrl_3", "160M: ", true},         {"tabExtCtrl_3", "GEN:", true},
    {"tabExtCtrl_3", "7", true},
    {"gbKorvane_3", "Default", false},        {"gbKorvane_3", "Read", false},
    {"gbKorvane_3", "Write", false},          {"gbKorvane_3", "New IP Address:", true},
    {"gbKorvane_3", " SDR firmware ", true},  {"gbKorvane_3", "DITH", true},
    {"gbKorvane_3", "160M", true},            {"gbKorvane_3", "Alpha: 0.5100", true},
    {"tabKorvane_3", "Frequency corection:", true}, {"tabKorvane_3", "HF Preamp -20dB", true},
    {"tabKorvane_3", "Read", true},           {"tabKorvane_3", "ATU", true},
    {"tabKorvane_3", " watts", true},         {"tabKorvane_3", "160M / 80M / 60M", true},
};

TEST(OptionsFrame, TextsForTranslationComeFromRetranslationOnly)
{
    MarkingTranslator translator;
    // Has to come before the form is built, as the marks are applied while the texts are being
    // set.
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    auto options = makeOptions();
    // The marked texts are already stored in the widgets, so the translator is no longer needed
    // for the checks.
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(options->windowTitle(), "#Form");
    for (const TextCase &c : kTexts) {
        auto *container = options->findChild<QWidget *>(c.container);
        ASSERT_NE(container, nullptr) << c.container;
        const QStringList texts = textsOf(container);
        // A translated entry such as "Discover" must appear as "#Discover", and an untranslated
        // one such as "SDR Port:" without the mark. The list is searched for whole strings, so a
        // marked text never satisfies a plain entry.
        const QString shown = c.translated ? QLatin1Char('#') + c.text : QString(c.text);
        EXPECT_TRUE(texts.contains(shown)) << c.container << ": " << shown.toStdString();
    }
    // Empty texts stay empty: the label before the mode selector, the bit boxes.
    EXPECT_FALSE(textsOf(options->ui.tabDSP_3).contains("#"));
    EXPECT_FALSE(textsOf(options->ui.tabExtCtrl_3).contains("#"));
    // The address fields keep their untranslated texts and masks: they are data.
    EXPECT_EQ(options->ui.leSdrWrAddr->text(), options->ui.leSdrAddr->text());
    EXPECT_FALSE(options->ui.leSdrWrAddr->inputMask().startsWith('#'));
    EXPECT_TRUE(options->ui.leSdrAddr->inputMask().startsWith('0'));
}

TEST(OptionsFrame, LanguageChangeAfterBuildLeavesTexts)
{
    auto options = makeOptions();
    MarkingTranslator translator;
    // Here the translator arrives after the build, so the form already holds its plain texts.
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // Qt posts the language change to top-level widgets. Without running the event loop the form
    // would not have received it yet, and the test would prove nothing.
    QCoreApplication::processEvents();
    // Both texts are read while the translator is still installed, so that removing it cannot
    // affect what is compared.
    const QString discover = options->ui.pbSearch->text();
    const QString title = options->ui.tabWidget->tabText(0);
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(discover, "Discover");
    EXPECT_EQ(title, "VOX");
}

// Labels per page and how many of them are aligned right and vertically centred.
TEST(OptionsFrame, LabelsAlignRightExceptTheFewListed)
{
    struct Page
    {
        const char *name;
        int labels;
        int right;
    };
    // The last row covers the whole form and equals the sum of the others: 195 labels, 180 of them
    // aligned right. A label added to a page therefore changes two rows. The 40 on the Ext Ctrl
    // page are 13 row labels and 7 headers for each of the two matrices.
    const Page pages[] = {
        {"wgtConnection", 7, 7},  {"tabVOX_3", 4, 4},      {"tabDSP_3", 36, 35},
        {"tabRxTx_3", 23, 19},    {"tabCW_3", 8, 8},       {"tabExtCtrl_3", 40, 40},
        {"tabCalibration_3", 19, 13}, {"tabKorvane_3", 58, 54}, {"Options", 195, 180},
    };
    // In Qt AlignTrailing is the same bit as AlignRight, so this is right plus vertical centre.
    // The comparison is for equality, so a label with a further alignment flag is not counted.
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter;
    auto options = makeOptions();
    for (const Page &p : pages) {
        // findChild looks only at descendants, so the entry for the form itself needs its own
        // branch.
        QWidget *page = options->objectName() == p.name ? options.get() : options->findChild<QWidget *>(p.name);
        ASSERT_NE(page, nullptr) << p.name;
        const auto labels = page->findChildren<QLabel *>();
        const auto aligned = std::count_if(labels.begin(), labels.end(),
                                           [&](QLabel *l) { return l->alignment() == right; });
        EXPECT_EQ(labels.size(), p.labels) << p.name;
        EXPECT_EQ(aligned, p.right) << p.name;
    }
    // Names three of the four labels on the TX page that the counts above leave out, 23 less 19.
    // The counts alone would not notice if the exception moved to another label.
    for (const char *name : {"Rx to Tx", "Tx to Rx", "SWR >= "}) {
        const auto labels = options->ui.tabRxTx_3->findChildren<QLabel *>();
        const auto it = std::find_if(labels.begin(), labels.end(), [&](QLabel *l) { return l->text() == name; });
        // Checked before the iterator is dereferenced below.
        ASSERT_NE(it, labels.end()) << name;
        EXPECT_NE((*it)->alignment(), right) << name;
    }
    // The few labels with their own font size.
    EXPECT_EQ(options->findChild<QLabel *>("label_3")->font().pointSize(), 8);
    for (QLabel *l : options->ui.tabKorvane_3->findChildren<QLabel *>())
        EXPECT_EQ(l->font().pointSize(), l->text() == "Frequency corection:" ? 9 : 8) << l->text().toStdString();
}

} // namespace
