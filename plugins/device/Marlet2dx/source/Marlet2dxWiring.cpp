// The plug-in object's connections among its own objects, to the program's services and to the
// manager, and its own slots.
#include "Marlet2dx.h"

#include "AtuContext.h"
#include "BridgeAbstract.h"
#include "CheckedConnect.h"
#include "ControlMarlet2.h"
#include "CwCoreAbstract.h"
#include "CwKeyer.h"
#include "DefaultAddress.h"
#include "DeviceManagerAbstract.h"
#include "DspMarlet2DX.h"
#include "FunctionsMarlet2DX.h"
#include "LineOutAbstract.h"
#include "Marlet2Searcher.h"
#include "MicrophoneMarlet2.h"
#include "MonControl.h"
#include "Options.h"
#include "RadioNotchFilterControlAbstract.h"
#include "SdrSearcher.h"
#include "SoundOutAbstract.h"
#include "StendAbstract.h"
#include "TrxControl.h"
#include "TrxEnableControl.h"
#include "VacAbstract.h"
#include "vtrReceiverMarlet2.h"
#include "voiceRecorder.h"
#include "vtrTransmitter.h"

#include <QComboBox>
#include <QSpinBox>

#include <cmath>

// Joins the plug-in's DSP, radio control, transmit control, keyer, microphone and options by Qt
// signals, so that later data and control flow without further calls from here. The owned objects
// are used without null checks, so they must all exist before this runs, while the bridge and each
// service it hands out may be absent and their rows are then skipped. Nothing guards against a
// second call, which would double the connections and make each slot run twice per signal. The
// manager is joined separately by wireManager, and the slots further down carry the values that
// need converting or sharing out on the way.
void Marlet2DX::wire()
{
    DspMarlet2DX* dsp = m_dsp.get();
    ControlMarlet2* control = m_control.get();
    TrxControl* trx = m_trx.get();
    Options* options = m_options.get();
    Ui_Options& ui = options->ui;

    // 3-5: the voice recorders.
    for (auto& recorder : m_voiceRecorders) {
        // Playback state goes two ways: out to the program through the plug-in's own signal, and
        // to the radio control, which has to know that a recording is playing. Recording state
        // goes only to the program.
        connect(recorder.get(), &voiceRecorder::statePlay, this, &DeviceAbstract::sVoicePlay);
        connect(recorder.get(), &voiceRecorder::stateRec, this, &DeviceAbstract::sVoiceRec);
        connect(recorder.get(), &voiceRecorder::statePlay, control, &ControlMarlet2::setVoicePlaying);
    }

    // 6-8: the antenna tuner.
    connect(options, &Options::atuStateChanged, control, &ControlMarlet2::setAtu);
    connect(options, &Options::readAtuStatus, control, &ControlMarlet2::readAtuIndicator);
    connect(control, &ControlMarlet2::atuStatus, options, &Options::setAtuStatus);

    // 9-11: spectra.
    connect(dsp, &DspMarlet2DX::rxSpectrum, this, &DeviceAbstract::rxSpectrum);
    connect(dsp, &DspMarlet2DX::txSpectrum, this, &DeviceAbstract::txSpectrum);
    connect(dsp, &DspMarlet2DX::bandscope, this, &DeviceAbstract::bsSpectrum);

    // 12-21: the program's outputs.
    SoundOutAbstract* sound = m_bridge ? m_bridge->soundOut() : nullptr;
    // Without a bridge or a sound output, the DSP gets no sound card open or close notices from
    // here.
    if (sound) {
        connect(sound, &SoundOutAbstract::opened, dsp, &DspMarlet2DX::soundCardOpen);
        connect(sound, &SoundOutAbstract::closed, dsp, &DspMarlet2DX::soundCardClose);
    }
    VacManagerAbstract* vacs = m_bridge ? m_bridge->vacManager() : nullptr;
    LineOutManagerAbstract* lines = m_bridge ? m_bridge->lineOutManager() : nullptr;
    for (uint r = 0; r < 2; ++r) {
        // The bare receiver pointer serves only as a connection endpoint; calls into the receiver,
        // as in vacStartUp, go through lock().
        vtrReceiverMarlet2* receiver = dsp->receiver(r).object().get();
        if (auto vac = vacs ? vacs->channel(r) : nullptr) {
            // The channel itself is the context object and the connection is direct, so the lambda
            // runs on whichever thread emits opened. Because the context is not this object, Qt
            // will not drop the connection when the plug-in is destroyed, although the lambda uses
            // it; the handle kept in m_vacOpened is the means to break it in time.
            m_vacOpened[r] = connect(vac.get(), &VacAbstract::opened, vac.get(), [this, r] { vacStartUp(r); },
                                     Qt::DirectConnection);
            // Closing needs no sample rate, so it goes straight to the receiver, unlike opening,
            // which passes through vacStartUp.
            connect(vac.get(), &VacAbstract::closed, receiver, &vtrReceiverMarlet2::vacClose);
        }
        if (auto line = lines ? lines->channel(r) : nullptr) {
            connect(line.get(), &LineOutAbstract::opened, receiver, &vtrReceiverMarlet2::lineoutOpen);
            connect(line.get(), &LineOutAbstract::closed, receiver, &vtrReceiverMarlet2::lineoutClose);
        }
    }

    // 22-26 and the starting VOX values.
    MicrophoneMarlet2* mic = MicrophoneMarlet2::instance();
    // One check box feeds two consumers: changedVoxEnable passes the state to transmit control and
    // reports per transceiver, while the microphone gets the raw state.
    connect(options, &Options::voxEnableChanged, this, &Marlet2DX::changedVoxEnable);
    connect(options, &Options::voxEnableChanged, mic, &MicrophoneMarlet2::setVoxEnable);
    // A negative timeout is raised to 0 before the cast, since uint(-1) would become 4294967295
    // ms.
    connect(options, &Options::voxTimeoutChanged, mic, [mic](int ms) { mic->setVoxTimeout(uint(std::max(ms, 0))); });
    // This setting is passed on only while micId() is 2; with another microphone selected a change
    // is ignored. The cast drops the fraction towards zero, so -20.7 becomes -20.
    connect(options, &Options::voxThreasholdPcChanged, mic, [mic](double db) {
        if (mic->micId() == 2)
            mic->setVoxThreshold(int(db));
    });
    // Queued, so setButtons runs from the event loop of the control's thread and not inside the
    // microphone's emit. The signal's argument types must therefore be known to Qt's meta-type
    // system.
    connect(mic, &MicrophoneMarlet2::buttons, control, &ControlMarlet2::setButtons, Qt::QueuedConnection);
    // The signals above report changes only, so the values already in the widgets are pushed once
    // by hand.
    mic->setVoxEnable(ui.chbVoxEnable->isChecked());
    mic->setVoxThreshold(int(ui.sbVoxThresholdMicPC->value()));
    mic->setVoxTimeout(uint(ui.sbVoxTimeouToRX->value()));

    // 27-35: transmit control.
    connect(m_sbDiglOffset, qOverload<int>(&QSpinBox::valueChanged), trx, &TrxControl::setDigLOffset);
    connect(m_sbDiguOffset, qOverload<int>(&QSpinBox::valueChanged), trx, &TrxControl::setDigUOffset);
    connect(trx, &TrxControl::moxChacked, this, &DeviceAbstract::moxChacked);
    connect(trx, &TrxControl::moxEnable, this, &DeviceAbstract::moxEnable);
    connect(trx, &TrxControl::trxLock, this, &DeviceAbstract::trxLock);
    // keyerProg is overloaded, so qOverload picks the form: a single key state goes to sCwKeyProg,
    // a dash and dot pair to sCwKeyProgDashDot.
    connect(trx, qOverload<uint, bool>(&TrxControl::keyerProg), this, &DeviceAbstract::sCwKeyProg);
    connect(trx, qOverload<uint, bool, bool>(&TrxControl::keyerProg), this, &DeviceAbstract::sCwKeyProgDashDot);
    // A second source for the program's moxEnable, beside the one from transmit control above; the
    // receiving side cannot tell them apart by signal.
    connect(m_trxEnable.get(), &TrxEnableControl::trxEnable, this, &DeviceAbstract::moxEnable);
    connect(control, &ControlMarlet2::txEnable, this, &DeviceAbstract::txEnable);

    // 36-45: radio and meters.
    connect(control, &ControlMarlet2::streamLost, this, &DeviceAbstract::streamLost);
    // A close forced by the radio control leaves by the same signal that useNewTransceiver emits
    // when another radio is picked.
    connect(control, &ControlMarlet2::forceClose, this, &DeviceAbstract::devClosed);
    // The radio's sensor readings reach the program through the sensors feed and the test stand
    // that the stream fills.
    connect(dsp, &DspMarlet2DX::dBmMeter, this, &DeviceAbstract::dBmMeter);
    connect(dsp, &DspMarlet2DX::adcMeter, this, &DeviceAbstract::adcMeter);
    // Goes through a slot of this object because the program's micMeter takes two index arguments
    // that the DSP's signal does not supply.
    connect(dsp, &DspMarlet2DX::micMeter, this, &Marlet2DX::meterMic);
    connect(dsp, &DspMarlet2DX::sTxFilterBand, this, &DeviceAbstract::sTxBandFilter);

    // 46-51: the serial keyer. Keying runs on the polling thread; the PTT rows are queued, so a
    // release on the GUI thread cannot overtake a press posted from the timer thread.
    CwKeyer* keyer = m_keyer.get();
    // Direct, so a paddle edge is handled at once on the emitting thread without waiting for an
    // event loop. The setKeyer slots must therefore tolerate being called from outside the thread
    // that owns trx.
    connect(keyer, qOverload<uint, bool, bool>(&CwKeyer::keyer), trx,
            qOverload<uint, bool, bool>(&TrxControl::setKeyer_SecondaryKey), Qt::DirectConnection);
    connect(keyer, qOverload<uint, bool>(&CwKeyer::keyer), trx,
            qOverload<uint, bool>(&TrxControl::setKeyer_SecondaryKey), Qt::DirectConnection);
    // Key edges are direct and PTT is queued, so trx may see an edge before it sees a press that
    // was emitted earlier. Code in trx must not rely on the press coming first.
    connect(keyer, &CwKeyer::ptt, trx, &TrxControl::setPtt_SecondaryKey, Qt::QueuedConnection);
    connect(keyer, qOverload<uint, bool, bool>(&CwKeyer::keyer2), trx,
            qOverload<uint, bool, bool>(&TrxControl::setKeyer_SecondaryKey2), Qt::DirectConnection);
    connect(keyer, qOverload<uint, bool>(&CwKeyer::keyer2), trx,
            qOverload<uint, bool>(&TrxControl::setKeyer_SecondaryKey2), Qt::DirectConnection);
    connect(keyer, &CwKeyer::ptt2, trx, &TrxControl::setPtt_SecondaryKey2, Qt::QueuedConnection);

    // 52-59: the same paddles on the CW cores of the sound output and line-out 0 or 1.
    connect(keyer, qOverload<uint, bool, bool>(&CwKeyer::keyer), this,
            [this](uint, bool dash, bool dot) { keyCores(0, dash, dot); }, Qt::DirectConnection);
    // A straight key has one state, so it takes the two-argument keyCores; paddles take the
    // three-argument one.
    connect(keyer, qOverload<uint, bool>(&CwKeyer::keyer), this, [this](uint, bool key) { keyCores(0, key); },
            Qt::DirectConnection);
    // The second key differs from the first only in its line-out channel, 1 instead of 0. Both
    // drive the same CW core of the sound output.
    connect(keyer, qOverload<uint, bool, bool>(&CwKeyer::keyer2), this,
            [this](uint, bool dash, bool dot) { keyCores(1, dash, dot); }, Qt::DirectConnection);
    connect(keyer, qOverload<uint, bool>(&CwKeyer::keyer2), this, [this](uint, bool key) { keyCores(1, key); },
            Qt::DirectConnection);

    // 60: the radio's paddle, on the line-out channel of the transmitting transceiver.
    connect(control, &ControlMarlet2::cwDashDotChanged, this,
            [this](bool dash, bool dot) {
                // The transceiver in MOX is preferred, and the one sending a tone is asked only if
                // there is none. With MOX at -1 and tone at 1 the result is channel 1; with both
                // negative, or no transmit control, it is channel 0.
                int t = m_trx ? m_trx->moxTranceiver() : -1;
                if (t < 0 && m_trx)
                    t = m_trx->toneTranceiver();
                keyCores(t == 1 ? 1 : 0, dash, dot);
            },
            Qt::DirectConnection);

    // 61-68: options.
    connect(m_sbDiglOffset, qOverload<int>(&QSpinBox::valueChanged), this, &Marlet2DX::changedDigOffset);
    connect(m_sbDiguOffset, qOverload<int>(&QSpinBox::valueChanged), this, &Marlet2DX::changedDigOffset);
    // The two check boxes decide the preamp mode together, so a toggle of either one recomputes it
    // from both.
    connect(ui.chbAuto, &QCheckBox::toggled, this, &Marlet2DX::preampModeChanged);
    connect(ui.chbLpf, &QCheckBox::toggled, this, &Marlet2DX::preampModeChanged);
    connect(ui.chbSynchDigl, &QCheckBox::toggled, this, &Marlet2DX::setEnableSynchDigl);
    connect(ui.chbSynchDigu, &QCheckBox::toggled, this, &Marlet2DX::setEnableSynchDigU);
    connect(ui.pbSearch, &QPushButton::clicked, this, &Marlet2DX::changedSdrSearch);
    // Choosing a radio in the dialog that changedSdrSearch opens comes back through this
    // connection.
    connect(m_searchDialog.data(), &SearchDialog::transceiver, this, &Marlet2DX::useNewTransceiver);

    // 69-72.
    connect(this, &Marlet2DX::disconnectSignals, dsp, &DspMarlet2DX::onDisconnect);
    connect(this, &Marlet2DX::connectSignals, dsp, &DspMarlet2DX::onConnect);
    connect(this, &Marlet2DX::disconnectSignals, control, &ControlMarlet2::onDisconnect);
    connect(this, &Marlet2DX::connectSignals, control, &ControlMarlet2::onConnect);

    // 73-78: the program's notch filters and the tuner.
    if (RadioNotchFilterControlAbstract* notches = m_bridge ? m_bridge->radioNotchFilterControl() : nullptr) {
        connect(notches, &RadioNotchFilterControlAbstract::paramChanged, dsp, &DspMarlet2DX::onRnfParam);
        connect(notches, &RadioNotchFilterControlAbstract::enableFiltersChanged, dsp, &DspMarlet2DX::onRnfEnabled);
    }
    if (m_bridge) {
        // The lambdas below capture this local copy of the pointer. Their context is the plug-in,
        // so they stop when it is destroyed.
        BridgeAbstract* bridge = m_bridge;
        connect(control, &ControlMarlet2::atuAvalibleChanged, bridge, &BridgeAbstract::atuAvalibleChanged);
        connect(bridge, &BridgeAbstract::atuEnableChanged, control, &ControlMarlet2::setAtuEnable);
        connect(control->atuContext(), &kv::atu::AtuContext::lock, this, [bridge] { emit bridge->atuLock(); });
        connect(control->atuContext(), &kv::atu::AtuContext::unlock, this, [bridge] { emit bridge->atuUnlock(); });
    }
}

// Prepares a receiver for a virtual audio channel that has just opened. It is called directly from
// the channel's opened signal, so it runs on the emitting thread, and it looks the channel up
// again to read its format.
void Marlet2DX::vacStartUp(uint receiver)
{
    DspMarlet2DX* dsp = m_dsp.get();
    VacManagerAbstract* vacs = m_bridge ? m_bridge->vacManager() : nullptr;
    auto vac = vacs ? vacs->channel(receiver) : nullptr;
    if (!dsp || !vac)
        return;
    const double rate = double(vac->format().sampleRate);
    // The rate goes in before vacOpen, so the receiver opens with the rate of the current format
    // and not with one left from an earlier session.
    dsp->receiver(receiver).lock()->setVacSampleRate(rate);
    dsp->receiver(receiver).lock()->vacOpen();
}

// Passes one paddle state to up to three CW cores: the sound output's and the two of the given
// line-out channel. Any of them may be absent and is skipped without affecting the others. Keyer
// signals arrive here directly, so this runs on the emitting thread. lineOut is cast to unsigned
// and must not be negative; the callers in wire pass 0 or 1.
void Marlet2DX::keyCores(int lineOut, bool dash, bool dot)
{
    if (!m_bridge)
        return;
    if (SoundOutAbstract* sound = m_bridge->soundOut())
        if (auto core = sound->cwCore()) {
            // Both contacts are sent each time, even if only one changed, so a release reaches the
            // core as a plain false.
            core->dash(dash);
            core->dot(dot);
        }
    if (LineOutManagerAbstract* lines = m_bridge->lineOutManager())
        if (auto line = lines->channel(uint(lineOut)))
            for (const auto& core : {line->cwCoreSC(), line->cwCoreWave()})
                if (core) {
                    core->dash(dash);
                    core->dot(dot);
                }
}

// Straight-key counterpart of the paddle version, reaching the same cores with the same skipping
// of absent ones.
void Marlet2DX::keyCores(int lineOut, bool key)
{
    if (!m_bridge)
        return;
    if (SoundOutAbstract* sound = m_bridge->soundOut())
        if (auto core = sound->cwCore())
            core->key(key);
    if (LineOutManagerAbstract* lines = m_bridge->lineOutManager())
        if (auto line = lines->channel(uint(lineOut)))
            for (const auto& core : {line->cwCoreSC(), line->cwCoreWave()})
                if (core)
                    core->key(key);
}

// Joins the plug-in to a manager in both directions. Option check boxes are pushed into the
// manager and the manager's transmit settings into the DSP, each before the connections that
// follow later changes, because a signal says nothing about the value already in place. The
// manager must not be null, and calling this twice for the same one would double its connections.
void Marlet2DX::wireManager(DeviceManagerAbstract* m)
{
    DspMarlet2DX* dsp = m_dsp.get();
    Ui_Options& ui = m_options->ui;

    // 3, then rows 1-13.
    m->setExtCtrlEnable(ui.chbExtCtrlEnable->isChecked());
    m->setWideFilter(ui.chbLpf->isChecked());
    m->setWideFilterAuto(ui.chbAuto->isChecked());
    m->setVhfLna(ui.cbVhfLna->isChecked());
    m->setExternalReference(ui.chbPll->isChecked());
    // These rows use the string form, which Qt resolves at run time: a slot renamed in the manager
    // would still compile here. The typed rows below are checked by the compiler.
    CHECKED_CONNECT(ui.chbExtCtrlEnable, SIGNAL(toggled(bool)), m, SLOT(setExtCtrlEnable(bool)));
    CHECKED_CONNECT(ui.chbLpf, SIGNAL(toggled(bool)), m, SLOT(setWideFilter(bool)));
    CHECKED_CONNECT(ui.chbAuto, SIGNAL(toggled(bool)), m, SLOT(setWideFilterAuto(bool)));
    CHECKED_CONNECT(ui.cbVhfLna, SIGNAL(toggled(bool)), m, SLOT(setVhfLna(bool)));
    CHECKED_CONNECT(ui.chbPll, SIGNAL(toggled(bool)), m, SLOT(setExternalReference(bool)));
    connect(m, &DeviceManagerAbstract::ctcssLevelChanged, this, &Marlet2DX::setCtcssLevel);
    connect(m, &DeviceManagerAbstract::sDeviceAvalible, this, &Marlet2DX::isDeviceAvalible);
    connect(m, &DeviceManagerAbstract::waterfallFilterChanged, dsp, &DspMarlet2DX::setWaterfallFilter);
    connect(m, &DeviceManagerAbstract::apfChanged, dsp, &DspMarlet2DX::setApf);
    connect(m, &DeviceManagerAbstract::dseChanged, dsp, &DspMarlet2DX::setDse);
    connect(m, &DeviceManagerAbstract::display4kModeChanged, this, &Marlet2DX::on4k);
    // The only row in this group that runs from the DSP to the manager.
    connect(dsp, &DspMarlet2DX::wfmStereo, m, &DeviceManagerAbstract::onWfmStereo);
    connect(m, &DeviceManagerAbstract::micIdChanged, this, &Marlet2DX::setMicId);

    // 6: the manager's transmit chain as it stands.
    dsp->setTxDcBlockEnable(m->txDcBlockEnable());
    dsp->setTxDcBlockTau(m->txDcBlockTau());
    dsp->setTxNoiseGateEnable(m->txNoiseGateEnable());
    dsp->setTxNoiseGateRatio(m->txNoiseGateRatio());
    dsp->setTxNoiseGateThreshold(m->txNoiseGateThreshold());
    dsp->setTxNoiseGateAttack(m->txNoiseGateAttack());
    dsp->setTxNoiseGateRelease(m->txNoiseGateRelease());
    dsp->setTxCompEnable(m->txCompressorEnable());
    dsp->setTxCompRatio(m->txCompressorRatio());
    dsp->setTxCompThreshold(m->txCompressorThreshold());
    dsp->setTxCompAttack(m->txCompressorAttack());
    dsp->setTxCompRelease(m->txCompressorRelease());
    dsp->setTxCompType(m->txCompressorType());
    dsp->setTxCompKnee(m->txCompressorKnee());
    dsp->setTxAgcEnable2(m->txAgcEnable());
    dsp->setTxAgcAttack(m->txAgcAttack());
    dsp->setTxAgcRelease(m->txAgcRelease());
    dsp->setTxAgcHangTime(m->txAgcHangTime());
    dsp->setTxAgcMaxAmplitude(m->txAgcMaxAmplitude());
    dsp->setTxLimiterEnable(m->txLimiterEnable());
    dsp->setTxLimiterAttack(m->txLimiterAttack());
    dsp->setTxLimiterRelease(m->txLimiterRelease());
    dsp->setTxLimiterHangTime(m->txLimiterHangTime());
    dsp->setTxLimiterInputBoost(m->txLimiterInputBoost());
    dsp->setTxLimiterMaxAmplitude(m->txLimiterMaxAmplitude());
    dsp->setTxClipperEnable(m->txClipperEnable());
    dsp->setTxClipperThreshold(m->txClipperThreshold());
    dsp->onTxRotatorEnable(m->txRotatorEnable());
    dsp->onTxRotatorFreq(m->txRotatorFreq());
    dsp->onTxRotatorTaps(m->txRotatorTaps());
    dsp->setTxPreProcEnable(m->txPreProcEnable());
    dsp->setTxPreProcBoost(m->txPreProcBoost());
    dsp->setTxPreProcAttack(m->txPreProcAttack());
    dsp->setTxPreProcRelease(m->txPreProcRelease());
    dsp->setTxPreProcMode(m->txPreProcMode());
    // Five filters, indexed 0 to 4, each with its own set of values.
    for (uint f = 0; f < 5; ++f) {
        dsp->onTxFilterEnable(f, m->txFilterEnable(f));
        dsp->onTxFilterType(f, m->txFilterType(f));
        dsp->onTxFilterFreq(f, m->txFilterFreq(f));
        dsp->onTxFilterQuality(f, m->txFilterQuality(f));
        dsp->onTxFilterGain(f, m->txFilterGain(f));
    }
    dsp->onTxEqualizerEnable(m->txEqualizerEnable());
    dsp->onTxEqualizerGain(m->txEqualizerGain());
    // Ten equalizer bands, indexed 0 to 9; the overall enable and gain are set just above.
    for (uint b = 0; b < 10; ++b) {
        dsp->onTxEqualizerBandGain(b, m->txEqualizerBandGain(b));
        dsp->onTxEqualizerBandFreq(b, m->txEqualizerBandFreq(b));
        dsp->onTxEqualizerBandQuality(b, m->txEqualizerBandQuality(b));
    }

    // 7: rows 14-71.
    using M = DeviceManagerAbstract;
    using D = DspMarlet2DX;
    // From here on the manager's edits go straight to the DSP, with no copy held in this object.
    connect(m, &M::txReverbEnableChanged, dsp, &D::onTxReverbEnable);
    connect(m, &M::txReverbMixChanged, dsp, &D::onTxReverbMix);
    connect(m, &M::txReverbPreDelayChanged, dsp, &D::onTxReverbPreDelay);
    connect(m, &M::txReverbEarlyMixChanged, dsp, &D::onTxReverbEarlyMix);
    connect(m, &M::txReverbRoomSizeChanged, dsp, &D::onTxReverbRoomSize);
    connect(m, &M::txReverbDensityChanged, dsp, &D::onTxReverbDensity);
    connect(m, &M::txReverbFreqBandChanged, dsp, &D::onTxReverbFreqBand);
    connect(m, &M::txReverbFreqDumpChanged, dsp, &D::onTxReverbFreqDump);
    connect(m, &M::txReverbDecayChanged, dsp, &D::onTxReverbDecay);
    connect(m, &M::txReverbGainChanged, dsp, &D::onTxReverbGain);
    connect(m, &M::txRotatorEnableChanged, dsp, &D::onTxRotatorEnable);
    connect(m, &M::txRotatorTapsChanged, dsp, &D::onTxRotatorTaps);
    connect(m, &M::txRotatorFreqChanged, dsp, &D::onTxRotatorFreq);
    connect(m, &M::txDcBlockEnableChanged, dsp, &D::setTxDcBlockEnable);
    connect(m, &M::txDcBlockTauChanged, dsp, &D::setTxDcBlockTau);
    connect(m, &M::txNoiseGateEnableChanged, dsp, &D::setTxNoiseGateEnable);
    connect(m, &M::txNoiseGateRatioChanged, dsp, &D::setTxNoiseGateRatio);
    connect(m, &M::txNoiseGateThresholdChanged, dsp, &D::setTxNoiseGateThreshold);
    connect(m, &M::txNoiseGateAttackChanged, dsp, &D::setTxNoiseGateAttack);
    connect(m, &M::txNoiseGateReleaseChanged, dsp, &D::setTxNoiseGateRelease);
    connect(m, &M::txCompressorEnableChanged, dsp, &D::setTxCompEnable);
    connect(m, &M::txCompressorRatioChanged, dsp, &D::setTxCompRatio);
    connect(m, &M::txCompressorThresholdChanged, dsp, &D::setTxCompThreshold);
    connect(m, &M::txCompressorAttackChanged, dsp, &D::setTxCompAttack);
    connect(m, &M::txCompressorReleaseChanged, dsp, &D::setTxCompRelease);
    connect(m, &M::txCompressorTypeChanged, dsp, &D::setTxCompType);
    connect(m, &M::txCompressorKneeChanged, dsp, &D::setTxCompKnee);
    connect(m, &M::txAgcEnableChanged, dsp, &D::setTxAgcEnable2);
    connect(m, &M::txAgcAttackChanged, dsp, &D::setTxAgcAttack);
    connect(m, &M::txAgcReleaseChanged, dsp, &D::setTxAgcRelease);
    connect(m, &M::txAgcHangTimeChanged, dsp, &D::setTxAgcHangTime);
    connect(m, &M::txAgcMaxAmplitudeChanged, dsp, &D::setTxAgcMaxAmplitude);
    connect(m, &M::txLimiterEnableChanged, dsp, &D::setTxLimiterEnable);
    connect(m, &M::txLimiterAttackChanged, dsp, &D::setTxLimiterAttack);
    connect(m, &M::txLimiterReleaseChanged, dsp, &D::setTxLimiterRelease);
    connect(m, &M::txLimiterHangTimeChanged, dsp, &D::setTxLimiterHangTime);
    connect(m, &M::txLimiterInputBoostChanged, dsp, &D::setTxLimiterInputBoost);
    connect(m, &M::txLimiterMaxAmplitudeChanged, dsp, &D::setTxLimiterMaxAmplitude);
    connect(m, &M::txClipperEnableChanged, dsp, &D::setTxClipperEnable);
    connect(m, &M::txClipperTypeChanged, dsp, &D::setTxClipperType);
    connect(m, &M::txClipperKneeChanged, dsp, &D::setTxClipperKnee);
    connect(m, &M::txClipperThresholdChanged, dsp, &D::setTxClipperThreshold);
    connect(m, &M::txClipperOutGainChanged, dsp, &D::setTxClipperOutGain);
    // The filter and equalizer band slots take an index as well as a value, so these signals must
    // carry both, index first.
    connect(m, &M::txFilterEnableChanged, dsp, &D::onTxFilterEnable);
    connect(m, &M::txFilterTypeChanged, dsp, &D::onTxFilterType);
    connect(m, &M::txFilterFreqChanged, dsp, &D::onTxFilterFreq);
    connect(m, &M::txFilterQualityChanged, dsp, &D::onTxFilterQuality);
    connect(m, &M::txFilterGainChanged, dsp, &D::onTxFilterGain);
    connect(m, &M::txEqualizerEnableChanged, dsp, &D::onTxEqualizerEnable);
    connect(m, &M::txEqualizerGainChanged, dsp, &D::onTxEqualizerGain);
    connect(m, &M::txEqualizerBandGainChanged, dsp, &D::onTxEqualizerBandGain);
    connect(m, &M::txEqualizerBandFreqChanged, dsp, &D::onTxEqualizerBandFreq);
    connect(m, &M::txEqualizerBandQualityChanged, dsp, &D::onTxEqualizerBandQuality);
    connect(m, &M::txPreProcEnableChanged, dsp, &D::setTxPreProcEnable);
    connect(m, &M::txPreProcAttackChanged, dsp, &D::setTxPreProcAttack);
    connect(m, &M::txPreProcReleaseChanged, dsp, &D::setTxPreProcRelease);
    connect(m, &M::txPreProcBoostChanged, dsp, &D::setTxPreProcBoost);
    connect(m, &M::txPreProcModeChanged, dsp, &D::setTxPreProcMode);
}

// ---- private slots ----

void Marlet2DX::changedVoxEnable(bool state)
{
    if (!m_trx)
        return;
    // The new state is stored first and each transceiver's result is then read back, so what the
    // program hears is what transmit control decided, which need not equal the check box.
    m_trx->setVoxAvalible(state);
    for (uint t = 0; t < 2; ++t)
        emit txVoxEnable(t, m_trx->voxAvalible(t));
}

// Switching the option on copies the current receive band into the DIGL transmit filter boxes;
// switching it off changes nothing. Only receivers in modulation 7 with a stored band count. If
// both qualify, receiver 1 is written last and its values remain.
void Marlet2DX::setEnableSynchDigl(bool state)
{
    if (!state || !m_dsp)
        return;
    Ui_Options& ui = m_options->ui;
    for (uint r = 0; r < 2; ++r)
        if (m_dsp->modulation(r) == 7 && m_bandSet[r]) {
            // The edges swap because taking absolute values reverses the order of a band below
            // zero: from -3000 to -300 becomes low 300 and high 3000.
            ui.sbDspTxDiglFreqLow->setValue(int(std::fabs(m_bandHigh[r])));
            ui.sbDspTxDiglFreqHigh->setValue(int(std::fabs(m_bandLow[r])));
        }
}

// The counterpart for modulation 8, with the same rules about switching off and about receiver 1
// winning.
void Marlet2DX::setEnableSynchDigU(bool state)
{
    if (!state || !m_dsp)
        return;
    Ui_Options& ui = m_options->ui;
    for (uint r = 0; r < 2; ++r)
        if (m_dsp->modulation(r) == 8 && m_bandSet[r]) {
            // A band above zero keeps its order, so no swap is needed: 300 to 3000 stays low 300
            // and high 3000.
            ui.sbDspTxDiguFreqLow->setValue(int(std::fabs(m_bandLow[r])));
            ui.sbDspTxDiguFreqHigh->setValue(int(std::fabs(m_bandHigh[r])));
        }
}

void Marlet2DX::changedSdrSearch()
{
    if (!m_options || !m_searchDialog)
        return;
    // The search uses the port now in the options box, so an edited port takes effect without
    // being applied first.
    const auto found = m_searcher->searcher()->search(quint16(m_options->ui.sbPort->value()));
    // The list must be filled before exec, which does not return until the dialog is closed.
    m_searchDialog->setTransceivers(found);
    m_searchDialog->exec();
}

void Marlet2DX::useNewTransceiver(TransceiverMarlet2 trx)
{
    if (!m_options)
        return;
    m_options->setCurrent(trx);
    // The fields are read after setCurrent, so the picked radio is compared with what the options
    // show by then. A difference in address or port alone is enough to emit devClosed.
    const QHostAddress shown = marlet2::parseDecimalIpv4(m_options->ui.leSdrAddr->text());
    if (shown != trx.address || m_options->ui.sbPort->value() != trx.port)
        emit devClosed();
}

void Marlet2DX::sensorPower(double value)
{
    // The manager is optional: without one the reading still goes out by the signal. Both routes
    // use index 0 for the two leading arguments.
    if (m_manager)
        m_manager->setPowerMeter(0, 0, value);
    emit powerMeter(0, 0, value);
}

void Marlet2DX::sensorSWR(double value)
{
    if (m_manager)
        m_manager->setSwrMeter(0, 0, value);
    emit swrMeter(0, 0, value);
}

void Marlet2DX::meterMic(double value)
{
    emit micMeter(0, 0, value);
}

void Marlet2DX::sensorTemperature(double value)
{
    emit temperatureMeter(value);
}

void Marlet2DX::sensorUpit(double value)
{
    // The test stand is reached through the manager and either may be missing; the signal is
    // emitted in any case.
    if (m_manager)
        if (StendAbstract* stand = m_manager->stand())
            stand->setUpit(value);
    emit UpitMeter(value);
}

void Marlet2DX::sensorIpit(double value)
{
    if (m_manager)
        if (StendAbstract* stand = m_manager->stand())
            stand->setIpit(value);
    emit IpitMeter(value);
}

// Decides whether the receivers share one preamp setting. The argument is ignored because two
// different check boxes call this, so both are read afresh.
void Marlet2DX::preampModeChanged(bool)
{
    if (!m_options || !m_control)
        return;
    const Ui_Options& ui = m_options->ui;
    bool common;
    if (ui.chbAuto->isChecked()) {
        bool differ = false;
        // The second receiver's frequency matters only when more than one is active; with a single
        // receiver the bands cannot differ.
        if (m_control->activeReceivers() > 1) {
            const int a = m_functions->bandIndex(m_control->rxFreq(0));
            const int b = m_functions->bandIndex(m_control->rxFreq(1));
            // Matches two band indexes in either order, so receiver 0 on 7 and receiver 1 on 6
            // count the same as the reverse.
            const auto pair = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
            // Bands 6 and 7 count as one, and so do 8 and 9. Receivers on 6 and 7 leave differ
            // false, while 3 and 5, or 7 and 8, make it true.
            differ = a != b && !pair(6, 7) && !pair(8, 9);
        }
        // In automatic mode an enabled bandscope forces the common setting whatever the bands are.
        common = m_control->bandScopeEnabled() || differ;
    } else {
        common = ui.chbLpf->isChecked();
    }
    // Stored before the signal, so that a handler of updatePreamp finds the new mode already in
    // place.
    m_functions->setPreampCommon(common);
    emit updatePreamp();
}

void Marlet2DX::changedDigOffset(int)
{
    if (!m_dsp || !m_sbDiglOffset || !m_sbDiguOffset)
        return;
    // The DIGL offset changes sign here and the DIGU one does not: boxes showing 1500 and 1500
    // give -1500 and 1500. The DSP and the program get the same signed pair, even when only one
    // box moved.
    const int digl = -m_sbDiglOffset->value();
    const int digu = m_sbDiguOffset->value();
    m_dsp->setDigLOffset(digl);
    m_dsp->setDigUOffset(digu);
    emit sDigOffset(digl, digu);
}

void Marlet2DX::setRxAntSw(int index)
{
    // The index is cast to unsigned, so callers must pass 0 or more.
    if (m_manager)
        m_manager->setRxAntSw(uint(index));
}

void Marlet2DX::setTxAntSw(int index)
{
    if (m_manager)
        m_manager->setTxAntSw(uint(index));
}

void Marlet2DX::setCtcssLevel(int value)
{
    // The percentage is held within 10 to 100 and then turned into a fraction: 5 gives 0.1, 50
    // gives 0.5 and 150 gives 1.0. The level can therefore never be set to zero from here.
    if (m_dsp)
        m_dsp->transmitter().lock()->nfm().setCtcssLevel(double(qBound(10, value, 100)) / 100.0);
}

// Answers the manager's sDeviceAvalible signal. Qt can hand a slot's return value back to an
// emitter only over a direct connection. Without a radio control the answer is false.
bool Marlet2DX::isDeviceAvalible()
{
    return m_control && m_control->isDeviceAvalible();
}

void Marlet2DX::on4k(bool state)
{
    if (m_options)
        m_options->set4k(state);
}
