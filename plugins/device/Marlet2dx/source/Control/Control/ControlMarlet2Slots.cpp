// The control core's slots that are not radio commands: the status word, option and manager
// mirrors, the tuner service buttons, the information boxes and the preamplifier correction.
#include "ControlMarlet2.h"
#include "DeviceLog.h"

#include "ButtonPanel.h"
#include "DeviceFilterControl.h"
#include "DeviceManagerAbstract.h"
#include "DspMarlet2DX.h"
#include "FirmwareImage.h"
#include "Options.h"
#include "PaAlarmText.h"
#include "PageAddressedLink.h"
#include "PromptService.h"
#include "StreamMarlet2.h"
#include "SwrMeterControl.h"
#include "UdpCmd2.h"

#include <QTimer>
#include <QtDebug>
#include <QtEndian>

namespace {

constexpr int kHeader = UdpCmd2::kHeaderSize;

} // namespace

QString ControlMarlet2::paAlarmText(int code)
{
    // The leading :: selects the free function. Without it the method would call itself without
    // end.
    return ::paAlarmText(code);
}

// The caller must supply at least 464 readable bytes, as the length is fixed and cannot be checked
// here.
quint32 ControlMarlet2::crc32(const char* block464)
{
    return marlet2::firmware::crc32(block464, 464);
}

// Tells the two sources of the record apart by the sending object. A direct call has no sender and
// counts as the radio. The microphone is recognised by its class name as text, so renaming that
// class would silently turn its records into radio records.
void ControlMarlet2::setButtons(QByteArray data)
{
    const QObject* from = sender();
    const bool microphone = from && from != m_stream.get() && from->inherits("MicrophoneMarlet2");
    handleButtons(data, microphone ? ButtonsSource::Microphone : ButtonsSource::Radio);
}

// Decodes the 32-bit status word: bit 1 is dash, bit 2 is dot, bit 11 is the tuner flag and the
// top byte is the alarm code. For example 0x02000802 means alarm 2, tuner flag set, dash on and
// dot off, so transmission is not permitted. Records that arrive while the radio is not open and
// started are dropped.
void ControlMarlet2::handleButtons(const QByteArray& data, ButtonsSource source)
{
    if (!m_opened.load() || !m_started || data.size() < kHeader + 4)
        return;
    const quint32 w = qFromLittleEndian<quint32>(data.constData() + kHeader);
    // The microphone's record carries its VOX bit and nothing else: its zeros are not the radio's
    // keys, alarm or tuner flag.
    if (source == ButtonsSource::Microphone) {
        // Bit 8 of the microphone's word drives VOX only from level 2 up. The flag passed to
        // trxStatusWord() below is the exact opposite, so the two conditions never hold together.
        if (m_micRequested >= 2)
            trxVox(w & (1u << 8));
        return;
    }
    m_buttonsWindow->setButtons(data);
    trxStatusWord(w, m_micRequested < 2);

    const bool dash = w & (1u << 1);
    const bool dot = w & (1u << 2);
    // Announced only on a change, since the word arrives repeatedly. The new state is stored
    // before the signal, so a slot that leads back here does not announce it twice.
    if (dash != m_lastDash || dot != m_lastDot) {
        m_lastDash = dash;
        m_lastDot = dot;
        emit cwDashDotChanged(dash, dot);
    }

    const int alarm = int(w >> 24);
    // Codes 0 and 1 leave transmission allowed; 2 and above block it. This is set on every radio
    // word, so permission returns as soon as the code drops.
    trxSetTxPermitted(alarm < 2);
    // The radio repeats its alarm in every status word until it clears: told once.
    if (alarm >= 2 && alarm != m_alarmTold && m_manager)
        emit m_manager->forceToRx(paAlarmText(alarm));
    // Codes arriving as 2, 2, 3, 0, 2 are told at the first 2, at the 3 and at the last 2, because
    // a code below 2 resets the memory. The code is stored even without a manager, so one attached
    // later is not told of an alarm already in progress.
    m_alarmTold = alarm >= 2 ? alarm : 0;

    const bool tuner = w & (1u << 11);
    m_atu.setTunerFlag(tuner);
    m_options->ui.chbAtuIndicator->setChecked(tuner);
}

// A negative number means that no transceiver is in that state. MOX alone sets its drive, MOX with
// tone sets the tone drive, and tone alone sets the tone drive of its own transceiver. When both
// are active the MOX index wins: m = 0 and t = 1 changes the tone drive of 0.
void ControlMarlet2::onDriveAtuCtrl(double value)
{
    if (!m_manager)
        return;
    const int m = trxMoxTransceiver();
    const int t = trxToneTransceiver();
    if (m >= 0) {
        if (t < 0)
            m_manager->setDrive(uint(m), value);
        else
            m_manager->setToneDrive(uint(m), value);
    } else if (t >= 0) {
        m_manager->setToneDrive(uint(t), value);
    }
}

// Two receivers are tracked, and the DSP gets the combination of both: when one stops while the
// other still plays, it is told true again. Other receiver numbers and repeated states are
// ignored.
void ControlMarlet2::setVoicePlaying(quint32 receiver, bool state)
{
    if (receiver > 1 || bool(m_voicePlaying[receiver]) == state)
        return;
    m_voicePlaying[receiver] = state ? 1 : 0;
    if (m_dsp)
        emit m_dsp->sTxVoicePlaying(m_voicePlaying[0] || m_voicePlaying[1]);
}

// The sending box gives the index, so the list must keep the order used for the calibration
// record. The 20M box is entry 2 and sets meter coefficient 14. A direct call matches no box and
// changes nothing.
void ControlMarlet2::onSwrCorrect(double value)
{
    const Ui_Options& ui = m_options->ui;
    const QObject* boxes[] = {ui.dsbSwrMeter160M, ui.dsbSwrMeter40M, ui.dsbSwrMeter20M, ui.dsbSwrMeter17M,
                              ui.dsbSwrMeter12M,  ui.dsbSwrMeter6M,  ui.dsbSwrMeter2M};
    for (int i = 0; i < 7; ++i) {
        if (sender() == boxes[i])
            m_swrMeter->setCoeff(12 + i, float(value));
    }
}

void ControlMarlet2::onMoxChacked(quint32, bool state)
{
    m_stream->setTx(state);
}

void ControlMarlet2::onRxVhfAntChanged(int index)
{
    m_options->ui.cbRxVhfAntSw->setCurrentIndex(index);
}

void ControlMarlet2::onTxVhfAntChanged(int index)
{
    m_options->ui.cbTxVhfAntSw->setCurrentIndex(index);
}

// The value is kept even without a DSP, but only a change is forwarded.
void ControlMarlet2::changedRxToTxDelay(int value)
{
    if (value == m_rxToTxDelay)
        return;
    m_rxToTxDelay = value;
    if (m_dsp)
        m_dsp->setRxToTxDelay(value);
}

void ControlMarlet2::changedTxToRxDelay(int value)
{
    if (value == m_txToRxDelay)
        return;
    m_txToRxDelay = value;
    // Limited to 1000, so 1500 becomes 1000. A negative value turns into a very large unsigned one
    // and also ends at 1000. The member keeps the unlimited value for the comparison above.
    trxSetTimeoutTxToRx(std::min(uint(value), 1000u));
}

void ControlMarlet2::changedRxAnt(bool state)
{
    if (m_manager)
        m_manager->setRxAnt(state);
    routeAntennas();
}

// Applies the change in three places: the gain correction, the radio and the manager. With the
// link closed only the radio command is left out. The correction reads the check box and not
// m_vhfLna, so the two need to agree when this runs.
void ControlMarlet2::changedVhfLna(bool state)
{
    if (state == m_vhfLna)
        return;
    m_vhfLna = state;
    updatePreampCorrection();
    if (m_opened.load()) {
        // The LNA bit shares a word with the preamplifier index and is set only above 80 MHz on
        // receiver 0. With m_preamp 2 and the LNA on, 145 MHz gives 0x82 and 14 MHz gives 0x02.
        const quint32 lna = (m_vhfLna && m_rxFreq[0] > 80e6) ? 0x80u : 0u;
        if (!sendSingle(0x05, lna | quint32(m_preamp)))
            qWarning().nospace() << "Marlet2::setPreamp(" << m_preamp << "): Can't set preamp!";
    } else {
        qCDebug(marlet2::deviceLog) << "Marlet2::setPreamp(): device isn't opened!";
    }
    if (m_manager)
        m_manager->setVhfLna(state);
}

void ControlMarlet2::setRxAntFromManager(bool) {}
void ControlMarlet2::setRxOnlyAntSwFromManager(quint32) {}
void ControlMarlet2::setTemperature(float) {}
void ControlMarlet2::setVoltage(float) {}

// An index past the end is ignored, so the current choice stays. Because the index is unsigned, a
// -1 converted by the sender becomes huge and is refused as well.
void ControlMarlet2::setRxAntSwFromManager(quint32 index)
{
    QComboBox* box = m_options->ui.cbRxHfAntSw;
    if (index < quint32(box->count()))
        box->setCurrentIndex(int(index));
}

void ControlMarlet2::setTxAntSwFromManager(quint32 index)
{
    QComboBox* box = m_options->ui.cbTxHfAntSw;
    if (index < quint32(box->count()))
        box->setCurrentIndex(int(index));
}

void ControlMarlet2::changedDisableAudio(bool state)
{
    if (state == m_disableAudio)
        return;
    m_disableAudio = state;
    setMuteSDR(state ? 1 : 0);
}

void ControlMarlet2::changedLna(bool)
{
    // The argument is not needed: the correction is worked out afresh from the check box and the
    // spin boxes.
    updatePreampCorrection();
}

void ControlMarlet2::changedPreampCoeff(double)
{
    updatePreampCorrection();
}

void ControlMarlet2::setLpf(bool state)
{
    m_filterControl->setLpf(state);
    if (m_manager)
        m_manager->setWideFilter(state);
}

void ControlMarlet2::setAutoLpf(bool state)
{
    m_filterControl->setAutoMode(state);
    if (m_manager)
        m_manager->setWideFilterAuto(state);
}

void ControlMarlet2::setSampleRateIndex(quint32 index)
{
    QComboBox* box = m_options->ui.cbSampleRate;
    if (int(index) != box->currentIndex())
        box->setCurrentIndex(int(index));
}

namespace {

// A state that is already shown is left alone, so a value that comes back from the manager after a
// change made here ends at this test.
void setChecked(QAbstractButton* box, bool state)
{
    if (box->isChecked() != state)
        box->setChecked(state);
}

} // namespace

void ControlMarlet2::setWideFilterFromManager(bool enable)
{
    setChecked(m_options->ui.chbLpf, enable);
}

void ControlMarlet2::setWideFilterAutoFromManager(bool enable)
{
    setChecked(m_options->ui.chbAuto, enable);
}

void ControlMarlet2::setVhfLnaFromManager(bool enable)
{
    setChecked(m_options->ui.cbVhfLna, enable);
}

void ControlMarlet2::setExternalReference(bool enable)
{
    setChecked(m_options->ui.chbPll, enable);
}

// The band number follows the order of the admin power list, from 160 at 0 to 2 at 11. Larger
// numbers are ignored.
void ControlMarlet2::setRootPowerCorrectionFromManager(quint32 band, double value)
{
    const Ui_Options& ui = m_options->ui;
    QDoubleSpinBox* boxes[] = {ui.dsbManuf160, ui.dsbManuf80, ui.dsbManuf60, ui.dsbManuf40,
                               ui.dsbManuf30,  ui.dsbManuf20, ui.dsbManuf17, ui.dsbManuf15,
                               ui.dsbManuf12,  ui.dsbManuf10, ui.dsbManuf6,  ui.dsbManuf2};
    if (band < 12)
        boxes[band]->setValue(value);
}

void ControlMarlet2::setRootFreqCorrectionFromManager(double value)
{
    m_options->ui.dsbAdminFreqCorrect->setValue(value);
}

// The first argument is not used. The index runs over three groups of four: HF at 0..3, VHF at
// 4..7 and VHF LNA at 8..11, so 6 is dsbVhfPreampM0. The order must match the preamp list of the
// calibration record.
void ControlMarlet2::setRootPreampCorrectionFromManager(quint32, quint32 index, double value)
{
    const Ui_Options& ui = m_options->ui;
    QDoubleSpinBox* boxes[] = {ui.dsbHfPreampM20,     ui.dsbHfPreampM10,     ui.dsbHfPreampM0,
                               ui.dsbHfPreampP10,     ui.dsbVhfPreampM20,    ui.dsbVhfPreampM10,
                               ui.dsbVhfPreampM0,     ui.dsbVhfPreampP10,    ui.dsbVhfPreampLNAM20,
                               ui.dsbVhfPreampLNAM10, ui.dsbVhfPreampLNAM0, ui.dsbVhfPreampLNAP10};
    if (index < 12)
        boxes[index]->setValue(value);
}

void ControlMarlet2::setRootOfCorrectionFromManager(quint32 index, double value)
{
    const Ui_Options& ui = m_options->ui;
    QDoubleSpinBox* boxes[] = {ui.dsbOF0, ui.dsbOF1, ui.dsbOF2, ui.dsbOF3};
    if (index < 4)
        boxes[index]->setValue(value);
}

void ControlMarlet2::readRootCoeffFromManager()
{
    // Started without the read button, so a refused record leaves the boxes as they are and no
    // question is asked.
    readAdminCoeff();
}

void ControlMarlet2::writeRootCoeffFromManager()
{
    writeAdminCoeff();
}

// The three fields are set only from a complete answer; on failure the previous numbers stay
// visible.
void ControlMarlet2::onAtuReadParam()
{
    const auto param = readAtuParam();
    if (!param) {
        qDebug() << Q_FUNC_INFO << "failure";
        return;
    }
    m_options->ui.sbAtuC->setValue(param->C);
    m_options->ui.sbAtuL->setValue(param->L);
    m_options->ui.chbAtuDirection->setChecked(param->D != 0);
}

void ControlMarlet2::onAtuWriteParam()
{
    kv::atu::AtuParam param;
    param.L = quint16(m_options->ui.sbAtuL->value());
    param.C = quint16(m_options->ui.sbAtuC->value());
    param.D = m_options->ui.chbAtuDirection->isChecked() ? 1 : 0;
    writeAtuParam(param);
}

void ControlMarlet2::onAuReadPower()
{
    std::optional<QByteArray> reply;
    if (m_opened.load())
        reply = query(command(0x60, 0, true), 100);
    // The size is tested first, so that both data bytes exist before they are read. The reply must
    // also carry 2 at offset 4 and 1 at offset 10, otherwise it is dropped and the display stays
    // as it was.
    if (!reply || reply->size() < kHeader + 2 || qFromLittleEndian<quint16>(reply->constData() + 4) != 2
        || qFromLittleEndian<quint32>(reply->constData() + 10) != 1) {
        qDebug() << Q_FUNC_INFO << "failure";
        return;
    }
    // The bytes are made unsigned first, because a plain char may be signed and 200 would then
    // show as -56. The second byte is in tenths, so 15 is shown as 1.5.
    m_options->ui.dsbAtuPower->setValue(quint8(reply->at(kHeader)));
    m_options->ui.dsbAtuSwr->setValue(quint8(reply->at(kHeader + 1)) * 0.1);
}

// Works out the gain for the stream from the calibration boxes, the preamplifier step and the
// frequency of receiver 0. It leaves the gain alone while CW is transmitting. The range test
// guards the four-entry lists below, which m_preamp indexes directly.
void ControlMarlet2::updatePreampCorrection()
{
    if (trxTxFromCw())
        return;
    if (m_preamp < 0 || m_preamp > 3)
        return;
    const Ui_Options& ui = m_options->ui;
    const QDoubleSpinBox* hf[] = {ui.dsbHfPreampM20, ui.dsbHfPreampM10, ui.dsbHfPreampM0, ui.dsbHfPreampP10};
    const QDoubleSpinBox* vhf[] = {ui.dsbVhfPreampM20, ui.dsbVhfPreampM10, ui.dsbVhfPreampM0, ui.dsbVhfPreampP10};
    const QDoubleSpinBox* lna[] = {ui.dsbVhfPreampLNAM20, ui.dsbVhfPreampLNAM10, ui.dsbVhfPreampLNAM0,
                                   ui.dsbVhfPreampLNAP10};
    double x;
    if (m_rxFreq[0] < 80e6) {
        x = hf[m_preamp]->value();
    } else {
        x = vhf[m_preamp]->value();
        // The LNA box holds an addition to the VHF value, not a replacement. With -9.5 in the VHF
        // box and 0.5 in the LNA box, the gain is -9.0 with the LNA on and -9.5 with it off.
        if (ui.cbVhfLna->isChecked())
            x += lna[m_preamp]->value();
    }
    m_stream->setGain(x);
}

void ControlMarlet2::setAtuEnable(bool state)
{
    m_atu.setEnabled(state);
    m_atuMemory.setEnabled(state);
}

void ControlMarlet2::onAtuDefault()
{
    // The default setting goes to the tuner and also into the memory; otherwise the memory would
    // still hold the older setting for this cell.
    writeAtuParam(kv::atu::AtuParam{});
    // store() keeps the cell only while enabled and inside 0..30 MHz.
    m_atuMemory.store(kv::atu::AtuParam{});
}

void ControlMarlet2::onAtuFinish()
{
    // A negative number means that no tone is running, so there is nothing to switch off.
    const int t = trxToneTransceiver();
    if (t >= 0 && m_manager)
        m_manager->setTone(uint(t), false);
}

// Runs inside the tuner's tick; the context ignores ticks that come while the box is open.
void ControlMarlet2::reportAtuStatus(kv::atu::AtuContext::Status status)
{
    using Status = kv::atu::AtuContext::Status;
    switch (status) {
    case Status::Tuned:
        // Armed before the box opens. The box runs its own event loop, so the settings are read
        // and stored after 100 ms without waiting for the operator to close it. Passing this as
        // the context cancels the call if the object is destroyed first.
        QTimer::singleShot(100, this, [this] {
            if (const auto param = readAtuParam())
                m_atuMemory.store(*param);
            else
                qDebug() << "failed to read ATU param";
        });
        vtr::prompts().information(mainWindow(), tr("ATU"),
                                   tr("Tuning successfuly done. \nSWR: ") + QString::number(m_atu.resultSwr(), 'f', 1));
        break;
    case Status::Failed:
        vtr::prompts().warning(mainWindow(), tr("ATU"), tr("Failed to tune!"));
        break;
    case Status::HighSwr:
        vtr::prompts().warning(mainWindow(), tr("ATU"), tr("High SWR!"));
        break;
    default:
        break;
    }
}

// Separates three outcomes: no answer, an answer with id 255, which means that no tuner is
// connected, and real data. The link object is kept for the whole method, so it also covers the
// time the box is open.
void ControlMarlet2::showAtuInfo()
{
    const PageAddressedLink link(*this);
    if (!isOpened()) {
        vtr::prompts().critical(optionsWindow(), tr("PA read info"), tr("Failed to open UDP port!"));
        return;
    }
    const auto info = readAtuInfo();
    if (!info) {
        vtr::prompts().critical(optionsWindow(), tr("ATU information"), tr("Failed to read ATU information!"));
    } else if (info->id == 255) {
        vtr::prompts().information(optionsWindow(), tr("ATU information"), tr("ATU not connected!"));
    } else {
        vtr::prompts().information(optionsWindow(), tr("ATU information"),
                                   tr("ID: ") + QString::number(info->id) + tr("\nFirmware version: ")
                                       + QString::number(info->firmware) + tr("\nPCB revision: ")
                                       + QString::number(info->pcb) + tr("\nSerial: ") + QString::number(info->serial));
    }
}

void ControlMarlet2::showPaInfo()
{
    const PageAddressedLink link(*this);
    if (!isOpened()) {
        vtr::prompts().critical(optionsWindow(), tr("PA read info"), tr("Failed to open UDP port!"));
        return;
    }
    const PaInfo info = readPaInfo();
    // readPaInfo() returns a plain structure, so a board number of 0 serves as the sign of a
    // failed read. It has to be tested before the boot-loader flag, which means nothing without an
    // answer.
    if (info.pcb == 0) {
        vtr::prompts().critical(optionsWindow(), tr("PA information"), tr("Failed to read PA firmware information!"));
    } else if (info.bootLoader != 0) {
        vtr::prompts().warning(optionsWindow(), tr("PA information"), tr("PA in booloader mode, need firmware!"));
    } else {
        vtr::prompts().information(optionsWindow(), tr("PA information"),
                                   tr("ID: ") + QString::number(info.id) + tr("\nFirmware version: ")
                                       + QString::number(info.firmware) + tr("\nPCB revision: ")
                                       + QString::number(info.pcb));
    }
}
