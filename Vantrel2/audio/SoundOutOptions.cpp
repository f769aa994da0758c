/*
 * Builds and runs the sound-card page. The constructor lays out the form, fills the device boxes
 * from the provider's lists and then connects the signals. A change in a device or buffer box goes
 * out through onDevice() as deviceChanged, and the Enable box goes out as soundOutEnableChanged;
 * onOpen() and onClose() bring the outcome back as icons and info text. Box rows are positions in
 * outputDevices and inputDevices, the latter shifted by one, so lists and boxes must keep the same
 * order.
 */
#include "SoundOutOptions.h"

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
#include <QTimer>

namespace {

// Null for a row outside the list, such as the -1 of an empty box. The size is cast to int so that
// the comparison stays signed.
AudioDevicePtr deviceAt(const std::list<AudioDevicePtr>& devices, int index)
{
    if (index < 0 || index >= static_cast<int>(devices.size()))
        return nullptr;
    return *std::next(devices.begin(), index);
}

QWidget* spacerWidget(QWidget* parent, const char* name)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QComboBox* deviceBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxVisibleItems(30);
    // Ignored width keeps a long device name from widening the page; the box takes whatever the
    // grid gives it, down to 10 pixels.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    box->setMinimumWidth(10);
    return box;
}

QLabel* statusIcon(QWidget* parent, const char* name, const QString& picture)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(24, 24);
    label->setScaledContents(true);
    label->setPixmap(QPixmap(picture));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void selectText(QComboBox* box, const QString& text)
{
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A text that is not in the box, such as a saved device that is no longer present, leaves the
    // selection as it was.
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

SoundOutOptions::SoundOutOptions(SoundDeviceManagerAbstract* devices, QWidget* parent) : QWidget(parent)
{
    // Must come before buildForm(), which already loads icons from these resources.
    initSoundCardResources();
    buildForm();
    // Queued connections can carry only registered types, and deviceChanged passes this pointer.
    qRegisterMetaType<std::shared_ptr<AudioDeviceInfo>>("std::shared_ptr<AudioDeviceInfo>");

    auto* outputMeter = new RenderArea(this);
    outputMeter->setMinimumWidth(1);
    ui.pLayoutOutputLevel->addWidget(outputMeter);
    connect(this, &SoundOutOptions::outputSignalLevel, outputMeter, &RenderArea::setLevel);
    inputMeter = new RenderArea(this);
    inputMeter->setMinimumWidth(1);
    ui.pLayoutInputLevel->addWidget(inputMeter);
    connect(this, &SoundOutOptions::inputSignalLevel, inputMeter, &RenderArea::setLevel);

    // Without a manager or provider both lists stay empty: the output box has no row and the input
    // box only "Unused".
    std::shared_ptr<SoundDeviceProvider> provider;
    if (devices)
        provider = devices->provider();
    if (provider)
        outputDevices = provider->devices(SoundDeviceProvider::Playback);
    for (const AudioDevicePtr& device : outputDevices)
        ui.cbDevicesOut->addItem(device->name());
    ui.cbDevicesIn->addItem(tr("Unused"));
    if (provider)
        inputDevices = provider->devices(SoundDeviceProvider::Capture);
    for (const AudioDevicePtr& device : inputDevices)
        ui.cbDevicesIn->addItem(device->name());

    // Connected after filling, because the first item added to an empty box becomes current and
    // emits currentIndexChanged, which would report a device change nobody made.
    for (QComboBox* box : {ui.cbDevicesIn, ui.cbDevicesOut, ui.cbBufferSize})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &SoundOutOptions::onDevice);
    connect(ui.chbEnable, &QCheckBox::toggled, this, &SoundOutOptions::soundOutEnableChanged);
}

void SoundOutOptions::buildForm()
{
    setObjectName(QStringLiteral("SoundOutOptions"));
    resize(666, 443);
    setWindowTitle(QStringLiteral("Form"));
    auto* main = new QHBoxLayout(this);
    main->setObjectName(QStringLiteral("horizontalLayout"));

    auto* card = new QGroupBox(tr("Sound card"), this);
    card->setObjectName(QStringLiteral("groupBox"));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Row 0 holds the Enable box, rows 2 and 5 the input and output devices with their meters in
    // rows 4 and 6, row 8 the buffer length and row 11 the info text. Icons sit in column 1 and
    // boxes from column 2. The meter layouts stay empty until the constructor adds the meters.
    auto* grid = new QGridLayout(card);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(5, 45, 5, 5);

    ui.chbEnable = new QCheckBox(tr("Enable"), card);
    ui.chbEnable->setObjectName(QStringLiteral("chbEnable"));
    grid->addWidget(ui.chbEnable, 0, 0, 1, 5);
    QWidget* gap = spacerWidget(card, "widget");
    gap->setMinimumHeight(10);
    grid->addWidget(gap, 1, 2, 1, 1);
    grid->addWidget(spacerWidget(card, "widget_3"), 2, 0, 2, 1);
    ui.lbStatusIn = statusIcon(card, "lbStatusIn", soundCard::micDisable);
    grid->addWidget(ui.lbStatusIn, 2, 1, 1, 1);
    ui.cbDevicesIn = deviceBox(card, "cbDevicesIn");
    grid->addWidget(ui.cbDevicesIn, 2, 2, 1, 2);
    ui.pLayoutInputLevel = new QVBoxLayout;
    ui.pLayoutInputLevel->setObjectName(QStringLiteral("pLayoutInputLevel"));
    grid->addLayout(ui.pLayoutInputLevel, 4, 2, 1, 2);
    ui.lbStatus = statusIcon(card, "lbStatus", soundCard::headphoneDisable);
    grid->addWidget(ui.lbStatus, 5, 1, 1, 1);
    ui.cbDevicesOut = deviceBox(card, "cbDevicesOut");
    grid->addWidget(ui.cbDevicesOut, 5, 2, 1, 2);
    ui.pLayoutOutputLevel = new QVBoxLayout;
    ui.pLayoutOutputLevel->setObjectName(QStringLiteral("pLayoutOutputLevel"));
    grid->addLayout(ui.pLayoutOutputLevel, 6, 2, 1, 2);
    auto* bufferLabel = new QLabel(tr("Buffer:"), card);
    bufferLabel->setObjectName(QStringLiteral("label_2"));
    bufferLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(bufferLabel, 8, 0, 1, 2);
    ui.cbBufferSize = new QComboBox(card);
    ui.cbBufferSize->setObjectName(QStringLiteral("cbBufferSize"));
    ui.cbBufferSize->setMinimumWidth(100);
    // Gives six rows, 64 to 2048. SoundOut::open() computes 64 << row instead of reading the text,
    // so each row must stay twice the one before.
    for (int samples = 64; samples <= 2048; samples *= 2)
        ui.cbBufferSize->addItem(tr("%1 samples").arg(samples));
    ui.cbBufferSize->setCurrentIndex(0);
    grid->addWidget(ui.cbBufferSize, 8, 2, 1, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 8, 3, 1, 1);
    grid->addWidget(spacerWidget(card, "widget_2"), 9, 2, 1, 1);
    ui.lbInfo = new QLabel(card);
    ui.lbInfo->setObjectName(QStringLiteral("lbInfo"));
    ui.lbInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui.lbInfo->setWordWrap(true);
    ui.lbInfo->setMargin(4);
    grid->addWidget(ui.lbInfo, 11, 0, 1, 4);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 12, 2, 1, 1);
    main->addWidget(card);

    auto* lineOut = new QGroupBox(tr("Line out"), this);
    lineOut->setObjectName(QStringLiteral("groupBox_2"));
    ui.vlLineOutMain = new QVBoxLayout(lineOut);
    ui.vlLineOutMain->setObjectName(QStringLiteral("vlLineOutMain"));
    ui.vlLineOutMain->setContentsMargins(5, 30, 5, 5);
    main->addWidget(lineOut);
}

AudioDevicePtr SoundOutOptions::selectedOutput() const
{
    return deviceAt(outputDevices, ui.cbDevicesOut->currentIndex());
}

AudioDevicePtr SoundOutOptions::selectedInput() const
{
    // Row 0 is "Unused" and -1 means no row, both without a device; row 1 is the first entry of
    // inputDevices, hence the minus one.
    const int index = ui.cbDevicesIn->currentIndex();
    if (index <= 0)
        return nullptr;
    return deviceAt(inputDevices, index - 1);
}

void SoundOutOptions::onDevice(int index)
{
    // Qt reports -1 when a box loses its selection, and without an output device there is nothing
    // to announce.
    if (index < 0 || ui.cbDevicesOut->currentIndex() < 0 || outputDevices.empty())
        return;
    // Carries the output device even when the input or buffer box changed; a receiver reads the
    // input through selectedInput().
    emit deviceChanged(selectedOutput());
}

void SoundOutOptions::onOpen()
{
    ui.lbStatus->setPixmap(QPixmap(soundCard::headphoneEnable));
    ui.lbStatusIn->setPixmap(QPixmap(ui.cbDevicesIn->currentIndex() != 0 ? soundCard::micEnable : soundCard::micDisable));
    const AudioDevicePtr output = selectedOutput();
    // "A:Card:Out" splits into three parts, of which updateInfo() shows "A" as driver and "Out" as
    // device. A name without a colon is shown as both. The parts are kept so that the text can be
    // rebuilt when only the buffer length changes.
    infoParts = output ? output->name().split(QLatin1Char(':'), Qt::SkipEmptyParts) : QStringList();
    updateInfo();
}

void SoundOutOptions::onClose()
{
    ui.lbStatus->setPixmap(QPixmap(soundCard::headphoneDisable));
    ui.lbStatusIn->setPixmap(QPixmap(soundCard::micDisable));
    ui.lbInfo->clear();
}

void SoundOutOptions::setSoundOutEnable(bool state)
{
    // Works like a click: a changed state emits soundOutEnableChanged, the same state emits
    // nothing.
    ui.chbEnable->setChecked(state);
}

void SoundOutOptions::setBufferSamples(uint value)
{
    bufferSamples = static_cast<int>(value);
    updateInfo();
}

void SoundOutOptions::updateInfo()
{
    // Empty until the first onOpen(), so there is no driver or device to show yet.
    if (infoParts.isEmpty()) {
        ui.lbInfo->setText(QString());
        return;
    }
    // The sample rate and format are fixed text, not read from the stream, so a change to
    // SoundOut's m_format must be repeated here.
    ui.lbInfo->setText(QStringLiteral("<span style=\" color:#a7a7a7;\">") + QStringLiteral("<p>Driver: ")
        + infoParts.first() + QStringLiteral("</p>") + QStringLiteral("<p>Device: ") + infoParts.last()
        + QStringLiteral("</p>") + QStringLiteral("<p>Buffer size: ") + QString::number(bufferSamples)
        + QStringLiteral(" samples</p>") + QStringLiteral("<p>Sample rate: ") + QString::number(48000)
        + QStringLiteral(" Hz</p>") + QStringLiteral("<p>Sample format: float 32 bit</p></span>"));
}

void SoundOutOptions::writeSettings(QSettings* settings) const
{
    // Devices are stored by name because their rows shift as devices come and go; the buffer
    // length is stored as a row of a fixed list. When input is disabled the key is not written, so
    // an earlier saved choice is kept.
    if (!inputDisabled)
        settings->setValue(QStringLiteral("Input"), ui.cbDevicesIn->currentText().toUtf8());
    settings->setValue(QStringLiteral("Output"), ui.cbDevicesOut->currentText().toUtf8());
    settings->setValue(QStringLiteral("BufferSize"), ui.cbBufferSize->currentIndex());
    settings->setValue(QStringLiteral("Enable"), ui.chbEnable->isChecked());
}

void SoundOutOptions::readSettings(QSettings* settings)
{
    // A box that changes row here passes through onDevice() as a user's choice would, so an output
    // that is already enabled reopens with it.
    if (!inputDisabled)
        selectText(ui.cbDevicesIn, QString::fromUtf8(settings->value(QStringLiteral("Input")).toByteArray()));
    selectText(ui.cbDevicesOut, QString::fromUtf8(settings->value(QStringLiteral("Output")).toByteArray()));
    bool number = false;
    int buffer = settings->value(QStringLiteral("BufferSize"), 2).toInt(&number);
    // An unreadable value, or a row outside 0 to 5, falls back to row 2, 256 samples.
    if (!number || buffer < 0 || buffer >= ui.cbBufferSize->count())
        buffer = 2;
    ui.cbBufferSize->setCurrentIndex(buffer);
    // The box is ticked half a second later from the event loop, after the device and buffer rows
    // above are restored, so the output opens with them. With this page as context, the timer's
    // call is dropped if the page is deleted first.
    if (settings->value(QStringLiteral("Enable"), false).toBool())
        QTimer::singleShot(500, this, [this] { ui.chbEnable->setChecked(true); });
}
