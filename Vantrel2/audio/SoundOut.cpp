/*
 * Plays the source through one or two streams. With one stream the source is called straight from
 * it. When the device names point to different drivers, onInputBlock() writes captured blocks to
 * m_ring and onOutputBlock() reads them back before it calls the source. The page's Enable box is
 * the switch: its signal sets m_enabled and calls open() or close(), and setEnable() and
 * failStart() act by changing the box. open() sets devices, channel count and scratch buffer
 * before a stream starts, because the callbacks read them without a lock.
 */
#include "SoundOut.h"

#include "Bridge.h"
#include "CwCoreAbstract.h"
#include "CwKeyControl.h"
#include "CwSync.h"
#include "EventLoopHelpers.h"
#include "SoundCardResources.h"
#include "SoundDeviceManagerAbstract.h"
#include "SoundOutOptions.h"
#include "SoundOutStatusbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>

namespace {

// In floats, 16384 of them; the longest block the page offers, 2048 stereo frames, takes 4096.
constexpr int kRingSamples = 0x4000;
constexpr int kLevelIntervalMs = 30;
constexpr float kSilentDb = -100.0f;

// The source until setSource() brings another: open() needs one, and the device then plays zeros.
bool silenceSource(std::vector<float>&, std::vector<float>& out, std::uint64_t, std::uint64_t)
{
    std::fill(out.begin(), out.end(), 0.0f);
    return true;
}

QPointer<SoundOut> g_instance;

} // namespace

// Runs as the application object goes: the page and icons no window adopted go with it.
void deleteSoundOutWidgets()
{
    if (g_instance)
        g_instance->deleteUnadoptedWidgets();
}

SoundOut* SoundOut::instance()
{
    // Nothing here deletes the object, so its destructor does not run at exit. The post routine,
    // which Qt calls as the application object is destroyed, removes the widgets instead, since
    // widgets must not outlive it.
    static SoundOut* out = [] {
        Bridge* bridge = Bridge::instance();
        auto* created = new SoundOut(bridge->soundDeviceManager(), bridge->cwCoreManager());
        g_instance = created;
        qAddPostRoutine(deleteSoundOutWidgets);
        return created;
    }();
    return out;
}

SoundOut::SoundOut(SoundDeviceManagerAbstract* devices, CwCoreManagerAbstract* cores, QObject* parent)
    : SoundOutAbstract(parent)
{
    initSoundCardResources();
    m_ring.resize(kRingSamples);

    m_options = new SoundOutOptions(devices);
    m_statusbar = new SoundOutStatusbar;
    m_statusbar->lbMic->setFixedSize(16, 16);
    m_statusbar->lbHeadphone->setFixedSize(16, 16);

    if (cores)
        m_cwCore = cores->createCore();

    // Without an output device the pointer stays null and open() returns at once; a null input
    // device stands for "Unused".
    if (!m_options->outputDevices.empty())
        m_outputDevice = m_options->selectedOutput();
    m_inputDevice = m_options->selectedInput();

    // Both streams are made up front and open() decides whether the second is needed. Without a
    // provider they stay null and open() does nothing.
    if (std::shared_ptr<SoundDeviceProvider> provider = devices ? devices->provider() : nullptr) {
        m_mainStream = provider->createStream(m_format, m_inputDevice, m_format, m_outputDevice);
        m_inputStream = provider->createStream(m_format, m_inputDevice, m_format, m_outputDevice);
    }
    // Only the main stream gets the core, as it is the one that plays in both arrangements.
    if (m_mainStream)
        m_mainStream->setCwCore(m_cwCore);

    m_inputCallback = [this](std::vector<float>& in, std::vector<float>& out, std::uint64_t inCh, std::uint64_t outCh) {
        return onInputBlock(in, out, inCh, outCh);
    };
    m_outputCallback = [this](std::vector<float>& in, std::vector<float>& out, std::uint64_t inCh, std::uint64_t outCh) {
        return onOutputBlock(in, out, inCh, outCh);
    };

    connect(m_options, &SoundOutOptions::deviceChanged, this, &SoundOut::onDevice);
    // Direct, so the output has opened or closed and m_enabled is settled by the time setChecked()
    // returns.
    connect(m_options, &SoundOutOptions::soundOutEnableChanged, this, [this](bool state) {
        m_enabled = state;
        if (state)
            open();
        else
            close();
    }, Qt::DirectConnection);
    connect(this, &SoundOut::opened, m_options, &SoundOutOptions::onOpen);
    connect(this, &SoundOut::closed, m_options, &SoundOutOptions::onClose);
    m_levelTimer.setInterval(kLevelIntervalMs);
    connect(&m_levelTimer, &QTimer::timeout, this, &SoundOut::onTimer);
    connect(CwSync::instance(), &CwSync::cwParamChanged, this, &SoundOut::onCwParam);
    if (m_cwCore) {
        CwCoreAbstract* core = m_cwCore.get();
        // The core is the context object: the calls are queued to its thread, and the connection
        // ends with it, so the raw pointer is not used after the core is gone.
        connect(CwKeyControl::instance(), qOverload<uint, uint, bool, bool>(&CwKeyControlAbstract::key), core,
            [core](uint, uint, bool dash, bool dot) {
                core->dash(dash);
                core->dot(dot);
            }, Qt::QueuedConnection);
        connect(CwKeyControl::instance(), qOverload<uint, uint, bool>(&CwKeyControlAbstract::key), core,
            [core](uint, uint, bool down) { core->key(down); }, Qt::QueuedConnection);
    }
    m_source = &silenceSource;
}

SoundOut::~SoundOut()
{
    // The streams call back into this object, so they stop before its members are destroyed.
    if (m_mainStream)
        m_mainStream->stop();
    if (m_inputStream)
        m_inputStream->stop();
    deleteUnadoptedWidgets();
}

SoundOutOptions* SoundOut::options() const
{
    return m_options;
}

SoundOutStatusbar* SoundOut::statusbar() const
{
    return m_statusbar;
}

void SoundOut::deleteUnadoptedWidgets()
{
    // A widget with a parent is deleted by that parent; only one without is deleted here. The
    // QPointers turn null afterwards, so a second call, from the destructor after the post
    // routine, finds nothing to do.
    if (m_options && !m_options->parent())
        delete m_options.data();
    if (m_statusbar && !m_statusbar->parent())
        delete m_statusbar.data();
}

void SoundOut::setSource(SoundCallback source)
{
    // A running stream may be calling the old source, so it is stopped before the swap. close()
    // leaves the Enable box alone, so m_enabled still tells whether to reopen.
    close();
    m_source = std::move(source);
    if (m_enabled)
        open();
}

void SoundOut::open()
{
    if (!m_mainStream || !m_inputStream || m_opened || !m_outputDevice || !m_source || !m_options)
        return;
    const std::uint64_t previousBlock = m_format.bufferSamples;
    // With the pointer gone, the rest of open() takes the path without capture: two channels, one
    // stream, microphone icon off.
    if (inputDisabled)
        m_inputDevice.reset();

    // The smaller count is one both devices have: a mono microphone with a stereo card gives 1.
    m_format.channels = m_inputDevice
        ? static_cast<std::uint64_t>(std::min(m_outputDevice->channelCount(), m_inputDevice->channelCount()))
        : 2;
    // Row 0 gives 64, row 2 gives 256 and row 5 gives 2048, matching the list in
    // SoundOutOptions::buildForm(). The max() turns -1, no row selected, into 0, as a negative
    // shift is undefined.
    m_format.bufferSamples = 64u << std::max(0, m_options->ui.cbBufferSize->currentIndex());
    m_options->bufferSamples = static_cast<int>(m_format.bufferSamples);
    m_options->updateInfo();

    // The input format must be handed over, and its channel count saved, before channels is
    // overwritten with 2 for playback.
    m_mainStream->setInputFormat(m_format);
    m_inputStream->setInputFormat(m_format);
    // The capture format's channel count serves both sides of the hand-over.
    m_captureChannels = m_format.channels;
    m_format.channels = 2; // playback is always stereo
    m_mainStream->setOutputFormat(m_format);
    m_inputStream->setOutputFormat(m_format);

    m_separateStreams = driversDiffer(m_inputDevice, m_outputDevice);
    // Capture left over from an earlier opening is not this opening's microphone audio.
    m_ring.clear();
    // Reserving a full block now, 256 floats for mono capture at 256 frames, keeps the resize in
    // onOutputBlock() from allocating on the audio path.
    m_inputScratch.clear();
    m_inputScratch.reserve(static_cast<std::size_t>(m_captureChannels * m_format.bufferSamples));

    if (!m_separateStreams) {
        m_mainStream->setInputDevice(m_inputDevice);
        m_mainStream->setOutputDevice(m_outputDevice);
        // Emitted before the stream starts, so a directly connected listener knows the new length
        // before the first block is asked for.
        if (m_format.bufferSamples != previousBlock)
            emit bufferSizeChanged(static_cast<uint>(m_format.bufferSamples));
        if (!m_mainStream->start(m_source)) {
            failStart();
            return;
        }
    } else {
        // Each stream gets one device and null for the other side, which also clears what an
        // earlier single-stream opening had set.
        m_inputStream->setInputDevice(m_inputDevice);
        m_inputStream->setOutputDevice(nullptr);
        m_mainStream->setInputDevice(nullptr);
        m_mainStream->setOutputDevice(m_outputDevice);
        if (m_format.bufferSamples != previousBlock)
            emit bufferSizeChanged(static_cast<uint>(m_format.bufferSamples));
        if (!m_inputStream->start(m_inputCallback)) {
            failStart();
            return;
        }
        if (!m_mainStream->start(m_outputCallback)) {
            // Capture already runs here, and close() would not stop it because m_opened is still
            // false.
            m_inputStream->stop();
            failStart();
            return;
        }
    }

    m_opened = true;
    emit opened();
    emit enableChanged(true);
    m_levelTimer.start();
    setIcons(m_inputDevice != nullptr, true);
}

void SoundOut::failStart()
{
    // Clearing the box reports false, which clears 'enabled'; the output stays closed.
    if (m_options)
        m_options->ui.chbEnable->setChecked(false);
}

void SoundOut::close()
{
    if (!m_mainStream || !m_opened)
        return;
    // Stopped first, so that no later tick overwrites the silent level sent to the meters below.
    m_levelTimer.stop();
    m_mainStream->stop();
    if (m_inputStream)
        m_inputStream->stop();
    m_opened = false;
    emit closed();
    emit enableChanged(false);
    setIcons(false, false);
    if (m_options) {
        emit m_options->inputSignalLevel(kSilentDb);
        emit m_options->outputSignalLevel(kSilentDb);
    }
}

void SoundOut::setIcons(bool microphone, bool headphone)
{
    if (!m_statusbar)
        return;
    m_statusbar->setEnableMicrophone(microphone);
    m_statusbar->setEnableHeadphone(headphone);
}

void SoundOut::setEnable(bool state)
{
    if (state == m_requestedEnable)
        return;
    m_requestedEnable = state;
    if (m_options)
        m_options->ui.chbEnable->setChecked(state);
}

void SoundOut::onTimer()
{
    if (!m_options || !m_mainStream)
        return;
    // With two streams the main one has no input device, so the capture level comes from the input
    // stream.
    emit m_options->inputSignalLevel(
        m_separateStreams && m_inputStream ? m_inputStream->inputLevel() : m_mainStream->inputLevel());
    emit m_options->outputSignalLevel(m_mainStream->outputLevel());
}

void SoundOut::onCwParam(SDR::CwParam param)
{
    m_cwParam = param;
    if (m_cwCore)
        m_cwCore->setCwParam(param);
}

void SoundOut::onDevice(std::shared_ptr<AudioDeviceInfo>)
{
    if (!m_options)
        return;
    // The argument is not used: the signal also comes from the input and buffer boxes, so both
    // devices are read from the page again, and open() rereads the block length.
    const bool wasOn = m_options->ui.chbEnable->isChecked();
    close();
    m_outputDevice = m_options->selectedOutput();
    m_inputDevice = m_options->selectedInput();
    if (wasOn)
        open();
}

void SoundOut::set4K(bool on)
{
    if (m_options) {
        refreshComboBoxItems(m_options->ui.cbDevicesIn);
        refreshComboBoxItems(m_options->ui.cbDevicesOut);
        refreshComboBoxItems(m_options->ui.cbBufferSize);
    }
    if (m_statusbar) {
        const int side = on ? 28 : 16;
        m_statusbar->lbMic->setFixedSize(side, side);
        m_statusbar->lbHeadphone->setFixedSize(side, side);
    }
}

bool SoundOut::driversDiffer(const AudioDevicePtr& input, const AudioDevicePtr& output)
{
    if (!input || !output)
        return false;
    // "A: Mic" and "A: Speakers" both give "A" and share a stream; "B: Speakers" needs a second
    // one. A name without a colon is compared whole.
    const QString in = input->name().split(QLatin1Char(':')).first().trimmed();
    const QString out = output->name().split(QLatin1Char(':')).first().trimmed();
    return in != out;
}

bool SoundOut::onInputBlock(std::vector<float>& in, std::vector<float>&, std::uint64_t, std::uint64_t)
{
    // Whole blocks or nothing; a block that does not fit is dropped.
    if (!in.empty())
        m_ring.write(in.data(), static_cast<unsigned>(in.size()));
    return true;
}

bool SoundOut::onOutputBlock(std::vector<float>&, std::vector<float>& out, std::uint64_t, std::uint64_t outChannels)
{
    // 512 samples on 2 channels are 256 frames, so mono capture needs 256 samples from the ring
    // and stereo 512. Zero channels would divide by zero and count as no frames.
    const std::uint64_t frames = outChannels ? out.size() / outChannels : 0;
    const std::uint64_t channels = m_inputDevice ? m_captureChannels : 0;
    if (channels) {
        // Sized within the capacity reserved at open: no allocation here.
        m_inputScratch.resize(static_cast<std::size_t>(channels * frames));
        // When the ring holds less than the block needs, the source gets an empty capture block
        // while the channel count keeps its value; playback does not wait for the microphone.
        if (m_inputScratch.empty() || !m_ring.read(m_inputScratch.data(), static_cast<unsigned>(m_inputScratch.size())))
            m_inputScratch.clear();
    } else {
        m_inputScratch.clear();
    }
    if (!m_source)
        return false;
    return m_source(m_inputScratch, out, channels, outChannels);
}
