#include "DspMarlet2DX.h"

#include "AudioServerNotifyer.h"
#include "BridgeAbstract.h"
#include "DeviceConstants.h"
#include "FunctionsMarlet2DX.h"
#include "IQNotchFilter.h"
#include "MicrophoneMarlet2.h"
#include "NoiseBlanker.h"
#include "Options.h"
#include "PanSpectrumMarlet2.h"
#include "QRingBuffer64fc.h"
#include "SignalAnalyzerAbstract.h"
#include "SpectrumJob.h"
#include "StreamServerAbstract.h"
#include "ToneMixer.h"
#include "Window.h"
#include "WorkerPool.h"
#include "voiceRecorder.h"
#include "vtrMixerMarlet2.h"
#include "vtrReceiverMarlet2.h"
#include "vtrResamplerThread.h"
#include "vtrTone.h"
#include "vtrTransmitter.h"

#include <QDebug>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using kv::Marlet2::vtrTone;

namespace {

constexpr double kTxRate = 39062.5;
constexpr int kStartMuteBlocks = 17;
constexpr int kRxAudioRing = 4096;
constexpr int kIqRing = 16384;
constexpr int kMixBuffer = 16384;
constexpr int kLsb = 3, kUsb = 4, kCw = 5, kNfm = 6, kDigl = 7, kDigu = 8;

void scale(COMPLEX* x, std::size_t n, double g)
{
    for (std::size_t k = 0; k < n; ++k) {
        x[k].re *= g;
        x[k].im *= g;
    }
}

void scale(std::vector<COMPLEX>& v, double g)
{
    scale(v.data(), v.size(), g);
}

void zero(std::vector<COMPLEX>& v)
{
    std::fill(v.begin(), v.end(), COMPLEX{0.0, 0.0});
}

// A failure seen 'count' times is logged the first time and every 1000th.
bool worthLogging(std::uint64_t count)
{
    return count == 1 || count % 1000 == 0;
}

// A ToneMixer multiplies by exp(-j 2 pi x k): the setting that moves a signal up by 'hz'.
double shiftBy(double hz)
{
    return -hz / kTxRate;
}

double coefficientFor(double ms, double rate)
{
    return std::exp(-1000.0 / (ms * rate));
}

} // namespace

DspMarlet2DX::DspMarlet2DX(int receivers, WorkerPool* pool, SignalAnalyzerAbstract* analyzer, BridgeAbstract* bridge,
                           Options* options, std::shared_ptr<FunctionsMarlet2DX> functions)
    : QObject(nullptr),
      m_receiverCount(receivers),
      m_pool(pool),
      m_analyzer(analyzer),
      m_bridge(bridge),
      m_options(options),
      m_functions(std::move(functions)),
      m_radioAudio(kIqRing),
      m_rampCoefficient(coefficientFor(1.0, kTxRate)),
      m_modes(new std::atomic<unsigned>[std::size_t(std::max(receivers, 0))])
{
    Ui_Options& ui = m_options->ui;

    // Widgets of the transmit side first, then the sample rate, then the rest.
    connect(ui.sbVoiceVolumeInTx, qOverload<int>(&QSpinBox::valueChanged), this, &DspMarlet2DX::changedTxVoiceVolume);
    connect(ui.chbLowLatencyMon, &QCheckBox::toggled, this, &DspMarlet2DX::onLowlatencyMon);
    connect(ui.chbToneEnable, &QCheckBox::toggled, this, &DspMarlet2DX::setToneEnable);
    connect(ui.chbTone2Enable, &QCheckBox::toggled, this, &DspMarlet2DX::setTone2Enable);
    connect(ui.sbTone1Freq, qOverload<int>(&QSpinBox::valueChanged), this, &DspMarlet2DX::setTone1Freq);
    connect(ui.sbTone2Freq, qOverload<int>(&QSpinBox::valueChanged), this, &DspMarlet2DX::setTone2Freq);
    m_sampleRate.store(DeviceConstants::rateValues.at(std::size_t(ui.cbSampleRate->currentIndex())));
    onConnect();

    auto agc = [this](QDoubleSpinBox* attack, QDoubleSpinBox* decay, QSpinBox* hang, void (DspMarlet2DX::*slot)(REAL)) {
        connect(attack, qOverload<double>(&QDoubleSpinBox::valueChanged), this, slot);
        connect(decay, qOverload<double>(&QDoubleSpinBox::valueChanged), this, slot);
        connect(hang, qOverload<int>(&QSpinBox::valueChanged), this, [this, slot](int v) { (this->*slot)(v); });
    };
    agc(ui.sbDspRxAgcAttackLong, ui.sbDspRxAgcDecayLong, ui.sbDspRxAgcHangTimeLong, &DspMarlet2DX::changedAgcLong);
    agc(ui.sbDspRxAgcAttackSlow, ui.sbDspRxAgcDecaySlow, ui.sbDspRxAgcHangTimeSlow, &DspMarlet2DX::changedAgcSlow);
    agc(ui.sbDspRxAgcAttackMed, ui.sbDspRxAgcDecayMed, ui.sbDspRxAgcHangTimeMed, &DspMarlet2DX::changedAgcMed);
    agc(ui.sbDspRxAgcAttackFast, ui.sbDspRxAgcDecayFast, ui.sbDspRxAgcHangTimeFast, &DspMarlet2DX::changedAgcFast);
    agc(ui.sbDspRxAgcAttack_User, ui.sbDspRxAgcDecay_User, ui.sbDspRxAgcHangTime_User, &DspMarlet2DX::changedAgcUser);
    for (QSpinBox* box : {ui.sbDsp39kHzFilterTapsSSB, ui.sbDsp39kHzFilterTapsAM, ui.sbDsp39kHzFilterTapsDIG,
                          ui.sbDsp39kHzFilterTapsCW})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &DspMarlet2DX::changedFilterTaps39kHz);
    auto filterWidgets = [this](QSpinBox* taps, QSpinBox* delay, QDoubleSpinBox* gain, QDoubleSpinBox* leak,
                                void (DspMarlet2DX::*slot)(REAL)) {
        connect(taps, qOverload<int>(&QSpinBox::valueChanged), this, [this, slot](int v) { (this->*slot)(v); });
        connect(delay, qOverload<int>(&QSpinBox::valueChanged), this, [this, slot](int v) { (this->*slot)(v); });
        connect(gain, qOverload<double>(&QDoubleSpinBox::valueChanged), this, slot);
        connect(leak, qOverload<double>(&QDoubleSpinBox::valueChanged), this, slot);
    };
    filterWidgets(ui.sbDspRxNrTaps, ui.sbDspRxNrDelay, ui.sbDspRxNrGain, ui.sbDspRxNrLeak, &DspMarlet2DX::changedNr);
    filterWidgets(ui.sbDspRxAnfTaps, ui.sbDspRxAnfDelay, ui.sbDspRxAnfGain, ui.sbDspRxAnfLeak,
                  &DspMarlet2DX::changedAnf);
    connect(ui.sbDspRxNb1Threshold, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &DspMarlet2DX::changedNb);
    connect(ui.sbDspRxNb2Threshold, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &DspMarlet2DX::changedNb);
    connect(ui.sbDspApfSupression, qOverload<int>(&QSpinBox::valueChanged), this, &DspMarlet2DX::onApfGain);
    connect(ui.sbDspApfQuality, qOverload<int>(&QSpinBox::valueChanged), this, &DspMarlet2DX::onApfQuality);
    connect(ui.sbDspSsbApfSupression, qOverload<int>(&QSpinBox::valueChanged), this, &DspMarlet2DX::onSsbApfGain);
    connect(ui.sbDspSsbApfFreq, qOverload<int>(&QSpinBox::valueChanged), this, &DspMarlet2DX::onSsbApfFreq);
    connect(ui.sbDspSsbApfQuality, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &DspMarlet2DX::onSsbApfQuality);
    connect(ui.sbDspDseQuality, qOverload<int>(&QSpinBox::valueChanged), this, &DspMarlet2DX::onDseTaps);
    connect(ui.chbDspDseSwap, &QCheckBox::toggled, this, &DspMarlet2DX::onDseSwap);
    connect(ui.chbDspWfmUsa, &QCheckBox::toggled, this, &DspMarlet2DX::onWfmUsa);
    auto intSlot = [this](QSpinBox* box, void (DspMarlet2DX::*slot)(int)) {
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, slot);
    };
    intSlot(ui.sbDspTxSsbFreqLow, &DspMarlet2DX::changedFilterTxSsb);
    intSlot(ui.sbDspTxSsbFreqHigh, &DspMarlet2DX::changedFilterTxSsb);
    intSlot(ui.sbDspTxDiglFreqLow, &DspMarlet2DX::changedFilterTxDigl);
    intSlot(ui.sbDspTxDiglFreqHigh, &DspMarlet2DX::changedFilterTxDigl);
    intSlot(ui.sbDspTxDiguFreqLow, &DspMarlet2DX::changedFilterTxDigu);
    intSlot(ui.sbDspTxDiguFreqHigh, &DspMarlet2DX::changedFilterTxDigu);
    intSlot(ui.sbDspTxAmDsbFreqBand, &DspMarlet2DX::changedFilterTxAm);
    intSlot(ui.sbDspTxNfmFreqBand, &DspMarlet2DX::changedFilterTxNfm);
    intSlot(ui.sbDspTxNfmFreqDiviation, &DspMarlet2DX::changedNfmTxDiviation);
    intSlot(ui.sbDspTxFilterTapsSSB, &DspMarlet2DX::changedTxFilterTaps);
    intSlot(ui.sbDspTxFilterTapsAM, &DspMarlet2DX::changedTxFilterTaps);
    intSlot(ui.sbDspTxFilterTapsDIG, &DspMarlet2DX::changedTxFilterTaps);

    m_toneShifter = std::make_unique<ToneMixer>();
    m_toneShifter->setFrequency(shiftBy(700.0));
    m_mix.assign(kMixBuffer, COMPLEX{0.0, 0.0});

    const double rate = m_sampleRate.load();
    const std::size_t n = std::size_t(std::max(receivers, 0));
    m_centres.assign(n, 1900000.0);
    for (std::size_t i = 0; i < n; ++i) {
        auto receiver = Guarded<vtrReceiverMarlet2>::make(int(i));
        receiver.lock()->setHandleMutex(receiver.mutex());
        receiver.lock()->setSampleRate(rate);
        receiver.lock()->setFilterTaps(1537);
        m_receivers.push_back(receiver);

        auto notch = Guarded<IQNotchFilter>::make(8);
        {
            auto bank = notch.lock();
            if (!qFuzzyCompare(bank->rate(), rate))
                bank->setRate(rate);
        }
        m_notches.push_back(notch);

        vtrReceiverMarlet2* r = receiver.object().get();
        connect(r, &vtrReceiverMarlet2::dBmMeter, this, &DspMarlet2DX::setDBmMeter);
        connect(r, &vtrReceiverMarlet2::adcMeter, this, &DspMarlet2DX::setAdcMeter);
        connect(r, &vtrReceiverMarlet2::wfmStereo, this, &DspMarlet2DX::onWfmStereo);

        auto rxSpectrumI = makeSpectrum(int(i));
        {
            auto s = rxSpectrumI.lock();
            s->setFftSize(m_fftSize, Window::BLACKMAN_NUTTALL);
            s->setAveragingCount(m_averagingCount);
            s->setAveragingType(m_averagingType);
        }
        connect(rxSpectrumI.object().get(), &PanSpectrumMarlet2::spectrum, this, &DspMarlet2DX::rxSpectrum);
        m_rxSpectra.push_back(rxSpectrumI);
        auto txSpectrumI = makeSpectrum(int(i));
        {
            auto s = txSpectrumI.lock();
            s->setFftSize(m_fftSize, Window::BLACKMAN_NUTTALL);
            s->setAveragingCount(m_averagingCount);
            s->setAveragingType(m_averagingType);
        }
        connect(txSpectrumI.object().get(), &PanSpectrumMarlet2::spectrum, this, &DspMarlet2DX::txSpectrum);
        m_txSpectra.push_back(txSpectrumI);

        m_agc.push_back(AgcRecord{});
        m_modes[i].store(kLsb);
        receiver.lock()->setBandFilter(-3000.0, -60.0);
        {
            auto r2 = receiver.lock();
            if (r2->modulation() != kLsb)
                r2->setModulation(kLsb);
        }
        m_audioRings.push_back(std::make_shared<Korvane::QRingBuffer64fc>(kRxAudioRing));
        m_iqRings.push_back(std::make_shared<CircularBuffer<COMPLEX>>(kIqRing));
        receiver.lock()->reset();

        m_binaural.push_back(false);
        m_nrOn.push_back(false);
        m_anfOn.push_back(false);
        receiver.lock()->setAnf(false);
        receiver.lock()->setBinaural(false);
        receiver.lock()->setNr(false);

        auto blanker = Guarded<NoiseBlanker>::make();
        blanker.lock()->init(2.65, 2.48);
        m_blankers.push_back(blanker);

        m_nr.push_back(FilterRecord{45, 64, 1e-5, 1e-4});
        receiver.lock()->setNrTaps(45);
        receiver.lock()->setNrDelay(64);
        receiver.lock()->setNrGain(1e-5);
        receiver.lock()->setNrLeak(1e-4);
        m_anf.push_back(FilterRecord{60, 64, 7e-4, 1e-5});
        receiver.lock()->setAnfTaps(60);
        receiver.lock()->setAnfDelay(64);
        receiver.lock()->setAnfGain(7e-4);
        receiver.lock()->setAnfLeak(1e-5);

        receiver.lock()->setSqlEnable(false);
        receiver.lock()->setSqlLevel(-100);
        m_subEnabled.push_back(false);
        m_subInRange.push_back(false);
    }

    m_transmitter = Guarded<vtrTransmitter>::make();
    connect(m_transmitter.object().get(), &vtrTransmitter::micMeter, this, &DspMarlet2DX::micMeter);
    m_tone = Guarded<vtrTone>::make();
    m_mixer = Guarded<vtrMixerMarlet2>::make();

    m_bandScope = makeSpectrum(0);
    {
        auto s = m_bandScope.lock();
        s->setFftSize(4096, Window::BLACKMAN);
        s->setAveragingCount(25);
        s->setHideSlopes(false);
    }
    connect(m_bandScope.object().get(), &PanSpectrumMarlet2::spectrum, this, &DspMarlet2DX::bandscope);

    m_txAnalyzer = makeSpectrum(0);
    {
        auto s = m_txAnalyzer.lock();
        s->setFftSize(m_analyzer ? m_analyzer->txFftSize() : 4096, Window::BLACKMAN_NUTTALL);
        s->setAveragingCount(5);
        s->setAveragingType(0);
        s->setWaterfallAveraging(false);
        s->setHideSlopes(false);
        s->setEnabled(true);
        s->setUpdateTime(30);
    }
    PanSpectrumMarlet2* analyzerSpectrum = m_txAnalyzer.object().get();
    connect(analyzerSpectrum, &PanSpectrumMarlet2::spectrum, analyzerSpectrum,
            [this](uint) { onReadTxAnalyzeSpectrum(); }, Qt::DirectConnection);
    if (m_analyzer)
        connect(m_analyzer, &SignalAnalyzerAbstract::txFftSizeChanged, this, &DspMarlet2DX::onFftSizeTxAnalyzeSpectrum);

    for (int i = 0; i < m_receiverCount; ++i) {
        AgcRecord& record = m_agc[std::size_t(i)];
        record = presetOf(1);
        m_receivers[std::size_t(i)].lock()->setAgc(record.attack, record.decay, record.hang, true);
    }

    {
        auto tx = m_transmitter.lock();
        tx->setNfmDeviation(m_nfmDeviation);
        tx->setAmBand(m_amBand);
        tx->setDiguBand(m_diguLow, m_diguHigh);
        tx->setDiglBand(m_diglLow, m_diglHigh);
        tx->setSsbBand(m_ssbLow, m_ssbHigh);
    }

    m_soundCardResampler = std::make_shared<vtrResamplerThread>();
    m_soundCardResampler->init(kTxRate, 48000.0);
    m_audioServerResampler = std::make_shared<vtrResamplerThread>();
    m_audioServerResampler->init(kTxRate, 48000.0);
    setThresholds(rate);

    m_notifier = std::make_shared<AudioServerNotifyer>(m_bridge, m_audioServerResampler);
    if (m_bridge && m_bridge->audioServer())
        m_bridge->audioServer()->addListener(m_notifier);

    changedAnf(0);
    changedNr(0);
    m_diglShifter = std::make_unique<ToneMixer>();
    m_diglShifter->setFrequency(shiftBy(-2200.0));
    m_diguShifter = std::make_unique<ToneMixer>();
    m_diguShifter->setFrequency(shiftBy(1500.0));
    m_cwLsbShifter = std::make_unique<ToneMixer>();
    m_cwLsbShifter->setFrequency(shiftBy(700.0));
    m_cwUsbShifter = std::make_unique<ToneMixer>();
    m_cwUsbShifter->setFrequency(shiftBy(-700.0));

    onApfGain(ui.sbDspApfSupression->value());
    onApfQuality(ui.sbDspApfQuality->value());
    onSsbApfGain(ui.sbDspSsbApfSupression->value());
    onSsbApfQuality(ui.sbDspSsbApfQuality->value());
    onSsbApfFreq(ui.sbDspSsbApfFreq->value());
    onDseTaps(ui.sbDspDseQuality->value());
    onDseSwap(ui.chbDspDseSwap->isChecked());
    onWfmUsa(ui.chbDspWfmUsa->isChecked());
    onLowlatencyMon(ui.chbLowLatencyMon->isChecked());
}

DspMarlet2DX::~DspMarlet2DX()
{
    if (m_running.load())
        setStart(false);
    if (m_bridge && m_bridge->audioServer() && m_notifier)
        m_bridge->audioServer()->removeListener(m_notifier);
    m_notifier.reset();
    if (m_soundCardResampler && m_soundCardResampler->running())
        m_soundCardResampler->stopResampling();
    if (m_audioServerResampler && m_audioServerResampler->running())
        m_audioServerResampler->stopResampling();
}

Guarded<PanSpectrumMarlet2> DspMarlet2DX::makeSpectrum(int id)
{
    return Guarded<PanSpectrumMarlet2>::make(id, m_pool);
}

unsigned DspMarlet2DX::modulation(unsigned receiver) const
{
    if (receiver >= unsigned(m_receiverCount))
        throw std::out_of_range("DspMarlet2DX::modulation: receiver index");
    return m_modes[receiver].load();
}

void DspMarlet2DX::setThresholds(double rate)
{
    const int r = int(std::lround(rate / kTxRate));
    const int threshold = std::clamp(200 * r, 200, 1000);
    m_soundCardResampler->setThreshold(threshold);
    m_audioServerResampler->setThreshold(threshold);
}

void DspMarlet2DX::feedResampler(vtrResamplerThread& r, const COMPLEX* x, int n)
{
    if (!r.running())
        return;
    CircularBuffer<COMPLEX>& ring = r.inputRing();
    if (ring.free() < n)
        return;
    ring.write(x, n);
    if (ring.readable() >= r.threshold())
        r.wake();
}

// ---------------------------------------------------------------------------------------------
// Start, stop, rate

void DspMarlet2DX::setStart(bool on)
{
    if (m_running.load() == on)
        return;
    m_running.store(on);
    if (on) {
        if (m_analyzer)
            m_analyzer->setTxSampleRate(kTxRate);
        m_startMute.store(kStartMuteBlocks);
        resetReceivers();
        prepareTx();
        {
            std::lock_guard<std::mutex> lock(m_dspLock);
            m_soundCardResampler->reset();
        }
        for (auto& s : m_rxSpectra)
            s.lock()->reset();
        m_bandScope.lock()->setEnabled(m_bandScopeEnabled.load());
        int fftSize, count, type;
        {
            std::lock_guard<std::mutex> lock(m_dspLock);
            fftSize = m_fftSize;
            count = m_averagingCount;
            type = m_averagingType;
        }
        for (auto* list : {&m_rxSpectra, &m_txSpectra}) {
            for (auto& g : *list) {
                auto s = g.lock();
                s->setFftSize(fftSize, Window::BLACKMAN_NUTTALL);
                s->setAveragingCount(count);
                s->setAveragingType(type);
                if (list == &m_rxSpectra)
                    s->setEnabled(true);
            }
        }
        for (std::size_t i = 0; i < m_receivers.size(); ++i) {
            {
                auto r = m_receivers[i].lock();
                if (!r->isProcessing()) {
                    r->reset();
                    r->startProcessing();
                }
            }
            const FilterRecord anf = m_anf[i];
            auto r = m_receivers[i].lock();
            r->setAnfTaps(anf.taps);
            r->setAnfDelay(anf.delay);
            r->setAnfGain(anf.gain);
            r->setAnfLeak(anf.leak);
            r->setAnf(m_anfOn[i]);
        }
        for (auto& ring : m_audioRings)
            ring->clear();
        MicrophoneMarlet2::instance()->resetVox();
    } else {
        m_bandScope.lock()->setEnabled(false);
        // The thread takes the handle lock for its last block: stop it holding no lock of it.
        for (auto& g : m_receivers) {
            vtrReceiverMarlet2* r = g.object().get();
            if (r->isProcessing())
                r->stopProcessing();
        }
    }
}

void DspMarlet2DX::changedSampleRate(int index)
{
    if (index < 0)
        return;
    double rate;
    {
        std::lock_guard<std::mutex> lock(m_dspLock);
        rate = DeviceConstants::rateValues.at(std::size_t(index));
        if (qFuzzyCompare(rate, m_sampleRate.load()))
            return;
        m_sampleRate.store(rate);
        for (auto& g : m_notches) {
            auto bank = g.lock();
            if (!qFuzzyCompare(bank->rate(), rate))
                bank->setRate(rate);
        }
        setThresholds(rate);
    }
    for (std::size_t i = 0; i < m_receivers.size(); ++i) {
        m_receivers[i].lock()->setSampleRate(rate);
        setDspMode(uint(i), m_modes[i].load(), true);
    }
    resetReceivers();
    prepareTx();
}

void DspMarlet2DX::onConnect()
{
    if (!m_rateConnection)
        m_rateConnection = connect(m_options->ui.cbSampleRate, qOverload<int>(&QComboBox::currentIndexChanged), this,
                                   &DspMarlet2DX::changedSampleRate);
}

void DspMarlet2DX::onDisconnect()
{
    if (m_rateConnection) {
        disconnect(m_rateConnection);
        m_rateConnection = QMetaObject::Connection();
    }
}

void DspMarlet2DX::setFftUpdateTime(int ms)
{
    {
        std::lock_guard<std::mutex> lock(m_dspLock);
        if (ms == m_updateTime)
            return;
        m_updateTime = ms;
    }
    const int t = std::clamp(ms, 10, 40);
    for (auto& s : m_rxSpectra)
        s.lock()->setUpdateTime(t);
    for (auto& s : m_txSpectra)
        s.lock()->setUpdateTime(t);
    m_bandScope.lock()->setUpdateTime(t);
}

void DspMarlet2DX::setBalance(uint receiver, uint channel, int db)
{
    if (receiver > 1 || channel > 1 || receiver >= m_receivers.size())
        return;
    float left = 1.0f, right = 1.0f;
    if (db < 0)
        left = float(std::pow(10.0, db / 20.0));
    else if (db > 0)
        right = float(std::pow(10.0, -db / 20.0));
    m_receivers[receiver].lock()->setBalance(channel, left, right);
}

DspMarlet2DX::AgcRecord DspMarlet2DX::presetOf(int mode) const
{
    const Ui_Options& ui = m_options->ui;
    AgcRecord r;
    r.mode = mode;
    r.enabled = true;
    const QDoubleSpinBox* attack = nullptr;
    const QDoubleSpinBox* decay = nullptr;
    const QSpinBox* hang = nullptr;
    switch (mode) {
    case 1:
        attack = ui.sbDspRxAgcAttackLong, decay = ui.sbDspRxAgcDecayLong, hang = ui.sbDspRxAgcHangTimeLong;
        break;
    case 2:
        attack = ui.sbDspRxAgcAttackSlow, decay = ui.sbDspRxAgcDecaySlow, hang = ui.sbDspRxAgcHangTimeSlow;
        break;
    case 3:
        attack = ui.sbDspRxAgcAttackMed, decay = ui.sbDspRxAgcDecayMed, hang = ui.sbDspRxAgcHangTimeMed;
        break;
    case 4:
        attack = ui.sbDspRxAgcAttackFast, decay = ui.sbDspRxAgcDecayFast, hang = ui.sbDspRxAgcHangTimeFast;
        break;
    case 5:
        attack = ui.sbDspRxAgcAttack_User, decay = ui.sbDspRxAgcDecay_User, hang = ui.sbDspRxAgcHangTime_User;
        break;
    default:
        r.enabled = false;
        return r;
    }
    r.attack = attack->value();
    r.decay = decay->value();
    r.hang = unsigned(hang->value());
    return r;
}

void DspMarlet2DX::setAgcMode(uint receiver, uint channel, int mode)
{
    if (receiver >= 2 || channel != 0)
        return;
    AgcRecord& stored = m_agc.at(receiver);
    if (stored.mode == mode)
        return;
    AgcRecord next = presetOf(mode);
    if (!next.enabled) {
        next.attack = stored.attack;
        next.decay = stored.decay;
        next.hang = stored.hang;
    }
    stored = next;
    m_receivers.at(receiver).lock()->setAgc(next.attack, next.decay, next.hang, next.enabled);
}

void DspMarlet2DX::setCwState(bool on)
{
    m_transmitter.lock()->setCwActive(on);
}

void DspMarlet2DX::setBandScopeEnabled(bool on)
{
    m_bandScopeEnabled.store(on);
    m_bandScope.lock()->setEnabled(on);
}

bool DspMarlet2DX::setZone(int zone)
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    if (zone == m_zone.load())
        return false;
    m_zone.store(zone);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Dispatch

void DspMarlet2DX::postJob(const Guarded<PanSpectrumMarlet2>& spectrum)
{
    if (!m_pool || !m_pool->tryPost(SpectrumJob(Guarded<ThreadPoolItemAbstract>(spectrum))))
        throw std::runtime_error("thread pool queue is full");
}

// A refused job costs one spectrum frame, never the rest of the block.
void DspMarlet2DX::postSpectrum(const Guarded<PanSpectrumMarlet2>& spectrum)
{
    try {
        postJob(spectrum);
    } catch (const std::runtime_error& e) {
        const std::uint64_t n = m_droppedJobs.fetch_add(1) + 1;
        if (worthLogging(n))
            qWarning().noquote() << "DspMarlet2DX: spectrum job dropped:" << e.what() << "(" << n << "so far)";
    }
}

void DspMarlet2DX::serverFailed(const char* where, const std::exception& e)
{
    const std::uint64_t n = m_serverFailures.fetch_add(1) + 1;
    if (worthLogging(n))
        qWarning().noquote() << "DspMarlet2DX:" << where << "failed:" << e.what() << "(" << n << "so far)";
}

void DspMarlet2DX::onRxProcess(QVector<COMPLEX>* pSrc, int rxs)
{
    if (!pSrc || rxs < 1)
        return;
    const int n = pSrc[0].size();
    if (n < 200)
        return;

    for (int i = 0; i < rxs; ++i) {
        const std::size_t ui = std::size_t(i);
        QVector<COMPLEX>& v = pSrc[i];
        if (v.size() < n)
            throw std::out_of_range("DspMarlet2DX::onRxProcess: short receiver block");
        COMPLEX* block = v.data();
        m_blankers.at(ui).lock()->process(block, n);
        m_notches.at(ui).lock()->process(block, n);
        if (IqServerAbstract* iq = m_iqServer.load()) {
            try {
                iq->writeIq(quint32(i), block, n);
            } catch (const std::exception& e) {
                serverFailed("writeIq", e);
            }
        }
        CircularBuffer<COMPLEX>& iqRing = *m_iqRings.at(ui);
        if (iqRing.free() >= n)
            iqRing.write(block, n);
        const Guarded<PanSpectrumMarlet2>& spectrum = m_rxSpectra.at(ui);
        if (spectrum.lock()->pushSamples(block, n))
            postSpectrum(spectrum);

        bool delivered = false;
        {
            auto r = m_receivers.at(ui).lock();
            if (r->isProcessing()) {
                r->inputRing().write(block, unsigned(n));
                if (r->inputRing().readAvailable() >= unsigned(wakeUpSize(*r)))
                    r->wake();
                if (r->outputRing().readAvailable() >= unsigned(n) && n <= kMixBuffer)
                    delivered = r->outputRing().read(m_mix.data(), unsigned(n));
            }
        }
        if (delivered) {
            scale(m_mix.data(), std::size_t(n), 1.9);
            m_voiceRecorders.at(ui)->process(m_mix.data(), unsigned(n));
            scale(m_mix.data(), std::size_t(n), 0.5263157894736842);
            Korvane::QRingBuffer64fc& ring = *m_audioRings.at(ui);
            if (ring.free() >= n)
                ring.write(m_mix.data(), n);
        }
    }

    int m = n; // the vectors hold n samples: never read more than fits
    for (int i = 0; i < rxs; ++i)
        m = std::min(m, m_audioRings.at(std::size_t(i))->readable());
    m = std::min(m, kMixBuffer);
    if (m <= 0)
        return;
    for (int i = 0; i < rxs; ++i) {
        Korvane::QRingBuffer64fc& ring = *m_audioRings[std::size_t(i)];
        if (ring.readable() >= m)
            ring.read(pSrc[i].data(), m);
    }
    m_mixer.lock()->process(pSrc, m_mix.data(), unsigned(m), unsigned(rxs));
    if (m_startMute.load() > 0) {
        std::fill(m_mix.begin(), m_mix.begin() + m, COMPLEX{0.0, 0.0});
        m_startMute.fetch_sub(1);
    }
    scale(m_mix.data(), std::size_t(m), 0.7);
    if (m_radioAudio.free() >= m)
        m_radioAudio.write(m_mix.data(), m);
    feedResampler(*m_soundCardResampler, m_mix.data(), m);
    feedResampler(*m_audioServerResampler, m_mix.data(), m);
}

void DspMarlet2DX::onBandScopeProcess(QVector<COMPLEX>* block)
{
    if (!block || block->isEmpty())
        return;
    COMPLEX* x = block->data();
    const int n = block->size();
    if (m_zone.load() % 2 != 0)
        for (int k = 0; k < n; ++k)
            std::swap(x[k].re, x[k].im);
    if (m_bandScope.lock()->pushSamples(x, n))
        postSpectrum(m_bandScope);
}

int DspMarlet2DX::txSource()
{
    const unsigned r = m_txReceiver.load();
    const int fallback = m_micId.load() == 2 ? 1 : 0;
    // A remote client's transmit request names its audio: 0 none (its own audio stream while it
    // runs, else the cable), 1 "mic" (the microphone chosen here), 2 "vac" (the cable).
    int remote = -1;
    IqServerAbstract* iq = m_iqServer.load();
    AudioServerAbstract* audio = m_audioServer.load();
    if (iq) {
        try {
            if (iq->txRequest()) {
                remote = iq->txSource();
                if (remote != 1 && remote != 2)
                    remote = 0;
                if (remote == 0 && audio && audio->isRxAudioActive(r))
                    return 4;
            }
        } catch (const std::exception& e) {
            serverFailed("transmit source", e);
        }
    }
    if (remote != 1) {
        const bool vacOpen = m_receivers.at(r).lock()->isVacOpen();
        if (vacOpen && (remote >= 0 || m_vacActive.load()))
            return 3;
    }
    const auto& recorder = m_voiceRecorders.at(r);
    if (recorder->active() && recorder->playing())
        return 2;
    return fallback;
}

void DspMarlet2DX::readTxInput(int code, std::vector<COMPLEX>& block)
{
    const int n = int(block.size());
    if (m_transmitter.lock()->mode() == kCw)
        return;
    const unsigned r = m_txReceiver.load();
    switch (code) {
    case 0:
        scale(block, std::pow(10.0, 0.53));
        break;
    case 1: {
        MicrophoneMarlet2* mic = MicrophoneMarlet2::instance();
        bool got = false;
        if (mic->running()) {
            SpinRingBuffer<COMPLEX>& ring = mic->micRing();
            got = ring.readAvailable() >= unsigned(n) && ring.read(block.data(), unsigned(n));
        } else {
            const auto ring = mic->resampler().outputRing();
            got = ring->readable() >= n && ring->read(block.data(), n);
        }
        if (!got) {
            zero(block);
            break;
        }
        for (COMPLEX& s : block) {
            const double mono = (s.re + s.im) / 2.0;
            s = COMPLEX{mono, mono};
        }
        break;
    }
    case 2: {
        const auto& recorder = m_voiceRecorders.at(r);
        recorder->process(block.data(), unsigned(n));
        scale(block, m_voiceVolume.load() / std::max(1e-4, recorder->playGain()));
        break;
    }
    case 3: {
        bool got = false;
        {
            auto receiver = m_receivers.at(r).lock();
            const auto ring = receiver->vacInResampler().outputRing();
            got = ring->readable() >= n && ring->read(block.data(), n);
        }
        if (got)
            scale(block, std::pow(10.0, 0.75));
        else
            zero(block);
        break;
    }
    case 4: {
        bool got = false;
        if (AudioServerAbstract* audio = m_audioServer.load()) {
            try {
                got = audio->readTxAudio(r, block.data(), n);
            } catch (const std::exception& e) {
                serverFailed("readTxAudio", e);
            }
        }
        if (!got)
            zero(block);
        break;
    }
    default:
        break;
    }
}

void DspMarlet2DX::processTxBlock(std::vector<COMPLEX>& in, std::vector<COMPLEX>& out, int code)
{
    const unsigned n = unsigned(in.size());
    bool toneOn = m_tone.lock()->enabled();
    if (toneOn) {
        const bool lower = m_transmitter.lock()->mode() == kLsb;
        m_tone.lock()->fill(in.data(), int(n), lower);
        m_transmitter.lock()->reportLevel(in.data(), n);
        std::copy(in.begin(), in.end(), out.begin());
        return;
    }

    {
        auto tx = m_transmitter.lock();
        tx->process(in.data(), out.data(), n, code);
        const bool before = !m_analyzer || m_analyzer->source() == SignalAnalyzerAbstract::BeforeModulator;
        const std::vector<COMPLEX>& copy = before ? tx->audioCopy() : tx->monitorCopy();
        m_analyzerBuffer.assign(copy.begin(), copy.end());
    }
    for (COMPLEX& s : m_analyzerBuffer)
        s.im = s.re;
    if (m_analyzer) {
        decimateForAnalyzer(m_analyzerBuffer, m_analyzerDecimated);
        m_analyzer->writeTxSignal(m_analyzerDecimated);
    }
    if (!m_analyzerBuffer.empty())
        m_txAnalyzer.lock()->pushSamples(m_analyzerBuffer.data(), int(m_analyzerBuffer.size()));
    postSpectrum(m_txAnalyzer);
}

int DspMarlet2DX::wakeUpSize(const vtrReceiverMarlet2& r)
{
    const int d = r.decimation();
    const int unit = 200 * std::max(1, d);
    if (d <= 1)
        return unit;
    const int piece = std::min(FftDecimator::longestPiece(r.decimationFilter(0), d), vtrReceiverMarlet2::kMaxBlock);
    return std::max(unit, piece / unit * unit);
}

void DspMarlet2DX::decimateForAnalyzer(const std::vector<COMPLEX>& src, std::vector<COMPLEX>& dst)
{
    const std::size_t groups = src.size() / 40;
    dst.resize(groups);
    for (std::size_t g = 0; g < groups; ++g) {
        double lo = 0.0, hi = 0.0;
        for (std::size_t k = g * 40; k < g * 40 + 40; ++k) {
            lo = std::min(lo, src[k].re);
            hi = std::max(hi, src[k].re);
        }
        dst[g] = COMPLEX{std::fabs(lo) > std::fabs(hi) ? lo : hi, 0.0};
    }
}

void DspMarlet2DX::monitorTx(std::vector<COMPLEX>& block)
{
    const unsigned r = m_txReceiver.load();
    const unsigned n = unsigned(block.size());
    const auto& recorder = m_voiceRecorders.at(r);
    if (recorder->recording()) {
        scale(block, 1.1111111111111112);
        recorder->process(block.data(), n);
        scale(block, 0.9);
    }
    {
        auto receiver = m_receivers.at(r).lock();
        if (const auto monitor = receiver->monitorResampler())
            feedResampler(*monitor, block.data(), int(n));
    }
    const double v = m_monitorValue.load() * 0.01;
    scale(block, v * v);
    if (!m_monitorEnabled.load() && !m_monitorVoiceEnabled.load())
        zero(block);
    scale(block, 0.5);
    feedResampler(*m_soundCardResampler, block.data(), int(n));
    feedResampler(*m_audioServerResampler, block.data(), int(n));
}

void DspMarlet2DX::onTxProcess(std::vector<COMPLEX>& in, std::vector<COMPLEX>& out)
{
    const std::size_t n = in.size();
    out.resize(n);
    const unsigned r = m_txReceiver.load();
    if (AudioServerAbstract* audio = m_audioServer.load()) {
        try {
            audio->advanceTxClock(r, 5.0f);
        } catch (const std::exception& e) {
            serverFailed("advanceTxClock", e);
        }
    }

    const bool toneMode = m_toneMode.load();
    bool muteMonitor = false;
    if (toneMode) {
        std::fill(in.begin(), in.end(), COMPLEX{1.0, 0.0});
        m_transmitter.lock()->reportLevel(in.data(), unsigned(n));
        std::copy(in.begin(), in.end(), out.begin());
        m_toneShifter->process(in.data(), int(n));
        m_txSpectrumInput.assign(out.begin(), out.end());
        std::copy(in.begin(), in.end(), out.begin());
    } else {
        const int code = txSource();
        readTxInput(code, in);
        const unsigned m = m_modes[r].load();
        if ((m == kLsb || m == kUsb) && m_transmitter.lock()->cwActive()) {
            scale(in, 0.145);
            (m == kLsb ? m_cwLsbShifter : m_cwUsbShifter)->process(in.data(), int(n));
            muteMonitor = true;
        }
        processTxBlock(in, out, code);
        m_txSpectrumInput.assign(out.begin(), out.end());
        if (code == 3 || code == 4) {
            const double digl = m_diglOffset.load(), digu = m_diguOffset.load();
            if (digl != m_diglShown) {
                m_diglShifter->setFrequency(shiftBy(digl));
                m_diglShown = digl;
            }
            if (digu != m_diguShown) {
                m_diguShifter->setFrequency(shiftBy(digu));
                m_diguShown = digu;
            }
            if (m == kDigl)
                m_diglShifter->process(m_txSpectrumInput.data(), int(n));
            else if (m == kDigu)
                m_diguShifter->process(m_txSpectrumInput.data(), int(n));
        }
    }

    const Guarded<PanSpectrumMarlet2>& spectrum = m_txSpectra.at(r);
    if (!m_txSpectrumInput.empty() && spectrum.lock()->pushSamples(m_txSpectrumInput.data(), int(n)))
        postSpectrum(spectrum);

    if (!toneMode && m_transmitter.lock()->mode() == kCw) {
        zero(in);
        zero(out);
        return;
    }
    if (muteMonitor)
        zero(in);

    if (m_txStartRearm.exchange(false)) {
        m_txMuteCounter = 0;
        m_txStartGain = 0.0;
    }
    const unsigned delay = unsigned(m_rxToTxDelaySamples.load());
    if (m_rxToTxDelay.load() > 0) {
        for (COMPLEX& s : out) {
            if (m_txMuteCounter < delay) {
                s = COMPLEX{0.0, 0.0};
                ++m_txMuteCounter;
            } else if (m_txStartGain < 0.99999) {
                s.re *= m_txStartGain;
                s.im *= m_txStartGain;
                m_txStartGain = 0.98 * m_txStartGain + 0.02;
            }
        }
    }
    if (!toneMode && m_transmitter.lock()->cwActive())
        zero(out);

    const double a = m_rampCoefficient;
    const double target = m_rampTarget.load();
    double current = m_rampCurrent.load();
    for (COMPLEX& s : out) {
        current = (1.0 - a) * target + a * current;
        s.re *= current;
        s.im *= current;
    }
    m_rampCurrent.store(current);

    monitorTx(in);
}

bool DspMarlet2DX::soundCardCallback(std::vector<float>& in, std::vector<float>& out, size_t inChannels,
                                     size_t outChannels)
{
    if (!m_running.load()) {
        std::fill(out.begin(), out.end(), 0.0f);
        return true;
    }
    if (inChannels != 0) {
        const std::size_t frames = in.size() / inChannels;
        m_scratch.resize(frames);
        // The first two channels of each frame.
        for (std::size_t k = 0; k < frames; ++k)
            m_scratch[k] = inChannels == 1 ? COMPLEX{in[k], 0.0}
                                           : COMPLEX{in[k * inChannels], in[k * inChannels + 1]};
        MicrophoneMarlet2* mic = MicrophoneMarlet2::instance();
        if (mic->micId() == 2 && frames > 0) {
            vtrResamplerThread& r = mic->resampler();
            r.inputRing().write(m_scratch.data(), int(frames));
            if (r.inputRing().readable() >= r.threshold())
                r.wake();
        }
    }
    // A device without outputs gets nothing.
    if (outChannels == 0)
        return true;
    const std::size_t frames = out.size() / outChannels;
    const auto ring = m_soundCardResampler->outputRing();
    if (frames == 0 || ring->readable() < int(frames)) {
        std::fill(out.begin(), out.end(), 0.0f);
        return true;
    }
    m_scratch.resize(frames);
    ring->read(m_scratch.data(), int(frames));
    // Real and imaginary parts go to the first two channels of each frame, the others stay silent.
    std::fill(out.begin(), out.end(), 0.0f);
    for (std::size_t k = 0; k < frames; ++k) {
        const COMPLEX& s = m_scratch[k];
        out[k * outChannels] = float(s.re * 0.8);
        if (outChannels > 1)
            out[k * outChannels + 1] = float(s.im * 0.8);
    }
    return true;
}

void DspMarlet2DX::onReadTxAnalyzeSpectrum()
{
    auto s = m_txAnalyzer.lock();
    s->copySpectrum(m_txLine1, m_txLine2);
    if (m_analyzer)
        m_analyzer->setTxSpectrum(m_txLine1);
}

void DspMarlet2DX::onFftSizeTxAnalyzeSpectrum(int size)
{
    m_txAnalyzer.lock()->setFftSize(size, Window::BLACKMAN_NUTTALL);
}

// ---------------------------------------------------------------------------------------------
// Receive-side settings

void DspMarlet2DX::applyAgcPreset(int mode)
{
    const AgcRecord preset = presetOf(mode);
    for (std::size_t i = 0; i < m_agc.size(); ++i) {
        if (m_agc[i].mode != mode)
            continue;
        m_agc[i] = preset;
        m_receivers[i].lock()->setAgc(preset.attack, preset.decay, preset.hang, true);
    }
}

void DspMarlet2DX::changedAgcLong(REAL)
{
    applyAgcPreset(1);
}

void DspMarlet2DX::changedAgcSlow(REAL)
{
    applyAgcPreset(2);
}

void DspMarlet2DX::changedAgcMed(REAL)
{
    applyAgcPreset(3);
}

void DspMarlet2DX::changedAgcFast(REAL)
{
    applyAgcPreset(4);
}

void DspMarlet2DX::changedAgcUser(REAL)
{
    applyAgcPreset(5);
}

void DspMarlet2DX::changedFilterTaps39kHz(int)
{
    const Ui_Options& ui = m_options->ui;
    QObject* from = sender();
    std::vector<unsigned> modes;
    if (from == ui.sbDsp39kHzFilterTapsSSB)
        modes = {3, 4};
    else if (from == ui.sbDsp39kHzFilterTapsCW)
        modes = {5};
    else if (from == ui.sbDsp39kHzFilterTapsDIG)
        modes = {7, 8};
    else if (from == ui.sbDsp39kHzFilterTapsAM)
        modes = {0, 1, 2, 6, 9, 10};
    else
        return;
    const int taps = static_cast<QSpinBox*>(from)->value();
    for (std::size_t i = 0; i < m_receivers.size(); ++i)
        if (std::find(modes.begin(), modes.end(), m_modes[i].load()) != modes.end())
            m_receivers[i].lock()->setFilterTaps(taps);
}

int DspMarlet2DX::rxTapsFor(unsigned mode) const
{
    const Ui_Options& ui = m_options->ui;
    switch (mode) {
    case 3: case 4: return ui.sbDsp39kHzFilterTapsSSB->value();
    case 0: case 2: case 6: case 9: return ui.sbDsp39kHzFilterTapsAM->value();
    case 5: return ui.sbDsp39kHzFilterTapsCW->value();
    case 7: case 8: case 10: return ui.sbDsp39kHzFilterTapsDIG->value();
    default: return 0;
    }
}

void DspMarlet2DX::setDspMode(uint receiver, uint mode, bool force)
{
    if (receiver >= 2 || receiver >= m_receivers.size())
        return;
    if (mode == m_modes[receiver].load() && !force)
        return;
    m_modes[receiver].store(mode);
    {
        auto r = m_receivers[receiver].lock();
        if (int(mode) != r->modulation())
            r->setModulation(int(mode));
    }
    if (receiver == m_txReceiver.load())
        m_transmitter.lock()->setMode(int(mode));
    m_txSpectra[receiver].lock()->setEnabled(m_monitorEnabled.load() || mode != kCw);
    if (const int taps = rxTapsFor(mode))
        m_receivers[receiver].lock()->setFilterTaps(taps);
}

void DspMarlet2DX::changedNr(REAL)
{
    const Ui_Options& ui = m_options->ui;
    const FilterRecord next{ui.sbDspRxNrTaps->value(), ui.sbDspRxNrDelay->value(), ui.sbDspRxNrGain->value(),
                            ui.sbDspRxNrLeak->value()};
    if (!m_nr.empty() && m_nr[0] == next)
        return;
    for (std::size_t i = 0; i < m_receivers.size(); ++i) {
        m_nr[i] = next;
        m_receivers[i].lock()->setNrTaps(next.taps);
        m_receivers[i].lock()->setNrDelay(next.delay);
        m_receivers[i].lock()->setNrGain(next.gain);
        m_receivers[i].lock()->setNrLeak(next.leak);
    }
}

void DspMarlet2DX::changedAnf(REAL)
{
    const Ui_Options& ui = m_options->ui;
    const FilterRecord next{ui.sbDspRxAnfTaps->value(), ui.sbDspRxAnfDelay->value(), ui.sbDspRxAnfGain->value(),
                            ui.sbDspRxAnfLeak->value()};
    if (!m_anf.empty() && m_anf[0] == next)
        return;
    for (std::size_t i = 0; i < m_receivers.size(); ++i) {
        m_anf[i] = next;
        m_receivers[i].lock()->setAnfTaps(next.taps);
        m_receivers[i].lock()->setAnfDelay(next.delay);
        m_receivers[i].lock()->setAnfGain(next.gain);
        m_receivers[i].lock()->setAnfLeak(next.leak);
    }
}

void DspMarlet2DX::changedNb(REAL)
{
    const double t1 = m_options->ui.sbDspRxNb1Threshold->value();
    const double t2 = m_options->ui.sbDspRxNb2Threshold->value();
    for (auto& g : m_blankers) {
        auto b = g.lock();
        b->setThreshold1(t1 * t1);
        b->setThreshold2(t2 * t2);
    }
}

void DspMarlet2DX::onApfGain(int value)
{
    for (auto& r : m_receivers)
        r.lock()->setCwApfGain(value);
}

void DspMarlet2DX::onApfQuality(int value)
{
    for (auto& r : m_receivers)
        r.lock()->setCwApfQuality(value);
}

void DspMarlet2DX::onSsbApfGain(int value)
{
    m_ssbApfGain = value;
    for (auto& r : m_receivers)
        r.lock()->setSsbApf(m_ssbApfFreq, m_ssbApfQuality, m_ssbApfGain);
}

void DspMarlet2DX::onSsbApfFreq(int value)
{
    m_ssbApfFreq = value;
    for (auto& r : m_receivers)
        r.lock()->setSsbApf(m_ssbApfFreq, m_ssbApfQuality, m_ssbApfGain);
}

void DspMarlet2DX::onSsbApfQuality(REAL value)
{
    m_ssbApfQuality = value;
    for (auto& r : m_receivers)
        r.lock()->setSsbApf(m_ssbApfFreq, m_ssbApfQuality, m_ssbApfGain);
}

void DspMarlet2DX::onDseTaps(int value)
{
    for (auto& r : m_receivers)
        r.lock()->setDseTaps(value);
}

void DspMarlet2DX::onDseSwap(bool state)
{
    for (auto& r : m_receivers)
        r.lock()->setDseSwap(state);
}

void DspMarlet2DX::onWfmUsa(bool state)
{
    for (auto& r : m_receivers)
        r.lock()->setWfmDeemphasis75(state);
}

int DspMarlet2DX::receiverIndexOf(QObject* from) const
{
    for (std::size_t i = 0; i < m_receivers.size(); ++i)
        if (m_receivers[i].object().get() == from)
            return int(i);
    return -1;
}

void DspMarlet2DX::setDBmMeter(uint channel, REAL value)
{
    const int i = receiverIndexOf(sender());
    if (i >= 0)
        emit dBmMeter(uint(i), channel, value);
}

void DspMarlet2DX::setAdcMeter(uint channel, REAL i, REAL q)
{
    const int r = receiverIndexOf(sender());
    if (r >= 0)
        emit adcMeter(uint(r), channel, i, q);
}

void DspMarlet2DX::onWfmStereo(bool state)
{
    const int i = receiverIndexOf(sender());
    if (i >= 0)
        emit wfmStereo(uint(i), state);
}

// ---------------------------------------------------------------------------------------------
// Receive-side settings

void DspMarlet2DX::setCentreFrequency(uint receiver, double hz)
{
    if (!validReceiver(receiver))
        return;
    auto r = m_receivers[receiver].lock();
    m_centres[receiver] = hz;
}

double DspMarlet2DX::centreFrequency(uint receiver) const
{
    auto r = m_receivers.at(receiver).lock();
    return m_centres[receiver];
}

void DspMarlet2DX::setDownConverter(uint receiver, uint channel, double offset)
{
    if (!validReceiver(receiver) || channel > 1)
        return;
    auto r = m_receivers[receiver].lock();
    if (channel == 1) {
        const double half = m_sampleRate.load() / 2.0;
        m_subInRange[receiver] = -half < offset && offset < half;
        r->setSecondChannel(m_subEnabled[receiver] && m_subInRange[receiver]);
    }
    r->setDownConverter(channel, offset);
}

void DspMarlet2DX::setRit(uint receiver, uint channel, REAL hz)
{
    if (!validReceiver(receiver) || channel > 1)
        return;
    m_receivers[receiver].lock()->setRit(channel, hz);
}

void DspMarlet2DX::receiverChannelEnable(uint receiver, bool state)
{
    if (!validReceiver(receiver))
        return;
    auto r = m_receivers[receiver].lock();
    if (bool(m_subEnabled[receiver]) == state)
        return;
    m_subEnabled[receiver] = state;
    r->setSecondChannel(state && m_subInRange[receiver]);
}

bool DspMarlet2DX::subReceiverActive(uint receiver) const
{
    return m_receivers.at(receiver).lock()->secondChannel();
}

// The transmitter gets the offset in Hz, so the VAC input in DIGL/DIGU is moved as far as the
// receivers and the transmit display are.
void DspMarlet2DX::setDigLOffset(int hz)
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    for (auto& r : m_receivers)
        r.lock()->setDigLOffset(hz);
    m_transmitter.lock()->setDiglOffset(hz);
    m_diglOffset.store(hz); // the transmit path retunes its display shifter at its next block
}

void DspMarlet2DX::setDigUOffset(int hz)
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    for (auto& r : m_receivers)
        r.lock()->setDigUOffset(hz);
    m_transmitter.lock()->setDiguOffset(hz);
    m_diguOffset.store(hz);
}

bool DspMarlet2DX::flip(std::vector<char>& bits, uint receiver, bool state, void (vtrReceiverMarlet2::*apply)(bool))
{
    if (!validReceiver(receiver))
        return false;
    auto r = m_receivers[receiver].lock();
    if (bool(bits[receiver]) == state)
        return false;
    bits[receiver] = state;
    (r.get()->*apply)(state);
    return true;
}

void DspMarlet2DX::setBin(uint receiver, bool state)
{
    flip(m_binaural, receiver, state, &vtrReceiverMarlet2::setBinaural);
}

void DspMarlet2DX::setNr(uint receiver, bool state)
{
    flip(m_nrOn, receiver, state, &vtrReceiverMarlet2::setNr);
}

void DspMarlet2DX::setAnf(uint receiver, bool state)
{
    flip(m_anfOn, receiver, state, &vtrReceiverMarlet2::setAnf);
}

void DspMarlet2DX::setNb1(uint receiver, bool state)
{
    if (validReceiver(receiver))
        m_blankers[receiver].lock()->setNb1Enabled(state);
}

void DspMarlet2DX::setNb2(uint receiver, bool state)
{
    if (validReceiver(receiver))
        m_blankers[receiver].lock()->setNb2Enabled(state);
}

void DspMarlet2DX::setApf(uint receiver, bool state)
{
    if (validReceiver(receiver))
        m_receivers[receiver].lock()->setApfEnabled(state);
}

void DspMarlet2DX::setDse(uint receiver, bool state)
{
    if (validReceiver(receiver))
        m_receivers[receiver].lock()->setDse(state);
}

void DspMarlet2DX::setCwToneFreq(uint receiver, double hz)
{
    if (validReceiver(receiver))
        m_receivers[receiver].lock()->setCwPitch(hz);
}

void DspMarlet2DX::setWaterfallFilter(bool state)
{
    for (auto* list : {&m_txSpectra, &m_rxSpectra})
        for (auto& s : *list)
            s.lock()->setWaterfallAveraging(state);
    m_bandScope.lock()->setWaterfallAveraging(state);
}

int DspMarlet2DX::bandOf(uint receiver) const
{
    if (!m_functions || receiver >= m_receivers.size())
        return -1;
    double hz;
    {
        auto r = m_receivers[receiver].lock();
        hz = m_centres[receiver] + r->downConverterOffset(0);
    }
    return m_functions->bandIndex(hz);
}

void DspMarlet2DX::onRnfEnabled(size_t band, bool state)
{
    for (std::size_t i = 0; i < m_notches.size(); ++i)
        if (bandOf(uint(i)) == int(band))
            m_notches[i].lock()->setEnabled(state);
}

void DspMarlet2DX::onRnfParam(size_t band, size_t id, bool enable, double freq, double width)
{
    if (m_notches.empty() || id >= m_notches.front().lock()->count()) {
        qWarning().noquote() << "DspMarlet2DX::onRnfParam: notch" << id << "does not exist; ignored";
        return;
    }
    for (std::size_t i = 0; i < m_notches.size(); ++i) {
        if (bandOf(uint(i)) != int(band))
            continue;
        const Guarded<IQNotchFilter>& bank = m_notches[i];
        bank.lock()->setNotchEnabled(id, enable);
        bank.lock()->setNotchFrequency(id, freq);
        bank.lock()->setNotchWidth(id, width);
    }
}

// ---------------------------------------------------------------------------------------------
// Switching

void DspMarlet2DX::setTx(bool tx, bool force)
{
    if (tx == m_tx.load() && !force)
        return;
    {
        std::lock_guard<std::mutex> lock(m_dspLock);
        m_tx.store(tx);
        if (tx) {
            if (AudioServerAbstract* audio = m_audioServer.load()) {
                try {
                    audio->requestTxAudio();
                } catch (const std::exception& e) {
                    serverFailed("requestTxAudio", e);
                }
            }
            for (auto& s : m_txSpectra)
                s.lock()->reset();
            m_rampCurrent.store(1.0);
            m_rampTarget.store(1.0);
            prepareTx();
            m_txStartRearm.store(true);
            auto transmitter = m_transmitter.lock();
            const unsigned r = m_txReceiver.load();
            transmitter->setMode(m_receivers.at(r).lock()->modulation());
        } else {
            resetReceivers();
        }
    }
    if (tx && m_micId.load() == 2)
        emit clearMic();
    if (!tx) {
        m_voicePlaying.store(false);
        emit sTxVoicePlaying(false);
    }
}

void DspMarlet2DX::setTxReceiver(uint index)
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    if (index >= m_receivers.size())
        throw std::out_of_range("DspMarlet2DX::setTxReceiver: receiver index");
    m_txReceiver.store(index);
    auto transmitter = m_transmitter.lock();
    transmitter->setMode(m_receivers[index].lock()->modulation());
}

void DspMarlet2DX::prepareTx()
{
    m_transmitter.lock()->reset();
}

void DspMarlet2DX::resetReceivers()
{
    for (std::size_t i = 0; i < m_receivers.size(); ++i) {
        {
            auto r = m_receivers[i].lock();
            r->reset();
            r->inputRing().clear();
        }
        m_audioRings[i]->clear();
        // Clears the delay line; the switches and thresholds stay.
        auto b = m_blankers[i].lock();
        const bool nb1 = b->nb1Enabled(), nb2 = b->nb2Enabled();
        b->init(b->threshold1(), b->threshold2());
        b->setNb1Enabled(nb1);
        b->setNb2Enabled(nb2);
    }
    m_bandScope.lock()->reset();
    m_soundCardResampler->reset();
    m_audioServerResampler->reset();
}

void DspMarlet2DX::setTxToneMode(bool state)
{
    if (state == m_toneMode.load())
        return;
    std::lock_guard<std::mutex> lock(m_dspLock);
    m_toneMode.store(state);
    for (auto& s : m_txSpectra)
        s.lock()->reset();
}

void DspMarlet2DX::setMonitorEnable(bool state)
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    m_monitorEnabled.store(state);
    for (std::size_t i = 0; i < m_txSpectra.size(); ++i)
        m_txSpectra[i].lock()->setEnabled(state || m_modes[i].load() != kCw);
}

void DspMarlet2DX::setMonitorVoiceEnable(bool state)
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    m_monitorVoiceEnabled.store(state);
}

void DspMarlet2DX::setMonitorValue(REAL value)
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    m_monitorValue.store(value);
}

void DspMarlet2DX::setMicID(int index)
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    if (index < 0) {
        m_micId.store(0);
        return;
    }
    m_micId.store(unsigned(std::min(index, 2)));
    if (index > 1) {
        MicrophoneMarlet2* mic = MicrophoneMarlet2::instance();
        mic->micRing().clear();
        mic->resetVox();
    }
}

void DspMarlet2DX::setRxToTxDelay(int ms)
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    ms = std::max(ms, 0);
    m_rxToTxDelay.store(ms);
    m_rxToTxDelaySamples.store(int(std::floor(ms * kTxRate / 1000.0 + 0.5)));
}

void DspMarlet2DX::soundCardOpen()
{
    if (m_soundCardResampler->running())
        return;
    std::lock_guard<std::mutex> lock(m_dspLock);
    m_soundCardResampler->init(kTxRate, 48000.0);
    m_soundCardResampler->startResampling();
}

void DspMarlet2DX::soundCardClose()
{
    if (!m_soundCardResampler->running())
        return;
    std::lock_guard<std::mutex> lock(m_dspLock);
    m_soundCardResampler->stopResampling();
}

void DspMarlet2DX::onVoxTimeout()
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    const int code = txSource();
    if (code == 0 || code == 1)
        m_rampTarget.store(1e-8);
}

void DspMarlet2DX::cancelTxRampDown()
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    m_rampTarget.store(1.0);
}

// ---------------------------------------------------------------------------------------------
// Transmit chain settings

void DspMarlet2DX::setTxDcBlockEnable(bool on)
{
    m_transmitter.lock()->dcBlock().setEnabled(on);
}

void DspMarlet2DX::setTxDcBlockTau(uint ms)
{
    m_transmitter.lock()->setDcBlockTau(ms);
}

void DspMarlet2DX::setTxNoiseGateEnable(bool on)
{
    m_transmitter.lock()->noiseGate().enabled = on;
}

void DspMarlet2DX::setTxNoiseGateRatio(double ratio)
{
    m_transmitter.lock()->noiseGate().setRatio(std::clamp(ratio, 1.0, 15.0));
}

void DspMarlet2DX::setTxNoiseGateThreshold(int db)
{
    m_transmitter.lock()->noiseGate().setThreshold(std::clamp(db, -100, -10));
}

void DspMarlet2DX::setTxNoiseGateAttack(uint ms)
{
    m_transmitter.lock()->noiseGate().setAttack(std::clamp(ms, 1u, 100u));
}

void DspMarlet2DX::setTxNoiseGateRelease(uint ms)
{
    m_transmitter.lock()->noiseGate().setRelease(std::clamp(ms, 1u, 100u));
}

void DspMarlet2DX::setTxCompEnable(bool on)
{
    m_transmitter.lock()->compressor().enabled = on;
}

void DspMarlet2DX::setTxCompRatio(double ratio)
{
    m_transmitter.lock()->compressor().setRatio(std::clamp(ratio, 1.0, 15.0));
}

void DspMarlet2DX::setTxCompThreshold(int db)
{
    m_transmitter.lock()->compressor().setThreshold(std::clamp(db, -80, 0));
}

void DspMarlet2DX::setTxCompAttack(uint ms)
{
    m_transmitter.lock()->compressor().setAttack(std::clamp(double(ms), 0.1, 5.0));
}

void DspMarlet2DX::setTxCompRelease(uint ms)
{
    m_transmitter.lock()->compressor().setRelease(std::clamp(ms, 10u, 3000u));
}

void DspMarlet2DX::setTxCompType(uint type)
{
    m_transmitter.lock()->compressor().setType(type >= 1 ? 1 : 0);
}

void DspMarlet2DX::setTxCompKnee(uint db)
{
    m_transmitter.lock()->compressor().setKnee(std::clamp(db, 1u, 40u));
}

void DspMarlet2DX::setTxAgcEnable2(bool on)
{
    m_transmitter.lock()->txAgc().on = on;
}

void DspMarlet2DX::setTxAgcAttack(double ms)
{
    auto tx = m_transmitter.lock();
    Agc& agc = tx->txAgc();
    agc.attack = std::clamp(ms, 0.1, 5.0);
    agc.restartHang();
    agc.updateTimeConstants();
}

void DspMarlet2DX::setTxAgcRelease(uint ms)
{
    auto tx = m_transmitter.lock();
    tx->txAgc().decay = std::clamp(ms, 1u, 3000u);
    tx->txAgc().updateTimeConstants();
}

void DspMarlet2DX::setTxAgcHangTime(uint ms)
{
    auto tx = m_transmitter.lock();
    tx->txAgc().hang = int(std::clamp(ms, 1u, 3000u));
    tx->txAgc().updateTimeConstants();
}

void DspMarlet2DX::setTxAgcMaxAmplitude(int db)
{
    auto tx = m_transmitter.lock();
    tx->txAgc().target = std::clamp(db + 0.5, -100.0, 6.0);
    tx->txAgc().updateTimeConstants();
}

void DspMarlet2DX::setTxLimiterEnable(bool on)
{
    m_transmitter.lock()->limiter().setEnabled(on);
}

void DspMarlet2DX::setTxLimiterAttack(double ms)
{
    m_transmitter.lock()->limiter().setAttack(std::clamp(ms, 0.01, 100.0));
}

void DspMarlet2DX::setTxLimiterRelease(uint ms)
{
    m_transmitter.lock()->limiter().setRelease(std::clamp(ms, 1u, 100u));
}

void DspMarlet2DX::setTxLimiterHangTime(uint ms)
{
    m_transmitter.lock()->limiter().setHang(std::clamp(ms, 1u, 3000u));
}

void DspMarlet2DX::setTxLimiterInputBoost(int db)
{
    m_transmitter.lock()->limiter().setBoost(std::clamp(db, -100, 100));
}

void DspMarlet2DX::setTxLimiterMaxAmplitude(int db)
{
    m_transmitter.lock()->limiter().setCeiling(0.707 * std::pow(10.0, std::clamp(db, -100, 0) / 20.0));
}

void DspMarlet2DX::setTxClipperEnable(bool on)
{
    m_transmitter.lock()->clipper().enabled = on;
}

void DspMarlet2DX::setTxClipperThreshold(int value)
{
    m_transmitter.lock()->clipper().setThreshold(std::pow(10.0, value * 1.5 / 20.0));
}

void DspMarlet2DX::setTxClipperType(uint)
{
    m_transmitter.lock();
}

void DspMarlet2DX::setTxClipperKnee(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::setTxClipperOutGain(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxFilterEnable(uint filter, bool on)
{
    if (filter < 5)
        m_transmitter.lock()->txFilter(int(filter)).setEnabled(on);
}

void DspMarlet2DX::onTxFilterType(uint filter, uint type)
{
    if (filter >= 5)
        return;
    auto tx = m_transmitter.lock();
    TxFilterSetting& f = m_txFilterSettings[filter];
    if (f.type == int(type))
        return;
    f.type = int(type);
    BiQuadSection::design(tx->txFilter(int(filter)), f.type, f.frequency / tx->sampleRate(), f.quality, f.gain);
}

void DspMarlet2DX::onTxFilterFreq(uint filter, double hz)
{
    if (filter >= 5)
        return;
    auto tx = m_transmitter.lock();
    TxFilterSetting& f = m_txFilterSettings[filter];
    if (qFuzzyCompare(f.frequency, hz))
        return;
    f.frequency = hz;
    BiQuadSection::design(tx->txFilter(int(filter)), f.type, f.frequency / tx->sampleRate(), f.quality, f.gain);
}

void DspMarlet2DX::onTxFilterQuality(uint filter, double q)
{
    if (filter >= 5)
        return;
    auto tx = m_transmitter.lock();
    TxFilterSetting& f = m_txFilterSettings[filter];
    if (qFuzzyCompare(f.quality, q))
        return;
    f.quality = q;
    BiQuadSection::design(tx->txFilter(int(filter)), f.type, f.frequency / tx->sampleRate(), f.quality, f.gain);
}

void DspMarlet2DX::onTxFilterGain(uint filter, double db)
{
    if (filter >= 5)
        return;
    auto tx = m_transmitter.lock();
    TxFilterSetting& f = m_txFilterSettings[filter];
    if (qFuzzyCompare(f.gain + 1.0, db + 1.0))
        return;
    f.gain = db;
    BiQuadSection::design(tx->txFilter(int(filter)), f.type, f.frequency / tx->sampleRate(), f.quality, f.gain);
}

void DspMarlet2DX::onTxEqualizerEnable(bool on)
{
    m_transmitter.lock()->equalizer().setEnabled(on);
}

void DspMarlet2DX::onTxEqualizerGain(double db)
{
    m_transmitter.lock()->equalizer().setGain(db);
}

void DspMarlet2DX::onTxEqualizerBandGain(uint band, double db)
{
    if (band < 10)
        m_transmitter.lock()->equalizer().setBandGain(band, db);
}

void DspMarlet2DX::onTxEqualizerBandFreq(uint band, double hz)
{
    if (band < 10)
        m_transmitter.lock()->equalizer().setBandFrequency(band, hz);
}

void DspMarlet2DX::onTxEqualizerBandQuality(uint band, double q)
{
    if (band < 10)
        m_transmitter.lock()->equalizer().setBandQuality(band, q);
}

void DspMarlet2DX::onTxReverbEnable(bool)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbMix(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbPreDelay(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbEarlyMix(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbRoomSize(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbDensity(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbFreqBand(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbFreqDump(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbDecay(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbGain(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxRotatorEnable(bool on)
{
    m_transmitter.lock()->rotator().enabled = on;
}

void DspMarlet2DX::onTxRotatorTaps(int sections)
{
    const int s = sections > 20 ? 20 : (sections < 2 ? 1 : sections);
    auto tx = m_transmitter.lock();
    tx->rotator().setup(s, tx->rotator().frequency(), tx->sampleRate());
}

void DspMarlet2DX::onTxRotatorFreq(int hz)
{
    auto tx = m_transmitter.lock();
    tx->rotator().setup(tx->rotator().sections(), hz, tx->sampleRate());
}

void DspMarlet2DX::setTxPreProcEnable(bool on)
{
    m_transmitter.lock()->preProcessor().enabled = on;
}

void DspMarlet2DX::setTxPreProcAttack(int ms)
{
    m_transmitter.lock()->preProcessor().setAttack(std::clamp(double(ms), 0.1, 100.0));
}

void DspMarlet2DX::setTxPreProcRelease(int ms)
{
    m_transmitter.lock()->preProcessor().setRelease(std::clamp(ms, 1, 100));
}

void DspMarlet2DX::setTxPreProcBoost(int db)
{
    m_transmitter.lock()->preProcessor().setBoost(std::pow(10.0, std::clamp(db, -40, 40) / 20.0));
}

void DspMarlet2DX::setTxPreProcMode(int mode)
{
    m_transmitter.lock()->preProcessor().setMode(std::clamp(mode, 0, 5));
}

void DspMarlet2DX::onLowlatencyMon(bool on)
{
    m_transmitter.lock()->setLowLatencyMonitor(on);
}

// ---------------------------------------------------------------------------------------------
// Transmit bands, taps, tone and voice volume

void DspMarlet2DX::changedFilterTxSsb(int)
{
    const double low = m_options->ui.sbDspTxSsbFreqLow->value();
    const double high = m_options->ui.sbDspTxSsbFreqHigh->value();
    if (low == m_ssbLow && high == m_ssbHigh)
        return;
    m_ssbLow = low;
    m_ssbHigh = high;
    m_transmitter.lock()->setSsbBand(low, high);
    for (uint i = 0; i < 2 && i < m_receivers.size(); ++i) {
        const int mode = m_receivers[i].lock()->modulation();
        if (mode == kLsb)
            emit sTxFilterBand(i, int(-high), int(-low));
        else if (mode == kUsb)
            emit sTxFilterBand(i, int(low), int(high));
    }
}

void DspMarlet2DX::changedFilterTxDigl(int)
{
    m_diglLow = m_options->ui.sbDspTxDiglFreqLow->value();
    m_diglHigh = m_options->ui.sbDspTxDiglFreqHigh->value();
    m_transmitter.lock()->setDiglBand(m_diglLow, m_diglHigh);
    for (uint i = 0; i < m_receivers.size(); ++i)
        if (m_receivers[i].lock()->modulation() == kDigl)
            emit sTxFilterBand(i, int(-m_diglHigh), int(-m_diglLow));
}

void DspMarlet2DX::changedFilterTxDigu(int)
{
    m_diguLow = m_options->ui.sbDspTxDiguFreqLow->value();
    m_diguHigh = m_options->ui.sbDspTxDiguFreqHigh->value();
    m_transmitter.lock()->setDiguBand(m_diguLow, m_diguHigh);
    for (uint i = 0; i < m_receivers.size(); ++i)
        if (m_receivers[i].lock()->modulation() == kDigu)
            emit sTxFilterBand(i, int(m_diguLow), int(m_diguHigh));
}

void DspMarlet2DX::changedFilterTxAm(int)
{
    const double band = m_options->ui.sbDspTxAmDsbFreqBand->value();
    if (band == m_amBand)
        return;
    m_amBand = band;
    m_transmitter.lock()->setAmBand(band);
    for (uint i = 0; i < m_receivers.size(); ++i) {
        const int mode = m_receivers[i].lock()->modulation();
        if (mode >= 0 && mode <= 2)
            emit sTxFilterBand(i, int(-band), int(band));
    }
}

void DspMarlet2DX::changedFilterTxNfm(int)
{
    m_nfmBand = m_options->ui.sbDspTxNfmFreqBand->value();
    m_transmitter.lock()->setNfmBand(m_nfmBand);
}

void DspMarlet2DX::changedNfmTxDiviation(int)
{
    m_nfmDeviation = m_options->ui.sbDspTxNfmFreqDiviation->value();
    m_transmitter.lock()->setNfmDeviation(m_nfmDeviation);
}

void DspMarlet2DX::changedTxFilterTaps(int)
{
    const Ui_Options& ui = m_options->ui;
    QObject* from = sender();
    auto tx = m_transmitter.lock();
    if (from == ui.sbDspTxFilterTapsSSB)
        tx->setSsbTaps(ui.sbDspTxFilterTapsSSB->value());
    else if (from == ui.sbDspTxFilterTapsAM)
        tx->setAmTaps(ui.sbDspTxFilterTapsAM->value());
    else if (from == ui.sbDspTxFilterTapsDIG)
        tx->setDigTaps(ui.sbDspTxFilterTapsDIG->value());
}

void DspMarlet2DX::setToneEnable(bool on)
{
    m_tone.lock()->setEnabled(on);
}

void DspMarlet2DX::setTone2Enable(bool on)
{
    m_tone.lock()->setTone2Enabled(on);
}

void DspMarlet2DX::setTone1Freq(int hz)
{
    m_tone.lock()->setFrequency1(hz);
}

void DspMarlet2DX::setTone2Freq(int hz)
{
    m_tone.lock()->setFrequency2(hz);
}

void DspMarlet2DX::changedTxVoiceVolume(int db)
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    m_voiceVolume.store(std::pow(10.0, db / 20.0));
}
