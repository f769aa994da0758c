// The display page's form: the tree, the state after setupUi, the three page links, and
// retranslation that keeps every selection.
#include "PanoramaOptionsForm.h"

#include <QCoreApplication>
#include <QTabBar>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One expected widget of the form, checked against the built tree by TreeAsTyped. An empty 'text'
// is not the same as nullptr: groupBox_5 has "" and its title is compared and must be empty, while
// nullptr skips the comparison.
struct Cell
{
    const char* name;
    // Compared as a string with the class name from the meta object, so it must be the exact
    // class. A subclass of QLabel with its own Q_OBJECT would not pass as "QLabel".
    const char* type;
    const char* container; // Qt parent of the widget
    const char* layout;    // the layout holding it
    // For a row of -1 the spans are not read; the table fills them with 1, 1.
    int row, column, rowSpan, columnSpan;
    const char* text;      // label, check box, button or group-box text; nullptr: not checked
};

// row -1: a box layout, 'column' is the position in it.
const Cell Cells[] = {
    {"label_26", "QLabel", "tab_6", "gridLayout_20", 0, 0, 1, 1, "Title text: "},
    {"leWindowTitle", "QLineEdit", "tab_6", "gridLayout_20", 0, 1, 1, 1, nullptr},
    {"label_40", "QLabel", "tab_6", "gridLayout_20", 1, 0, 1, 1, "Country:"},
    {"cbCountry", "QComboBox", "tab_6", "gridLayout_20", 1, 1, 1, 1, nullptr},
    {"label_37", "QLabel", "tab_6", "gridLayout_20", 2, 0, 1, 1, "Language:"},
    {"cbLanguage", "QComboBox", "tab_6", "gridLayout_20", 2, 1, 1, 1, nullptr},
    {"label_38", "QLabel", "tab_6", "gridLayout_20", 3, 0, 1, 1, "Skins:"},
    {"cbSkins", "QComboBox", "tab_6", "gridLayout_20", 3, 1, 1, 1, nullptr},
    {"chbScreenSaver", "QCheckBox", "tab_6", "gridLayout_20", 4, 1, 1, 1, "Lock Screensaver"},
    {"chbStaysOnTop", "QCheckBox", "tab_6", "gridLayout_20", 6, 1, 1, 1, "Vantrel2 always on top"},
    {"chbAutoStart", "QCheckBox", "tab_6", "gridLayout_20", 7, 1, 1, 1, "Autostart device"},
    {"chbProfileNameInTitle", "QCheckBox", "tab_6", "gridLayout_20", 8, 1, 1, 1,
     "Show current profile in window title"},
    {"chbDisplay4K", "QCheckBox", "tab_6", "gridLayout_20", 9, 1, 1, 1, "Display 4K"},
    {"chbCompactbandMode", "QCheckBox", "tab_6", "gridLayout_20", 10, 1, 1, 2,
     "Compact band/mode panel"},
    {"widget_2", "QWidget", "tab_6", "gridLayout_20", 11, 1, 1, 1, nullptr},
    {"label_39", "QLabel", "tab_6", "gridLayout_20", 12, 0, 1, 1, "Amateur region:"},
    {"cbAmateurRegion", "QComboBox", "tab_6", "gridLayout_20", 12, 1, 1, 1, nullptr},
    {"chbEnableCB", "QCheckBox", "tab_6", "gridLayout_20", 13, 1, 1, 1, "Use 11M band"},
    {"chbEnable60M", "QCheckBox", "tab_6", "gridLayout_20", 14, 1, 1, 1, "Use 60M band"},
    {"chbLog", "QCheckBox", "tab_6", "gridLayout_20", 16, 0, 1, 2, "Write log"},
    {"lbLocation", "QLabel", "tab_6", "gridLayout_20", 17, 0, 1, 3, "Location: Russia \nITU: Region 1"},

    {"label_2", "QLabel", "tab", "gridLayout", 0, 0, 1, 1, "FFT size:"},
    {"cbFftSize", "QComboBox", "tab", "gridLayout", 0, 1, 1, 1, nullptr},
    {"label", "QLabel", "tab", "gridLayout", 1, 0, 1, 1, "Averaging type:"},
    {"cbAveragingType", "QComboBox", "tab", "gridLayout", 1, 1, 1, 1, nullptr},
    {"label_3", "QLabel", "tab", "gridLayout", 2, 0, 1, 1, "Averaging num:"},
    {"sbAveragingNum", "QSpinBox", "tab", "gridLayout", 2, 1, 1, 1, nullptr},
    {"label_4", "QLabel", "tab", "gridLayout", 3, 0, 1, 1, "Update period:"},
    {"sbUpdatePeriod", "QSpinBox", "tab", "gridLayout", 3, 1, 1, 1, nullptr},
    {"groupBox_4", "QGroupBox", "tab", "gridLayout_11", 0, 1, 1, 1, "Render mode"},
    {"groupBox_5", "QGroupBox", "tab", "gridLayout_11", 0, 2, 1, 1, ""},
    {"cbSpectrRenderMode", "QComboBox", "groupBox_4", "verticalLayout_5", -1, 0, 1, 1, nullptr},
    {"swSpectrRenderMode", "QStackedWidget", "groupBox_4", "verticalLayout_5", -1, 1, 1, 1, nullptr},
    {"label_5", "QLabel", "page_7", "gridLayout_10", 0, 0, 1, 1, "Line color:"},
    {"wgtSpectrColorLine", "QWidget", "page_7", "gridLayout_10", 0, 1, 1, 1, nullptr},
    {"label_8", "QLabel", "page_7", "gridLayout_10", 1, 0, 1, 1, "Fill color:"},
    {"wgtSpectrColorFill", "QWidget", "page_7", "gridLayout_10", 1, 1, 1, 1, nullptr},
    {"label_7", "QLabel", "page_7", "gridLayout_10", 2, 0, 1, 2, "Fill transparency:"},
    {"slSpectrColorTransparent", "QSlider", "page_7", "gridLayout_10", 3, 0, 1, 2, nullptr},
    {"label_16", "QLabel", "page_8", "gridLayout_12", 0, 0, 1, 1, "Color top:"},
    {"wgtSpectrGradientTop", "QWidget", "page_8", "gridLayout_12", 0, 1, 1, 1, nullptr},
    {"label_17", "QLabel", "page_8", "gridLayout_12", 1, 0, 1, 1, "Color bottom"},
    {"wgtSpectrGradientBottom", "QWidget", "page_8", "gridLayout_12", 1, 1, 1, 1, nullptr},
    {"chbRenderBands", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 0, 1, 1, "Show bands"},
    {"chbSavePanStateInBand", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 1, 1, 1,
     "Save limits for each band"},
    {"chbSavePanZoomInBand", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 2, 1, 1,
     "Save zoom for each band"},
    {"chbZoomCenterVFOA", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 3, 1, 1,
     "Zoom center follows VFOA"},
    {"chbAnimation", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 4, 1, 1, "Animation"},
    {"chbShowCursorInfo", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 5, 1, 1,
     "Show cursor info"},
    {"chbShowDiffVfoaVfob", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 6, 1, 1,
     "Show the difference between VFOA and VFOB"},
    {"chbAutoHideCursor", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 7, 1, 1,
     "Auto hide cursor"},
    {"chbShowStationsfromMem", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 8, 1, 1,
     "Show stations from Memory panel"},
    {"chbShowSpots", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 9, 1, 1, "Show spots"},
    {"chbSplitAutoDisable", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 10, 1, 1,
     "Automatic split disable"},
    {"chbRenderBroadcastBands", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 11, 1, 1,
     "Show broadcast HF bands"},
    {"chbRenderEiBi", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 12, 1, 1,
     "Show EiBi stations"},
    {"chbHideSide", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 13, 1, 1,
     "Hide spectrum slopes"},
    {"chbHideDisabledNF", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 14, 1, 1,
     "Hide disabled NF"},
    {"widget", "QWidget", "groupBox_5", "verticalLayout_3", -1, 15, 1, 1, nullptr},
    {"chbShowSmOnBS", "QCheckBox", "groupBox_5", "verticalLayout_3", -1, 16, 1, 1,
     "Show S-Meter on Band Scope"},

    {"chbStopInTxMode", "QCheckBox", "tab_2", "gridLayout_4", 0, 0, 1, 1, "Stop in TX mode"},
    {"groupBox", "QGroupBox", "tab_2", "gridLayout_4", 1, 0, 1, 1, "Level mode"},
    {"groupBox_2", "QGroupBox", "tab_2", "gridLayout_4", 1, 1, 3, 1, "Render mode"},
    {"groupBox_6", "QGroupBox", "tab_2", "gridLayout_4", 2, 0, 2, 1, ""},
    {"cbWfRenderMode", "QComboBox", "groupBox", "gridLayout_2", 0, 0, 1, 2, nullptr},
    {"label_6", "QLabel", "groupBox", "gridLayout_2", 1, 0, 1, 1, "Offset top:"},
    {"sbWfOffsetTop", "QSpinBox", "groupBox", "gridLayout_2", 1, 1, 1, 1, nullptr},
    {"label_9", "QLabel", "groupBox", "gridLayout_2", 2, 0, 1, 1, "Offset bottom:"},
    {"sbWfOffsetBottom", "QSpinBox", "groupBox", "gridLayout_2", 2, 1, 1, 1, nullptr},
    {"cbWfRDrawMode", "QComboBox", "groupBox_2", "verticalLayout", -1, 0, 1, 1, nullptr},
    {"swRenderMode", "QStackedWidget", "groupBox_2", "verticalLayout", -1, 1, 1, 1, nullptr},
    {"label_10", "QLabel", "page_2", "gridLayout_3", 0, 0, 1, 1, "Color:"},
    {"wgtWfMonohromeColor", "QWidget", "page_2", "gridLayout_3", 0, 1, 1, 1, nullptr},
    {"cbWfCustomColor", "QComboBox", "page_3", "verticalLayout_4", -1, 0, 1, 1, nullptr},
    {"wgtWfCustomColor", "QWidget", "page_3", "verticalLayout_4", -1, 1, 1, 1, nullptr},
    {"label_35", "QLabel", "groupBox_6", "gridLayout_17", 0, 0, 1, 1, "Remove flicker:"},
    {"checkBoxchbWfLicker", "QCheckBox", "groupBox_6", "gridLayout_17", 0, 1, 1, 1, ""},
    {"label_29", "QLabel", "groupBox_6", "gridLayout_17", 1, 0, 1, 1, "Rate:"},
    {"slSpectrWfRate", "QSlider", "groupBox_6", "gridLayout_17", 2, 0, 1, 2, nullptr},
    {"label_30", "QLabel", "groupBox_6", "gridLayout_17", 3, 0, 1, 1, "Slow"},
    {"label_31", "QLabel", "groupBox_6", "gridLayout_17", 3, 1, 1, 1, "Fast"},

    {"label_18", "QLabel", "tab_3", "gridLayout_13", 0, 0, 1, 1, "Color:"},
    {"wdgGridColor", "QWidget", "tab_3", "gridLayout_13", 0, 1, 1, 1, nullptr},
    {"label_19", "QLabel", "tab_3", "gridLayout_13", 1, 0, 1, 3, "Transparency:"},
    {"hsGridTransparent", "QSlider", "tab_3", "gridLayout_13", 2, 0, 1, 3, nullptr},

    {"chbRenderFilterOnWf", "QCheckBox", "tab_4", "gridLayout_15", 0, 0, 1, 5,
     "Show filter on waterfall"},
    {"chbRenderFilterText", "QCheckBox", "tab_4", "gridLayout_15", 1, 0, 1, 5, "Show filter text"},
    {"chbRenderFilterSmeter", "QCheckBox", "tab_4", "gridLayout_15", 2, 0, 1, 1, "Show S-Meter"},
    {"gbRxFilterA", "QGroupBox", "tab_4", "gridLayout_15", 3, 0, 1, 1, "RX Filter A"},
    {"gbRXFilterB", "QGroupBox", "tab_4", "gridLayout_15", 3, 1, 1, 1, "RX Filter B"},
    {"gbTxFilterA", "QGroupBox", "tab_4", "gridLayout_15", 3, 2, 1, 1, "TX Filter"},
    {"gbRitXitZone", "QGroupBox", "tab_4", "gridLayout_15", 3, 3, 1, 1, "Rit/Xit"},
    {"label_28", "QLabel", "gbRxFilterA", "gridLayout_16", 0, 0, 1, 1, "Filter color:"},
    {"wgtFilterAColor", "QWidget", "gbRxFilterA", "gridLayout_16", 0, 1, 1, 1, nullptr},
    {"label_21", "QLabel", "gbRxFilterA", "gridLayout_16", 1, 0, 1, 1, "Band filter color:"},
    {"wgtFilterABandColor", "QWidget", "gbRxFilterA", "gridLayout_16", 1, 1, 1, 1, nullptr},
    {"label_25", "QLabel", "gbRxFilterA", "gridLayout_16", 2, 0, 1, 2, "Transparency:"},
    {"hlRxFilterATransparent", "QSlider", "gbRxFilterA", "gridLayout_16", 3, 0, 1, 2, nullptr},
    {"label_22", "QLabel", "gbRXFilterB", "gridLayout_18", 0, 0, 1, 1, "Filter color:"},
    {"wgtFilterBColor", "QWidget", "gbRXFilterB", "gridLayout_18", 0, 1, 1, 1, nullptr},
    {"label_23", "QLabel", "gbRXFilterB", "gridLayout_18", 1, 0, 1, 1, "Band filter color:"},
    {"wgtFilterBBandColor", "QWidget", "gbRXFilterB", "gridLayout_18", 1, 1, 1, 1, nullptr},
    {"label_24", "QLabel", "gbRXFilterB", "gridLayout_18", 2, 0, 1, 2, "Transparency:"},
    {"hlRxFilterBTransparent", "QSlider", "gbRXFilterB", "gridLayout_18", 3, 0, 1, 2, nullptr},
    {"label_33", "QLabel", "gbTxFilterA", "gridLayout_19", 0, 0, 1, 1, "Filter color:"},
    {"wgtFilterATxColor", "QWidget", "gbTxFilterA", "gridLayout_19", 0, 1, 1, 1, nullptr},
    {"label_32", "QLabel", "gbTxFilterA", "gridLayout_19", 1, 0, 1, 1, "Band filter color:"},
    {"wgtFilterATxBandColor", "QWidget", "gbTxFilterA", "gridLayout_19", 1, 1, 1, 1, nullptr},
    {"label_34", "QLabel", "gbTxFilterA", "gridLayout_19", 2, 0, 1, 2, "Transparency:"},
    {"hlTxFilterATransparent", "QSlider", "gbTxFilterA", "gridLayout_19", 3, 0, 1, 2, nullptr},
    {"label_20", "QLabel", "gbRitXitZone", "gridLayout_14", 3, 0, 1, 1, "RIT/XIT zone color:"},
    {"wgtFilterARitColor", "QWidget", "gbRitXitZone", "gridLayout_14", 3, 1, 1, 1, nullptr},
    {"label_27", "QLabel", "gbRitXitZone", "gridLayout_14", 4, 0, 1, 2, "Transparency:"},
    {"hsRitSone", "QSlider", "gbRitXitZone", "gridLayout_14", 5, 0, 1, 2, nullptr},

    {"groupBox_3", "QGroupBox", "tab_5", "gridLayout_5", 0, 0, 1, 1, "Background type"},
    {"wgtImage", "QWidget", "tab_5", "gridLayout_5", 0, 1, 1, 1, nullptr},
    {"cbBackgroundType", "QComboBox", "groupBox_3", "gridLayout_9", 0, 0, 1, 1, nullptr},
    {"swBackgroundType", "QStackedWidget", "groupBox_3", "gridLayout_9", 1, 0, 1, 1, nullptr},
    {"label_11", "QLabel", "page_4", "gridLayout_6", 0, 0, 1, 1, "Color:"},
    {"wgtBackgroundSolidColor", "QWidget", "page_4", "gridLayout_6", 0, 1, 1, 1, nullptr},
    {"label_12", "QLabel", "page_5", "gridLayout_7", 0, 0, 1, 1, "Color top:"},
    {"wgtBackgroundGradientTopColor", "QWidget", "page_5", "gridLayout_7", 0, 1, 1, 1, nullptr},
    {"label_13", "QLabel", "page_5", "gridLayout_7", 1, 0, 1, 1, "Color bottom:"},
    {"wgtBackgroundGradientBottomColor", "QWidget", "page_5", "gridLayout_7", 1, 1, 1, 1, nullptr},
    {"cbBackgroundImage", "QComboBox", "page_6", "gridLayout_8", 0, 0, 1, 2, nullptr},
    {"label_14", "QLabel", "page_6", "gridLayout_8", 1, 0, 1, 1, "Brightness:"},
    {"hsBackgroundBrightness", "QSlider", "page_6", "gridLayout_8", 2, 0, 1, 2, nullptr},
    {"label_15", "QLabel", "page_6", "gridLayout_8", 4, 0, 1, 1, "User image:"},
    {"pbUserImage", "QPushButton", "page_6", "gridLayout_8", 4, 1, 1, 1, "Open"},

    {"label_36", "QLabel", "tabIndicators", "gridLayout_21", 0, 0, 1, 1, "Power meter:"},
    {"cbPowerMeterType", "QComboBox", "tabIndicators", "gridLayout_21", 0, 1, 1, 1, nullptr},
    {"chbBothPowerMeters", "QCheckBox", "tabIndicators", "gridLayout_21", 1, 1, 1, 2,
     "Display RMS and Peak output power simultaneously"},
};

// Expected limits and starting value of a spin box or a slider. The table does not say which of
// the two it is: the test finds out by looking up the name with each type.
struct Range
{
    const char* name;
    int minimum, maximum, value;
};

// The values are those right after setupUi, before any settings are applied. An entry for a new
// control also has to satisfy the step of 1 that the test demands of each entry.
const Range Ranges[] = {
    {"sbAveragingNum", 1, 30, 2},          {"sbUpdatePeriod", 10, 50, 20},
    {"slSpectrColorTransparent", 0, 255, 80}, {"sbWfOffsetTop", -40, 40, 0},
    {"sbWfOffsetBottom", -40, 40, 0},      {"slSpectrWfRate", 0, 50, 0},
    {"hsGridTransparent", 0, 255, 35},     {"hlRxFilterATransparent", 0, 255, 100},
    {"hlRxFilterBTransparent", 0, 255, 100}, {"hlTxFilterATransparent", 0, 255, 30},
    {"hsRitSone", 0, 150, 60},             {"hsBackgroundBrightness", 0, 100, 50},
};

// Expected entries of a combo box, in order, and its current index after setupUi. The boxes the
// form leaves empty have an empty list and index -1, which is what QComboBox reports when nothing
// is selected.
struct Items
{
    const char* name;
    QStringList items;
    int index;
};

// The start indexes matter to the other tests too: cbWfRenderMode starts at 1 and cbFftSize at 2,
// and those tests pick different values so that setting them is a real change.
const Items ComboItems[] = {
    {"cbSkins", {"Dark", "Gray"}, 0},
    {"cbAmateurRegion", {"Region 1", "Region 2", "Region 3"}, 0},
    {"cbFftSize", {"1024", "2048", "4096", "8192", "16384"}, 2},
    {"cbAveragingType", {"Linear", "Rms", "Exponential"}, 0},
    {"cbSpectrRenderMode", {"Lines", "Gradient"}, 0},
    {"cbWfRenderMode", {"Synchronius", "Automatic"}, 1},
    {"cbWfRDrawMode", {"Rainbow", "Monochrome", "Custom"}, 0},
    {"cbBackgroundType", {"Solid", "Gradient", "Image"}, 0},
    {"cbBackgroundImage", {"Forest", "Bubbles", "Space", "Water", "User"}, 0},
    {"cbPowerMeterType", {"Peak", "RMS"}, 0},
    {"cbCountry", {}, -1},
    {"cbLanguage", {}, -1},
    {"cbWfCustomColor", {}, -1},
};

// Fixed, minimum and maximum sizes the form sets (-1: not checked).
struct Sizes
{
    const char* name;
    // Each of the four is checked on its own. For example, groupBox_2 with 150, -1, 200, -1 must
    // have a minimum width of 150 and a maximum width of 200, while its heights are left
    // unchecked.
    int minW, minH, maxW, maxH;
};

const Sizes SizeLimits[] = {
    {"cbCountry", 100, -1, -1, -1},       {"cbLanguage", 100, -1, -1, -1},
    {"cbSkins", 100, -1, -1, -1},         {"widget_2", -1, 10, -1, -1},
    {"widget", -1, 17, -1, -1},           {"groupBox_4", 160, -1, -1, -1},
    {"groupBox_2", 150, -1, 200, -1},     {"cbWfCustomColor", -1, -1, 90, -1},
    {"wgtWfCustomColor", -1, 40, -1, -1}, {"label_18", -1, -1, -1, 25},
    {"hsGridTransparent", 200, -1, -1, -1}, {"gbRxFilterA", 180, -1, -1, -1},
    {"gbRXFilterB", 180, -1, -1, -1},     {"gbTxFilterA", 180, -1, -1, -1},
    {"gbRitXitZone", 180, -1, -1, -1},    {"groupBox_3", 180, 150, -1, -1},
    {"wgtImage", 250, 150, -1, -1},       {"label_11", -1, -1, -1, 25},
    {"label_12", -1, -1, -1, 25},         {"label_13", -1, -1, -1, 25},
    {"cbBackgroundImage", -1, -1, 200, -1}, {"cbPowerMeterType", 90, -1, -1, -1},
};

// The colour fields of the form. They share one fixed size and are empty after setupUi, so they
// are kept as a list of names instead of rows in SizeLimits.
const char* const Swatches[] = {
    "wgtSpectrColorLine", "wgtSpectrColorFill", "wgtSpectrGradientTop", "wgtSpectrGradientBottom",
    "wgtWfMonohromeColor", "wdgGridColor", "wgtFilterAColor", "wgtFilterABandColor",
    "wgtFilterBColor", "wgtFilterBBandColor", "wgtFilterATxColor", "wgtFilterATxBandColor",
    "wgtFilterARitColor", "wgtBackgroundSolidColor", "wgtBackgroundGradientTopColor",
    "wgtBackgroundGradientBottomColor",
};

// Builds the form on a bare QWidget that is never shown. GoogleTest creates a new fixture object
// for each test, so what one test selects or translates cannot leak into the next. As the page is
// a QWidget, a QApplication must exist before a test starts.
class FormTest : public ::testing::Test
{
protected:
    void SetUp() override { ui.setupUi(&page); }

    // Looks a widget up by its object name, at any depth below the page. It returns nullptr when
    // no widget has that name, and also when one has it but is not a T. RangesItemsAndSizes relies
    // on the second case to tell spin boxes from sliders.
    template<typename T = QWidget>
    T* find(const char* name)
    {
        // findChild searches the descendants and not the object it is called on, so the page
        // itself has to be compared first.
        if (page.objectName() == QLatin1String(name))
            return qobject_cast<T*>(&page);
        return page.findChild<T*>(QString::fromLatin1(name));
    }

    // Parent of the form's widgets, which Qt deletes together with it. The pointers in 'ui' are
    // valid as long as this widget lives.
    QWidget page;
    Ui_PanoramaOptions ui;
};

// Goes through Cells and checks for each widget its class, its Qt parent, its place in the layout
// and its text. After that come the parts the table cannot express: tab order, layouts nested in
// layouts, empty cells and the pages of the stacks.
TEST_F(FormTest, TreeAsTyped)
{
    EXPECT_EQ(page.objectName(), "PanoramaOptions");
    EXPECT_EQ(page.size(), QSize(1426, 668));
    EXPECT_EQ(page.windowTitle(), "Form");
    for (const Cell& c : Cells) {
        // Adds the widget's name to the failure messages of this round; without it a failed
        // comparison would not tell which row of the table it belongs to.
        SCOPED_TRACE(c.name);
        QWidget* w = find(c.name);
        // An ASSERT leaves the test at once, which is needed here because the following lines
        // dereference the pointer. The plain comparisons use EXPECT, so that one run reports as
        // many differences as possible.
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->metaObject()->className(), c.type);
        ASSERT_NE(w->parentWidget(), nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), c.container);
        // The layout is looked up by name from the page and not through the widget's parent,
        // because it may be nested: gridLayout_20 lies inside gridLayout_22, so it is not the
        // layout set on the tab.
        QLayout* layout = page.findChild<QLayout*>(QString::fromLatin1(c.layout));
        ASSERT_NE(layout, nullptr);
        // indexOf looks at the direct items of this layout and gives -1 if the widget is not among
        // them. A widget that sits in a nested or a neighbouring layout therefore fails here.
        const int at = layout->indexOf(w);
        ASSERT_GE(at, 0);
        if (c.row >= 0) {
            auto* grid = qobject_cast<QGridLayout*>(layout);
            ASSERT_NE(grid, nullptr);
            int row, column, rowSpan, columnSpan;
            // Translates the item index from indexOf into the grid cell. For chbCompactbandMode
            // this has to give row 10, column 1, row span 1 and column span 2.
            grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
            EXPECT_EQ(QList<int>({row, column, rowSpan, columnSpan}),
                      QList<int>({c.row, c.column, c.rowSpan, c.columnSpan}));
        } else {
            // Position among the box layout's items (spacers count as items too).
            EXPECT_EQ(at, c.column);
        }
        // Leaves out the tool tip check below as well, so tool tips are checked just for the rows
        // that have a text.
        if (!c.text)
            continue;
        // QLabel, QAbstractButton and QGroupBox have no common accessor for their text, so each
        // kind is tried in turn. QCheckBox and QPushButton are both covered by QAbstractButton. A
        // row with a text for another kind of widget needs a new branch here.
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            text = g->title();
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(w->toolTip().isEmpty());
    }

    // Tabs in order with their texts, and the nested layouts where the tables put them.
    const char* const tabs[][2] = {{"tab_6", "  Main  "},     {"tab", "  Spectrum  "},
                                   {"tab_2", "  Waterfall  "}, {"tab_3", "  Grid  "},
                                   {"tab_4", "  Filter  "},    {"tab_5", "  Background  "},
                                   {"tabIndicators", "  Indicators  "}};
    // Has to hold before the loop, since widget(i) gives nullptr for a tab that does not exist and
    // the loop dereferences it.
    ASSERT_EQ(ui.tbWgtMainTab->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(ui.tbWgtMainTab->widget(i)->objectName(), tabs[i][0]);
        // The two spaces on either side belong to the tab's text and are compared too.
        EXPECT_EQ(ui.tbWgtMainTab->tabText(i), tabs[i][1]);
    }
    EXPECT_EQ(ui.tbWgtMainTab->elideMode(), Qt::ElideLeft);
    EXPECT_FALSE(ui.tbWgtMainTab->usesScrollButtons());
    EXPECT_EQ(ui.horizontalLayout->indexOf(ui.tbWgtMainTab), 0);
    // The tab widget at position 0 is followed by one more item.
    EXPECT_EQ(ui.horizontalLayout->count(), 2);
    EXPECT_EQ(ui.horizontalLayout->spacing(), 0);
    // The rows of Cells cover widgets in layouts. These checks cover layouts that are themselves
    // items of another layout, reached through the item's layout().
    EXPECT_EQ(ui.gridLayout_22->itemAtPosition(0, 0)->layout(), ui.gridLayout_20);
    EXPECT_EQ(ui.gridLayout_11->itemAtPosition(0, 0)->layout(), ui.gridLayout);
    EXPECT_EQ(ui.gridLayout_23->itemAtPosition(0, 0)->layout(), ui.gridLayout_13);
    EXPECT_EQ(ui.verticalLayout_6->itemAt(0)->layout(), ui.gridLayout_6);
    // The form provides this layout but puts nothing in it. Its parent shows that it is set on
    // wgtWfCustomColor.
    EXPECT_EQ(ui.layoutWfCustomColor->parentWidget(), ui.wgtWfCustomColor);
    EXPECT_EQ(ui.layoutWfCustomColor->count(), 0);
    EXPECT_EQ(ui.layoutWfCustomColor->spacing(), 0);
    // itemAtPosition gives nullptr for a cell without an item. Row 5 is a gap in the main tab's
    // grid: chbScreenSaver is in row 4 and chbStaysOnTop in row 6.
    EXPECT_EQ(ui.gridLayout_20->itemAtPosition(5, 1), nullptr);
    // The RIT/XIT grid starts lower down: its first widget, label_20, is in row 3.
    EXPECT_EQ(ui.gridLayout_14->itemAtPosition(0, 0), nullptr);

    // Each row holds the name of a stack and then its pages in index order. A nullptr in the last
    // place marks a stack with two pages.
    const char* const pages[][4] = {{"swSpectrRenderMode", "page_7", "page_8", nullptr},
                                    {"swRenderMode", "page", "page_2", "page_3"},
                                    {"swBackgroundType", "page_4", "page_5", "page_6"}};
    for (const auto& p : pages) {
        auto* stack = find<QStackedWidget>(p[0]);
        ASSERT_NE(stack, nullptr);
        const int n = p[3] ? 3 : 2;
        ASSERT_EQ(stack->count(), n) << p[0];
        // Page i is found at p[i + 1], because p[0] is the stack's own name.
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(stack->widget(i)->objectName(), p[i + 1]);
    }
    // The "Rainbow" page has nothing to set. A layout would count as a child as well, so this also
    // shows that the page has none.
    EXPECT_TRUE(ui.page->children().isEmpty());
}

// Checks the numbers and entries setupUi gives to the controls, table by table, followed by a few
// single properties that no table covers.
TEST_F(FormTest, RangesItemsAndSizes)
{
    for (const Range& r : Ranges) {
        SCOPED_TRACE(r.name);
        // The spin box is tried first, and a name that is not a spin box has to be a slider. A
        // misspelt name is found by neither lookup and stops at the ASSERT in the other branch.
        if (auto* s = find<QSpinBox>(r.name)) {
            EXPECT_EQ(QList<int>({s->minimum(), s->maximum(), s->value(), s->singleStep()}),
                      QList<int>({r.minimum, r.maximum, r.value, 1}));
        } else {
            auto* sl = find<QSlider>(r.name);
            ASSERT_NE(sl, nullptr);
            // The fourth number is the page step, where the spin boxes have their single step.
            // QSlider's default is 10, so a slider left at its defaults would fail here.
            EXPECT_EQ(QList<int>({sl->minimum(), sl->maximum(), sl->value(), sl->pageStep()}),
                      QList<int>({r.minimum, r.maximum, r.value, 1}));
            EXPECT_EQ(sl->orientation(), Qt::Horizontal);
        }
    }
    EXPECT_EQ(ui.sbUpdatePeriod->suffix(), " ms");
    // text() is the value together with the suffix, so the starting value 20 and " ms" give "20
    // ms".
    EXPECT_EQ(ui.sbUpdatePeriod->text(), "20 ms");
    // With the appearance inverted and a left-to-right layout, the smallest value is at the right
    // end, above "Fast" (label_31), and the largest at the left, above "Slow" (label_30). The keys
    // and the wheel are not inverted along with it.
    EXPECT_TRUE(ui.slSpectrWfRate->invertedAppearance());
    EXPECT_FALSE(ui.slSpectrWfRate->invertedControls());

    for (const Items& c : ComboItems) {
        SCOPED_TRACE(c.name);
        auto* box = find<QComboBox>(c.name);
        ASSERT_NE(box, nullptr);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        // Comparing the whole list covers the number and the order of the entries. The order
        // matters where the index selects a page, as in cbSpectrRenderMode.
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(box->currentIndex(), c.index);
    }

    for (const Sizes& s : SizeLimits) {
        SCOPED_TRACE(s.name);
        QWidget* w = find(s.name);
        ASSERT_NE(w, nullptr);
        // Replaces the actual size by the wanted one where the latter is -1, so that an unchecked
        // limit compares equal. For cbCountry the left side becomes {100, -1, -1, -1} if its
        // minimum width is 100, whatever the other three limits are.
        const auto pick = [](int want, int have) { return want >= 0 ? have : want; };
        EXPECT_EQ(QList<int>({pick(s.minW, w->minimumWidth()), pick(s.minH, w->minimumHeight()),
                              pick(s.maxW, w->maximumWidth()), pick(s.maxH, w->maximumHeight())}),
                  QList<int>({s.minW, s.minH, s.maxW, s.maxH}));
    }
    for (const char* name : Swatches) {
        QWidget* w = find(name);
        ASSERT_NE(w, nullptr) << name;
        // Equal minimum and maximum sizes make the field fixed at 40 x 25, whatever room its
        // layout has.
        EXPECT_EQ(w->minimumSize(), QSize(40, 25)) << name;
        EXPECT_EQ(w->maximumSize(), QSize(40, 25)) << name;
        EXPECT_TRUE(w->children().isEmpty()) << name;
    }
    EXPECT_EQ(ui.cbCountry->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(ui.cbCountry->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(ui.groupBox_3->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    EXPECT_EQ(ui.swRenderMode->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    // In Qt, AlignLeading is the same value as AlignLeft, and AlignTrailing the same as
    // AlignRight. Naming both changes nothing in the comparison.
    EXPECT_EQ(ui.label_7->alignment(), Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(ui.label_26->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    EXPECT_EQ(ui.label_31->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignTop);
}

// The form must open on the first tab and the first page of each stack, with just the listed boxes
// ticked and nothing hidden or disabled.
TEST_F(FormTest, StateAfterSetup)
{
    EXPECT_EQ(ui.tbWgtMainTab->currentIndex(), 0);
    EXPECT_EQ(ui.swSpectrRenderMode->currentIndex(), 0);
    EXPECT_EQ(ui.swRenderMode->currentIndex(), 0);
    EXPECT_EQ(ui.swBackgroundType->currentIndex(), 0);
    // Works in both directions: a box named here must be checked, and a box missing here must not
    // be.
    const QStringList on = {"chbShowStationsfromMem", "chbSplitAutoDisable", "chbShowSmOnBS",
                            "chbRenderFilterText", "chbRenderFilterSmeter"};
    const QList<QCheckBox*> boxes = page.findChildren<QCheckBox*>();
    // This is the number of QCheckBox rows in Cells: 9 on the main tab, 16 on the spectrum tab, 2
    // on the waterfall tab, 3 on the filter tab and 1 on the indicators tab. A box added to the
    // form changes this number.
    EXPECT_EQ(boxes.size(), 31);
    for (QCheckBox* box : boxes)
        EXPECT_EQ(box->isChecked(), on.contains(box->objectName())) << box->objectName().toStdString();
    // Nothing is hidden but the pages a stacked widget (or the tab widget) does not show.
    for (QWidget* w : page.findChildren<QWidget*>()) {
        // Skips widgets Qt creates for its own use, such as the parts of combo boxes and the tab
        // bar's buttons, whose hidden state is not set by the form.
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_")
            || qobject_cast<QTabBar*>(w->parentWidget()))
            continue;
        // The tab widget keeps its pages in a QStackedWidget of its own, so this one test excepts
        // both kinds of page.
        if (!qobject_cast<QStackedWidget*>(w->parentWidget())) {
            // isHidden and not isVisible, because the page is never shown: isVisible would be
            // false for each widget, while isHidden tells whether the widget itself was hidden.
            EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
        }
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
}

// Selecting an entry has to turn the matching stack to the page with the same index. The test
// changes the boxes from code, which emits the same index change signal as a choice by the user.
TEST_F(FormTest, ThreeComboBoxesDriveTheirPages)
{
    struct Step
    {
        QComboBox* box;
        int index;
        QStackedWidget* stack;
        const char* page;
    };
    // The steps run one after another on the same form. Each picks an index other than the box's
    // current one, because QComboBox signals nothing when the index stays the same. cbWfRDrawMode,
    // for instance, goes 0, 2, 0, 1, so its first page is reached by a real change and not just by
    // being the start state.
    const Step steps[] = {
        {ui.cbSpectrRenderMode, 1, ui.swSpectrRenderMode, "page_8"},
        {ui.cbWfRDrawMode, 2, ui.swRenderMode, "page_3"},
        {ui.cbBackgroundType, 2, ui.swBackgroundType, "page_6"},
        {ui.cbWfRDrawMode, 0, ui.swRenderMode, "page"},
        {ui.cbWfRDrawMode, 1, ui.swRenderMode, "page_2"},
        {ui.cbBackgroundType, 1, ui.swBackgroundType, "page_5"},
        {ui.cbSpectrRenderMode, 0, ui.swSpectrRenderMode, "page_7"},
    };
    for (const Step& s : steps) {
        s.box->setCurrentIndex(s.index);
        EXPECT_EQ(s.stack->currentWidget()->objectName(), s.page);
    }
    // The level mode drives nothing.
    const QList<int> before = {ui.swSpectrRenderMode->currentIndex(), ui.swRenderMode->currentIndex(),
                               ui.swBackgroundType->currentIndex(), ui.tbWgtMainTab->currentIndex()};
    // This box starts at 1 ("Automatic"), so 0 is a real change and would move a stack if one were
    // connected.
    ui.cbWfRenderMode->setCurrentIndex(0);
    EXPECT_EQ(before, QList<int>({ui.swSpectrRenderMode->currentIndex(), ui.swRenderMode->currentIndex(),
                                  ui.swBackgroundType->currentIndex(), ui.tbWgtMainTab->currentIndex()}));
}

// Calls retranslateUi on a form that has been changed, with the German translation installed. The
// texts must change while the selections, values, ticks and pages stay the same.
TEST_F(FormTest, RetranslateKeepsSelectionsAndUsesTheTranslation)
{
    // Each setting from here on differs from the state after setupUi, for example index 4 instead
    // of 2 and later 17 instead of 2. If retranslation put a control back to its start value, the
    // snapshots would differ.
    ui.cbFftSize->setCurrentIndex(4);
    ui.cbAveragingType->setCurrentIndex(2);
    ui.cbBackgroundImage->setCurrentIndex(3);
    // Also turns swRenderMode to its third page, so the snapshot covers a page that was reached
    // through its combo box.
    ui.cbWfRDrawMode->setCurrentIndex(2);
    ui.cbSkins->setCurrentIndex(1);
    ui.sbAveragingNum->setValue(17);
    ui.hsRitSone->setValue(140);
    ui.chbAnimation->setChecked(true);
    ui.chbShowSmOnBS->setChecked(false);
    ui.tbWgtMainTab->setCurrentIndex(5);

    // Describes the state as a list of strings such as "cbFftSize=4/5". findChildren gives the
    // same order both times as long as the tree stays the same, so the two lists can be compared
    // directly.
    auto snapshot = [this] {
        QStringList s;
        // The number of entries is recorded too, so that entries added a second time by
        // retranslation would show even with the index unchanged.
        for (QComboBox* b : page.findChildren<QComboBox*>())
            s << QString("%1=%2/%3").arg(b->objectName()).arg(b->currentIndex()).arg(b->count());
        // text() includes the suffix, so "sbUpdatePeriod=20 ms" has to read the same after
        // translation.
        for (QAbstractSpinBox* b : page.findChildren<QAbstractSpinBox*>())
            s << b->objectName() + "=" + b->text();
        for (QSlider* b : page.findChildren<QSlider*>())
            s << QString("%1=%2").arg(b->objectName()).arg(b->value());
        for (QCheckBox* b : page.findChildren<QCheckBox*>())
            s << QString("%1=%2").arg(b->objectName()).arg(b->isChecked());
        for (QStackedWidget* b : page.findChildren<QStackedWidget*>())
            s << QString("%1=%2").arg(b->objectName()).arg(b->currentIndex());
        s << QString::number(ui.tbWgtMainTab->currentIndex());
        return s;
    };
    // Has to be taken before the translator is installed, as the reference for the last
    // comparison.
    const QStringList before = snapshot();

    QTranslator translator;
    // Without the translation file the texts would stay English and the comparisons below would
    // fail for the wrong reason, so the test stops here.
    ASSERT_TRUE(translator.load(QStringLiteral("panoramaoptions_de"), QStringLiteral(VTROPTIONS_QM_DIR)));
    QCoreApplication::installTranslator(&translator);
    // Installing the translator does not rewrite texts the widgets already hold. This call looks
    // them up again, so it has to come between installing and removing.
    ui.retranslateUi(&page);
    // The application is shared by the tests, so the translator must not stay installed. The
    // German texts remain in the widgets, which keep their own strings, and can still be checked
    // below.
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(ui.tbWgtMainTab->tabText(1), "  Spektrum  ");
    EXPECT_EQ(ui.label_2->text(), "FFT-Größe:");
    // Entry 2 is the one selected above, so it is replaced in place while it is the current entry.
    EXPECT_EQ(ui.cbAveragingType->itemText(2), "Exponentiell");
    EXPECT_EQ(ui.chbLog->text(), "Protokoll schreiben");
    EXPECT_EQ(ui.pbUserImage->text(), "Öffnen");
    // These two have no text after setupUi either, and translation must not give them one.
    EXPECT_TRUE(ui.groupBox_5->title().isEmpty());
    EXPECT_TRUE(ui.checkBoxchbWfLicker->text().isEmpty());
    EXPECT_EQ(snapshot(), before);
}

} // namespace
