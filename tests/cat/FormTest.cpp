// The channel page's form: items, default selections and the connections the form makes itself.
#include "Options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Gathers the texts in order, so one comparison covers count, order and spelling. An empty box
// gives an empty list.
QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

TEST(CatForm, ItemsAndSelections)
{
    Options page;
    const Ui::SorrelV1Options& ui = page.ui;
    EXPECT_EQ(page.objectName(), "SorrelV1Options");
    EXPECT_EQ(page.windowTitle(), "Form");
    EXPECT_EQ(page.size(), QSize(787, 398));

    struct Row
    {
        QComboBox* box;
        QStringList items;
        // An index into items; -1 is what Qt reports for a box with nothing selected, as in the
        // empty port lists.
        int selected;
    };
    // Qt selects the first item added to an empty box, hence the zeros. Data bits is the
    // exception: index 3 is "8".
    const Row rows[] = {
        {ui.cbParity, {"None", "Odd", "Even", "Mark", "Space"}, 0},
        {ui.cbData, {"5", "6", "7", "8"}, 3},
        {ui.cbStopBit, {"1", "1.5", "2"}, 0},
        {ui.cbBoudRate, {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}, 0},
        {ui.cbPttLine, {"None", "DTR", "RTS"}, 0},
        {ui.cbKeyLine, {"None", "DTR", "RTS"}, 0},
        {ui.cbPortName, {}, -1},
        {ui.cbPortNamePTT, {}, -1},
        {ui.cbPortNameFootSwitch, {}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.box->objectName().toStdString());
        EXPECT_EQ(items(row.box), row.items);
        EXPECT_EQ(row.box->currentIndex(), row.selected);
    }
    EXPECT_EQ(ui.cbData->currentText(), "8");
    EXPECT_EQ(ui.cbBoudRate->currentText(), "1200");
    EXPECT_EQ(ui.cbPortName->minimumWidth(), 80);
    EXPECT_EQ(ui.cbPortNamePTT->minimumWidth(), 100);
    EXPECT_EQ(ui.cbPortNameFootSwitch->maxVisibleItems(), 30);

    EXPECT_EQ(ui.chbEnable->text(), "Enable CAT");
    EXPECT_EQ(ui.chbFR->text(), "Enable SubRX control (FR command)");
    EXPECT_EQ(ui.chbAntSw->text(), "Antenna switch control");
    EXPECT_EQ(ui.chbGlobalVolumeControl->text(), "Global volume control");
    EXPECT_EQ(ui.chbEnablePtt->text(), "Enable PTT");
    EXPECT_EQ(ui.chbEnableFootswitch->text(), "Enable Footswitch");
    EXPECT_EQ(ui.chbLog->text(), "View log");
    // The spaces around the word are part of the text.
    EXPECT_EQ(ui.pbClear->text(), "  Clear  ");
    EXPECT_EQ(ui.lbBoudRate->text(), "Baud rate:");
    EXPECT_EQ(ui.lbPortNamePtt_2->text(), "Port name:");
    // These boxes carry no text of their own; separate labels such as lbDtr_2 and lbRts name the
    // lines.
    for (QCheckBox* line : {ui.chbDTR, ui.chbRTS, ui.chbDTR_FootSwitch, ui.chbRTS_FootSwitch})
        EXPECT_TRUE(line->text().isEmpty());
    EXPECT_EQ(ui.lbDtr_2->text(), "DTR");
    EXPECT_EQ(ui.lbRts->text(), "RTS");
    // Equal minimum and maximum sizes fix the button at 50 by 20.
    EXPECT_EQ(ui.pbClear->minimumSize(), QSize(50, 20));
    EXPECT_EQ(ui.pbClear->maximumSize(), QSize(50, 20));
    EXPECT_TRUE(ui.tbLog->toPlainText().isEmpty());
}

// Ticking an enable box must lock its own group and no other, and clearing it must unlock the
// group. The page alone is used, so the form's own connections do the work.
TEST(CatForm, EnableBoxesLockTheirSettings)
{
    Options page;
    Ui::SorrelV1Options& ui = page.ui;
    const QList<QWidget*> cat = {ui.cbPortName, ui.cbParity, ui.cbData, ui.cbStopBit, ui.cbBoudRate,
                                 ui.cbPttLine, ui.cbKeyLine};
    const QList<QWidget*> ptt = {ui.cbPortNamePTT, ui.chbDTR, ui.chbRTS};
    const QList<QWidget*> foot = {ui.cbPortNameFootSwitch, ui.chbDTR_FootSwitch, ui.chbRTS_FootSwitch};
    // Pairs each enable box with the widgets it locks. A setting added to the form needs adding to
    // its list here to be covered.
    const std::pair<QCheckBox*, QList<QWidget*>> groups[] = {
        {ui.chbEnable, cat}, {ui.chbEnablePtt, ptt}, {ui.chbEnableFootswitch, foot}};
    for (const auto& [box, widgets] : groups) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setChecked(true);
        for (QWidget* w : widgets)
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // The other groups must stay editable while this one is locked, which catches a connection
        // made to the wrong box.
        for (const auto& [other, otherWidgets] : groups) {
            if (other == box)
                continue;
            for (QWidget* w : otherWidgets)
                EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        }
        // Also restores the page for the next group, since all three share it and expect the
        // others unlocked.
        box->setChecked(false);
        for (QWidget* w : widgets)
            EXPECT_TRUE(w->isEnabled());
    }
}

TEST(CatForm, ViewLogShowsTheLogAndItsClearButton)
{
    Options page;
    Ui::SorrelV1Options& ui = page.ui;
    // isVisible is true only when the parents are shown too, so without this the visibility checks
    // below would fail however the box is set.
    page.show();
    ui.chbLog->setChecked(true);
    EXPECT_TRUE(ui.tbLog->isVisible());
    EXPECT_TRUE(ui.pbClear->isVisible());
    ui.tbLog->append("FA;");
    // A click on the button goes through the form's connection; the test never clears the log
    // itself.
    ui.pbClear->click();
    EXPECT_TRUE(ui.tbLog->toPlainText().isEmpty());
    // Hiding is checked with the page still shown, so the result comes from the box and not from a
    // hidden parent.
    ui.chbLog->setChecked(false);
    EXPECT_FALSE(ui.tbLog->isVisible());
    EXPECT_FALSE(ui.pbClear->isVisible());
}
