// The button panel: its form and the status word of the radio's button datagrams.
#include "ButtonPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Pins the panel's fixed form and the way a status word drives its six check boxes. The tests
// build a datagram around a chosen word, pass it to setButtons and read the boxes back as a word
// to compare. The name and bit tables run in parallel in the column's order, so entry i of both
// describes the same box and they must change together.
const char* const kBoxes[] = {"chbMarlet2PTT", "chbTangentaPTT", "chbMarlet2DASH",
                              "chbMarlet2DOT", "chbMarlet2IN0",  "chbMarlet2IN1"};
// The status-word bit each box shows.
const int kBits[] = {0, 3, 1, 2, 9, 10};

// A button datagram of 'size' bytes with 'status' little-endian at byte 18.
QByteArray datagram(quint32 status, int size = 34)
{
    // The nonzero filler makes a read at a wrong offset show up as stray bits.
    QByteArray data(size, char(0xA5));
    // The size guard lets short arrays carry part of the word: size 21 gets bytes 18 to 20 only.
    for (int i = 0; i < 4 && 18 + i < size; ++i)
        data[18 + i] = char((status >> (8 * i)) & 0xFF);
    return data;
}

// The boxes' states as a word with the bits they show.
quint32 shown(const ButtonPanel& panel)
{
    // Only bits 0 to 3, 9 and 10 can appear here, so the result stays within 0x60F.
    quint32 word = 0;
    for (int i = 0; i < 6; ++i) {
        if (panel.findChild<QCheckBox*>(kBoxes[i])->isChecked())
            word |= 1u << kBits[i];
    }
    return word;
}

TEST(ButtonPanel, FormIsAFixedReadOnlyColumnOfBoxes)
{
    ButtonPanel panel;
    EXPECT_EQ(panel.objectName(), "ButtonPanel");
    EXPECT_EQ(panel.windowTitle(), "Form");
    // Disabling the panel blocks the operator's clicks on its boxes, while code can still set
    // them.
    EXPECT_FALSE(panel.isEnabled());
    EXPECT_EQ(panel.size(), QSize(196, 175));
    EXPECT_EQ(panel.minimumSize(), QSize(196, 175));
    EXPECT_EQ(panel.maximumSize(), QSize(196, 175));

    auto* grid = qobject_cast<QGridLayout*>(panel.layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), "gridLayout");
    EXPECT_EQ(grid->horizontalSpacing(), 0);
    EXPECT_EQ(grid->verticalSpacing(), 10);
    EXPECT_EQ(grid->contentsMargins(), QMargins(4, 4, 4, 4));

    auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->objectName(), "label");
    EXPECT_EQ(label->text(), "Marlet2 buttons");
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);

    auto* column = qobject_cast<QVBoxLayout*>(grid->itemAtPosition(1, 0)->layout());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->objectName(), "verticalLayout");
    const char* const texts[] = {"Marlet2 PTT", "MH31 PTT", "Marlet2 DASH", "Marlet2 DOT", "Input 1", "Input 2"};
    ASSERT_EQ(column->count(), 6);
    for (int i = 0; i < 6; ++i) {
        auto* box = qobject_cast<QCheckBox*>(column->itemAt(i)->widget());
        ASSERT_NE(box, nullptr) << i;
        EXPECT_EQ(box->objectName(), kBoxes[i]);
        EXPECT_EQ(box->text(), texts[i]);
        EXPECT_FALSE(box->isChecked());
    }

    // The expanding spacer takes the spare height below the boxes and keeps them at the top.
    QSpacerItem* spacer = grid->itemAtPosition(2, 0)->spacerItem();
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST(ButtonPanel, StatusWordSetsTheBoxes)
{
    ButtonPanel panel;
    // 0x609 = 0x400 + 0x200 + 0x8 + 0x1, which is bits 10, 9, 3 and 0.
    panel.setButtons(datagram(0x609));
    EXPECT_EQ(shown(panel), 0x609u);
    // Checking by name does not depend on the bit table, which shown() relies on.
    for (const char* name : {"chbMarlet2PTT", "chbTangentaPTT", "chbMarlet2IN0", "chbMarlet2IN1"})
        EXPECT_TRUE(panel.findChild<QCheckBox*>(name)->isChecked()) << name;
    for (const char* name : {"chbMarlet2DASH", "chbMarlet2DOT"})
        EXPECT_FALSE(panel.findChild<QCheckBox*>(name)->isChecked()) << name;

    // Each box follows its own bit; the other bits change nothing.
    for (int i = 0; i < 6; ++i) {
        // The panel is reused, so each pass also proves that the previous box is cleared.
        panel.setButtons(datagram(1u << kBits[i]));
        EXPECT_EQ(shown(panel), 1u << kBits[i]) << kBoxes[i];
    }
    panel.setButtons(datagram(0x609));
    // ~0x60F sets every bit that no box shows; bits 1 and 2 stay zero, so the boxes must not move.
    panel.setButtons(datagram(0x609 | ~0x60Fu));
    EXPECT_EQ(shown(panel), 0x609u);
    panel.setButtons(datagram(~0x60Fu));
    EXPECT_EQ(shown(panel), 0u);
}

// The word needs bytes 18..21: a shorter array changes nothing.
TEST(ButtonPanel, ShortArraysAreIgnored)
{
    ButtonPanel panel;
    // All six boxes start checked, so a zero word taken from a short array would visibly clear
    // them.
    panel.setButtons(datagram(0x60F));
    for (int size : {0, 18, 21}) {
        panel.setButtons(datagram(0, size));
        EXPECT_EQ(shown(panel), 0x60Fu) << size;
    }
    // 22 bytes is the shortest accepted size, as the word ends at byte 21.
    panel.setButtons(datagram(0x008, 22));
    EXPECT_EQ(shown(panel), 0x008u);
}

} // namespace
