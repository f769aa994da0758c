// The Calibration and Admin tabs, the controls the page hides itself, the tuner status slot, and
// the page as it is used outside administrator mode.
#include "OptionsTestSupport.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>

using vtr::test::control;
using vtr::test::makeOptions;

namespace {

TEST(OptionsCalibration, PageHidesWhatItCarriesButDoesNotOffer)
{
    const char *const hidden[] = {"chbPga", "chbBps", "label_30", "label_31", "label_32", "label_33",
                                  "cbRxHfAntSw", "cbTxHfAntSw", "cbRxVhfAntSw", "cbTxVhfAntSw",
                                  "chbPredistorter", "lbPredistorterAlpha", "hsPredistorterAlpha",
                                  "label_3", "sbPredistorterPow"};
    const char *const shown[] = {"chbDITH", "chbRand", "wgtAntSwitch", "dsb160", "dsbFreqCoeffUser",
                                 "pbUpdate", "pbAmpFirmware", "pbAtuUpdate", "pbPaInfo", "pbAtuInfo",
                                 "pbButtons", "leSdrWrAddr", "pLabelKorvaneMessage", "gbTone_3"};
    auto options = makeOptions();
    // EXPECT_NE records a failure and goes on, so the test of w in the return keeps a missing name
    // from being dereferenced. isHidden() is used because a child of a page that is not on screen
    // is invisible without being hidden itself.
    auto isHidden = [&](const char *name) {
        auto *w = options->findChild<QWidget *>(name);
        EXPECT_NE(w, nullptr) << name;
        return w && w->isHidden();
    };
    for (const char *name : hidden)
        EXPECT_TRUE(isHidden(name)) << name;
    for (const char *name : shown)
        EXPECT_FALSE(isHidden(name)) << name;

    // Hidden controls keep their values and signals: the radio control reads and sets them.
    QSignalSpy antenna(options->ui.cbTxHfAntSw, qOverload<int>(&QComboBox::currentIndexChanged));
    // The signal comes on a change of index, so the count of 1 also means that the box did not
    // already stand at 2.
    options->ui.cbTxHfAntSw->setCurrentIndex(2);
    EXPECT_EQ(antenna.count(), 1);
    options->ui.chbBps->setChecked(true);
    EXPECT_TRUE(options->ui.chbBps->isChecked());
}

TEST(OptionsCalibration, TabStartsWithTheDefaultCalibration)
{
    auto options = makeOptions();
    struct Text
    {
        const char *name;
        const char *text;
    };
    const Text texts[] = {
        {"pbWrIpAddr", "Set IP Address"},   {"pbUpdate", " SDR firmware "},
        {"pbAmpFirmware", " PA firmware "}, {"pbAtuUpdate", " ATU firmware "},
        {"pbPaInfo", " PA info "},          {"pbAtuInfo", " ATU info "},
        {"pbButtons", "Marlet2 buttons"},   {"pbDefault", "Default"},
        {"pbCoeRead", "Read"},              {"pbCoeWrite", "Write"},
        {"chbDITH", "DITH"},                {"chbRand", "RAND"},
        {"chbPga", "PGA"},                  {"chbBps", "BPS"},
        {"chbPredistorter", "Predistorter"}, {"lbPredistorterAlpha", "Alpha: 0.5100"},
        {"label_3", "   Beta:"},
        {"pLabelKorvaneMessage", "Push WRITE button after changing coefficients."},
    };
    for (const Text &t : texts) {
        // Looked up as a plain QObject and read through the text property, so one table serves
        // labels, buttons and check boxes, which have no common base with a text() method.
        QObject *c = options->findChild<QObject *>(t.name);
        ASSERT_NE(c, nullptr) << t.name;
        EXPECT_EQ(c->property("text").toString(), t.text) << t.name;
    }
    for (const char *name : {"chbDITH", "chbRand", "chbPga", "chbBps", "chbPredistorter"})
        EXPECT_FALSE(control<QCheckBox>(options.get(), name)->isChecked()) << name;
    EXPECT_TRUE(control<QGroupBox>(options.get(), "gbKorvane_3")->title().isEmpty());
    EXPECT_EQ(options->ui.tabWidget->indexOf(options->ui.tabCalibration_3), 5);

    auto *newAddress = control<QLineEdit>(options.get(), "leSdrWrAddr");
    ASSERT_NE(newAddress, nullptr);
    // inputMask() may carry a semicolon and the blank character after the mask itself;
    // section(';', 0, 0) keeps the part before it.
    EXPECT_EQ(newAddress->inputMask().section(';', 0, 0), "000.000.000.000");
    EXPECT_EQ(newAddress->text(), options->ui.leSdrAddr->text());
}

TEST(OptionsAdmin, AtuStatusTicksOnBitZeroAndShowsTheWord)
{
    struct Case
    {
        uint status;
        bool ticked;
        const char *text;
    };
    // Bit 0 decides the tick: 5 is binary 101 and ticks, 4 is 100 and does not. The largest value
    // pins the text as unsigned, 4294967295 and not -1.
    const Case cases[] = {
        {5, true, "5"}, {4, false, "4"}, {0, false, "0"}, {1, true, "1"}, {0xFFFFFFFFu, true, "4294967295"},
    };
    auto options = makeOptions();
    QCheckBox *indicator = control<QCheckBox>(options.get(), "chbAtuIndicator");
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->text(), "Indicator");
    for (const Case &c : cases) {
        // Calling by name returns false when no slot matches the name and argument type; the
        // checks after it would then judge the old state.
        ASSERT_TRUE(QMetaObject::invokeMethod(options.get(), "setAtuStatus", Q_ARG(uint, c.status)));
        EXPECT_EQ(indicator->isChecked(), c.ticked) << c.status;
        EXPECT_EQ(indicator->text(), c.text) << c.status;
    }
    // The indicator only shows a state.
    EXPECT_FALSE(indicator->isEnabled());
    // The last case left the box ticked. click() on a disabled button does nothing, so the tick
    // has to stay.
    const bool before = indicator->isChecked();
    indicator->click();
    EXPECT_EQ(indicator->isChecked(), before);
}

TEST(OptionsAdmin, AtuGroupAndButtons)
{
    auto options = makeOptions();
    EXPECT_EQ(control<QGroupBox>(options.get(), "groupBox_3")->title(), "ATU");
    EXPECT_TRUE(control<QDoubleSpinBox>(options.get(), "dsbAtuPower")->isReadOnly());
    EXPECT_TRUE(control<QDoubleSpinBox>(options.get(), "dsbAtuSwr")->isReadOnly());
    EXPECT_EQ(options->ui.dsbAtuPower->suffix(), " watts");
    EXPECT_TRUE(options->ui.dsbAtuSwr->suffix().isEmpty());
    EXPECT_TRUE(control<QCheckBox>(options.get(), "chbAtuDirection")->text().isEmpty());
    struct Text
    {
        const char *name;
        const char *text;
    };
    const Text texts[] = {
        {"pbAtuReadSensors", "Read sensors"}, {"pbAtuRead", "Read"}, {"pbAtuWrite", "Write"},
        {"pbAmpFirmwareFromFile", " AMP firmware from file "}, {"pbSaveAdmin", "Save"},
        {"pbLoadAdmin", "Load"}, {"pbCoeDefaultMan", "Default"}, {"pbCoeReadMan", "Read"},
        {"pbCoeWriteMan", "Write"},
    };
    for (const Text &t : texts)
        EXPECT_EQ(control<QPushButton>(options.get(), t.name)->text(), t.text) << t.name;
    for (const char *name : {"line_5", "line_6", "line_7"})
        control(options.get(), name, "QFrame");
}

// What the device plug-in does outside administrator mode: close and remove the Admin page and
// hide the second tone group. Everything on them keeps holding and reporting values.
TEST(OptionsAdmin, ControlsSurviveTheRemovalOfTheAdminTab)
{
    // host is declared first and therefore destroyed last: options is deleted while still its
    // child and detaches itself. The other way round, host would delete the page as its child and
    // the smart pointer would delete it again.
    QWidget host;
    auto options = makeOptions();
    options->setParent(&host);
    QTabWidget *tabs = options->ui.tabWidget;
    QWidget *admin = tabs->widget(6);
    ASSERT_EQ(admin->objectName(), "tabKorvane_3");
    EXPECT_EQ(tabs->tabText(6), "Admin");
    admin->close();
    // removeTab() takes the page out of the tabs but does not delete it, which is why findChild
    // still returns the same pointer below.
    tabs->removeTab(6);
    options->ui.gbTone_3->hide();
    host.show();

    ASSERT_EQ(tabs->count(), 6);
    EXPECT_EQ(tabs->tabText(5), "Korvane");
    EXPECT_EQ(options->findChild<QWidget *>("tabKorvane_3"), admin);
    EXPECT_FALSE(admin->isVisible());
    // isVisibleTo() asks whether the box would show if the tab were shown, so the answer does not
    // depend on which tab is in front. One box of the hidden group is set against one outside it.
    EXPECT_FALSE(options->ui.sbTone1Freq_5->isVisibleTo(options->ui.tabRxTx_3));
    EXPECT_TRUE(options->ui.sbTone1Freq->isVisibleTo(options->ui.tabRxTx_3));

    // Values the radio control writes into the hidden page arrive and are reported.
    const char *const boxes[] = {"dsbManuf160", "dsbManuf2", "dsbOF3", "dsbPowerMeter2", "dsbSwrMeter6M",
                                 "dsbAdminFreqCorrect", "dsbHfPreampM20", "dsbVhfPreampLNAP10"};
    for (const char *name : boxes) {
        auto *box = control<QDoubleSpinBox>(options.get(), name);
        ASSERT_NE(box, nullptr) << name;
        // A new spy for each box. One signal means that setting the maximum was a real change, so
        // none of these boxes may start at its maximum.
        QSignalSpy changed(box, qOverload<double>(&QDoubleSpinBox::valueChanged));
        box->setValue(box->maximum());
        EXPECT_EQ(changed.count(), 1) << name;
    }
    QSignalSpy read(options->ui.pbCoeReadMan, &QPushButton::clicked);
    options->ui.pbCoeReadMan->click();
    EXPECT_EQ(read.count(), 1);
    // 3 is binary 11, so bit 0 is set and the indicator ticks.
    QMetaObject::invokeMethod(options.get(), "setAtuStatus", Q_ARG(uint, 3u));
    EXPECT_TRUE(options->ui.chbAtuIndicator->isChecked());

    QSignalSpy tone(options->ui.sbTone1Freq_6, qOverload<int>(&QSpinBox::valueChanged));
    options->ui.sbTone1Freq_6->setValue(1500);
    EXPECT_EQ(tone.count(), 1);
}

} // namespace

namespace {

// Where a box stands in its grid and the label to its left.
struct Cell
{
    const char *box;
    int row;
    int column;
    const char *label;
};

// Searches the grids below the page, nested ones included. indexOf() looks at the direct items of
// a grid and gives -1 for anything else, so an outer grid that merely holds a group box does not
// match the boxes inside it. Returns null when no grid holds the widget.
QGridLayout *gridOf(const QWidget *page, QWidget *widget)
{
    for (QGridLayout *grid : page->findChildren<QGridLayout *>())
        if (grid->indexOf(widget) >= 0)
            return grid;
    return nullptr;
}

// Checks every cell of one grid; returns the grid the boxes share.
QGridLayout *expectCells(const QWidget *page, std::initializer_list<Cell> cells)
{
    // Set by the first box found in a grid; later boxes are compared with it, so a stray box fails
    // the check without replacing the reference.
    QGridLayout *shared = nullptr;
    for (const Cell &c : cells) {
        SCOPED_TRACE(c.box);
        auto *box = page->findChild<QWidget *>(c.box);
        if (!box) {
            // The function returns a value, which rules out the ASSERT macros; a failure is added
            // by hand and the loop goes on with the next cell.
            ADD_FAILURE() << "missing";
            continue;
        }
        QGridLayout *grid = gridOf(page, box);
        if (!grid) {
            ADD_FAILURE() << "not in a grid";
            continue;
        }
        if (!shared)
            shared = grid;
        EXPECT_EQ(grid, shared);
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(box), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(rowSpan, 1);
        EXPECT_EQ(columnSpan, 1);
        // Exactly one item per cell: nothing hides under the box.
        int inCell = 0;
        // Counts the items whose span covers the cell, even if they start elsewhere. An item at
        // row 0, column 0 with a column span of 3 covers column 1, since 0 <= 1 and 1 < 0 + 3. The
        // box itself adds 1, so a total of 2 means an overlap.
        for (int i = 0; i < grid->count(); ++i) {
            int r, col, rs, cs;
            grid->getItemPosition(i, &r, &col, &rs, &cs);
            inCell += (r <= c.row && c.row < r + rs && col <= c.column && c.column < col + cs);
        }
        EXPECT_EQ(inCell, 1);
        // The label is sought one column to the left, so a cell in the table needs a column of at
        // least 1. The place may be empty or hold something other than a label; both end in the
        // failure below.
        QLayoutItem *left = grid->itemAtPosition(c.row, c.column - 1);
        auto *label = left ? qobject_cast<QLabel *>(left->widget()) : nullptr;
        if (!label) {
            ADD_FAILURE() << "no label on the left";
            continue;
        }
        EXPECT_EQ(label->text(), c.label);
        EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    }
    return shared;
}

// The labels with a minimum width of 30 in a grid, as (row, column) pairs.
QSet<QPair<int, int>> wideLabels(QGridLayout *grid)
{
    QSet<QPair<int, int>> cells;
    for (int i = 0; grid && i < grid->count(); ++i) {
        // Spacers and nested layouts have no widget, and the cast then gives null. The width must
        // be exactly 30, so a label with a wider minimum is not listed.
        auto *label = qobject_cast<QLabel *>(grid->itemAt(i)->widget());
        if (label && label->minimumWidth() == 30) {
            int r, c, rs, cs;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            cells.insert({r, c});
        }
    }
    return cells;
}

TEST(OptionsCalibration, BandGridCells)
{
    auto options = makeOptions();
    QGridLayout *grid = expectCells(options->ui.tabCalibration_3, {
        {"dsb160", 0, 1, "160M"}, {"dsb30", 0, 3, "30M"}, {"dsb12", 0, 5, "12M"},
        {"dsb80", 1, 1, "80M"},   {"dsb20", 1, 3, "20M"}, {"dsb10", 1, 5, "10M"},
        {"dsb60", 2, 1, "60M"},   {"dsb17", 2, 3, "17M"}, {"dsb6", 2, 5, "6M"},
        {"dsb40", 3, 1, "40M"},   {"dsb15", 3, 3, "15M"}, {"dsb2", 3, 5, "2M"},
    });
    ASSERT_NE(grid, nullptr);
    const char *const adc[] = {"chbDITH", "chbRand", "chbPga", "chbBps"};
    for (int row = 0; row < 4; ++row) {
        QLayoutItem *item = grid->itemAtPosition(row, 7);
        ASSERT_NE(item, nullptr) << row;
        EXPECT_EQ(item->widget(), options->findChild<QWidget *>(adc[row])) << row;
    }
    // A grid column is at least as wide as the largest minimum in it, so a minimum on the row 0
    // labels holds for the rows below too.
    EXPECT_EQ(wideLabels(grid), (QSet<QPair<int, int>>{{0, 0}, {0, 2}, {0, 4}}));
}

TEST(OptionsAdmin, GridCells)
{
    auto options = makeOptions();
    QWidget *page = options->ui.tabKorvane_3;
    QGridLayout *power = expectCells(page, {
        {"dsbManuf160", 0, 1, "160M"}, {"dsbManuf30", 0, 3, "30M"}, {"dsbManuf12", 0, 5, "12M"}, {"dsbOF0", 0, 7, "OF0"},
        {"dsbManuf80", 1, 1, "80M"},   {"dsbManuf20", 1, 3, "20M"}, {"dsbManuf10", 1, 5, "10M"}, {"dsbOF1", 1, 7, "OF1"},
        {"dsbManuf60", 2, 1, "60M"},   {"dsbManuf17", 2, 3, "17M"}, {"dsbManuf6", 2, 5, "6M"},   {"dsbOF2", 2, 7, "OF2"},
        {"dsbManuf40", 3, 1, "40M"},   {"dsbManuf15", 3, 3, "15M"}, {"dsbManuf2", 3, 5, "2M"},   {"dsbOF3", 3, 7, "OF3"},
    });
    // Row 0 belongs to the headings, so the boxes start in row 1. The gap in column 6 moves the
    // SWR part to labels in columns 7 and 9 and boxes in 8 and 10; the left SWR column has four
    // entries, the right one three.
    QGridLayout *meters = expectCells(page, {
        {"dsbPowerMeter160", 1, 1, "160M"}, {"dsbPowerMeter30", 1, 3, "30M"}, {"dsbPowerMeter12", 1, 5, "12M"},
        {"dsbPowerMeter80", 2, 1, "80M"},   {"dsbPowerMeter20", 2, 3, "20M"}, {"dsbPowerMeter10", 2, 5, "10M"},
        {"dsbPowerMeter60", 3, 1, "60M"},   {"dsbPowerMeter17", 3, 3, "17M"}, {"dsbPowerMeter6", 3, 5, "6M"},
        {"dsbPowerMeter40", 4, 1, "40M"},   {"dsbPowerMeter15", 4, 3, "15M"}, {"dsbPowerMeter2", 4, 5, "2M"},
        {"dsbSwrMeter160M", 1, 8, "160M / 80M / 60M"}, {"dsbSwrMeter12M", 1, 10, "12M / 10M"},
        {"dsbSwrMeter40M", 2, 8, "40M / 30M"},         {"dsbSwrMeter6M", 2, 10, "6M"},
        {"dsbSwrMeter20M", 3, 8, "20M"},               {"dsbSwrMeter2M", 3, 10, "2M"},
        {"dsbSwrMeter17M", 4, 8, "17M / 15M"},
    });
    QGridLayout *preamps = expectCells(page, {
        {"dsbHfPreampM20", 1, 1, "HF Preamp -20dB"}, {"dsbVhfPreampM20", 1, 3, "VHF Preamp -20dB"}, {"dsbVhfPreampLNAM20", 1, 5, "LNA -20dB"},
        {"dsbHfPreampM10", 2, 1, "HF Preamp -10dB"}, {"dsbVhfPreampM10", 2, 3, "VHF Preamp -10dB"}, {"dsbVhfPreampLNAM10", 2, 5, "LNA -10dB"},
        {"dsbHfPreampM0", 3, 1, "HF Preamp 0dB"},    {"dsbVhfPreampM0", 3, 3, "VHF Preamp 0dB"},    {"dsbVhfPreampLNAM0", 3, 5, "LNA 0dB"},
        {"dsbHfPreampP10", 4, 1, "HF Preamp +10dB"}, {"dsbVhfPreampP10", 4, 3, "VHF Preamp +10dB"}, {"dsbVhfPreampLNAP10", 4, 5, "LNA +10dB"},
    });
    ASSERT_NE(power, nullptr);
    ASSERT_NE(meters, nullptr);
    ASSERT_NE(preamps, nullptr);
    // expectCells shows that the boxes of one call share a grid; these two lines show that
    // neighbouring blocks do not.
    EXPECT_NE(power, meters);
    EXPECT_NE(meters, preamps);

    // The meter grid: headings in row 0, the empty 30 px gap at (1, 6); only the first power-meter row
    // and the SWR labels are held at 30 px.
    auto widgetAt = [](QGridLayout *grid, int row, int column) {
        // An empty cell and a cell holding something other than a label both give null, so the
        // ASSERT before each text covers both cases.
        QLayoutItem *item = grid->itemAtPosition(row, column);
        return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    };
    ASSERT_NE(widgetAt(meters, 0, 0), nullptr);
    EXPECT_EQ(widgetAt(meters, 0, 0)->text(), "Power Meter Correction:");
    ASSERT_NE(widgetAt(meters, 0, 7), nullptr);
    EXPECT_EQ(widgetAt(meters, 0, 7)->text(), "SWR Meter Correction:");
    ASSERT_NE(widgetAt(meters, 1, 6), nullptr);
    EXPECT_TRUE(widgetAt(meters, 1, 6)->text().isEmpty());
    // Eleven cells: three power meter labels in row 1, the gap, four SWR labels in column 7 and
    // three in column 9, whose last box stands in row 3.
    EXPECT_EQ(wideLabels(meters), (QSet<QPair<int, int>>{{1, 0}, {1, 2}, {1, 4}, {1, 6}, {1, 7}, {2, 7},
                                                         {3, 7}, {4, 7}, {1, 9}, {2, 9}, {3, 9}}));
}

} // namespace
