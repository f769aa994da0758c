// The receiver window's global band, band and mode slots, and the band stack entry they pop.
#include "vtrReceiverWindow.h"

#include "AntSaver.h"
#include "AntSwitcher.h"
#include "BandWidget.h"
#include "FiltersWidgets.h"
#include "Manager.h"
#include "ModulationWidget.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "Scale.h"
#include "ViewMediators.h"
#include "VtrSlider.h"
#include "sqlControl.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindowHelpers.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>

using ReceiverWindowHelpers::rpxState;

// ---- Global band, band and mode ----------------------------------------------------------------

void vtrReceiverWindow::changedGlobalBand(int value)
{
    // sender() tells a press in the global band group from a call by other code; only the press
    // recalls the band last used there.
    applyGlobalBand(value, sender() == groupGlobalBand);
}

// Calls between this and applyBand can't loop: a press here applies the band with userChoice
// false, which never comes back, and applyBand calls with fromGroup false, which doesn't recall a
// band.
void vtrReceiverWindow::applyGlobalBand(int value, bool fromGroup)
{
    if (!deviceFunctions)
        return;
    const QList<DeviceFunctionsAbstract::TuningRange>& ranges = tuningRangeList;
    if (value < 0 || value >= ranges.size())
        return;
    // The limits go in before applyBand retunes, so the recalled frequency meets the new range.
    scaleVfoA->setFreqMin(double(ranges[value].lower));
    scaleVfoA->setFreqMax(double(ranges[value].upper));
    panorama->setFreqRange(double(ranges[value].lower), double(ranges[value].upper));
    if (fromGroup) {
        panorama->stopMoveFreq();
        // value() gives 0 for a global band with no entry yet, so band 0 is applied then.
        applyBand(globalBandLastBand.value(value), false);
    } else if (QAbstractButton* button = groupGlobalBand->button(value)) {
        // With the group blocked, ticking the button isn't taken for a press.
        const QSignalBlocker blocker(groupGlobalBand);
        button->setChecked(true);
    }
}

// VFO B recalls one frequency for each global band from vfoBBandFreq; band, mode and filter stay
// as they are.
void vtrReceiverWindow::changedGlobalBandB(int value)
{
    if (!deviceFunctions)
        return;
    const QList<DeviceFunctionsAbstract::TuningRange>& ranges = tuningRangeList;
    if (value < 0 || value >= ranges.size())
        return;
    if (sender() != groupGlobalBandVfoB)
        if (QAbstractButton* button = groupGlobalBandVfoB->button(value)) {
            const QSignalBlocker blocker(groupGlobalBandVfoB);
            button->setChecked(true);
        }
    scaleVfoB->setFreqMin(double(ranges[value].lower));
    scaleVfoB->setFreqMax(double(ranges[value].upper));
    // A global band without a stored frequency keeps the scale where it is.
    if (value >= vfoBBandFreq.size())
        return;
    scaleVfoB->setFreq(vfoBBandFreq[value]);
    panorama->setVfoB(vfoBBandFreq[value]);
}

void vtrReceiverWindow::changedBand(int value, bool stack)
{
    applyBand(value, stack || (sender() == bandWidget));
}

// Recalls everything stored under index value: tuning first, then mode, blankers, gain and drive,
// then pan and zoom. With userChoice true it also moves the global band and reports the frequency
// at once.
void vtrReceiverWindow::applyBand(int value, bool userChoice)
{
    if (!deviceFunctions)
        return;
    // A rejected band leaves the band buttons alone (they would clamp it to the last one).
    const int amateur = bandMode.size() - 1;
    // With 12 entries in bandMode, amateur is 11: bands 0 to 10 have pan and zoom of their own, 11
    // has none, and 12 is rejected. An empty bandMode makes amateur -1, so no value passes.
    if (value < 0 || value > amateur) {
        if (bandStackEnabled)
            bandStackTimer->start(delays.bandStackRejected);
        return;
    }
    {
        // Unblocked, a signal from the widget would reach changedBand as an operator's choice. The
        // braces end the block before the rest runs.
        const QSignalBlocker blocker(bandWidget);
        bandWidget->setBand(value);
    }
    const QList<DeviceFunctionsAbstract::TuningRange>& ranges = tuningRangeList;
    if (userChoice) {
        if (ranges.size() >= 2) {
            // The last entry has no fixed global band, so its receive frequency decides: centre
            // 7100000 plus filter offset -12000 looks up 7088000 Hz.
            int global = value < amateur ? deviceFunctions->bandOfIndex(uint(value))
                                         : deviceFunctions->bandIndex(bandCenterFreq[value] + bandFilterAFreq[value]);
            // A frequency outside every global band keeps the one in use.
            if (global < 0 || global >= ranges.size())
                global = groupGlobalBand->checkedId();
            if (global >= 0) {
                if (global == groupGlobalBand->checkedId()) {
                    if (global < globalBandLastBand.size())
                        globalBandLastBand[global] = value;
                } else {
                    applyGlobalBand(global, false);
                }
            }
        }
        bandStackTimer->stop();
        panorama->setCenterFreq(bandCenterFreq[value], false);
        panorama->setFilterAFreq(bandFilterAFreq[value], false);
        panorama->stopMoveFreq();
        panorama->restoreBandZoom();
        bandStackTimer->start(delays.bandStackRestart);
    } else {
        panorama->setCenterFreq(bandCenterFreq[value], false);
        panorama->setFilterAFreq(bandFilterAFreq[value], false);
        panorama->restoreBandZoom();
    }

    // The pan and zoom slots store under currentBand, so it must name the new band before the pan
    // and zoom values are put back below.
    currentBand = value;
    // A band the operator chose reaches the radio before its mode does: the radio works out its
    // transmit frequency for a new mode at once, from the receive frequency it holds, which would
    // still be the old band's. (The panorama's publisher would report the move only at its next
    // tick.)
    if (userChoice)
        panorama->updateFreq();
    applyMode(bandMode[value]);
    changedNb1(bandNb1[value]);
    changedNb2(bandNb2[value]);
    // Read back instead of taken from bandMode, since applyMode returns early on a mode outside
    // its tables and the former one then stays.
    const int mode = currentModulation();
    if (mode < bandModeRf[value].size())
        changeRf(bandModeRf[value][mode]);
    if (!driveSync()) {
        sliderToneDrive->setValue(int(bandToneDrive.value(value)));
        if (mode < bandModeDrive[value].size())
            sliderDrive->setValue(int(bandModeDrive[value][mode]));
    }
    if (value < amateur) {
        panorama->setPanOffset(bandPanOffset[value]);
        panorama->setPanScale(bandPanScale[value]);
        if (options->panoramaOptions->ui->chbSavePanZoomInBand->isChecked()) {
            panorama->setZoomPos(bandZoomPos[value]);
            panorama->setZoomScale(bandZoomScale[value]);
        }
    }
    theManager()->setBand(trx, uint(currentBand));
    showBandNotches(value);

    // Window 0 alone sends the preamp, under the same condition as in changedPreampMode.
    if (trx == 0) {
        if (deviceFunctions->preampPerBand() && !deviceFunctions->preampCommon())
            emit preampChanged(bandPreamp[value]);
        reportSync();
        panorama->updateFreqGrid();
        panorama->updateLevelGrid();
    }
    if (bandStackEnabled && !userChoice)
        bandStackTimer->start(delays.bandStackRestart);
    // During start-up, split and the second receiver are left as they are.
    if (trx == 0 && !initInProgress) {
        if (options->panoramaOptions->ui->chbSplitAutoDisable->isChecked() && theManager()->split(trx))
            onDisableSplit();
        else
            buttonRx2->setChecked(false);
    }
    if (trx == 0 && AntSwitcher::instance()->isSavePerBand()) {
        AntSaver* saver = AntSaver::instance();
        // Exactly 60000000 Hz still counts as HF; 50100000 + 20000 gives false, 144000000 + 20000
        // true.
        saver->setVhf(bandCenterFreq[value] + bandFilterAFreq[value] > 60000000.0);
        saver->setBand(uint(value), false);
    }
    onAntSwUpdate();
}

// The entry is also written to the band's zoom and mode tables, so a later applyBand recalls what
// was popped.
void vtrReceiverWindow::popBandStack(BandStackParam param)
{
    if (!bandStackEnabled || !deviceFunctions)
        return;
    param.zoomScale = std::clamp(param.zoomScale, 1.0, 32.0);
    const int band = checkedBand();
    // An offset of half the sample rate or more lies outside the received span, so it is folded
    // into the centre: at 48000, centre 14100000 with offset 30000 becomes centre 14130000 with
    // offset 0.
    if (std::abs(param.filterFreq) >= deviceFunctions->rxSampleRate() / 2) {
        panorama->setCenterFreq(param.centerFreq + param.filterFreq, true);
        panorama->setFilterAFreq(0, true);
        bandZoomPos[band] = 0;
        panorama->setZoomPos(0);
    } else {
        panorama->setCenterFreq(param.centerFreq, true);
        panorama->setFilterAFreq(param.filterFreq, true);
        // Entries hold a tenth of the panorama's unit, as updateBandStack writes them: 1234.5
        // becomes 12345.
        bandZoomPos[band] = qint64(param.zoomPos * 10);
        panorama->setZoomPos(bandZoomPos[band]);
    }
    bandZoomScale[band] = float(param.zoomScale);
    panorama->setZoomScale(bandZoomScale[band]);
    bandMode[band] = param.modulation;
    applyMode(param.modulation);
}

void vtrReceiverWindow::changedMode(int value)
{
    applyMode(value);
}

void vtrReceiverWindow::applyMode(int value)
{
    // The size of modAnf bounds value for every table indexed by mode below, so those must be at
    // least as long.
    if (!deviceFunctions || value < 0 || value >= modAnf.size())
        return;
    // The modulation buttons announce a change; the announcement runs this again, once.
    if (currentModulation() != value) {
        modulationWidget->setModulation(Modulation(value));
        // A match means the nested run has done all the work; without one the work goes on here.
        if (currentModulation() == value)
            return;
    }
    rpxState()->setModulation(trx, modulationToName(value));
    if (bandStackEnabled)
        bandStackTimer->stop();
    if (!deviceFunctions->isRemote())
        buttonStereo->setVisible(value == WFM);

    const int band = checkedBand();
    bandMode[band] = value;
    command->rxMode(trx, 0, uint(value));
    if (catCommand)
        catCommand->rxMode(trx, 0, uint(value));
    panorama->setModeValue(Modulation(value));
    panorama->mode = value;
    mediatorNfm->setModulation(Modulation(value));
    mediatorRemote->setModulation(Modulation(value));

    changeRf(bandModeRf[band][value]);
    // The slider is also the timer's context, so a shot still pending when it is destroyed is
    // dropped.
    QTimer::singleShot(delays.rfLabelRestore, sliderRf, [slider = sliderRf] { emit slider->leaved(); });
    changedAnf(modAnf[value]);
    changedApf(modApf[value]);
    changedNr(modNr[value]);
    changedAgcMode(modAgcMode[value]);
    changedVfoStep(modVfoStep[value]);
    applyFilter(bandModeFilter[band][value], false);
    filtersWidget->setModulation(Modulation(value));
    changedSql(modSql[value]);
    changedSqlValue(modSqlLevel[value]);
    if (squelchControl->modulation != value) {
        squelchControl->modulation = value;
        squelchControl->refresh();
    }
    // Leaving NFM ends repeater mode but keeps the button ticked, so a return to NFM resumes it.
    setRPTR(value == NFM && buttonRptr->isChecked());
    if (!driveSync())
        sliderDrive->setValue(int(bandModeDrive[band][value]));

    Manager* m = theManager();
    m->setMode(trx, uint(bandMode[band]));
    reportSync();
    if (bandStackEnabled)
        bandStackTimer->start(delays.bandStackRestart);
    if (options->panoramaOptions->ui->chbSplitAutoDisable->isChecked() && trx < m->tranceivers() && m->split(trx)
        && !initInProgress)
        onDisableSplit();
    emit cwWarningChanged(trx);
}

void vtrReceiverWindow::onDisableSplit()
{
    if (currentModulation() == NFM && buttonRptr->isChecked())
        return;
    // The window is the timer's context, so closing it cancels the shot. click() does nothing
    // while setFixedDdsFreq has the copy button disabled.
    QTimer::singleShot(delays.splitOff, this, [this] {
        theManager()->setSplit(trx, false);
        buttonRx2->setChecked(false);
        buttonVfoAToVfoB->click();
    });
}
