/*
 * Builds the six-tab settings page for the panorama display by hand in Qt widgets: main, spectrum,
 * waterfall, grid, filter, background and indicator options. Small local helpers create a widget,
 * give it its object name and preset its range or state, and setupUi stores the results in the
 * members and places them in layouts. Captions are left blank during construction; setupUi then
 * calls retranslateUi, which fills them through the translator. After that it links three combo
 * boxes to their stacked pages, picks the starting indexes and lets Qt connect slots by object
 * name. Nothing here reads or saves settings or reacts to a change beyond switching those pages.
 */
#include "PanoramaOptionsForm.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// In Qt, AlignTrailing has the same value as AlignRight, so the effect is right aligned and
// vertically centred. Captions in the left column use it to sit against their control.
constexpr Qt::Alignment RightAligned = Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter;

// Names the object and hands back the same pointer with its concrete type, so creation, naming and
// assignment to a member fit in one expression. The name is functional: connectSlotsByName at the
// end of setupUi matches slots by it, as do findChild and style sheet selectors.
template<typename T>
T* named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

QLabel* label(QWidget* parent, const char* name, Qt::Alignment alignment = {})
{
    auto* l = named(new QLabel(parent), name);
    // An empty alignment means the caller gave none, and the label then keeps QLabel's own default
    // of left and vertically centred. Passing the empty value on would clear that default.
    if (alignment)
        l->setAlignment(alignment);
    return l;
}

QCheckBox* check(QWidget* parent, const char* name, bool on = false)
{
    auto* c = named(new QCheckBox(parent), name);
    c->setChecked(on);
    return c;
}

// Creates an empty widget of exactly 40 by 25 pixels, since the minimum and maximum are equal and
// no layout can stretch or shrink it. It shows no colour by itself; this code just reserves the
// place.
QWidget* swatchPlace(QWidget* parent, const char* name)
{
    auto* w = named(new QWidget(parent), name);
    w->setMinimumSize(40, 25);
    w->setMaximumSize(40, 25);
    return w;
}

QSlider* slider(QWidget* parent, const char* name, int maximum, int value)
{
    auto* s = named(new QSlider(parent), name);
    s->setOrientation(Qt::Horizontal);
    // The range has to be set before the value. A new QSlider runs from 0 to 99, so setting 100
    // first, as the RX filter sliders need, would be cut to 99 and stay there after the range
    // widened to 255.
    s->setRange(0, maximum);
    // Clicking in the groove or pressing Page Up or Page Down moves by one unit instead of Qt's
    // default of ten.
    s->setPageStep(1);
    s->setValue(value);
    return s;
}

QSpinBox* spin(QWidget* parent, const char* name, int minimum, int maximum, int value)
{
    auto* s = named(new QSpinBox(parent), name);
    // Set ahead of the value because a new QSpinBox accepts 0 to 99 and clamps anything else. The
    // starting value must lie inside the given range, or it is silently moved to the nearest
    // limit.
    s->setRange(minimum, maximum);
    s->setValue(value);
    return s;
}

// Creates the box with the given number of blank entries, which setItems later fills in by
// position. The count must therefore equal the length of the text list in retranslateUi. With zero
// items the box starts empty and has no current index; otherwise adding the first entry makes
// index 0 current.
QComboBox* combo(QWidget* parent, const char* name, int items)
{
    auto* c = named(new QComboBox(parent), name);
    for (int i = 0; i < items; ++i)
        c->addItem(QString());
    return c;
}

// Lets the widget grow sideways from its size hint but keeps its height at the hint, so spare
// vertical space goes to the spacers rather than to the control.
void minimumFixed(QWidget* w)
{
    w->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// Returns a spacer that takes up spare width. A QSpacerItem is not a QObject, so it has neither a
// parent nor an object name; it belongs to the layout it is added to, and it leaks if it is never
// added.
QSpacerItem* hSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// The vertical counterpart of hSpacer: it takes up spare height and so pushes the rows above it to
// the top. Ownership passes to the layout in the same way.
QSpacerItem* vSpacer()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// Looks the text up under the fixed context "PanoramaOptions". Context and source text together
// form the key, so changing either one, even by a space, loses the existing translation and the
// English source text is shown instead.
QString tr(const char* text)
{
    return QCoreApplication::translate("PanoramaOptions", text, nullptr);
}

// Renames existing entries in order and neither adds nor removes any. The current index stays as
// it is, so the captions can be refreshed without losing the user's choice. A text beyond the last
// entry has no item to go to and is ignored.
void setItems(QComboBox* box, std::initializer_list<const char*> texts)
{
    int i = 0;
    for (const char* text : texts)
        box->setItemText(i++, tr(text));
}

} // namespace

// Expects a non-null widget that has no layout yet, and should run once per instance, since a
// second run would overwrite the member pointers and find a layout already in place. Widgets and
// layouts end up owned by the passed widget through Qt's parent tree, so the members dangle once
// that widget is deleted.
void Ui_PanoramaOptions::setupUi(QWidget* PanoramaOptions)
{
    // A name chosen by the caller is kept; the default applies only to an unnamed widget.
    if (PanoramaOptions->objectName().isEmpty())
        PanoramaOptions->setObjectName(QString::fromLatin1("PanoramaOptions"));
    PanoramaOptions->resize(1426, 668);
    // Constructing the layout with the widget as parent also installs it there, so no setLayout
    // call is needed. With zero spacing and margins the tab widget reaches the edges of the page.
    horizontalLayout = named(new QHBoxLayout(PanoramaOptions), "horizontalLayout");
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    tbWgtMainTab = named(new QTabWidget(PanoramaOptions), "tbWgtMainTab");
    tbWgtMainTab->setTabPosition(QTabWidget::North);
    tbWgtMainTab->setTabShape(QTabWidget::Rounded);
    tbWgtMainTab->setElideMode(Qt::ElideLeft);
    // Without scroll buttons the tabs stay in a single visible row. Titles that do not fit are
    // shortened, and ElideLeft puts the dots at the start so that the end of the title stays
    // readable.
    tbWgtMainTab->setUsesScrollButtons(false);
    tbWgtMainTab->setDocumentMode(false);
    tbWgtMainTab->setTabsClosable(false);
    tbWgtMainTab->setMovable(false);

    // Main
    tab_6 = named(new QWidget(), "tab_6");
    gridLayout_22 = named(new QGridLayout(tab_6), "gridLayout_22");
    // This inner grid is created without a parent because addLayout adopts it further down. The
    // controls placed in it are children of tab_6, not of the layout: a layout positions widgets
    // but does not parent them in the object tree.
    gridLayout_20 = named(new QGridLayout(), "gridLayout_20");
    // The :: is required. The class has a member named label, which hides the helper function of
    // the same name inside this method; without the qualifier the compiler would try to call a
    // QLabel pointer.
    label_26 = ::label(tab_6, "label_26", RightAligned);
    gridLayout_20->addWidget(label_26, 0, 0);
    leWindowTitle = named(new QLineEdit(tab_6), "leWindowTitle");
    minimumFixed(leWindowTitle);
    gridLayout_20->addWidget(leWindowTitle, 0, 1);
    label_40 = ::label(tab_6, "label_40", RightAligned);
    gridLayout_20->addWidget(label_40, 1, 0);
    // Created with no entries, and retranslateUi adds none, so both this box and cbLanguage are
    // still empty when setupUi returns.
    cbCountry = combo(tab_6, "cbCountry", 0);
    minimumFixed(cbCountry);
    cbCountry->setMinimumWidth(100);
    gridLayout_20->addWidget(cbCountry, 1, 1);
    label_37 = ::label(tab_6, "label_37", RightAligned);
    gridLayout_20->addWidget(label_37, 2, 0);
    cbLanguage = combo(tab_6, "cbLanguage", 0);
    minimumFixed(cbLanguage);
    cbLanguage->setMinimumWidth(100);
    gridLayout_20->addWidget(cbLanguage, 2, 1);
    horizontalSpacer_main = hSpacer();
    gridLayout_20->addItem(horizontalSpacer_main, 2, 2);
    label_38 = ::label(tab_6, "label_38", RightAligned);
    gridLayout_20->addWidget(label_38, 3, 0);
    cbSkins = combo(tab_6, "cbSkins", 2);
    minimumFixed(cbSkins);
    cbSkins->setMinimumWidth(100);
    gridLayout_20->addWidget(cbSkins, 3, 1);
    chbScreenSaver = check(tab_6, "chbScreenSaver");
    gridLayout_20->addWidget(chbScreenSaver, 4, 1);
    chbStaysOnTop = check(tab_6, "chbStaysOnTop");
    // Row 5 is left without an item. An empty grid row has no height of its own, so this box
    // follows the previous one directly.
    gridLayout_20->addWidget(chbStaysOnTop, 6, 1);
    chbAutoStart = check(tab_6, "chbAutoStart");
    gridLayout_20->addWidget(chbAutoStart, 7, 1);
    chbProfileNameInTitle = check(tab_6, "chbProfileNameInTitle");
    gridLayout_20->addWidget(chbProfileNameInTitle, 8, 1);
    chbDisplay4K = check(tab_6, "chbDisplay4K");
    chbDisplay4K->setEnabled(true);
    gridLayout_20->addWidget(chbDisplay4K, 9, 1);
    chbCompactbandMode = check(tab_6, "chbCompactbandMode");
    chbCompactbandMode->setEnabled(true);
    // Spans columns 1 and 2 so that a long caption can run into the column of the horizontal
    // spacer instead of widening the column of input fields.
    gridLayout_20->addWidget(chbCompactbandMode, 10, 1, 1, 2);
    // An empty widget used as a gap of at least 10 pixels between the window and device options
    // above and the band options below.
    widget_2 = named(new QWidget(tab_6), "widget_2");
    widget_2->setMinimumHeight(10);
    gridLayout_20->addWidget(widget_2, 11, 1);
    label_39 = ::label(tab_6, "label_39", RightAligned);
    gridLayout_20->addWidget(label_39, 12, 0);
    cbAmateurRegion = combo(tab_6, "cbAmateurRegion", 3);
    minimumFixed(cbAmateurRegion);
    gridLayout_20->addWidget(cbAmateurRegion, 12, 1);
    chbEnableCB = check(tab_6, "chbEnableCB");
    gridLayout_20->addWidget(chbEnableCB, 13, 1);
    chbEnable60M = check(tab_6, "chbEnable60M");
    gridLayout_20->addWidget(chbEnable60M, 14, 1);
    verticalSpacer_main = vSpacer();
    // Takes the spare height across the grid, which pins the log switch and the location text in
    // rows 16 and 17 to the bottom of the tab.
    gridLayout_20->addItem(verticalSpacer_main, 15, 0, 1, 4);
    chbLog = check(tab_6, "chbLog");
    gridLayout_20->addWidget(chbLog, 16, 0, 1, 2);
    lbLocation = ::label(tab_6, "lbLocation");
    gridLayout_20->addWidget(lbLocation, 17, 0, 1, 3);
    gridLayout_22->addLayout(gridLayout_20, 0, 0);
    // The page was created without a parent; addTab reparents it into the tab widget, which owns
    // it from then on. The title is blank here because retranslateUi sets it, finding the tab by
    // its page pointer. The other tabs follow the same pattern.
    tbWgtMainTab->addTab(tab_6, QString());

    // Spectrum
    tab = named(new QWidget(), "tab");
    gridLayout_11 = named(new QGridLayout(tab), "gridLayout_11");
    gridLayout = named(new QGridLayout(), "gridLayout");
    label_2 = ::label(tab, "label_2", RightAligned);
    gridLayout->addWidget(label_2, 0, 0);
    cbFftSize = combo(tab, "cbFftSize", 5);
    gridLayout->addWidget(cbFftSize, 0, 1);
    label = ::label(tab, "label", RightAligned);
    gridLayout->addWidget(label, 1, 0);
    cbAveragingType = combo(tab, "cbAveragingType", 3);
    gridLayout->addWidget(cbAveragingType, 1, 1);
    label_3 = ::label(tab, "label_3", RightAligned);
    gridLayout->addWidget(label_3, 2, 0);
    // Starts at 2 within 1 to 30; the lower limit of 1 keeps zero from being entered.
    sbAveragingNum = spin(tab, "sbAveragingNum", 1, 30, 2);
    gridLayout->addWidget(sbAveragingNum, 2, 1);
    label_4 = ::label(tab, "label_4", RightAligned);
    gridLayout->addWidget(label_4, 3, 0);
    sbUpdatePeriod = spin(tab, "sbUpdatePeriod", 10, 50, 20);
    gridLayout->addWidget(sbUpdatePeriod, 3, 1);
    verticalSpacer_fft = vSpacer();
    gridLayout->addItem(verticalSpacer_fft, 4, 0);
    gridLayout_11->addLayout(gridLayout, 0, 0);

    groupBox_4 = named(new QGroupBox(tab), "groupBox_4");
    groupBox_4->setMinimumWidth(160);
    verticalLayout_5 = named(new QVBoxLayout(groupBox_4), "verticalLayout_5");
    // The entry index selects the page of swSpectrRenderMode through the connection made near the
    // end. Pages must be added in the order of the entries: "Lines" is 0 and shows page_7,
    // "Gradient" is 1 and shows page_8.
    cbSpectrRenderMode = combo(groupBox_4, "cbSpectrRenderMode", 2);
    minimumFixed(cbSpectrRenderMode);
    verticalLayout_5->addWidget(cbSpectrRenderMode);
    swSpectrRenderMode = named(new QStackedWidget(groupBox_4), "swSpectrRenderMode");
    page_7 = named(new QWidget(), "page_7");
    gridLayout_10 = named(new QGridLayout(page_7), "gridLayout_10");
    gridLayout_10->setContentsMargins(0, 0, 0, 0);
    label_5 = ::label(page_7, "label_5", RightAligned);
    gridLayout_10->addWidget(label_5, 0, 0);
    wgtSpectrColorLine = swatchPlace(page_7, "wgtSpectrColorLine");
    gridLayout_10->addWidget(wgtSpectrColorLine, 0, 1);
    label_8 = ::label(page_7, "label_8", RightAligned);
    gridLayout_10->addWidget(label_8, 1, 0);
    wgtSpectrColorFill = swatchPlace(page_7, "wgtSpectrColorFill");
    gridLayout_10->addWidget(wgtSpectrColorFill, 1, 1);
    label_7 = ::label(page_7, "label_7", Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    label_7->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    gridLayout_10->addWidget(label_7, 2, 0, 1, 2);
    // Runs over 0 to 255, the span of one 8-bit channel, and starts at 80, a little under a third
    // of the way along.
    slSpectrColorTransparent = slider(page_7, "slSpectrColorTransparent", 255, 80);
    gridLayout_10->addWidget(slSpectrColorTransparent, 3, 0, 1, 2);
    verticalSpacer_lines = vSpacer();
    gridLayout_10->addItem(verticalSpacer_lines, 4, 0);
    swSpectrRenderMode->addWidget(page_7);
    page_8 = named(new QWidget(), "page_8");
    gridLayout_12 = named(new QGridLayout(page_8), "gridLayout_12");
    gridLayout_12->setContentsMargins(0, 0, 0, 0);
    label_16 = ::label(page_8, "label_16", RightAligned);
    gridLayout_12->addWidget(label_16, 0, 0);
    wgtSpectrGradientTop = swatchPlace(page_8, "wgtSpectrGradientTop");
    gridLayout_12->addWidget(wgtSpectrGradientTop, 0, 1);
    label_17 = ::label(page_8, "label_17", RightAligned);
    gridLayout_12->addWidget(label_17, 1, 0);
    wgtSpectrGradientBottom = swatchPlace(page_8, "wgtSpectrGradientBottom");
    gridLayout_12->addWidget(wgtSpectrGradientBottom, 1, 1);
    verticalSpacer_gradient = vSpacer();
    gridLayout_12->addItem(verticalSpacer_gradient, 2, 0);
    swSpectrRenderMode->addWidget(page_8);
    verticalLayout_5->addWidget(swSpectrRenderMode);
    gridLayout_11->addWidget(groupBox_4, 0, 1);

    groupBox_5 = named(new QGroupBox(tab), "groupBox_5");
    verticalLayout_3 = named(new QVBoxLayout(groupBox_5), "verticalLayout_3");
    // Creates a check box in groupBox_5 and appends it to verticalLayout_3, so the order of the
    // calls below is the order on screen from top to bottom. It captures this to reach both
    // members, which have to be assigned before the first call.
    const auto sw = [this](const char* name, bool on = false) {
        auto* c = check(groupBox_5, name, on);
        verticalLayout_3->addWidget(c);
        return c;
    };
    chbRenderBands = sw("chbRenderBands");
    chbSavePanStateInBand = sw("chbSavePanStateInBand");
    chbSavePanZoomInBand = sw("chbSavePanZoomInBand");
    chbZoomCenterVFOA = sw("chbZoomCenterVFOA");
    chbAnimation = sw("chbAnimation");
    chbShowCursorInfo = sw("chbShowCursorInfo");
    chbShowDiffVfoaVfob = sw("chbShowDiffVfoaVfob");
    chbAutoHideCursor = sw("chbAutoHideCursor");
    // One of three switches in this group that start checked, along with chbSplitAutoDisable and
    // chbShowSmOnBS. The rest rely on the default of false.
    chbShowStationsfromMem = sw("chbShowStationsfromMem", true);
    chbShowSpots = sw("chbShowSpots");
    chbSplitAutoDisable = sw("chbSplitAutoDisable", true);
    chbRenderBroadcastBands = sw("chbRenderBroadcastBands");
    chbRenderEiBi = sw("chbRenderEiBi");
    chbHideSide = sw("chbHideSide");
    chbHideDisabledNF = sw("chbHideDisabledNF");
    // A blank strip at least 17 pixels high that sets the last switch apart from the list above
    // it.
    widget = named(new QWidget(groupBox_5), "widget");
    widget->setMinimumHeight(17);
    verticalLayout_3->addWidget(widget);
    chbShowSmOnBS = sw("chbShowSmOnBS", true);
    verticalSpacer_switches = vSpacer();
    verticalLayout_3->addItem(verticalSpacer_switches);
    gridLayout_11->addWidget(groupBox_5, 0, 2);
    horizontalSpacer_spectrum = hSpacer();
    gridLayout_11->addItem(horizontalSpacer_spectrum, 0, 3);
    verticalSpacer_spectrum = vSpacer();
    // Sits in the row below the groups and collects the extra height of the tab, while the
    // horizontal spacer in column 3 keeps the groups to the left.
    gridLayout_11->addItem(verticalSpacer_spectrum, 1, 2);
    tbWgtMainTab->addTab(tab, QString());

    // Waterfall
    tab_2 = named(new QWidget(), "tab_2");
    gridLayout_4 = named(new QGridLayout(tab_2), "gridLayout_4");
    chbStopInTxMode = check(tab_2, "chbStopInTxMode");
    gridLayout_4->addWidget(chbStopInTxMode, 0, 0);
    groupBox = named(new QGroupBox(tab_2), "groupBox");
    groupBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    gridLayout_2 = named(new QGridLayout(groupBox), "gridLayout_2");
    cbWfRenderMode = combo(groupBox, "cbWfRenderMode", 2);
    minimumFixed(cbWfRenderMode);
    gridLayout_2->addWidget(cbWfRenderMode, 0, 0, 1, 2);
    label_6 = ::label(groupBox, "label_6", RightAligned);
    gridLayout_2->addWidget(label_6, 1, 0);
    // Both offsets accept negative values, from -40 to 40, and start at 0.
    sbWfOffsetTop = spin(groupBox, "sbWfOffsetTop", -40, 40, 0);
    gridLayout_2->addWidget(sbWfOffsetTop, 1, 1);
    label_9 = ::label(groupBox, "label_9", RightAligned);
    gridLayout_2->addWidget(label_9, 2, 0);
    sbWfOffsetBottom = spin(groupBox, "sbWfOffsetBottom", -40, 40, 0);
    gridLayout_2->addWidget(sbWfOffsetBottom, 2, 1);
    verticalSpacer_level = vSpacer();
    gridLayout_2->addItem(verticalSpacer_level, 3, 0);
    gridLayout_4->addWidget(groupBox, 1, 0);

    groupBox_2 = named(new QGroupBox(tab_2), "groupBox_2");
    groupBox_2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // The width is held between 150 and 200 pixels, so the group does not stretch with the window
    // or jump widely when pages of different widths are shown.
    groupBox_2->setMinimumWidth(150);
    groupBox_2->setMaximumWidth(200);
    verticalLayout = named(new QVBoxLayout(groupBox_2), "verticalLayout");
    cbWfRDrawMode = combo(groupBox_2, "cbWfRDrawMode", 3);
    minimumFixed(cbWfRDrawMode);
    verticalLayout->addWidget(cbWfRDrawMode);
    swRenderMode = named(new QStackedWidget(groupBox_2), "swRenderMode");
    swRenderMode->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Deliberately has no controls, yet it must remain as page 0. The combo index is used directly
    // as the page index, so without it "Monochrome" at index 1 would open page_3 rather than
    // page_2, and "Custom" at index 2 would find no page.
    page = named(new QWidget(), "page");
    swRenderMode->addWidget(page);
    page_2 = named(new QWidget(), "page_2");
    gridLayout_3 = named(new QGridLayout(page_2), "gridLayout_3");
    label_10 = ::label(page_2, "label_10");
    gridLayout_3->addWidget(label_10, 0, 0);
    wgtWfMonohromeColor = swatchPlace(page_2, "wgtWfMonohromeColor");
    gridLayout_3->addWidget(wgtWfMonohromeColor, 0, 1);
    horizontalSpacer_mono = hSpacer();
    gridLayout_3->addItem(horizontalSpacer_mono, 0, 2);
    verticalSpacer_mono = vSpacer();
    gridLayout_3->addItem(verticalSpacer_mono, 1, 2);
    swRenderMode->addWidget(page_2);
    page_3 = named(new QWidget(), "page_3");
    verticalLayout_4 = named(new QVBoxLayout(page_3), "verticalLayout_4");
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    // Starts with no entries, and retranslateUi does not fill it.
    cbWfCustomColor = combo(page_3, "cbWfCustomColor", 0);
    cbWfCustomColor->setMaximumWidth(90);
    verticalLayout_4->addWidget(cbWfCustomColor);
    wgtWfCustomColor = named(new QWidget(page_3), "wgtWfCustomColor");
    wgtWfCustomColor->setMinimumHeight(40);
    // The layout is installed but left empty here. With no margins or spacing, whatever is added
    // to it can cover the whole 40-pixel-high strip.
    layoutWfCustomColor = named(new QHBoxLayout(wgtWfCustomColor), "layoutWfCustomColor");
    layoutWfCustomColor->setSpacing(0);
    layoutWfCustomColor->setContentsMargins(0, 0, 0, 0);
    verticalLayout_4->addWidget(wgtWfCustomColor);
    verticalSpacer_custom = vSpacer();
    verticalLayout_4->addItem(verticalSpacer_custom);
    swRenderMode->addWidget(page_3);
    verticalLayout->addWidget(swRenderMode);
    // Spans rows 1 to 3 in column 1, alongside the level group in row 1 and the rate group in rows
    // 2 and 3 of column 0.
    gridLayout_4->addWidget(groupBox_2, 1, 1, 3, 1);
    horizontalSpacer_waterfall = hSpacer();
    gridLayout_4->addItem(horizontalSpacer_waterfall, 1, 2);

    groupBox_6 = named(new QGroupBox(tab_2), "groupBox_6");
    groupBox_6->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    gridLayout_17 = named(new QGridLayout(groupBox_6), "gridLayout_17");
    label_35 = ::label(groupBox_6, "label_35", RightAligned);
    gridLayout_17->addWidget(label_35, 0, 0);
    checkBoxchbWfLicker = check(groupBox_6, "checkBoxchbWfLicker");
    gridLayout_17->addWidget(checkBoxchbWfLicker, 0, 1);
    label_29 = ::label(groupBox_6, "label_29");
    gridLayout_17->addWidget(label_29, 1, 0);
    slSpectrWfRate = slider(groupBox_6, "slSpectrWfRate", 50, 0);
    // Puts the minimum on the right. The starting value 0 is therefore at the end captioned "Fast"
    // and 50 is at the end captioned "Slow": a larger value means a slower rate on screen.
    slSpectrWfRate->setInvertedAppearance(true);
    // The keys and the wheel still follow the value, not the picture: Page Up raises the number
    // and so moves the handle left, towards "Slow".
    slSpectrWfRate->setInvertedControls(false);
    gridLayout_17->addWidget(slSpectrWfRate, 2, 0, 1, 2);
    // The two captions lie under the ends of the slider, which spans the same two columns, and are
    // top aligned to stay close to it. Swapping them would contradict the inverted direction set
    // above.
    label_30 = ::label(groupBox_6, "label_30", Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    gridLayout_17->addWidget(label_30, 3, 0);
    label_31 = ::label(groupBox_6, "label_31", Qt::AlignRight | Qt::AlignTrailing | Qt::AlignTop);
    gridLayout_17->addWidget(label_31, 3, 1);
    gridLayout_4->addWidget(groupBox_6, 2, 0, 2, 1);
    verticalSpacer_waterfall = vSpacer();
    gridLayout_4->addItem(verticalSpacer_waterfall, 4, 0);
    tbWgtMainTab->addTab(tab_2, QString());

    // Grid
    tab_3 = named(new QWidget(), "tab_3");
    gridLayout_23 = named(new QGridLayout(tab_3), "gridLayout_23");
    gridLayout_13 = named(new QGridLayout(), "gridLayout_13");
    label_18 = ::label(tab_3, "label_18", RightAligned);
    // Limits the caption to the 25-pixel height of the swatch beside it, so the two stay level.
    label_18->setMaximumHeight(25);
    gridLayout_13->addWidget(label_18, 0, 0);
    wdgGridColor = swatchPlace(tab_3, "wdgGridColor");
    gridLayout_13->addWidget(wdgGridColor, 0, 1);
    horizontalSpacer_gridColor = hSpacer();
    // Covers columns 2 and 3 so that the swatch stays next to its caption, although the slider two
    // rows below stretches over columns 0 to 2.
    gridLayout_13->addItem(horizontalSpacer_gridColor, 0, 2, 1, 2);
    label_19 = ::label(tab_3, "label_19");
    gridLayout_13->addWidget(label_19, 1, 0, 1, 3);
    hsGridTransparent = slider(tab_3, "hsGridTransparent", 255, 35);
    hsGridTransparent->setMinimumWidth(200);
    gridLayout_13->addWidget(hsGridTransparent, 2, 0, 1, 3);
    horizontalSpacer_gridSlider = hSpacer();
    gridLayout_13->addItem(horizontalSpacer_gridSlider, 2, 3);
    gridLayout_23->addLayout(gridLayout_13, 0, 0);
    horizontalSpacer_grid = hSpacer();
    gridLayout_23->addItem(horizontalSpacer_grid, 0, 1);
    verticalSpacer_grid = vSpacer();
    gridLayout_23->addItem(verticalSpacer_grid, 1, 0);
    tbWgtMainTab->addTab(tab_3, QString());

    // Filter
    tab_4 = named(new QWidget(), "tab_4");
    gridLayout_15 = named(new QGridLayout(tab_4), "gridLayout_15");
    chbRenderFilterOnWf = check(tab_4, "chbRenderFilterOnWf");
    // The span of five matches the row of groups below: three filter boxes in columns 0 to 2, the
    // RIT/XIT box in column 3 and a spacer in column 4.
    gridLayout_15->addWidget(chbRenderFilterOnWf, 0, 0, 1, 5);
    chbRenderFilterText = check(tab_4, "chbRenderFilterText", true);
    gridLayout_15->addWidget(chbRenderFilterText, 1, 0, 1, 5);
    chbRenderFilterSmeter = check(tab_4, "chbRenderFilterSmeter", true);
    gridLayout_15->addWidget(chbRenderFilterSmeter, 2, 0);
    // Describes one filter group so that a single loop can build all three. The fields are
    // references to the class's pointer members, so assigning f.box in the loop sets gbRxFilterA
    // and its counterparts directly. The pointers hold nothing useful when the table is made; they
    // are written before they are read.
    struct FilterBox
    {
        QGroupBox*& box;
        QGridLayout*& grid;
        QLabel*& colorLabel;
        QWidget*& color;
        QLabel*& bandLabel;
        QWidget*& band;
        QLabel*& transparencyLabel;
        QSlider*& transparency;
        QSpacerItem*& spacer;
        // Object names in the order of the fields above, from box at 0 to transparency at 7. The
        // loop uses fixed positions, so a reordering has to be made in both places. The spacer has
        // no entry because it cannot carry an object name.
        const char* names[8];
        int defaultTransparency;
    };
    // The order of the rows is the order on screen, left to right. The label numbers follow no
    // common pattern between groups, so match each member with its name string when editing. The
    // last number is the slider's start value: 100 for the two RX filters and 30 for the TX
    // filter.
    FilterBox filters[] = {
        {gbRxFilterA, gridLayout_16, label_28, wgtFilterAColor, label_21, wgtFilterABandColor,
         label_25, hlRxFilterATransparent, verticalSpacer_filterA,
         {"gbRxFilterA", "gridLayout_16", "label_28", "wgtFilterAColor", "label_21",
          "wgtFilterABandColor", "label_25", "hlRxFilterATransparent"},
         100},
        {gbRXFilterB, gridLayout_18, label_22, wgtFilterBColor, label_23, wgtFilterBBandColor,
         label_24, hlRxFilterBTransparent, verticalSpacer_filterB,
         {"gbRXFilterB", "gridLayout_18", "label_22", "wgtFilterBColor", "label_23",
          "wgtFilterBBandColor", "label_24", "hlRxFilterBTransparent"},
         100},
        {gbTxFilterA, gridLayout_19, label_33, wgtFilterATxColor, label_32, wgtFilterATxBandColor,
         label_34, hlTxFilterATransparent, verticalSpacer_filterTx,
         {"gbTxFilterA", "gridLayout_19", "label_33", "wgtFilterATxColor", "label_32",
          "wgtFilterATxBandColor", "label_34", "hlTxFilterATransparent"},
         30},
    };
    int column = 0;
    for (FilterBox& f : filters) {
        // The box has to come first, because the remaining widgets take it as parent and the grid
        // installs itself on it.
        f.box = named(new QGroupBox(tab_4), f.names[0]);
        f.box->setMinimumWidth(180);
        f.grid = named(new QGridLayout(f.box), f.names[1]);
        f.colorLabel = ::label(f.box, f.names[2], RightAligned);
        f.grid->addWidget(f.colorLabel, 0, 0);
        f.color = swatchPlace(f.box, f.names[3]);
        f.grid->addWidget(f.color, 0, 1);
        f.bandLabel = ::label(f.box, f.names[4], RightAligned);
        f.grid->addWidget(f.bandLabel, 1, 0);
        f.band = swatchPlace(f.box, f.names[5]);
        f.grid->addWidget(f.band, 1, 1);
        f.transparencyLabel = ::label(f.box, f.names[6]);
        f.grid->addWidget(f.transparencyLabel, 2, 0, 1, 2);
        f.transparency = slider(f.box, f.names[7], 255, f.defaultTransparency);
        f.grid->addWidget(f.transparency, 3, 0, 1, 2);
        f.spacer = vSpacer();
        f.grid->addItem(f.spacer, 4, 0);
        // The counter places the boxes in columns 0, 1 and 2 and ends at 3, the column fixed below
        // for the RIT/XIT group. A fourth table row would land on that same cell, so the fixed
        // columns and spans would have to move too.
        gridLayout_15->addWidget(f.box, 3, column++);
    }
    gbRitXitZone = named(new QGroupBox(tab_4), "gbRitXitZone");
    gbRitXitZone->setMinimumWidth(180);
    gridLayout_14 = named(new QGridLayout(gbRitXitZone), "gridLayout_14");
    label_20 = ::label(gbRitXitZone, "label_20", RightAligned);
    // Rows 0 to 2 of this grid hold nothing and take no height, so the contents still begin at the
    // top of the group.
    gridLayout_14->addWidget(label_20, 3, 0);
    wgtFilterARitColor = swatchPlace(gbRitXitZone, "wgtFilterARitColor");
    gridLayout_14->addWidget(wgtFilterARitColor, 3, 1);
    label_27 = ::label(gbRitXitZone, "label_27");
    gridLayout_14->addWidget(label_27, 4, 0, 1, 2);
    // Ends at 150, unlike the filter sliders, which go up to 255; it starts at 60.
    hsRitSone = slider(gbRitXitZone, "hsRitSone", 150, 60);
    gridLayout_14->addWidget(hsRitSone, 5, 0, 1, 2);
    verticalSpacer_rit = vSpacer();
    gridLayout_14->addItem(verticalSpacer_rit, 6, 0);
    gridLayout_15->addWidget(gbRitXitZone, 3, 3);
    horizontalSpacer_filter = hSpacer();
    gridLayout_15->addItem(horizontalSpacer_filter, 3, 4);
    verticalSpacer_filter = vSpacer();
    gridLayout_15->addItem(verticalSpacer_filter, 4, 0, 1, 5);
    tbWgtMainTab->addTab(tab_4, QString());

    // Background
    tab_5 = named(new QWidget(), "tab_5");
    gridLayout_5 = named(new QGridLayout(tab_5), "gridLayout_5");
    groupBox_3 = named(new QGroupBox(tab_5), "groupBox_3");
    // The Maximum policy keeps the group from growing taller than its size hint, so extra height
    // goes to the spacer in the row below.
    groupBox_3->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    groupBox_3->setMinimumSize(180, 150);
    gridLayout_9 = named(new QGridLayout(groupBox_3), "gridLayout_9");
    // As with the render modes, the index picks the page: 0 "Solid" shows page_4, 1 "Gradient"
    // shows page_5 and 2 "Image" shows page_6. Keep the addWidget calls for swBackgroundType in
    // that order.
    cbBackgroundType = combo(groupBox_3, "cbBackgroundType", 3);
    minimumFixed(cbBackgroundType);
    gridLayout_9->addWidget(cbBackgroundType, 0, 0);
    swBackgroundType = named(new QStackedWidget(groupBox_3), "swBackgroundType");
    page_4 = named(new QWidget(), "page_4");
    verticalLayout_6 = named(new QVBoxLayout(page_4), "verticalLayout_6");
    verticalLayout_6->setContentsMargins(1, 1, 1, 1);
    gridLayout_6 = named(new QGridLayout(), "gridLayout_6");
    gridLayout_6->setContentsMargins(1, 1, 1, 1);
    label_11 = ::label(page_4, "label_11", RightAligned);
    label_11->setMaximumHeight(25);
    gridLayout_6->addWidget(label_11, 0, 0);
    wgtBackgroundSolidColor = swatchPlace(page_4, "wgtBackgroundSolidColor");
    gridLayout_6->addWidget(wgtBackgroundSolidColor, 0, 1);
    horizontalSpacer_solid = hSpacer();
    gridLayout_6->addItem(horizontalSpacer_solid, 0, 2);
    verticalSpacer_solid = vSpacer();
    gridLayout_6->addItem(verticalSpacer_solid, 1, 1);
    verticalLayout_6->addLayout(gridLayout_6);
    swBackgroundType->addWidget(page_4);
    page_5 = named(new QWidget(), "page_5");
    gridLayout_7 = named(new QGridLayout(page_5), "gridLayout_7");
    gridLayout_7->setContentsMargins(1, 1, 1, 1);
    label_12 = ::label(page_5, "label_12", RightAligned);
    label_12->setMaximumHeight(25);
    gridLayout_7->addWidget(label_12, 0, 0);
    wgtBackgroundGradientTopColor = swatchPlace(page_5, "wgtBackgroundGradientTopColor");
    gridLayout_7->addWidget(wgtBackgroundGradientTopColor, 0, 1);
    label_13 = ::label(page_5, "label_13", RightAligned);
    label_13->setMaximumHeight(25);
    gridLayout_7->addWidget(label_13, 1, 0);
    wgtBackgroundGradientBottomColor = swatchPlace(page_5, "wgtBackgroundGradientBottomColor");
    gridLayout_7->addWidget(wgtBackgroundGradientBottomColor, 1, 1);
    horizontalSpacer_bgGradient = hSpacer();
    gridLayout_7->addItem(horizontalSpacer_bgGradient, 1, 2);
    verticalSpacer_bgGradient = vSpacer();
    gridLayout_7->addItem(verticalSpacer_bgGradient, 2, 2);
    swBackgroundType->addWidget(page_5);
    page_6 = named(new QWidget(), "page_6");
    gridLayout_8 = named(new QGridLayout(page_6), "gridLayout_8");
    gridLayout_8->setContentsMargins(0, 0, 0, 0);
    // The five entries get their texts in retranslateUi; "User" is the last one, at index 4.
    cbBackgroundImage = combo(page_6, "cbBackgroundImage", 5);
    cbBackgroundImage->setMaximumWidth(200);
    gridLayout_8->addWidget(cbBackgroundImage, 0, 0, 1, 2);
    label_14 = ::label(page_6, "label_14");
    gridLayout_8->addWidget(label_14, 1, 0);
    hsBackgroundBrightness = slider(page_6, "hsBackgroundBrightness", 100, 50);
    gridLayout_8->addWidget(hsBackgroundBrightness, 2, 0, 1, 2);
    verticalSpacer_image = vSpacer();
    gridLayout_8->addItem(verticalSpacer_image, 3, 0);
    label_15 = ::label(page_6, "label_15", RightAligned);
    gridLayout_8->addWidget(label_15, 4, 0);
    pbUserImage = named(new QPushButton(page_6), "pbUserImage");
    gridLayout_8->addWidget(pbUserImage, 4, 1);
    swBackgroundType->addWidget(page_6);
    gridLayout_9->addWidget(swBackgroundType, 1, 0);
    gridLayout_5->addWidget(groupBox_3, 0, 0);
    // A plain widget of at least 250 by 150 pixels beside the type group. Nothing is drawn into it
    // or placed on it here.
    wgtImage = named(new QWidget(tab_5), "wgtImage");
    wgtImage->setMinimumSize(250, 150);
    gridLayout_5->addWidget(wgtImage, 0, 1);
    horizontalSpacer_bg1 = hSpacer();
    // Three expanding spacers in columns 2 to 4 share the leftover width, which keeps the group
    // and the image area towards the left.
    gridLayout_5->addItem(horizontalSpacer_bg1, 0, 2);
    horizontalSpacer_bg2 = hSpacer();
    gridLayout_5->addItem(horizontalSpacer_bg2, 0, 3);
    horizontalSpacer_bg3 = hSpacer();
    gridLayout_5->addItem(horizontalSpacer_bg3, 0, 4);
    verticalSpacer_bg = vSpacer();
    gridLayout_5->addItem(verticalSpacer_bg, 1, 0);
    tbWgtMainTab->addTab(tab_5, QString());

    // Indicators
    tabIndicators = named(new QWidget(), "tabIndicators");
    gridLayout_21 = named(new QGridLayout(tabIndicators), "gridLayout_21");
    label_36 = ::label(tabIndicators, "label_36");
    gridLayout_21->addWidget(label_36, 0, 0);
    cbPowerMeterType = combo(tabIndicators, "cbPowerMeterType", 2);
    minimumFixed(cbPowerMeterType);
    // Keeps the box at least 90 pixels wide even though its entries, "Peak" and "RMS", are short.
    cbPowerMeterType->setMinimumWidth(90);
    gridLayout_21->addWidget(cbPowerMeterType, 0, 1);
    horizontalSpacer_indicators = hSpacer();
    gridLayout_21->addItem(horizontalSpacer_indicators, 0, 2);
    chbBothPowerMeters = check(tabIndicators, "chbBothPowerMeters");
    gridLayout_21->addWidget(chbBothPowerMeters, 1, 1, 1, 2);
    verticalSpacer_indicators = vSpacer();
    gridLayout_21->addItem(verticalSpacer_indicators, 2, 0, 1, 3);
    tbWgtMainTab->addTab(tabIndicators, QString());

    horizontalLayout->addWidget(tbWgtMainTab);
    // Has zero width, so it takes no room beside the tab widget; it contributes only a preferred
    // height of 20 pixels and the wish to expand vertically.
    verticalSpacer_page = new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Expanding);
    horizontalLayout->addItem(verticalSpacer_page);

    // Has to run after the last widget is created, since it dereferences the members filled above,
    // and after the addTab calls, since it looks up tabs by page.
    retranslateUi(PanoramaOptions);

    // These three links make the stacks follow their combo boxes, one way only: changing a stack's
    // page does not move the combo. The signatures are strings checked at run time, so a typing
    // error gives a warning and a dead link, not a compile error. Spelling out int also selects
    // that overload where Qt offers several.
    QObject::connect(cbWfRDrawMode, SIGNAL(currentIndexChanged(int)), swRenderMode,
                     SLOT(setCurrentIndex(int)));
    QObject::connect(cbBackgroundType, SIGNAL(currentIndexChanged(int)), swBackgroundType,
                     SLOT(setCurrentIndex(int)));
    QObject::connect(cbSpectrRenderMode, SIGNAL(currentIndexChanged(int)), swSpectrRenderMode,
                     SLOT(setCurrentIndex(int)));

    tbWgtMainTab->setCurrentIndex(0);
    cbSkins->setCurrentIndex(0);
    // Index 2 of 1024, 2048, 4096, 8192, 16384 makes 4096 the starting FFT size.
    cbFftSize->setCurrentIndex(2);
    // The three stacks start on page 0, matching their combo boxes, which have stood at index 0
    // since their first entry was added. To start elsewhere, change the combo: the connection then
    // moves the stack, whereas changing just the stack would leave the two out of step.
    swSpectrRenderMode->setCurrentIndex(0);
    // Index 1 selects "Automatic" as the starting level mode.
    cbWfRenderMode->setCurrentIndex(1);
    swRenderMode->setCurrentIndex(0);
    swBackgroundType->setCurrentIndex(0);

    // Searches the widget's children by object name and connects slots declared on the widget as
    // on_name_signal, for example on_cbFftSize_currentIndexChanged(int). It must stay last: the
    // children have to exist, be named and be attached through addTab. Slots found this way do not
    // see the starting values set above. Renaming an object silently breaks its match.
    QMetaObject::connectSlotsByName(PanoramaOptions);
}

// Sets the visible texts in the current language and may be called again after a language change,
// but not before setupUi. Check states, numbers and combo selections are left alone. Texts that
// other code has put on these widgets in the meantime are overwritten.
void Ui_PanoramaOptions::retranslateUi(QWidget* PanoramaOptions)
{
    PanoramaOptions->setWindowTitle(tr("Form"));
    label_26->setText(tr("Title text: "));
    label_40->setText(tr("Country:"));
    label_37->setText(tr("Language:"));
    label_38->setText(tr("Skins:"));
    // Has as many texts as setupUi created entries. The same must hold for the other setItems
    // calls here: a shorter list leaves old or blank entries, and a longer one loses its tail.
    setItems(cbSkins, {"Dark", "Gray"});
    chbScreenSaver->setText(tr("Lock Screensaver"));
    chbStaysOnTop->setText(tr("Vantrel2 always on top"));
    chbAutoStart->setText(tr("Autostart device"));
    chbProfileNameInTitle->setText(tr("Show current profile in window title"));
    chbDisplay4K->setText(tr("Display 4K"));
    chbCompactbandMode->setText(tr("Compact band/mode panel"));
    label_39->setText(tr("Amateur region:"));
    setItems(cbAmateurRegion, {"Region 1", "Region 2", "Region 3"});
    chbEnableCB->setText(tr("Use 11M band"));
    chbEnable60M->setText(tr("Use 60M band"));
    chbLog->setText(tr("Write log"));
    // The line break inside the text splits the label into two lines and is part of the
    // translation key. A repeated call puts this fixed text back.
    lbLocation->setText(tr("Location: Russia \nITU: Region 1"));
    // Finds the tab by its page instead of a fixed number, so the titles stay right if the tabs
    // are reordered. The blanks around the word pad the tab and belong to the translation key.
    tbWgtMainTab->setTabText(tbWgtMainTab->indexOf(tab_6), tr("  Main  "));

    label_2->setText(tr("FFT size:"));
    // Each entry doubles the one before, so index i stands for 1024 times 2 to the power i; index
    // 3, for example, gives 1024 * 8 = 8192. Inserting a size in the middle would shift the index
    // of those after it and the start index chosen in setupUi.
    setItems(cbFftSize, {"1024", "2048", "4096", "8192", "16384"});
    label->setText(tr("Averaging type:"));
    setItems(cbAveragingType, {"Linear", "Rms", "Exponential"});
    label_3->setText(tr("Averaging num:"));
    label_4->setText(tr("Update period:"));
    // The suffix is display only: the box shows "20 ms" while value() still returns 20.
    sbUpdatePeriod->setSuffix(tr(" ms"));
    groupBox_4->setTitle(tr("Render mode"));
    setItems(cbSpectrRenderMode, {"Lines", "Gradient"});
    label_5->setText(tr("Line color:"));
    label_8->setText(tr("Fill color:"));
    label_7->setText(tr("Fill transparency:"));
    label_16->setText(tr("Color top:"));
    label_17->setText(tr("Color bottom"));
    groupBox_5->setTitle(QString());
    chbRenderBands->setText(tr("Show bands"));
    chbSavePanStateInBand->setText(tr("Save limits for each band"));
    chbSavePanZoomInBand->setText(tr("Save zoom for each band"));
    chbZoomCenterVFOA->setText(tr("Zoom center follows VFOA"));
    chbAnimation->setText(tr("Animation"));
    chbShowCursorInfo->setText(tr("Show cursor info"));
    chbShowDiffVfoaVfob->setText(tr("Show the difference between VFOA and VFOB"));
    chbAutoHideCursor->setText(tr("Auto hide cursor"));
    chbShowStationsfromMem->setText(tr("Show stations from Memory panel"));
    chbShowSpots->setText(tr("Show spots"));
    chbSplitAutoDisable->setText(tr("Automatic split disable"));
    chbRenderBroadcastBands->setText(tr("Show broadcast HF bands"));
    chbRenderEiBi->setText(tr("Show EiBi stations"));
    chbHideSide->setText(tr("Hide spectrum slopes"));
    chbHideDisabledNF->setText(tr("Hide disabled NF"));
    chbShowSmOnBS->setText(tr("Show S-Meter on Band Scope"));
    tbWgtMainTab->setTabText(tbWgtMainTab->indexOf(tab), tr("  Spectrum  "));

    chbStopInTxMode->setText(tr("Stop in TX mode"));
    groupBox->setTitle(tr("Level mode"));
    setItems(cbWfRenderMode, {"Synchronius", "Automatic"});
    label_6->setText(tr("Offset top:"));
    label_9->setText(tr("Offset bottom:"));
    groupBox_2->setTitle(tr("Render mode"));
    setItems(cbWfRDrawMode, {"Rainbow", "Monochrome", "Custom"});
    label_10->setText(tr("Color:"));
    groupBox_6->setTitle(QString());
    label_35->setText(tr("Remove flicker:"));
    // Left blank because label_35 in the column to the left carries the caption.
    checkBoxchbWfLicker->setText(QString());
    label_29->setText(tr("Rate:"));
    label_30->setText(tr("Slow"));
    label_31->setText(tr("Fast"));
    tbWgtMainTab->setTabText(tbWgtMainTab->indexOf(tab_2), tr("  Waterfall  "));

    label_18->setText(tr("Color:"));
    label_19->setText(tr("Transparency:"));
    tbWgtMainTab->setTabText(tbWgtMainTab->indexOf(tab_3), tr("  Grid  "));

    chbRenderFilterOnWf->setText(tr("Show filter on waterfall"));
    chbRenderFilterText->setText(tr("Show filter text"));
    chbRenderFilterSmeter->setText(tr("Show S-Meter"));
    gbRxFilterA->setTitle(tr("RX Filter A"));
    gbRXFilterB->setTitle(tr("RX Filter B"));
    gbTxFilterA->setTitle(tr("TX Filter"));
    // The three filter groups share their captions, so each loop sets one text on the matching
    // label of every group. A label missing from its list would stay blank.
    for (QLabel* l : {label_28, label_22, label_33})
        l->setText(tr("Filter color:"));
    for (QLabel* l : {label_21, label_23, label_32})
        l->setText(tr("Band filter color:"));
    // Also covers label_27, which belongs to the RIT/XIT group and not to the filter table.
    for (QLabel* l : {label_25, label_24, label_34, label_27})
        l->setText(tr("Transparency:"));
    gbRitXitZone->setTitle(tr("Rit/Xit"));
    label_20->setText(tr("RIT/XIT zone color:"));
    tbWgtMainTab->setTabText(tbWgtMainTab->indexOf(tab_4), tr("  Filter  "));

    groupBox_3->setTitle(tr("Background type"));
    setItems(cbBackgroundType, {"Solid", "Gradient", "Image"});
    label_11->setText(tr("Color:"));
    label_12->setText(tr("Color top:"));
    label_13->setText(tr("Color bottom:"));
    setItems(cbBackgroundImage, {"Forest", "Bubbles", "Space", "Water", "User"});
    label_14->setText(tr("Brightness:"));
    label_15->setText(tr("User image:"));
    pbUserImage->setText(tr("Open"));
    tbWgtMainTab->setTabText(tbWgtMainTab->indexOf(tab_5), tr("  Background  "));

    label_36->setText(tr("Power meter:"));
    // "Peak" is index 0 and therefore the starting choice, as setupUi sets no index for this box.
    setItems(cbPowerMeterType, {"Peak", "RMS"});
    chbBothPowerMeters->setText(tr("Display RMS and Peak output power simultaneously"));
    tbWgtMainTab->setTabText(tbWgtMainTab->indexOf(tabIndicators), tr("  Indicators  "));
}
