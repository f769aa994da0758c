// The receiver window's commands from the CAT programs, the control panels and the KT9 panel
// window, those the manager and other windows relay, and the panels' voice keyer keys.
#include "vtrReceiverWindow.h"

#include "BandWidget.h"
#include "CwSync.h"
#include "FiltersWidgets.h"
#include "Manager.h"
#include "ModulationWidget.h"
#include "Panorama.h"
#include "SMeter.h"
#include "Scale.h"
#include "SyncControl.h"
#include "Transmitter.h"
#include "VtrDockWidget.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrReceiverWindowHelpers.h"
#include "vtrVolumeControl.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

using ReceiverWindowHelpers::rpxState;
using ReceiverWindowHelpers::setChecked;

namespace {

// Next or previous entry of a combo box with wrap.
void stepCombo(QComboBox* box, int delta)
{
    const int count = box->count();
    if (count <= 0)
        return;
    // With five entries, 4 + 1 wraps to 0 and 0 - 1 to 4. Nothing selected is -1, so a step up
    // gives the first entry and a step down the last.
    int index = box->currentIndex() + delta;
    if (index >= count)
        index = 0;
    else if (index < 0)
        index = count - 1;
    box->setCurrentIndex(index);
}

// The null test matters for currentMicSlider(), which can return none. QSlider holds the sum to
// its range, so 95 + 10 on a slider ending at 100 gives 100.
void addToSlider(QSlider* slider, int step)
{
    if (slider)
        slider->setValue(slider->value() + step);
}

} // namespace

// ---- CAT commands ----

void vtrReceiverWindow::setMode(uint receiver, uint, uint value)
{
    // A program that repeats the mode in use changes nothing; otherwise changedMode would load the
    // mode's stored gain, filter and squelch over the operator's present ones.
    if (isMine(receiver) && value <= uint(Modulation::DRM) && int(value) != currentModulation())
        changedMode(int(value));
}

void vtrReceiverWindow::setAgcMode(uint id, uint, uint index)
{
    // Without the cap an index above INT_MAX would turn negative in the cast; 4294967295 is passed
    // on as 2147483647.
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
    // The setting is ignored while the RIT button is disabled, as it is for the panel key.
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
    // The value is read back from the box, which holds it to its range: in a box that ends at
    // 1000, a request for 5000 passes on 1000.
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
    // Called in any case, even if the button already had this state.
    changeRxB(state);
}

// Split here means that VFO B transmits. The button shows the choice, and changedTxFilter gets 1
// for B or 0 for A.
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
    // Receive and transmit tone are set to the same index: first both boxes, then the overloads
    // without a receiver number, which apply it.
    ctcssRxTone->setCurrentIndex(index);
    ctcssTxTone->setCurrentIndex(index);
    setToneCTCSS(index);
    setTxToneCTCSS(index);
}

void vtrReceiverWindow::setMicValue(uint transmitter, int value)
{
    VtrSlider* slider = currentMicSlider();
    // Which microphone slider is current can vary and there may be none; then neither the slider
    // nor the CAT side gets the value.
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
    // Steps through all entries of bandMode, the last, non-amateur one included: with 12, band 11
    // goes to 0. With none checked (-1) it starts at 0.
    const int band = checkedBand() + 1 >= count ? 0 : checkedBand() + 1;
    bandWidget->setBand(band);
    changedBand(band, false);
}

void vtrReceiverWindow::panelBandDown(uint receiver)
{
    const int count = bandMode.size();
    if (!isMine(receiver) || count <= 0)
        return;
    // With 12 entries, band 0 goes to 11; with none checked it also lands on the last.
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
    // After the last filter the first follows: with a count of 5, index 4 goes to 0. The widget
    // only shows the choice; changedFilter2 is called to act on it.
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
    // An index past the device's count is first pulled back to it, so with a count of 5, filter 9
    // steps to 4 and not to 8. Filter 0 wraps to 4.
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

// toggle() emits toggled but not clicked, so a slot connected to clicked would miss this key; the
// same goes for the other keys below that use it.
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

// The state sent along is ignored: the key flips whatever the button shows.
void vtrReceiverWindow::panelEnableVfoB(uint receiver, bool)
{
    if (isMine(receiver))
        buttonRx2->toggle();
}

// click() acts as a full press, clicked signal included, and the sent state is ignored as in
// panelEnableVfoB.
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
    // toggle() would flip a disabled button as well, so the enabled state has to be tested here.
    if (!isMine(receiver) || !buttonRit->isEnabled())
        return;
    buttonRit->toggle();
    // Sent after the toggle, so the CAT side gets the new state.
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
    // The VFO now transmitting is read before either button changes, and the other one is then
    // chosen.
    const bool toB = buttonVfoATx->isChecked();
    (toB ? buttonVfoBTx : buttonVfoATx)->setChecked(true);
    changedTxFilter(toB ? 1 : 0);
}

void vtrReceiverWindow::panelVolume(uint receiver, int step)
{
    if (!isMine(receiver))
        return;
    // With the second receiver on, its volume and the main one move by the same step; otherwise
    // the step goes out as a signal and no slider is touched here.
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
    // The level is read back from the meter, so the manager gets the value the meter really took.
    theManager()->setSqlLevel(trx, smeter->getSqlValue());
}

// Filter edges are kept in tenths of a hertz, so 3000 is 300 Hz. The low edge stays at least 1 Hz
// under the high one: 300 + 2500 would pass a high edge of 2700 and becomes 2699.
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

// Mirrors panelFilterLow: from 300 to 350 Hz, a step of -100 would put the high edge at 250, so it
// becomes 301.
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

// A positive step moves both edges outwards, so the width grows by twice the step: 300 to 2700
// with step 50 becomes 250 to 2750.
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
    // In these modes the passband is kept symmetrical about zero, using the edge farther out:
    // -2950 to 3050 becomes -3050 to 3050.
    if (mode == 0 || mode == 1 || mode == 5 || mode == 6) {
        high = std::max(std::fabs(low), std::fabs(high));
        low = -high;
    }
    panorama->setBandFilterAFreq(low, high, true);
}

// Both edges move by the same step, so the width stays the same.
void vtrReceiverWindow::panelFilterShift(uint receiver, int step)
{
    if (!isMine(receiver))
        return;
    panorama->setBandFilterAFreq(panorama->vfoA.filterLow * 0.1 + step,
                                 panorama->vfoA.filterHigh * 0.1 + step, true);
}

// Here step counts tuning steps, not hertz, and the result lands on a multiple of the tuning step.
void vtrReceiverWindow::panelVfo(uint receiver, uint channel, int step)
{
    if (!isMine(receiver))
        return;
    const double s = tuningStepHz();
    const double f = double((channel != 0 ? scaleVfoB : scaleVfoA)->frequency());
    qint64 v = qint64(std::trunc(step * s + f));
    // Tuning steps below 1 Hz would become 0 and break the remainder below, so 1 is the least.
    const qint64 stepHz = std::max<qint64>(1, qint64(s));
    // Rounds in the direction of the turn. With a 100 Hz step, 14100030 plus one step is 14100130,
    // raised to 14100200; minus one step is 14099930, lowered to 14099900.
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
    // Takes the slider's value after the step, so the speed is already held to the slider's range.
    changeSpeed(sliderCwSpeed->value());
}

// One knob with two uses: with RIT on it changes the offset, with RIT off it tunes through
// panelIF.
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
        // The band's stored zoom position then becomes VFO A's position, or 0 in spect mode where
        // the offset isn't used.
        panorama->restoreZoomPos();
        bandZoomPos[currentBand] = panorama->spect ? 0 : panorama->vfoA.reportedPos;
    }
}

// The knob turns the drive that is in use: the tone drive while the tone button is on, the normal
// one otherwise.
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
    // Summed as int, so that a step below zero is caught before the cast to the unsigned type: 3 -
    // 10 gives 1 and 58 + 5 gives 60. The changed copy goes to CwSync; cwParam isn't written here.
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

// With a 10 Hz tuning step this key moves VFO A by 100 Hz in CW and the digital modes, and by 1000
// Hz in the others.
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

// Unlike the frequency keys, this hands panelIF the bare count of 10 or 100, without multiplying
// by the tuning step.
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

// A window that isn't addressed leaves both references alone, so several windows can be asked with
// the same pair and one answer stands.
void vtrReceiverWindow::getParams(uint receiver, double& f, quint32& m)
{
    if (!isMine(receiver))
        return;
    f = double(scaleVfoA->frequency());
    m = quint32(currentModulation());
}

// The frequency goes out first and the mode only after a wait of paramsWaitMs. The wait runs a
// local event loop, so other events, among them a further setParams or the end of this window, can
// happen in the middle.
void vtrReceiverWindow::setParams(uint receiver, double f, uint m)
{
    if (!isMine(receiver) || buttonLockAll->isChecked())
        return;
    rpxState()->setVfo(receiver, 0, qlonglong(std::trunc(f)));
    // The number taken here tells this call whether a later one has begun during its wait.
    const quint64 call = ++paramsCall;
    // After the loop the window may be gone, so self has to be tested before any member,
    // paramsCall included, is read.
    QPointer<vtrReceiverWindow> self(this);
    QEventLoop loop;
    QTimer::singleShot(paramsWaitMs, &loop, &QEventLoop::quit);
    // The end of the window also ends the wait, so the loop doesn't run on until the timer.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    // A close during the wait, or a newer call, ends this one.
    if (!self || call != paramsCall || m > uint(Modulation::DRM))
        return;
    modulationWidget->setModulation(Modulation(m));
}

void vtrReceiverWindow::setVfoFromBandScope(uint receiver, uint channel, double value)
{
    // A click in the band scope must not retune a locked or transmitting receiver.
    if (isMine(receiver) && !buttonLockAll->isChecked() && !transmitting())
        rpxState()->setVfo(receiver, channel, qlonglong(std::trunc(value)));
}

void vtrReceiverWindow::onNfAdd(uint transcever)
{
    if (!isMine(transcever))
        return;
    buttonDspNfAdd->click();
    // A notch added from the panel would have no effect with notches off, so they are switched on
    // with it.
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

// CTCSS, repeater and burst tone belong to NFM, so these three keys do nothing in other modes.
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
        // Captions can repeat and findChildren doesn't sort by id, so the lowest id wins: of ids 9
        // and 4 with the same text, 4 is taken. A button outside a group has -1 and is passed
        // over.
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
    // Ids 0 to 10 are the eleven modes. The name must equal the button's caption exactly, and an
    // unknown name changes nothing.
    for (int id = 0; id <= 10; ++id)
        if (QAbstractButton* button = group->button(id); button && button->text() == name) {
            changedMode(id);
            return;
        }
}

// ---- voice keyer from panels ----

namespace {

// The main window's power button is on, or the manager holds none.
bool powerOn(Manager* manager)
{
    // A null manager also counts as power on.
    QAbstractButton* power = manager ? manager->powerButton.data() : nullptr;
    return !power || power->isChecked();
}

} // namespace

void vtrReceiverWindow::panelVoicePlay(uint receiver)
{
    // Playing and recording exclude each other: this refuses while recording, and panelVoiceRecord
    // refuses while playing.
    if (!isMine(receiver) || !powerOn(theManager()) || buttonVoiceRec->isChecked())
        return;
    buttonVoicePlay->toggle();
    // Called after the toggle so that it gets the new state; a second press therefore stops the
    // playback.
    changedVoicePlay(buttonVoicePlay->isChecked());
}

void vtrReceiverWindow::panelMoxVoicePlay(uint receiver)
{
    // This key plays on the air, so MOX must be available as well.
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
