/*
 * Checks the Qt form by itself, with no page object, panel or manager behind it. Each test builds
 * a new Form, which registers the resources and lays the controls out on a plain QWidget, then
 * reads values, ranges and grid cells back through the ui pointers. Since no page code runs,
 * whatever reacts here, such as the greying of the port settings, is wired up by setupUi. QWidget
 * needs a running QApplication, so one must exist before a Form is made.
 */
#include "Velkor2Options.h"

#include <QFontInfo>
#include <QGridLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct Form
{
    QWidget widget;
    Ui::Velkor2Options ui;
    Form()
    {
        // Runs before setupUi because the labels take their pictures from resource paths while
        // they are being set up; a QPixmap made from an unregistered path is null and stays null.
        initVelkor2Resources();
        ui.setupUi(&widget);
    }
};

struct Cell
{
    // These defaults match no placed widget, so a widget that is not in the grid fails the row and
    // span checks instead of passing as cell 0, 0.
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
};

// Looks only at the grid's own items: indexOf gives -1 for a widget that sits in a nested layout,
// and the defaults are then returned. Pass the grid that holds the widget directly.
Cell cellOf(QGridLayout* grid, QWidget* w)
{
    Cell c;
    const int index = grid->indexOf(w);
    if (index >= 0)
        grid->getItemPosition(index, &c.row, &c.column, &c.rowSpan, &c.columnSpan);
    return c;
}

} // namespace

TEST(Velkor2Options, FreshFormShowsNoFunctionsAndNothingChecked)
{
    Form f;
    EXPECT_EQ(f.widget.objectName(), "Velkor2Options");
    EXPECT_EQ(f.widget.size(), QSize(1116, 606));
    EXPECT_EQ(f.widget.windowTitle(), "Form");

    // The search goes down through nested group boxes, so a push button added anywhere on the form
    // changes this count.
    const QList<QPushButton*> buttons = f.widget.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 20);
    for (QPushButton* b : buttons) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_EQ(b->text(), "NO");
        EXPECT_FALSE(b->isCheckable());
        // This is the family the form asks for; the one found on the machine is what QFontInfo
        // tells below, so that check depends on the installed fonts.
        EXPECT_EQ(b->font().family(), "Arial");
        EXPECT_EQ(b->font().pointSize(), 7);
    }
    // Arial resolves to its metric twin.
    EXPECT_EQ(QFontInfo(f.ui.pbFunc1->font()).family(), "Arimo");

    for (QCheckBox* c : f.widget.findChildren<QCheckBox*>())
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_EQ(f.ui.cbReceiver->count(), 0);
    EXPECT_EQ(f.ui.cbReceiver->currentIndex(), -1);
    EXPECT_EQ(f.ui.cbPttTransfer->count(), 3);
    EXPECT_EQ(f.ui.cbPttTransfer->currentText(), "No transfer PTT");
    // The order of the items matters, because the page chooses the PTT route by index: 0 keys the
    // transceiver, 1 sends the transfer signal, 2 drives the port.
    EXPECT_EQ(f.ui.cbPttTransfer->itemText(1), "PTT to RPX");
    EXPECT_EQ(f.ui.cbPttTransfer->itemText(2), "PTT to COM port");
    EXPECT_EQ(f.ui.gpPttTransfer->title(), "Transfer PTT to COM");
    EXPECT_EQ(f.ui.chbAdaptive->toolTip(),
        "The tuning step will change depending on the rotating speed");
    EXPECT_EQ(f.ui.dialMain->toolTip(), "Rotate left or right for change VFO frequency");

    // The pictures come from the plug-in's resources.
    EXPECT_FALSE(f.ui.lbMic->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_FALSE(f.ui.lbHeadphone->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(f.ui.lbMic->hasScaledContents());
    EXPECT_EQ(f.ui.lbMic->maximumSize(), QSize(20, 20));
    for (const char* name : {":/Velkor2/mic_enable.png", ":/Velkor2/mic_disable.png",
                             ":/Velkor2/headphone_enable.png", ":/Velkor2/headphone_disable.png"})
        EXPECT_FALSE(QPixmap(name).isNull()) << name;
}

// The link is inverted: ticking the box disables the port name, DTR and RTS, and clearing it gives
// them back.
TEST(Velkor2Options, PortTransferEnableGreysThePortSettings)
{
    Form f;
    QWidget* port[] = {f.ui.cbPortName, f.ui.chbDTR, f.ui.chbRTS};
    for (QWidget* w : port)
        EXPECT_TRUE(w->isEnabled());
    f.ui.chbEnableComPort->setChecked(true);
    for (QWidget* w : port)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    f.ui.chbEnableComPort->setChecked(false);
    for (QWidget* w : port)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(f.ui.cbPortName->maxVisibleItems(), 30);
}

TEST(Velkor2Options, StepsAndParametersStayInTheirRanges)
{
    Form f;
    const struct
    {
        QSpinBox* box;
        int min, max, initial;
    } boxes[] = {
        {f.ui.sbVolumeStep, 1, 10, 1},          {f.ui.sbMicGainStep, 1, 10, 1},
        {f.ui.sbSqlStep, 1, 20, 1},             {f.ui.sbFilterHighStep, 1, 1000, 50},
        {f.ui.sbFilterLowStep, 1, 1000, 50},    {f.ui.sbFilterWidthStep, 1, 1000, 50},
        {f.ui.sbFilterShiftStep, 1, 1000, 50},  {f.ui.sbDriveStep, 1, 5, 1},
        {f.ui.sbRfGainStep, 1, 20, 1},          {f.ui.sbVoxThreshold, -70, -5, -30},
        {f.ui.sbLpf, 1500, 10000, 3000},        {f.ui.sbNoiseGateThreshold, -80, -12, -42},
        {f.ui.sbCompressorThreshold, -80, -6, -20}, {f.ui.sbAgcGain, 0, 80, 12},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box->objectName().toStdString());
        // Must come before the setValue calls, which overwrite the initial value.
        EXPECT_EQ(b.box->value(), b.initial);
        // A spin box clamps a value outside its range. For sbLpf, 10001 reads back as 10000 and
        // 1499 as 1500.
        b.box->setValue(b.max + 1);
        EXPECT_EQ(b.box->value(), b.max);
        b.box->setValue(b.min - 1);
        EXPECT_EQ(b.box->value(), b.min);
    }
    EXPECT_EQ(f.ui.sbLpf->suffix(), " Hz");
    EXPECT_EQ(f.ui.sbAgcGain->prefix(), "Gain ");
    EXPECT_EQ(f.ui.sbCompressorThreshold->prefix(), "Thr. ");
    QDoubleSpinBox* ratio = f.ui.sbCompressorRatio;
    EXPECT_DOUBLE_EQ(ratio->value(), 3.0);
    EXPECT_DOUBLE_EQ(ratio->minimum(), 1.0);
    EXPECT_DOUBLE_EQ(ratio->maximum(), 15.0);
    EXPECT_DOUBLE_EQ(ratio->singleStep(), 0.1);
    EXPECT_EQ(ratio->decimals(), 1);
    // textFromValue leaves out prefix and suffix, so the box itself shows "Ratio 3.0 : 1". The
    // decimal point comes from the widget's locale; one with a decimal comma would give "3,0".
    EXPECT_EQ(ratio->textFromValue(ratio->value()), "3.0");
    EXPECT_EQ(ratio->prefix(), "Ratio ");
    EXPECT_EQ(ratio->suffix(), " : 1");

    QDial* dial = f.ui.dialMain;
    EXPECT_EQ(dial->minimum(), 0);
    EXPECT_EQ(dial->maximum(), 512);
    EXPECT_EQ(dial->pageStep(), 1);
    EXPECT_TRUE(dial->wrapping());
    EXPECT_TRUE(dial->notchesVisible());
    EXPECT_DOUBLE_EQ(dial->notchTarget(), 10.0);
}

TEST(Velkor2Options, PanelPictureAndColumnsArePlacedAsOnThePanel)
{
    Form f;
    QGridLayout* panel = f.ui.gridLayout_2;
    // The dial covers rows 4 and 5 and columns 1 to 3, which leaves columns 0 and 4 of those rows
    // to pbFunc11 to pbFunc14, checked below.
    const Cell dial = cellOf(panel, f.ui.dialMain);
    EXPECT_EQ(dial.row, 4);
    EXPECT_EQ(dial.column, 1);
    EXPECT_EQ(dial.rowSpan, 2);
    EXPECT_EQ(dial.columnSpan, 3);
    const struct
    {
        QWidget* w;
        int row, column;
    } cells[] = {{f.ui.pbDial1, 0, 1}, {f.ui.pbDial3, 0, 3}, {f.ui.pbFunc15, 1, 1},
                 {f.ui.pbFunc17, 1, 3}, {f.ui.pbFunc1, 2, 0}, {f.ui.pbFunc10, 3, 4},
                 {f.ui.pbFunc11, 4, 0}, {f.ui.pbFunc12, 4, 4}, {f.ui.pbFunc13, 5, 0},
                 {f.ui.pbFunc14, 5, 4}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.w->objectName().toStdString());
        const Cell at = cellOf(panel, c.w);
        EXPECT_EQ(at.row, c.row);
        EXPECT_EQ(at.column, c.column);
    }
    EXPECT_EQ(panel->spacing(), 8);
    EXPECT_EQ(f.ui.pbFunc1->minimumSize(), QSize(45, 35));
    EXPECT_EQ(f.ui.pbFunc1->maximumSize(), QSize(45, 35));
    EXPECT_EQ(f.ui.pbFunc15->minimumSize(), QSize(45, 14));
    EXPECT_EQ(f.ui.pbFunc15->maximumSize(), QSize(45, 12));

    const Cell sound = cellOf(f.ui.gridLayout, f.ui.groupBox);
    EXPECT_EQ(sound.row, 10);
    EXPECT_EQ(sound.columnSpan, 5);
    const Cell ratio = cellOf(f.ui.gridLayout, f.ui.sbCompressorRatio);
    EXPECT_EQ(ratio.row, 5);
    EXPECT_EQ(ratio.column, 7);
    const Cell port = cellOf(f.ui.gridLayout_4, f.ui.chbEnableComPort);
    EXPECT_EQ(port.columnSpan, 2);
    EXPECT_EQ(f.ui.gridLayout_4->contentsMargins().top(), 30);
}
