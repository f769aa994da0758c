// The plug-in object's receive, transmit, recording and settings operations: index checks, then
// the object that owns the matter.
#include "Marlet2dx.h"

#include "AtuMemory.h"
#include "BridgeAbstract.h"
#include "ConfigDirectory.h"
#include "GuardedIni.h"
#include "WriteFailure.h"
#include "ControlMarlet2.h"
#include "DeviceFilterControl.h"
#include "DeviceManagerAbstract.h"
#include "DspMarlet2DX.h"
#include "FunctionsMarlet2DX.h"
#include "IQFile.h"
#include "IQRecorderConfigure.h"
#include "MicrophoneMarlet2.h"
#include "MonControl.h"
#include "Options.h"
#include "PanSpectrumMarlet2.h"
#include "PromptService.h"
#include "Marlet2Searcher.h"
#include "SdrSearcher.h"
#include "Clock.h"
#include "TrxControl.h"
#include "TrxEnableControl.h"
#include "vtrMixerMarlet2.h"
#include "vtrReceiverMarlet2.h"
#include "vtrTransmitter.h"
#include "voiceRecorder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSettings>
#include <QSpinBox>

#include <cmath>

namespace {

// Bounds the receiver, channel and transceiver numbers alike: 0 and 1 are valid. The two-element
// state arrays of the class are indexed after a test against it, so the two sizes must stay equal.
constexpr uint kPair = 2;

// Where discovery asks: the addresses of "Marlet2/search_targets", broadcast when empty.
QList<QHostAddress> searchTargets(QSettings* settings)
{
    // A missing key gives an empty list, and so an empty result.
    QList<QHostAddress> targets;
    const QStringList list = settings->value(QStringLiteral("Marlet2/search_targets")).toStringList();
    for (const QString& text : list) {
        // Text that does not parse as an address leaves a QHostAddress without the IPv4 protocol,
        // so host names, blanks and IPv6 entries drop out here without a message.
        const QHostAddress address(text.trimmed());
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            targets.append(address);
    }
    return targets;
}

// The AGC's ceiling (its own limits: 120 dB, 1 dB above its floor) and its fixed gain.
void setGain(Agc& agc, int db)
{
    // One number sets both gains, so switching between automatic and fixed gain keeps the same
    // setting. A request of 150 dB is stored as a fixed gain of 120.0, and one of -80 dB as -60.0.
    agc.setMaxGain(db);
    agc.manualGain = qBound(-60.0, double(db), 120.0);
    agc.updateTimeConstants();
}

float levelOf(int db)
{
    // Decibels become an amplitude factor: 0 dB gives 1.0 and -20 dB gives 0.1. At -60 dB and
    // below the result is exactly 0 rather than 0.001, so the bottom of the range is true silence.
    return db <= -60 ? 0.0f : float(std::pow(10.0, db / 20.0));
}

} // namespace

// ---- receive ----

void Marlet2DX::setMainVolume(int value)
{
    // The level is kept even while muted or before the signal processing exists. When muted, the
    // mixer stays at 0 and setMute applies this stored level later.
    m_mainVolume = levelOf(value);
    if (m_dsp)
        m_dsp->mixer().lock()->setVolume(m_mainMute ? 0.0f : m_mainVolume);
}

void Marlet2DX::setVolume(uint receiver, uint channel, int value)
{
    // Numbers beyond the pair are dropped silently, as in the other per-receiver operations that
    // test against kPair.
    if (m_dsp && receiver < kPair && channel < kPair)
        m_dsp->receiver(receiver).lock()->setVolume(channel, levelOf(value));
}

void Marlet2DX::setMute(uint receiver, int channel, bool state)
{
    if (!m_dsp || receiver >= kPair)
        return;
    // A negative channel means the main output. The receiver number plays no part in that case,
    // though it must still have passed the range test above.
    if (channel < 0) {
        // Remembering the mute is what stops a later setMainVolume from making the output audible
        // again.
        m_mainMute = state;
        m_dsp->mixer().lock()->setVolume(state ? 0.0f : m_mainVolume);
        return;
    }
    // Channel 0 stays 0, and any positive number is taken as the second channel.
    m_dsp->receiver(receiver).lock()->setMute(channel == 0 ? 0u : 1u, state);
}

void Marlet2DX::setDownConverter(uint receiver, uint channel, double freq)
{
    if (!m_dsp)
        return;
    // The transmit side learns the offset too, since it also holds the split and XIT settings that
    // go with it.
    if (receiver < kPair && channel < kPair)
        m_trxEnable->setDownConverter(receiver, channel, freq);
    m_dsp->setDownConverter(receiver, channel, freq);
    // Only the first channel of a receiver moves the device's filter control; retuning the second
    // channel leaves it as it was.
    if (receiver < kPair && channel == 0)
        m_control->filterControl()->setDownConverter(receiver, channel, freq);
}

// The channel number is ignored: the pass band belongs to the receiver as a whole.
void Marlet2DX::setBandFilterIf(uint receiver, uint, double low, double high)
{
    if (!m_dsp || receiver >= kPair)
        return;
    // The stored edges start at 0.0, so without the m_bandSet flag a first request for 0..0 would
    // look like a repeat and never reach the receiver.
    if (!m_bandSet[receiver] || m_bandLow[receiver] != low || m_bandHigh[receiver] != high) {
        m_bandSet[receiver] = true;
        m_bandLow[receiver] = low;
        m_bandHigh[receiver] = high;
        m_dsp->receiver(receiver).lock()->setBandFilter(low, high);
    }
    // This part runs even for an unchanged band, so an option ticked in the meantime takes effect
    // on the next call with the same edges.
    Ui_Options& ui = m_options->ui;
    const unsigned mode = m_dsp->modulation(receiver);
    if (ui.chbSynchDigl->isChecked() && mode == 7) {
        // In mode 7 the band lies below zero, so the edges swap roles: low = -3000 and high = -200
        // give a low setting of 200 and a high setting of 3000. Fractions are cut off by the
        // conversion to int.
        ui.sbDspTxDiglFreqLow->setValue(int(std::fabs(high)));
        ui.sbDspTxDiglFreqHigh->setValue(int(std::fabs(low)));
    } else if (ui.chbSynchDigu->isChecked() && mode == 8) {
        // In mode 8 the band lies above zero and the edges keep their order: 200..3000 gives 200
        // and 3000.
        ui.sbDspTxDiguFreqLow->setValue(int(std::fabs(low)));
        ui.sbDspTxDiguFreqHigh->setValue(int(std::fabs(high)));
    }
}

void Marlet2DX::setDspMode(uint receiver, uint, uint value)
{
    if (!m_dsp || receiver >= kPair)
        return;
    // The transmit control and the signal processing each hold the modulation, so both must be
    // told. The pass bands go out last because emitTxBandFilters reads the modulation back from
    // the signal processing.
    m_trx->setModulation(receiver, Modulation(value));
    m_dsp->setDspMode(receiver, value);
    emitTxBandFilters();
}

// Relies on the caller for the null tests: m_options and m_dsp must exist. Both transceivers are
// reported on each call, whichever one changed.
void Marlet2DX::emitTxBandFilters()
{
    const Ui_Options& ui = m_options->ui;
    for (uint t = 0; t < kPair; ++t) {
        // Modes without a case below, such as 5, keep this narrow band around zero.
        int low = -10, high = 10;
        switch (m_dsp->modulation(t)) {
        case 0: case 1: case 2:
            // A single width setting gives a symmetric band: 4000 becomes -4000..4000.
            low = -ui.sbDspTxAmDsbFreqBand->value();
            high = ui.sbDspTxAmDsbFreqBand->value();
            break;
        case 3:
            // The settings are positive, so the lower side band is mirrored and its edges swapped
            // to keep low below high: 200 and 2700 become -2700..-200.
            low = -ui.sbDspTxSsbFreqHigh->value();
            high = -ui.sbDspTxSsbFreqLow->value();
            break;
        case 4:
            low = ui.sbDspTxSsbFreqLow->value();
            high = ui.sbDspTxSsbFreqHigh->value();
            break;
        case 6:
            // The band of mode 6 is fixed and does not follow the options.
            low = -3000;
            high = 3000;
            break;
        case 7:
            // The reverse of the swap in setBandFilterIf: settings of 200 and 3000 come out as
            // -3000..-200, the band they were copied from.
            low = -ui.sbDspTxDiglFreqHigh->value();
            high = -ui.sbDspTxDiglFreqLow->value();
            break;
        case 8:
            low = ui.sbDspTxDiguFreqLow->value();
            high = ui.sbDspTxDiguFreqHigh->value();
            break;
        default:
            break;
        }
        emit sTxBandFilter(t, low, high);
    }
}

void Marlet2DX::setAgcMode(uint receiver, uint channel, uint value)
{
    if (m_dsp)
        m_dsp->setAgcMode(receiver, channel, int(value));
}

void Marlet2DX::setAgcGain(uint receiver, uint, int value)
{
    if (!m_dsp || receiver >= kPair)
        return;
    auto r = m_dsp->receiver(receiver).lock();
    // The channel argument is unused; both channels of the receiver get the same gain.
    for (unsigned ch = 0; ch < kPair; ++ch)
        setGain(r->agc(ch), value);
}

void Marlet2DX::setBin(uint receiver, bool state)
{
    if (m_dsp)
        m_dsp->setBin(receiver, state);
}

void Marlet2DX::setNb1(uint receiver, bool state)
{
    if (m_dsp)
        m_dsp->setNb1(receiver, state);
}

void Marlet2DX::setNb2(uint receiver, bool state)
{
    if (m_dsp)
        m_dsp->setNb2(receiver, state);
}

void Marlet2DX::setNr(uint receiver, bool state)
{
    if (m_dsp)
        m_dsp->setNr(receiver, state);
}

void Marlet2DX::setAnf(uint receiver, bool state)
{
    if (m_dsp)
        m_dsp->setAnf(receiver, state);
}

void Marlet2DX::setSqlEnable(uint receiver, uint, bool state)
{
    // Repeats stop here. The stored state starts as false, so a first request to disable is also
    // treated as a repeat.
    if (!m_dsp || receiver >= kPair || m_sqlEnabled[receiver] == state)
        return;
    m_sqlEnabled[receiver] = state;
    m_dsp->receiver(receiver).lock()->setSqlEnable(state);
}

void Marlet2DX::setSqlValue(uint receiver, uint, int value)
{
    // The stored level starts at -1000, far from an ordinary setting, so that the first real level
    // gets through.
    if (!m_dsp || receiver >= kPair || m_sqlLevel[receiver] == double(value))
        return;
    m_sqlLevel[receiver] = double(value);
    m_dsp->receiver(receiver).lock()->setSqlLevel(value);
}

void Marlet2DX::setWfmStereo(uint receiver, bool state)
{
    if (m_dsp && receiver < kPair)
        m_dsp->receiver(receiver).lock()->setWfmStereo(state);
}

void Marlet2DX::receiverChannelEnable(uint receiver, uint channel, bool state)
{
    // Only the second channel can be switched; a request for channel 0 has no effect.
    if (m_dsp && channel == 1)
        m_dsp->receiverChannelEnable(receiver, state);
}

void Marlet2DX::receiverEnabled(uint receiver, bool state)
{
    // Only the second receiver can be switched. The test of m_control also stands for m_dsp and
    // m_trx, which are used below without tests of their own.
    if (!m_control || receiver != 1)
        return;
    m_control->receiverEnabled(1, state);
    // Both receivers are told, the first one included, because each has to know whether it runs
    // alone.
    for (uint r = 0; r < kPair; ++r)
        m_dsp->receiver(r).lock()->setSeveralTransceivers(state);
    m_trx->setReceivers(state ? 2 : 1);
    preampModeChanged(false);
}

void Marlet2DX::setRit(uint receiver, uint channel, double value)
{
    if (m_dsp)
        m_dsp->setRit(receiver, channel, value);
}

void Marlet2DX::setEnableCTCSS(int tranceiver, bool state)
{
    // The number is signed here, unlike in most receive operations, so both ends of the range need
    // a test.
    if (!m_dsp || tranceiver < 0 || tranceiver > 1)
        return;
    auto receiver = m_dsp->receiver(uint(tranceiver)).lock();
    for (unsigned ch = 0; ch < kPair; ++ch)
        receiver->ctcss(ch).setCtcssEnabled(state);
}

void Marlet2DX::setToneCTCSS(int tranceiver, int index)
{
    if (!m_dsp || tranceiver < 0 || tranceiver > 1)
        return;
    auto receiver = m_dsp->receiver(uint(tranceiver)).lock();
    // A negative index, as a list without a selection gives, is taken as tone 0.
    for (unsigned ch = 0; ch < kPair; ++ch)
        receiver->ctcss(ch).setTone(std::max(index, 0));
}

void Marlet2DX::setEqualizerEnable(uint receiver, bool state)
{
    if (!m_dsp || receiver >= kPair || m_eqEnabled[receiver] == state)
        return;
    m_eqEnabled[receiver] = state;
    auto r = m_dsp->receiver(receiver).lock();
    for (unsigned ch = 0; ch < kPair; ++ch)
        r->equalizer(ch).setEnable(state);
}

void Marlet2DX::setEqualizerGains(uint receiver, QList<int> values)
{
    if (!m_dsp || receiver >= kPair)
        return;
    // The copy into a vector allows a direct comparison with the stored gains. Those start empty,
    // so an empty first list counts as a repeat.
    std::vector<int> gains(values.begin(), values.end());
    if (gains == m_eqGains[receiver])
        return;
    m_eqGains[receiver] = gains;
    auto r = m_dsp->receiver(receiver).lock();
    for (unsigned ch = 0; ch < kPair; ++ch)
        r->equalizer(ch).setGains(gains);
}

void Marlet2DX::setFftSize(uint value)
{
    // The stored size starts at 0, so a first request for 0 is dropped as well.
    if (!m_dsp || value == m_fftSize)
        return;
    m_fftSize = value;
    for (uint i = 0; i < kPair; ++i) {
        // Receive and transmit spectra of both transceivers change together and so keep the same
        // size.
        m_dsp->receiveSpectrum(i).lock()->setFftSize(int(value), 9);
        m_dsp->transmitSpectrum(i).lock()->setFftSize(int(value), 9);
    }
}

void Marlet2DX::setFftAveragingType(uint value)
{
    if (!m_dsp || value == m_fftAveragingType)
        return;
    m_fftAveragingType = value;
    for (uint i = 0; i < kPair; ++i) {
        // Only the value passed on is limited, not the stored one: 5 is remembered as 5 but sent
        // as 2.
        m_dsp->receiveSpectrum(i).lock()->setAveragingType(int(std::min(value, 2u)));
        m_dsp->transmitSpectrum(i).lock()->setAveragingType(int(std::min(value, 2u)));
    }
}

void Marlet2DX::setFftAveragingNum(uint value)
{
    if (!m_dsp || value == m_fftAveragingNum)
        return;
    m_fftAveragingNum = value;
    for (uint i = 0; i < kPair; ++i) {
        m_dsp->receiveSpectrum(i).lock()->setAveragingCount(int(value));
        m_dsp->transmitSpectrum(i).lock()->setAveragingCount(int(value));
    }
}

// ---- transmit ----

void Marlet2DX::setTrxMode(uint tranceiver, uint ptt, bool state)
{
    if (!m_trx)
        return;
    // Permission is asked for only when keying. A release always goes through, even if permission
    // was withdrawn during the transmission; otherwise the transmitter could stay keyed. Generator
    // mode counts as permission for either transceiver.
    if (state && (tranceiver >= kPair || !(m_trxEnable->isTxAllowed(tranceiver) || m_trxEnable->genTx())))
        return;
    // Each source has its own entry in the transmit control, so the release of one source is told
    // apart from that of another.
    switch (ptt) {
    case 0: m_trx->setPtt_GUI(tranceiver, state); break;
    case 1: m_trx->setPtt_Velkor(tranceiver, state); break;
    case 2: m_trx->setPtt_COM(tranceiver, state); break;
    case 3: m_trx->setPtt_COM2(tranceiver, state); break;
    case 4: m_trx->setPtt_FootSw(tranceiver, state); break;
    case 5: m_trx->setPtt_ANY(tranceiver, state); break;
    default: break; // source 6 is not wired to a transmit path here
    }
}

void Marlet2DX::setTonMode(uint tranceiver, uint ptt, bool state)
{
    // Tone transmission is accepted from source 0 only.
    if (m_trx && ptt == 0)
        m_trx->setTone_GUI(tranceiver, state);
}

void Marlet2DX::setSplit(uint tranceiver, bool state)
{
    if (m_trxEnable && tranceiver < kPair)
        m_trxEnable->setSplit(tranceiver, state);
}

void Marlet2DX::setXit(uint receiver, uint, double value)
{
    if (m_trxEnable && receiver < kPair)
        m_trxEnable->setXit(receiver, value);
}

void Marlet2DX::setGenTX(bool state)
{
    if (!m_trxEnable)
        return;
    // The generator flag is not tied to one transceiver, so both are updated after it changes.
    m_trxEnable->setGenTx(state);
    m_trxEnable->update(0);
    m_trxEnable->update(1);
}

void Marlet2DX::setKeyer(uint transmitter, uint src, bool dash, bool dot)
{
    if (!m_trx)
        return;
    // Sources other than 1 and 2 are dropped. This form carries two paddle contacts, while the
    // overload below carries a single key state.
    if (src == 1)
        m_trx->setKeyer_Velkor(transmitter, dash, dot);
    else if (src == 2)
        m_trx->setKeyer_CAT(transmitter, dash, dot);
}

void Marlet2DX::setKeyer(uint transmitter, uint src, bool state)
{
    if (!m_trx)
        return;
    if (src == 1)
        m_trx->setKeyer_Velkor(transmitter, state);
    else if (src == 2)
        m_trx->setKeyer_CAT(transmitter, state);
}

bool Marlet2DX::setMicId(uint transmitter, uint value)
{
    // The choice is shared, so the other transceiver's display is brought into line: a call for
    // transmitter 0 emits txMicId(1, value). This happens even before init().
    for (uint t = 0; t < kPair; ++t)
        if (t != transmitter)
            emit txMicId(t, value);
    if (!m_dsp)
        return true;
    m_dsp->setMicID(int(std::min(value, 2u)));
    m_control->setMic(value, false);
    MicrophoneMarlet2* mic = MicrophoneMarlet2::instance();
    mic->setMicId(int(value));
    // Only microphone 2 takes its VOX threshold from this option.
    if (value == 2)
        mic->setVoxThreshold(int(m_options->ui.sbVoxThresholdMicPC->value()));
    return true;
}

bool Marlet2DX::setMicGain(uint transmitter, int db)
{
    for (uint t = 0; t < kPair; ++t)
        if (t != transmitter)
            emit txMicValue(t, db);
    // Both transceivers use one transmitter, so its AGC takes the gain whichever number was given;
    // 20 dB sets its ceiling and its fixed gain to 20.
    if (m_dsp)
        setGain(m_dsp->transmitter().lock()->txAgc(), db);
    return true;
}

bool Marlet2DX::setMonEnable(bool val)
{
    // The monitor is updated only on a real change, and after the new state is stored.
    if (m_mon && m_mon->monitorEnabled() != val) {
        m_mon->setMonitorEnabled(val);
        m_mon->updateMonitor();
    }
    return true;
}

bool Marlet2DX::setMonValue(int val)
{
    if (m_dsp) {
        m_dsp->setMonitorValue(val);
        m_control->setMonValue(val, false);
    }
    return true;
}

void Marlet2DX::setMonEnableInSsbForVac(bool state)
{
    if (m_mon) {
        m_mon->setMonitorInSsbForVac(state);
        m_mon->updateMonitor();
    }
}

void Marlet2DX::setMonEnableInSsbForVoiceRecorder(bool state)
{
    if (m_mon) {
        m_mon->setMonitorInSsbForVoiceRecorder(state);
        m_mon->updateMonitor();
    }
}

bool Marlet2DX::setDrive(uint transmitter, uint val)
{
    if (!m_trx)
        return true;
    // The transmit control keeps a drive for each transceiver, whereas the radio control below
    // receives a single value.
    if (transmitter < kPair)
        m_trx->setDrive(transmitter, float(val));
    m_control->setDrive(int(val), false);
    return true;
}

bool Marlet2DX::setToneDrive(uint transmitter, uint val)
{
    if (!m_trx)
        return true;
    if (transmitter < kPair)
        m_trx->setToneDrive(transmitter, float(val));
    // Unlike setDrive, this also reports the value to the other transceiver, so that both show the
    // same tone drive.
    for (uint t = 0; t < kPair; ++t)
        if (t != transmitter)
            emit txToneDrive(t, val);
    m_control->setToneDrive(int(val), false);
    return true;
}

void Marlet2DX::setPA(uint, bool state)
{
    if (m_control)
        m_control->setPA(state, false);
}

void Marlet2DX::setVoxEnable(uint, bool state)
{
    // Going through the check box keeps the options window in step. Qt emits its toggled signal
    // only when the state really changes, so a repeated call does not echo.
    if (m_options)
        m_options->ui.chbVoxEnable->setChecked(state);
}

void Marlet2DX::setEnableTxCTCSS(int tranceiver, bool state)
{
    // The transceiver number is only checked for range: there is one transmitter, and its setting
    // serves both.
    if (m_dsp && tranceiver >= 0 && tranceiver <= 1)
        m_dsp->transmitter().lock()->nfm().setCtcssEnabled(state);
}

void Marlet2DX::setToneTxCTCSS(int tranceiver, int index)
{
    // Limited at both ends: -1 selects tone 0 and 50 selects tone 41.
    if (m_dsp && tranceiver >= 0 && tranceiver <= 1)
        m_dsp->transmitter().lock()->nfm().setCtcssTone(qBound(0, index, 41));
}

void Marlet2DX::setBurstToneEnable(uint, bool state)
{
    if (!m_dsp)
        return;
    auto transmitter = m_dsp->transmitter().lock();
    if (transmitter->nfm().burstEnabled() != state)
        transmitter->nfm().setBurstEnabled(state);
}

void Marlet2DX::setBurstToneParam(uint, double freq, double)
{
    // Only the frequency is used; the deviation argument has no effect.
    if (m_dsp)
        m_dsp->transmitter().lock()->nfm().setBurstFrequency(freq);
}

void Marlet2DX::setBandScope(bool enable, qulonglong freq, uint decimate)
{
    if (!m_dsp)
        return;
    m_dsp->setBandScopeEnabled(enable);
    m_control->setBandScope(enable, freq, decimate, false);
    // The preamplifier state is worked out again here, as it is after receiverEnabled, since both
    // calls change what the radio receives.
    preampModeChanged(false);
}

// ---- recording ----

QString Marlet2DX::recordingName(const QString& folder, int format, const QString& tag)
{
    QString base = QCoreApplication::applicationName() + QLatin1Char('_') + tag + QLatin1Char('_');
    // Hyphens separate the time because Windows file names cannot contain colons. The name is only
    // as fine as one second: two calls within it with the same folder, format and tag give the
    // same path.
    base += vtr::currentClock().now().toString(QStringLiteral("yyyyMMdd_hh-mm-ss_"));
    // Format 0 adds no suffix, so its name ends in "_.wav".
    if (format == 2)
        base += QLatin1String("hd");
    else if (format == 1)
        base += QLatin1String("wv");
    base += QLatin1String(".wav");
    return folder + QLatin1Char('/') + base;
}

void Marlet2DX::writeIQ(bool state, int channel)
{
    // The size test also covers the time before the files are created, when the list is empty.
    if (channel < 0 || channel > 1 || m_iqFiles.size() <= channel)
        return;
    if (!m_control || !m_control->isOpened() || !m_control->isStarted()) {
        // Nothing can be recorded without an open and running radio, so the caller is told that
        // recording is off. A stop request in that state gets the same answer.
        emit sWriteIQ(false, channel);
        return;
    }
    auto& entry = *m_iqFiles[channel];
    if (!state) {
        std::lock_guard<std::mutex> lock(entry.mutex);
        entry.file->stop();
        return;
    }
    IQRecorderConfigure* config = m_bridge ? m_bridge->iqRecorderConfigure() : nullptr;
    // Without a recorder configuration, format 0 and the configuration folder are used.
    const int format = config ? qBound(0, int(config->format), 2) : 0;
    const QString folder = config ? config->path : configDirectory();
    bool opened;
    int error = 0;
    {
        // Setting the format, opening and reading the error form one step under the lock, so the
        // error belongs to this attempt.
        std::lock_guard<std::mutex> lock(entry.mutex);
        entry.file->setFormat(kv::file::IQFile::Format(format));
        opened = entry.file->open(recordingName(folder, format, QStringLiteral("Marlet2DX")));
        error = entry.file->openError();
    }
    // The lock is already released here. A slot of sWriteIQ that called back into writeIQ on the
    // same thread would otherwise wait for a mutex that thread holds.
    if (!opened) {
        emit sWriteIQ(false, channel);
        qWarning("Failed to open IQ file for write!");
        tellIqFailure(folder, error);
    }
}

void Marlet2DX::iqWriteFailed(int channel, int error)
{
    emit sWriteIQ(false, channel);
    // The folder comes from the file itself and not from the configuration, which may have changed
    // since the recording began.
    const QString path = m_iqFiles.size() > channel ? m_iqFiles[channel]->file->fileName() : QString();
    qWarning("Failed to write IQ file!");
    tellIqFailure(QFileInfo(path).absolutePath(), error);
}

void Marlet2DX::tellIqFailure(const QString& folder, int error)
{
    vtr::PromptService::Message notice;
    notice.kind = vtr::PromptService::Kind::Warning;
    notice.parent = m_manager ? m_manager->mainWindow() : nullptr;
    notice.title = QCoreApplication::applicationName();
    notice.text = recordingFailureText(tr("IQ recording"), folder, writeFailureReason(folder, error));
    vtr::prompts().notice(notice);
}

void Marlet2DX::setVoicePlay(uint receiver, bool state)
{
    if (receiver >= kPair || receiver >= m_voiceRecorders.size())
        return;
    voiceRecorder& recorder = *m_voiceRecorders[receiver];
    // Playing and recording exclude each other. A request to play during a recording is answered
    // with sVoicePlay(receiver, false), which lets a pressed button spring back; a request to stop
    // needs no answer.
    if (!recorder.recording())
        recorder.startPlay(state);
    else if (state)
        emit sVoicePlay(receiver, false);
}

void Marlet2DX::setVoicePlayPanel(uint receiver, bool state)
{
    setVoicePlay(receiver, state);
}

void Marlet2DX::setVoiceRec(uint receiver, bool state)
{
    if (receiver >= kPair || receiver >= m_voiceRecorders.size())
        return;
    voiceRecorder& recorder = *m_voiceRecorders[receiver];
    // The mirror of setVoicePlay: a request to record during playback is refused and reported as
    // off.
    if (!recorder.playing())
        recorder.startRecord(state);
    else if (state)
        emit sVoiceRec(receiver, false);
}

// ---- settings ----

void Marlet2DX::writeSettings(QSettings* pS)
{
    if (!m_options || !pS)
        return;
    m_options->writeSettings(pS);
    pS->beginGroup(QStringLiteral("ControlMarlet2"));
    pS->setValue(QStringLiteral("path"), m_control->path().toLatin1());
    pS->endGroup();
    // The tuner memory goes to a file of its own in the configuration folder, not into the
    // settings passed in.
    GuardedIni atu(configDirectory() + QStringLiteral("/atu_base_dx.ini"), GuardedIni::ReadWrite);
    m_control->atuMemory()->save(&atu);
}

void Marlet2DX::readSettings(QSettings* pS)
{
    if (!m_options || !pS)
        return;
    // The options must be read first, because the two digital offsets below are taken from their
    // spin boxes.
    m_options->readSettings(pS);
    m_control->readAtuMemoryPath(pS);
    m_trx->setDigLOffset(m_options->ui.sbDspDiglOffset->value());
    m_trx->setDigUOffset(m_options->ui.sbDspDiguOffset->value());
    m_searcher->searcher()->setTargets(searchTargets(pS));
}

void Marlet2DX::writeProfile(QSettings* pS)
{
    // A profile covers the options alone; the tuner memory, its path and the search targets belong
    // to the general settings.
    if (m_options && pS)
        m_options->writeProfile(pS);
}

void Marlet2DX::readProfile(QSettings* pS)
{
    if (m_options && pS)
        m_options->readProfile(pS);
}
