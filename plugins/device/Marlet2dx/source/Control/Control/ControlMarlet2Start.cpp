// Starting and stopping the radio, with the firmware checks that guard the start, and the two
// option changes that restart it.
#include "ControlMarlet2.h"

#include "DefaultAddress.h"
#include "DeviceConstants.h"
#include "DeviceFilterControl.h"
#include "DeviceManagerAbstract.h"
#include "DspMarlet2DX.h"
#include "ExtControl.h"
#include "Options.h"
#include "PromptService.h"
#include "StreamMarlet2.h"
#include "UdpCmd2.h"

#include <QtDebug>
#include <QtEndian>

namespace {

constexpr int kHeader = UdpCmd2::kHeaderSize;

QString bootLoaderInstructions()
{
    return ControlMarlet2::tr(
        "You need to activate the boot-loader mode, to reinstall the transceiver firmware.\n 1. Switch off the "
        "transceiver with the PWR button;\n 2. Press and hold the BT button on the rear panel of the transceiver "
        "(you will hear a light click);\n 3. Switch on the transceiver with the PWR button. The LED will blink with "
        "a single green light;\n 4. Release the BT button;\n 5. Press OK on this dialog window.");
}

} // namespace

// Handles both directions. A start runs the firmware checks, sends the settings, opens the stream
// and DSP, sends command 0x01 and then restores the receive state. A stop sends receive, then stop
// command 0x02, and closes the stream. A call that asks for the current state returns at once.
void ControlMarlet2::setStart(bool start)
{
    if (start == m_started)
        return;
    // Set before the work, so whatever is called from here on and tests m_started already sees the
    // new state.
    m_started = start;
    m_alarmTold = 0;
    // Done for a start and a stop alike: no tuning carries over, and transmitting is permitted
    // again.
    abortTuning();
    trxSetTxPermitted(true);

    if (!start) {
        // A link closed under a running radio (a lost stream) is opened again for the stop.
        const bool reopened = !m_opened.load();
        if (reopened)
            Open(true);
        if (m_opened.load()) {
            // A radio stopped while it transmits would keep its carrier until its own watchdog;
            // told whatever the program believes (a key it did not see, a start it did not make).
            sendSingle(0x06, 0);
            offExtCtrl();
            if (!sendSingle(0x02, 0))
                qWarning() << "Marlet2::stop(): Can't set stop!";
        } else {
            qWarning() << "Marlet2::stop(): device isn't opened!";
        }
        m_tone = false; // the radio receives now
        // Outside the test above, so the stream and the DSP stop even when the radio could not be
        // told.
        m_stream->close();
        if (m_dsp)
            m_dsp->setStart(false);
        // Closes only a link that this call opened for the stop; one that was already open stays
        // open, which setPll needs to send its command between stop and start.
        if (reopened && m_opened.load())
            Open(false);
        return;
    }

    // On false, startChecks has already emitted forceClose and told the operator or begun an
    // update, so nothing is left to do here.
    if (!startChecks())
        return;

    // Every setting again, forced.
    const Ui_Options& ui = m_options->ui;
    setPreamp(uint(m_preamp), true);
    changedAntSw();
    setMuteSDR(m_disableAudio ? 1 : 0);
    setMic(m_micRequested, true);
    setMonValue(m_monLevel, true);
    setPA(m_pa, true);
    setLpf(ui.chbLpf->isChecked());
    setPllforStart(ui.chbPll->isChecked());
    readAdminCoeff();
    readUserCoeff();
    updatePreampCorrection();

    // The radio streams on the command port + 1: a port field of 50001 gives 50002. The socket is
    // opened before the start command goes out, so that the first stream packets find a receiver.
    const quint16 streamPort = quint16(ui.sbPort->value() + 1);
    const QHostAddress address = marlet2::parseDecimalIpv4(ui.leSdrAddr->text());
    // A null address means that the field is not a dotted decimal IPv4 address; the test comes
    // first, so open() is not called with it.
    if (address.isNull() || !m_stream->open(streamPort, address)) {
        qWarning().nospace() << "Marlet2::start(): Can't open DevStream: (" << streamPort << ","
                             << address.toString() << ")!";
        failStart(true, tr("Can't open stream socket Marlet2DX!"));
        return;
    }

    if (m_dsp)
        m_dsp->setStart(true);
    monReapply();

    const int s = ui.cbSampleRate->currentIndex();
    // The index selects an entry in three tables below, and a combo box without a selection gives
    // -1.
    if (s < 0 || s >= DeviceConstants::rateCount) {
        qWarning() << "Marlet2::start(): Wrong index sample rate: " << ui.cbSampleRate->currentText();
        failStart(false, QString());
        return;
    }
    bool codeOk = false;
    const int code = QString::fromLatin1(DeviceConstants::rateCodes[size_t(s)]).toInt(&codeOk);
    if (!codeOk) {
        qWarning() << "Marlet2::start(): Can't convert sample rate from string, index: " << s;
        failStart(false, QString());
        return;
    }
    // Payload of the start command, zero where nothing is written: eight 32-bit parameters at 0 to
    // 31, the receiver count at 36, the rate index at 38 and again at 40, the rate code at 46 and
    // again at 47. All numbers are little-endian.
    char p[50] = {};
    for (int i = 0; i < 8; ++i)
        qToLittleEndian<qint32>(DeviceConstants::startParameters[size_t(s)][size_t(i)], p + 4 * i);
    qToLittleEndian<quint16>(quint16(m_activeReceivers.load()), p + 36);
    const quint16 rate = quint16(QString::fromLatin1(DeviceConstants::rateIndexTexts[size_t(s)]).toInt());
    qToLittleEndian<quint16>(rate, p + 38);
    qToLittleEndian<quint16>(rate, p + 40);
    p[46] = char(code);
    p[47] = char(code);
    QByteArray d = command(0x01, 50);
    // Both lengths are 50, so the datagram keeps its size, and the explicit source length also
    // copies the zero bytes of p.
    d.replace(kHeader, 50, p, 50);
    if (!m_udp->send(d, true, 30)) {
        qWarning() << "Marlet2::start(): Can't start!";
        failStart(true, tr("Can't start Marlet2DX!"));
        return;
    }

    // After the start command. Receive first: a radio an earlier run left keyed, or in an alarm
    // it holds until told to receive or transmit, receives again.
    if (m_opened.load()) {
        sendSingle(0x06, 0);
        sendSingle(0x26, ui.chbVoxEnable->isChecked() ? 1 : 0);
    }
    changedVoxThreshold();
    // The stored values are passed back to their own setters, so they never differ from what is
    // held; the last argument makes them go out all the same.
    setBandScope(m_bandScope.enable, m_bandScope.frequency, m_bandScope.decimation, true);
    setRxFreq(0, m_rxFreq[0], true);
    setRxFreq(1, m_rxFreq[1], true);
    // The filter control needs at least one receiver. The forced update announces the filter
    // decision even when it is the same as before the start.
    m_filterControl->setReceivers(quint32(std::max(m_activeReceivers.load(), 1)));
    m_filterControl->update(true);
    trxStart(true);
    // Without a transmit control this passes 0.0.
    setTxFreq(trxTxFrequency());
    setExtCtrl(m_extControl->map());
}

// The critical box of a failed stream or start command, then the link is given up.
void ControlMarlet2::failStart(bool critical, const QString& text)
{
    // Without the box the reason is only in the log, and 'text' is ignored.
    if (critical) {
        vtr::PromptService::Message box;
        box.kind = vtr::PromptService::Kind::Critical;
        box.parent = mainWindow();
        box.text = text;
        box.minimumWidth = 600;
        vtr::prompts().messageBox(box);
    }
    if (m_opened.load())
        Open(false);
    emit forceClose();
}

// The firmware checks of the start: false when the start ends here (closed, update or question).
bool ControlMarlet2::startChecks()
{
    const QString title = QStringLiteral("Vantrel2");
    // Asked before the version: a radio waiting in its boot loader goes straight to the firmware
    // update, without a question.
    if (isBootLoader()) {
        Open(false);
        emit forceClose();
        // setStart set this to true before calling; left so, the next setStart(true) would return
        // at once as a repetition.
        m_started = false;
        updateFirmware();
        return false;
    }

    // -1 means that this program is too old for the radio, -2 that the radio did not answer, 0
    // that the versions fit. Every other result offers a firmware update.
    switch (checkVersion()) {
    case -1:
        vtr::prompts().warning(mainWindow(), title,
                               tr("The current Vantrel2 version is old.\nPlease download the latest version."));
        Open(false);
        emit forceClose();
        return false;
    case -2:
        vtr::prompts().warning(mainWindow(), title, tr("Can't connect to Marlet2DX!"));
        Open(false);
        emit forceClose();
        return false;
    case 0:
        break;
    default: {
        const auto answer = vtr::prompts().information(
            mainWindow(), title,
            tr("You need update the Marlet2DX firmware.") + tr("\nDo you want update the Marlet2DX firmware?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore, QMessageBox::Yes);
        // Ignore goes on with the old firmware and still passes through the amplifier and tuner
        // checks below. No ends the start.
        if (answer == QMessageBox::Ignore)
            break;
        if (answer == QMessageBox::Yes) {
            // Versions 66 to 71 need the operator to enter the boot loader by hand, and
            // bootCheck() confirms it over the link before the update. Version 72, or an unknown
            // version, goes directly to updateFirmware().
            if (m_radioVersion && *m_radioVersion >= 66 && *m_radioVersion <= 71) {
                vtr::prompts().information(mainWindow(), title, bootLoaderInstructions());
                if (!m_udp->bootCheck()) {
                    vtr::prompts().warning(mainWindow(), title, tr("The transceiver is not in boot-loader mode!"));
                    emit forceClose();
                    return false;
                }
            }
            Open(false);
            emit forceClose();
            updateFirmware();
            return false;
        }
        Open(false);
        emit forceClose();
        return false;
    }
    }

    const PaInfo pa = readPaInfo();
    // The amplifier is updated without a question when it sits in its boot loader or is older than
    // 13: 12 is updated, 13 passes.
    if (pa.bootLoader != 0 || pa.firmware < 13) {
        Open(false);
        emit forceClose();
        m_started = false;
        updatePaFirmware(QStringLiteral(":/Merlet2DX/pa.mcu"));
        return false;
    }

    // A tuner is optional: no answer, or id 255, reports it as not available and the start goes
    // on. A tuner that is present but in its boot loader, or with firmware 0, is updated first.
    if (const auto atu = readAtuInfo()) {
        const bool present = atu->id != 255;
        m_options->ui.pbAtuUpdate->setVisible(present);
        emit atuAvalibleChanged(present);
        if (present && (atu->bootLoader != 0 || atu->firmware == 0)) {
            Open(false);
            emit forceClose();
            m_started = false;
            updateAtuFirmware(QStringLiteral(":/Merlet2DX/atu.mcu"));
            return false;
        }
    } else {
        emit atuAvalibleChanged(false);
    }
    return true;
}

// The rate is part of the start command, so a running radio must be stopped and started. setStart
// reads the rate from the combo box itself; 'index' serves only the manager.
void ControlMarlet2::changedSampleRate(int index)
{
    if (!m_started)
        return;
    if (m_manager)
        m_manager->setSampleRateIndex(uint(index));
    setStart(false);
    setStart(true);
}

void ControlMarlet2::setPll(bool state)
{
    if (!m_opened.load())
        return;
    if (m_manager)
        m_manager->setExternalReference(state);
    if (m_started)
        setStart(false);
    // Sent between stop and start, so the reference changes while the radio is not running. The
    // start then applies the option's check box again through setPllforStart.
    sendSingle(0x1D, state ? 1 : 0);
    setStart(true);
}
