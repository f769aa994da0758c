/*
 * Builds the options dialog: an icon list that picks a page from a stack, with a row of buttons
 * below. initGui makes the pages and puts the display page in its place, then links the signals
 * once the controls hold their first values. OK and Apply emit applyOpt, and the settings travel
 * through readSettings and writeSettings, which use the display page's controls as their working
 * state. Some restored values are applied by timer steps after readSettings returns. The language
 * manager, the band plan, the power meter and the FFT controller are shared instances that the
 * dialog keeps in step with its controls.
 */
#include "vtrOptions.h"

#include "AmateurRegion.h"
#include "CheckedConnect.h"
#include "ColorRampEdit.h"
#include "ColorWgt.h"
#include "ControlFft.h"
#include "FontManager.h"
#include "ManagerLanguages.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "PowerMeterProc.h"
#include "PromptService.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

namespace {

// One row of the page table. The row's position is the page index used for the stack and for the
// layouts, pages and items lists, so the order of the table must agree with the Page constants.
struct PageEntry
{
    const char* icon;
    // Shown as it stands, except for the Stand page, whose text goes through tr and is therefore
    // marked for translation in the table.
    const char* text;
};

// Icon resource paths are kept exactly as the program's resources name them.
const PageEntry PageTable[vtrOptions::PageCount] = {
    {":/resource/Options/device.png", "Device"},
    {":/resource/Options/sound card.png", "Sound card"},
    {"://resource/Options/vac.png", "VAC"},
    {":/resource/Options/display.png", "Display"},
    {":/resource/Options/CAT.png", "CAT"},
    {":/resource/Options/panel.png", "Panel"},
    {":/resource/Options/futures.png", "Features"},
    {":/resource/Options/Manager.png", "KorvaneSync"},
    {"://resource/Options/Skimmer.png", "CW Skimmer"},
    {"://resource/Options/KeySequence.png", "Shortcuts"},
    {"://resource/Options/IqRecorder.png", "IQ Recorder"},
    {"://resource/Options/Spots.PNG", "Spot settings"},
    {"://resource/Options/network.png", "RPX"},
    {"://resource/Options/Stand.png", QT_TRANSLATE_NOOP("vtrOptions", "Stend")},
};

} // namespace

// The page icons live in this static library: register them before the first use (outside any
// namespace, as the resource macro asks).
static void initOptionsResources()
{
    // The initialiser of a function-local static runs once per process, so a second dialog skips
    // the registration.
    static const bool done = [] {
        Q_INIT_RESOURCE(options);
        return true;
    }();
    (void)done;
}

// The order matters: initGui creates the display page, and the lines after it rely on that page
// and its form. The dialog has no parent, so its creator has to manage its lifetime.
vtrOptions::vtrOptions(vtrCommand* cmd, bool admin)
    : QWidget(nullptr), command(cmd), adminMode(admin)
{
    setObjectName(QStringLiteral("vtrOptions"));
    resize(1000, 550);
    // Publishes the dialog's address as an integer in an application property. Whoever reads it
    // has to convert back through quintptr, and the destructor removes the entry.
    qApp->setProperty(AppProperty, QVariant::fromValue(qulonglong(quintptr(this))));

    // Set before initGui, so the child widgets are made under the fitted font from the outset.
    setFont(FontManager::instance()->fitFontHeight(font()));
    initGui();

    // The dialog takes over the shared FFT controller by becoming its parent. By now initGui has
    // finished, so setOptions hands over a dialog whose page already exists.
    controlFft = ControlFft::instance();
    controlFft->setParent(this);
    controlFft->setOptions(this);

    CHECKED_CONNECT(panoramaOptions->ui->chbDisplay4K, &QCheckBox::toggled, this,
                    [this](bool on) { setMinimumWidth(on ? MinimumWidth4K : MinimumWidth); });
    // toggled is emitted on a change only, so the starting width has to be set directly.
    setMinimumWidth(MinimumWidth);
}

// The property is cleared only while it still holds this dialog's address, so an entry written by
// a later dialog survives.
vtrOptions::~vtrOptions()
{
    // Readers of the property take an absent one as no dialog.
    if (qApp && qApp->property(AppProperty).toULongLong() == qulonglong(quintptr(this)))
        qApp->setProperty(AppProperty, QVariant());
    // Deleted here, while the dialog's members and pages still exist, and not later with the other
    // children. Deleting a child detaches it from its parent, so QObject doesn't delete it a
    // second time.
    delete controlFft;
}

// Creates the controls first, fills them next and connects them last. Filling the language box or
// selecting the first row therefore doesn't reach the dialog's own handlers. Keep new connections
// at the end for the same reason.
void vtrOptions::initGui()
{
    // Has to come before the page loop, which loads its icons from these resources.
    initOptionsResources();
    setWindowTitle(tr("Options"));

    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("Options::ListWidget"));
    listWidget->setLineWidth(1);
    listWidget->setTabKeyNavigation(true);
    listWidget->setDragEnabled(false);
    listWidget->setDragDropOverwriteMode(false);
    listWidget->setAlternatingRowColors(false);
    listWidget->setMovement(QListView::Static);
    listWidget->setFlow(QListView::LeftToRight);
    listWidget->setProperty("isWrapping", true);
    listWidget->setResizeMode(QListView::Adjust);
    listWidget->setSpacing(5);
    // Icon mode changes only those list properties that were not set explicitly. The static
    // movement chosen above therefore holds, and the user can't drag the icons around.
    listWidget->setViewMode(QListView::IconMode);
    listWidget->setUniformItemSizes(false);
    // The rows must stay in table order, because the row number is passed straight to the stack as
    // the page index.
    listWidget->setSortingEnabled(false);

    // Made without a parent. The layout of the Display page adopts it in the loop below, and from
    // then on it is deleted with that page.
    panoramaOptions = new PanoramaOptions(command, nullptr);

    ManagerLanguages* languages = ManagerLanguages::instance();
    const QList<QLocale::Language> codes = languages->languages();
    QComboBox* languageBox = panoramaOptions->ui->cbLanguage;
    // With no languages reported, the form's own entries stay in the box.
    if (!codes.isEmpty())
        languageBox->clear();
    for (QLocale::Language code : codes) {
        QString name = QLocale(code).nativeLanguageName();
        // Some locales have no native name, and an empty string has no first character to raise.
        // For French, "français" becomes "Français", and the entry reads "Français (French)".
        if (!name.isEmpty())
            name[0] = name.at(0).toUpper();
        name += QStringLiteral(" (") + QLocale::languageToString(code) + QStringLiteral(")");
        // The code is stored under Qt::UserRole, where setCurrentLanguage searches and
        // onLanguageChanged reads.
        languageBox->addItem(name, int(code));
    }
    // Runs before the box is connected, so showing the present language doesn't ask the manager to
    // set it again.
    setCurrentLanguage();

    // The pages are made in the stack: a page moved there with its contents would be re-styled
    // whole.
    stackWidget = new QStackedWidget(this);
    stackWidget->setObjectName(QStringLiteral("Options::StackWidget"));
    for (int i = 0; i < PageCount; ++i) {
        auto* page = new QWidget(stackWidget);
        page->setObjectName(QStringLiteral("vtrOptions::pW%1").arg(i));
        auto* layout = new QHBoxLayout(page);
        layout->setObjectName(QStringLiteral("vtrOptions::pL%1").arg(i));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        // Stays null for the Stand page outside admin mode. The list then has one row fewer than
        // the stack has pages, so the page without an entry must come last; otherwise the rows
        // after it would open the wrong pages.
        QListWidgetItem* item = nullptr;
        const QIcon icon(QString::fromLatin1(PageTable[i].icon));
        if (i == PageStand) {
            if (adminMode)
                item = new QListWidgetItem(icon, tr(PageTable[i].text), listWidget);
        } else {
            // Passing the list to the constructor also appends the item as its next row.
            item = new QListWidgetItem(icon, QString::fromLatin1(PageTable[i].text), listWidget);
        }
        if (i == PageDisplay)
            layout->addWidget(panoramaOptions);

        layouts.append(layout);
        pages.append(page);
        // A null item is appended as well, which keeps the three lists indexed by page number.
        // Code that uses items has to check for null.
        items.append(item);
    }

    // Being a child of the stack doesn't give a page an index; addWidget does, in the order of the
    // calls.
    for (QWidget* page : qAsConst(pages))
        stackWidget->addWidget(page);
    // The list isn't connected yet, but the stack already shows page 0, because the first widget
    // added becomes the current one.
    listWidget->setCurrentRow(0);

    buttonDefault = new QPushButton(tr(" Global Default "), this);
    buttonDefault->setObjectName(QStringLiteral("Options::ButtonDefault"));
    buttonCancel = new QPushButton(tr("Cancel"), this);
    buttonCancel->setObjectName(QStringLiteral("Options::ButtonCancel"));
    buttonCancel->setEnabled(false);
    buttonCancel->hide();
    buttonApply = new QPushButton(tr("Apply"), this);
    buttonApply->setObjectName(QStringLiteral("Options::ButtonApply"));
    buttonOk = new QPushButton(tr("OK"), this);
    buttonOk->setObjectName(QStringLiteral("Options::ButtonOk"));

    layoutMain = new QVBoxLayout;
    layoutMain->setObjectName(QStringLiteral("Options::LayoutMain"));
    layoutMain->setSpacing(2);
    layoutMain->setContentsMargins(2, 2, 2, 2);
    layoutButton = new QHBoxLayout;
    layoutButton->setObjectName(QStringLiteral("Options::LayoutButton"));
    layoutButton->setSpacing(5);
    layoutButton->setContentsMargins(5, 5, 5, 5);
    // The stretching spacer takes the spare width and pushes the buttons to the right edge.
    layoutButton->addSpacerItem(
        new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Maximum));
    layoutButton->addWidget(buttonDefault);
    layoutButton->addSpacing(20);
    layoutButton->addWidget(buttonCancel);
    layoutButton->addWidget(buttonApply);
    layoutButton->addWidget(buttonOk);
    layoutMain->addWidget(listWidget);
    layoutMain->addWidget(stackWidget);
    layoutMain->addLayout(layoutButton);
    setLayout(layoutMain);

    Ui_PanoramaOptions* ui = panoramaOptions->ui;
    // Relies on rows and stack indexes counting the same pages in the same order.
    CHECKED_CONNECT(listWidget, SIGNAL(currentRowChanged(int)), stackWidget,
                    SLOT(setCurrentIndex(int)));
    CHECKED_CONNECT(buttonCancel, SIGNAL(clicked()), this, SLOT(hide()));
    // Slots run in the order they were connected, so the dialog is hidden before applyOpt goes
    // out. Apply sends the same signal and leaves the dialog open.
    CHECKED_CONNECT(buttonOk, SIGNAL(clicked()), this, SLOT(hide()));
    CHECKED_CONNECT(buttonOk, SIGNAL(clicked()), this, SIGNAL(applyOpt()));
    CHECKED_CONNECT(buttonApply, SIGNAL(clicked()), this, SIGNAL(applyOpt()));
    CHECKED_CONNECT(buttonDefault, SIGNAL(clicked()), this, SLOT(changedDefault()));
    CHECKED_CONNECT(panoramaOptions, SIGNAL(titleText(QString)), this, SIGNAL(titleText(QString)));
    CHECKED_CONNECT(ui->cbPowerMeterType, SIGNAL(currentIndexChanged(int)), this,
                    SLOT(onPowerMode(int)));
    CHECKED_CONNECT(languages, SIGNAL(retranslate()), this, SLOT(retranslate()));
    CHECKED_CONNECT(ui->cbLanguage, SIGNAL(currentIndexChanged(int)), this,
                    SLOT(onLanguageChanged(int)));
    // The signal name is matched as text at run time, so its spelling has to agree with the
    // declaration in PanoramaOptions.
    CHECKED_CONNECT(panoramaOptions, SIGNAL(disconnectSinghals()), this,
                    SLOT(onDisconnectSignals()));
    CHECKED_CONNECT(panoramaOptions, SIGNAL(connectSignals()), this, SLOT(onConnectSignals()));

    // The box got its position before the connection existed, so the power meter is brought in
    // line by a direct call.
    onPowerMode(ui->cbPowerMeterType->currentIndex());
}

void vtrOptions::setManager(DeviceManagerAbstract* deviceManager)
{
    manager = deviceManager;
    panoramaOptions->setManager(deviceManager);
}

// Runs on the language manager's signal. The dialog has no form of its own, so its title and
// buttons are set here one by one, while the page renews its own texts.
void vtrOptions::retranslate()
{
    setWindowTitle(tr("Options"));
    buttonDefault->setText(tr("Default"));
    buttonCancel->setText(tr("Cancel"));
    buttonApply->setText(tr("Apply"));
    buttonOk->setText(tr("OK"));
    panoramaOptions->retranslate();
    // The page's form puts its sample text back into the location label.
    showLocation();
}

void vtrOptions::onLanguageChanged(int index)
{
    // Position -1, which a cleared box reports, and entries without item data both give an invalid
    // value, and the language then stays as it is.
    const QVariant code = panoramaOptions->ui->cbLanguage->itemData(index, Qt::UserRole);
    if (!code.isValid())
        return;
    ManagerLanguages::instance()->setLanguage(code.toInt());
}

// Selects by language code, not by position. If the current language isn't in the box, the
// selection is left alone. Once the box is connected, a change made here also runs
// onLanguageChanged.
void vtrOptions::setCurrentLanguage()
{
    QComboBox* box = panoramaOptions->ui->cbLanguage;
    const int index = box->findData(int(ManagerLanguages::instance()->currentLanguage()));
    if (index >= 0)
        box->setCurrentIndex(index);
}

// Timer step started by readSettings. It applies the skin position that was checked and kept
// there.
void vtrOptions::updateStyle()
{
    panoramaOptions->ui->cbSkins->setCurrentIndex(styleIndex);
}

// Timer step started by readSettings. It takes the text from the edit at the moment it runs, so a
// title changed in between is the one sent.
void vtrOptions::updateTitleText()
{
    emit titleText(panoramaOptions->ui->leWindowTitle->text());
}

// Only asks and announces: restoring the defaults is left to the receiver of defaultOptions. No is
// passed as the default button, and an answer other than Yes changes nothing.
void vtrOptions::changedDefault()
{
    const QMessageBox::StandardButton answer = vtr::prompts().warning(
        nullptr, tr("Vantrel2"), tr("Do you really want to set ALL the settings by default?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        emit defaultOptions();
}

// Position 0 means peak mode. Position 1, the default in readSettings, turns it off, and so does
// -1 for an empty selection.
void vtrOptions::onPowerMode(int index)
{
    PowerMeterProc::instance()->peakMode = index == 0;
}

// Detaches three boxes so that the page can change them without running their handlers.
// Disconnecting a link that doesn't exist merely returns false, so repeated calls do no harm. The
// signal and slot texts must match those used when connecting.
void vtrOptions::onDisconnectSignals()
{
    Ui_PanoramaOptions* ui = panoramaOptions->ui;
    disconnect(ui->cbAmateurRegion, SIGNAL(currentIndexChanged(int)), panoramaOptions,
               SLOT(changedAmateurRegion(int)));
    disconnect(ui->cbPowerMeterType, SIGNAL(currentIndexChanged(int)), this, SLOT(onPowerMode(int)));
    disconnect(ui->cbLanguage, SIGNAL(currentIndexChanged(int)), this,
               SLOT(onLanguageChanged(int)));
}

void vtrOptions::onConnectSignals()
{
    // Each link exists once, however often the page asks.
    onDisconnectSignals();
    // Covers the same three links as onDisconnectSignals; a link added to one method belongs in
    // the other too. The two band check boxes are not part of this set and are handled by
    // connectBandPlan.
    Ui_PanoramaOptions* ui = panoramaOptions->ui;
    CHECKED_CONNECT(ui->cbAmateurRegion, SIGNAL(currentIndexChanged(int)), panoramaOptions,
                    SLOT(changedAmateurRegion(int)));
    CHECKED_CONNECT(ui->cbPowerMeterType, SIGNAL(currentIndexChanged(int)), this,
                    SLOT(onPowerMode(int)));
    CHECKED_CONNECT(ui->cbLanguage, SIGNAL(currentIndexChanged(int)), this,
                    SLOT(onLanguageChanged(int)));
}

// Timer step started by readSettings when Display4K is stored as true. Checking the box emits
// toggled, and the handler from the constructor then raises the minimum width.
void vtrOptions::onEnable4K()
{
    panoramaOptions->ui->chbDisplay4K->setChecked(true);
}

namespace {

// Reading and writing share these names, which nest: the waterfall rate ends up under
// Options/Panorama/WfRate.
const QString GroupOptions = QStringLiteral("Options");
const QString GroupPanorama = QStringLiteral("Panorama");

bool readBool(QSettings* settings, const char* key, bool fallback)
{
    // A missing key gives the fallback. For stored text, QVariant takes an empty string, "0" and
    // "false" as false and other text as true.
    return settings->value(QLatin1String(key), fallback).toBool();
}

void readBox(QSettings* settings, const char* key, bool fallback, QCheckBox* box)
{
    box->setChecked(readBool(settings, key, fallback));
}

// A list position: the default stands in for a missing key, a text, a negative value or one past
// the list's end.
int positionOf(QSettings* settings, const char* key, int fallback, const QComboBox* box)
{
    bool ok = false;
    const int value = settings->value(QLatin1String(key), fallback).toInt(&ok);
    // The count is taken from the box itself, so a box must have its entries before readSettings
    // runs. With three entries, 2 is accepted, while 3 and -1 give the fallback. The fallback is
    // returned without a check.
    return ok && value >= 0 && value < box->count() ? value : fallback;
}

void readPosition(QSettings* settings, const char* key, int fallback, QComboBox* box)
{
    box->setCurrentIndex(positionOf(settings, key, fallback, box));
}

// A number within the control's range; 'fallback' replaces a text or a value outside it.
template<typename Control>
int numberOf(QSettings* settings, const char* key, int byDefault, int fallback,
             const Control* control)
{
    // Read without a default, so that a missing key can be told from an unusable value. WfRate
    // shows the difference: a missing key gives 20, a bad value 0.
    const QVariant stored = settings->value(QLatin1String(key));
    if (!stored.isValid())
        return byDefault;
    bool ok = false;
    const int value = stored.toInt(&ok);
    // Both limits are included, and they come from the control, so changing a control's range in
    // the form also changes which stored values are accepted.
    return ok && value >= control->minimum() && value <= control->maximum() ? value : fallback;
}

template<typename Control>
void readValue(QSettings* settings, const char* key, int byDefault, int fallback, Control* control)
{
    // setValue alone would pull an outside number to the nearest limit; numberOf replaces it with
    // the fallback first.
    control->setValue(numberOf(settings, key, byDefault, fallback, control));
}

QColor readColor(QSettings* settings, const char* key, const QColor& fallback)
{
    // A missing or unconvertible value yields an invalid QColor, which is the test for using the
    // fallback.
    const QColor color = settings->value(QLatin1String(key)).value<QColor>();
    return color.isValid() ? color : fallback;
}

void readSwatch(QSettings* settings, const char* key, const QColor& fallback, ColorWgt* swatch)
{
    swatch->setColor(readColor(settings, key, fallback));
}

void write(QSettings* settings, const char* key, const QVariant& value)
{
    settings->setValue(QLatin1String(key), value);
}

} // namespace

// Stores what the controls show at the moment of the call. The key texts, with their odd
// spellings, have to equal those in readSettings, or a value comes back as its default.
void vtrOptions::writeSettings(QSettings* settings)
{
    Ui_PanoramaOptions* ui = panoramaOptions->ui;
    PanoramaOptions* page = panoramaOptions;
    settings->beginGroup(GroupOptions);
    settings->beginGroup(GroupPanorama);
    // Called inside both groups, so the keys the controller writes land below Options/Panorama.
    // readSettings calls it at the same depth.
    controlFft->writeSettings(settings);

    write(settings, "ShowStationsFromMem", ui->chbShowStationsfromMem->isChecked());
    write(settings, "Display4K", ui->chbDisplay4K->isChecked());
    write(settings, "AveragingType", ui->cbAveragingType->currentIndex());
    write(settings, "PowerMeterType", ui->cbPowerMeterType->currentIndex());
    write(settings, "AveragingNum", ui->sbAveragingNum->value());
    write(settings, "UpdatePeriod", ui->sbUpdatePeriod->value());
    write(settings, "LineColor", page->getSpectrLineColor());
    write(settings, "FillColor", page->getSpectrFillColor());
    write(settings, "SpectrType", ui->cbSpectrRenderMode->currentIndex());
    write(settings, "SpectrColorTop", page->colorGradientTop->color());
    write(settings, "SpectrColorBottom", page->colorGradientBottom->color());
    write(settings, "FillTransparent", ui->slSpectrColorTransparent->value());
    write(settings, "WfStopInTx", ui->chbStopInTxMode->isChecked());
    write(settings, "RenderFilterOnWF", ui->chbRenderFilterOnWf->isChecked());
    write(settings, "RenderFilterText", ui->chbRenderFilterText->isChecked());
    write(settings, "ShowSmOnBS", ui->chbShowSmOnBS->isChecked());
    write(settings, "ShowCurrentProfile", ui->chbProfileNameInTitle->isChecked());
    // WfLevelMode takes cbWfRenderMode, and WfRenderlMode below takes cbWfRDrawMode. The pairing
    // has to stay the same in readSettings.
    write(settings, "WfLevelMode", ui->cbWfRenderMode->currentIndex());
    write(settings, "WfTopOffset", ui->sbWfOffsetTop->value());
    write(settings, "WfBottomOffset", ui->sbWfOffsetBottom->value());
    write(settings, "WfRenderlMode", ui->cbWfRDrawMode->currentIndex());
    write(settings, "WfMonohromeColor", page->colorWfMonohrome->color());
    write(settings, "WfCustomColorMode", ui->cbWfCustomColor->currentIndex());
    write(settings, "WfRate", ui->slSpectrWfRate->value());
    write(settings, "WfRemoveFlicker", ui->checkBoxchbWfLicker->isChecked());
    write(settings, "ZooonPosVfoA", ui->chbZoomCenterVFOA->isChecked());
    write(settings, "ShowDiffAB", ui->chbShowDiffVfoaVfob->isChecked());
    write(settings, "CompactBandMode", ui->chbCompactbandMode->isChecked());
    // The ramp editor stores its own values within the current group, so its keys must not collide
    // with the ones written here.
    page->rampEditor->writeSettings(settings);
    write(settings, "Background", ui->cbBackgroundType->currentIndex());
    write(settings, "BackgroundSolid", page->colorBackgroundSolid->color());
    write(settings, "BackgroundGradientTop", page->colorBackgroundGradientTop->color());
    write(settings, "BackgroundGradientBottom", page->colorBackgroundGradientBottom->color());
    write(settings, "BackgroundBrightness", ui->hsBackgroundBrightness->value());
    write(settings, "BackgroundUserImagePath", page->userImagePath());
    write(settings, "BackgroundUserImageId", ui->cbBackgroundImage->currentIndex());
    write(settings, "RenderBroadcastBands", ui->chbRenderBroadcastBands->isChecked());
    write(settings, "RenderBands", ui->chbRenderBands->isChecked());
    write(settings, "SavePanStateInBand", ui->chbSavePanStateInBand->isChecked());
    write(settings, "SavePanZoomInBand", ui->chbSavePanZoomInBand->isChecked());
    write(settings, "Animations", ui->chbAnimation->isChecked());
    write(settings, "AutoHideCursor", ui->chbAutoHideCursor->isChecked());
    write(settings, "RenderSmeter", ui->chbRenderFilterSmeter->isChecked());
    write(settings, "ShowCursorInfo", ui->chbShowCursorInfo->isChecked());
    write(settings, "AutostartDevice", ui->chbAutoStart->isChecked());
    write(settings, "ShowSpots", ui->chbShowSpots->isChecked());
    write(settings, "AutoSplitDisable", ui->chbSplitAutoDisable->isChecked());
    write(settings, "BothPowerMeters", ui->chbBothPowerMeters->isChecked());
    write(settings, "HideSpectrumSlopes", ui->chbHideSide->isChecked());
    write(settings, "ColorFilterA", page->colorFilterA->color());
    write(settings, "ColorBandFilterA", page->colorFilterABand->color());
    write(settings, "ColorFilterARit", page->colorFilterARit->color());
    write(settings, "ColorFilterTx", page->colorFilterATx->color());
    write(settings, "ColorBandFilterTx", page->colorFilterATxBand->color());
    write(settings, "ColorFilterB", page->colorFilterB->color());
    write(settings, "ColorBandFilterB", page->colorFilterBBand->color());
    write(settings, "ColorBandFilterATr", ui->hlRxFilterATransparent->value());
    write(settings, "ColorBandFilterBTr", ui->hlRxFilterBTransparent->value());
    // The keys of these two sliders differ from the control names: hsRitSone goes with ARitTr and
    // hlTxFilterATransparent with AXitTr.
    write(settings, "ColorBandFilterARitTr", ui->hsRitSone->value());
    write(settings, "ColorBandFilterAXitTr", ui->hlTxFilterATransparent->value());
    // Despite its key this is the position of the grid transparency slider.
    write(settings, "GridWidth", ui->hsGridTransparent->value());
    write(settings, "GridColor", page->colorGrid->color());
    write(settings, "TitleText", ui->leWindowTitle->text());
    write(settings, "Language", ui->cbLanguage->currentIndex());
    write(settings, "Skin", ui->cbSkins->currentIndex());
    write(settings, "LockScreenSaver", ui->chbScreenSaver->isChecked());
    write(settings, "StaysOnTop", ui->chbStaysOnTop->isChecked());
    write(settings, "HideDisabledNotchFilter", ui->chbHideDisabledNF->isChecked());

    // Each beginGroup needs its endGroup, since a group left open would prefix the keys of whoever
    // uses the settings object next.
    settings->endGroup();
    settings->endGroup();
}

// Loads the stored values into the controls, with a default for each missing or unusable one.
// Controls that change emit their signals at once, so connected handlers run in the middle of the
// read. It can run more than once, so the steps in it must bear repeating.
void vtrOptions::readSettings(QSettings* settings)
{
    Ui_PanoramaOptions* ui = panoramaOptions->ui;
    PanoramaOptions* page = panoramaOptions;
    settings->beginGroup(GroupOptions);
    settings->beginGroup(GroupPanorama);
    controlFft->readSettings(settings);

    readBox(settings, "ShowStationsFromMem", true, ui->chbShowStationsfromMem);
    // The timer runs the step after control has returned to the event loop. Naming this dialog as
    // the receiver drops the call if the dialog is deleted first.
    if (readBool(settings, "Display4K", false))
        QTimer::singleShot(DeferredStepMs, this, &vtrOptions::onEnable4K);

    // Averaging, line, fill and update values go through the page's setters, not straight into the
    // controls; the control passed along serves to check the stored number.
    page->setSpectrAveragingType(positionOf(settings, "AveragingType", 0, ui->cbAveragingType));
    // If the position changes here, onPowerMode runs immediately and updates the power meter.
    readPosition(settings, "PowerMeterType", 1, ui->cbPowerMeterType);
    page->setSpectrAveragingNum(numberOf(settings, "AveragingNum", 10, 10, ui->sbAveragingNum));
    page->setSpectrUpdate(numberOf(settings, "UpdatePeriod", 20, 20, ui->sbUpdatePeriod));
    page->setSpectrLineColor(readColor(settings, "LineColor", QColor(0, 255, 0)));
    page->setSpectrFillColor(readColor(settings, "FillColor", QColor(0, 200, 40)));
    readPosition(settings, "SpectrType", 0, ui->cbSpectrRenderMode);
    readSwatch(settings, "SpectrColorTop", QColor(8, 255, 123), page->colorGradientTop);
    readSwatch(settings, "SpectrColorBottom", QColor(8, 62, 22), page->colorGradientBottom);
    page->setSpectrFillTransparent(
        numberOf(settings, "FillTransparent", 50, 50, ui->slSpectrColorTransparent));
    readBox(settings, "WfStopInTx", true, ui->chbStopInTxMode);
    readBox(settings, "RenderFilterOnWF", false, ui->chbRenderFilterOnWf);
    readBox(settings, "RenderFilterText", true, ui->chbRenderFilterText);
    readBox(settings, "ShowSmOnBS", true, ui->chbShowSmOnBS);
    readBox(settings, "ShowCurrentProfile", false, ui->chbProfileNameInTitle);
    readPosition(settings, "WfLevelMode", 1, ui->cbWfRenderMode);
    readValue(settings, "WfTopOffset", 0, 0, ui->sbWfOffsetTop);
    readValue(settings, "WfBottomOffset", 0, 0, ui->sbWfOffsetBottom);
    readPosition(settings, "WfRenderlMode", 0, ui->cbWfRDrawMode);
    readSwatch(settings, "WfMonohromeColor", QColor(3, 111, 161), page->colorWfMonohrome);
    readPosition(settings, "WfCustomColorMode", 0, ui->cbWfCustomColor);
    // The one number here whose default and fallback differ: 20 for a missing key, 0 for a bad
    // value.
    readValue(settings, "WfRate", 20, 0, ui->slSpectrWfRate);
    readBox(settings, "WfRemoveFlicker", false, ui->checkBoxchbWfLicker);
    readBox(settings, "ZooonPosVfoA", true, ui->chbZoomCenterVFOA);
    readBox(settings, "ShowDiffAB", false, ui->chbShowDiffVfoaVfob);

    page->rampEditor->readSettings(settings);
    // Needs the position that WfCustomColorMode has just set above, and comes after the editor has
    // loaded its own values.
    page->rampEditor->setColorMode(ui->cbWfCustomColor->currentIndex());

    readBox(settings, "CompactBandMode", false, ui->chbCompactbandMode);
    readPosition(settings, "Background", 0, ui->cbBackgroundType);
    readSwatch(settings, "BackgroundSolid", QColor(20, 20, 20), page->colorBackgroundSolid);
    readSwatch(settings, "BackgroundGradientTop", QColor(20, 20, 20),
               page->colorBackgroundGradientTop);
    readSwatch(settings, "BackgroundGradientBottom", QColor(70, 20, 20),
               page->colorBackgroundGradientBottom);
    readValue(settings, "BackgroundBrightness", 50, 50, ui->hsBackgroundBrightness);
    page->setUserImagePath(settings->value(QStringLiteral("BackgroundUserImagePath")).toString());
    readPosition(settings, "BackgroundUserImageId", 0, ui->cbBackgroundImage);
    readBox(settings, "RenderBroadcastBands", false, ui->chbRenderBroadcastBands);
    readBox(settings, "RenderBands", true, ui->chbRenderBands);
    readBox(settings, "SavePanStateInBand", true, ui->chbSavePanStateInBand);
    readBox(settings, "SavePanZoomInBand", true, ui->chbSavePanZoomInBand);
    readBox(settings, "Animations", true, ui->chbAnimation);
    readBox(settings, "AutoHideCursor", false, ui->chbAutoHideCursor);
    readBox(settings, "RenderSmeter", true, ui->chbRenderFilterSmeter);
    readBox(settings, "ShowCursorInfo", true, ui->chbShowCursorInfo);
    readBox(settings, "AutostartDevice", false, ui->chbAutoStart);
    readBox(settings, "ShowSpots", true, ui->chbShowSpots);
    readBox(settings, "AutoSplitDisable", true, ui->chbSplitAutoDisable);
    readBox(settings, "BothPowerMeters", false, ui->chbBothPowerMeters);
    readBox(settings, "HideSpectrumSlopes", true, ui->chbHideSide);
    readSwatch(settings, "ColorFilterA", QColor(0, 255, 0), page->colorFilterA);
    readSwatch(settings, "ColorBandFilterA", QColor(200, 200, 200), page->colorFilterABand);
    readSwatch(settings, "ColorFilterARit", QColor(255, 255, 255), page->colorFilterARit);
    readSwatch(settings, "ColorFilterTx", QColor(255, 0, 0), page->colorFilterATx);
    readSwatch(settings, "ColorBandFilterTx", QColor(255, 0, 0), page->colorFilterATxBand);
    readSwatch(settings, "ColorFilterB", QColor(0, 0, 255), page->colorFilterB);
    readSwatch(settings, "ColorBandFilterB", QColor(200, 200, 200), page->colorFilterBBand);
    readValue(settings, "ColorBandFilterATr", 100, 100, ui->hlRxFilterATransparent);
    readValue(settings, "ColorBandFilterBTr", 100, 100, ui->hlRxFilterBTransparent);
    readValue(settings, "ColorBandFilterARitTr", 60, 60, ui->hsRitSone);
    readValue(settings, "ColorBandFilterAXitTr", 0, 0, ui->hlTxFilterATransparent);
    readValue(settings, "GridWidth", 30, 30, ui->hsGridTransparent);
    // GridWidth has to be read first, because the slider supplies the alpha of the default colour.
    // With neither key stored and 30 within the slider's range, the grid is white with alpha 30
    // out of 255. A stored colour is used as it is.
    readSwatch(settings, "GridColor", QColor(255, 255, 255, ui->hsGridTransparent->value()),
               page->colorGrid);

    // The title is sent at once and again by the timer step, so a receiver connected in between
    // still gets it. A missing key clears the edit and sends an empty title.
    const QString title = settings->value(QStringLiteral("TitleText")).toString();
    ui->leWindowTitle->setText(title);
    emit titleText(title);
    QTimer::singleShot(DeferredStepMs, this, &vtrOptions::updateTitleText);

    // The position is checked now, while the settings are open, but kept in a member. updateStyle
    // puts it into the box later.
    styleIndex = positionOf(settings, "Skin", 0, ui->cbSkins);
    QTimer::singleShot(DeferredStepMs, this, &vtrOptions::updateStyle);

    readBox(settings, "LockScreenSaver", true, ui->chbScreenSaver);
    readBox(settings, "StaysOnTop", false, ui->chbStaysOnTop);
    readBox(settings, "HideDisabledNotchFilter", false, ui->chbHideDisabledNF);
    settings->endGroup();
    settings->endGroup();

    // Comes after both groups are closed: region, 11 m and 60 m choices are taken from the band
    // plan, not from these settings.
    connectBandPlan();
}

void vtrOptions::showLocation()
{
    // The macro only marks the texts for translation; tr looks them up on each call, so they
    // follow a language change.
    static const char* const Regions[] = {QT_TR_NOOP("ITU: Region 1"), QT_TR_NOOP("ITU: Region 2"),
                                          QT_TR_NOOP("ITU: Region 3")};
    const AmateurRegion* plan = AmateurRegion::instance();
    QString location = tr("Location: ") + QLocale::countryToString(QLocale::Country(plan->country()));
    // The plan counts regions from zero, so 0 selects "ITU: Region 1". For Germany and region 0
    // the label reads "Location: Germany" with the region on a second line. A number outside the
    // table leaves the country alone.
    if (plan->region() >= 0 && plan->region() < int(std::size(Regions)))
        location += QLatin1Char('\n') + tr(Regions[plan->region()]);
    panoramaOptions->ui->lbLocation->setText(location);
}

// Hides the band controls yet keeps them in step with the plan, since the display page's slots
// remain linked to them. The sequence is fixed: disconnect, set the values, connect again.
void vtrOptions::connectBandPlan()
{
    Ui_PanoramaOptions* ui = panoramaOptions->ui;
    AmateurRegion* plan = AmateurRegion::instance();
    ui->cbAmateurRegion->hide();
    ui->chbEnableCB->hide();
    ui->chbEnable60M->hide();
    ui->label_39->hide();

    showLocation();

    // readSettings runs again after the defaults are restored: the links stay single, and setting
    // the plan's own values raises no notice.
    disconnect(ui->cbAmateurRegion, SIGNAL(currentIndexChanged(int)), panoramaOptions,
               SLOT(changedAmateurRegion(int)));
    disconnect(ui->chbEnableCB, SIGNAL(toggled(bool)), panoramaOptions,
               SLOT(changedEnableAmateurBand(bool)));
    disconnect(ui->chbEnable60M, SIGNAL(toggled(bool)), panoramaOptions,
               SLOT(changedEnableAmateurBand(bool)));
    // Uses the plan's region number directly as the position. A region of -1 clears the selection.
    ui->cbAmateurRegion->setCurrentIndex(plan->region());
    ui->chbEnableCB->setChecked(plan->band11m());
    ui->chbEnable60M->setChecked(plan->country60m());
    // Linked only now, so the page's slots report later changes and not the values just copied
    // from the plan.
    CHECKED_CONNECT(ui->cbAmateurRegion, SIGNAL(currentIndexChanged(int)), panoramaOptions,
                    SLOT(changedAmateurRegion(int)));
    // Both check boxes lead to the same slot, which receives the new state but not, as an
    // argument, which box sent it.
    CHECKED_CONNECT(ui->chbEnableCB, SIGNAL(toggled(bool)), panoramaOptions,
                    SLOT(changedEnableAmateurBand(bool)));
    CHECKED_CONNECT(ui->chbEnable60M, SIGNAL(toggled(bool)), panoramaOptions,
                    SLOT(changedEnableAmateurBand(bool)));
}
