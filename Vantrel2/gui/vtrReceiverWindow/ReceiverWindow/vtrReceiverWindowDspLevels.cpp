// The receiver window's DSP switches and combo boxes (noise blankers, notches, AGC, step, mute) and
// its level sliders (RF, drive, tune, speed, microphone, equalizer, squelch, preamp).
#include "vtrReceiverWindow.h"

#include "DriveControl.h"
#include "Manager.h"
#include "MicSync.h"
#include "MicrophoneControl.h"
#include "Panorama.h"
#include "RadioNotchFilterControl.h"
#include "RadioNotchFilterWidget.h"
#include "SMeter.h"
#include "Scale.h"
#include "VtrSlider.h"
#include "sqlControl.h"
#include "vtrCommand.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

// ---- DSP switches and combo boxes --------------------------------------------------------------

void vtrReceiverWindow::changedNb1(bool state)
{
    // A click has already put the button in its new state. A call from elsewhere has not, so
    // setButtonQuietly brings the button into line and is given this slot's name to do it.
    if (sender() != buttonDspNb1)
        setButtonQuietly(buttonDspNb1, state, SLOT(changedNb1(bool)));
    // The choice is kept by band, and applyVfoA replays it through this slot when tuning enters
    // that band. If currentBand has no entry, the state still goes out below but is not
    // remembered.
    if (currentBand >= 0 && currentBand < bandNb1.size())
        bandNb1[currentBand] = state;
    command->rxNB1(trx, state);
    // catCommand may be null and is tested before each use, while command is used untested and
    // must exist before these slots run.
    if (catCommand)
        catCommand->rxNB1(trx, state);
    theManager()->setNb1(trx, state);
}

// Works as changedNb1 does, with a list of its own. applyVfoA calls the two in turn after a band
// change, when currentBand already names the new band.
void vtrReceiverWindow::changedNb2(bool state)
{
    if (sender() != buttonDspNb2)
        setButtonQuietly(buttonDspNb2, state, SLOT(changedNb2(bool)));
    if (currentBand >= 0 && currentBand < bandNb2.size())
        bandNb2[currentBand] = state;
    command->rxNB2(trx, state);
    if (catCommand)
        catCommand->rxNB2(trx, state);
    theManager()->setNb2(trx, state);
}

// Unlike the noise blankers, the automatic notch is remembered by modulation, so it keeps its
// state from band to band while the mode stays the same.
void vtrReceiverWindow::changedAnf(bool state)
{
    if (sender() != buttonDspAnf)
        setButtonQuietly(buttonDspAnf, state, SLOT(changedAnf(bool)));
    const int mode = currentModulation();
    if (mode < modAnf.size())
        modAnf[mode] = state;
    command->rxANF(trx, state);
    theManager()->setAnf(trx, state);
}

// Remembered by modulation too, but passed on to the manager alone, through neither command nor
// catCommand.
void vtrReceiverWindow::changedApf(bool state)
{
    if (sender() != buttonDspApf)
        setButtonQuietly(buttonDspApf, state, SLOT(changedApf(bool)));
    const int mode = currentModulation();
    if (mode < modApf.size())
        modApf[mode] = state;
    theManager()->setApf(trx, state);
}

void vtrReceiverWindow::changedNr(bool state)
{
    if (sender() != buttonDspNr)
        setButtonQuietly(buttonDspNr, state, SLOT(changedNr(bool)));
    const int mode = currentModulation();
    // Only the upper bound is tested, so currentModulation() has to return a number that is not
    // negative. The same holds for the other per-mode lists.
    if (mode < modNr.size())
        modNr[mode] = state;
    command->rxNR(trx, state);
    if (catCommand)
        catCommand->rxNR(trx, state);
    theManager()->setNr(trx, state);
}

// The notch panel follows the band: its eight notches and the band's group switch.
void vtrReceiverWindow::showBandNotches(int band)
{
    // The widget's own band number tells what it shows, so a second call for the same band returns
    // without reading the notches again.
    if (radioNotchFilterWidget->band == size_t(band))
        return;
    const RadioNotchFilterControl* notches = RadioNotchFilterControl::instance();
    radioNotchFilterWidget->band = size_t(band);
    for (size_t id = 0; id < notches->filterCount(); ++id) {
        const auto [enable, freq, width] = notches->param(size_t(band), id);
        radioNotchFilterWidget->onParam(size_t(band), id, enable, freq, width);
    }
    // The group switch is held by band and is separate from the enable flag that each notch
    // carries.
    radioNotchFilterWidget->setEnableFilters(notches->enableFilters(size_t(band)));
}

// Puts a 200 Hz notch on the first free one of the band, where the passband lies by mode.
void vtrReceiverWindow::onNotchFilterAdd()
{
    if (!deviceFunctions)
        return;
    constexpr double width = 200.0;
    int id = 0;
    // The loop stops at the first clear box or at the null that follows the last one, and the test
    // after it tells the two apart. With boxes 0 and 1 checked and 2 clear, id ends at 2; with all
    // checked, nothing is added.
    while (QCheckBox* box = radioNotchFilterWidget->checkBox(id)) {
        if (!box->isChecked())
            break;
        ++id;
    }
    if (!radioNotchFilterWidget->checkBox(id))
        return;
    const int band = checkedBand();
    // value() yields a default for a missing entry, so absent edges count as 0 and 0 and put the
    // notch on the VFO frequency itself.
    const QPair<double, double> edges = bandModeFilterEdges.value(band).value(bandMode.value(band));
    const double vfo = double(scaleVfoA->frequency());
    switch (currentModulation()) {
    case LSB:
    case USB:
    case DIGL:
    case DIGU:
        // Sideband edges lie on one side of the VFO, so their midpoint is the middle of the
        // passband: 300 and 2700 give 1500 Hz above, -2700 and -300 give 1500 Hz below.
        radioNotchFilterWidget->addFilter(size_t(band), size_t(id), true, vfo + (edges.first + edges.second) / 2, width);
        break;
    case CW:
        // The offset is twice the upper edge, so an upper edge of 250 puts the notch 500 Hz above
        // the VFO.
        radioNotchFilterWidget->addFilter(size_t(band), size_t(id), true, vfo + 2 * edges.second, width);
        break;
    case WFM:
    case DRM:
        // Edges of -4000 and 4000 have their midpoint on the VFO frequency, so half the upper edge
        // is used instead, here 2000 Hz above it.
        radioNotchFilterWidget->addFilter(size_t(band), size_t(id), true, vfo + edges.second / 2, width);
        break;
    case AM:
    case SAM:
    case DSB:
        // These modes write to the control directly instead of through the widget, and only while
        // the widget shows this band.
        if (radioNotchFilterWidget->band == size_t(band))
            RadioNotchFilterControl::instance()->setParam(size_t(band), size_t(id), true, vfo + edges.second / 2, width);
        break;
    default: // NFM
        break;
    }
}

void vtrReceiverWindow::changedAgcMode(int value)
{
    if (!deviceFunctions || value < 0 || value >= deviceFunctions->agcNames().size())
        return;
    {
        // Without the blocker, a value set from outside would make the combo box emit its change
        // signal and could enter this slot again. The braces end the blocking right after the
        // index is set.
        const QSignalBlocker blocker(comboBoxAgc);
        comboBoxAgc->setCurrentIndex(value);
    }
    const int mode = currentModulation();
    if (mode < modAgcMode.size())
        modAgcMode[mode] = value;
    command->rxAgcMode(trx, 0, uint(value));
    if (catCommand)
        catCommand->rxAgcMode(trx, 0, uint(value));
    theManager()->setAgc(trx, uint(value));
}

void vtrReceiverWindow::changedVfoStep(int value)
{
    // The combo box's own entries bound the index.
    if (value < 0 || value >= comboBoxStep->count())
        return;
    {
        const QSignalBlocker blocker(comboBoxStep);
        comboBoxStep->setCurrentIndex(value);
    }
    // The step is passed on and stored as an index into the combo box, not in hertz, so reordering
    // the entries would change what stored values mean.
    panorama->setStepFreqIndex(value);
    const int mode = currentModulation();
    if (mode < modVfoStep.size())
        modVfoStep[mode] = value;
    theManager()->setVfoStepId(trx, uint(value));
}

void vtrReceiverWindow::setMute(bool state)
{
    // One mute flag covers both receive channels; channel 1 is the one changeRxB switches on, and
    // it is muted whether or not it is running.
    command->rxMute(trx, 0, state);
    command->rxMute(trx, 1, state);
    theManager()->setMute(trx, state);
}

// ---- Levels ------------------------------------------------------------------------------------

void vtrReceiverWindow::changeRf(int value)
{
    // When the slider itself was moved it already holds the value. For other callers it is moved
    // silently, so that it does not report the same change again.
    if (sliderRf->value() != value) {
        const QSignalBlocker blocker(sliderRf);
        sliderRf->setValue(value);
    }
    const int band = checkedBand();
    const int mode = currentModulation();
    if (band < bandModeRf.size() && mode < bandModeRf[band].size())
        bandModeRf[band][mode] = value;
    // The figure takes the place of the caption until leaeveRf puts the caption back.
    labelRf->setText(QString::number(value) + tr("dB"));
    command->rxAgcGain(trx, 0, value);
    if (catCommand)
        catCommand->rxAgcGain(trx, 0, value);
    theManager()->setRf(trx, value);
}

void vtrReceiverWindow::leaeveRf()
{
    labelRf->setText(tr("RF:"));
}

// Does not move the slider, so it expects the slider to stand at the value already; setDriver is
// the way in for a level that must move it.
void vtrReceiverWindow::changeDrive(int value)
{
    // The label is looked up by object name on each call, and its text is skipped if there is
    // none.
    if (auto* label = findChild<QLabel*>("LabelDrive"))
        label->setText(QString::number(value) + tr("%"));
    emit valueDrive(value);
    command->txDrive(trx, uint(value));
    if (catCommand)
        catCommand->txDrive(trx, uint(value));
    const int band = checkedBand();
    const int mode = currentModulation();
    // While drive sync is on the table is left alone here, because setDriver then fills it with
    // one common level.
    if (!driveSync() && band < bandModeDrive.size() && mode < bandModeDrive[band].size())
        bandModeDrive[band][mode] = float(value);
    emit DriveControl::instance()->driveChanged(this, uint(band), uint(mode), value);
    Manager* m = theManager();
    // The manager keeps drive as a fraction: with a slider maximum of 100, a value of 50 is stored
    // as 0.5 and compares as 50 again. An equal level is not written back.
    if (value != int(m->drive(trx) * 100))
        m->setDrive(trx, double(value) / sliderDrive->maximum());
}

void vtrReceiverWindow::setDriver(uint transmitter, uint value)
{
    const bool sync = driveSync();
    if (sync && transmitter != trx)
        return;
    {
        // The slider is moved silently, so the steps below must store and announce the level
        // themselves instead of relying on its signal.
        const QSignalBlocker blocker(sliderDrive);
        sliderDrive->setValue(int(value));
    }
    if (catCommand)
        catCommand->txDrive(trx, value);
    const int band = checkedBand();
    const int mode = currentModulation();
    if (sync) {
        // With sync on, one level holds for each band and mode. The separate levels are
        // overwritten, so they do not return when sync is switched off.
        for (QVector<float>& row : bandModeDrive)
            std::fill(row.begin(), row.end(), float(value));
    } else if (band < bandModeDrive.size() && mode < bandModeDrive[band].size()) {
        bandModeDrive[band][mode] = float(value);
    }
    emit DriveControl::instance()->driveChanged(this, uint(band), uint(mode), value);
    Manager* m = theManager();
    if (int(value) != int(m->drive(trx) * 100))
        m->setDrive(trx, double(value) / sliderDrive->maximum());
}

void vtrReceiverWindow::changeToneDrive(int value)
{
    if (auto* label = findChild<QLabel*>("LabelToneDrive"))
        label->setText(QString::number(sliderToneDrive->value()) + tr("%"));
    // The label and the command read the slider while the table and the manager take the argument,
    // so the slider must already hold the value.
    command->txToneDrive(trx, uint(sliderToneDrive->value()));
    const int band = checkedBand();
    if (band < bandToneDrive.size())
        bandToneDrive[band] = float(value);
    Manager* m = theManager();
    // An unchanged level ends here, so toneChanged is not emitted for it, whereas changeDrive
    // emits driveChanged each time.
    if (value == int(m->toneDrive(trx) * 100))
        return;
    emit DriveControl::instance()->toneChanged(this, uint(band), value);
    m->setToneDrive(trx, double(value) / sliderToneDrive->maximum());
}

void vtrReceiverWindow::changeSpeed(int value)
{
    if (sliderCwSpeed->value() != value) {
        const QSignalBlocker blocker(sliderCwSpeed);
        sliderCwSpeed->setValue(value);
    }
    buttonSpeed->setText(QString::number(value) + tr("wpm"));
    // The speed is passed on to catCommand alone; without one, only the slider and the button text
    // change.
    if (catCommand)
        catCommand->cwSpeed(uint(value));
}

void vtrReceiverWindow::changeMic(int value)
{
    const int current = micControl->currentMic();
    // Each microphone has its own gain slider, and only the current one may set the gain. A call
    // that does not come from that slider's signal is dropped.
    if (current < 0 || current >= micGainSliders.size() || sender() != micGainSliders[current])
        return;
    buttonMic->setText(QString::number(value) + QStringLiteral("dB"));
    MicSync* sync = MicSync::instance();
    // MicSync holds the gain by microphone number, and a value it already has is not written
    // again.
    if (sync->value(uint(current)) != value)
        sync->setValue(uint(current), value);
    command->txMicValue(trx, value);
    if (catCommand)
        catCommand->txMicValue(trx, value);
    theManager()->setMicGain(trx, value);
}

void vtrReceiverWindow::enterMic()
{
    const int current = micControl->currentMic();
    // The gain is shown only while the pointer is over the current microphone's slider; leaeveMic
    // restores the name.
    if (current >= 0 && current < micGainSliders.size() && micGainSliders[current]->underMouse())
        buttonMic->setText(QString::number(micGainSliders[current]->value()) + QStringLiteral("dB"));
}

void vtrReceiverWindow::leaeveMic()
{
    // The group may be missing or have nothing checked, and then the button keeps its present
    // text.
    const QAction* checked = micControl->micGroup() ? micControl->micGroup()->checkedAction() : nullptr;
    if (checked)
        buttonMic->setText(checked->text());
}

void vtrReceiverWindow::setMicId(uint, uint index)
{
    micControl->setCurrentMic(int(index));
    // Only the slider of the chosen microphone stays visible; an index past the list hides them
    // all.
    for (int i = 0; i < micGainSliders.size(); ++i)
        micGainSliders[i]->setVisible(i == int(index));
    leaeveMic();
}

void vtrReceiverWindow::changedRxEqEnable(bool state)
{
    rxEqEnabled = state;
    command->rxEqualizer(trx, state);
    theManager()->setRxEq(trx, state);
}

void vtrReceiverWindow::changedRxEqValue(QList<int> values)
{
    rxEqValue = values.toVector();
    // rxEqualizer is overloaded: a bool switches the equalizer and a list sets its levels. The
    // command takes the list whole, the manager one level at a time by position.
    command->rxEqualizer(trx, values);
    for (int i = 0; i < values.size(); ++i)
        theManager()->setRxEqLevel(trx, uint(i), values[i]);
}

void vtrReceiverWindow::changedSql(bool state)
{
    if (sender() != buttonSql)
        setButtonQuietly(buttonSql, state, SLOT(changedSql(bool)));
    const int mode = currentModulation();
    if (mode < modSql.size())
        modSql[mode] = state;
    if (squelchControl->sqlButton != state) {
        // The flag is set before refresh() so that the control already finds the new state.
        squelchControl->sqlButton = state;
        squelchControl->refresh();
    }
    // The level is read from the S-meter and sent along with the switch, so both go out together
    // even when only the switch changed.
    const int level = int(smeter->getSqlValue());
    command->rxSql(trx, trx, state);
    command->rxSqlValue(trx, trx, level);
    theManager()->setSql(trx, state);
    theManager()->setSqlLevel(trx, level);
}

void vtrReceiverWindow::changedSqlValue(double value)
{
    const int mode = currentModulation();
    // The conversion drops the fraction toward zero, so -73.6 is stored as -73.
    if (mode < modSqlLevel.size())
        modSqlLevel[mode] = int(value);
    command->rxSqlValue(trx, 0, int(value));
    command->rxSqlValue(trx, 1, int(value));
    // The meter is set only if it differs, so a value that came from it is not sent back.
    if (!qFuzzyCompare(smeter->getSqlValue(), value))
        smeter->setSqlValue(value);
    if (catCommand)
        catCommand->rxSqlValue(trx, 0, int(value));
    theManager()->setSqlLevel(trx, value);
}

void vtrReceiverWindow::setPreampId(int index)
{
    if (trx != 0 || !deviceFunctions)
        return;
    const int band = checkedBand();
    // The index is kept by band only if the device has a preamp per band and no common one;
    // otherwise a single value serves for the whole receiver. It is only stored here, not sent.
    if (deviceFunctions->preampPerBand() && !deviceFunctions->preampCommon()) {
        if (band < bandPreamp.size())
            bandPreamp[band] = index;
    } else {
        preamp = index;
    }
}
