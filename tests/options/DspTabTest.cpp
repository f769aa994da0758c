// The DSP tab: the mode selector and the Default buttons of the AGC and DSP pages.
#include "OptionsTestSupport.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QStackedWidget>

#include <map>
#include <memory>
#include <vector>

using vtr::test::control;
using vtr::test::makeOptions;

namespace {

// Clicks the Default buttons of a freshly built form and checks both the values they set and the
// signals that come with them. The table of button cases drives two tests, one starting from the
// form's initial values and one from values moved away first. A watcher holds a spy on the spin
// boxes and check boxes of the tab, and must be created after the setup steps so that it records
// only the click. The remaining tests cover page switching, the AGC pages, and the check boxes'
// starting state.
struct Target
{
    const char *name;
    double value;              // what the button sets
    bool differsFromInitial;   // whether that differs from the form's initial value
};

struct DefaultCase
{
    const char *button;
    std::vector<Target> targets;
};

// A false flag means the click must leave that control silent. The Slow row sets 2.0, 500 and 500,
// but only the attack box differs at first, so exactly one signal is expected. For pbDefaultAPF
// the expected map is empty.
const DefaultCase kDefaults[] = {
    {"pbDspRxAgcDefaultLong", {{"sbDspRxAgcAttackLong", 2.5, true}, {"sbDspRxAgcDecayLong", 800, true},
                               {"sbDspRxAgcHangTimeLong", 800, true}}},
    {"pbDspRxAgcDefaultSlow", {{"sbDspRxAgcAttackSlow", 2.0, true}, {"sbDspRxAgcDecaySlow", 500, false},
                               {"sbDspRxAgcHangTimeSlow", 500, false}}},
    {"pbDspRxAgcDefaultMed", {{"sbDspRxAgcAttackMed", 1.7, true}, {"sbDspRxAgcDecayMed", 250, true},
                              {"sbDspRxAgcHangTimeMed", 250, true}}},
    {"pbDspRxAgcDefaultFast", {{"sbDspRxAgcAttackFast", 1.2, true}, {"sbDspRxAgcDecayFast", 100, true},
                               {"sbDspRxAgcHangTimeFast", 100, true}}},
    {"pbDefaultNR", {{"sbDspRxNrTaps", 98, true}, {"sbDspRxNrDelay", 20, true},
                     {"sbDspRxNrGain", 0.0001, true}, {"sbDspRxNrLeak", 0.00002, true}}},
    {"pbDefaultANF", {{"sbDspRxAnfTaps", 65, true}, {"sbDspRxAnfDelay", 64, false},
                      {"sbDspRxAnfGain", 0.0007, false}, {"sbDspRxAnfLeak", 0.00001, false}}},
    {"pbDefaultAPF", {{"sbDspApfSupression", 30, false}, {"sbDspApfQuality", 5, false}}},
    {"pbDefaultAPF_2", {{"sbDspSsbApfSupression", 20, false}, {"sbDspSsbApfQuality", 0.8, true},
                        {"sbDspSsbApfFreq", 550, true}}},
    {"pbDefaultNB1", {{"sbDspRxNb1Threshold", 2.65, false}}},
    {"pbDefaultNB2", {{"sbDspRxNb2Threshold", 2.48, false}}},
    {"pbDefaultDSE", {{"sbDspDseQuality", 140, false}}},
    {"pbDspRxFilterTaps39khz", {{"sbDsp39kHzFilterTapsSSB", 1537, false}, {"sbDsp39kHzFilterTapsAM", 1537, false},
                                {"sbDsp39kHzFilterTapsDIG", 1537, false}, {"sbDsp39kHzFilterTapsCW", 1537, false}}},
};

// Watches valueChanged/toggled of every value control of the DSP tab.
class TabWatch
{
public:
    explicit TabWatch(QWidget *tab)
    {
        for (QAbstractSpinBox *box : tab->findChildren<QAbstractSpinBox *>()) {
            // The abstract base class has no valueChanged signal, so the signature is picked at
            // run time from the concrete type. Boxes must be QDoubleSpinBox or offer
            // valueChanged(int).
            const int index = box->metaObject()->indexOfSignal(
                qobject_cast<QDoubleSpinBox *>(box) ? "valueChanged(double)" : "valueChanged(int)");
            // QSignalSpy can be neither copied nor moved, hence the pointer. Two controls sharing
            // an object name would share one entry here.
            spies_[box->objectName()] = std::make_unique<QSignalSpy>(box, box->metaObject()->method(index));
        }
        for (QCheckBox *box : tab->findChildren<QCheckBox *>())
            spies_[box->objectName()] = std::make_unique<QSignalSpy>(box, &QCheckBox::toggled);
    }
    std::map<QString, int> counts() const
    {
        std::map<QString, int> out;
        // Silent controls are left out, so the result compares directly with a map that names only
        // the controls that should have changed.
        for (const auto &[name, spy] : spies_)
            if (spy->count())
                out[name] = spy->count();
        return out;
    }
    size_t size() const { return spies_.size(); }

private:
    std::map<QString, std::unique_ptr<QSignalSpy>> spies_;
};

// Reading through the property system serves integer and double boxes alike. The name must belong
// to a child of the form, as the result of findChild is used unchecked.
double valueOf(const Options &o, const char *name)
{
    return o.findChild<QObject *>(name)->property("value").toDouble();
}

TEST(OptionsDsp, DefaultButtonsFromInitialValues)
{
    for (const DefaultCase &c : kDefaults) {
        SCOPED_TRACE(c.button);
        auto options = makeOptions();
        TabWatch watch(options->ui.tabDSP_3);
        // The sum is 20 spin boxes from the DSP page, 15 from five AGC pages of three, and 2 check
        // boxes. A new, unnamed or doubly named control shows up here.
        ASSERT_EQ(watch.size(), 20u + 15u + 2u);
        control<QPushButton>(options.get(), c.button)->click();

        std::map<QString, int> expected;
        for (const Target &t : c.targets) {
            EXPECT_NEAR(valueOf(*options, t.name), t.value, 1e-9) << t.name;
            // Qt emits valueChanged only on a real change, so a control already at its default
            // must not appear in the expected map.
            if (t.differsFromInitial)
                expected[t.name] = 1;
        }
        // Comparing whole maps also catches a signal from a control outside the group and a
        // control that emits twice.
        EXPECT_EQ(watch.counts(), expected);
    }
}

TEST(OptionsDsp, DefaultButtonsRestoreChangedValues)
{
    for (const DefaultCase &c : kDefaults) {
        SCOPED_TRACE(c.button);
        auto options = makeOptions();
        // The operator moves every box of the group away from the default, and turns on swap.
        for (const Target &t : c.targets) {
            QObject *box = options->findChild<QObject *>(t.name);
            // A box whose minimum is already the default goes to its maximum instead. Otherwise
            // the box would not move, and the single signal expected below would never come.
            const bool atMinimum = box->property("minimum").toDouble() == t.value;
            box->setProperty("value", box->property(atMinimum ? "maximum" : "minimum"));
        }
        // Swap belongs to none of the groups, so a button that resets too much would clear it.
        options->ui.chbDspDseSwap->setChecked(true);

        // Created after the boxes were moved; any earlier and those changes would be counted too.
        TabWatch watch(options->ui.tabDSP_3);
        control<QPushButton>(options.get(), c.button)->click();
        std::map<QString, int> expected;
        for (const Target &t : c.targets) {
            EXPECT_NEAR(valueOf(*options, t.name), t.value, 1e-9) << t.name;
            expected[t.name] = 1;
        }
        EXPECT_EQ(watch.counts(), expected);
        EXPECT_TRUE(options->ui.chbDspDseSwap->isChecked());
    }
}

TEST(OptionsDsp, AgcDefaultWithoutAButtonChangesNothing)
{
    auto options = makeOptions();
    // 0.3 differs from the Long default of 2.5, so falling back to the Long group would be
    // noticed.
    options->ui.sbDspRxAgcAttackLong->setValue(0.3);
    TabWatch watch(options->ui.tabDSP_3);
    // The slot is called by name, with no button as sender. The assertion matters because a failed
    // call would also change nothing.
    ASSERT_TRUE(QMetaObject::invokeMethod(options.get(), "setDefaultRxAgc"));
    EXPECT_TRUE(watch.counts().empty());
    EXPECT_NEAR(options->ui.sbDspRxAgcAttackLong->value(), 0.3, 1e-9);
}

TEST(OptionsDsp, ModeSelectorSwitchesThePages)
{
    auto options = makeOptions();
    auto *mode = control<QComboBox>(options.get(), "cbDspMode");
    auto *pages = control<QStackedWidget>(options.get(), "swDsp");
    ASSERT_TRUE(mode && pages);
    ASSERT_EQ(mode->count(), 2);
    EXPECT_EQ(mode->itemText(0), "AGC");
    EXPECT_EQ(mode->itemText(1), "DSP");
    EXPECT_EQ(pages->widget(0)->objectName(), "AGC_3");
    EXPECT_EQ(pages->widget(1)->objectName(), "DSP_3");
    EXPECT_EQ(pages->currentWidget()->objectName(), "AGC_3");

    mode->setCurrentIndex(1);
    EXPECT_EQ(pages->currentWidget()->objectName(), "DSP_3");
    mode->setCurrentIndex(0);
    EXPECT_EQ(pages->currentWidget()->objectName(), "AGC_3");

    // A new page opens on the AGC page with "Long" in front.
    mode->setCurrentIndex(1);
    // The first form is still on its DSP page at this point, so this also shows that the selection
    // is not carried over to another form.
    auto fresh = makeOptions();
    EXPECT_EQ(fresh->ui.swDsp->currentWidget(), fresh->ui.AGC_3);
    EXPECT_EQ(fresh->ui.tabWidget_6->tabText(fresh->ui.tabWidget_6->currentIndex()), "Long");
}

TEST(OptionsDsp, AgcModePagesAndButtons)
{
    struct Page
    {
        const char *page;
        const char *title;
        const char *group;
        const char *button; // nullptr: no Default button
    };
    const Page pages[] = {
        {"tab_19", "Long", "groupBox_58", "pbDspRxAgcDefaultLong"},
        {"tab_20", "Slow", "groupBox_59", "pbDspRxAgcDefaultSlow"},
        {"tab_21", "Med", "groupBox_60", "pbDspRxAgcDefaultMed"},
        {"tab_22", "Fast", "groupBox_61", "pbDspRxAgcDefaultFast"},
        {"tab_23", "User", "groupBox_62", nullptr},
    };
    auto options = makeOptions();
    QTabWidget *modes = options->ui.tabWidget_6;
    // Guards the loop, which indexes both the table and the tab widget up to 5.
    ASSERT_EQ(modes->count(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(pages[i].page);
        QWidget *page = modes->widget(i);
        EXPECT_EQ(page->objectName(), pages[i].page);
        EXPECT_EQ(modes->tabText(i), pages[i].title);
        auto *group = control<QGroupBox>(page, pages[i].group);
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->title().isEmpty());
        // Searching for all push buttons, not just the named one, makes an extra button on a page
        // fail as well.
        const auto buttons = page->findChildren<QPushButton *>();
        if (pages[i].button) {
            ASSERT_EQ(buttons.size(), 1);
            EXPECT_EQ(buttons.front()->objectName(), pages[i].button);
            EXPECT_EQ(buttons.front()->text(), "Default");
        } else {
            EXPECT_TRUE(buttons.isEmpty());
        }
    }
}

TEST(OptionsDsp, DspPageChecksStartOff)
{
    auto options = makeOptions();
    EXPECT_FALSE(control<QCheckBox>(options.get(), "chbDspDseSwap")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(options.get(), "chbDspWfmUsa")->isChecked());
    EXPECT_EQ(options->ui.chbDspDseSwap->text(), "Swap channels");
    EXPECT_EQ(options->ui.chbDspWfmUsa->text(), "USA");
}

} // namespace
