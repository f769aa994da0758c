// The receiver window following the manager, the instance sync and the FM settings; commands from
// panels, CAT and keys; transmit permission, meters, RIT/XIT and burst tone; per-band display state
// and shared drive.
#include "vtrReceiverWindow.h"

#include "AntSaver.h"
#include "AntSwitcher.h"
#include "BandStack.h"
#include "BandWidget.h"
#include "CheckedConnect.h"
#include "CtcssControl.h"
#include "CwSync.h"
#include "DriveControl.h"
#include "Equalizer.h"
#include "ExtMeter.h"
#include "FiltersWidgets.h"
#include "FreeTx.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "MicSync.h"
#include "MicrophoneControl.h"
#include "ModulationWidget.h"
#include "NfmSync.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "Panorama.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SMeter.h"
#include "StendAbstract.h"
#include "Scale.h"
#include "SyncControl.h"
#include "VtrDockWidget.h"
#include "Transmitter.h"
#include "VtrSlider.h"
#include "sqlControl.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrVolumeControl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>

using Korvane::RpxTrxState;

namespace {

RpxTrxState* rpxState()
{
    return RpxManager::instance()->trxState();
}

// Equal in the relative sense of qFuzzyCompare; 0 equals only 0.
bool same(double a, double b)
{
    return a == b || qFuzzyCompare(a, b);
}

void setChecked(QAbstractButton* button, bool state)
{
    if (button && button->isChecked() != state)
        button->setChecked(state);
}

// Next or previous entry of a combo box with wrap.
void stepCombo(QComboBox* box, int delta)
{
    const int count = box->count();
    if (count <= 0)
        return;
    int index = box->currentIndex() + delta;
    if (index >= count)
        index = 0;
    else if (index < 0)
        index = count - 1;
    box->setCurrentIndex(index);
}

void addToSlider(QSlider* slider, int step)
{
    if (slider)
        slider->setValue(slider->value() + step);
}

} // namespace

int vtrReceiverWindow::paramsWaitMs = 70;

int vtrReceiverWindow::truncated(double value)
{
    if (!(value > double(INT_MIN) - 1.0 && value < double(INT_MAX) + 1.0))
        return INT_MIN;
    return int(value);
}

bool vtrReceiverWindow::transmitPossible() const
{
    return (moxEnabled || FreeTx::instance()->genTx) && !trxLocked;
}

bool vtrReceiverWindow::transmitting() const
{
    return buttonMox->isChecked() || buttonTone->isChecked();
}

void vtrReceiverWindow::reportTxPermission(bool reportTune, bool reportMox)
{
    if (reportMox)
        emit moxLockChanged(trx, buttonMox->isEnabled());
    if (reportTune)
        emit tunLockChanged(trx, buttonTone->isEnabled());
    if (reportMox)
        rpxState()->setTxEnable(trx, buttonMox->isEnabled());
}

VtrSlider* vtrReceiverWindow::currentMicSlider() const
{
    const int index = micControl->currentMic();
    return index >= 0 && index < micGainSliders.size() ? micGainSliders[index] : nullptr;
}

double vtrReceiverWindow::tuningStepHz() const
{
    const int index = comboBoxStep->currentIndex();
    if (index < 0 || index >= int(Panorama::tuningSteps.size()))
        return 0.0;
    return double(Panorama::tuningSteps[std::size_t(index)]) * 0.1;
}

QPushButton* vtrReceiverWindow::burstToneButton() const
{
    return findChild<QPushButton*>("ButtonBurstToneEnable");
}

// The CTCSS level the radio accepts; the clamped value is also what the others are told.
void vtrReceiverWindow::setCtcssLevelClamped(int value)
{
    const int level = std::clamp(value, 10, 100);
    if (level != ctcssControl->level) {
        ctcssControl->level = level;
        if (ctcssControl->command)
            ctcssControl->command->ctcssLevel(level);
    }
}

// ---- following the device manager ----

void vtrReceiverWindow::setBandFromManager(uint tranceiver, uint index)
{
    if (!isMine(tranceiver) || int(index) < 0 || int(index) >= bandMode.size())
        return;
    // A radio without amateur bands has no band buttons: its one general-coverage band is the
    // window's current band, and the manager's echo of it is no new choice.
    const int shown = bandWidget->checkedId() >= 0 ? bandWidget->checkedId() : currentBand;
    if (int(index) != shown)
        changedBand(int(index), false);
}

void vtrReceiverWindow::setModeFromManager(uint tranceiver, uint index)
{
    if (!isMine(tranceiver) || index > uint(Modulation::DRM) || int(index) == currentModulation())
        return;
    changedMode(int(index));
    if (currentBand >= 0 && currentBand < bandMode.size() && currentBand < bandModeFilter.size()) {
        const int mode = bandMode[currentBand];
        if (mode >= 0 && mode < bandModeFilter[currentBand].size())
            changedFilter2(bandModeFilter[currentBand][mode], false);
    }
}

void vtrReceiverWindow::setAgcFromManager(uint tranceiver, uint index)
{
    if (!isMine(tranceiver) || int(index) == comboBoxAgc->currentIndex())
        return;
    const int count = comboBoxAgc->count();
    comboBoxAgc->setCurrentIndex(int(index) < 0 || int(index) >= count ? count - 1 : int(index));
}

void vtrReceiverWindow::setRfFromManager(uint tranceiver, double value)
{
    const int v = truncated(value);
    if (isMine(tranceiver) && v != sliderRf->value())
        sliderRf->setValue(v);
}

void vtrReceiverWindow::setDriveFromManager(uint tranceiver, double value)
{
    if (isMine(tranceiver))
        sliderDrive->setValue(qRound(sliderDrive->maximum() * value));
}

void vtrReceiverWindow::setTonFromManagerDrive(uint tranceiver, double value)
{
    if (isMine(tranceiver))
        sliderToneDrive->setValue(qRound(sliderToneDrive->maximum() * value));
}

void vtrReceiverWindow::setMicGainFromManager(uint tranceiver, double value)
{
    if (isMine(tranceiver))
        MicSync::instance()->setValue(uint(std::max(0, micControl->currentMic())), truncated(value));
}

void vtrReceiverWindow::setCwSpeedFromManager(uint tranceiver, uint value)
{
    if (isMine(tranceiver))
        sliderCwSpeed->setValue(int(std::min(value, uint(INT_MAX))));
}

void vtrReceiverWindow::setVolumeFromManager(uint tranceiver, uint channel, double value)
{
    if (!isMine(tranceiver) || channel > 1)
        return;
    const double current = volumeControl->volumeSlider(int(channel))->value();
    if (value != current)
        volumeControl->setVolumeValue(int(channel), truncated(value));
}

void vtrReceiverWindow::setBalanceFromManager(uint tranceiver, uint channel, double value)
{
    if (!isMine(tranceiver) || channel > 1)
        return;
    const int v = truncated(value);
    if (v != volumeControl->balanceSlider(int(channel))->value())
        volumeControl->setBalanceValue(int(channel), v);
}

void vtrReceiverWindow::setFilterFromManager(uint tranceiver, double low, double high)
{
    if (!isMine(tranceiver))
        return;
    if (!same(low, panorama->vfoA.filterLow * 0.1) || !same(high, panorama->vfoA.filterHigh * 0.1))
        panorama->setBandFilterAFreq(low, high, true);
}

void vtrReceiverWindow::setVfoFromManager(uint tranceiver, uint channel, double value)
{
    if (!isMine(tranceiver) || channel > 1)
        return;
    const Scale* scale = channel == 0 ? scaleVfoA : scaleVfoB;
    if (!same(value, double(scale->frequency())))
        setVfo(trx, channel, value);
}

void vtrReceiverWindow::setOscFromManager(uint tranceiver, double value)
{
    if (isMine(tranceiver) && !same(value, panorama->centerFreq()))
        panorama->setCenterFreq(value, true);
}

void vtrReceiverWindow::setRxIfFromManager(uint tranceiver, double value)
{
    if (!isMine(tranceiver))
        return;
    const double current = panorama->spect ? 0.0 : panorama->vfoA.reportedPos * 0.1;
    if (!same(value, current))
        panorama->setFilterAFreq(value, true);
}

void vtrReceiverWindow::setSplitFromManager(uint tranceiver, bool state)
{
    if (!isMine(tranceiver) || state == buttonVfoBTx->isChecked())
        return;
    (state ? buttonVfoBTx : buttonVfoATx)->setChecked(true);
    changedTxFilter(state ? 1 : 0);
}

void vtrReceiverWindow::setSubRxFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonRx2, state);
}

void vtrReceiverWindow::setBinFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonDspBin, state);
}

void vtrReceiverWindow::setNrFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonDspNr, state);
}

void vtrReceiverWindow::setAnfFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonDspAnf, state);
}

void vtrReceiverWindow::setNb1FromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonDspNb1, state);
}

void vtrReceiverWindow::setNb2FromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonDspNb2, state);
}

void vtrReceiverWindow::setRxEqFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonRxEqEnable, state);
}

void vtrReceiverWindow::setTxEqFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonTxEqEnable, state);
}

void vtrReceiverWindow::setMuteFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonMuteRx, state);
}

void vtrReceiverWindow::setApfFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonDspApf, state);
}

void vtrReceiverWindow::setDseFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonDspDse, state);
}

void vtrReceiverWindow::setSwitchApf(uint tranceiver)
{
    if (isMine(tranceiver))
        buttonDspApf->toggle();
}

void vtrReceiverWindow::setVfoStepFromManager(uint tranceiver, uint index)
{
    if (isMine(tranceiver) && int(index) >= 0 && int(index) < comboBoxStep->count())
        comboBoxStep->setCurrentIndex(int(index));
}

void vtrReceiverWindow::setRxEqLevelFromManager(uint tranceiver, uint index, double level)
{
    if (!isMine(tranceiver) || !equalizer || index >= uint(equalizer->rxLevels().size()))
        return;
    const int v = truncated(level);
    if (v != equalizer->rxLevel(int(index)))
        equalizer->setRxLevel(index, v);
}

void vtrReceiverWindow::setTrxFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver) && buttonMox->isEnabled())
        setChecked(buttonMox, state);
}

void vtrReceiverWindow::setToneFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver) && buttonTone->isEnabled())
        setChecked(buttonTone, state);
}

void vtrReceiverWindow::setSqlFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonSql, state);
}

void vtrReceiverWindow::setSqlLevelFromManager(uint tranceiver, double level)
{
    if (isMine(tranceiver) && !same(level, smeter->getSqlValue()))
        smeter->setSqlValue(level);
}

void vtrReceiverWindow::setLockManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonLockAll, state);
}

void vtrReceiverWindow::setRitFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver) && buttonRit->isEnabled())
        setChecked(buttonRit, state);
}

void vtrReceiverWindow::setXitFromManager(uint tranceiver, bool state)
{
    if (isMine(tranceiver))
        setChecked(buttonXit, state);
}

void vtrReceiverWindow::setRitOffsetFromManager(uint tranceiver, double value)
{
    if (!isMine(tranceiver))
        return;
    spinBoxRitOffset->setValue(truncated(value));
    SyncControl::instance()->setRitOffset(int(trx), spinBoxRitOffset->value());
}

void vtrReceiverWindow::setXitOffsetFromManager(uint tranceiver, double value)
{
    if (isMine(tranceiver))
        spinBoxXitOffset->setValue(truncated(value));
}

void vtrReceiverWindow::setQMemUndo(uint tranceiver)
{
    if (isMine(tranceiver))
        scaleVfoA->quickMemPrev();
}

void vtrReceiverWindow::setQMemRedo(uint tranceiver)
{
    if (isMine(tranceiver))
        scaleVfoA->quickMemNext();
}

void vtrReceiverWindow::setMicSwFromManager()
{
    // Without sliders there is no microphone to step to.
    if (trx != 0 || micGainSliders.isEmpty())
        return;
    const int next = (std::max(0, micControl->currentMic()) + 1) % micGainSliders.size();
    MicSync::instance()->setCurrentIndex(uint(next));
}

void vtrReceiverWindow::setRecIQ_SW_FromManager(uint tranceiver, bool)
{
    if (isMine(tranceiver))
        buttonIQ->toggle();
}

void vtrReceiverWindow::setSwitchBand(uint tranceiver, uint index)
{
    if (isMine(tranceiver) && int(index) >= 0 && int(index) < bandMode.size())
        bandWidget->clickBand(int(index));
}

// ---- following the instance sync ----

namespace {

// Another program's VFO is followed only inside this radio's range (which also keeps the
// conversion to whole hertz defined).
bool withinRadio(const RpxTrxState* state, double hz)
{
    return hz >= double(state->vfoMin()) && hz <= double(state->vfoMax());
}

} // namespace

void vtrReceiverWindow::syncVfoA(uint receiver, double value)
{
    if (isMine(receiver) && !transmitting() && withinRadio(rpxState(), value)
        && !same(value, double(scaleVfoA->frequency())))
        rpxState()->setVfo(receiver, 0, qlonglong(std::trunc(value)));
}

void vtrReceiverWindow::syncVfoB(uint receiver, double value)
{
    if (isMine(receiver) && !transmitting() && withinRadio(rpxState(), value)
        && !same(value, double(scaleVfoB->frequency())))
        rpxState()->setVfo(receiver, 1, qlonglong(std::trunc(value)));
}

void vtrReceiverWindow::syncMode(uint receiver, int value)
{
    if (!isMine(receiver) || !deviceFunctions || transmitting())
        return;
    if (value < 0 || value >= deviceFunctions->modulations().size())
        return;
    if (currentBand >= 0 && currentBand < bandMode.size() && value == bandMode[currentBand])
        return;
    changedMode(value);
}

void vtrReceiverWindow::syncRit(uint receiver, bool state)
{
    if (isMine(receiver) && deviceFunctions)
        setChecked(buttonRit, state);
}

void vtrReceiverWindow::syncRitOffset(uint receiver, int value)
{
    if (isMine(receiver) && deviceFunctions)
        spinBoxRitOffset->setValue(value);
}

void vtrReceiverWindow::syncFilter(uint receiver, int low, int high)
{
    if (isMine(receiver) && deviceFunctions)
        panorama->setBandFilterAFreq(low, high, true);
}

// ---- RIT and XIT values reported to the window ----

void vtrReceiverWindow::onRitValue(uint trxIndex, int value)
{
    if (isMine(trxIndex))
        spinBoxRitOffset->setValue(value);
}

void vtrReceiverWindow::onXitValue(uint trxIndex, int value)
{
    if (isMine(trxIndex))
        spinBoxXitOffset->setValue(value);
}

void vtrReceiverWindow::onRitOffsetValue(uint trxIndex, int value)
{
    panelRitOffset(trxIndex, 0, value);
}

void vtrReceiverWindow::onXitOffsetValue(uint trxIndex, int value)
{
    panelXitOffset(trxIndex, 0, value);
}

// ---- following the shared FM settings ----

void vtrReceiverWindow::onBurstToneChanged(int receiver, bool state)
{
    if (receiver == int(trx))
        setChecked(burstToneButton(), state);
}

void vtrReceiverWindow::onRptrChanged(int receiver, bool state)
{
    if (receiver == int(trx))
        setChecked(buttonRptr, state);
}

void vtrReceiverWindow::onCtcssChanged(int receiver, bool state)
{
    if (receiver == int(trx))
        setChecked(findChild<QPushButton*>("ButtonCTCSSEnable"), state);
}

void vtrReceiverWindow::onCtcssModeChanged(int receiver, NfmSync::CtcssTone mode)
{
    if (receiver != int(trx) || int(mode) == groupCtcssMode->checkedId())
        return;
    if (QAbstractButton* button = groupCtcssMode->button(int(mode)))
        button->setChecked(true);
    setCTCSS_Mode(int(mode));
}

void vtrReceiverWindow::onBurstToneFreqChanged(int receiver, int value)
{
    if (receiver == int(trx))
        burstToneFrequency->setValue(value);
}

void vtrReceiverWindow::onBurstToneTimeoutChanged(int receiver, int value)
{
    if (receiver == int(trx))
        burstToneTimeout->setValue(value);
}

void vtrReceiverWindow::onCtcssRxIdChanged(int receiver, int index)
{
    if (receiver == int(trx))
        ctcssRxTone->setCurrentIndex(index);
}

void vtrReceiverWindow::onCtcssTxIdChanged(int receiver, int index)
{
    if (receiver == int(trx))
        ctcssTxTone->setCurrentIndex(index);
}

void vtrReceiverWindow::onCtcssLevelChanged(int receiver, int value)
{
    if (receiver == int(trx))
        spinBoxCtcssLevel->setValue(value);
}

void vtrReceiverWindow::changedCtcssLevel(int value)
{
    spinBoxCtcssLevel->setValue(value);
    setCtcssLevelClamped(value);
    // Everyone hears the level the radio got.
    const int level = std::clamp(value, 10, 100);
    theManager()->setCtcssLevel(level);
    NfmSync::instance()->setCtcssLevel(int(trx), level);
}

void vtrReceiverWindow::setCTCSS_Level(int value)
{
    setCtcssLevelClamped(value);
    NfmSync::instance()->setCtcssLevel(int(trx), std::clamp(value, 10, 100));
}

// ---- CAT commands ----

void vtrReceiverWindow::setMode(uint receiver, uint, uint value)
{
    if (isMine(receiver) && value <= uint(Modulation::DRM) && int(value) != currentModulation())
        changedMode(int(value));
}

void vtrReceiverWindow::setAgcMode(uint id, uint, uint index)
{
    if (isMine(id))
        changedAgcMode(int(std::min(index, uint(INT_MAX))));
}

void vtrReceiverWindow::setAgcGain(uint receiver, uint, int value)
{
    if (isMine(receiver))
        changeRf(value);
}

void vtrReceiverWindow::setSqlLevel(uint receiver, uint, int value)
{
    if (isMine(receiver))
        changedSqlValue(value);
}

void vtrReceiverWindow::setFilter(uint id, uint, double low, double high)
{
    if (isMine(id))
        changedBandFilter(low, high);
}

void vtrReceiverWindow::setCatRitEnable(uint receiver, uint, bool state)
{
    if (isMine(receiver) && buttonRit->isEnabled())
        setChecked(buttonRit, state);
}

void vtrReceiverWindow::setCatRitReset(uint receiver, uint)
{
    if (!isMine(receiver))
        return;
    spinBoxRitOffset->setValue(0);
    SyncControl::instance()->setRitOffset(int(trx), spinBoxRitOffset->value());
}

void vtrReceiverWindow::setCatRitOffset(uint receiver, uint, int value)
{
    if (!isMine(receiver))
        return;
    spinBoxRitOffset->setValue(value);
    SyncControl::instance()->setRitOffset(int(trx), spinBoxRitOffset->value());
}

void vtrReceiverWindow::setCatXitEnable(uint receiver, uint, bool state)
{
    if (isMine(receiver))
        setChecked(buttonXit, state);
}

void vtrReceiverWindow::setNB1(uint receiver, bool state)
{
    if (isMine(receiver))
        changedNb1(state);
}

void vtrReceiverWindow::setNR(uint receiver, bool state)
{
    if (isMine(receiver))
        changedNr(state);
}

void vtrReceiverWindow::setCatSubRX(uint receiver, bool state)
{
    if (!isMine(receiver))
        return;
    setChecked(buttonRx2, state);
    changeRxB(state);
}

void vtrReceiverWindow::setCatSplit(uint receiver, bool state)
{
    if (!isMine(receiver))
        return;
    (state ? buttonVfoBTx : buttonVfoATx)->setChecked(true);
    changedTxFilter(state ? 1 : 0);
}

void vtrReceiverWindow::setEnableCTCSS(uint receiver, bool state)
{
    if (!isMine(receiver))
        return;
    setChecked(findChild<QPushButton*>("ButtonCTCSSEnable"), state);
    setEnableCTCSS(state);
}

void vtrReceiverWindow::setToneCTCSS(uint receiver, int index)
{
    // The tone boxes hold tones 0..41; a larger index would blank them.
    if (!isMine(receiver) || index < 0 || index >= std::min(42, ctcssRxTone->count()))
        return;
    ctcssRxTone->setCurrentIndex(index);
    ctcssTxTone->setCurrentIndex(index);
    setToneCTCSS(index);
    setTxToneCTCSS(index);
}

void vtrReceiverWindow::setMicValue(uint transmitter, int value)
{
    VtrSlider* slider = currentMicSlider();
    if (!isMine(transmitter) || !slider)
        return;
    slider->setValue(value);
    if (catCommand)
        catCommand->txMicValue(trx, value);
}

// ---- control-panel commands ----

void vtrReceiverWindow::panelBandUp(uint receiver)
{
    const int count = bandMode.size();
    if (!isMine(receiver) || count <= 0)
        return;
    const int band = checkedBand() + 1 >= count ? 0 : checkedBand() + 1;
    bandWidget->setBand(band);
    changedBand(band, false);
}

void vtrReceiverWindow::panelBandDown(uint receiver)
{
    const int count = bandMode.size();
    if (!isMine(receiver) || count <= 0)
        return;
    const int band = checkedBand() - 1 < 0 ? count - 1 : checkedBand() - 1;
    bandWidget->setBand(band);
    changedBand(band, false);
}

void vtrReceiverWindow::panelModeUp(uint receiver)
{
    if (isMine(receiver))
        changedMode((currentModulation() + 1) % 11);
}

void vtrReceiverWindow::panelModeDown(uint receiver)
{
    if (isMine(receiver))
        changedMode((currentModulation() + 10) % 11);
}

void vtrReceiverWindow::panelFilterUp(uint receiver)
{
    if (!isMine(receiver) || !deviceFunctions)
        return;
    const int count = deviceFunctions->maxFilterCount();
    if (count <= 0)
        return;
    const int index = int(filtersWidget->currentFilter()) + 1 >= count ? 0 : int(filtersWidget->currentFilter()) + 1;
    filtersWidget->setFilter(uint(index));
    changedFilter2(index, true);
}

void vtrReceiverWindow::panelFilterDown(uint receiver)
{
    if (!isMine(receiver) || !deviceFunctions)
        return;
    const int count = deviceFunctions->maxFilterCount();
    if (count <= 0)
        return;
    const int current = std::min(int(filtersWidget->currentFilter()), count);
    const int index = current - 1 < 0 ? count - 1 : current - 1;
    filtersWidget->setFilter(uint(index));
    changedFilter2(index, true);
}

void vtrReceiverWindow::panelAgcUp(uint receiver)
{
    if (isMine(receiver))
        stepCombo(comboBoxAgc, 1);
}

void vtrReceiverWindow::panelAgcDown(uint receiver)
{
    if (isMine(receiver))
        stepCombo(comboBoxAgc, -1);
}

void vtrReceiverWindow::panelStepUp(uint receiver)
{
    if (isMine(receiver))
        stepCombo(comboBoxStep, 1);
}

void vtrReceiverWindow::panelStepDown(uint receiver)
{
    if (isMine(receiver))
        stepCombo(comboBoxStep, -1);
}

void vtrReceiverWindow::panelMuteChange(uint receiver)
{
    if (isMine(receiver))
        buttonMuteRx->toggle();
}

void vtrReceiverWindow::panelSqlChange(uint receiver)
{
    if (isMine(receiver))
        buttonSql->toggle();
}

void vtrReceiverWindow::panelBinChange(uint receiver)
{
    if (isMine(receiver))
        buttonDspBin->toggle();
}

void vtrReceiverWindow::panelNrChange(uint receiver)
{
    if (isMine(receiver))
        buttonDspNr->toggle();
}

void vtrReceiverWindow::panelAnfChange(uint receiver)
{
    if (isMine(receiver))
        buttonDspAnf->toggle();
}

void vtrReceiverWindow::panelNb1Change(uint receiver)
{
    if (isMine(receiver))
        buttonDspNb1->toggle();
}

void vtrReceiverWindow::panelNb2Change(uint receiver)
{
    if (isMine(receiver))
        buttonDspNb2->toggle();
}

void vtrReceiverWindow::panelEnableVfoB(uint receiver, bool)
{
    if (isMine(receiver))
        buttonRx2->toggle();
}

void vtrReceiverWindow::panelMox(uint receiver, bool)
{
    if (isMine(receiver) && buttonMox->isEnabled())
        buttonMox->click();
}

void vtrReceiverWindow::panelTone(uint receiver, bool)
{
    if (isMine(receiver) && buttonTone->isEnabled())
        buttonTone->click();
}

void vtrReceiverWindow::panelRitSw(uint receiver, uint)
{
    if (!isMine(receiver) || !buttonRit->isEnabled())
        return;
    buttonRit->toggle();
    if (catCommand)
        catCommand->rxRitEnable(trx, 0, buttonRit->isChecked());
}

void vtrReceiverWindow::panelRitReset(uint receiver, uint)
{
    if (isMine(receiver))
        spinBoxRitOffset->setValue(0);
}

void vtrReceiverWindow::panelXitSw(uint receiver, uint)
{
    if (!isMine(receiver))
        return;
    buttonXit->toggle();
    if (catCommand)
        catCommand->rxXitEnable(trx, 0, buttonXit->isChecked());
}

void vtrReceiverWindow::panelXitReset(uint receiver, uint)
{
    if (isMine(receiver))
        spinBoxXitOffset->setValue(0);
}

void vtrReceiverWindow::panelSplitSw(uint receiver)
{
    if (!isMine(receiver))
        return;
    const bool toB = buttonVfoATx->isChecked();
    (toB ? buttonVfoBTx : buttonVfoATx)->setChecked(true);
    changedTxFilter(toB ? 1 : 0);
}

void vtrReceiverWindow::panelVolume(uint receiver, int step)
{
    if (!isMine(receiver))
        return;
    if (buttonRx2->isChecked() || rx2Enabled) {
        addToSlider(volumeControl->volumeSlider(0), step);
        addToSlider(volumeControl->volumeSlider(1), step);
    } else {
        emit addMainVolume(step);
    }
}

void vtrReceiverWindow::panelRfGain(uint receiver, int step)
{
    if (isMine(receiver))
        addToSlider(sliderRf, step);
}

void vtrReceiverWindow::panelDriveValue(uint receiver, int step)
{
    if (isMine(receiver))
        addToSlider(sliderDrive, step);
}

void vtrReceiverWindow::panelMicGain(uint receiver, int step)
{
    if (isMine(receiver))
        addToSlider(currentMicSlider(), step);
}

void vtrReceiverWindow::panelSqlValue(uint receiver, int step)
{
    if (!isMine(receiver))
        return;
    smeter->setSqlValue(smeter->getSqlValue() + step);
    theManager()->setSqlLevel(trx, smeter->getSqlValue());
}

void vtrReceiverWindow::panelFilterLow(uint receiver, int step)
{
    if (!isMine(receiver))
        return;
    const double low = panorama->vfoA.filterLow * 0.1;
    const double high = panorama->vfoA.filterHigh * 0.1;
    double newLow = low + step;
    if (newLow >= high)
        newLow = high - 1;
    panorama->setBandFilterAFreq(newLow, high, true);
}

void vtrReceiverWindow::panelFilterHigh(uint receiver, int step)
{
    if (!isMine(receiver))
        return;
    const double low = panorama->vfoA.filterLow * 0.1;
    const double high = panorama->vfoA.filterHigh * 0.1;
    double newHigh = high + step;
    if (low >= newHigh)
        newHigh = low + 1;
    panorama->setBandFilterAFreq(low, newHigh, true);
}

void vtrReceiverWindow::panelFilterWidth(uint receiver, int step)
{
    if (!isMine(receiver))
        return;
    double low = panorama->vfoA.filterLow * 0.1;
    double high = panorama->vfoA.filterHigh * 0.1;
    if (low + step < high)
        low -= step;
    if (high + step > low)
        high += step;
    const int mode = currentModulation();
    if (mode == 0 || mode == 1 || mode == 5 || mode == 6) {
        high = std::max(std::fabs(low), std::fabs(high));
        low = -high;
    }
    panorama->setBandFilterAFreq(low, high, true);
}

void vtrReceiverWindow::panelFilterShift(uint receiver, int step)
{
    if (!isMine(receiver))
        return;
    panorama->setBandFilterAFreq(panorama->vfoA.filterLow * 0.1 + step,
                                 panorama->vfoA.filterHigh * 0.1 + step, true);
}

void vtrReceiverWindow::panelVfo(uint receiver, uint channel, int step)
{
    if (!isMine(receiver))
        return;
    const double s = tuningStepHz();
    const double f = double((channel != 0 ? scaleVfoB : scaleVfoA)->frequency());
    qint64 v = qint64(std::trunc(step * s + f));
    const qint64 stepHz = std::max<qint64>(1, qint64(s));
    if (step > 0 && v % stepHz != 0)
        v += stepHz - v % stepHz;
    else if (step < 0)
        v -= v % stepHz;
    panorama->stopMoveFreq();
    setRxVfo(trx, channel, v, true);
}

void vtrReceiverWindow::panelCwSpeed(uint receiver, int step)
{
    if (!isMine(receiver))
        return;
    addToSlider(sliderCwSpeed, step);
    changeSpeed(sliderCwSpeed->value());
}

void vtrReceiverWindow::panelRitOffsetFromIf(uint receiver, uint channel, int step)
{
    if (!isMine(receiver))
        return;
    if (buttonRit->isChecked())
        panelRitOffset(receiver, channel, step);
    else
        panelIF(receiver, step);
}

void vtrReceiverWindow::panelXitOffsetFromIf(uint receiver, uint channel, int step)
{
    if (!isMine(receiver) || buttonLockAll->isChecked())
        return;
    if (buttonXit->isChecked())
        panelXitOffset(receiver, channel, step);
    else
        panelIF(receiver, step);
}

// ---- KT9 panel window ----

void vtrReceiverWindow::panelKt9IF(uint receiver, uint channel, int step)
{
    // Only the addressed window stops its glide and stores the zoom.
    if (!isMine(receiver) || channel != 0)
        return;
    panorama->stopMoveFreq();
    setRxVfo(receiver, 0, qlonglong(scaleVfoA->frequency()) + step, false);
    if (currentBand >= 0 && currentBand < bandZoomPos.size()) {
        panorama->restoreZoomPos();
        bandZoomPos[currentBand] = panorama->spect ? 0 : panorama->vfoA.reportedPos;
    }
}

void vtrReceiverWindow::kt9PanelDriveValue(int step)
{
    if (trx == 0)
        addToSlider(buttonTone->isChecked() ? sliderToneDrive : sliderDrive, step);
}

void vtrReceiverWindow::setStepsMicChanged(int value)
{
    addToSlider(currentMicSlider(), value);
}

void vtrReceiverWindow::setStepsCwChanged(int value)
{
    if (trx != 0)
        return;
    SDR::CwParam param = cwParam;
    param.speed = quint16(std::clamp(int(param.speed) + value, 1, 60));
    CwSync::instance()->setCwParam(param);
}

// ---- commands relayed by the manager and other windows ----

void vtrReceiverWindow::changedFreqUp(uint tranceiver)
{
    if (isMine(tranceiver))
        setVfo2(trx, 0, double(scaleVfoA->frequency()) + tuningStepHz());
}

void vtrReceiverWindow::changedFreqDown(uint tranceiver)
{
    if (isMine(tranceiver))
        setVfo2(trx, 0, double(scaleVfoA->frequency()) - tuningStepHz());
}

void vtrReceiverWindow::changedVfoaUp(uint tranceiver)
{
    changedFreqUp(tranceiver);
}

void vtrReceiverWindow::changedVfoaDown(uint tranceiver)
{
    changedFreqDown(tranceiver);
}

void vtrReceiverWindow::changedVfobUp(uint tranceiver)
{
    if (isMine(tranceiver))
        setVfo2(trx, 1, double(scaleVfoB->frequency()) + tuningStepHz());
}

void vtrReceiverWindow::changedVfobDown(uint tranceiver)
{
    if (isMine(tranceiver))
        setVfo2(trx, 1, double(scaleVfoB->frequency()) - tuningStepHz());
}

namespace {
// Steps of the x100 keys: ten steps in the narrow modes, a hundred otherwise.
int bigStepCount(int mode)
{
    return mode == int(Modulation::CW) || mode == int(Modulation::DIGL) || mode == int(Modulation::DIGU) ? 10 : 100;
}
} // namespace

void vtrReceiverWindow::changedFreqUpx100(uint tranceiver)
{
    if (isMine(tranceiver))
        setVfo2(trx, 0, double(scaleVfoA->frequency()) + tuningStepHz() * bigStepCount(currentModulation()));
}

void vtrReceiverWindow::changedFreqDownx100(uint tranceiver)
{
    if (isMine(tranceiver))
        setVfo2(trx, 0, double(scaleVfoA->frequency()) - tuningStepHz() * bigStepCount(currentModulation()));
}

void vtrReceiverWindow::changedVfobUpx100(uint tranceiver)
{
    if (isMine(tranceiver))
        setVfo2(trx, 1, double(scaleVfoB->frequency()) + tuningStepHz() * bigStepCount(currentModulation()));
}

void vtrReceiverWindow::changedVfobDownx100(uint tranceiver)
{
    if (isMine(tranceiver))
        setVfo2(trx, 1, double(scaleVfoB->frequency()) - tuningStepHz() * bigStepCount(currentModulation()));
}

void vtrReceiverWindow::changedVfoaUpx100(uint tranceiver)
{
    if (isMine(tranceiver))
        panelIF(trx, bigStepCount(currentModulation()));
}

void vtrReceiverWindow::changedVfoaDownx100(uint tranceiver)
{
    if (isMine(tranceiver))
        panelIF(trx, -bigStepCount(currentModulation()));
}

void vtrReceiverWindow::setVfoA_To_VfoB(uint tranceiver)
{
    if (isMine(tranceiver))
        setVfoA_To_VfoB();
}

void vtrReceiverWindow::setVfoA_From_VfoB(uint tranceiver)
{
    if (isMine(tranceiver))
        setVfoA_From_VfoB();
}

void vtrReceiverWindow::replaceVfo(uint tranceiver)
{
    if (isMine(tranceiver))
        replaceVfo();
}

void vtrReceiverWindow::getParams(uint receiver, double& f, quint32& m)
{
    if (!isMine(receiver))
        return;
    f = double(scaleVfoA->frequency());
    m = quint32(currentModulation());
}

void vtrReceiverWindow::setParams(uint receiver, double f, uint m)
{
    if (!isMine(receiver) || buttonLockAll->isChecked())
        return;
    rpxState()->setVfo(receiver, 0, qlonglong(std::trunc(f)));
    const quint64 call = ++paramsCall;
    QPointer<vtrReceiverWindow> self(this);
    QEventLoop loop;
    QTimer::singleShot(paramsWaitMs, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    // A close during the wait, or a newer call, ends this one.
    if (!self || call != paramsCall || m > uint(Modulation::DRM))
        return;
    modulationWidget->setModulation(Modulation(m));
}

void vtrReceiverWindow::setVfoFromBandScope(uint receiver, uint channel, double value)
{
    if (isMine(receiver) && !buttonLockAll->isChecked() && !transmitting())
        rpxState()->setVfo(receiver, channel, qlonglong(std::trunc(value)));
}

void vtrReceiverWindow::onNfAdd(uint transcever)
{
    if (!isMine(transcever))
        return;
    buttonDspNfAdd->click();
    buttonDspNfEnable->setChecked(true);
}

void vtrReceiverWindow::onNfRemove(uint transcever)
{
    if (isMine(transcever))
        panorama->removeSelectedNF();
}

void vtrReceiverWindow::onNfSwitch(uint transcever)
{
    if (isMine(transcever))
        panorama->selectNextNF();
}

void vtrReceiverWindow::onTuneNF(uint trxIndex, int step)
{
    if (isMine(trxIndex))
        panorama->onChangeNfFrequency(step);
}

void vtrReceiverWindow::onWidthNF(uint trxIndex, int step)
{
    if (isMine(trxIndex))
        panorama->onChangeNfWidth(step);
}

void vtrReceiverWindow::onSwitchApf()
{
    buttonDspApf->click();
}

void vtrReceiverWindow::showEqualize(uint tranceiver)
{
    if (isMine(tranceiver) && dockEq)
        dockEq->setVisible(!dockEq->isVisible());
}

void vtrReceiverWindow::switchCtcss(uint tranceiver)
{
    if (isMine(tranceiver) && currentModulation() == int(Modulation::NFM))
        if (auto* button = findChild<QPushButton*>("ButtonCTCSSEnable"))
            button->toggle();
}

void vtrReceiverWindow::switchRptr(uint tranceiver)
{
    if (isMine(tranceiver) && currentModulation() == int(Modulation::NFM))
        buttonRptr->toggle();
}

void vtrReceiverWindow::switchBurstTone(uint tranceiver)
{
    if (isMine(tranceiver) && currentModulation() == int(Modulation::NFM))
        if (QPushButton* button = burstToneButton())
            button->click();
}

void vtrReceiverWindow::setCurrentBand(uint tranceiver, QString name)
{
    if (!isMine(tranceiver))
        return;
    int found = -1;
    for (QAbstractButton* button : bandWidget->findChildren<QAbstractButton*>()) {
        const int id = button->group() ? button->group()->id(button) : -1;
        if (id >= 0 && button->text() == name && (found < 0 || id < found))
            found = id;
    }
    if (found >= 0)
        bandWidget->clickBand(found);
}

void vtrReceiverWindow::setCurrentMode(uint tranceiver, QString name)
{
    if (!isMine(tranceiver))
        return;
    QButtonGroup* group = modulationWidget->buttonGroup();
    for (int id = 0; id <= 10; ++id)
        if (QAbstractButton* button = group->button(id); button && button->text() == name) {
            changedMode(id);
            return;
        }
}

// ---- transmit permission ----

void vtrReceiverWindow::setMoxEnable(uint tranceiver, bool state)
{
    if (!isMine(tranceiver))
        return;
    moxEnabled = state;
    const bool possible = transmitPossible();
    const bool tune = buttonTone->isChecked();
    buttonTone->setEnabled(possible && !buttonMox->isChecked());
    buttonMox->setEnabled(possible && !tune);
    if (QPushButton* bt = burstToneButton())
        bt->setEnabled(possible);
    reportTxPermission(true, true);
}

void vtrReceiverWindow::setTrxLock(uint tranceiver, bool state)
{
    if (!isMine(tranceiver))
        return;
    trxLocked = state;
    const bool possible = transmitPossible();
    buttonTone->setEnabled(possible);
    buttonMox->setEnabled(possible);
    if (QPushButton* bt = burstToneButton())
        bt->setEnabled(possible);
    reportTxPermission(true, true);
}

void vtrReceiverWindow::setDisableTone(bool state)
{
    buttonTone->setEnabled(!state && transmitPossible());
    reportTxPermission(true, false);
}

void vtrReceiverWindow::setDisableMox(bool state)
{
    const bool enabled = !state && transmitPossible();
    buttonMox->setEnabled(enabled);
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
    smeter->setSwr(std::clamp(double(value), 1.0, 11.0));
    if (extMeter)
        extMeter->setSwr(double(value));
}

void vtrReceiverWindow::setMicMeter(uint, uint, double value)
{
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
    setButtonQuietly(buttonIQ, state, SLOT(setIQWrite(bool)));
    emit theManager()->recIQ(trx, state);
}

void vtrReceiverWindow::changedVoiceRec(bool state)
{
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
    command->rxRit(trx, 0, state ? spinBoxRitOffset->value() : 0);
    if (catCommand)
        catCommand->rxRitEnable(trx, 0, state);
    theManager()->setRit(trx, state);
    SyncControl::instance()->setRitEnable(int(trx), state);
}

void vtrReceiverWindow::setRitReset()
{
    if (spinBoxRitOffset->value() != 0) {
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
    command->rxXit(trx, 0, state ? spinBoxXitOffset->value() : 0);
    if (catCommand)
        catCommand->rxXitEnable(trx, 0, state);
    theManager()->setXit(trx, state);
}

void vtrReceiverWindow::setXitReset()
{
    if (spinBoxXitOffset->value() != 0) {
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
    if (!burstToneTimer) {
        burstToneTimer = new QTimer(this);
        burstToneTimer->setSingleShot(true);
        connect(burstToneTimer, &QTimer::timeout, this, &vtrReceiverWindow::timeoutBurstTone);
    }
    if (state) {
        // One timer: a tone started again runs its full time.
        burstToneTimer->start(burstToneTimeout->value());
        command->burstToneParam(trx, burstToneFrequency->value(), burstToneDeviation->value());
        command->burstToneEnable(trx, true);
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
    if (!bt || !bt->isChecked())
        return;
    bt->setChecked(false);
    command->burstToneEnable(trx, false);
    if (!burstToneRemainTx->isChecked())
        setChecked(buttonMox, false);
}

void vtrReceiverWindow::onBurstToneTimeout(int)
{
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
    guiUpdateTimer.stop();
    changedMode(currentModulation());
}

void vtrReceiverWindow::setDigOffset(int digl, int digu)
{
    panorama->vfoA.digOffsetLow = digl * 10;
    panorama->vfoA.digOffsetHigh = digu * 10;
    panorama->needsRepaint = true;
}

void vtrReceiverWindow::enterRf()
{
    labelRf->setText(QString::number(sliderRf->value()) + tr("dB"));
}

void vtrReceiverWindow::enterDrive()
{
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
    sliderToneDrive->setValue(int(std::min(value, uint(INT_MAX))));
}

// ---- per-band panorama state ----

void vtrReceiverWindow::changedPanoffset(float value)
{
    if (transmitting())
        txPanOffset = value;
    else if (currentBand >= 0 && currentBand < amateurBandList.size() && currentBand < bandPanOffset.size())
        bandPanOffset[currentBand] = value;
}

void vtrReceiverWindow::changedPanScale(float value)
{
    if (transmitting())
        txPanScale = value;
    else if (currentBand >= 0 && currentBand < amateurBandList.size() && currentBand < bandPanScale.size())
        bandPanScale[currentBand] = value;
}

void vtrReceiverWindow::changedPanZoomPos(qlonglong value)
{
    if (currentBand >= 0 && currentBand < amateurBandList.size() && currentBand < bandZoomPos.size())
        bandZoomPos[currentBand] = value;
}

void vtrReceiverWindow::changedPanZoomScale(float value)
{
    if (currentBand >= 0 && currentBand < amateurBandList.size() && currentBand < bandZoomScale.size())
        bandZoomScale[currentBand] = value;
}

void vtrReceiverWindow::onSaveZoomForeEachBand(bool state)
{
    saveZoomForEachBand = state;
}

void vtrReceiverWindow::setFrZone(double freq)
{
    if (!transmitting())
        emit changedQsy(trx, freq);
    if (trx != 0 || !deviceFunctions || !deviceFunctions->hasBandScope())
        return;
    // A band-scope width below 1 Hz has no zones.
    const int width = truncated(deviceFunctions->bandScopeBandwidth());
    const int f = truncated(freq);
    if (width <= 0 || f == INT_MIN)
        return;
    bandScopeZone = f / width;
    emit changedZone(bandScopeZone);
}

// ---- band stack and memory ----

void vtrReceiverWindow::setBandStackId(int index)
{
    labelStackIcon->setText(QString::number(index));
}

void vtrReceiverWindow::saveToMem()
{
    emit addToMem(trx);
}

void vtrReceiverWindow::saveToMem(uint transceiver)
{
    if (isMine(transceiver))
        emit addToMem(trx);
}

// The band in use, not the one read: a tune made since the read is kept.
void vtrReceiverWindow::updateReadedSettingsRPTR()
{
    rptrState = rptrStateRead;
    changedBand(currentBand, false);
}

void vtrReceiverWindow::changedPreampMode()
{
    if (trx != 0 || !deviceFunctions)
        return;
    const int band = bandWidget->checkedId();
    if (deviceFunctions->preampPerBand() && !deviceFunctions->preampCommon() && band >= 0 && band < bandPreamp.size())
        emit preampChanged(bandPreamp[band]);
    else
        emit preampChanged(preamp);
}

// ---- drive sharing ----

void vtrReceiverWindow::setSyncDrives(bool state)
{
    syncDrives = state;
}

// Another window's drive: kept in the table while the drives are not shared; the sliders follow
// only shared drives, so that a window never drives another transceiver's radio value.
void vtrReceiverWindow::setDrive(QObject* object, uint band, uint mode, double value)
{
    if (object == this)
        return;
    if (!driveSync()) {
        if (band < uint(bandModeDrive.size()) && mode < uint(bandModeDrive[int(band)].size()))
            bandModeDrive[int(band)][int(mode)] = float(value);
        return;
    }
    sliderDrive->setValue(truncated(value));
}

void vtrReceiverWindow::setTone(QObject* object, uint band, double value)
{
    if (object == this)
        return;
    if (!driveSync()) {
        if (band < uint(bandToneDrive.size()))
            bandToneDrive[int(band)] = float(value);
        return;
    }
    sliderToneDrive->setValue(truncated(value));
}

void vtrReceiverWindow::changedSyncDrive(bool state)
{
    if (!state || trx != 0)
        return;
    emit DriveControl::instance()->driveChanged(this, 0, 0, sliderDrive->value());
    emit DriveControl::instance()->toneChanged(this, 0, sliderToneDrive->value());
}

// ---- antennas ----

void vtrReceiverWindow::onAntRxString(QString str1, QString)
{
    lbRxAntInd->setText(str1);
    onAntSwUpdate();
}

void vtrReceiverWindow::onAntTxString(QString str1, QString)
{
    lbTxAntInd->setText(str1);
    onAntSwUpdate();
}

void vtrReceiverWindow::onAntRxOnly(bool enable)
{
    cbRxAntHf->setDisabled(enable);
}

void vtrReceiverWindow::onAntHfTx(uint trxIndex, uint index)
{
    if (isMine(trxIndex) && int(index) >= 0 && int(index) < cbTxAntHf->count())
        cbTxAntHf->setCurrentIndex(int(index));
}

void vtrReceiverWindow::onRxAntHfChanged(int index)
{
    if (index >= 0 && index < cbRxAntHf->count())
        cbRxAntHf->setCurrentIndex(index);
}

void vtrReceiverWindow::onRxVhfChanged(int index)
{
    if (index >= 0 && index < cbRxAntVhf->count())
        cbRxAntVhf->setCurrentIndex(index);
}

void vtrReceiverWindow::onTxVhfChanged(int index)
{
    if (index >= 0 && index < cbTxAntVhf->count())
        cbTxAntVhf->setCurrentIndex(index);
}

void vtrReceiverWindow::setTxAntBand(int index)
{
    if (index < 0 || index == txAntennaBand)
        return;
    txAntennaBand = index;
    onAntSwUpdate();
}

void vtrReceiverWindow::onAntHfRx(int index)
{
    AntSwitcher* switcher = AntSwitcher::instance();
    if (switcher->rxHfCombo && index >= 0 && index < switcher->rxHfCombo->count())
        switcher->rxHfCombo->setCurrentIndex(index);
    if (index >= 0)
        AntSaver::instance()->setRxAnt(uint(checkedBand()), uint(index));
}

// The switcher's RX ANT key returns: the band's own receive antenna when antennas are kept per band.
void vtrReceiverWindow::onRestoreHfAnt(int index)
{
    if (!rpxState()->rxEnable(trx))
        return;
    const int band = checkedBand();
    AntSaver* saver = AntSaver::instance();
    saver->setBand(uint(band), false);
    AntSwitcher* switcher = AntSwitcher::instance();
    QComboBox* rxHf = switcher->rxHfCombo;
    if (!rxHf)
        return;
    if (!switcher->savePerBandBox || !switcher->savePerBandBox->isChecked()) {
        if (index >= 0 && index < rxHf->count())
            rxHf->setCurrentIndex(index);
    } else if (panorama->centerFreq() <= 60000000.0) {
        const auto stored = saver->rxAntennas().find(uint(band));
        if (stored != saver->rxAntennas().end() && stored->second >= 0 && stored->second < rxHf->count())
            rxHf->setCurrentIndex(stored->second);
    }
    if (rxHf->currentIndex() >= 0)
        theManager()->setRxAntSw(uint(rxHf->currentIndex()));
}

void vtrReceiverWindow::onAntVhfRx(int index)
{
    AntSwitcher* switcher = AntSwitcher::instance();
    if (switcher->rxVhfCombo && index >= 0 && index < switcher->rxVhfCombo->count())
        switcher->rxVhfCombo->setCurrentIndex(index);
    if (index >= 0 && switcher->savePerBandBox && switcher->savePerBandBox->isChecked())
        AntSaver::instance()->setRxAnt(uint(checkedBand()), uint(index));
}

void vtrReceiverWindow::onSavePerBand(bool state)
{
    if (!state)
        return;
    AntSaver* saver = AntSaver::instance();
    if (trx == 0) {
        saver->setVhf(scaleVfoA->frequency() > 60000000);
        saver->setBand(uint(checkedBand()), false);
    }
    if (scaleVfoA->frequency() <= 60000000)
        saver->setTxAnt(uint(checkedBand()), cbTxAntHf->currentIndex());
}

// ---- transmit processing, DSE, power meter, voice, full screen, EiBi ----

void vtrReceiverWindow::setCompManager(bool state)
{
    if (transmitter)
        transmitter->ui.chbCompressorEnable->setChecked(state);
}

void vtrReceiverWindow::onDisableInit()
{
    initInProgress = false;
    if (!transmitter)
        return;
    transmitter->initDone = true;
    if (trx == 0)
        transmitter->setCurrentMic(micControl->currentMic());
}

void vtrReceiverWindow::changedDse(bool state)
{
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
        QObject::disconnect(buttonVoicePlay, SIGNAL(rightToggled(bool)), this, SLOT(changedVoicePlay(bool)));
        buttonVoicePlay->setChecked(state);
        CHECKED_CONNECT(buttonVoicePlay, SIGNAL(rightToggled(bool)), this, SLOT(changedVoicePlay(bool)));
    }
    emit m->voicePlay(trx, state);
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
    onMicVisible(micVisible);
    labelRf->setText(tr("RF:"));
}

// ---- voice keyer from panels ----

namespace {

// The main window's power button is on, or the manager holds none.
bool powerOn(Manager* manager)
{
    QAbstractButton* power = manager ? manager->powerButton.data() : nullptr;
    return !power || power->isChecked();
}

} // namespace

void vtrReceiverWindow::panelVoicePlay(uint receiver)
{
    if (!isMine(receiver) || !powerOn(theManager()) || buttonVoiceRec->isChecked())
        return;
    buttonVoicePlay->toggle();
    changedVoicePlay(buttonVoicePlay->isChecked());
}

void vtrReceiverWindow::panelMoxVoicePlay(uint receiver)
{
    if (!isMine(receiver) || !powerOn(theManager()) || buttonVoiceRec->isChecked() || !buttonMox->isEnabled())
        return;
    buttonVoicePlay->toggle();
    changedTxVoicePlay(buttonVoicePlay->isChecked());
}

void vtrReceiverWindow::panelVoiceRecord(uint receiver)
{
    if (!isMine(receiver) || !powerOn(theManager()) || buttonVoicePlay->isChecked())
        return;
    buttonVoiceRec->toggle();
}

// ---- panorama zoom, knob, fixed centre and stereo ----

void vtrReceiverWindow::setZoomFromPanel(float zoom)
{
    if (currentBand >= 0 && currentBand < amateurBandList.size() && currentBand < bandZoomScale.size()) {
        bandZoomScale[currentBand] = zoom;
        panorama->setZoomScale(bandZoomScale[currentBand]);
    } else {
        panorama->setZoomScale(zoom);
    }
    panorama->forceZoomScaleGlide();
}

void vtrReceiverWindow::panelZoomUp(uint receiver)
{
    if (isMine(receiver))
        setZoomFromPanel(std::min(panorama->zoomScaleValue() * 1.5f, 32.0f));
}

void vtrReceiverWindow::panelZoomDown(uint receiver)
{
    if (isMine(receiver))
        setZoomFromPanel(std::max(panorama->zoomScaleValue() / 1.5f, 1.0f));
}

void vtrReceiverWindow::panelKt9Vfo(uint receiver, uint channel, int step)
{
    if (isMine(receiver) && channel == 1 && buttonDspNfEnable->isChecked() && panorama->selectedNotchIndex() >= 0) {
        panorama->stopMoveFreq();
        panorama->onTuneNf(step);
        return;
    }
    panorama->stopMoveFreq();
    const qint64 from = channel != 0 ? scaleVfoB->frequency() : scaleVfoA->frequency();
    setRxVfo(receiver, channel, qlonglong(from + step), true);
}

void vtrReceiverWindow::setFixedDdsFreq(bool enable, double freqDds)
{
    buttonLockAll->setEnabled(!enable);
    panorama->setCenterFreq(freqDds, false);
    panorama->setLockDDS(enable);
    buttonVfoAToVfoB->setEnabled(!enable);
    buttonVfoAFromVfoB->setEnabled(!enable);
    buttonVfoAReplaceVfoB->setEnabled(!enable);
    if (!panorama->dragging())
        panorama->placeZoomPos(0);
    panorama->placeZoomScale(1.0f);
    panorama->updateFreqGrid();
    panorama->needsRepaint = true;
}

void vtrReceiverWindow::setWfmStereo(uint receiver, bool state)
{
    if (!isMine(receiver) || panorama->wfmStereoShown() == state)
        return;
    panorama->setWfmStereoShown(state);
    panorama->needsRepaint = true;
}

void vtrReceiverWindow::onWfmStereo(uint receiver, bool state)
{
    setWfmStereo(receiver, state);
}

void vtrReceiverWindow::restartPanorama()
{
    panorama->restart();
}

void vtrReceiverWindow::updateBandStack()
{
    const int band = bandWidget->checkedId();
    if (band != bandStack->currentBand())
        return;
    BandStackItem* item = bandStack->item(band);
    if (!item || item->current() < 0 || item->current() >= item->entries().size())
        return;
    BandStackParam param;
    param.centerFreq = -double(panorama->ddsPos) * 0.1;
    param.filterFreq = panorama->spect ? 0.0 : double(panorama->vfoA.reportedPos) * 0.1;
    param.modulation = currentModulation();
    param.zoomPos = double(panorama->zoomPos) / 10.0;
    param.zoomScale = panorama->zoomScaleValue();
    BandStackParam& entry = item->entries()[item->current()];
    if (entry != param)
        entry = param;
}

// ---- quick profiles ----

void vtrReceiverWindow::proffileChanged(QString value)
{
    const bool known = std::any_of(userProfiles.cbegin(), userProfiles.cend(),
                                   [&](const QuickProfile& p) { return p.name == value; });
    if (known)
        changeProfile(value);
    else
        addPofile(value);
}

void vtrReceiverWindow::addPofile(QString name)
{
    QuickProfile p;
    p.name = name;
    p.centerFreq = -double(panorama->ddsPos) * 0.1;
    p.vfoAOffset = panorama->spect ? 0.0 : double(panorama->vfoA.reportedPos) * 0.1;
    p.vfoBFreq = double(panorama->vfoB.reportedPos) * 0.1;
    p.modulation = currentModulation();
    p.filterIndex = int(filtersWidget->currentFilter());
    p.agcIndex = comboBoxAgc->currentIndex();
    p.stepIndex = comboBoxStep->currentIndex();
    p.levelOffset = panorama->levelOffsetValue();
    p.levelRange = panorama->levelRangeValue();
    p.dividerPos = float(panorama->dividerPos());
    p.zoomPos = panorama->sampleRate != 0 ? float(double(panorama->zoomPos) / double(panorama->sampleRate)) : 0.0f;
    p.zoomScale = panorama->zoomScaleValue();
    p.bin = buttonDspBin->isChecked();
    p.nr = buttonDspNr->isChecked();
    p.nb1 = buttonDspNb1->isChecked();
    p.nb2 = buttonDspNb2->isChecked();
    p.anf = buttonDspAnf->isChecked();
    p.apf = buttonDspApf->isChecked();
    p.subRx = buttonRx2->isChecked();
    p.txVfo = groupVfoTx->checkedId();
    userProfiles.append(p);
}

void vtrReceiverWindow::changeProfile(QString name)
{
    const auto found = std::find_if(userProfiles.cbegin(), userProfiles.cend(),
                                    [&](const QuickProfile& p) { return p.name == name; });
    if (found == userProfiles.cend())
        return;
    const QuickProfile p = *found; // the slots below may append to the list

    panorama->setCenterFreq(p.centerFreq, false);
    panorama->setFilterAFreq(p.vfoAOffset, false);
    panorama->setVfoB(p.vfoBFreq);
    changedMode(p.modulation);
    comboBoxAgc->setCurrentIndex(p.agcIndex);
    filtersWidget->setFilter(uint(std::max(p.filterIndex, 0)));
    changedFilter2(p.filterIndex, true);
    comboBoxStep->setCurrentIndex(p.stepIndex);

    panorama->placeLevelOffset(p.levelOffset);
    panorama->updateLevelGrid();
    panorama->placeLevelRange(p.levelRange);
    panorama->updateLevelGrid();
    const int divider = truncated(p.dividerPos);
    panorama->placeDivider(divider, std::min<qint64>(panorama->heightPixels(), divider));
    panorama->updateLevelGrid();
    if (!panorama->dragging()) {
        const qint64 rate = panorama->sampleRate;
        const qint64 half = rate / 2;
        const qint64 pos = std::clamp<qint64>(qint64(double(p.zoomPos) * double(rate)), -half, half);
        panorama->placeZoomPos(pos);
    }
    panorama->placeZoomScale(p.zoomScale);
    panorama->updateFreqGrid();
    panorama->needsRepaint = true;

    setChecked(buttonDspBin, p.bin);
    setChecked(buttonDspNr, p.nr);
    setChecked(buttonDspNb1, p.nb1);
    setChecked(buttonDspNb2, p.nb2);
    setChecked(buttonDspAnf, p.anf);
    setChecked(buttonDspApf, p.apf);
    setChecked(buttonRx2, p.subRx);
    if (QAbstractButton* tx = groupVfoTx->button(p.txVfo))
        tx->setChecked(true);
    changedTxFilter(p.txVfo);
}
