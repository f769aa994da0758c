#include "Marlet2dx.h"

#include "BridgeAbstract.h"
#include "ConfigDirectory.h"
#include "ControlMarlet2.h"
#include "CwKeyer.h"
#include "DspFft.h"
#include "DspMarlet2DX.h"
#include "FunctionsMarlet2DX.h"
#include "IQFile.h"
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

QWidget* programMainWindow()
{
    const QVariant window = qApp ? qApp->property("AppMainWindow") : QVariant();
    return reinterpret_cast<QWidget*>(quintptr(window.toULongLong()));
}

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
    if (m_fftWarmUp.joinable())
        m_fftWarmUp.join();
}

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
        spdlog::flush_on(spdlog::level::debug);
        spdlog::set_level(spdlog::level::info);
    } catch (const spdlog::spdlog_ex& e) {
        std::printf("any failed: %s\n", e.what());
    } catch (...) {
    }
}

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
    m_deviceMenuGiven = false;
    if (layout)
        layout->addWidget(m_options.get());
    Ui_Options& ui = m_options->ui;

    // 4. (connected with the plug-in's own wiring)
    m_cbSampleRate = ui.cbSampleRate;

    // 5.
    if (!administrator) {
        ui.tabKorvane_3->close();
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

    // 11.
    m_control = std::make_unique<ControlMarlet2>(m_options.get(), m_dsp.get(), m_trx.get(), m_mon.get(),
                                                 m_functions, administrator);

    // 12.
    m_iqFiles.clear();
    for (int r = 0; r < kReceivers; ++r) {
        auto entry = std::make_shared<StreamMarlet2::IqFileEntry>();
        entry->file = std::make_shared<kv::file::IQFile>();
        m_iqFiles.append(entry);
    }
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
    m_keyer = std::make_unique<CwKeyer>();
    m_keyer->setOption(m_options.get());
    m_keyerTick = [keyer = m_keyer.get()] { keyer->update(); };

    // 16.
    for (uint t = 0; t < kTransceivers; ++t)
        m_dsp->setCwToneFreq(t, m_cwParam.pitch);
    m_trx->setCw(m_cwParam);

    // 17.
    attachOutputs(true);
    return true;
}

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

void Marlet2DX::shutdown()
{
    // 1.
    attachOutputs(false);

    // 2.
    m_manager = nullptr;
    m_cbSampleRate = nullptr;
    m_sbDiglOffset = nullptr;
    m_sbDiguOffset = nullptr;
    disconnect(m_sampleRateConnection);

    // 3.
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

void Marlet2DX::emitInitState() {}

bool Marlet2DX::open()
{
    return false;
}

void Marlet2DX::close() {}

bool Marlet2DX::start()
{
    return false;
}

void Marlet2DX::stop() {}
