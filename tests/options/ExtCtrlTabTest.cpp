// The Ext Ctrl tab: both bit matrices, their layout, and "Enable" gating them.
#include "OptionsTestSupport.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

using vtr::test::control;
using vtr::test::makeOptions;

namespace {

// Band tokens in band-index order and the row labels of the two matrices.
struct Band
{
    const char *token;
    const char *rxLabel;
    const char *txLabel;
};
// The position in this table decides the grid row: "60" has index 2, so it stands on row 4 of the
// RX matrix and row 3 of the TX matrix. Reordering entries breaks the layout checks.
const Band kBands[] = {
    {"160", "160M: ", "160M: "}, {"80", "80M: ", "80M: "}, {"60", "60M: ", "60M: "},
    {"40", "40M: ", "40M: "},    {"30", "30M: ", "30M: "}, {"20", "20M: ", "20M: "},
    {"17", "17M: ", "17M: "},    {"15", "15M: ", "15M: "}, {"12", "12M: ", "12M: "},
    {"10", "10M: ", "10M: "},    {"6", "6M: ", "6M: "},    {"2", "2M: ", "2M: "},
    {"Gen", "GEN:", ""},
};

struct Matrix
{
    const char *prefix;
    const char *group;
    const char *title;
    // Besides giving the row of the first band, the value 2 marks the RX matrix when the column
    // rule and the row label are chosen.
    int firstRow;
    // In the RX matrix bits 1 to 6 stand in columns 2 to 7 and bit 7 in column 9. In the TX matrix
    // the column equals the bit number.
    int columnOf(int bit) const { return firstRow == 2 ? (bit <= 6 ? bit + 1 : 9) : bit; }
};
// The group box named ...Tx holds the RX matrix, and the reverse.
const Matrix kMatrices[] = {
    {"chbExtCtrlRx", "gbExtCtrlTx", "RX Mode:", 2},
    {"chbExtCtrlTx", "gbExtCtrlRx", "TX Mode:", 1},
};

// Returns null for an empty cell, and also for a cell that holds a spacer or a nested layout. It
// serves for check boxes as well as labels.
QWidget *labelAt(QGridLayout *grid, int row, int column)
{
    QLayoutItem *item = grid->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

TEST(OptionsExtCtrl, MatricesHoldEveryBandAndBitInPlace)
{
    auto options = makeOptions();
    int boxes = 0;
    for (const Matrix &m : kMatrices) {
        SCOPED_TRACE(m.prefix);
        auto *group = control<QGroupBox>(options.get(), m.group);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), m.title);
        auto *grid = qobject_cast<QGridLayout *>(group->layout());
        ASSERT_NE(grid, nullptr);
        // 13 bands of 7 bits make 91 boxes.
        EXPECT_EQ(group->findChildren<QCheckBox *>().size(), 91);

        for (int bit = 1; bit <= 7; ++bit) {
            auto *header = qobject_cast<QLabel *>(labelAt(grid, 0, m.columnOf(bit)));
            ASSERT_NE(header, nullptr) << bit;
            EXPECT_EQ(header->text(), QString::number(bit));
            EXPECT_EQ(header->font().pointSize(), 7);
            EXPECT_EQ(header->maximumWidth(), 12);
        }
        for (int band = 0; band < 13; ++band) {
            const int row = m.firstRow + band;
            auto *rowLabel = qobject_cast<QLabel *>(labelAt(grid, row, 0));
            ASSERT_NE(rowLabel, nullptr) << band;
            EXPECT_EQ(rowLabel->text(), m.firstRow == 2 ? kBands[band].rxLabel : kBands[band].txLabel);
            for (int bit = 1; bit <= 7; ++bit) {
                // The first call fills %1 and %2 together and the second fills %3, giving names
                // such as chbExtCtrlRx160_1.
                const QString name = QString("%1%2_%3").arg(m.prefix, kBands[band].token).arg(bit);
                auto *box = control<QCheckBox>(options.get(), name);
                ASSERT_NE(box, nullptr);
                // Being a child of the group is what makes the box follow the group's enabled
                // state.
                EXPECT_EQ(box->parent(), group) << name.toStdString();
                // The box found by name must be the very one in the cell, so swapped boxes fail
                // even if all names exist.
                EXPECT_EQ(labelAt(grid, row, m.columnOf(bit)), box) << name.toStdString();
                EXPECT_TRUE(box->text().isEmpty());
                EXPECT_FALSE(box->isChecked());
                ++boxes;
            }
        }
    }
    EXPECT_EQ(boxes, 182);
    // The RX matrix stands on the left.
    auto *tab = qobject_cast<QGridLayout *>(options->ui.tabExtCtrl_3->layout());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(labelAt(tab, 1, 0), options->ui.gbExtCtrlTx);
    EXPECT_EQ(labelAt(tab, 1, 1), options->ui.gbExtCtrlRx);
}

TEST(OptionsExtCtrl, EnableGatesBothMatricesAndKeepsTheBits)
{
    auto options = makeOptions();
    auto *enable = control<QCheckBox>(options.get(), "chbExtCtrlEnable");
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(enable->text(), "Enable");
    EXPECT_FALSE(enable->isChecked());
    // The pattern leaves out chbExtCtrlEnable, which shares the start of the name but is not a
    // bit.
    const auto bits = options->ui.tabExtCtrl_3->findChildren<QCheckBox *>(
        QRegularExpression("^chbExtCtrl(Rx|Tx)"));
    ASSERT_EQ(bits.size(), 182);
    auto enabledBits = [&] {
        // isEnabled is also false when an ancestor is disabled, so this sees the effect of locking
        // the group.
        return std::count_if(bits.begin(), bits.end(), [](QCheckBox *b) { return b->isEnabled(); });
    };
    EXPECT_FALSE(options->ui.gbExtCtrlRx->isEnabled());
    EXPECT_FALSE(options->ui.gbExtCtrlTx->isEnabled());
    EXPECT_EQ(enabledBits(), 0);

    // Settings and the manager set boxes while the matrices are locked.
    options->ui.chbExtCtrlRx160_1->setChecked(true);
    options->ui.chbExtCtrlTx20_3->setChecked(true);

    // click() does nothing on a disabled button, so the Enable box itself has to stay outside the
    // locked groups.
    enable->click();
    EXPECT_TRUE(options->ui.gbExtCtrlRx->isEnabled());
    EXPECT_TRUE(options->ui.gbExtCtrlTx->isEnabled());
    EXPECT_EQ(enabledBits(), 182);

    enable->click();
    EXPECT_EQ(enabledBits(), 0);
    EXPECT_TRUE(options->ui.chbExtCtrlRx160_1->isChecked());
    EXPECT_TRUE(options->ui.chbExtCtrlTx20_3->isChecked());
    EXPECT_TRUE(enable->isEnabled());
}

} // namespace
