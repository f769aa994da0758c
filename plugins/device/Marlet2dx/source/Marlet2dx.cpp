/*
 * Ties the radio's parts into one device object for the host program. init() builds the options
 * panel, signal processor, monitor, transmit control, radio control, recorders and keyer, and
 * shutdown() takes them apart in an order that lets the users of a part go before the part. The
 * host then drives the radio through open(), start(), stop() and close(), tunes it, and reads
 * spectra through views into buffers held here. Many parts keep plain pointers to others, so
 * callbacks given to the host and the timer have to be withdrawn before their targets are
 * destroyed.
 */
#include "Marlet2dx.h"

#include "BridgeAbstract.h"
#include "ConfigDirectory.h"
#include "ControlMarlet2.h"
#include "CwKeyer.h"
#include "DspFft.h"
#include "DspMarlet2DX.h"
#include "DeviceConstants.h"
#include "DeviceManagerAbstract.h"
#include "FunctionsMarlet2DX.h"
#include "HighResTimer.h"
#include "MicrophoneMarlet2.h"
#include "PromptService.h"
#include "RadioNotchFilterControlAbstract.h"
#include "SensorsAbstract.h"
#include "IQFile.h"
#include "IQNotchFilter.h"
#include "LineOutAbstract.h"
#include "Marlet2Searcher.h"
#include "MonControl.h"
#include "Options.h"
#include "PanSpectrumMarlet2.h"
#include "SearchDialog.h"
#include "SoundOutAbstract.h"
#include "StreamServerAbstract.h"
#include "TransceiverMarlet2.h"
#include "TrxControl.h"
#include "TrxEnableControl.h"
#include "VacAbstract.h"
#include "voiceRecorder.h"
#include "vtrReceiverMarlet2.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>
#include <QWidgetAction>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>

namespace {

constexpr int kReceivers = 2;
constexpr int kTransceivers = 2;
constexpr unsigned kVoiceRate = 39062;
constexpr std::size_t kMaxLogBytes = 104857600;
constexpr std::size_t kMaxLogFiles = 99999;
constexpr const char* kLogger = "Vantrel2";
constexpr const char* kLogPattern = "[thread %t , time %H:%M:%S:%e] %v";

// The sinks of a logger this plug-in made itself, once per process.
std::vector<spdlog::sink_ptr>& processSinks()
{
    static std::vector<spdlog::sink_ptr> sinks;
    return sinks;
}

// The program leaves its main window's address in an application property as an integer; with no
// application or no such property the result is null.
QWidget* programMainWindow()
{
    const QVariant window = qApp ? qApp->property("AppMainWindow") : QVariant();
    return reinterpret_cast<QWidget*>(quintptr(window.toULongLong()));
}

// The view borrows the vectors, so it holds until they are next written. wfValues is set just when
// the line has as many values as the trace, since a reader has one count for both.
SpectrumView viewOf(std::vector<float>& averaged, std::vector<float>& line)
{
    SpectrumView view;
    view.count = averaged.size();
    view.traceValues = averaged.empty() ? nullptr : averaged.data();
    view.wfValues = line.size() == averaged.size() && !line.empty() ? line.data() : nullptr;
    return view;
}

} // namespace

Marlet2DX::Marlet2DX(QObject* parent) : DeviceAbstract(parent)
{
    SDR::registerCwParamMetaType();
    qRegisterMetaType<TransceiverMarlet2>("TransceiverMarlet2");
    qRegisterMetaType<QHostAddress>("QHostAddress");

    // Set-ups meanwhile (the GUI thread's among them) plan without measuring; the warm-up
    // measures what the saved wisdom lacks.
    vtr::dsp::deferFftMeasuring();
    // The folder is worked out here and copied into the thread. The thread also uses
    // m_stopFftWarmUp, so the destructor has to join it before the members go.
    m_fftWarmUp = std::thread([this, folder = configDirectory().toStdString()] {
        vtr::dsp::prepareFftPlans(folder, &m_stopFftWarmUp);
    });

    setupLogging();

    m_functions = FunctionsMarlet2DX::create();
    m_searcher.reset(Marlet2Searcher::instance());
}

Marlet2DX::~Marlet2DX()
{
    shutdown();
    m_searcher.reset();
    m_functions.reset();
    // A warm-up still running stops after its current plan.
    m_stopFftWarmUp.store(true);
    // A std::thread destroyed while joinable ends the program, so it is joined even when the
    // warm-up is long done.
    if (m_fftWarmUp.joinable())
        m_fftWarmUp.join();
}

// Sets up a logger for the console and a file, unless the process already has one of this name. A
// failure is printed or swallowed, so the device still comes up without a log.
void Marlet2DX::setupLogging()
{
    try {
        // The program's own log is open for this run: write into it and leave the file alone.
        if (spdlog::get(kLogger))
            return;
        const std::string path = (configDirectory() + QLatin1String("/logfile.log")).toLocal8Bit().toStdString();
        std::remove(path.c_str());
        auto& sinks = processSinks();
        sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
        sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, kMaxLogBytes, kMaxLogFiles));
        auto logger = std::make_shared<spdlog::logger>(kLogger, sinks.begin(), sinks.end());
        spdlog::register_logger(logger);
        spdlog::set_default_logger(logger);
        for (auto& sink : sinks)
            sink->set_pattern(kLogPattern);
        // The level lets through info and above, all of which reach the flush level, so messages
        // are flushed as they are written and not held back in a buffer.
        spdlog::flush_on(spdlog::level::debug);
        spdlog::set_level(spdlog::level::info);
    } catch (const spdlog::spdlog_ex& e) {
        std::printf("any failed: %s\n", e.what());
    } catch (...) {
    }
}

// Builds the parts in order of need, since the later ones take plain pointers to the earlier ones.
bool Marlet2DX::init(BridgeAbstract* bridge, QHBoxLayout* layout, bool debug, bool administrator)
{
    Q_UNUSED(debug)
    // 1.
    m_bridge = bridge;
    m_administrator = administrator;
    if (VacManagerAbstract* vacs = bridge ? bridge->vacManager() : nullptr)
        vacs->setChannelCount(kTransceivers);
    if (LineOutManagerAbstract* lines = bridge ? bridge->lineOutManager() : nullptr)
        lines->setChannelCount(kTransceivers);

    // 2.
    delete m_searchDialog.data();
    m_searchDialog = new SearchDialog(programMainWindow());
    m_searchDialog->setWindowFlags(Qt::Drawer);

    // 3.
    m_options = std::make_shared<Options>();
    // The new panel brings its own device menu, which stays ours until a manager takes it.
    m_deviceMenuGiven = false;
    if (layout)
        layout->addWidget(m_options.get());
    Ui_Options& ui = m_options->ui;

    // 4.
    m_cbSampleRate = ui.cbSampleRate;
    // Drops the link to an earlier panel's box, so that a repeated init() leaves one connection.
    disconnect(m_sampleRateConnection);
    m_sampleRateConnection = connect(m_cbSampleRate, qOverload<int>(&QComboBox::currentIndexChanged), this,
                                     &Marlet2DX::changeSampleRate);

    // 5.
    if (!administrator) {
        ui.tabKorvane_3->close();
        // Tabs are counted from 0 in the form's order; moving a tab in the form means changing
        // this 6.
        ui.tabWidget->removeTab(6);
        ui.gbTone_3->hide();
    }

    // 6.
    m_sbDiglOffset = ui.sbDspDiglOffset;
    m_sbDiguOffset = ui.sbDspDiguOffset;

    // 7.
    m_dsp = std::make_shared<DspMarlet2DX>(kReceivers, bridge ? bridge->workerPool() : nullptr,
                                           bridge ? bridge->signalAnalyzerManager() : nullptr, bridge,
                                           m_options.get(), m_functions);

    // 8. The monitor's slot is private: joined by signature.
    m_mon = std::make_shared<MonControl>(m_dsp.get());
    connect(m_dsp.get(), SIGNAL(sTxVoicePlaying(bool)), m_mon.get(), SLOT(setDoVoicePlay(bool)));

    // 9, 10.
    m_trxEnable = std::make_shared<TrxEnableControl>(m_functions.get());
    m_trxEnable->init();
    m_trx = std::make_shared<TrxControl>(m_trxEnable.get(), m_dsp.get(), m_mon.get());
    // Either signal may mark the end of a transmission, when frequencies held back by setRxFreq()
    // can be applied.
    connect(m_trx.get(), &TrxControl::mox, this, &Marlet2DX::applyHeldTuning);
    connect(m_trx.get(), &TrxControl::tone, this, &Marlet2DX::applyHeldTuning);

    // 11.
    m_control = std::make_unique<ControlMarlet2>(m_options.get(), m_dsp.get(), m_trx.get(), m_mon.get(),
                                                 m_functions, administrator);

    // 12.
    m_iqFiles.clear();
    for (int r = 0; r < kReceivers; ++r) {
        auto entry = std::make_shared<StreamMarlet2::IqFileEntry>();
        entry->file = std::make_shared<kv::file::IQFile>();
        entry->file->setFailureHandler([this, r](int error) {
            // Queued, so that iqWriteFailed() runs in this object's thread and after the failing
            // call has returned, whichever thread was writing.
            QMetaObject::invokeMethod(this, [this, r, error] { iqWriteFailed(r, error); }, Qt::QueuedConnection);
        });
        m_iqFiles.append(entry);
    }
    // The stream gets the same entries that tune() and changeSampleRate() later alter under each
    // entry's mutex.
    m_control->stream()->setIqFiles(m_iqFiles);

    // 13, 14.
    m_voiceRecorders.clear();
    for (int t = 0; t < kTransceivers; ++t) {
        auto recorder = std::make_shared<voiceRecorder>(t);
        recorder->setSampleRate(kVoiceRate);
        m_voiceRecorders.push_back(recorder);
        recorder->init();
    }
    m_dsp->voiceRecorders() = m_voiceRecorders;

    // 15.
    // A child of the device object, so the keyer can be found among its children.
    m_keyer = std::make_unique<CwKeyer>(this);
    m_keyer->setOption(m_options.get());
    // Runs on the timer's thread with a plain pointer to the keyer, so shutdown() removes the
    // callback before it deletes the keyer. A false result tells the timer that no port needs
    // polling.
    m_keyerTick = [keyer = m_keyer.get()] {
        keyer->update();
        return keyer->polling();
    };
    // The keyer's callback lets the ticks stop while no key port is open.
    connect(m_keyer.get(), &CwKeyer::portOpened, this, [this] {
        if (m_keyerTimer)
            m_keyerTimer->wake();
    });

    // 16.
    for (uint t = 0; t < kTransceivers; ++t)
        m_dsp->setCwToneFreq(t, m_cwParam.pitch);
    // Passed on here because setCwParam() returns early for an equal value, so parameters set
    // before init() would otherwise not reach the new parts.
    m_trx->setCw(m_cwParam);

    // 17, 18.
    attachOutputs(true);
    wire();
    return true;
}

// Connects the host's sound card, VAC and line-out channels to the processor, or with false gives
// each an empty callback. Channel r serves receiver r; a channel the host does not have is
// skipped.
void Marlet2DX::attachOutputs(bool attach)
{
    if (!m_bridge)
        return;
    DspMarlet2DX* dsp = m_dsp.get();
    if (SoundOutAbstract* out = m_bridge->soundOut()) {
        if (attach && dsp)
            out->setSource([dsp](std::vector<float>& in, std::vector<float>& buffer, std::uint64_t inChannels,
                                 std::uint64_t outChannels) {
                return dsp->soundCardCallback(in, buffer, inChannels, outChannels);
            });
        else
            out->setSource(SoundCallback());
    }
    VacManagerAbstract* vacs = m_bridge->vacManager();
    LineOutManagerAbstract* lines = m_bridge->lineOutManager();
    for (uint r = 0; r < kReceivers; ++r) {
        vtrReceiverMarlet2* receiver = attach && dsp ? dsp->receiver(r).object().get() : nullptr;
        if (auto vac = vacs ? vacs->channel(r) : nullptr) {
            if (receiver)
                vac->setSource([receiver](std::vector<float>& in, std::vector<float>& buffer, std::uint64_t,
                                          std::uint64_t outChannels) {
                    return receiver->vacCallback(in, buffer, buffer.size(), outChannels);
                });
            else
                vac->setSource(SoundCallback());
        }
        if (auto line = lines ? lines->channel(r) : nullptr) {
            if (receiver)
                line->setSource([receiver](std::vector<float>& in, std::vector<float>& buffer, std::uint64_t,
                                           std::uint64_t outChannels) {
                    return receiver->lineOutCallback(in, buffer, buffer.size(), outChannels);
                });
            else
                line->setSource(SoundCallback());
        }
    }
}

// Takes down what init() built; each step copes with parts already gone, so the destructor can
// call it after the host did.
void Marlet2DX::shutdown()
{
    // 1.
    attachOutputs(false);
    for (auto& connection : m_vacOpened)
        disconnect(connection);

    // 2.
    m_manager = nullptr;
    m_cbSampleRate = nullptr;
    m_sbDiglOffset = nullptr;
    m_sbDiguOffset = nullptr;
    disconnect(m_sampleRateConnection);

    // 3. The timer's thread must be done with the keyer before it goes.
    if (m_keyerTimer && m_keyerTickId)
        m_keyerTimer->removeCallback(m_keyerTickId);
    m_keyerTimer = nullptr;
    m_keyerTickId = 0;
    m_control.reset();
    m_keyerTick = nullptr;
    m_keyer.reset();

    // 4. The transmit control uses the monitor and the host: it goes first.
    m_trx.reset();
    m_mon.reset();
    m_trxEnable.reset();
    m_dsp.reset();

    // 5.
    delete m_searchDialog.data();
    m_iqFiles.clear();
    m_voiceRecorders.clear();

    // 6. The device menu belongs to the host once a manager took it; until then it is ours.
    if (m_options) {
        if (!m_deviceMenuGiven) {
            delete m_options->deviceMenuAction();
            delete m_options->deviceMenu();
        }
        // A parent widget would delete the panel as its child; without one the shared pointer
        // alone decides when it goes.
        m_options->setParent(nullptr);
        m_options.reset();
    }
    m_bridge = nullptr;
}

void Marlet2DX::setIqServer(IqServerAbstract* server)
{
    if (m_dsp)
        m_dsp->setIqServer(server);
}

void Marlet2DX::setAudioServer(AudioServerAbstract* server)
{
    if (!m_dsp)
        return;
    // A null server is passed on as well, so that neither the processor nor the receivers are left
    // with the old one; just the rate needs a real server.
    m_dsp->setAudioServer(server);
    if (server)
        server->setSampleRate(39062.5);
    for (uint r = 0; r < kReceivers; ++r)
        m_dsp->receiver(r).lock()->setAudioServer(server);
}

void Marlet2DX::setCwParam(const SDR::CwParam& param)
{
    if (param == m_cwParam)
        return;
    m_cwParam = param;
    if (m_dsp)
        for (uint t = 0; t < kTransceivers; ++t)
            m_dsp->setCwToneFreq(t, m_cwParam.pitch);
    if (m_trx)
        m_trx->setCw(m_cwParam);
}

DeviceFunctionsAbstract* Marlet2DX::functions()
{
    return m_functions.get();
}

bool Marlet2DX::isOpen()
{
    return m_control && m_control->isOpened();
}

bool Marlet2DX::isStart()
{
    return m_control && m_control->isStarted();
}

// Both receivers are copied into the same two buffers, so a view has to be used up before the next
// call. Without a processor, or for a receiver above 1, the view is empty.
SpectrumView Marlet2DX::rxSpectrumData(uint receiver)
{
    if (!m_dsp || receiver >= kReceivers)
        return {};
    m_dsp->receiveSpectrum(receiver).lock()->copySpectrum(m_rxSpectrum, m_rxSpectrumLine);
    return viewOf(m_rxSpectrum, m_rxSpectrumLine);
}

SpectrumView Marlet2DX::txSpectrumData(uint transmitter)
{
    if (!m_dsp || transmitter >= kTransceivers)
        return {};
    m_dsp->transmitSpectrum(transmitter).lock()->copySpectrum(m_txSpectrum, m_txSpectrumLine);
    return viewOf(m_txSpectrum, m_txSpectrumLine);
}

SpectrumView Marlet2DX::bsSpectrumData()
{
    if (!m_dsp)
        return {};
    m_dsp->bandScopeSpectrum().lock()->copySpectrum(m_bsSpectrum, m_bsSpectrumLine);
    return viewOf(m_bsSpectrum, m_bsSpectrumLine);
}

void Marlet2DX::emitInitState()
{
    emit changedSampleRate(m_functions->rxSampleRate());
    changedDigOffset(0);
    if (m_trxEnable) {
        m_trxEnable->update(0);
        m_trxEnable->update(1);
    }
}

void Marlet2DX::setManager(DeviceManagerAbstract* manager)
{
    // Without init() there is no radio control to hand the manager to, so the call has no effect
    // and may be repeated later.
    if (manager == m_manager || !m_control)
        return;
    m_manager = manager;
    m_control->setManager(manager);
    if (!manager)
        return;

    // 3, 5-7.
    wireManager(manager);

    // 4.
    for (uint r = 0; r < kReceivers; ++r)
        m_dsp->receiver(r).lock()->setSensors(manager->sensors);
    if (manager->sensors)
        manager->sensors->setEnableTemperature(true);

    // 8. From here on the host deletes the menu and its action.
    QTimer::singleShot(500, this, [this, manager] {
        // Within the half second the manager may have been replaced or the device shut down; then
        // the pointer captured here is not used.
        if (m_manager != manager || !m_options)
            return;
        m_deviceMenuGiven = true;
        manager->setDeviceMenu(m_options->deviceMenu());
    });

    // 9, 10.
    connect(manager, &DeviceManagerAbstract::hideSpectrumSlopesChanged, this, &Marlet2DX::onHideSpectrumSlopes,
            Qt::UniqueConnection);
    // onHideSpectrumSlopes() ignores an unchanged value, so the opposite is sent first: if the
    // stored value is already true and the host says true, false and then true still carry the
    // setting to the spectra and bandwidths.
    onHideSpectrumSlopes(!manager->hideSpectrumSlopes());
    onHideSpectrumSlopes(manager->hideSpectrumSlopes());

    // 11.
    if (m_keyerTimer && m_keyerTickId)
        m_keyerTimer->removeCallback(m_keyerTickId);
    // The old id belongs to the old timer, so it was removed there above. Id 0 stands for no
    // callback, which shutdown() checks as well.
    m_keyerTimer = manager->highResTimer;
    m_keyerTickId = m_keyerTimer && m_keyerTick ? m_keyerTimer->addOnDemandCallback(m_keyerTick) : 0;
}

bool Marlet2DX::open()
{
    if (!m_control)
        return false;
    m_control->Open(true);
    if (m_control->isOpened())
        return true;
    QWidget* parent = m_manager ? m_manager->mainWindow() : nullptr;
    vtr::prompts().warning(parent, QCoreApplication::applicationName(), tr("Failed to open Marlet2DX!"),
                           QMessageBox::Ok);
    return false;
}

void Marlet2DX::close()
{
    if (!m_control)
        return;
    MicrophoneMarlet2::instance()->setStart(false);
    if (m_control->isStarted())
        stop();
    m_control->Open(false);
}

bool Marlet2DX::start()
{
    if (!m_control || !m_control->isOpened())
        return false;
    m_trxEnable->update(0);
    m_trxEnable->update(1);
    m_control->setStart(true);
    m_dsp->setStart(true);
    m_dsp->setTxToneMode(false);
    // A transmission left over from before is ended, and the monitor is told through its slot that
    // no voice is playing.
    if (m_dsp->isTx()) {
        m_dsp->setTx(false);
        emit m_dsp->sTxVoicePlaying(false);
    }
    emit moxEnable(0, false);
    emit moxEnable(1, false);

    emitTxBandFilters();

    if (RadioNotchFilterControlAbstract* notches = m_bridge ? m_bridge->radioNotchFilterControl() : nullptr) {
        for (size_t band = 0; band < notches->bandCount(); ++band)
            for (size_t id = 0; id < notches->filterCount(); ++id) {
                const auto [enable, freq, width] = notches->param(band, id);
                m_dsp->onRnfParam(band, id, enable, freq, width);
            }
        // Bands are switched on after the filters of all bands are loaded, so none is enabled here
        // ahead of its parameters.
        for (size_t band = 0; band < notches->bandCount(); ++band)
            m_dsp->onRnfEnabled(band, notches->enableFilters(band));
    }

    MicrophoneMarlet2::instance()->setStart(true);
    m_trx->setStart(true);
    // Checked last because setStart() is used here without a result; on failure the processor,
    // microphone and transmit control are stopped again and the caller gets false.
    if (m_control->isStarted())
        return true;
    // The radio did not start: nothing keeps running for it.
    m_dsp->setStart(false);
    MicrophoneMarlet2::instance()->setStart(false);
    m_trx->setStart(false);
    return false;
}

void Marlet2DX::stop()
{
    if (!m_control)
        return;
    m_dsp->setStart(false);
    for (auto& recorder : m_voiceRecorders)
        recorder->stop();
    MicrophoneMarlet2::instance()->setStart(false);
    m_control->setStart(false);
    m_trx->setStart(false);
}

// During MOX or tone the frequency is held, not tuned; a later value replaces an earlier one, so
// after 7.0 and 7.1 MHz just 7.1 is applied. The answer is false for an id other than 0 or 1, and
// true even before init().
bool Marlet2DX::setRxFreq(int id, double freq)
{
    if (id < 0 || id > 1)
        return false;
    if (!m_control)
        return true;
    if (m_trx->isMox() || m_trx->isTone()) {
        m_heldRxFreq[id] = freq;
        return true;
    }
    // 0.0 means nothing is held; without this a value held from before could later undo the new
    // tuning.
    m_heldRxFreq[id] = 0.0;
    tune(id, freq);
    return true;
}

void Marlet2DX::tune(int id, double freq)
{
    m_trxEnable->setFreq(uint(id), 0, freq);
    m_trxEnable->setFreq(uint(id), 1, freq);
    m_control->setRxFreq(id, freq, false);
    if (!qFuzzyCompare(m_dsp->centreFrequency(uint(id)), freq)) {
        m_dsp->setCentreFrequency(uint(id), freq);
        m_dsp->notchFilter(uint(id)).lock()->setCentre(freq);
    }
    if (id < m_iqFiles.size()) {
        auto& entry = *m_iqFiles[id];
        std::lock_guard<std::mutex> lock(entry.mutex);
        entry.file->setCenterFrequency(freq);
    }
    // The zone follows receiver 0: 80 MHz exactly still gives 0, anything above gives 1. When
    // setZone() answers true, the band scope's current settings are passed to the radio control
    // again.
    if (id == 0 && m_dsp->setZone(freq > 80000000.0 ? 1 : 0))
        m_control->setBandScope(m_control->bandScopeEnabled(), m_control->bandScopeFrequency(),
                                m_control->bandScopeDecimation(), true);
    // The receivers' bands decide whether the radio runs one common preamplifier.
    preampModeChanged(true);
}

void Marlet2DX::applyHeldTuning()
{
    // The signals may come at the start of a transmission as well, and while MOX or tone lasts the
    // held values have to wait.
    if (!m_trx || m_trx->isMox() || m_trx->isTone())
        return;
    for (int id = 0; id < 2; ++id)
        if (m_heldRxFreq[id] > 0.0) {
            const double freq = m_heldRxFreq[id];
            m_heldRxFreq[id] = 0.0;
            tune(id, freq);
        }
}

bool Marlet2DX::setTxFreq(int id, qulonglong freq)
{
    Q_UNUSED(freq)
    return id >= 0 && id < 2;
}

bool Marlet2DX::setPreamp(uint val)
{
    if (m_control)
        m_control->setPreamp(val, false);
    return true;
}

void Marlet2DX::setFftUpdateTime(uint value)
{
    if (m_dsp)
        m_dsp->setFftUpdateTime(int(value));
}

void Marlet2DX::setBalance(uint receiver, uint channel, int value)
{
    if (m_dsp)
        m_dsp->setBalance(receiver, channel, value);
}

void* Marlet2DX::receiverBuffer(uint receiver)
{
    return m_dsp && receiver < kReceivers ? m_dsp->iqRing(receiver).get() : nullptr;
}

void Marlet2DX::changeSampleRate(int index)
{
    // Indices past the table are the caller's error; ignored like a negative one.
    if (index < 0 || index >= int(DeviceConstants::rateValues.size()))
        return;
    const double rate = DeviceConstants::rateValues[std::size_t(index)];
    m_functions->setSampleRates(rate, rate);
    // With the slopes hidden the reported width is narrower than the rate: at index 2 it is 144000
    // instead of 156250 Hz.
    const auto& widths = m_hideSpectrumSlopes ? DeviceConstants::bandwidths : DeviceConstants::rateValues;
    // Transmit keeps the width of index 0 at each rate, 36000 or 39062.5 Hz.
    m_functions->setBandwidths(widths[std::size_t(index)], widths[0]);
    for (auto& entry : m_iqFiles) {
        std::lock_guard<std::mutex> lock(entry->mutex);
        entry->file->setSampleRate(rate);
    }
    // Sent after the functions and files are updated, so a listener that asks them gets the new
    // values.
    emit changedSampleRate(m_functions->rxBandwidth());
    if (m_manager)
        m_manager->setSampleRateIndex(uint(index));
}

void Marlet2DX::onHideSpectrumSlopes(bool enable)
{
    if (enable == m_hideSpectrumSlopes)
        return;
    m_hideSpectrumSlopes = enable;
    if (m_dsp)
        for (uint i = 0; i < 2; ++i) {
            m_dsp->receiveSpectrum(i).lock()->setHideSlopes(enable);
            m_dsp->transmitSpectrum(i).lock()->setHideSlopes(enable);
        }
    // The width table depends on the flag, so the current rate is applied again; a box with no
    // selection gives -1, which changeSampleRate() ignores.
    if (m_cbSampleRate)
        changeSampleRate(m_cbSampleRate->currentIndex());
}
