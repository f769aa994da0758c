/*
 * Links one receiver to a CW skimmer program in two ways: a telnet client exchanges frequencies
 * with it, and a sound-card stream plays the receiver's IQ samples to it. Frequencies from the
 * program go out through sendLoFreq() and sendQsy(); requests from the skimmer come back through
 * onTuningRequest() as vfoChanged. The connect button and the enable box are the real switches:
 * settings, timers and failures change them, and their toggled signals run doConnect(),
 * startDevice() and stopDevice(). m_running tells whether the sound side is on and makes repeated
 * starts and stops harmless.
 */
#include "SkimmerControlItem.h"

#include "ui_SkimmerControlItem.h"

#include "Bridge.h"
#include "Clock.h"
#include "EventLoopHelpers.h"
#include "PromptService.h"
#include "RenderArea.h"
#include "SoundDeviceManagerAbstract.h"
#include "TelnetClient.h"

#include <QApplication>
#include <QFile>
#include <QSettings>

#include <cmath>
#include <limits>

namespace {

// The meter is refreshed about 30 times a second.
constexpr int kLevelIntervalMs = 33;
constexpr double kSilentLevel = -60.0;
constexpr int kDefaultPort = 7300;

// Each receiver has its own settings group: receiver 0 uses "Skimmer0".
QString groupName(int receiverIndex)
{
    return QStringLiteral("Skimmer") + QString::number(receiverIndex);
}

// Texts are stored as their UTF-8 bytes; an older file's plain text reads the same.
QString textValue(const QVariant& value)
{
    return QString::fromUtf8(value.toByteArray());
}

QByteArray textBytes(const QString& text)
{
    return text.toUtf8();
}

// A port from a file: the number, or -1 when it is none or out of range.
int portValue(const QVariant& value)
{
    bool ok = false;
    const int port = value.toInt(&ok);
    // Both "70000" and "abc" give -1, so a caller needs a single test to choose its fallback.
    return ok && port >= 0 && port <= 65535 ? port : -1;
}

// An index from a file below 'count', or -1.
int indexValue(const QVariant& value, int count)
{
    bool ok = false;
    const int index = value.toInt(&ok);
    return ok && index >= 0 && index < count ? index : -1;
}

QWidget* mainWindow()
{
    // The property carries the window's address as a number; when it is not set the number is 0
    // and the result a null parent.
    return qApp ? reinterpret_cast<QWidget*>(qApp->property("AppMainWindow").toULongLong()) : nullptr;
}

} // namespace

SkimmerControlItem::SkimmerControlItem(int receiverIndex)
    : SkimmerControlItem(receiverIndex, Bridge::instance()->soundDeviceManager())
{
}

SkimmerControlItem::SkimmerControlItem(int receiverIndex, SoundDeviceManagerAbstract* devices)
    : QWidget(nullptr), ui(new Ui::SkimmerControlItem), m_receiverIndex(receiverIndex)
{
    ui->setupUi(this);
    // Creation counts as a local change, so tuning requests are also held off just after the
    // start.
    m_localChangeMs = vtr::currentClock().monotonicMs();
    m_client = new TelnetClient(this);

    // The IQ output.
    m_meter = new RenderArea(ui->groupBox);
    m_meter->setMinimumWidth(50);
    m_meter->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    ui->gridLayoutIq->addWidget(m_meter, 1, 1);

    // Without a device manager the provider stays null: the card list is empty, no stream is made
    // and the enable box is switched off below.
    const std::shared_ptr<SoundDeviceProvider> provider = devices ? devices->provider() : nullptr;
    if (provider) {
        for (const AudioDevicePtr& device : provider->devices(SoundDeviceProvider::Playback)) {
            if (!device)
                continue;
            // The device and its combo entry are added together and null devices are skipped in
            // both, so combo index i is m_devices[i]. deviceAt() relies on this.
            m_devices.push_back(device);
            ui->cbPaOut->addItem(device->name());
        }
    }
    if (!m_devices.empty())
        ui->cbPaOut->setCurrentIndex(0);
    // The callback captures this object, so the stream has to be stopped before the object goes;
    // the destructor does that first.
    m_callback = [this](std::vector<float>& in, std::vector<float>& out, std::uint64_t inChannels,
                        std::uint64_t outChannels) { return fillOutput(in, out, inChannels, outChannels); };
    m_params.bufferSamples = 1024;
    m_params.channels = 2;
    // Each combo step doubles the rate: index 0 gives 48000, 1 gives 96000, 2 gives 192000. An
    // empty combo's -1 is raised to 0.
    m_params.sampleRate = std::uint64_t(48000) << std::max(0, ui->cbPaSampleRate->currentIndex());
    m_selected = deviceAt(ui->cbPaOut->currentIndex());
    if (provider)
        m_stream = provider->createStream(m_params, nullptr, m_params, m_selected);
    // Without a sound-device provider nothing can be played.
    if (!m_stream)
        ui->chbEnable->setEnabled(false);

    connect(ui->pbConnect, &QPushButton::toggled, this, &SkimmerControlItem::doConnect);
    connect(ui->chbQsy, &QCheckBox::toggled, this, &SkimmerControlItem::changedQsy);
    // Queued, so the log and the tuning handler run from this object's event loop and not inside
    // the client's emit.
    connect(m_client, &TelnetClient::message, ui->tbTelnetLog, &QTextBrowser::append, Qt::QueuedConnection);
    connect(m_client, &TelnetClient::freq, this, &SkimmerControlItem::onTuningRequest, Qt::QueuedConnection);
    // Card and rate are locked while the box is ticked, because startDevice() reads them only once
    // per start.
    connect(ui->chbEnable, &QCheckBox::toggled, ui->cbPaOut, &QWidget::setDisabled);
    connect(ui->chbEnable, &QCheckBox::toggled, ui->cbPaSampleRate, &QWidget::setDisabled);
    // Must stay connected after the two lines that disable the combos. When startDevice() fails it
    // unticks the box from inside this handler, and the nested signal enables the combos again;
    // were this connected first, the outer signal would then disable them with the box unticked.
    connect(ui->chbEnable, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            startDevice();
        else
            stopDevice();
    }, Qt::DirectConnection);
    connect(&m_levelTimer, &QTimer::timeout, this, &SkimmerControlItem::onTimer);
}

SkimmerControlItem::~SkimmerControlItem()
{
    // The stream, pump and timer are stopped while the members they work with still exist.
    stopDevice();
    m_client->stop();
    m_iq.setReceiverBuffer(nullptr);
    delete ui;
}

void SkimmerControlItem::markLocalChange()
{
    m_localChangeMs = vtr::currentClock().monotonicMs();
}

// Here 'channel' is compared with the receiver index; changes for other receivers are ignored. The
// LO frequency is sent whatever the QSY boxes say.
void SkimmerControlItem::setCentralFreq(quint32 channel, double freq)
{
    if (channel != quint32(m_receiverIndex))
        return;
    markLocalChange();
    m_centralFreq = freq;
    sendLoFreq(freq);
}

void SkimmerControlItem::setTuneFreq(quint32 receiver, double freq)
{
    if (receiver != quint32(m_receiverIndex))
        return;
    markLocalChange();
    // Remembered even while QSY is off, so that changedQsy() can send it when the box is ticked.
    m_tuneFreq = freq;
    sendQsy(freq);
}

void SkimmerControlItem::doConnect(bool state)
{
    // Also ends the nested call made when the button is released below for a missing address: the
    // client is not running then, so no connectTelnet(false) is emitted.
    if (state == m_client->running())
        return;
    if (!state) {
        m_client->stop();
        emit connectTelnet(m_receiverIndex, false);
        return;
    }
    const QString password = ui->lePassword->text();
    const QString callsign = ui->leCallsign->text();
    const int port = ui->sbPort->value();
    const QString address = ui->leAddress->text();
    if (address.isEmpty()) {
        vtr::prompts().warning(nullptr, QCoreApplication::applicationName() + tr("  CW Skimmer"),
                               QCoreApplication::translate("TelnetClient",
                                                           "Localhost name is missing, please enter localhost address!"));
        ui->pbConnect->setChecked(false);
        return;
    }
    // The fields are handed over before start(), so later edits take effect with the next connect.
    m_client->setHost(address);
    m_client->setPort(quint16(port));
    m_client->setCallsign(callsign);
    m_client->setPassword(password);
    m_client->setLoginState(TelnetClient::LoginState::NotLoggedIn);
    m_client->setRunning(true);
    m_client->start();
    emit connectTelnet(m_receiverIndex, true);
}

void SkimmerControlItem::connecting()
{
    // Pressing the button runs doConnect(true) through its toggled signal; if it is already
    // pressed nothing happens.
    ui->pbConnect->setChecked(true);
}

void SkimmerControlItem::changedQsy(bool enable)
{
    // Brings the skimmer to the last known frequency at once rather than at the next tuning step.
    if (enable)
        sendQsy(m_tuneFreq);
}

void SkimmerControlItem::on4K(bool)
{
    refreshComboBoxItems(ui->cbPaOut);
    refreshComboBoxItems(ui->cbPaSampleRate);
}

void SkimmerControlItem::sendLoFreq(double freq)
{
    // Truncated to a 32-bit signed count of hertz; values beyond it are held at its ends.
    constexpr double lowest = std::numeric_limits<qint32>::min();
    constexpr double highest = std::numeric_limits<qint32>::max();
    // The clamp comes before the cast because converting a double outside the range is undefined.
    // NaN would pass through the clamp, so it is replaced by 0. A frequency of 14074000.9 is sent
    // as 14074000.
    const qint32 hz = std::isnan(freq) ? 0 : qint32(std::clamp(std::trunc(freq), lowest, highest));
    emit m_client->sending(QStringLiteral("SKIMMER/LO_FREQ ") + QString::number(hz));
}

void SkimmerControlItem::sendQsy(double freq)
{
    if (!ui->chbQsy->isChecked())
        return;
    // Sent in kilohertz with three decimals: 14074000 Hz becomes "14074.000".
    emit m_client->sending(QStringLiteral("SKIMMER/QSY ") + QString::number(freq / 1000.0, 'f', 3));
}

void SkimmerControlItem::onTuningRequest(double value)
{
    if (!ui->chbQsySkimmer->isChecked())
        return;
    // A request that arrives within kHoldOffMs of a local change is dropped, not delayed, so the
    // skimmer cannot pull the receiver back while the operator tunes.
    if (vtr::currentClock().monotonicMs() - m_localChangeMs <= kHoldOffMs)
        return;
    emit vfoChanged(quint32(m_receiverIndex), 0, value);
}

void SkimmerControlItem::armEnable()
{
    // With this object as context, the timer's call is dropped if the item is deleted before the
    // delay ends.
    QTimer::singleShot(m_enableDelayMs, this, &SkimmerControlItem::connecting);
}

// Shared by settings and profiles. Profiles leave out the two QSY boxes, and readProfile() does
// not touch them either.
void SkimmerControlItem::writeCommon(QSettings* settings, bool withQsy)
{
    settings->beginGroup(groupName(m_receiverIndex));
    settings->setValue(QStringLiteral("Host"), textBytes(ui->leAddress->text()));
    settings->setValue(QStringLiteral("Port"), ui->sbPort->value());
    settings->setValue(QStringLiteral("Callsign"), textBytes(ui->leCallsign->text()));
    settings->setValue(QStringLiteral("Password"), textBytes(ui->lePassword->text()));
    if (withQsy) {
        settings->setValue(QStringLiteral("QSY"), ui->chbQsy->isChecked());
        settings->setValue(QStringLiteral("QsyFromSkimmer"), ui->chbQsySkimmer->isChecked());
    }
    settings->setValue(QStringLiteral("Enable"), ui->pbConnect->isChecked());
    settings->setValue(QStringLiteral("SoundCard"), textBytes(ui->cbPaOut->currentText()));
    settings->setValue(QStringLiteral("SampleRate"), ui->cbPaSampleRate->currentIndex());
    settings->setValue(QStringLiteral("SoundCardEnable"), ui->chbEnable->isChecked());
    settings->endGroup();
    // Called after endGroup(), once all values of the group are set, so its sync writes them
    // together.
    protectFile(settings);
}

// The file holds the password: written out now and made readable by its owner only. Qt rewrites
// a settings file through a copy that takes over the file's mode, so later writes keep it.
void SkimmerControlItem::protectFile(QSettings* settings)
{
    // The sync comes first because the file may not exist on disk until then, and permissions can
    // only be set on an existing file.
    settings->sync();
    const QString path = settings->fileName();
    // Settings kept outside a file, such as in the Windows registry, have no such path and are
    // skipped.
    if (!path.isEmpty() && QFile::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void SkimmerControlItem::writeSettings(QSettings* settings)
{
    writeCommon(settings, true);
}

void SkimmerControlItem::writeProfile(QSettings* settings)
{
    writeCommon(settings, false);
}

// Loads the full state: a missing text, port or switch gets its default, unlike in readProfile().
void SkimmerControlItem::readSettings(QSettings* settings)
{
    settings->beginGroup(groupName(m_receiverIndex));
    ui->leAddress->setText(textValue(settings->value(QStringLiteral("Host"), QByteArray("localhost"))));
    const int port = portValue(settings->value(QStringLiteral("Port"), kDefaultPort));
    // A stored port of 70000 is rejected by portValue() and becomes 7300.
    ui->sbPort->setValue(port < 0 ? kDefaultPort : port);
    ui->leCallsign->setText(textValue(settings->value(QStringLiteral("Callsign"))));
    ui->lePassword->setText(textValue(settings->value(QStringLiteral("Password"))));
    ui->chbQsy->setChecked(settings->value(QStringLiteral("QSY"), false).toBool());
    ui->chbQsySkimmer->setChecked(settings->value(QStringLiteral("QsyFromSkimmer"), false).toBool());
    if (settings->value(QStringLiteral("Enable"), false).toBool())
        armEnable();
    // Reports the button as it is now; a connection armed just above is announced later by
    // doConnect().
    emit connectTelnet(m_receiverIndex, ui->pbConnect->isChecked());
    const int rate = indexValue(settings->value(QStringLiteral("SampleRate"), 0), ui->cbPaSampleRate->count());
    ui->cbPaSampleRate->setCurrentIndex(rate < 0 ? 0 : rate);
    const int card = ui->cbPaOut->findText(textValue(settings->value(QStringLiteral("SoundCard"))),
                                           Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A card that is no longer present is not found, and the current selection stays.
    if (card >= 0)
        ui->cbPaOut->setCurrentIndex(card);
    const bool enable = settings->value(QStringLiteral("SoundCardEnable"), false).toBool();
    settings->endGroup();
    // Applied last, since ticking the box starts the device at once with the card and rate chosen
    // above. The group is closed by then, so a warning shown on failure does not leave it open.
    ui->chbEnable->setChecked(enable);
}

// Applies the keys the profile contains and leaves the other fields as they are. A stored "Enable"
// of false does not disconnect a running client.
void SkimmerControlItem::readProfile(QSettings* settings)
{
    settings->beginGroup(groupName(m_receiverIndex));
    const auto has = [settings](const char* key) { return settings->contains(QLatin1String(key)); };
    if (has("Host"))
        ui->leAddress->setText(textValue(settings->value(QStringLiteral("Host"))));
    if (has("Port")) {
        const int port = portValue(settings->value(QStringLiteral("Port")));
        // An invalid port keeps the present one; there is no fallback to the default here.
        if (port >= 0)
            ui->sbPort->setValue(port);
    }
    if (has("Callsign"))
        ui->leCallsign->setText(textValue(settings->value(QStringLiteral("Callsign"))));
    if (has("Password"))
        ui->lePassword->setText(textValue(settings->value(QStringLiteral("Password"))));
    if (settings->value(QStringLiteral("Enable"), false).toBool())
        armEnable();
    emit connectTelnet(m_receiverIndex, ui->pbConnect->isChecked());
    if (has("SampleRate")) {
        const int rate = indexValue(settings->value(QStringLiteral("SampleRate")), ui->cbPaSampleRate->count());
        if (rate >= 0)
            ui->cbPaSampleRate->setCurrentIndex(rate);
    }
    if (has("SoundCard")) {
        const int card = ui->cbPaOut->findText(textValue(settings->value(QStringLiteral("SoundCard"))),
                                               Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (card >= 0)
            ui->cbPaOut->setCurrentIndex(card);
    }
    // The current state is the default, so a profile without this key neither starts nor stops the
    // device.
    const bool enable = settings->value(QStringLiteral("SoundCardEnable"), ui->chbEnable->isChecked()).toBool();
    settings->endGroup();
    ui->chbEnable->setChecked(enable);
}

AudioDevicePtr SkimmerControlItem::deviceAt(int index) const
{
    // An empty combo's index of -1 gives null.
    return index >= 0 && std::size_t(index) < m_devices.size() ? m_devices[std::size_t(index)] : nullptr;
}

void SkimmerControlItem::setReceiverBuffer(void* buffer)
{
    m_iq.setReceiverBuffer(static_cast<SkimmerIqOutput::ReceiverBuffer*>(buffer));
}

void SkimmerControlItem::setInputRate(double rate)
{
    // NaN, infinite, zero and negative rates are ignored, and an unchanged rate does not interrupt
    // playback.
    if (!std::isfinite(rate) || rate <= 0.0 || rate == m_iq.inputRate())
        return;
    // Read before stopDevice(), which clears the flag. The restart passes through startDevice(),
    // so the output is prepared again for the new input rate.
    const bool running = m_running.load();
    if (running)
        stopDevice();
    m_iq.setInputRate(rate);
    if (running)
        startDevice();
}

bool SkimmerControlItem::fillOutput(std::vector<float>& in, std::vector<float>& out,
                                    std::uint64_t inChannels, std::uint64_t outChannels)
{
    return m_iq.fillOutput(in, out, inChannels, outChannels);
}

void SkimmerControlItem::startDevice()
{
    if (!m_stream) {
        // Nothing to play on: the box cannot stay ticked.
        ui->chbEnable->setChecked(false);
        return;
    }
    // Set before anything is started, so that stopDevice() on the failure path below finds the
    // flag set and cleans up.
    if (m_running.exchange(true))
        return;
    const int index = ui->cbPaSampleRate->currentIndex();
    m_params.sampleRate = std::uint64_t(48000) << std::max(0, index);
    const bool prepared = m_iq.prepare(double(m_params.sampleRate));
    m_stream->setOutputFormat(m_params);
    m_selected = deviceAt(ui->cbPaOut->currentIndex());
    m_stream->setOutputDevice(m_selected);
    // When preparing failed, the stream is not started at all.
    if (!prepared || !m_stream->start(m_callback)) {
        // If the box was ticked, its toggled signal already runs stopDevice(), and the direct call
        // after it returns at once.
        ui->chbEnable->setChecked(false);
        stopDevice(); // when the box was not ticked (a restart)
        vtr::prompts().warning(mainWindow(), QCoreApplication::applicationName(),
                               tr("Failed to pen sound card for CW Skimmer!"));
        return;
    }
    // The pump and the meter timer run only after the stream has started.
    m_iq.startPump();
    m_levelTimer.start(kLevelIntervalMs);
}

void SkimmerControlItem::stopDevice()
{
    // Unticking, a failed start, a rate change and the destructor can all come here; the exchange
    // lets only the first call after a start do the work.
    if (!m_running.exchange(false))
        return;
    // The pump stops before the stream, the reverse of the order in startDevice().
    m_iq.stopPump();
    if (m_stream)
        m_stream->stop();
    m_levelTimer.stop();
    // Otherwise the meter would keep showing the last level played.
    m_meter->setLevel(kSilentLevel);
}

void SkimmerControlItem::onTimer()
{
    if (m_stream)
        m_meter->setLevel(double(m_stream->outputLevel()) + 20.0);
}
