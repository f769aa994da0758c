/*
 * Holds the raw pointers through which the display options page and the dialog around it reach
 * their controls. The members have no initial values here, so setupUi has to run before a pointer
 * is used. From then on vtrOptions works on the controls directly: readSettings fills them from
 * the stored settings and writeSettings takes their state back. The class declares no destructor,
 * so destroying it doesn't free the widgets it points at.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

// The display options page's form, written by hand: every widget, layout and spacer the page
// and its host reach by name. setupUi builds the tree, retranslateUi sets every text.
class Ui_PanoramaOptions
{
public:
    QHBoxLayout* horizontalLayout;
    QTabWidget* tbWgtMainTab;

    // "  Main  "
    QWidget* tab_6;
    QGridLayout* gridLayout_22;
    QGridLayout* gridLayout_20;
    QLabel* label_26;
    // Its text is stored as TitleText and sent out through vtrOptions::titleText, once while the
    // settings are read and again from a timer step.
    QLineEdit* leWindowTitle;
    QLabel* label_40;
    QComboBox* cbCountry;
    QLabel* label_37;
    // vtrOptions fills it with entries that carry the QLocale language code as item data. A
    // language is found and applied by that code, because positions depend on the list the
    // language manager supplies.
    QComboBox* cbLanguage;
    QSpacerItem* horizontalSpacer_main;
    QLabel* label_38;
    // The stored position waits in vtrOptions::styleIndex and is applied to this box by a timer
    // step after the settings are read.
    QComboBox* cbSkins;
    QCheckBox* chbScreenSaver;
    QCheckBox* chbStaysOnTop;
    QCheckBox* chbAutoStart;
    QCheckBox* chbProfileNameInTitle;
    // Toggling it switches the dialog between its two minimum widths.
    QCheckBox* chbDisplay4K;
    QCheckBox* chbCompactbandMode;
    QWidget* widget_2;
    QLabel* label_39;
    // Hidden by vtrOptions::connectBandPlan but still set to the band plan's region, so the
    // entries have to follow the plan's region numbers.
    QComboBox* cbAmateurRegion;
    // Set from the band plan's band11m value, not from the dialog's own settings.
    QCheckBox* chbEnableCB;
    // Set from the band plan's country60m value in the same way.
    QCheckBox* chbEnable60M;
    QSpacerItem* verticalSpacer_main;
    QCheckBox* chbLog;
    QLabel* lbLocation;

    // "  Spectrum  "
    QWidget* tab;
    QGridLayout* gridLayout_11;
    QGridLayout* gridLayout;
    QLabel* label_2;
    QComboBox* cbFftSize;
    QLabel* label;
    QComboBox* cbAveragingType;
    QLabel* label_3;
    // The limits of this box also decide which stored AveragingNum is accepted: a number outside
    // them is replaced by 10.
    QSpinBox* sbAveragingNum;
    QLabel* label_4;
    QSpinBox* sbUpdatePeriod;
    QSpacerItem* verticalSpacer_fft;
    QGroupBox* groupBox_4;
    QVBoxLayout* verticalLayout_5;
    QComboBox* cbSpectrRenderMode;
    QStackedWidget* swSpectrRenderMode;
    QWidget* page_7;
    QGridLayout* gridLayout_10;
    QLabel* label_5;
    QWidget* wgtSpectrColorLine;
    QLabel* label_8;
    QWidget* wgtSpectrColorFill;
    QLabel* label_7;
    QSlider* slSpectrColorTransparent;
    QSpacerItem* verticalSpacer_lines;
    QWidget* page_8;
    QGridLayout* gridLayout_12;
    QLabel* label_16;
    QWidget* wgtSpectrGradientTop;
    QLabel* label_17;
    QWidget* wgtSpectrGradientBottom;
    QSpacerItem* verticalSpacer_gradient;
    QGroupBox* groupBox_5;
    QVBoxLayout* verticalLayout_3;
    QCheckBox* chbRenderBands;
    QCheckBox* chbSavePanStateInBand;
    QCheckBox* chbSavePanZoomInBand;
    QCheckBox* chbZoomCenterVFOA;
    QCheckBox* chbAnimation;
    QCheckBox* chbShowCursorInfo;
    QCheckBox* chbShowDiffVfoaVfob;
    QCheckBox* chbAutoHideCursor;
    QCheckBox* chbShowStationsfromMem;
    QCheckBox* chbShowSpots;
    QCheckBox* chbSplitAutoDisable;
    QCheckBox* chbRenderBroadcastBands;
    QCheckBox* chbRenderEiBi;
    QCheckBox* chbHideSide;
    QCheckBox* chbHideDisabledNF;
    QWidget* widget;
    QCheckBox* chbShowSmOnBS;
    QSpacerItem* verticalSpacer_switches;
    QSpacerItem* horizontalSpacer_spectrum;
    QSpacerItem* verticalSpacer_spectrum;

    // "  Waterfall  "
    QWidget* tab_2;
    QGridLayout* gridLayout_4;
    QCheckBox* chbStopInTxMode;
    QGroupBox* groupBox;
    QGridLayout* gridLayout_2;
    // Stored under WfLevelMode, while WfRenderlMode belongs to cbWfRDrawMode. The names are easy
    // to swap when a key is added or moved.
    QComboBox* cbWfRenderMode;
    QLabel* label_6;
    QSpinBox* sbWfOffsetTop;
    QLabel* label_9;
    QSpinBox* sbWfOffsetBottom;
    QSpacerItem* verticalSpacer_level;
    QGroupBox* groupBox_2;
    QVBoxLayout* verticalLayout;
    QComboBox* cbWfRDrawMode;
    QStackedWidget* swRenderMode;
    QWidget* page;
    QWidget* page_2;
    QGridLayout* gridLayout_3;
    QLabel* label_10;
    QWidget* wgtWfMonohromeColor;
    QSpacerItem* horizontalSpacer_mono;
    QSpacerItem* verticalSpacer_mono;
    QWidget* page_3;
    QVBoxLayout* verticalLayout_4;
    // Its position goes to the ramp editor as the colour mode, so reordering the entries changes
    // what a stored WfCustomColorMode selects.
    QComboBox* cbWfCustomColor;
    QWidget* wgtWfCustomColor;
    QHBoxLayout* layoutWfCustomColor;
    QSpacerItem* verticalSpacer_custom;
    QSpacerItem* horizontalSpacer_waterfall;
    QGroupBox* groupBox_6;
    QGridLayout* gridLayout_17;
    QLabel* label_35;
    QCheckBox* checkBoxchbWfLicker;
    QLabel* label_29;
    // A missing WfRate sets 20, but a stored text or a number outside the slider's range sets 0.
    QSlider* slSpectrWfRate;
    QLabel* label_30;
    QLabel* label_31;
    QSpacerItem* verticalSpacer_waterfall;

    // "  Grid  "
    QWidget* tab_3;
    QGridLayout* gridLayout_23;
    QGridLayout* gridLayout_13;
    QLabel* label_18;
    QWidget* wdgGridColor;
    QSpacerItem* horizontalSpacer_gridColor;
    QLabel* label_19;
    // Stored under GridWidth. Its value also becomes the alpha of the grid colour that is used
    // when no colour is stored.
    QSlider* hsGridTransparent;
    QSpacerItem* horizontalSpacer_gridSlider;
    QSpacerItem* horizontalSpacer_grid;
    QSpacerItem* verticalSpacer_grid;

    // "  Filter  "
    QWidget* tab_4;
    QGridLayout* gridLayout_15;
    QCheckBox* chbRenderFilterOnWf;
    QCheckBox* chbRenderFilterText;
    QCheckBox* chbRenderFilterSmeter;
    QGroupBox* gbRxFilterA;
    QGridLayout* gridLayout_16;
    QLabel* label_28;
    QWidget* wgtFilterAColor;
    QLabel* label_21;
    QWidget* wgtFilterABandColor;
    QLabel* label_25;
    QSlider* hlRxFilterATransparent;
    QSpacerItem* verticalSpacer_filterA;
    QGroupBox* gbRXFilterB;
    QGridLayout* gridLayout_18;
    QLabel* label_22;
    QWidget* wgtFilterBColor;
    QLabel* label_23;
    QWidget* wgtFilterBBandColor;
    QLabel* label_24;
    QSlider* hlRxFilterBTransparent;
    QSpacerItem* verticalSpacer_filterB;
    QGroupBox* gbTxFilterA;
    QGridLayout* gridLayout_19;
    QLabel* label_33;
    QWidget* wgtFilterATxColor;
    QLabel* label_32;
    QWidget* wgtFilterATxBandColor;
    QLabel* label_34;
    // Stored under ColorBandFilterAXitTr, with 0 as the default.
    QSlider* hlTxFilterATransparent;
    QSpacerItem* verticalSpacer_filterTx;
    QGroupBox* gbRitXitZone;
    QGridLayout* gridLayout_14;
    QLabel* label_20;
    QWidget* wgtFilterARitColor;
    QLabel* label_27;
    // Stored under ColorBandFilterARitTr, with 60 as the default.
    QSlider* hsRitSone;
    QSpacerItem* verticalSpacer_rit;
    QSpacerItem* horizontalSpacer_filter;
    QSpacerItem* verticalSpacer_filter;

    // "  Background  "
    QWidget* tab_5;
    QGridLayout* gridLayout_5;
    QGroupBox* groupBox_3;
    QGridLayout* gridLayout_9;
    QComboBox* cbBackgroundType;
    QStackedWidget* swBackgroundType;
    QWidget* page_4;
    QVBoxLayout* verticalLayout_6;
    QGridLayout* gridLayout_6;
    QLabel* label_11;
    QWidget* wgtBackgroundSolidColor;
    QSpacerItem* horizontalSpacer_solid;
    QSpacerItem* verticalSpacer_solid;
    QWidget* page_5;
    QGridLayout* gridLayout_7;
    QLabel* label_12;
    QWidget* wgtBackgroundGradientTopColor;
    QLabel* label_13;
    QWidget* wgtBackgroundGradientBottomColor;
    QSpacerItem* horizontalSpacer_bgGradient;
    QSpacerItem* verticalSpacer_bgGradient;
    QWidget* page_6;
    QGridLayout* gridLayout_8;
    QComboBox* cbBackgroundImage;
    QLabel* label_14;
    QSlider* hsBackgroundBrightness;
    QSpacerItem* verticalSpacer_image;
    QLabel* label_15;
    QPushButton* pbUserImage;
    QWidget* wgtImage;
    QSpacerItem* horizontalSpacer_bg1;
    QSpacerItem* horizontalSpacer_bg2;
    QSpacerItem* horizontalSpacer_bg3;
    QSpacerItem* verticalSpacer_bg;

    // "  Indicators  "
    QWidget* tabIndicators;
    QGridLayout* gridLayout_21;
    QLabel* label_36;
    // Position 0 turns on peakMode in PowerMeterProc and the other positions turn it off, so the
    // order of the entries carries meaning.
    QComboBox* cbPowerMeterType;
    QSpacerItem* horizontalSpacer_indicators;
    QCheckBox* chbBothPowerMeters;
    QSpacerItem* verticalSpacer_indicators;

    QSpacerItem* verticalSpacer_page;

    void setupUi(QWidget* PanoramaOptions);
    // Sets the location label too, so vtrOptions::showLocation has to run after it.
    void retranslateUi(QWidget* PanoramaOptions);
};

namespace Ui {
// The namespace lets the form share its name with the page widget class PanoramaOptions. It adds
// no members, so vtrOptions can hold it through a plain Ui_PanoramaOptions pointer.
class PanoramaOptions : public Ui_PanoramaOptions
{
};
} // namespace Ui
