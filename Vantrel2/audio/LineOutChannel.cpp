/*
 * Runs one line-out channel with two outputs, a sound card and a wave file, both fed by one pump.
 * The options object's signals lead to the open and close methods, which mark the output's side in
 * the pump, open or close the output, correct its check box, emit a signal and let updatePump
 * start or stop the pump. CW parameters and key events go to a separate core for each output.
 * Failures are shown as notices that do not hold up the caller.
 */
#include "LineOutChannel.h"

#include "CwCoreAbstract.h"
#include "CwKeyControl.h"
#include "CwSync.h"
#include "LineOutChannelOptions.h"
#include "LineOutDevice.h"
#include "LineOutWaveFile.h"
#include "PromptService.h"
#include "WriteFailure.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QSignalBlocker>

namespace {

// The options window the main window publishes on the application object; none without it.
QWidget* optionsWindow()
{
    // The property carries the window's address as an integer; when it is not set, notices get a
    // null parent.
    const QVariant address = qApp ? qApp->property("AppMainOptions") : QVariant();
    return address.isValid() ? reinterpret_cast<QWidget*>(address.toULongLong()) : nullptr;
}

} // namespace

LineOutChannel::LineOutChannel(unsigned index, SoundDeviceManagerAbstract* devices, CwCoreManagerAbstract* cores,
    QObject* parent)
    : LineOutAbstract(parent), m_index(index)
{
    // Without a core manager both cores stay empty, which is why each later use tests them.
    if (cores) {
        m_cwSC = cores->createCore();
        m_cwWave = cores->createCore();
    }
    m_options = new LineOutChannelOptions;
    auto device = std::make_shared<LineOutDevice>(m_options, devices);
    auto wave = std::make_shared<LineOutWaveFile>(m_options);
    // The order is relied on elsewhere: index 0 is the sound card and 1 the wave file, in the open
    // and close methods and in onType.
    m_outputs = {device, wave};
    m_current = m_outputs.front();
    device->setCwCore(m_cwSC);
    wave->setCwCore(m_cwWave);

    // The callbacks ignore the input buffer and both counters and only pull from the pump. They
    // capture this, so the outputs must be closed before the channel goes.
    m_readSC = [this](std::vector<float>&, std::vector<float>& out, std::uint64_t, std::uint64_t) {
        return m_pump.readSC(out);
    };
    m_readWave = [this](std::vector<float>&, std::vector<float>& out, std::uint64_t, std::uint64_t) {
        return m_pump.readWave(out);
    };

    connect(m_options, &LineOutChannelOptions::openedSC, this, &LineOutChannel::openSC);
    connect(m_options, &LineOutChannelOptions::closedSC, this, &LineOutChannel::closeSC);
    connect(m_options, &LineOutChannelOptions::openedWave, this, &LineOutChannel::openWave);
    connect(m_options, &LineOutChannelOptions::closedWave, this, &LineOutChannel::closeWave);
    connect(device.get(), &LineOutDevice::signalLevel, m_options, &LineOutChannelOptions::signalLevel);
    // Queued, so the notice is raised from the event loop and not inside the code that reports the
    // failure.
    connect(wave.get(), &LineOutWaveFile::failed, this, &LineOutChannel::showRecordingFailure,
        Qt::QueuedConnection);
    connect(wave.get(), &LineOutWaveFile::conversionFailed, this, &LineOutChannel::showConversionFailure,
        Qt::QueuedConnection);
    connect(CwSync::instance(), &CwSync::cwParamChanged, this, &LineOutChannel::onCwParam);

    // The key handlers hold these copies, which keep the cores alive as long as the connections
    // exist.
    std::shared_ptr<CwCoreAbstract> sc = m_cwSC;
    std::shared_ptr<CwCoreAbstract> wav = m_cwWave;
    connect(CwKeyControl::instance(), qOverload<uint, uint, bool>(&CwKeyControlAbstract::key), this,
        [this, sc, wav](uint transmitter, uint, bool down) {
            // Key events of all transmitters arrive here; only those for this channel's index are
            // passed on.
            if (transmitter != m_index)
                return;
            for (const auto& core : {sc, wav})
                if (core)
                    core->key(down);
        }, Qt::QueuedConnection);
    // The overload with two flags carries dash and dot separately, so both can be down at once.
    connect(CwKeyControl::instance(), qOverload<uint, uint, bool, bool>(&CwKeyControlAbstract::key), this,
        [this, sc, wav](uint transmitter, uint, bool dash, bool dot) {
            if (transmitter != m_index)
                return;
            for (const auto& core : {sc, wav}) {
                if (core) {
                    core->dash(dash);
                    core->dot(dot);
                }
            }
        }, Qt::QueuedConnection);
}

// Outputs are closed first, while the pump and options they use still exist; then the pump stops
// and the outputs are released.
LineOutChannel::~LineOutChannel()
{
    if (isOpenedSC())
        closeSC();
    if (isOpenedWave())
        closeWave();
    m_pump.stop();
    m_current.reset();
    m_outputs.clear();
    // A parented options object is left to its parent; deleting it here as well would destroy it
    // twice.
    if (m_options && !m_options->parent())
        delete m_options.data();
}

LineOutChannelOptions* LineOutChannel::options() const
{
    return m_options;
}

void LineOutChannel::setSource(SoundCallback source)
{
    // The pump reads the source unlocked: it is replaced only while the pump stands.
    const bool running = m_pump.stop();
    m_pump.setSource(std::move(source));
    // stop() told whether the pump was running, so an idle pump is not started by a new source.
    if (running)
        m_pump.start();
}

void LineOutChannel::openSC()
{
    if (isOpenedSC())
        return;
    // Marked before opening, because open receives the callback that reads from the pump; a
    // failure takes the mark back.
    m_pump.setScOpen(true);
    if (!m_outputs[0]->open(m_readSC)) {
        m_pump.setScOpen(false);
        // The user's tick is removed again, and neither openedSC() nor updatePump() follows.
        setBox(true, false);
        showFailure();
        return;
    }
    setBox(true, true);
    emit openedSC();
    updatePump();
}

void LineOutChannel::closeSC()
{
    if (!isOpenedSC())
        return;
    // The reverse of opening: the output stops reading before its side of the pump is marked
    // closed.
    m_outputs[0]->close();
    m_pump.setScOpen(false);
    setBox(true, false);
    emit closedSC();
    updatePump();
}

void LineOutChannel::openWave()
{
    if (isOpenedWave())
        return;
    m_pump.setWaveOpen(true);
    // Same sequence as openSC, on output 1 with its own callback, so either output can fail
    // without touching the other.
    if (!m_outputs[1]->open(m_readWave)) {
        m_pump.setWaveOpen(false);
        setBox(false, false);
        showFailure();
        return;
    }
    setBox(false, true);
    emit openedWave();
    updatePump();
}

void LineOutChannel::closeWave()
{
    if (!isOpenedWave())
        return;
    m_outputs[1]->close();
    m_pump.setWaveOpen(false);
    setBox(false, false);
    emit closedWave();
    updatePump();
}

void LineOutChannel::setBox(bool soundCard, bool on)
{
    // The options object can be gone before the channel, for instance deleted by its parent.
    if (!m_options)
        return;
    QCheckBox* box = soundCard ? m_options->ui.chbEnableSoundCard : m_options->ui.chbEnableWave;
    box->setChecked(on);
}

void LineOutChannel::showFailure()
{
    tell(tr("Failed to open line out!"));
}

void LineOutChannel::showRecordingFailure(const QString& folder, const QString& reason)
{
    tell(recordingFailureText(tr("line-out recording"), folder, reason));
}

void LineOutChannel::showConversionFailure(const QString& wavPath, const QString& reason)
{
    // For "/rec/a.wav" the main text names the folder "/rec" and the second text the file "a.wav".
    const QFileInfo wav(wavPath);
    tell(recordingFailureText(tr("line-out MP3 file"), wav.absolutePath(), reason),
         tr("The WAV file %1 is kept.").arg(wav.fileName()));
}

void LineOutChannel::tell(const QString& text, const QString& more)
{
    // Told without waiting: the radio goes on while the operator reads it.
    vtr::PromptService::Message notice;
    notice.kind = vtr::PromptService::Kind::Warning;
    notice.parent = optionsWindow();
    notice.title = QCoreApplication::applicationName();
    notice.text = text;
    notice.informativeText = more;
    vtr::prompts().notice(notice);
}

void LineOutChannel::updatePump()
{
    // Closing one output while the channel stays open takes this branch too, so start() can meet a
    // running pump and opened() can be emitted repeatedly.
    if (isOpened()) {
        m_pump.start();
        emit opened();
    } else {
        m_pump.stop();
        emit closed();
    }
}

void LineOutChannel::onCwParam(SDR::CwParam param)
{
    m_cwParam = param;
    for (const auto& core : {m_cwSC, m_cwWave})
        if (core)
            core->setCwParam(param);
}

void LineOutChannel::onType(int index)
{
    // Only 0 and 1 pass. The choice moves m_current and is announced even when unchanged; it opens
    // and closes nothing.
    if (index < 0 || index >= static_cast<int>(m_outputs.size()))
        return;
    m_current = m_outputs[static_cast<std::size_t>(index)];
    emit typeChanged(m_index, static_cast<LineoutType>(index));
}
