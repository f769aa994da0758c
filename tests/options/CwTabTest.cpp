// The CW tab: both key groups, their fixed choices and the lock an enabled key puts on them.
#include "OptionsTestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include <vector>

using vtr::test::control;
using vtr::test::makeOptions;

namespace {

// This order is also the order in which enabledCombos() reports names below, so lists built from
// the table can be compared directly.
const char *const kCombos[] = {"cbPortNameAdd",   "cbDashDotMode",   "cbPortNameSecond",
                               "cbPttLine",       "cbKeyLine",       "cbPortNameAdd_2",
                               "cbDashDotMode_2", "cbPortNameSecond_2", "cbPttLine_2",
                               "cbKeyLine_2"};

// Returns the texts in index order, so a comparison checks the order as well as the wording.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

TEST(OptionsCw, GroupsHoldTheirChoices)
{
    auto options = makeOptions();
    EXPECT_EQ(control<QGroupBox>(options.get(), "groupBox")->title(), "RX 1");
    EXPECT_EQ(control<QGroupBox>(options.get(), "groupBox_2")->title(), "RX2");

    const QStringList lines{"None", "DTR", "RTS"};
    // Index 1 names the reversed assignment: dash on the CTS input ("RTS"), dot on DSR ("DTR").
    const QStringList dashDot{"Dash: DTR    Dot: RTS", "Dash: RTS    Dot: DTR"};
    // The second group repeats the object names of the first with _2 appended, so one loop body
    // serves both.
    for (const char *sfx : {"", "_2"}) {
        SCOPED_TRACE(sfx);
        const QString s(sfx);
        for (const char *name : {"cbPttLine", "cbKeyLine"}) {
            auto *box = control<QComboBox>(options.get(), name + s);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(itemsOf(box), lines);
            EXPECT_EQ(box->currentIndex(), 0);
        }
        auto *dd = control<QComboBox>(options.get(), "cbDashDotMode" + s);
        ASSERT_NE(dd, nullptr);
        EXPECT_EQ(itemsOf(dd), dashDot);
        EXPECT_EQ(dd->currentIndex(), 0);
        EXPECT_EQ(dd->minimumWidth(), 150);
        for (const char *name : {"cbPortNameAdd", "cbPortNameSecond"}) {
            auto *box = control<QComboBox>(options.get(), name + s);
            ASSERT_NE(box, nullptr);
            // The port lists start empty, whereas the line and dash/dot choices above are filled
            // from the start.
            EXPECT_EQ(box->count(), 0);
            EXPECT_EQ(box->minimumWidth(), 80);
            EXPECT_EQ(box->maxVisibleItems(), 30);
        }
        EXPECT_EQ(control<QCheckBox>(options.get(), "chbEnableAddKey" + s)->text(), "Enable Additional Key");
        EXPECT_EQ(control<QCheckBox>(options.get(), "chbEnableSecondKey" + s)->text(), "Enable Secondary Key");
        // These two names carry no suffix, so both passes look at the same widgets.
        for (const char *name : {"widget_7", "widget_8"})
            EXPECT_EQ(control<QWidget>(options.get(), name)->minimumHeight(), 10);
    }
    struct Label
    {
        const char *name;
        const char *text;
    };
    for (const Label &l : {Label{"lbPortNamePtt_3", "Port name:"}, Label{"lbPortName_3", "Port name:"},
                           Label{"lbPttLine_3", "PTT line:"}, Label{"lbKeyLine_3", "Key line:"},
                           Label{"lbPortNamePtt_4", "Port name:"}, Label{"lbPortName_4", "Port name:"},
                           Label{"lbPttLine_4", "PTT line:"}, Label{"lbKeyLine_4", "Key line:"}})
        EXPECT_EQ(control<QLabel>(options.get(), l.name)->text(), l.text) << l.name;
}

// Ticks one enable box at a time and compares the enabled state of all ten combo boxes, so both a
// missing lock and one that reaches into the other group would show.
TEST(OptionsCw, EnabledKeyLocksOnlyItsOwnChoices)
{
    struct Lock
    {
        const char *enable;
        std::vector<const char *> locked;
    };
    const Lock locks[] = {
        {"chbEnableAddKey", {"cbPortNameAdd", "cbDashDotMode"}},
        {"chbEnableSecondKey", {"cbPortNameSecond", "cbPttLine", "cbKeyLine"}},
        {"chbEnableAddKey_2", {"cbPortNameAdd_2", "cbDashDotMode_2"}},
        {"chbEnableSecondKey_2", {"cbPortNameSecond_2", "cbPttLine_2", "cbKeyLine_2"}},
    };
    auto options = makeOptions();
    auto enabledCombos = [&] {
        QStringList names;
        for (const char *name : kCombos)
            if (options->findChild<QComboBox *>(name)->isEnabled())
                names << name;
        return names;
    };
    QStringList all;
    for (const char *name : kCombos)
        all << name;
    // Baseline: with no key enabled all ten are free. The expected list below is this one minus
    // the locked names.
    ASSERT_EQ(enabledCombos(), all);

    for (const Lock &l : locks) {
        SCOPED_TRACE(l.enable);
        auto *enable = control<QCheckBox>(options.get(), l.enable);
        ASSERT_NE(enable, nullptr);
        EXPECT_FALSE(enable->isChecked());
        // The box starts unticked, so this click ticks it, as a user would.
        enable->click();
        QStringList expected = all;
        for (const char *name : l.locked)
            expected.removeAll(name);
        EXPECT_EQ(enabledCombos(), expected);
        // The enable box itself has to stay usable, otherwise the key could not be switched off
        // again.
        EXPECT_TRUE(enable->isEnabled());
        // Turning the box off, as the keyer does after a failed open, unlocks them again.
        enable->setChecked(false);
        EXPECT_EQ(enabledCombos(), all);
    }

    // Two enabled keys lock both sets; each box keeps its choice while locked.
    options->ui.cbPttLine->setCurrentIndex(2);
    // The two keys come from different groups: the secondary key of the first locks three boxes,
    // the additional key of the second locks two, which gives the 5 taken off the ten.
    options->ui.chbEnableSecondKey->setChecked(true);
    options->ui.chbEnableAddKey_2->setChecked(true);
    EXPECT_EQ(enabledCombos().size(), 10 - 5);
    // cbPttLine got index 2 before the lock and is one of the three boxes the secondary key locks,
    // so this reads a locked box.
    EXPECT_EQ(options->ui.cbPttLine->currentIndex(), 2);
}

} // namespace
