/*
 * Runs the receive and transmit sample paths of a radio between the device, the sound card and
 * optional network servers. A receive block is blanked and notched in place, offered to the
 * servers, spectrum and receiver rings, and the finished audio is then mixed and spread over three
 * outputs. A transmit block gets its input from the source picked by txSource, is modulated by
 * processTxBlock, shaped by start mute and gain ramp, and its input side ends in monitorTx. Stages
 * are joined by ring buffers that take or give whole blocks, so a late stage costs a gap instead
 * of a wait. Objects with a guard are locked briefly per step, while settings needed mid-block are
 * atomics.
 */
#include "DspMarlet2DX.h"

#include "AudioServerNotifyer.h"
#include "BridgeAbstract.h"
#include "DeviceConstants.h"
#include "DspMarlet2DXConstants.h"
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

// The length stays as it is, so callers can go on using the block as n samples of silence.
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
    // The result is in cycles per sample. At a rate of 48000, moving up by 700 Hz gives -700 /
    // 48000, about -0.0146, and the mixer's own minus sign turns that into an upward shift.
    return -hz / kTxRate;
}

// Coefficient of a one-pole smoother whose remaining distance to the target falls to 1/e after
// 'ms' milliseconds. For 1 ms at 48000 samples per second it is exp(-1/48), about 0.979. Both
// arguments must be above zero.
double coefficientFor(double ms, double rate)
{
    return std::exp(-1000.0 / (ms * rate));
}

} // namespace

// Connects the option widgets, then builds one set of objects per receiver at the same index in
// parallel vectors, then the shared transmit, spectrum and resampler objects. The per-receiver
// vectors must grow together in the loop, because the processing methods use one index for all of
// them.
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
    // Must be stored before the receivers are built, since the loop below and setThresholds work
    // from this rate.
    m_sampleRate.store(DeviceConstants::rateValues.at(std::size_t(ui.cbSampleRate->currentIndex())));
    onConnect();

    // Attack, decay and hang time of one speed share a slot. The hang box emits an int, so a
    // lambda passes it on as REAL. The slot's argument alone does not tell which of the three
    // boxes changed.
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
    // Same arrangement as for the AGC boxes: the integer boxes go through a lambda to reach a slot
    // that takes REAL.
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
    // Sized once, so onRxProcess can use it without allocating. That is why it checks block
    // lengths against kMixBuffer before it reads into this buffer.
    m_mix.assign(kMixBuffer, COMPLEX{0.0, 0.0});

    const double rate = m_sampleRate.load();
    // A negative count becomes zero here, so no receiver is built and the vectors stay empty.
    const std::size_t n = std::size_t(std::max(receivers, 0));
    m_centres.assign(n, 1900000.0);
    for (std::size_t i = 0; i < n; ++i) {
        auto receiver = Guarded<vtrReceiverMarlet2>::make(int(i));
        // The receiver is handed the same mutex that guards it. Each lock() in this loop is a
        // temporary, so the lock is released again at the end of its statement.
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
        // The passband lies below zero, which is the lower sideband, and so fits the kLsb mode
        // stored one line above and set on the receiver next.
        receiver.lock()->setBandFilter(-3000.0, -60.0);
        {
            // One lock covers both the check and the change, so the mode cannot alter between
            // them.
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

        // The record kept here and the four setters that follow carry the same values. Change them
        // together, or the record no longer matches the receiver. The same holds for m_anf below.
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
        // The analyzer is optional. Without one the transmit spectrum still exists and runs at
        // 4096 points.
        s->setFftSize(m_analyzer ? m_analyzer->txFftSize() : 4096, Window::BLACKMAN_NUTTALL);
        s->setAveragingCount(5);
        s->setAveragingType(0);
        s->setWaterfallAveraging(false);
        s->setHideSlopes(false);
        s->setEnabled(true);
        s->setUpdateTime(30);
    }
    PanSpectrumMarlet2* analyzerSpectrum = m_txAnalyzer.object().get();
    // A direct connection runs the handler at once in the thread that emits the signal. The other
    // spectrum signals use the default connection, which is queued when the emitting thread is not
    // the receiving object's own.
    connect(analyzerSpectrum, &PanSpectrumMarlet2::spectrum, analyzerSpectrum,
            [this](uint) { onReadTxAnalyzeSpectrum(); }, Qt::DirectConnection);
    if (m_analyzer)
        connect(m_analyzer, &SignalAnalyzerAbstract::txFftSizeChanged, this, &DspMarlet2DX::onFftSizeTxAnalyzeSpectrum);

    for (int i = 0; i < m_receiverCount; ++i) {
        AgcRecord& record = m_agc[std::size_t(i)];
        // Replaces the empty record pushed in the loop above, and the receiver gets the same three
        // values, so record and receiver start out equal.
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

    // Both resamplers must exist before setThresholds, which uses them without a null check, and
    // before the notifier, which is given the audio server one.
    m_soundCardResampler = std::make_shared<vtrResamplerThread>();
    m_soundCardResampler->init(kTxRate, 48000.0);
    m_audioServerResampler = std::make_shared<vtrResamplerThread>();
    m_audioServerResampler->init(kTxRate, 48000.0);
    setThresholds(rate);

    // The listener is registered only when the bridge has an audio server. The destructor takes it
    // off again under the same condition.
    m_notifier = std::make_shared<AudioServerNotifyer>(m_bridge, m_audioServerResampler);
    if (m_bridge && m_bridge->audioServer())
        m_bridge->audioServer()->addListener(m_notifier);

    changedAnf(0);
    changedNr(0);
    // Frequencies are in shiftBy's terms: DIGL moves down 2200 Hz and DIGU up 1500 Hz until
    // onTxProcess sees other offsets, while the CW pair moves up 700 Hz for LSB and down 700 Hz
    // for USB.
    m_diglShifter = std::make_unique<ToneMixer>();
    m_diglShifter->setFrequency(shiftBy(-2200.0));
    m_diguShifter = std::make_unique<ToneMixer>();
    m_diguShifter->setFrequency(shiftBy(1500.0));
    m_cwLsbShifter = std::make_unique<ToneMixer>();
    m_cwLsbShifter->setFrequency(shiftBy(700.0));
    m_cwUsbShifter = std::make_unique<ToneMixer>();
    m_cwUsbShifter->setFrequency(shiftBy(-700.0));

    // Connecting a signal reports later changes only, so the present widget values are pushed
    // through the same slots by hand. Without this the settings would wait for the first edit.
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

// Processing is stopped first, while everything it uses still exists. The listener is then removed
// before its pointer is dropped, and the resamplers are stopped last because the notifier was
// given one of them.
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

// Reads the atomic copy of the mode, so no receiver lock is needed. An index at or past the
// receiver count throws out_of_range.
unsigned DspMarlet2DX::modulation(unsigned receiver) const
{
    if (receiver >= unsigned(m_receiverCount))
        throw std::out_of_range("DspMarlet2DX::modulation: receiver index");
    return m_modes[receiver].load();
}

void DspMarlet2DX::setThresholds(double rate)
{
    // The rate is taken as a rounded multiple of kTxRate, and the wake threshold is 200 samples
    // per multiple, held between 200 and 1000. A rate of 4 times kTxRate gives 800; 8 times would
    // give 1600 and is cut to 1000.
    const int r = int(std::lround(rate / kTxRate));
    const int threshold = std::clamp(200 * r, 200, 1000);
    m_soundCardResampler->setThreshold(threshold);
    m_audioServerResampler->setThreshold(threshold);
}

void DspMarlet2DX::feedResampler(vtrResamplerThread& r, const COMPLEX* x, int n)
{
    // A stopped resampler gets nothing, so its ring does not fill up with old audio.
    if (!r.running())
        return;
    CircularBuffer<COMPLEX>& ring = r.inputRing();
    // A block goes in whole or is dropped whole. A partial write would leave a cut inside the
    // block.
    if (ring.free() < n)
        return;
    ring.write(x, n);
    // The resampler is woken only once a full threshold is waiting. With a threshold of 800 and an
    // empty ring, blocks of 200 samples wake it at the fourth one.
    if (ring.readable() >= r.threshold())
        r.wake();
}

// ---------------------------------------------------------------------------------------------
// Dispatch

void DspMarlet2DX::postJob(const Guarded<PanSpectrumMarlet2>& spectrum)
{
    // A missing pool is reported in the same way as a full queue, so postSpectrum handles both as
    // a dropped frame.
    if (!m_pool || !m_pool->tryPost(SpectrumJob(Guarded<ThreadPoolItemAbstract>(spectrum))))
        throw std::runtime_error("thread pool queue is full");
}

// A refused job costs one spectrum frame, never the rest of the block.
void DspMarlet2DX::postSpectrum(const Guarded<PanSpectrumMarlet2>& spectrum)
{
    try {
        postJob(spectrum);
    } catch (const std::runtime_error& e) {
        // fetch_add returns the old value, so adding one gives the number of this drop: 1, 1000
        // and 2000 are logged, those between are only counted.
        const std::uint64_t n = m_droppedJobs.fetch_add(1) + 1;
        if (worthLogging(n))
            qWarning().noquote() << "DspMarlet2DX: spectrum job dropped:" << e.what() << "(" << n << "so far)";
    }
}

void DspMarlet2DX::serverFailed(const char* where, const std::exception& e)
{
    // One counter serves all server calls, so the logged number is the total of failures and not
    // that of 'where' alone.
    const std::uint64_t n = m_serverFailures.fetch_add(1) + 1;
    if (worthLogging(n))
        qWarning().noquote() << "DspMarlet2DX:" << where << "failed:" << e.what() << "(" << n << "so far)";
}

// Works on the caller's vectors in two passes: the first runs each receiver's chain and queues its
// audio, the second reuses the same vectors as mixer input, so the samples passed in are gone on
// return. A null pointer or a block under 200 samples is ignored.
void DspMarlet2DX::onRxProcess(QVector<COMPLEX>* pSrc, int rxs)
{
    if (!pSrc || rxs < 1)
        return;
    // The first receiver's length counts for all. A longer block is used up to n, a shorter one
    // throws, and by then the receivers before it have already been processed.
    const int n = pSrc[0].size();
    if (n < 200)
        return;

    for (int i = 0; i < rxs; ++i) {
        const std::size_t ui = std::size_t(i);
        QVector<COMPLEX>& v = pSrc[i];
        if (v.size() < n)
            throw std::out_of_range("DspMarlet2DX::onRxProcess: short receiver block");
        COMPLEX* block = v.data();
        // The blanker comes before the notch bank because a filter would stretch a short pulse and
        // make it harder to cut out. Every consumer below gets the block as these two steps leave
        // it.
        m_blankers.at(ui).lock()->process(block, n);
        m_notches.at(ui).lock()->process(block, n);
        // The pointer is loaded once, so the test and the call use the same server. An exception
        // is counted and logged, and the block carries on to the receiver.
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
        // The lock is a temporary of the condition and is released before the job is posted.
        if (spectrum.lock()->pushSamples(block, n))
            postSpectrum(spectrum);

        // Stays false when the receiver is idle or has fewer than n samples ready. Its audio ring
        // then gets nothing from this call.
        bool delivered = false;
        {
            auto r = m_receivers.at(ui).lock();
            if (r->isProcessing()) {
                r->inputRing().write(block, unsigned(n));
                // The receiver is woken for a useful amount of input and not for each block;
                // wakeUpSize works out how much that is.
                if (r->inputRing().readAvailable() >= unsigned(wakeUpSize(*r)))
                    r->wake();
                if (r->outputRing().readAvailable() >= unsigned(n) && n <= kMixBuffer)
                    delivered = r->outputRing().read(m_mix.data(), unsigned(n));
            }
        }
        if (delivered) {
            // The recorder sees the audio 1.9 times louder. The second factor is 1/1.9, so the
            // level going into the audio ring is the same as before.
            scale(m_mix.data(), std::size_t(n), 1.9);
            m_voiceRecorders.at(ui)->process(m_mix.data(), unsigned(n));
            scale(m_mix.data(), std::size_t(n), 0.5263157894736842);
            Korvane::QRingBuffer64fc& ring = *m_audioRings.at(ui);
            if (ring.free() >= n)
                ring.write(m_mix.data(), n);
        }
    }

    int m = n; // the vectors hold n samples: never read more than fits
    // The smallest fill level decides, so all receivers give the same number of samples. With n =
    // 400 and rings holding 400 and 200, m is 200 and the first ring keeps 200 for the next call.
    // One empty ring makes m zero, and nothing is mixed.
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
    // Counts mixed blocks, not samples: each call that gets this far uses up one. The audio has
    // already been taken from the rings, so nothing old is left to play when the mute ends.
    if (m_startMute.load() > 0) {
        std::fill(m_mix.begin(), m_mix.begin() + m, COMPLEX{0.0, 0.0});
        m_startMute.fetch_sub(1);
    }
    scale(m_mix.data(), std::size_t(m), 0.7);
    // The radio, the sound card and the audio server each get their own copy. One that is full
    // drops its block without holding up the others.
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
    // Swapping the two parts equals taking the conjugate and multiplying by j, which mirrors the
    // spectrum: a signal at +f shows at -f. This is done in odd zones, in the caller's own block.
    if (m_zone.load() % 2 != 0)
        for (int k = 0; k < n; ++k)
            std::swap(x[k].re, x[k].im);
    if (m_bandScope.lock()->pushSamples(x, n))
        postSpectrum(m_bandScope);
}

// Returns the code that readTxInput and processTxBlock take: 4 for the audio server, 3 for the
// cable, 2 for a playing recorder, 1 or 0 for the local input. The tests run in that order and the
// first match wins.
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
                // Any other value counts as "none". If the audio server call below throws, remote
                // keeps the 0 set here and the choice goes on with the cable.
                if (remote != 1 && remote != 2)
                    remote = 0;
                if (remote == 0 && audio && audio->isRxAudioActive(r))
                    return 4;
            }
        } catch (const std::exception& e) {
            serverFailed("transmit source", e);
        }
    }
    // A remote request for the microphone skips the cable. Any other remote request needs only an
    // open cable, while local operation (remote still -1) also needs m_vacActive.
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

// Replaces the block with n samples from the chosen source. Sources 1, 3 and 4 deliver a full
// block or silence, never the samples that were in the block before. In CW mode the block is left
// alone, as onTxProcess silences both buffers later.
void DspMarlet2DX::readTxInput(int code, std::vector<COMPLEX>& block)
{
    const int n = int(block.size());
    if (m_transmitter.lock()->mode() == kCw)
        return;
    const unsigned r = m_txReceiver.load();
    switch (code) {
    case 0:
        // Source 0 keeps the samples that came in with the call and raises them by 10.6 dB, about
        // 3.39 times.
        scale(block, std::pow(10.0, 0.53));
        break;
    case 1: {
        MicrophoneMarlet2* mic = MicrophoneMarlet2::instance();
        bool got = false;
        // A running microphone has its own ring. Otherwise the samples come from the resampler
        // that soundCardCallback fills.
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
            // Both parts get the average of the two channels: 0.4 and 0.2 become 0.3 and 0.3.
            const double mono = (s.re + s.im) / 2.0;
            s = COMPLEX{mono, mono};
        }
        break;
    }
    case 2: {
        const auto& recorder = m_voiceRecorders.at(r);
        recorder->process(block.data(), unsigned(n));
        // Divides the recorder's own playback gain out before the voice volume is applied: volume
        // 1 with a play gain of 0.5 doubles the samples. The floor of 1e-4 prevents a division by
        // zero.
        scale(block, m_voiceVolume.load() / std::max(1e-4, recorder->playGain()));
        break;
    }
    case 3: {
        bool got = false;
        {
            // The lock covers the fetch only and is released before the block is scaled.
            auto receiver = m_receivers.at(r).lock();
            const auto ring = receiver->vacInResampler().outputRing();
            got = ring->readable() >= n && ring->read(block.data(), n);
        }
        // The cable audio is raised by 15 dB, about 5.62 times.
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

// Expects 'out' to be at least as long as 'in', which onTxProcess ensures. Leaves the modulated
// block in 'out' and passes a copy of the transmit audio to the analyzer and its spectrum.
void DspMarlet2DX::processTxBlock(std::vector<COMPLEX>& in, std::vector<COMPLEX>& out, int code)
{
    const unsigned n = unsigned(in.size());
    bool toneOn = m_tone.lock()->enabled();
    // The generated tone goes out directly: modulator, analyzer and its spectrum are skipped. It
    // also stays in 'in', so the monitor plays it.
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
        // These are references to the transmitter's own buffers, so the copy has to be made before
        // the lock is released.
        const std::vector<COMPLEX>& copy = before ? tx->audioCopy() : tx->monitorCopy();
        m_analyzerBuffer.assign(copy.begin(), copy.end());
    }
    for (COMPLEX& s : m_analyzerBuffer)
        s.im = s.re;
    if (m_analyzer) {
        decimateForAnalyzer(m_analyzerBuffer, m_analyzerDecimated);
        m_analyzer->writeTxSignal(m_analyzerDecimated);
    }
    // The result of pushSamples is not used here, so a job is posted for each block that gets this
    // far.
    if (!m_analyzerBuffer.empty())
        m_txAnalyzer.lock()->pushSamples(m_analyzerBuffer.data(), int(m_analyzerBuffer.size()));
    postSpectrum(m_txAnalyzer);
}

// Input samples to collect before waking a receiver: a whole number of 200-sample units at the
// decimated rate, as large as fits one filter piece. With a decimation of 4 a unit is 800; a piece
// of 3000 gives 2400, and a piece of 500 gives the minimum of 800. The caller must hold the
// receiver's lock.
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
    // Each 40 samples become one, and a remainder is dropped: 230 samples give 5 values.
    const std::size_t groups = src.size() / 40;
    dst.resize(groups);
    for (std::size_t g = 0; g < groups; ++g) {
        double lo = 0.0, hi = 0.0;
        for (std::size_t k = g * 40; k < g * 40 + 40; ++k) {
            lo = std::min(lo, src[k].re);
            hi = std::max(hi, src[k].re);
        }
        // Keeps the sample farthest from zero with its sign, so short peaks survive: extremes of
        // -0.6 and 0.4 give -0.6. Both extremes start at zero, and a tie takes the positive one.
        dst[g] = COMPLEX{std::fabs(lo) > std::fabs(hi) ? lo : hi, 0.0};
    }
}

// Changes the block in place, so the order counts: the recorder and the receiver's monitor
// resampler get the full level, and only then are volume and muting applied for the sound card and
// the audio server.
void DspMarlet2DX::monitorTx(std::vector<COMPLEX>& block)
{
    const unsigned r = m_txReceiver.load();
    const unsigned n = unsigned(block.size());
    const auto& recorder = m_voiceRecorders.at(r);
    if (recorder->recording()) {
        // The factors are 1/0.9 and 0.9, so the recorder gets a louder signal and the level
        // afterwards is unchanged.
        scale(block, 1.1111111111111112);
        recorder->process(block.data(), n);
        scale(block, 0.9);
    }
    {
        auto receiver = m_receivers.at(r).lock();
        if (const auto monitor = receiver->monitorResampler())
            feedResampler(*monitor, block.data(), int(n));
    }
    // The setting is squared: 50 gives 0.5 * 0.5 = 0.25, and 100 gives 1.
    const double v = m_monitorValue.load() * 0.01;
    scale(block, v * v);
    // With both monitor switches off the resamplers are still fed, but with silence, so their
    // streams go on at the same pace.
    if (!m_monitorEnabled.load() && !m_monitorVoiceEnabled.load())
        zero(block);
    scale(block, 0.5);
    feedResampler(*m_soundCardResampler, block.data(), int(n));
    feedResampler(*m_audioServerResampler, block.data(), int(n));
}

// Turns one input block into one output block of the same length. 'in' is working space: it takes
// the source audio and ends up as the monitor signal. 'out' passes through start delay, fade-in
// and gain ramp, in that order.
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

    // Read once, so a switch made during the call takes effect with the next block and the tests
    // further down agree with the path taken here.
    const bool toneMode = m_toneMode.load();
    bool muteMonitor = false;
    if (toneMode) {
        // A constant 1 + 0j is a carrier at zero frequency. The shifter below moves it up by 700
        // Hz.
        std::fill(in.begin(), in.end(), COMPLEX{1.0, 0.0});
        m_transmitter.lock()->reportLevel(in.data(), unsigned(n));
        std::copy(in.begin(), in.end(), out.begin());
        m_toneShifter->process(in.data(), int(n));
        // The spectrum input is taken before 'out' is overwritten with the shifted carrier, so the
        // display shows the carrier at the centre while the output holds it 700 Hz up.
        m_txSpectrumInput.assign(out.begin(), out.end());
        std::copy(in.begin(), in.end(), out.begin());
    } else {
        const int code = txSource();
        readTxInput(code, in);
        const unsigned m = m_modes[r].load();
        if ((m == kLsb || m == kUsb) && m_transmitter.lock()->cwActive()) {
            scale(in, 0.145);
            (m == kLsb ? m_cwLsbShifter : m_cwUsbShifter)->process(in.data(), int(n));
            // Only a note for later: the modulator and the spectrum still need 'in', so it is
            // silenced after they have used it.
            muteMonitor = true;
        }
        processTxBlock(in, out, code);
        m_txSpectrumInput.assign(out.begin(), out.end());
        // Audio from the cable or the audio server is shifted for display in the digital modes.
        // Only the spectrum copy moves; 'out' is not touched.
        if (code == 3 || code == 4) {
            const double digl = m_diglOffset.load(), digu = m_diguOffset.load();
            // The mixer is retuned only when the offset differs from the one last applied.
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

    // Returns before the start delay and the gain ramp, so a pending rearm and the ramp's state
    // wait for the next block in another mode. The monitor gets nothing either.
    if (!toneMode && m_transmitter.lock()->mode() == kCw) {
        zero(in);
        zero(out);
        return;
    }
    if (muteMonitor)
        zero(in);

    // The exchange reads and clears the request in one step, so each request restarts the delay
    // and the fade once.
    if (m_txStartRearm.exchange(false)) {
        m_txMuteCounter = 0;
        m_txStartGain = 0.0;
    }
    const unsigned delay = unsigned(m_rxToTxDelaySamples.load());
    // Counts samples across blocks. With a delay of 480 and blocks of 200, two blocks and the
    // first 80 samples of the third are silent. With no delay set, the fade-in is skipped as well.
    if (m_rxToTxDelay.load() > 0) {
        for (COMPLEX& s : out) {
            if (m_txMuteCounter < delay) {
                s = COMPLEX{0.0, 0.0};
                ++m_txMuteCounter;
            } else if (m_txStartGain < 0.99999) {
                // The gain is used before it advances, so the first sample is multiplied by 0, the
                // next by 0.02, then 0.0396. It passes 0.99999 after about 570 samples, and from
                // then on samples go through unchanged.
                s.re *= m_txStartGain;
                s.im *= m_txStartGain;
                m_txStartGain = 0.98 * m_txStartGain + 0.02;
            }
        }
    }
    if (!toneMode && m_transmitter.lock()->cwActive())
        zero(out);

    // Smooths switching with a 1 ms time constant: going from 0 to 1, the gain reaches about 63
    // percent after 1 ms. It also advances over silenced samples.
    const double a = m_rampCoefficient;
    const double target = m_rampTarget.load();
    double current = m_rampCurrent.load();
    for (COMPLEX& s : out) {
        current = (1.0 - a) * target + a * current;
        s.re *= current;
        s.im *= current;
    }
    // Kept for the next block, so the gain runs on without a jump at the block border.
    m_rampCurrent.store(current);

    monitorTx(in);
}

// Moves interleaved float frames between the sound card and the resamplers. It returns true on
// each path, and fills the output with silence when processing is stopped or too little audio is
// ready.
bool DspMarlet2DX::soundCardCallback(std::vector<float>& in, std::vector<float>& out, size_t inChannels,
                                     size_t outChannels)
{
    if (!m_running.load()) {
        std::fill(out.begin(), out.end(), 0.0f);
        return true;
    }
    if (inChannels != 0) {
        // Whole frames only; samples of an incomplete last frame are ignored.
        const std::size_t frames = in.size() / inChannels;
        m_scratch.resize(frames);
        // The first two channels of each frame.
        for (std::size_t k = 0; k < frames; ++k)
            m_scratch[k] = inChannels == 1 ? COMPLEX{in[k], 0.0}
                                           : COMPLEX{in[k * inChannels], in[k * inChannels + 1]};
        MicrophoneMarlet2* mic = MicrophoneMarlet2::instance();
        // The card's input is passed on only for microphone id 2, the same id for which txSource
        // falls back to source 1.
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
    // On a shortage nothing is taken from the ring, so the samples there remain for the next call.
    if (frames == 0 || ring->readable() < int(frames)) {
        std::fill(out.begin(), out.end(), 0.0f);
        return true;
    }
    // The buffer is shared with the input half above, whose samples have already gone to their
    // ring.
    m_scratch.resize(frames);
    ring->read(m_scratch.data(), int(frames));
    // Real and imaginary parts go to the first two channels of each frame, the others stay silent.
    std::fill(out.begin(), out.end(), 0.0f);
    for (std::size_t k = 0; k < frames; ++k) {
        const COMPLEX& s = m_scratch[k];
        // With 4 output channels, frame 1 fills out[4] and out[5] and leaves out[6] and out[7]
        // silent. A mono device gets the real part alone.
        out[k * outChannels] = float(s.re * 0.8);
        if (outChannels > 1)
            out[k * outChannels + 1] = float(s.im * 0.8);
    }
    return true;
}

void DspMarlet2DX::onReadTxAnalyzeSpectrum()
{
    // Held to the end of the method, so the two line buffers are not refilled by another thread
    // while the analyzer is given the first one.
    auto s = m_txAnalyzer.lock();
    s->copySpectrum(m_txLine1, m_txLine2);
    if (m_analyzer)
        m_analyzer->setTxSpectrum(m_txLine1);
}

void DspMarlet2DX::onFftSizeTxAnalyzeSpectrum(int size)
{
    // The lock keeps a size change from falling inside a pushSamples call. The window is the one
    // chosen in the constructor.
    m_txAnalyzer.lock()->setFftSize(size, Window::BLACKMAN_NUTTALL);
}
