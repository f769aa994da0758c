// The receiver window's own switches and meters: transmit permission, audio routing and DSP
// switches, meters, recording and voice, RIT/XIT switches, burst tone, locks and level labels,
// transmit processing, the power meter, full screen and EiBi.
#include "vtrReceiverWindow.h"

#include "BandWidget.h"
#include "CheckedConnect.h"
#include "ExtMeter.h"
#include "Manager.h"
#include "MicrophoneControl.h"
#include "ModulationWidget.h"
#include "NfmSync.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "SMeter.h"
#include "Scale.h"
#include "StendAbstract.h"
#include "SyncControl.h"
#include "Transmitter.h"
#include "VtrDockWidget.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindowHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <climits>

using ReceiverWindowHelpers::setChecked;

// ---- transmit permission ----

void vtrReceiverWindow::setMoxEnable(uint tranceiver, bool state)
{
    // Reports for another receiver are dropped here, so the stored permission and the buttons keep
    // describing this window's own receiver.
    if (!isMine(tranceiver))
        return;
    moxEnabled = state;
    const bool possible = transmitPossible();
    const bool tune = buttonTone->isChecked();
    // Tune and MOX exclude each other: the pressed one greys out its counterpart but stays enabled
    // itself so it can be released. With permission granted and Tune pressed, Tune stays enabled
    // and MOX is disabled.
    buttonTone->setEnabled(possible && !buttonMox->isChecked());
    buttonMox->setEnabled(possible && !tune);
    if (QPushButton* bt = burstToneButton())
        bt->setEnabled(possible);
    // Reported after the buttons are set, because reportTxPermission reads their enabled state
    // back instead of taking it as an argument.
    reportTxPermission(true, true);
}

void vtrReceiverWindow::setTrxLock(uint tranceiver, bool state)
{
    if (!isMine(tranceiver))
        return;
    // Must be stored before transmitPossible() is asked, since that result depends on it. The lock
    // outweighs both the MOX permission and FreeTx's genTx.
    trxLocked = state;
    const bool possible = transmitPossible();
    buttonTone->setEnabled(possible);
    buttonMox->setEnabled(possible);
    if (QPushButton* bt = burstToneButton())
        bt->setEnabled(possible);
    reportTxPermission(true, true);
}

// The request can take the permission away but not grant it: with state false, the button still
// stays disabled unless transmitPossible() agrees. MOX is left alone, so just the Tune half is
// reported.
void vtrReceiverWindow::setDisableTone(bool state)
{
    buttonTone->setEnabled(!state && transmitPossible());
    reportTxPermission(true, false);
}

void vtrReceiverWindow::setDisableMox(bool state)
{
    const bool enabled = !state && transmitPossible();
    buttonMox->setEnabled(enabled);
    // The burst tone button follows MOX because setBurstTone presses MOX to get its tone on the
    // air.
    if (QPushButton* bt = burstToneButton())
        bt->setEnabled(enabled);
    reportTxPermission(false, true);
}

// ---- audio routing and DSP switches ----

void vtrReceiverWindow::onVacEnable(uint rx, bool enable)
{
    if (isMine(rx))
        setChecked(buttonVac, enable);
}

void vtrReceiverWindow::setVacEnable(bool state)
{
    command->vacEnable(trx, state);
}

// The same call name carries the switch as a bool here and the level as an int in changedMonValue,
// so keep the argument types as they are.
void vtrReceiverWindow::changedMonEnable(bool state)
{
    command->txMon(trx, state);
}

void vtrReceiverWindow::changedMonValue(int value)
{
    command->txMon(trx, value);
    if (catCommand)
        catCommand->txMon(trx, value);
}

void vtrReceiverWindow::changedVox(bool state)
{
    command->txVox(trx, state);
    theManager()->setVox(trx, state);
}

void vtrReceiverWindow::changedVox(uint receiver, bool state)
{
    // A state the button already shows is dropped, which ends the round trip when this window's
    // own change is reported back to it.
    if (!isMine(receiver) || state == buttonVox->isChecked())
        return;
    buttonVox->setChecked(state);
    theManager()->setVox(trx, state);
}

void vtrReceiverWindow::changedBin(bool state)
{
    command->rxBin(trx, state);
    theManager()->setBin(trx, state);
}

void vtrReceiverWindow::onWfmStereo(bool state)
{
    command->wfmStereo(trx, state);
}

void vtrReceiverWindow::changedCompressorEnable(bool state)
{
    if (catCommand)
        catCommand->txComp(trx, state);
    theManager()->setTxCompressorEnable(state);
}

// ---- meters ----

void vtrReceiverWindow::setDbmMeter(uint receiver, uint channel, double value)
{
    theManager()->setSMeter(receiver, channel, value);
    if (isMine(receiver)) {
        if (channel == 0) {
            smeter->setDbm(value);
            if (extMeter)
                extMeter->setLevel(value);
        }
        panorama->setSmeterValue(channel, value);
    }
    if (catCommand)
        catCommand->meterDbm(receiver, channel, value);
}

void vtrReceiverWindow::setRxDbm(uint receiver, uint channel, float value)
{
    setDbmMeter(receiver, channel, double(value));
}

void vtrReceiverWindow::setAdcMeter(uint receiver, uint channel, double i, double q)
{
    // Both levels are held to -120..0 before they reach the meter, so a reading of -130 is shown
    // as -120 and one of 2 as 0.
    if (isMine(receiver) && channel == 0)
        smeter->setAdcLevels(std::clamp(i, -120.0, 0.0), std::clamp(q, -120.0, 0.0));
}

void vtrReceiverWindow::setRxAdc(uint receiver, float re, float im)
{
    setAdcMeter(receiver, 0, double(re), double(im));
}

void vtrReceiverWindow::setSwrMeter(uint, uint, double value)
{
    setSwr(float(value));
}

void vtrReceiverWindow::setSwr(float value)
{
    // The S-meter gets a ratio held to 1..11, while the external meter gets the raw one: a reading
    // of 15 arrives as 11 on the first and as 15 on the second.
    smeter->setSwr(std::clamp(double(value), 1.0, 11.0));
    if (extMeter)
        extMeter->setSwr(double(value));
}

void vtrReceiverWindow::setMicMeter(uint, uint, double value)
{
    // The level is held to -30..3 for the S-meter, which is then marked dirty. The external meter
    // is just prompted and is not handed the value.
    smeter->setMicLevel(std::clamp(value, -30.0, 3.0));
    smeter->markDirty();
    if (extMeter)
        extMeter->updateMic();
}

// ---- recording and voice ----

void vtrReceiverWindow::setIQWrite(bool state)
{
    command->setIqWriter(state, int(trx));
    emit theManager()->recIQ(trx, state);
}

void vtrReceiverWindow::setIQWrite(bool state, int id)
{
    if (id != int(trx))
        return;
    // The slot name handed over is the command-sending overload, the one that must not run in
    // answer to a report.
    setButtonQuietly(buttonIQ, state, SLOT(setIQWrite(bool)));
    emit theManager()->recIQ(trx, state);
}

void vtrReceiverWindow::changedVoiceRec(bool state)
{
    // Recording and playback exclude each other: playback is greyed out while recording runs, and
    // setVoicePlay does the same to the record button.
    buttonVoicePlay->setDisabled(state);
    command->voiceRec(trx, state);
    emit theManager()->voiceRec(trx, state);
}

void vtrReceiverWindow::setVoiceRec(uint receiver, bool state)
{
    if (!isMine(receiver))
        return;
    emit theManager()->voiceRec(trx, state);
    buttonVoicePlay->setDisabled(state);
    setButtonQuietly(buttonVoiceRec, state, SLOT(changedVoiceRec(bool)));
}

// ---- RIT and XIT switches ----

void vtrReceiverWindow::setRitEnable(bool state)
{
    panorama->vfoA.ritEnabled = state;
    panorama->needsRepaint = true;
    // Switching RIT off sends an offset of 0 but leaves the spin box alone, so the chosen offset
    // returns when it is switched on again. With 120 in the box, on sends 120 and off sends 0. CAT
    // gets the switch state instead of the offset.
    command->rxRit(trx, 0, state ? spinBoxRitOffset->value() : 0);
    if (catCommand)
        catCommand->rxRitEnable(trx, 0, state);
    theManager()->setRit(trx, state);
    SyncControl::instance()->setRitEnable(int(trx), state);
}

// Clears the offset without touching the RIT switch.
void vtrReceiverWindow::setRitReset()
{
    if (spinBoxRitOffset->value() != 0) {
        // setRitValue is detached while the box is zeroed, so the reset doesn't also run through
        // that slot. The calls below pass the zero on themselves, and they do so even when the box
        // already held 0. The reconnect must follow, or later edits of the box would no longer
        // reach setRitValue.
        QObject::disconnect(spinBoxRitOffset, SIGNAL(valueChanged(int)), this, SLOT(setRitValue(int)));
        spinBoxRitOffset->setValue(0);
        CHECKED_CONNECT(spinBoxRitOffset, SIGNAL(valueChanged(int)), this, SLOT(setRitValue(int)));
    }
    panorama->setRitValue(0, false);
    if (catCommand)
        catCommand->rxRit(trx, 0, 0);
    theManager()->setRitOffset(trx, 0);
    SyncControl::instance()->setRitOffset(int(trx), 0);
}

void vtrReceiverWindow::setXitEnable(bool state)
{
    panorama->vfoA.xitEnabled = state;
    panorama->needsRepaint = true;
    // Works as for RIT: 0 goes out while XIT is off and the spin box keeps the offset for the next
    // time. Unlike RIT, this switch is not passed to SyncControl.
    command->rxXit(trx, 0, state ? spinBoxXitOffset->value() : 0);
    if (catCommand)
        catCommand->rxXitEnable(trx, 0, state);
    theManager()->setXit(trx, state);
}

void vtrReceiverWindow::setXitReset()
{
    if (spinBoxXitOffset->value() != 0) {
        // Same detach, zero and reattach order as in setRitReset, here to keep setXitValue from
        // running during the reset.
        QObject::disconnect(spinBoxXitOffset, SIGNAL(valueChanged(int)), this, SLOT(setXitValue(int)));
        spinBoxXitOffset->setValue(0);
        CHECKED_CONNECT(spinBoxXitOffset, SIGNAL(valueChanged(int)), this, SLOT(setXitValue(int)));
    }
    panorama->setXitValue(0, false);
    if (catCommand)
        catCommand->rxXit(trx, 0, 0);
    theManager()->setXitOffset(trx, 0);
}

// ---- burst tone ----

void vtrReceiverWindow::setBurstTone(bool state)
{
    // The timer is created on first use and owned by the window, which deletes it. Being
    // single-shot, it fires once per start and timeoutBurstTone ends the tone.
    if (!burstToneTimer) {
        burstToneTimer = new QTimer(this);
        burstToneTimer->setSingleShot(true);
        connect(burstToneTimer, &QTimer::timeout, this, &vtrReceiverWindow::timeoutBurstTone);
    }
    if (state) {
        // One timer: a tone started again runs its full time.
        burstToneTimer->start(burstToneTimeout->value());
        // Frequency and deviation go out before the enable, so the tone starts with the current
        // settings.
        command->burstToneParam(trx, burstToneFrequency->value(), burstToneDeviation->value());
        command->burstToneEnable(trx, true);
        // MOX is pressed just when it is permitted and not already down. Switching the tone off by
        // hand does not release it again; that is left to timeoutBurstTone.
        if (buttonMox->isEnabled() && !buttonMox->isChecked())
            buttonMox->setChecked(true);
    } else {
        burstToneTimer->stop();
        setChecked(burstToneButton(), false);
        command->burstToneEnable(trx, false);
    }
    NfmSync::instance()->setBurstTone(int(trx), state);
}

void vtrReceiverWindow::timeoutBurstTone()
{
    QPushButton* bt = burstToneButton();
    // A tone already switched off by the time the timer fires needs nothing more, and returning
    // here also leaves MOX as it is.
    if (!bt || !bt->isChecked())
        return;
    bt->setChecked(false);
    command->burstToneEnable(trx, false);
    // With burstToneRemainTx checked, transmission carries on after the tone; otherwise MOX is
    // released with it.
    if (!burstToneRemainTx->isChecked())
        setChecked(buttonMox, false);
}

void vtrReceiverWindow::onBurstToneTimeout(int)
{
    // The signal's argument is ignored and the value is read from the control, the same source
    // setBurstTone uses to start its timer.
    NfmSync::instance()->setBurstToneTimeout(int(trx), burstToneTimeout->value());
}

// ---- locks, full screen, display ----

void vtrReceiverWindow::setLockDDS(bool state)
{
    scaleVfoA->setLock(state);
    panorama->setLockDDS(state);
    panorama->setLockFilter(state);
    buttonVfoAToVfoB->setEnabled(!state);
    buttonVfoAFromVfoB->setEnabled(!state);
    buttonVfoAReplaceVfoB->setEnabled(!state);
    spinBoxXitOffset->setEnabled(!state);
    buttonXitReset->setEnabled(!state);
    bandWidget->setDisabled(state);
    if (bandWidget->comboBox())
        bandWidget->comboBox()->setDisabled(state);
    modulationWidget->setLocked(state);
    theManager()->setLock(trx, state);
}

void vtrReceiverWindow::updateGuiTimer()
{
    // Stopped first so the timer doesn't fire again, then the current mode is applied anew through
    // changedMode.
    guiUpdateTimer.stop();
    changedMode(currentModulation());
}

void vtrReceiverWindow::setDigOffset(int digl, int digu)
{
    // The panorama keeps these offsets in tenths of the unit passed in, so 1500 is stored as
    // 15000.
    panorama->vfoA.digOffsetLow = digl * 10;
    panorama->vfoA.digOffsetHigh = digu * 10;
    panorama->needsRepaint = true;
}

void vtrReceiverWindow::enterRf()
{
    // The caption gives way to the slider's value here; onUpdateControls puts the "RF:" text back.
    labelRf->setText(QString::number(sliderRf->value()) + tr("dB"));
}

void vtrReceiverWindow::enterDrive()
{
    // The label is looked up by object name, so renaming it in the form silently turns this into a
    // no-op.
    if (auto* label = findChild<QLabel*>("LabelDrive"))
        label->setText(QString::number(sliderDrive->value()) + tr("%"));
}

void vtrReceiverWindow::leaeveDrive()
{
    if (auto* label = findChild<QLabel*>("LabelDrive"))
        label->setText(tr("Drive:"));
}

void vtrReceiverWindow::enterToneDrive()
{
    if (auto* label = findChild<QLabel*>("LabelToneDrive"))
        label->setText(QString::number(sliderToneDrive->value()) + tr("%"));
}

void vtrReceiverWindow::leaeveToneDrive()
{
    if (auto* label = findChild<QLabel*>("LabelToneDrive"))
        label->setText(tr("Tune:"));
}

void vtrReceiverWindow::enterSpeed()
{
    buttonSpeed->setText(QString::number(sliderCwSpeed->value()) + tr("wpm"));
}

void vtrReceiverWindow::leaeveSpeed()
{
    buttonSpeed->setText(tr("Speed:"));
}

void vtrReceiverWindow::setToneDriver(uint, uint value)
{
    // Capped before the cast because a larger unsigned value would not fit an int: 3000000000
    // becomes 2147483647 instead of turning negative.
    sliderToneDrive->setValue(int(std::min(value, uint(INT_MAX))));
}

// ---- transmit processing, DSE, power meter, voice, full screen, EiBi ----

void vtrReceiverWindow::setCompManager(bool state)
{
    if (transmitter)
        transmitter->ui.chbCompressorEnable->setChecked(state);
}

void vtrReceiverWindow::onDisableInit()
{
    // Cleared before the transmitter check, so initialisation ends for windows without a
    // transmitter too.
    initInProgress = false;
    if (!transmitter)
        return;
    transmitter->initDone = true;
    // The microphone choice is handed over from the first transceiver's window alone.
    if (trx == 0)
        transmitter->setCurrentMic(micControl->currentMic());
}

void vtrReceiverWindow::changedDse(bool state)
{
    // When the button itself sent the signal it already shows the state. For another caller it has
    // to be brought into line without running this slot again.
    if (sender() != buttonDspDse)
        setButtonQuietly(buttonDspDse, state, SLOT(changedDse(bool)));
    Manager* m = theManager();
    if (trx < m->tranceivers())
        emit m->dseChanged(trx, state);
}

void vtrReceiverWindow::setPowerMeter(uint, uint, double value)
{
    setPowerPeak(float(value));
}

void vtrReceiverWindow::setPowerPeak(float value)
{
    if (StendAbstract* stand = theManager()->stand())
        stand->setPwr(double(value));
}

void vtrReceiverWindow::setVoicePlay(uint receiver, bool state)
{
    if (!isMine(receiver))
        return;
    Manager* m = theManager();
    emit m->voicePlay(trx, state);
    buttonVoiceRec->setDisabled(state);
    if (buttonVoicePlay->isChecked() != state) {
        // The button is changed with changedVoicePlay detached, so following a reported state
        // doesn't act as a fresh press.
        QObject::disconnect(buttonVoicePlay, SIGNAL(rightToggled(bool)), this, SLOT(changedVoicePlay(bool)));
        buttonVoicePlay->setChecked(state);
        CHECKED_CONNECT(buttonVoicePlay, SIGNAL(rightToggled(bool)), this, SLOT(changedVoicePlay(bool)));
    }
    emit m->voicePlay(trx, state);
    // voicePlayTx marks a transmission tied to playback, so MOX is released when that playback
    // stops and otherwise left alone. The flag is cleared first, so code reacting to the MOX
    // release already finds it false.
    if (voicePlayTx && !state) {
        voicePlayTx = false;
        setChecked(buttonMox, false);
    }
}

void vtrReceiverWindow::setFullScreen(bool state)
{
    setHasBorderInFullScreen(windowHandle(), state);
    if (state)
        showFullScreen();
    else
        showNormal();
}

void vtrReceiverWindow::switchEiBiFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(options->panoramaOptions->ui->chbRenderEiBi, state);
}

void vtrReceiverWindow::switchEiBi(uint tranceiver)
{
    if (isMine(tranceiver))
        options->panoramaOptions->ui->chbRenderEiBi->toggle();
}

void vtrReceiverWindow::onUpdateControls()
{
    const bool large = options->panoramaOptions->ui->chbDisplay4K->isChecked();
    scaleVfoA->setDigitPixelSize(large ? 80 : 52);
    scaleVfoB->setDigitPixelSize(large ? 51 : 34);
    scaleVfoA->setDigitsHeight(large ? 8 : 5);
    smeter->set4K(large);
    // Passing the current value back changes no setting; it makes the microphone controls run
    // their visibility update again.
    onMicVisible(micVisible);
    labelRf->setText(tr("RF:"));
}
