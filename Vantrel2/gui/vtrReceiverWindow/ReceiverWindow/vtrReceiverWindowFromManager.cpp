// The receiver window following the device manager: the setters that take what the manager
// reports for this window's transceiver into the window's controls.
#include "vtrReceiverWindow.h"

#include "BandWidget.h"
#include "Equalizer.h"
#include "Manager.h"
#include "MicSync.h"
#include "MicrophoneControl.h"
#include "Panorama.h"
#include "SMeter.h"
#include "Scale.h"
#include "SyncControl.h"
#include "VtrSlider.h"
#include "vtrReceiverWindowHelpers.h"
#include "vtrVolumeControl.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <climits>

using ReceiverWindowHelpers::same;
using ReceiverWindowHelpers::setChecked;

// ---- following the device manager ----

void vtrReceiverWindow::setBandFromManager(uint tranceiver, uint index)
{
    // The index arrives unsigned, so a value such as 0xFFFFFFFF becomes -1 after the cast and is
    // caught by the test for less than zero. The upper test keeps it inside bandMode.
    if (!isMine(tranceiver) || int(index) < 0 || int(index) >= bandMode.size())
        return;
    // A radio without amateur bands has no band buttons: its one general-coverage band is the
    // window's current band, and the manager's echo of it is no new choice.
    const int shown = bandWidget->checkedId() >= 0 ? bandWidget->checkedId() : currentBand;
    // A repeat of the band already shown ends here, so changedBand runs only for a real change.
    if (int(index) != shown)
        changedBand(int(index), false);
}

// Switches the mode and then applies the filter remembered for the current band in that mode. The
// mode for the lookup is read back from bandMode after changedMode has run, so the filter follows
// what the band's entry holds at that point rather than the reported index.
void vtrReceiverWindow::setModeFromManager(uint tranceiver, uint index)
{
    // DRM is the highest index let through. The comparison is unsigned, so a negative number
    // passed as uint also fails it.
    if (!isMine(tranceiver) || index > uint(Modulation::DRM) || int(index) == currentModulation())
        return;
    changedMode(int(index));
    // currentBand can be negative or lie past either list. Both sizes are tested because bandMode
    // and bandModeFilter are indexed separately, and the stored mode is tested again before it
    // picks a filter.
    if (currentBand >= 0 && currentBand < bandMode.size() && currentBand < bandModeFilter.size()) {
        const int mode = bandMode[currentBand];
        if (mode >= 0 && mode < bandModeFilter[currentBand].size())
            changedFilter2(bandModeFilter[currentBand][mode], false);
    }
}

// Unlike the step and band setters, this one does not drop an index outside the list but selects
// the last entry.
void vtrReceiverWindow::setAgcFromManager(uint tranceiver, uint index)
{
    if (!isMine(tranceiver) || int(index) == comboBoxAgc->currentIndex())
        return;
    const int count = comboBoxAgc->count();
    // With 4 entries an index of 7 selects entry 3. An empty box gives -1, which for a combo box
    // means no selection.
    comboBoxAgc->setCurrentIndex(int(index) < 0 || int(index) >= count ? count - 1 : int(index));
}

void vtrReceiverWindow::setRfFromManager(uint tranceiver, double value)
{
    // The report is a double and the slider holds whole numbers, so the comparison is made after
    // the conversion.
    const int v = truncated(value);
    if (isMine(tranceiver) && v != sliderRf->value())
        sliderRf->setValue(v);
}

// The manager reports drive as a fraction of full scale: 0.4 on a slider that runs to 100 sets 40.
// initStates sends the same ratio the other way, so the two must keep one scale.
void vtrReceiverWindow::setDriveFromManager(uint tranceiver, double value)
{
    if (isMine(tranceiver))
        sliderDrive->setValue(qRound(sliderDrive->maximum() * value));
}

// Uses the same fraction of full scale as setDriveFromManager, here for the tone drive slider.
void vtrReceiverWindow::setTonFromManagerDrive(uint tranceiver, double value)
{
    if (isMine(tranceiver))
        sliderToneDrive->setValue(qRound(sliderToneDrive->maximum() * value));
}

void vtrReceiverWindow::setMicGainFromManager(uint tranceiver, double value)
{
    // The gain goes to MicSync under the selected microphone's index. No selection (-1) counts as
    // microphone 0; cast directly, it would become a huge unsigned index.
    if (isMine(tranceiver))
        MicSync::instance()->setValue(uint(std::max(0, micControl->currentMic())), truncated(value));
}

void vtrReceiverWindow::setCwSpeedFromManager(uint tranceiver, uint value)
{
    // Capped before the cast, because a value above INT_MAX would turn negative as an int.
    if (isMine(tranceiver))
        sliderCwSpeed->setValue(int(std::min(value, uint(INT_MAX))));
}

void vtrReceiverWindow::setVolumeFromManager(uint tranceiver, uint channel, double value)
{
    if (!isMine(tranceiver) || channel > 1)
        return;
    // Here the raw double is compared with the slider, so 40.5 against a slider at 40 still goes
    // on to setVolumeValue. The balance setter below compares after truncated().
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
    // The panorama keeps its filter edges in tenths of the reported unit, so a stored 29000 is
    // compared as 2900.
    if (!same(low, panorama->vfoA.filterLow * 0.1) || !same(high, panorama->vfoA.filterHigh * 0.1))
        panorama->setBandFilterAFreq(low, high, true);
}

void vtrReceiverWindow::setVfoFromManager(uint tranceiver, uint channel, double value)
{
    if (!isMine(tranceiver) || channel > 1)
        return;
    const Scale* scale = channel == 0 ? scaleVfoA : scaleVfoB;
    // A difference goes through setVfo, which ignores VFO A while buttonLockAll is checked and may
    // also reload the drive sliders for the band.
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
    // In spect mode the offset counts as 0. Otherwise it is reportedPos, kept in tenths of a
    // hertz, that is compared, and not pos.
    const double current = panorama->spect ? 0.0 : panorama->vfoA.reportedPos * 0.1;
    if (!same(value, current))
        panorama->setFilterAFreq(value, true);
}

void vtrReceiverWindow::setSplitFromManager(uint tranceiver, bool state)
{
    // The state of the VFO B transmit button stands for split. In both directions a button is
    // checked, never unchecked: B for split on, A for split off.
    if (!isMine(tranceiver) || state == buttonVfoBTx->isChecked())
        return;
    (state ? buttonVfoBTx : buttonVfoATx)->setChecked(true);
    changedTxFilter(state ? 1 : 0);
}

// Like the other on/off setters here, relies on setChecked to skip a missing button or one already
// in that state. An echo of the window's own change therefore fires no toggled signal.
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

// No state comes with this call, so each one flips the button; calling it twice brings back the
// first state.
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
    // The equalizer pointer may be null, and the index must lie within its receive levels.
    if (!isMine(tranceiver) || !equalizer || index >= uint(equalizer->rxLevels().size()))
        return;
    const int v = truncated(level);
    if (v != equalizer->rxLevel(int(index)))
        equalizer->setRxLevel(index, v);
}

void vtrReceiverWindow::setTrxFromManager(uint tranceiver, bool state)
{
    // A disabled MOX button takes neither state from the manager. Otherwise the change fires
    // toggled, which runs changedTx and so keys or releases the radio.
    if (isMine(tranceiver) && buttonMox->isEnabled())
        setChecked(buttonMox, state);
}

void vtrReceiverWindow::setToneFromManager(uint tranceiver, bool state)
{
    // The toggle runs changedTone, which reports the tone to the manager again; an echo of that
    // finds the button already set and stops here.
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
    // SyncControl gets the value read back from the box, which limits it to its own range: a
    // report of 5000 with a box that ends at 1000 passes on 1000.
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
    // Steps round the microphones: with 3 sliders, 2 is followed by 0. No selection counts as 0,
    // so the step then goes to 1. The early return for an empty list also keeps the modulo from
    // dividing by zero.
    const int next = (std::max(0, micControl->currentMic()) + 1) % micGainSliders.size();
    MicSync::instance()->setCurrentIndex(uint(next));
}

void vtrReceiverWindow::setRecIQ_SW_FromManager(uint tranceiver, bool)
{
    // The bool is not used; each call flips the recording button whatever state was sent.
    if (isMine(tranceiver))
        buttonIQ->toggle();
}

void vtrReceiverWindow::setSwitchBand(uint tranceiver, uint index)
{
    // Goes through the band widget's click, with no comparison against the band shown, so choosing
    // the current band again still reaches clickBand. Indexes outside bandMode are dropped.
    if (isMine(tranceiver) && int(index) >= 0 && int(index) < bandMode.size())
        bandWidget->clickBand(int(index));
}
