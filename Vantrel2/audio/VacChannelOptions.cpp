/*
 * Builds the settings page of one cable channel and keeps the device lists behind its combo boxes.
 * It opens no audio itself: edits leave as signals, and selectedRx() and selectedTx() turn the
 * current rows into devices. onOpen(), onClose() and updateInfo() show the state of the stream
 * that the owner runs. Devices are stored by name, but sample rate and block length by row number,
 * so the order of those two lists is part of the settings format. buildForm() sets the ui pointers
 * that the other methods use unchecked, so it runs before the meters, lists and connections are
 * made.
 */
#include "VacChannelOptions.h"

#include "RenderArea.h"
#include "SoundCardResources.h"
#include "SoundDeviceManagerAbstract.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTimer>

namespace {

// Must stay in the same order as the items of cbSampleRate, whose row is the index here; row 5 is
// 48000.
constexpr int kSampleRates[] = {8000, 12000, 22050, 24000, 44100, 48000};

// Gives null for -1, which a combo box reports when it is empty or has no selection, and for a row
// past the end.
AudioDevicePtr deviceAt(const std::list<AudioDevicePtr>& devices, int index)
{
    if (index < 0 || index >= static_cast<int>(devices.size()))
        return nullptr;
    return *std::next(devices.begin(), index);
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Starts with the failure picture, which stays until onOpen() replaces it.
QLabel* statusIcon(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFixedSize(20, 20);
    l->setScaledContents(true);
    l->setPixmap(QPixmap(soundCard::openFailure));
    return l;
}

QComboBox* deviceBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxVisibleItems(30);
    box->setMaximumWidth(430);
    return box;
}

QSpinBox* gainBox(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // storedGain() checks against the same limits, so the two must change together.
    box->setRange(-40, 40);
    box->setSuffix(QStringLiteral(" dB"));
    box->setValue(0);
    return box;
}

// A stored index within 0..count-1, else the fallback.
int storedIndex(const QVariant& value, int count, int fallback)
{
    // Tells a real 0 from text that is no number: toInt() returns 0 for both, but clears the flag
    // for the second.
    bool number = false;
    const int index = value.toInt(&number);
    return number && index >= 0 && index < count ? index : fallback;
}

// A gain out of range is dropped, not clamped: a stored 55 gives 0 dB, not 40.
int storedGain(const QVariant& value)
{
    bool number = false;
    const int gain = value.toInt(&number);
    return number && gain >= -40 && gain <= 40 ? gain : 0;
}

} // namespace

int VacChannelOptions::sampleRateAt(int index)
{
    // The 6 is the length of kSampleRates. Any other index, such as -1 for no selection, gives
    // 48000.
    return index >= 0 && index < 6 ? kSampleRates[index] : 48000;
}

VacChannelOptions::VacChannelOptions(SoundDeviceManagerAbstract* devices, QWidget* parent) : QWidget(parent)
{
    initSoundCardResources();
    buildForm();

    rxMeter = new RenderArea(this);
    rxMeter->setMinimumWidth(1);
    ui.pLayoutRxLevel->addWidget(rxMeter);
    connect(this, &VacChannelOptions::rxSignalLevel, rxMeter, &RenderArea::setLevel);
    txMeter = new RenderArea(this);
    txMeter->setMinimumWidth(1);
    ui.pLayoutTxLevel->addWidget(txMeter);
    connect(this, &VacChannelOptions::txSignalLevel, txMeter, &RenderArea::setLevel);

    std::shared_ptr<SoundDeviceProvider> provider = devices ? devices->provider() : nullptr;
    // Row 0 stands for no capture device, so capture device i sits in row i + 1. The RX list has
    // no such row.
    ui.cbDevicesTx->addItem(tr("Unused"));
    if (provider) {
        txDevices = provider->devices(SoundDeviceProvider::Capture);
        rxDevices = provider->devices(SoundDeviceProvider::Playback);
    }
    for (const AudioDevicePtr& device : txDevices)
        ui.cbDevicesTx->addItem(device->name());
    for (const AudioDevicePtr& device : rxDevices)
        ui.cbDevicesRx->addItem(device->name());

    // Connected after the lists are filled, so the automatic selection of the first item announces
    // nothing. The four boxes share one slot: a new sample rate or block length is reported just
    // like a new device.
    for (QComboBox* box : {ui.cbDevicesRx, ui.cbDevicesTx, ui.cbBufferSize, ui.cbSampleRate})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &VacChannelOptions::onDevice);
    connect(ui.chbEnable, &QCheckBox::toggled, this, &VacChannelOptions::vacEnableChanged);
    connect(ui.sbRxGain, qOverload<int>(&QSpinBox::valueChanged), this, &VacChannelOptions::rxGainChanged);
    connect(ui.sbTxGain, qOverload<int>(&QSpinBox::valueChanged), this, &VacChannelOptions::txGainChanged);
}

// Lays out a grid: RX device and meter in rows 2 and 3, TX in rows 4 and 5, then sample rate,
// block length and the gains, with the texts below.
void VacChannelOptions::buildForm()
{
    setObjectName(QStringLiteral("VacChannelOptions"));
    resize(487, 402);
    setWindowTitle(QStringLiteral("Form"));
    auto* main = new QHBoxLayout(this);
    main->setObjectName(QStringLiteral("horizontalLayout"));
    main->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto* grid = new QGridLayout(group);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(5, 30, 5, 5);
    main->addWidget(group);

    ui.chbEnable = new QCheckBox(tr("Enable"), group);
    ui.chbEnable->setObjectName(QStringLiteral("chbEnable"));
    grid->addWidget(ui.chbEnable, 0, 0, 1, 5);
    auto* gap = new QWidget(group);
    gap->setObjectName(QStringLiteral("widget"));
    gap->setMinimumHeight(10);
    grid->addWidget(gap, 1, 2, 1, 1);

    // Despite their names, lbStatusIn and lbStatus are the captions of the RX and TX rows; the
    // state icons are lbStatusRx and lbStatusTx.
    ui.lbStatusIn = label(group, "lbStatusIn", tr("RX:"));
    grid->addWidget(ui.lbStatusIn, 2, 0, 1, 2);
    ui.cbDevicesRx = deviceBox(group, "cbDevicesRx");
    grid->addWidget(ui.cbDevicesRx, 2, 2, 1, 2);
    ui.lbStatusRx = statusIcon(group, "lbStatusRx");
    grid->addWidget(ui.lbStatusRx, 2, 4, 1, 1);
    // Left empty here; the constructor puts the level meter in. The grid takes ownership in
    // addLayout().
    ui.pLayoutRxLevel = new QVBoxLayout;
    ui.pLayoutRxLevel->setObjectName(QStringLiteral("pLayoutRxLevel"));
    grid->addLayout(ui.pLayoutRxLevel, 3, 2);

    ui.lbStatus = label(group, "lbStatus", tr("TX:"));
    grid->addWidget(ui.lbStatus, 4, 0, 1, 2);
    ui.cbDevicesTx = deviceBox(group, "cbDevicesTx");
    grid->addWidget(ui.cbDevicesTx, 4, 2, 1, 2);
    ui.lbStatusTx = statusIcon(group, "lbStatusTx");
    grid->addWidget(ui.lbStatusTx, 4, 4, 1, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Minimum), 4, 5);
    ui.pLayoutTxLevel = new QVBoxLayout;
    ui.pLayoutTxLevel->setObjectName(QStringLiteral("pLayoutTxLevel"));
    grid->addLayout(ui.pLayoutTxLevel, 5, 2);

    grid->addWidget(label(group, "label_3", tr("Sample rate:")), 6, 0, 1, 2);
    ui.cbSampleRate = new QComboBox(group);
    ui.cbSampleRate->setObjectName(QStringLiteral("cbSampleRate"));
    ui.cbSampleRate->setMinimumWidth(90);
    ui.cbSampleRate->addItems({tr("8 khz"), tr("12 kHz"), tr("22.050 kHz"), tr("24 kHz"), tr("44.1 kHz"), tr("48 kHz")});
    ui.cbSampleRate->setCurrentIndex(5);
    grid->addWidget(ui.cbSampleRate, 6, 2, 1, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 6, 3);

    grid->addWidget(label(group, "label_2", tr("Buffer:")), 7, 0, 1, 2);
    ui.cbBufferSize = new QComboBox(group);
    ui.cbBufferSize->setObjectName(QStringLiteral("cbBufferSize"));
    ui.cbBufferSize->setMinimumWidth(90);
    // Makes four rows: 256, 512, 1024 and 2048. VacChannel::open() computes the length as 256
    // shifted left by the row, so each row must double the one before.
    for (int samples = 256; samples <= 2048; samples *= 2)
        ui.cbBufferSize->addItem(tr("%1 samples").arg(samples));
    ui.cbBufferSize->setCurrentIndex(0);
    grid->addWidget(ui.cbBufferSize, 7, 2, 1, 1);

    grid->addWidget(label(group, "label_4", tr("RX gain:")), 8, 0, 1, 2);
    ui.sbRxGain = gainBox(group, "sbRxGain");
    grid->addWidget(ui.sbRxGain, 8, 2, 1, 1);
    // Kept in ui, unlike the RX gain caption, because setTxCaptureHidden() has to hide it.
    ui.label_5 = label(group, "label_5", tr("TX gain:"));
    grid->addWidget(ui.label_5, 9, 0);
    ui.sbTxGain = gainBox(group, "sbTxGain");
    grid->addWidget(ui.sbTxGain, 9, 2, 1, 1);
    auto* filler = new QWidget(group);
    filler->setObjectName(QStringLiteral("widget_2"));
    grid->addWidget(filler, 10, 2, 1, 1);

    ui.lbInfo = new QLabel(group);
    ui.lbInfo->setObjectName(QStringLiteral("lbInfo"));
    ui.lbInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui.lbInfo->setWordWrap(true);
    ui.lbInfo->setMargin(4);
    grid->addWidget(ui.lbInfo, 12, 1, 1, 3);
    // The one row that expands takes up the spare height and so keeps the driver hint at the
    // bottom.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 13, 2, 1, 1);
    ui.lbInfo_2 = new QLabel(group);
    ui.lbInfo_2->setObjectName(QStringLiteral("lbInfo_2"));
    ui.lbInfo_2->setWordWrap(true);
    ui.lbInfo_2->setText(tr("<html><head/><body><p><span style=\" font-size:10pt; color:#ffff00;\">TX input and RX "
                            "output must have the same driver!</span></p></body></html>"));
    grid->addWidget(ui.lbInfo_2, 14, 0, 1, 6);
}

AudioDevicePtr VacChannelOptions::selectedRx() const
{
    return deviceAt(rxDevices, ui.cbDevicesRx->currentIndex());
}

AudioDevicePtr VacChannelOptions::selectedTx() const
{
    // Undoes the shift made by the "Unused" row: row 3 is element 2 of txDevices, while row 0 or
    // no selection gives null.
    const int index = ui.cbDevicesTx->currentIndex();
    return index <= 0 ? nullptr : deviceAt(txDevices, index - 1);
}

void VacChannelOptions::setVacEnable(bool state)
{
    // Works through the box, so vacEnableChanged goes out only when the state really changes.
    ui.chbEnable->setChecked(state);
}

// Changes only the length shown in the info text; the selected row of cbBufferSize stays as it is.
void VacChannelOptions::setBufferSamples(uint value)
{
    bufferSamples = static_cast<int>(value);
    updateInfo();
}

void VacChannelOptions::onDevice(int)
{
    emit deviceChanged();
}

void VacChannelOptions::onOpen()
{
    ui.lbStatusRx->setPixmap(QPixmap(soundCard::openOk));
    // With "Unused" selected there is no capture device to show as opened, so the TX icon keeps
    // the failure picture.
    ui.lbStatusTx->setPixmap(QPixmap(ui.cbDevicesTx->currentIndex() != 0 ? soundCard::openOk : soundCard::openFailure));
    // The part before the first colon is later shown as the driver and the part after the last as
    // the device. A name without a colon appears as both.
    infoParts = ui.cbDevicesRx->currentText().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    updateInfo();
}

void VacChannelOptions::onClose()
{
    ui.lbStatusRx->setPixmap(QPixmap(soundCard::openFailure));
    ui.lbStatusTx->setPixmap(QPixmap(soundCard::openFailure));
    // Only the label is emptied; infoParts keeps the last device until the next onOpen().
    ui.lbInfo->clear();
}

void VacChannelOptions::updateInfo()
{
    // Empty until the first onOpen(), so the label stays blank however often the block length
    // changes before that.
    if (infoParts.isEmpty()) {
        ui.lbInfo->setText(QString());
        return;
    }
    ui.lbInfo->setText(QStringLiteral("<span style=\" color:#a7a7a7;\">") + QStringLiteral("<p>Driver: ")
        + infoParts.first() + QStringLiteral("</p>") + QStringLiteral("<p>RX: ") + infoParts.last()
        + QStringLiteral("</p>") + QStringLiteral("<p>Buffer size: ") + QString::number(bufferSamples)
        + QStringLiteral(" samples</p>") + QStringLiteral("<p>Sample rate: ")
        + QString::number(sampleRateAt(ui.cbSampleRate->currentIndex())) + QStringLiteral(" Hz</p>")
        + QStringLiteral("<p>Sample format: float 32 bit</p></span>"));
}

// The keys carry no channel name, so pages that share one QSettings need a group each, or they
// overwrite one another. Device names are stored because a row number can mean another device once
// the list changes.
void VacChannelOptions::writeSettings(QSettings* settings) const
{
    settings->setValue(QStringLiteral("RX"), ui.cbDevicesRx->currentText().toUtf8());
    settings->setValue(QStringLiteral("TX"), ui.cbDevicesTx->currentText().toUtf8());
    settings->setValue(QStringLiteral("BufferSize"), ui.cbBufferSize->currentIndex());
    settings->setValue(QStringLiteral("SampleRate"), ui.cbSampleRate->currentIndex());
    settings->setValue(QStringLiteral("Enable"), ui.chbEnable->isChecked());
    settings->setValue(QStringLiteral("RxGain"), ui.sbRxGain->value());
    settings->setValue(QStringLiteral("TxGain"), ui.sbTxGain->value());
}

void VacChannelOptions::readSettings(QSettings* settings)
{
    for (auto [key, box] : {std::pair<const char*, QComboBox*>{"RX", ui.cbDevicesRx}, {"TX", ui.cbDevicesTx}}) {
        const QString text = QString::fromUtf8(
            settings->value(QLatin1String(key), box->currentText().toUtf8()).toByteArray());
        // Gives -1 when the stored device is no longer listed; the current selection then stays.
        const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            box->setCurrentIndex(index);
    }
    // A missing key keeps the current row, since that is the default passed in. A stored value
    // that is unusable, such as 7, falls back to row 2: 1024 samples here and 22050 Hz below.
    ui.cbBufferSize->setCurrentIndex(storedIndex(
        settings->value(QStringLiteral("BufferSize"), ui.cbBufferSize->currentIndex()), ui.cbBufferSize->count(), 2));
    ui.cbSampleRate->setCurrentIndex(storedIndex(
        settings->value(QStringLiteral("SampleRate"), ui.cbSampleRate->currentIndex()), ui.cbSampleRate->count(), 2));
    ui.sbRxGain->setValue(storedGain(settings->value(QStringLiteral("RxGain"), ui.sbRxGain->value())));
    ui.sbTxGain->setValue(storedGain(settings->value(QStringLiteral("TxGain"), ui.sbTxGain->value())));
    // Ticks the box a second later, after the selections above are in place; as the timer's
    // context, this page cancels the call if it is destroyed first. A stored false does not untick
    // a box that is already on.
    if (settings->value(QStringLiteral("Enable"), ui.chbEnable->isChecked()).toBool())
        QTimer::singleShot(1000, this, [this] { ui.chbEnable->setChecked(true); });
}

// Changes visibility only: the TX selection stays and selectedTx() still returns it. VacChannel
// withholds the device through its own inputDisabled flag.
void VacChannelOptions::setTxCaptureHidden(bool hidden)
{
    // The element type is spelled out because the pointers are of different widget classes, from
    // which no common type can be deduced.
    for (QWidget* widget : std::initializer_list<QWidget*>{ui.cbDevicesTx, ui.lbStatus, ui.lbStatusTx, ui.label_5,
                                                          ui.sbTxGain, txMeter})
        widget->setHidden(hidden);
}
