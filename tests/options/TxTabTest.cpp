// The TX tab's switches, groups and warning as the form builds them; its numbers are in
// FormRangesTest.
#include "OptionsTestSupport.h"

#include <QGroupBox>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QVBoxLayout>

using vtr::test::control;
using vtr::test::makeOptions;

namespace {

// The loop checks each switch's wording, starting state and place in the form. SCOPED_TRACE adds
// the switch name to a failure, because the expectations do not print it themselves.
TEST(OptionsTx, SwitchesStartAsBuilt)
{
    struct Switch
    {
        const char *name;
        const char *group;
        const char *text;
        bool checked;
    };
    const Switch switches[] = {
        {"chbSynchDigl", "groupBox_73", "Sync with RX", true},
        {"chbSynchDigu", "groupBox_74", "Sync with RX", true},
        {"chbToneEnable", "gbTone_4", "Enable ", false},
        {"chbTone2Enable", "gbTone_4", "Tone 2", true},
        {"chb2ToneEnable_3", "gbTone_3", "Tone 2", false},
        {"chbEnablePaInTone", "groupBox_77", "Enable PA in Tone mode", true},
        {"chbLowLatencyMon", "groupBox_79", "Low latency", true},
    };
    auto options = makeOptions();
    for (const Switch &s : switches) {
        SCOPED_TRACE(s.name);
        auto *box = control<QCheckBox>(options.get(), s.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), s.text);
        EXPECT_EQ(box->isChecked(), s.checked);
        EXPECT_TRUE(box->isEnabled());
        // parent() is the direct parent widget, and a layout never becomes one, so moving a box
        // into another group fails here even if it looks the same on screen.
        EXPECT_EQ(box->parent()->objectName(), s.group);
    }
}

TEST(OptionsTx, GroupsAndWarning)
{
    struct Group
    {
        const char *name;
        const char *title;
    };
    const Group groups[] = {
        {"groupBox_72", "SSB"},           {"groupBox_73", "DIGL"},
        {"groupBox_74", "DIGU"},          {"gbTone_4", "Tone"},
        {"groupBox_70", "AM/DSB"},        {"groupBox_71", "NFM"},
        {"groupBox_76", "Voice recorder"}, {"groupBox_78", "TX Filter Taps"},
        {"gbTone_3", "Tone"},             {"groupBox_77", "PA control"},
        {"groupBox_75", "PTT switching delay"}, {"groupBox_79", "Monitoring in PC"},
        {"groupBox_4", "High SWR protection"},
    };
    auto options = makeOptions();
    QWidget *tab = options->ui.tabRxTx_3;
    // The search is recursive, so nested group boxes count too. The loop below finds each listed
    // name; this count catches a box that was added to the tab but not to the table.
    EXPECT_EQ(tab->findChildren<QGroupBox *>().size(), int(std::size(groups)));
    for (const Group &g : groups) {
        auto *box = control<QGroupBox>(tab, g.name);
        ASSERT_NE(box, nullptr) << g.name;
        EXPECT_EQ(box->title(), g.title) << g.name;
        EXPECT_TRUE(box->isEnabled()) << g.name;
    }
    EXPECT_EQ(options->ui.tabWidget->indexOf(tab), 2);
    EXPECT_EQ(options->ui.sbSwrThreshold->minimumWidth(), 60);

    auto *warning = control<QLabel>(tab, "label_4");
    ASSERT_NE(warning, nullptr);
    // text() returns the label's markup rather than the rendered words, which is why the colour
    // can be looked for in it.
    EXPECT_TRUE(warning->text().contains("color:#ffff00;"));
    EXPECT_TRUE(warning->text().contains(
        "PTT switching delays are disabled in CW mode, and with CW manipulation in SSB!"));
}

// In a window smaller than the page's least size (the options dialog keeps a least width of its
// own, so its layout does not grow it), every text of the tab still gets the room it asks for.
TEST(OptionsTx, TextsKeepTheirRoomInASmallWindow)
{
    // The window must be declared before the options. Locals are destroyed in reverse order, so
    // the form goes first and leaves its parent; the other way round the window would delete the
    // form as its child and the smart pointer would delete it again.
    QWidget window;
    // An explicit minimum keeps the window's own layout from imposing the page's larger least size
    // on it.
    window.setMinimumSize(200, 200);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto options = makeOptions();
    layout->addWidget(options.get());
    window.resize(780, 380);
    window.show();
    // Children of a tab page that is not current are not visible to the window, so without this
    // the loop would skip them all.
    options->ui.tabWidget->setCurrentWidget(options->ui.tabRxTx_3);
    QCoreApplication::processEvents();
    ASSERT_EQ(window.size(), QSize(780, 380));

    int checked = 0;
    for (QWidget *w : options->ui.tabRxTx_3->findChildren<QWidget *>()) {
        // Controls the form hides are left out, since a layout gives them no room.
        if (!w->isVisibleTo(&window) ||
            !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
              qobject_cast<QAbstractSpinBox *>(w)))
            continue;
        ++checked;
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
        // Height is held only to the minimum hint, so rows may be squeezed below their preferred
        // height, while width must reach the full size hint.
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
    }
    // Guards against a loop that passes because it skipped nearly everything.
    EXPECT_GE(checked, 40);
}

} // namespace
