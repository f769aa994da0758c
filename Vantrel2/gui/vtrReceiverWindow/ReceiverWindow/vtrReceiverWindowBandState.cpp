// The receiver window's kept state: the panorama state and zoom per band, the band stack and
// memory, shared drive, the antennas per band, fixed centre and stereo, and the quick profiles.
#include "vtrReceiverWindow.h"

#include "AntSaver.h"
#include "AntSwitcher.h"
#include "BandStack.h"
#include "BandWidget.h"
#include "DriveControl.h"
#include "FiltersWidgets.h"
#include "Manager.h"
#include "Panorama.h"
#include "Scale.h"
#include "VtrSlider.h"
#include "vtrReceiverWindowHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <climits>

using ReceiverWindowHelpers::rpxState;
using ReceiverWindowHelpers::setChecked;

// ---- per-band panorama state ----

void vtrReceiverWindow::changedPanoffset(float value)
{
    // Moves made while transmitting go to txPanOffset, so the band's receive value survives the
    // transmission. Otherwise both the amateur band list and the table must cover currentBand; for
    // other bands the value isn't kept.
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

// Zoom has no separate transmit value, so unlike the pan slots this one stores during transmission
// too.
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

// Two reports with separate conditions: each window announces its own frequency unless it is
// transmitting, while the band-scope zone comes from window 0 alone and is sent during
// transmission as well.
void vtrReceiverWindow::setFrZone(double freq)
{
    if (!transmitting())
        emit changedQsy(trx, freq);
    if (trx != 0 || !deviceFunctions || !deviceFunctions->hasBandScope())
        return;
    // A band-scope width below 1 Hz has no zones.
    const int width = truncated(deviceFunctions->bandScopeBandwidth());
    // INT_MIN from truncated() is taken as no usable frequency and gives no zone.
    const int f = truncated(freq);
    if (width <= 0 || f == INT_MIN)
        return;
    // Integer division numbers the zones from 0: with a width of 50000000, 14100000 lies in zone 0
    // and 70100000 in zone 1.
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
    // The repeater state goes in first, because changedBand leads through applyBand to applyMode,
    // which calls setRPTR.
    rptrState = rptrStateRead;
    changedBand(currentBand, false);
}

// Sends the band's own preamp value only if the device keeps one per band and not in common; in
// the other cases, and with no band button checked (id -1), the single preamp value goes out.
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
    // changedSyncDrive sends this window as the object, so its own broadcast is recognised here
    // and dropped.
    if (object == this)
        return;
    if (!driveSync()) {
        // Band and mode are unsigned, so one comparison with each size, cast to uint, is enough to
        // bound them.
        if (band < uint(bandModeDrive.size()) && mode < uint(bandModeDrive[int(band)].size()))
            bandModeDrive[int(band)][int(mode)] = float(value);
        return;
    }
    sliderDrive->setValue(truncated(value));
}

// Works like setDrive, but the tone drive is kept per band only, without a row for each mode.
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

// When sharing is switched on, window 0 hands out its two slider values so that the other windows
// start from them. Band and mode go out as 0, since setDrive and setTone don't read them while the
// drives are shared.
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

// An unsigned index above INT_MAX turns negative in the cast, so 4294967295 becomes -1 and is
// refused by the first test.
void vtrReceiverWindow::onAntHfTx(uint trxIndex, uint index)
{
    if (isMine(trxIndex) && int(index) >= 0 && int(index) < cbTxAntHf->count())
        cbTxAntHf->setCurrentIndex(int(index));
}

void vtrReceiverWindow::onRxAntHfChanged(int index)
{
    // Out-of-range values are dropped here, because QComboBox would take -1 as a wish to clear the
    // selection.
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
    // A repeated index returns early, which spares the antenna update; a negative one never
    // replaces the band in use.
    if (index < 0 || index == txAntennaBand)
        return;
    txAntennaBand = index;
    onAntSwUpdate();
}

// The switcher's box follows if it exists and has the index, but the antenna is stored for the
// band in any case where index isn't negative.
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
    // Without per-band antennas the caller's index is used. With them the caller's index is
    // ignored and the saver's entry for the band is looked up, up to 60 MHz; above that the box
    // stays as it is.
    if (!switcher->savePerBandBox || !switcher->savePerBandBox->isChecked()) {
        if (index >= 0 && index < rxHf->count())
            rxHf->setCurrentIndex(index);
    } else if (panorama->centerFreq() <= 60000000.0) {
        // A band with no stored antenna, or one whose index the box no longer has, leaves the
        // selection unchanged.
        const auto stored = saver->rxAntennas().find(uint(band));
        if (stored != saver->rxAntennas().end() && stored->second >= 0 && stored->second < rxHf->count())
            rxHf->setCurrentIndex(stored->second);
    }
    // The radio gets whatever the box now shows, whether or not it was changed above. An empty
    // selection is -1 and would become a huge unsigned number, so it isn't sent.
    if (rxHf->currentIndex() >= 0)
        theManager()->setRxAntSw(uint(rxHf->currentIndex()));
}

// Unlike onAntHfRx, this stores the antenna only while the per-band box is ticked.
void vtrReceiverWindow::onAntVhfRx(int index)
{
    AntSwitcher* switcher = AntSwitcher::instance();
    if (switcher->rxVhfCombo && index >= 0 && index < switcher->rxVhfCombo->count())
        switcher->rxVhfCombo->setCurrentIndex(index);
    if (index >= 0 && switcher->savePerBandBox && switcher->savePerBandBox->isChecked())
        AntSaver::instance()->setRxAnt(uint(checkedBand()), uint(index));
}

// Ticking the option takes the present state as the starting point: window 0 gives the saver its
// band and HF or VHF range, and each window tuned to 60 MHz or below stores its HF transmit
// antenna.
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

// ---- panorama zoom, knob, fixed centre and stereo ----

void vtrReceiverWindow::setZoomFromPanel(float zoom)
{
    // For an amateur band the zoom is also stored, so it comes back with the band; elsewhere only
    // the panorama changes.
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
    // Each key press multiplies the zoom by 1.5 up to 32: 1 becomes 1.5, then 2.25, and 25 stops
    // at 32 instead of 37.5.
    if (isMine(receiver))
        setZoomFromPanel(std::min(panorama->zoomScaleValue() * 1.5f, 32.0f));
}

void vtrReceiverWindow::panelZoomDown(uint receiver)
{
    // The lower limit is 1, the whole span: 1.2 / 1.5 would be 0.8 and becomes 1.
    if (isMine(receiver))
        setZoomFromPanel(std::max(panorama->zoomScaleValue() / 1.5f, 1.0f));
}

// The knob of channel 1 doubles as the notch tuner while notches are enabled and one is selected;
// otherwise it tunes VFO B. Here step is added to the frequency as it stands, not multiplied by
// the tuning step as in panelVfo.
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

// While the centre is fixed, the lock button and the keys that copy or swap the VFOs are disabled,
// and the view goes back to zoom 1.
void vtrReceiverWindow::setFixedDdsFreq(bool enable, double freqDds)
{
    buttonLockAll->setEnabled(!enable);
    panorama->setCenterFreq(freqDds, false);
    panorama->setLockDDS(enable);
    buttonVfoAToVfoB->setEnabled(!enable);
    buttonVfoAFromVfoB->setEnabled(!enable);
    buttonVfoAReplaceVfoB->setEnabled(!enable);
    // The zoom position isn't pulled away from under a drag in progress; the scale is reset all
    // the same.
    if (!panorama->dragging())
        panorama->placeZoomPos(0);
    panorama->placeZoomScale(1.0f);
    panorama->updateFreqGrid();
    panorama->needsRepaint = true;
}

void vtrReceiverWindow::setWfmStereo(uint receiver, bool state)
{
    // Returning when the state is already shown avoids a needless repaint.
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

// The counterpart of popBandStack: it copies the present tuning, mode and zoom into the current
// entry of the band's stack.
void vtrReceiverWindow::updateBandStack()
{
    const int band = bandWidget->checkedId();
    // While the band buttons and the stack name different bands, nothing is written; otherwise one
    // band's tuning would land in the other's entry.
    if (band != bandStack->currentBand())
        return;
    BandStackItem* item = bandStack->item(band);
    if (!item || item->current() < 0 || item->current() >= item->entries().size())
        return;
    BandStackParam param;
    // ddsPos counts tenths of a hertz with the sign reversed: -141000000 gives 14100000 Hz.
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
    // One slot serves both uses: a name in the list loads that profile, a new name saves the
    // present settings under it.
    const bool known = std::any_of(userProfiles.cbegin(), userProfiles.cend(),
                                   [&](const QuickProfile& p) { return p.name == value; });
    if (known)
        changeProfile(value);
    else
        addPofile(value);
}

// Appends without checking the name, so callers must do that as proffileChanged does; of two equal
// names changeProfile would find only the first.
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
    // Kept as a fraction of the sample rate so that it fits another rate: 12000 at 48000 is stored
    // as 0.25 and comes back as 24000 at 96000. A rate of 0 stores 0 instead of dividing by it.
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
    // The mode comes before AGC, filter, step and the DSP buttons, because applyMode loads its own
    // values for these and would overwrite the profile's.
    changedMode(p.modulation);
    comboBoxAgc->setCurrentIndex(p.agcIndex);
    // A negative index would turn into a huge unsigned number, so the widget gets 0 for it.
    filtersWidget->setFilter(uint(std::max(p.filterIndex, 0)));
    changedFilter2(p.filterIndex, true);
    comboBoxStep->setCurrentIndex(p.stepIndex);

    panorama->placeLevelOffset(p.levelOffset);
    panorama->updateLevelGrid();
    panorama->placeLevelRange(p.levelRange);
    panorama->updateLevelGrid();
    const int divider = truncated(p.dividerPos);
    // The second value is held to the panorama's present height: a divider saved at 600 in a
    // panorama now 450 high passes 600 and 450.
    panorama->placeDivider(divider, std::min<qint64>(panorama->heightPixels(), divider));
    panorama->updateLevelGrid();
    if (!panorama->dragging()) {
        const qint64 rate = panorama->sampleRate;
        const qint64 half = rate / 2;
        // The fraction is scaled to the present rate and held within half of it on either side,
        // 48000 each way at 96000.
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
    // Called directly, because setChecked doesn't emit clicked and emits nothing at all if the
    // button was already checked.
    changedTxFilter(p.txVfo);
}
