// The central widget's profile table and transmit-antenna buttons, and the antenna panel's recent
// receive antennas and transmit entries.
#include "AntSwitchControl.h"
#include "CentralWidgetKT9.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Replaces the whole table content: setting the row count to 0 drops the old items, then each
// string is appended as a new last row with its text in column 0. The table takes ownership of
// every item set here.
void fill(QTableWidget* table, const QStringList& rows)
{
    table->setRowCount(0);
    for (const QString& r : rows) {
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, new QTableWidgetItem(r));
    }
}

// Reads column 0 from top to bottom. The item pointer is used unchecked, so every row must have an
// item in that column, as fill guarantees.
QStringList rows(QTableWidget* table)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r)
        out << table->item(r, 0)->text();
    return out;
}

} // namespace

TEST(AntSwitchControl, PressingTheCurrentAntennaGoesBackToTheOneBefore)
{
    AntSwitchControl panel;
    QList<int> chosen;
    // The calls ask for index 0, then 1 three times. The third asks for the antenna already in use
    // and so falls back to 0; by the fourth, 0 is current, so 1 is an ordinary change again. The +
    // 1 turns the returned indices 0, 1, 0, 1 into antenna numbers.
    for (int i = 0; i < 4; ++i)
        chosen << panel.selectRx(i == 0 ? 0 : 1) + 1; // RX A1, A2, A2, A2
    EXPECT_EQ(chosen, (QList<int>{1, 2, 1, 2}));
    // The jump back has to reach both views of the choice, or the combo and the checked button
    // would disagree.
    EXPECT_EQ(panel.rxHfCombo()->currentIndex(), 1);
    EXPECT_EQ(panel.rxHfGroup()->checkedId(), 1);
}

TEST(AntSwitchControl, ComboAndButtonsFollowEachOtherAndTheRangeSwitches)
{
    AntSwitchControl panel;
    // The receive side is driven from a button and the transmit side from the combo, so the two
    // directions of the coupling are both covered.
    panel.rxHfGroup()->button(2)->click();
    EXPECT_EQ(panel.rxHfCombo()->currentIndex(), 2);
    panel.txHfCombo()->setCurrentIndex(3);
    EXPECT_EQ(panel.txHfGroup()->checkedId(), 3);
    panel.setRxAntSw(-1); // ignored
    EXPECT_EQ(panel.rxHfCombo()->currentIndex(), 2);
    // The ignored -1 must not enter the recent list either; its first entry is still the antenna
    // clicked above.
    EXPECT_EQ(panel.recentRx().first(), 2);

    panel.onRxVhfMode(0, true);
    panel.onTxVhfMode(0, true);
    EXPECT_EQ(panel.rxLabel()->text(), QStringLiteral("VHF RX"));
    EXPECT_EQ(panel.txLabel()->text(), QStringLiteral("VHF TX"));
    // The panel is never shown, so isVisible would be false for both combos. isHidden tells which
    // one was hidden explicitly.
    EXPECT_TRUE(panel.rxHfCombo()->isHidden());
    EXPECT_FALSE(panel.rxVhfCombo()->isHidden());
    // With VHF on, a step moves the VHF combo: 0 to 1, and the next step back to 0.
    panel.stepRx();
    EXPECT_EQ(panel.rxVhfCombo()->currentIndex(), 1);
    panel.stepRx();
    EXPECT_EQ(panel.rxVhfCombo()->currentIndex(), 0);
    panel.onRxVhfMode(1, false); // another transceiver: nothing
    EXPECT_EQ(panel.rxLabel()->text(), QStringLiteral("VHF RX"));
    panel.onRxVhfMode(0, false);
    EXPECT_EQ(panel.rxLabel()->text(), QStringLiteral("HF RX"));
}

TEST(AntSwitchControl, DisabledTransmitEntryIsGreyAndUnselectable)
{
    AntSwitchControl panel;
    // A default QComboBox keeps its entries in a QStandardItemModel. With any other model the cast
    // gives null, and the assertion ends the test before the pointer is used.
    auto* model = qobject_cast<QStandardItemModel*>(panel.txHfCombo()->model());
    ASSERT_NE(model, nullptr);
    panel.onTxHfEnableChanged(2, false);
    const QStandardItem* item = model->item(2);
    // QStandardItem keeps its flags under the role Qt::UserRole - 1. A value of 0 clears them all,
    // so the entry can be neither picked nor highlighted.
    EXPECT_EQ(model->data(model->index(2, 0), Qt::UserRole - 1).toInt(), 0);
    EXPECT_FALSE(item->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(item->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(item->foreground().color(), QColor(Qt::gray));
    EXPECT_TRUE(model->item(1)->flags() & Qt::ItemIsEnabled);

    // Index -1 addresses all four entries at once. The expected 33 is ItemIsEnabled (32) plus
    // ItemIsSelectable (1).
    panel.onTxHfEnableChanged(-1, true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(model->data(model->index(i, 0), Qt::UserRole - 1).toInt(), 33);
        EXPECT_EQ(model->item(i)->foreground().color(), QColor(Qt::white));
    }
}

TEST(CentralWidgetKT9, ProfileTableWalkAndActiveMark)
{
    CentralWidgetKT9 w(nullptr);
    QTableWidget* t = w.profileTable();
    w.onNextProfileSelected(); // empty table: nothing
    EXPECT_EQ(t->currentRow(), -1);
    fill(t, {"Contest", "DX", "Ragchew"});
    w.onPrevProfileSelected(); // no selection: row 0
    EXPECT_EQ(t->currentRow(), 0);
    w.onPrevProfileSelected();
    EXPECT_EQ(t->currentRow(), 0);
    // From row 0 the three steps reach 1, then 2, and the last one stays at 2: the walk stops at
    // the end and does not wrap.
    w.onNextProfileSelected();
    w.onNextProfileSelected();
    w.onNextProfileSelected();
    EXPECT_EQ(t->currentRow(), 2);

    // The mark is part of the cell text, a "* " prefix. Marking the same profile twice must not
    // stack prefixes, and marking another one must take the prefix off the old row.
    w.markActiveProfile("DX");
    EXPECT_EQ(rows(t), (QStringList{"Contest", "* DX", "Ragchew"}));
    w.markActiveProfile("DX");
    EXPECT_EQ(rows(t), (QStringList{"Contest", "* DX", "Ragchew"}));
    w.markActiveProfile("Contest");
    EXPECT_EQ(rows(t), (QStringList{"* Contest", "DX", "Ragchew"}));

    QSignalSpy applied(&w, &CentralWidgetKT9::profileChanged);
    QSignalSpy removed(&w, &CentralWidgetKT9::profileRemoved);
    // Row 0 now reads "* Contest", yet the signals must carry the plain name, since the prefix is
    // no part of the profile's name.
    t->selectRow(0);
    w.onProfileApply();
    w.onProfileDelete();
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(0).toString(), QStringLiteral("Contest"));
    EXPECT_EQ(removed.at(0).at(0).toString(), QStringLiteral("Contest"));
}

TEST(CentralWidgetKT9, AddNeedsANameAndShortRowsAreNoSelection)
{
    CentralWidgetKT9 w(nullptr);
    QSignalSpy added(&w, &CentralWidgetKT9::profileAdded);
    w.onProfileAdd();
    EXPECT_EQ(added.count(), 0);
    w.profileName()->setText("Night");
    w.onProfileAdd();
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("Night"));

    // Row 0 is really selected here, but its text has only two characters, which counts as no
    // selection, so the update emits nothing.
    fill(w.profileTable(), {"ab"});
    w.profileTable()->selectRow(0);
    QSignalSpy updated(&w, &CentralWidgetKT9::profileUpdated);
    w.onProfileUpdate();
    EXPECT_EQ(updated.count(), 0);
}

TEST(CentralWidgetKT9, TransmitControlsFollowTrxAndAntennaButtons)
{
    CentralWidgetKT9 w(nullptr);
    EXPECT_FALSE(w.compSlider()->isEnabled());
    w.trxButton()->setChecked(true);
    for (QWidget* c : w.txControls())
        EXPECT_TRUE(c->isEnabled());
    w.trxButton()->setChecked(false);
    EXPECT_FALSE(w.txAntButton(0)->isEnabled());

    // The antenna buttons are disabled outside transmit, so transmit has to be on again before a
    // single disabled antenna can be told from the rest.
    w.trxButton()->setChecked(true);
    w.onTxHfEnableChanged(1, false);
    EXPECT_FALSE(w.txAntButton(1)->isEnabled());
    w.onTxHfEnableChanged(-1, false); // below 0 enables all four
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(w.txAntButton(i)->isEnabled());

    // The integer 55 counts tenths and shows as 5.5. The fractional 7.39 is the value itself; the
    // slider holds ten times that, 73.9, cut to 73 and not rounded to 74.
    w.setCompress(55);
    EXPECT_DOUBLE_EQ(w.compSpin()->value(), 5.5);
    w.setCompress(7.39);
    EXPECT_EQ(w.compSlider()->value(), 73);
    w.onTuneDrive(25);
    EXPECT_EQ(w.tuneDriveLabel()->text(), QStringLiteral("T.PWR: 25%"));
}
