// The receiver window following the instance sync and the shared FM settings, the RIT and XIT
// values reported to it, and the small queries of its own state that its other files share.
#include "vtrReceiverWindow.h"

#include "CtcssControl.h"
#include "FreeTx.h"
#include "Manager.h"
#include "MicrophoneControl.h"
#include "NfmSync.h"
#include "Panorama.h"
#include "RpxTrxState.h"
#include "Scale.h"
#include "SyncControl.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrReceiverWindowHelpers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <climits>
#include <cmath>

using Korvane::RpxTrxState;
using ReceiverWindowHelpers::rpxState;
using ReceiverWindowHelpers::same;
using ReceiverWindowHelpers::setChecked;

int vtrReceiverWindow::paramsWaitMs = 70;

// Cuts the fraction towards zero: -3.7 gives -3. The bounds are exclusive and one step beyond int,
// so 2147483647.9 still gives 2147483647 while 2147483648.0 gives INT_MIN. The test is written in
// the negated form so that NaN, which fails both comparisons, also ends up as INT_MIN rather than
// in an undefined cast.
int vtrReceiverWindow::truncated(double value)
{
    if (!(value > double(INT_MIN) - 1.0 && value < double(INT_MAX) + 1.0))
        return INT_MIN;
    return int(value);
}

bool vtrReceiverWindow::transmitPossible() const
{
    // genTx can stand in for the missing MOX permission, but nothing here overrides the
    // transceiver lock.
    return (moxEnabled || FreeTx::instance()->genTx) && !trxLocked;
}

bool vtrReceiverWindow::transmitting() const
{
    return buttonMox->isChecked() || buttonTone->isChecked();
}

void vtrReceiverWindow::reportTxPermission(bool reportTune, bool reportMox)
{
    // The buttons are the source of what is reported, so callers must set them first. Qt's
    // isEnabled() is also false while a parent widget is disabled. The MOX state goes both to the
    // signal's listeners and to the shared state; Tune goes to the signal alone.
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
    // Null when the current microphone has no slider, so callers have to check before using it.
    return index >= 0 && index < micGainSliders.size() ? micGainSliders[index] : nullptr;
}

double vtrReceiverWindow::tuningStepHz() const
{
    const int index = comboBoxStep->currentIndex();
    if (index < 0 || index >= int(Panorama::tuningSteps.size()))
        return 0.0;
    // The table holds tenths of a hertz: an entry of 25 gives 2.5. A missing or out-of-range
    // selection has already returned 0.0, which a caller must not divide by.
    return double(Panorama::tuningSteps[std::size_t(index)]) * 0.1;
}

QPushButton* vtrReceiverWindow::burstToneButton() const
{
    return buttonBurstToneEnable;
}

// The CTCSS level the radio accepts; the clamped value is also what the others are told.
void vtrReceiverWindow::setCtcssLevelClamped(int value)
{
    const int level = std::clamp(value, 10, 100);
    // An unchanged level sends nothing. A request for 150 becomes 100, and if 100 is already
    // stored the radio isn't told again. Without a command object the level is still stored.
    if (level != ctcssControl->level) {
        ctcssControl->level = level;
        if (ctcssControl->command)
            ctcssControl->command->ctcssLevel(level);
    }
}

// ---- following the instance sync ----

namespace {

// Another program's VFO is followed only inside this radio's range (which also keeps the
// conversion to whole hertz defined).
bool withinRadio(const RpxTrxState* state, double hz)
{
    // Both limits count as inside, and NaN fails the comparisons and is refused.
    return hz >= double(state->vfoMin()) && hz <= double(state->vfoMax());
}

} // namespace

void vtrReceiverWindow::syncVfoA(uint receiver, double value)
{
    // Nothing is retuned during transmission, and a frequency the scale already shows is dropped
    // so that two synced programs don't keep answering each other. The new value goes to the
    // shared state, not straight to the scale, cut to whole hertz: 7100000.9 becomes 7100000.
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
    // The value comes from outside and must be a valid index into the device's modulation list
    // before changedMode gets it.
    if (value < 0 || value >= deviceFunctions->modulations().size())
        return;
    // A mode the current band already has is ignored, which stops echoes. With no valid band there
    // is nothing to compare, so the mode is applied.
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
    // The spin box emits valueChanged just for a real change, and that runs setRitValue; repeating
    // the present offset therefore goes no further.
    if (isMine(receiver) && deviceFunctions)
        spinBoxRitOffset->setValue(value);
}

void vtrReceiverWindow::syncFilter(uint receiver, int low, int high)
{
    if (!isMine(receiver) || !deviceFunctions)
        return;
    // Edges that leave no passband in this mode: the window keeps its filter, and so does the
    // receiver's sync record.
    if (!panorama->formsPassband(low, high)) {
        // The panorama's edges are in tenths, so they are divided for the sync record: 3000 is
        // kept as 300. Writing the old filter back keeps the record from holding edges the window
        // refused.
        SyncControl::instance()->keepFilter(int(trx), panorama->vfoA.filterLow / 10, panorama->vfoA.filterHigh / 10);
        return;
    }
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
    // The 0 names the channel, as these reports carry none of their own.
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
    // Checked against the selected button so that a mode already in force isn't applied again;
    // checkedId() is -1 when nothing is selected.
    if (receiver != int(trx) || int(mode) == groupCtcssMode->checkedId())
        return;
    // button() returns null for an id the group doesn't hold, and the selection then stays as it
    // was.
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
    // The box is brought into line first, as the value may come from outside it; setting the
    // number it already shows emits nothing.
    spinBoxCtcssLevel->setValue(value);
    setCtcssLevelClamped(value);
    // Everyone hears the level the radio got.
    const int level = std::clamp(value, 10, 100);
    // The clamp repeats the one in setCtcssLevelClamped, which returns nothing: a value of 5 is
    // announced as 10. The two ranges have to be changed together.
    theManager()->setCtcssLevel(level);
    NfmSync::instance()->setCtcssLevel(int(trx), level);
}

// Sends to the radio and the shared FM settings like changedCtcssLevel, but leaves the spin box
// and the Manager out.
void vtrReceiverWindow::setCTCSS_Level(int value)
{
    setCtcssLevelClamped(value);
    NfmSync::instance()->setCtcssLevel(int(trx), std::clamp(value, 10, 100));
}
