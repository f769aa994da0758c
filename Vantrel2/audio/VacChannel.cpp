/*
 * Runs one audio stream between the two devices chosen on an options page that it creates itself.
 * The page's signals drive it: the Enable box opens and closes the stream, a changed list restarts
 * it, and the gain boxes act on it directly. open() copies the page's format, devices and gains
 * into the stream before starting it; a timer then feeds the levels back to the page's meters.
 * Both open() and close() also set the Enable box, which calls them again, so m_opened must change
 * before the box does. Without a device provider there is no stream and both return at once.
 */
#include "VacChannel.h"

#include "PromptService.h"
#include "SoundDeviceManagerAbstract.h"
#include "VacChannelOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

namespace {

constexpr int kLevelIntervalMs = 30;
constexpr float kSilentDb = -100.0f;

// Stands in until setSource() supplies a callback, so a stream opened earlier plays zeros.
bool silenceSource(std::vector<float>&, std::vector<float>& out, std::uint64_t, std::uint64_t)
{
    std::fill(out.begin(), out.end(), 0.0f);
    return true;
}

// Window pointers are kept as integers in application properties; an unset property gives 0, which
// boxParent() turns into a null parent.
quint64 windowProperty(const char* name)
{
    return qApp ? qApp->property(name).toULongLong() : 0;
}

} // namespace

VacChannel::VacChannel(SoundDeviceManagerAbstract* devices, QObject* parent) : VacAbstract(parent)
{
    m_mainWindow = windowProperty("AppMainWindow");
    m_optionsWindow = windowProperty("AppMainOptions");
    m_source = &silenceSource;
    // Created without a parent, so this object owns the page until some parent adopts it; the
    // QPointer turns null if that parent deletes it.
    m_options = new VacChannelOptions(devices);
    m_rxDevice = m_options->selectedRx();
    m_txDevice = m_options->selectedTx();
    if (std::shared_ptr<SoundDeviceProvider> provider = devices ? devices->provider() : nullptr)
        m_stream = provider->createStream(m_format, m_txDevice, m_format, m_rxDevice);

    connect(this, &VacAbstract::opened, m_options, &VacChannelOptions::onOpen);
    connect(this, &VacAbstract::closed, m_options, &VacChannelOptions::onClose);
    m_levelTimer.setInterval(kLevelIntervalMs);
    connect(&m_levelTimer, &QTimer::timeout, this, &VacChannel::onTimer);
    connect(m_options, &VacChannelOptions::deviceChanged, this, &VacChannel::onDevice);
    connect(m_options, &VacChannelOptions::vacEnableChanged, this, [this](bool on) {
        if (on)
            open();
        else
            close();
    }, Qt::DirectConnection);
    connect(m_options, &VacChannelOptions::rxGainChanged, this, [this](int dB) {
        if (m_stream)
            m_stream->setOutputGain(dB);
    }, Qt::DirectConnection);
    connect(m_options, &VacChannelOptions::txGainChanged, this, [this](int dB) {
        if (m_stream)
            m_stream->setInputGain(dB);
    }, Qt::DirectConnection);
}

VacChannel::~VacChannel()
{
    // Must come before the page is deleted, since closing still updates its box and meters.
    close();
    if (m_options && !m_options->parent())
        delete m_options.data();
}

VacChannelOptions* VacChannel::options() const
{
    return m_options;
}

void VacChannel::setSource(SoundCallback source)
{
    const bool wasOpen = m_opened;
    // The running stream was started with the old callback, so it is stopped before the swap and
    // restarted only if it was open.
    close();
    m_source = std::move(source);
    if (wasOpen)
        open();
}

void VacChannel::open()
{
    if (!m_stream || m_opened)
        return;
    const std::uint64_t previousBlock = m_format.bufferSamples;
    // No selection (-1) counts as 0. Index 3 gives 256 << 3 = 2048 samples; without a page the
    // format is 256 samples at 48000 Hz.
    const int bufferIndex = m_options ? std::max(0, m_options->ui.cbBufferSize->currentIndex()) : 0;
    m_format.bufferSamples = 256u << bufferIndex;
    m_format.sampleRate = static_cast<std::uint64_t>(
        VacChannelOptions::sampleRateAt(m_options ? m_options->ui.cbSampleRate->currentIndex() : 5));
    if (m_options) {
        m_options->bufferSamples = static_cast<int>(m_format.bufferSamples);
        m_options->updateInfo();
    }
    m_stream->setInputFormat(m_format);
    m_stream->setOutputFormat(m_format);
    // A receive-only radio takes no transmit audio, whatever device the page names.
    m_stream->setInputDevice(inputDisabled ? nullptr : m_txDevice);
    m_stream->setOutputDevice(m_rxDevice);
    m_stream->setInputGain(m_options ? m_options->ui.sbTxGain->value() : 0);
    m_stream->setOutputGain(m_options ? m_options->ui.sbRxGain->value() : 0);
    if (m_format.bufferSamples != previousBlock)
        emit bufferSizeChanged(static_cast<uint>(m_format.bufferSamples));
    if (!m_stream->start(m_source)) {
        // m_opened is still false here, so the close() set off by unticking returns early and
        // closed() has to be emitted by hand.
        setBox(false);
        qWarning("VAC: the sound device cannot be opened");
        // Every switch that shows the channel turns off with it.
        emit closed();
        // Told without waiting: the window and the radio go on meanwhile.
        vtr::PromptService::Message notice;
        notice.kind = vtr::PromptService::Kind::Critical;
        notice.parent = boxParent();
        notice.title = QCoreApplication::applicationName();
        notice.text = tr("Failed to open VAC device!");
        vtr::prompts().notice(notice);
        return;
    }
    m_opened = true;
    emit opened();
    setBox(true);
    m_levelTimer.start();
}

void VacChannel::close()
{
    if (!m_stream || !m_opened)
        return;
    m_levelTimer.stop();
    m_stream->stop();
    m_opened = false;
    setBox(false);
    emit closed();
    if (m_options) {
        // Drops the meters to the bottom; with the timer stopped they would otherwise keep the
        // last reading.
        emit m_options->txSignalLevel(kSilentDb);
        emit m_options->rxSignalLevel(kSilentDb);
    }
}

void VacChannel::setBox(bool on)
{
    if (m_options)
        m_options->ui.chbEnable->setChecked(on);
}

QWidget* VacChannel::boxParent() const
{
    auto* options = reinterpret_cast<QWidget*>(m_optionsWindow);
    if (options && QApplication::activeWindow() == options)
        return options;
    return reinterpret_cast<QWidget*>(m_mainWindow);
}

void VacChannel::onTimer()
{
    if (!m_stream || !m_options)
        return;
    emit m_options->txSignalLevel(m_stream->inputLevel());
    emit m_options->rxSignalLevel(m_stream->outputLevel());
}

void VacChannel::onDevice()
{
    // Saved first because close() clears m_opened. Block length and sample rate changes arrive
    // here too, and open() reads those afresh from the page.
    const bool wasOpen = m_opened;
    if (m_options) {
        m_rxDevice = m_options->selectedRx();
        m_txDevice = m_options->selectedTx();
    }
    close();
    if (inputDisabled)
        m_txDevice.reset();
    if (wasOpen)
        open();
}
