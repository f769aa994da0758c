/*
 * Builds the settings page of a line-out channel and turns its two Enable boxes into open and
 * close signals, without touching an output itself. The form is built first, since the rest of the
 * constructor fills in and connects its widgets. While a box is ticked, the inputs that belong to
 * it are disabled. Settings travel as one set of keys, and loading them can open the sound card,
 * because the restored Enable box emits the same signals as a click.
 */
#include "LineOutChannelOptions.h"

#include "DefaultUserFolder.h"
#include "PromptService.h"
#include "RenderArea.h"
#include "ToMP3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

LineOutChannelOptions::LineOutChannelOptions(QWidget* parent) : QWidget(parent)
{
    buildForm();
    meter = new RenderArea(this);
    meter->setMinimumWidth(1);
    ui.pLayoutOutputLevel->addWidget(meter);
    connect(this, &LineOutChannelOptions::signalLevel, meter, &RenderArea::setLevel);
    connect(ui.pbWaveOpen, &QToolButton::clicked, this, &LineOutChannelOptions::onOpen);
    // Unticking and ticking both arrive here, whether from the user or from readSettings().
    // Setting the state the box already has emits nothing, so openedSC is not repeated.
    connect(ui.chbEnableSoundCard, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            emit openedSC();
        else
            emit closedSC();
    });
    connect(ui.chbEnableWave, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            emit openedWave();
        else
            emit closedWave();
    });
    // This is also the fallback in readSettings(), which passes the current text as the default
    // for a missing key.
    ui.lePath->setText(defaultUserFolder());
    // Either the MP3 box or the ffmpeg hint is shown, not both. Hiding the box does not untick it:
    // isChecked() still gives the stored or default choice.
    const bool encoder = !ToMP3::encoderPath().isEmpty();
    ui.chbConvertToMp3->setEnabled(encoder);
    ui.chbConvertToMp3->setVisible(encoder);
    ui.lbFileInfo->setVisible(!encoder);
}

void LineOutChannelOptions::buildForm()
{
    setObjectName(QStringLiteral("LineOutChannelOptions"));
    resize(742, 552);
    setWindowTitle(QStringLiteral("Form"));
    auto* main = new QVBoxLayout(this);
    main->setObjectName(QStringLiteral("verticalLayout_2"));
    main->setSpacing(6);
    main->setContentsMargins(12, 12, 12, 12);

    auto* card = new QGroupBox(tr("Sound card"), this);
    card->setObjectName(QStringLiteral("groupBox"));
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setObjectName(QStringLiteral("verticalLayout"));
    QMargins margins = cardLayout->contentsMargins();
    margins.setTop(30);
    cardLayout->setContentsMargins(margins);
    ui.chbEnableSoundCard = new QCheckBox(tr("Enable"), card);
    ui.chbEnableSoundCard->setObjectName(QStringLiteral("chbEnableSoundCard"));
    cardLayout->addWidget(ui.chbEnableSoundCard);
    ui.cbDevicesOut = new QComboBox(card);
    // LineOutDevice finds this combo box by its object name and fills it with the playback
    // devices. Renaming it here alone would leave the list empty and the output without a chosen
    // device.
    ui.cbDevicesOut->setObjectName(QStringLiteral("cbDevicesOut"));
    // With the Ignored policy the width of long device names does not count, so they cannot force
    // the page wider; 10 pixels is the floor.
    ui.cbDevicesOut->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ui.cbDevicesOut->setMinimumWidth(10);
    ui.cbDevicesOut->setMaxVisibleItems(30);
    ui.cbDevicesOut->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cardLayout->addWidget(ui.cbDevicesOut);
    ui.pLayoutOutputLevel = new QVBoxLayout;
    ui.pLayoutOutputLevel->setObjectName(QStringLiteral("pLayoutOutputLevel"));
    cardLayout->addLayout(ui.pLayoutOutputLevel);
    cardLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    main->addWidget(card);

    auto* wave = new QGroupBox(tr("Wave file"), this);
    wave->setObjectName(QStringLiteral("groupBox_2"));
    wave->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* grid = new QGridLayout(wave);
    grid->setObjectName(QStringLiteral("gridLayout"));
    margins = grid->contentsMargins();
    margins.setTop(30);
    grid->setContentsMargins(margins);
    ui.chbEnableWave = new QCheckBox(tr("Enable"), wave);
    ui.chbEnableWave->setObjectName(QStringLiteral("chbEnableWave"));
    grid->addWidget(ui.chbEnableWave, 0, 0, 1, 3);
    ui.lePath = new QLineEdit(wave);
    ui.lePath->setObjectName(QStringLiteral("lePath"));
    // The folder changes only through the browse button or readSettings(), not by typing.
    ui.lePath->setReadOnly(true);
    ui.lePath->setPlaceholderText(tr("Path to save record"));
    grid->addWidget(ui.lePath, 1, 0, 1, 3);
    ui.pbWaveOpen = new QToolButton(wave);
    ui.pbWaveOpen->setObjectName(QStringLiteral("pbWaveOpen"));
    ui.pbWaveOpen->setText(QStringLiteral("..."));
    grid->addWidget(ui.pbWaveOpen, 1, 3);
    ui.leTitle = new QLineEdit(wave);
    ui.leTitle->setObjectName(QStringLiteral("leTitle"));
    ui.leTitle->setPlaceholderText(tr("Title (default: Vantrel2_line_out_)"));
    grid->addWidget(ui.leTitle, 2, 0);
    auto* lengthLabel = new QLabel(tr("File length:"), wave);
    lengthLabel->setObjectName(QStringLiteral("label"));
    lengthLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(lengthLabel, 2, 1);
    ui.sbTime = new QSpinBox(wave);
    ui.sbTime->setObjectName(QStringLiteral("sbTime"));
    // The spin box clamps whatever is set, including stored values: 75 becomes 59 and 0 becomes 1.
    ui.sbTime->setRange(1, 59);
    ui.sbTime->setValue(5);
    ui.sbTime->setSuffix(tr(" min"));
    ui.sbTime->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    grid->addWidget(ui.sbTime, 2, 2);
    ui.chbConvertToMp3 = new QCheckBox(tr("Convert output file to MP3"), wave);
    ui.chbConvertToMp3->setObjectName(QStringLiteral("chbConvertToMp3"));
    ui.chbConvertToMp3->setChecked(true);
    grid->addWidget(ui.chbConvertToMp3, 3, 0, 1, 4);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    ui.lbFileInfo = new QLabel(wave);
    ui.lbFileInfo->setObjectName(QStringLiteral("lbFileInfo"));
    ui.lbFileInfo->setText(QStringLiteral("<html><head/><body><p><span style=\" color:#ffff00;\">")
        + tr("To save an MP3 file from line out you should install ffmpeg.")
        + QStringLiteral("</span></p></body></html>"));
    grid->addWidget(ui.lbFileInfo, 5, 0, 1, 4);
    main->addWidget(wave);
    main->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The device is handed to the stream when it opens, so the choice is locked while the box is
    // ticked. This connection is made before the constructor's own, so the combo box is already
    // disabled when openedSC goes out.
    connect(ui.chbEnableSoundCard, &QCheckBox::toggled, ui.cbDevicesOut, &QWidget::setDisabled);
    // The same lock for the recording: folder, title, length and MP3 choice stay fixed until the
    // wave box is unticked.
    for (QWidget* widget : std::initializer_list<QWidget*>{ui.lePath, ui.pbWaveOpen, ui.leTitle, ui.sbTime, ui.chbConvertToMp3})
        connect(ui.chbEnableWave, &QCheckBox::toggled, widget, &QWidget::setDisabled);
}

void LineOutChannelOptions::onOpen()
{
    const QString folder = vtr::prompts().getExistingDirectory(this, tr("Open Directory"), ui.lePath->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // A cancelled dialog returns an empty string, and the previous folder then stays.
    if (!folder.isEmpty())
        ui.lePath->setText(folder);
}

// The state of the wave Enable box is not stored, so loading settings does not start a recording.
// The device is stored by its visible name rather than its index, which would point elsewhere once
// the device list changes.
void LineOutChannelOptions::writeSettings(QSettings* settings) const
{
    // Texts are stored as UTF-8 bytes; readSettings() decodes them the same way, so both sides
    // must change together.
    settings->setValue(QStringLiteral("soundcard"), ui.cbDevicesOut->currentText().toUtf8());
    settings->setValue(QStringLiteral("wavefilepath"), ui.lePath->text().toUtf8());
    settings->setValue(QStringLiteral("title"), ui.leTitle->text().toUtf8());
    settings->setValue(QStringLiteral("wavetime"), static_cast<uint>(ui.sbTime->value()));
    settings->setValue(QStringLiteral("toMp3"), ui.chbConvertToMp3->isChecked());
    settings->setValue(QStringLiteral("soundcard_enable"), ui.chbEnableSoundCard->isChecked());
}

// Needs the combo box already filled by LineOutDevice, as the stored name is looked up among its
// entries.
void LineOutChannelOptions::readSettings(QSettings* settings)
{
    const QString card = QString::fromUtf8(settings->value(QStringLiteral("soundcard")).toByteArray());
    const int index = ui.cbDevicesOut->findText(card, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // If the stored card is no longer present, findText() gives -1 and the current selection
    // stays. The Enable box is still restored below, so the output then opens on that selection.
    if (index >= 0)
        ui.cbDevicesOut->setCurrentIndex(index);
    ui.lePath->setText(QString::fromUtf8(settings->value(QStringLiteral("wavefilepath"), ui.lePath->text().toUtf8()).toByteArray()));
    ui.leTitle->setText(QString::fromUtf8(settings->value(QStringLiteral("title"), ui.leTitle->text().toUtf8()).toByteArray()));
    ui.sbTime->setValue(static_cast<int>(settings->value(QStringLiteral("wavetime"), 5u).toUInt()));
    ui.chbConvertToMp3->setChecked(settings->value(QStringLiteral("toMp3"), true).toBool());
    // Must stay last: ticking the box emits openedSC at once, and the device has to be selected by
    // then. Moved up, it would open the card on the previous selection.
    ui.chbEnableSoundCard->setChecked(settings->value(QStringLiteral("soundcard_enable"), false).toBool());
}
