// The DSP host's state switches: start and stop, the sample rate, the update time and zone, and
// the receive/transmit switching with the monitor, microphone, sound card and ramp-down.
#include "DspMarlet2DX.h"

#include "DeviceConstants.h"
#include "DspMarlet2DXConstants.h"
#include "IQNotchFilter.h"
#include "MicrophoneMarlet2.h"
#include "NoiseBlanker.h"
#include "Options.h"
#include "PanSpectrumMarlet2.h"
#include "QRingBuffer64fc.h"
#include "SignalAnalyzerAbstract.h"
#include "StreamServerAbstract.h"
#include "Window.h"
#include "vtrReceiverMarlet2.h"
#include "vtrResamplerThread.h"
#include "vtrTransmitter.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// ---------------------------------------------------------------------------------------------
// Start, stop, rate

void DspMarlet2DX::setStart(bool on)
{
    // A repeated call with the same state changes nothing, so receivers already running are not
    // reset a second time.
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
            // resetReceivers and prepareTx take no m_dspLock themselves, because setTx calls them
            // while holding it and a std::mutex must not be locked twice by one thread.
            std::lock_guard<std::mutex> lock(m_dspLock);
            m_soundCardResampler->reset();
        }
        for (auto& s : m_rxSpectra)
            s.lock()->reset();
        m_bandScope.lock()->setEnabled(m_bandScopeEnabled.load());
        int fftSize, count, type;
        {
            // The three values are copied under one lock so that they belong together, and the
            // spectra are then set up from the copies with m_dspLock released.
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
                // Both lists get the same size and averaging, but only the receive spectra are
                // switched on here. The transmit spectra keep their enabled state, which
                // setMonitorEnable works out from the monitor and the mode.
                if (list == &m_rxSpectra)
                    s->setEnabled(true);
            }
        }
        for (std::size_t i = 0; i < m_receivers.size(); ++i) {
            {
                auto r = m_receivers[i].lock();
                // A receiver that is already processing is left alone; a stopped one is reset
                // before its processing starts.
                if (!r->isProcessing()) {
                    r->reset();
                    r->startProcessing();
                }
            }
            // The stored notch settings are pushed into the receiver at each start, with the
            // on/off switch last, after the taps, delay, gain and leak are in place.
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
    // A combo box reports index -1 when nothing is selected. An index past the end of the table
    // makes at() throw, and the guard releases m_dspLock on the way out.
    if (index < 0)
        return;
    double rate;
    {
        std::lock_guard<std::mutex> lock(m_dspLock);
        rate = DeviceConstants::rateValues.at(std::size_t(index));
        // A rate equal to the current one returns here, before notches, receivers or transmitter
        // are touched.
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
    // m_dspLock is released by now. Each receiver gets the new rate first and then its own current
    // mode again through setDspMode; the resets follow last, so no samples taken at the old rate
    // stay in the rings.
    for (std::size_t i = 0; i < m_receivers.size(); ++i) {
        m_receivers[i].lock()->setSampleRate(rate);
        setDspMode(uint(i), m_modes[i].load(), true);
    }
    resetReceivers();
    prepareTx();
}

void DspMarlet2DX::onConnect()
{
    // The stored connection keeps repeated calls from connecting twice, which would run
    // changedSampleRate twice for one change. onDisconnect empties it so that a later onConnect
    // works again.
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
        // The raw value is stored and only the clamped one is sent on: 5 gives 10, 25 stays 25 and
        // 100 gives 40. Going from 50 to 100 therefore sends 40 again.
        m_updateTime = ms;
    }
    const int t = std::clamp(ms, 10, 40);
    for (auto& s : m_rxSpectra)
        s.lock()->setUpdateTime(t);
    for (auto& s : m_txSpectra)
        s.lock()->setUpdateTime(t);
    m_bandScope.lock()->setUpdateTime(t);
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
    // The result tells the caller whether the zone really changed; comparison and store share one
    // lock, so two callers setting the same zone cannot both get true.
    if (zone == m_zone.load())
        return false;
    m_zone.store(zone);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Switching

void DspMarlet2DX::setTx(bool tx, bool force)
{
    // With force the whole switch runs again even when the state is unchanged, including the
    // resets below.
    if (tx == m_tx.load() && !force)
        return;
    {
        std::lock_guard<std::mutex> lock(m_dspLock);
        m_tx.store(tx);
        if (tx) {
            if (AudioServerAbstract* audio = m_audioServer.load()) {
                // A failing audio server is reported through serverFailed and the switch to
                // transmit still goes on. Without the catch the exception would leave m_tx set but
                // the ramp and transmitter unprepared.
                try {
                    audio->requestTxAudio();
                } catch (const std::exception& e) {
                    serverFailed("requestTxAudio", e);
                }
            }
            for (auto& s : m_txSpectra)
                s.lock()->reset();
            // Both ramp values return to full level, since onVoxTimeout may have left the target
            // near zero in the previous transmission.
            m_rampCurrent.store(1.0);
            m_rampTarget.store(1.0);
            // prepareTx takes the transmitter handle for itself, so it runs before the handle is
            // taken below. The mode is set after this reset.
            prepareTx();
            m_txStartRearm.store(true);
            auto transmitter = m_transmitter.lock();
            const unsigned r = m_txReceiver.load();
            transmitter->setMode(m_receivers.at(r).lock()->modulation());
        } else {
            resetReceivers();
        }
    }
    // The signals go out after m_dspLock is released, so a directly connected slot may call
    // methods of this class that take it.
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
    // The index is checked before m_txReceiver is stored, so a bad one throws and leaves the old
    // receiver selected.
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
    // One index serves receivers, audio rings and blankers, so those lists need at least as many
    // entries as m_receivers. The caller may hold m_dspLock, so this method must not take it.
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
    // A transmit spectrum is off only in CW with the monitor off; in other modes it stays on
    // whatever the monitor does.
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
    // Negative indexes become 0 and those above 2 become 2, so 5 selects 2. Choosing 2 also
    // empties the microphone ring and resets VOX, so that no old samples or VOX state carry over.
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
    // Adding 0.5 before floor rounds to the nearest sample. A negative delay is raised to 0 first,
    // which gives 0 samples.
    m_rxToTxDelaySamples.store(int(std::floor(ms * kTxRate / 1000.0 + 0.5)));
}

void DspMarlet2DX::soundCardOpen()
{
    if (m_soundCardResampler->running())
        return;
    std::lock_guard<std::mutex> lock(m_dspLock);
    // The rates are set before resampling starts. An already running resampler returned above and
    // is not set up again.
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
    // Only the target moves here, and only for sources 0 and 1; the current ramp value is
    // untouched. As an amplitude factor 1e-8 is -160 dB, small but not zero.
    if (code == 0 || code == 1)
        m_rampTarget.store(1e-8);
}

void DspMarlet2DX::cancelTxRampDown()
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    // Restores the full-level target and leaves m_rampCurrent as it is, so the level is not made
    // to jump here.
    m_rampTarget.store(1.0);
}
