/*
 * Turns the display page's controls into radio commands, display signals and stored settings. A
 * control's change enters a slot through a connection made by link(), and the slot then calls the
 * command object or emits a signal; calls from code enter the same setters, which use sender() to
 * tell the two apart. Connections made by link() are kept in a list so that retranslate() can take
 * them down, rewrite the texts and put them back without a command going out. Country and band
 * choices go to the shared AmateurRegion instead, and a timer polls the screen-saver box.
 */
#include "PanoramaOptions.h"

#include "AmateurRegion.h"
#include "AppearanceResources.h"
#include "Bridge.h"
#include "CheckedConnect.h"
#include "ColorRampEdit.h"
#include "ColorWgt.h"
#include "DeviceManagerAbstract.h"
#include "PromptService.h"
#include "StyleSheetControl.h"
#include "ViewImage.h"
#include "PanoramaOptionsForm.h"
#include "vtrCommand.h"

#include <QFileInfo>
#include <QLocale>
#include <QPixmap>
#include <QSignalBlocker>

#include <iterator>

#include <spdlog/spdlog.h>

namespace {

// Indexed by the position in cbBackgroundImage, so the order here must match the first four
// entries there; a later position means the user's own file.
const char* const BackgroundResources[] = {
    ":resource/Panorama/background.png",
    ":resource/Panorama/BackgroundImgBubbles.png",
    ":resource/Panorama/BackgroundImgSpase.png",
    ":resource/Panorama/BackgroundImgWater.png",
};
constexpr int BuiltInBackgrounds = 4;
constexpr int CountryCount = AmateurRegion::MaxCountry + 1;

ColorWgt* swatch(QWidget* container, const QColor& color)
{
    auto* w = new ColorWgt(container);
    w->setFixedSize(40, 25);
    w->setColor(color);
    return w;
}

// The three links the form makes from a combo box to its stacked widget.
void formLinks(Ui_PanoramaOptions* ui, bool on)
{
    const std::pair<QComboBox*, QStackedWidget*> links[] = {
        {ui->cbWfRDrawMode, ui->swRenderMode},
        {ui->cbBackgroundType, ui->swBackgroundType},
        {ui->cbSpectrRenderMode, ui->swSpectrRenderMode},
    };
    for (const auto& [box, stack] : links) {
        if (on)
            CHECKED_CONNECT(box, SIGNAL(currentIndexChanged(int)), stack, SLOT(setCurrentIndex(int)));
        else
            CHECKED_DISCONNECT(box, SIGNAL(currentIndexChanged(int)), stack,
                               SLOT(setCurrentIndex(int)));
    }
}

} // namespace

// Stores each connection's handle for disconnectControls(). A control connected without link()
// stays live while retranslate() rewrites its texts, unless it is handled there separately, as the
// skin and region boxes are.
template<typename... Args>
void PanoramaOptions::link(Args&&... args)
{
    QMetaObject::Connection c = QObject::connect(std::forward<Args>(args)...);
    vtr::checkConnection(bool(c), "PanoramaOptions link failed", Q_FUNC_INFO, __FILE__, __LINE__);
    m_controlLinks.push_back(c);
}

// Builds the form first, then the swatches and the ramp editor, and connects last:
// connectControls() needs those widgets to exist, and their starting values must not reach the
// slots.
PanoramaOptions::PanoramaOptions(vtrCommand* command, QWidget* parent)
    : QWidget(parent), ui(new Ui_PanoramaOptions), m_command(command)
{
    initAppearanceResources();
    ui->setupUi(this);
    ui->tbWgtMainTab->setCurrentIndex(0);

    AmateurRegion* region = AmateurRegion::instance();
    if (region->region() == 1)
        ui->chbEnableCB->hide();
    // Entry i is the QLocale::Country with value i, so onCountry() can hand the list position
    // straight to AmateurRegion.
    for (int i = 0; i < CountryCount; ++i)
        ui->cbCountry->addItem(QLocale::countryToString(QLocale::Country(i)));
    // Selected before the slot is connected; otherwise showing the stored country would raise the
    // restart notice and save again.
    ui->cbCountry->setCurrentIndex(region->country());
    CHECKED_CONNECT(ui->cbCountry, SIGNAL(currentIndexChanged(int)), this, SLOT(onCountry(int)));

    m_lastBackgroundImage = 0;

    preview = new ViewImage(ui->wgtImage);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedSize(250, 150);
    preview->hide();

    colorLine = swatch(ui->wgtSpectrColorLine, QColor(0, 255, 0));
    colorFill = swatch(ui->wgtSpectrColorFill, QColor(0, 200, 40));
    colorGradientTop = swatch(ui->wgtSpectrGradientTop, QColor(8, 255, 123));
    colorGradientBottom = swatch(ui->wgtSpectrGradientBottom, QColor(8, 62, 22));
    // The starting alpha comes from the transparency slider, so this needs setupUi() to have run.
    colorGrid = swatch(ui->wdgGridColor, QColor(255, 255, 255, ui->hsGridTransparent->value()));
    colorWfMonohrome = swatch(ui->wgtWfMonohromeColor, QColor(3, 111, 161));
    colorBackgroundSolid = swatch(ui->wgtBackgroundSolidColor, QColor(20, 20, 20));
    colorBackgroundGradientTop = swatch(ui->wgtBackgroundGradientTopColor, QColor(20, 20, 20));
    colorBackgroundGradientBottom = swatch(ui->wgtBackgroundGradientBottomColor, QColor(70, 20, 20));
    colorFilterA = swatch(ui->wgtFilterAColor, QColor(0, 255, 0));
    colorFilterABand = swatch(ui->wgtFilterABandColor, QColor(200, 200, 200));
    colorFilterARit = swatch(ui->wgtFilterARitColor, QColor(255, 255, 255));
    colorFilterATx = swatch(ui->wgtFilterATxColor, QColor(255, 0, 0));
    colorFilterATxBand = swatch(ui->wgtFilterATxBandColor, QColor(255, 255, 0));
    colorFilterB = swatch(ui->wgtFilterBColor, QColor(0, 0, 255));
    colorFilterBBand = swatch(ui->wgtFilterBBandColor, QColor(200, 200, 200));

    // Made without a parent; adding it to the form's layout below gives it one, and with it an
    // owner.
    rampEditor = new ColorRampEdit;
    ui->cbWfCustomColor->addItems(rampEditor->modeNames());
    ui->cbWfCustomColor->setCurrentIndex(rampEditor->mode());
    ui->layoutWfCustomColor->addWidget(rampEditor);

    StyleSheetControl* style = StyleSheetControl::instance();
    // Held apart from the link() list because its receiver is the style object; retranslate()
    // breaks and remakes it by this handle.
    m_skinLink = connect(ui->cbSkins, QOverload<int>::of(&QComboBox::currentIndexChanged), style,
                         &StyleSheetControl::setStyle);
    CHECKED_CONNECT(ui->chbDisplay4K, &QCheckBox::toggled, style, &StyleSheetControl::set4K);
    connectControls();
    CHECKED_CONNECT(ui->leWindowTitle, &QLineEdit::textChanged, this, &PanoramaOptions::titleText);
    CHECKED_CONNECT(&m_screenSaverTimer, &QTimer::timeout, this,
                    &PanoramaOptions::getTimeotScreenSaver);
    CHECKED_CONNECT(ui->chbDisplay4K, &QCheckBox::toggled, Bridge::instance(),
                    &BridgeAbstract::switchedDisplayDpi);
    CHECKED_CONNECT(ui->chbDisplay4K, &QCheckBox::toggled, this, &PanoramaOptions::on4K);
    // Reaches the loggers registered at the moment of the toggle; one registered later keeps its
    // own level until the next toggle.
    CHECKED_CONNECT(ui->chbLog, &QCheckBox::toggled, this, [](bool checked) {
        const auto level = checked ? spdlog::level::debug : spdlog::level::info;
        spdlog::apply_all([level](const std::shared_ptr<spdlog::logger>& l) { l->set_level(level); });
    });

    m_screenSaverTimer.start(ScreenSaverPeriodMs);
    ui->chbLog->hide();
}

PanoramaOptions::~PanoramaOptions()
{
    // A held screen-saver lock goes with its member, so it never outlives the page.
    delete ui;
}

// Runs once from the constructor and again from retranslate(). Call disconnectControls() before
// any repeat, or each control would fire its slot twice.
void PanoramaOptions::connectControls()
{
    link(ui->cbFftSize, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
         &PanoramaOptions::setFftIndex);
    link(ui->cbAveragingType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
         &PanoramaOptions::setSpectrAveragingType);
    link(ui->sbAveragingNum, QOverload<int>::of(&QSpinBox::valueChanged), this,
         &PanoramaOptions::setSpectrAveragingNum);
    link(ui->sbUpdatePeriod, QOverload<int>::of(&QSpinBox::valueChanged), this,
         &PanoramaOptions::setSpectrUpdate);
    link(colorLine, QOverload<QColor>::of(&ColorWgt::ColorChanged), this, &PanoramaOptions::setSpectrLineColor);
    link(colorFill, QOverload<QColor>::of(&ColorWgt::ColorChanged), this, &PanoramaOptions::setSpectrFillColor);
    link(ui->slSpectrColorTransparent, &QSlider::valueChanged, this,
         &PanoramaOptions::setSpectrFillTransparent);
    // This link and the next keep the list and the editor in step both ways. The circle ends at
    // the list, since setCurrentIndex() with the position already shown emits nothing.
    link(ui->cbWfCustomColor, QOverload<int>::of(&QComboBox::currentIndexChanged), rampEditor,
         &ColorRampEdit::setColorMode);
    link(rampEditor, &ColorRampEdit::modeChanged, ui->cbWfCustomColor, &QComboBox::setCurrentIndex);
    link(colorBackgroundGradientTop, QOverload<QColor>::of(&ColorWgt::ColorChanged), this,
         &PanoramaOptions::changedBackgroundGradientColor);
    link(colorBackgroundGradientBottom, QOverload<QColor>::of(&ColorWgt::ColorChanged), this,
         &PanoramaOptions::changedBackgroundGradientColor);
    link(ui->cbBackgroundImage, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
         &PanoramaOptions::changedBackgroundImage);
    link(ui->pbUserImage, &QPushButton::clicked, this, &PanoramaOptions::openUserImage);
    link(ui->cbBackgroundType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
         &PanoramaOptions::changedBackgroundType);
    link(colorGrid, QOverload<QColor>::of(&ColorWgt::ColorChanged), this,
         QOverload<QColor>::of(&PanoramaOptions::setGridColor));
    link(ui->hsGridTransparent, &QSlider::valueChanged, this,
         QOverload<int>::of(&PanoramaOptions::setGridColor));
}

void PanoramaOptions::disconnectControls()
{
    for (const QMetaObject::Connection& c : m_controlLinks)
        disconnect(c);
    // Without this the list would grow by a full set of dead handles at each language change.
    m_controlLinks.clear();
}

void PanoramaOptions::setManager(DeviceManagerAbstract* manager)
{
    // A second call with the same manager would otherwise connect the box twice. As m_manager is a
    // QPointer, it reads null once the manager is deleted, so a new one is not mistaken for it
    // even at the same address.
    if (manager == m_manager)
        return;
    m_manager = manager;
    if (!manager)
        return;
    manager->setHideSpectrumSlopes(ui->chbHideSide->isChecked());
    // setHideSpectrumSlopes is no slot: the manager is the context, so a deleted one is never called.
    CHECKED_CONNECT(ui->chbHideSide, &QCheckBox::toggled, manager,
                    [manager](bool state) { manager->setHideSpectrumSlopes(state); });
}

// Sends display signals only, no radio commands, for receivers that connected after the values
// were set.
void PanoramaOptions::emitAll()
{
    emit spectrLineColor(getSpectrLineColor());
    emit spectrFillColor(getSpectrFillColor());
    emit spectrFillTransparent(ui->slSpectrColorTransparent->value());
    emit backgroundGradientColors(colorBackgroundGradientTop->color(),
                                  colorBackgroundGradientBottom->color());
    // Goes through the slot rather than a bare emit, so the image is loaded again and the preview
    // refreshed. At the user position with no path stored, this asks for a file.
    changedBackgroundImage(ui->cbBackgroundImage->currentIndex());
    emit spectrGridColor(colorGrid->color());
}

void PanoramaOptions::setScreenSaverPeriod(int ms)
{
    // Restarts the running timer, so the next tick comes a full new period from now.
    m_screenSaverTimer.start(ms);
}

void PanoramaOptions::sendFft(quint32 size)
{
    // The averaging count follows each size, so a size change also delivers the spin box's current
    // value.
    m_command->fftSize(size);
    m_command->fftAveragingNum(quint32(ui->sbAveragingNum->value()));
}

void PanoramaOptions::setFftIndex(int index)
{
    // The size is the entry's text, not its position: choosing an entry that reads 4096 sends
    // 4096. The entries must therefore stay plain numbers in every translation.
    sendFft(quint32(ui->cbFftSize->itemText(index).toInt()));
}

// Accepts 1024 to 16384 inclusive and ignores the rest. A size found in the list is sent by way of
// the list's signal; one not listed is sent directly and leaves the selection as it was.
void PanoramaOptions::setSpectrFftSize(int value)
{
    if (value < 1024 || value > 16384)
        return;
    if (sender() != ui->cbFftSize) {
        for (int i = 0; i < ui->cbFftSize->count(); ++i) {
            bool ok = false;
            if (ui->cbFftSize->itemText(i).toInt(&ok) == value && ok) {
                // The selection change runs setFftIndex(), which sends the size, hence the return.
                // If the entry is already selected, no signal follows and nothing is sent.
                ui->cbFftSize->setCurrentIndex(i);
                return;
            }
        }
    }
    sendFft(quint32(value));
}

int PanoramaOptions::getSpectrFftSize()
{
    return ui->cbFftSize->currentText().toInt();
}

void PanoramaOptions::setSpectrAveragingType(int value)
{
    if (value < 0 || value >= ui->cbAveragingType->count())
        return;
    // A change that came from the box is not written back to it. When code passes a new value,
    // this line re-enters the slot through the link, now with the box as sender, before the outer
    // call goes on.
    if (sender() != ui->cbAveragingType)
        ui->cbAveragingType->setCurrentIndex(value);
    m_command->fftAveragingType(quint32(value));
}

int PanoramaOptions::getSpectrAveragingType()
{
    return ui->cbAveragingType->currentIndex();
}

void PanoramaOptions::setSpectrAveragingNum(int value)
{
    if (sender() != ui->sbAveragingNum)
        ui->sbAveragingNum->setValue(value);
    m_command->fftAveragingNum(quint32(value));
}

int PanoramaOptions::getSpectrAveragingNum()
{
    return ui->sbAveragingNum->value();
}

void PanoramaOptions::setSpectrUpdate(int value)
{
    if (sender() != ui->sbUpdatePeriod)
        ui->sbUpdatePeriod->setValue(value);
    m_command->fftUpdateTime(quint32(value));
}

int PanoramaOptions::getSpectUpdate()
{
    return ui->sbUpdatePeriod->value();
}

void PanoramaOptions::setSpectrLineColor(QColor color)
{
    if (sender() != colorLine)
        colorLine->setColor(color);
    // Emitted for both origins, whether the user picked the colour or code set it.
    emit spectrLineColor(color);
}

QColor PanoramaOptions::getSpectrLineColor()
{
    return colorLine->color();
}

void PanoramaOptions::setSpectrFillColor(QColor color)
{
    if (sender() != colorFill)
        colorFill->setColor(color);
    emit spectrFillColor(color);
}

QColor PanoramaOptions::getSpectrFillColor()
{
    return colorFill->color();
}

void PanoramaOptions::setSpectrFillTransparent(int value)
{
    if (sender() != ui->slSpectrColorTransparent)
        ui->slSpectrColorTransparent->setValue(value);
    emit spectrFillTransparent(value);
}

int PanoramaOptions::getSpectFillTransparent()
{
    return ui->slSpectrColorTransparent->value();
}

void PanoramaOptions::retranslate()
{
    // Boxes whose selection must survive the rewriting of their texts. Add a translated box here
    // if its position matters.
    QComboBox* const boxes[] = {ui->cbFftSize,        ui->cbAveragingType,  ui->cbSpectrRenderMode,
                                ui->cbWfRenderMode,   ui->cbWfRDrawMode,    ui->cbWfCustomColor,
                                ui->cbBackgroundType, ui->cbBackgroundImage, ui->cbSkins};
    int indexes[std::size(boxes)];
    for (size_t i = 0; i < std::size(boxes); ++i)
        indexes[i] = boxes[i]->currentIndex();

    // All links go down before the texts change, so neither the rewriting nor the restoring of
    // positions can send a command, switch a stacked page or ask for an image file.
    formLinks(ui, false);
    disconnectControls();
    disconnect(m_skinLink);
    // The constructor does not make this link, so the result of disconnect() tells whether one
    // existed; only then is it made again at the end.
    const bool regionLinked = disconnect(ui->cbAmateurRegion, SIGNAL(currentIndexChanged(int)),
                                         this, SLOT(changedAmateurRegion(int)));

    ui->retranslateUi(this);

    for (size_t i = 0; i < std::size(boxes); ++i)
        boxes[i]->setCurrentIndex(indexes[i]);

    // Reconnect only after the positions are back in place.
    formLinks(ui, true);
    connectControls();
    m_skinLink = connect(ui->cbSkins, QOverload<int>::of(&QComboBox::currentIndexChanged),
                         StyleSheetControl::instance(), &StyleSheetControl::setStyle);
    if (regionLinked)
        CHECKED_CONNECT(ui->cbAmateurRegion, SIGNAL(currentIndexChanged(int)), this,
                        SLOT(changedAmateurRegion(int)));
}

void PanoramaOptions::setTxEnable(bool state)
{
    ui->chbStopInTxMode->setVisible(state);
    ui->gbTxFilterA->setVisible(state);
}

void PanoramaOptions::showRestartNotice(const QString& text)
{
    vtr::prompts().information(nullptr, QStringLiteral("Vantrel2"), text, QMessageBox::Ok);
}

void PanoramaOptions::onCountry(int index)
{
    showRestartNotice(tr("Country will be changed after the restart of Vantrel2 software."));
    AmateurRegion* region = AmateurRegion::instance();
    region->setCountry(index);
    region->saveSettings();
}

void PanoramaOptions::changedAmateurRegion(int index)
{
    showRestartNotice(tr("ITU Region will be changed after the restart of Vantrel2 software."));
    AmateurRegion* region = AmateurRegion::instance();
    // The notice appears for any selection, but the settings are saved only when the region really
    // differs.
    if (index != region->region()) {
        region->setRegion(index);
        region->saveSettings();
    }
}

// Serves both band boxes and so ignores its argument: each box is compared with the stored flag,
// and only a flag that differs is stored and saved.
void PanoramaOptions::changedEnableAmateurBand(bool)
{
    showRestartNotice(tr("ITU Region will be changed after the restart of Vantrel2 software."));
    AmateurRegion* region = AmateurRegion::instance();
    const bool band60 = ui->chbEnable60M->isChecked();
    if (band60 != region->country60m()) {
        region->setCountry60m(band60);
        region->saveSettings();
    }
    const bool band11 = ui->chbEnableCB->isChecked();
    if (band11 != region->band11m()) {
        region->setBand11m(band11);
        region->saveSettings();
    }
}

void PanoramaOptions::changedBackgroundGradientColor(QColor)
{
    // The signal carries the pair, whichever end changed, so both are read from the swatches. This
    // relies on a swatch holding its new colour by the time it signals.
    emit backgroundGradientColors(colorBackgroundGradientTop->color(),
                                  colorBackgroundGradientBottom->color());
}

// Positions 0 to 3 load a built-in picture; any other uses the user's file. The position is
// remembered only once its image is accepted, as the place to return to if a later load fails.
void PanoramaOptions::changedBackgroundImage(int id)
{
    if (id >= 0 && id < BuiltInBackgrounds) {
        const QString path = QString::fromLatin1(BackgroundResources[id]);
        const QImage image(path);
        preview->setImage(QPixmap(path));
        emit backgroundImage(image);
        m_lastBackgroundImage = id;
        return;
    }
    // If the user cancels, the path stays empty, the load below fails and the selection returns:
    // going from 1 to 4 and cancelling shows 1 again, with no signal sent.
    if (m_userImagePath.isEmpty())
        openUserImage();
    QImage image;
    if (!image.load(m_userImagePath)) {
        // The last accepted image is still in force: only the selection goes back to it.
        const QSignalBlocker quiet(ui->cbBackgroundImage);
        ui->cbBackgroundImage->setCurrentIndex(m_lastBackgroundImage);
        return;
    }
    preview->setImage(QPixmap::fromImage(image));
    emit backgroundImage(image);
    m_lastBackgroundImage = id;
}

void PanoramaOptions::changedBackgroundType(int index)
{
    // Only visibility changes here; changedBackgroundImage() keeps the picture current even while
    // it is hidden.
    preview->setVisible(index == 2);
}

void PanoramaOptions::openUserImage()
{
    // Tells the two callers apart. When changedBackgroundImage() asks for a path, the sender is
    // not the button, so this only stores the path and the caller does the loading; calling back
    // into it would load twice.
    const bool fromButton = sender() == ui->pbUserImage;
    const QString name = vtr::prompts().getOpenFileName(
        this, tr("Open Image"), m_userImagePath, tr("Image Files (*.png *.jpg *jpeg *.bmp)"));
    // A cancelled prompt or a name that is no file keeps the earlier path.
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return;
    m_userImagePath = name;
    if (!fromButton)
        return;
    // With position 4 already selected, setCurrentIndex(4) would emit nothing and the new file
    // would not load, so the slot is called directly. From another position, the selection change
    // calls it.
    if (ui->cbBackgroundImage->currentIndex() == 4)
        changedBackgroundImage(4);
    else
        ui->cbBackgroundImage->setCurrentIndex(4);
}

// The two overloads combine the same pair from either side: here a new colour takes the slider's
// alpha, below a new slider value is applied to the swatch's colour. Neither writes the result
// back to the swatch.
void PanoramaOptions::setGridColor(QColor color)
{
    QColor c = color;
    c.setAlpha(ui->hsGridTransparent->value());
    emit spectrGridColor(c);
}

void PanoramaOptions::setGridColor(int value)
{
    QColor c = colorGrid->color();
    c.setAlpha(value);
    emit spectrGridColor(c);
}

void PanoramaOptions::getTimeotScreenSaver()
{
    // The box has no slot for this of its own, so a toggle takes effect at the next tick, up to 30
    // s later by default. The lock is released only if it is held.
    if (ui->chbScreenSaver->isChecked())
        m_screenSaver.setLocked(true);
    else if (m_screenSaver.isLocked())
        m_screenSaver.setLocked(false);
}

// Sets each text to blanks and back, because writing the same text again would count as no change
// and the widgets would not measure it afresh. Selections do not move, so no index signal fires
// and no command is sent.
void PanoramaOptions::on4K(bool)
{
    QComboBox* const boxes[] = {ui->cbSkins,           ui->cbFftSize,         ui->cbAveragingType,
                                ui->cbWfCustomColor,   ui->cbBackgroundImage, ui->cbBackgroundType,
                                ui->cbAmateurRegion,   ui->cbPowerMeterType,  ui->cbSpectrRenderMode,
                                ui->cbWfRenderMode,    ui->cbWfRDrawMode,     ui->cbLanguage};
    const QString blank = QStringLiteral("  ");
    for (QComboBox* box : boxes) {
        for (int i = 0; i < box->count(); ++i) {
            const QString text = box->itemText(i);
            box->setItemText(i, blank);
            box->setItemText(i, text);
        }
    }
    // Tab titles get the same treatment.
    QTabWidget* tabs = ui->tbWgtMainTab;
    for (int i = 0; i < tabs->count(); ++i) {
        const QString text = tabs->tabText(i);
        tabs->setTabText(i, blank);
        tabs->setTabText(i, text);
    }
}
