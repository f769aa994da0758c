// The receiver window's filter and VFO slots: the passband, VFO A and B, their exchange, the
// transmit VFO and the second receiver.
#include "vtrReceiverWindow.h"

#include "AntSaver.h"
#include "AntSwControlInd.h"
#include "BandStack.h"
#include "BandWidget.h"
#include "ExtMeter.h"
#include "FiltersWidgets.h"
#include "Manager.h"
#include "Panorama.h"
#include "SMeter.h"
#include "Scale.h"
#include "SyncControl.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrReceiverWindowHelpers.h"
#include "vtrVolumeControl.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QSignalBlocker>

using ReceiverWindowHelpers::rpxState;

// ---- Filters -----------------------------------------------------------------------------------

void vtrReceiverWindow::changedFilter2(int value, bool check)
{
    applyFilter(value, check);
}

// With check set, choosing the filter already stored for this band and mode stops early; without
// it the filter is applied and sent again.
void vtrReceiverWindow::applyFilter(int value, bool check)
{
    if (!deviceFunctions || value < 0)
        return;
    const int band = checkedBand();
    const int mode = bandMode.value(band);
    // Set ahead of the early return, so the user filter flag is right even when the choice is a
    // repeat.
    theManager()->setUserFilter(int(trx), value == 9);
    if (check && bandModeFilter[band][mode] == value)
        return;
    // Stored first: the filter row announces the new choice, which then finds it in place.
    bandModeFilter[band][mode] = value;
    filtersWidget->setFilter(uint(value));
    // An index past the device's own filters has no fixed edges and takes those stored by
    // changedBandFilter. If a mode has 9 filters, 0 to 8 use the device's edges and 9 the stored
    // ones.
    const DeviceFunctionsAbstract::Edges edges = value < deviceFunctions->filterCount(uint(mode))
                                                     ? deviceFunctions->filterEdges(uint(mode), uint(value))
                                                     : bandModeFilterEdges[band][mode];
    command->rxFilter(trx, 0, edges.first, edges.second);
    panorama->setSimmetricVaribleFilterA((deviceFunctions->filterMode(uint(mode)) & 0xff) != 0);
    const DeviceFunctionsAbstract::Edges limits = deviceFunctions->filterLimits(uint(mode));
    panorama->setFilterALimits(limits.first, limits.second);
    panorama->setBandFilterAFreq(edges.first, edges.second, false);
    panorama->setVisibleFilterA(deviceFunctions->filterFlag());
    if (catCommand)
        catCommand->rxFilter(trx, 0, edges.first, edges.second);
    emit changedBandFilter(trx, edges.first, edges.second);
    // The panorama holds its edges at ten times their value, so 27000 there is reported as 2700.
    SyncControl::instance()->setFilter(int(trx), int(panorama->vfoA.filterLow * 0.1),
                                       int(panorama->vfoA.filterHigh * 0.1));
}

void vtrReceiverWindow::changedBandFilter(double low, double high)
{
    if (!deviceFunctions)
        return;
    // The panorama is moved only if it does not already show these edges, as it does when the
    // change began there.
    if (!qFuzzyCompare(low, panorama->vfoA.filterLow * 0.1) || !qFuzzyCompare(high, panorama->vfoA.filterHigh * 0.1))
        panorama->setBandFilterAFreq(low, high, false);
    const int band = checkedBand();
    const int mode = bandMode.value(band);
    bandModeFilter[band][mode] = int(filtersWidget->currentFilter());
    bandModeFilterEdges[band][mode] = qMakePair(low, high);
    command->rxFilter(trx, 0, low, high);
    if (catCommand)
        catCommand->rxFilter(trx, 0, low, high);
    // The row moves to the index after the device's filters. Should that choice come back to
    // applyFilter, the edges it falls back on are those stored above, so storing has to come
    // first.
    filtersWidget->setFilter(uint(deviceFunctions->maxFilterCount()));
    theManager()->setUserFilter(int(trx), true);
    emit changedBandFilter(trx, low, high);
    SyncControl::instance()->setFilter(int(trx), int(low), int(high));
}

// ---- VFOs --------------------------------------------------------------------------------------

void vtrReceiverWindow::changedVfoA(double value)
{
    // The sender must be read here in the slot and passed on as a source, since it decides which
    // widget already shows the value. Anything but the panorama or the scale counts as outside.
    const QObject* from = sender();
    applyVfoA(value, from == panorama ? VfoSource::Panorama : from == scaleVfoA ? VfoSource::Scale : VfoSource::Outside,
              true);
}

// The reduced variant: it skips the VHF switching and the receive antenna, and for outside callers
// still takes the tuning from the panorama instead of from rpxState.
void vtrReceiverWindow::changedVfoA2(double value)
{
    const QObject* from = sender();
    applyVfoA(value, from == panorama ? VfoSource::Panorama : VfoSource::OutsideKeepPanorama, false);
}

// Follows a band that VFO A tuned into: stack, buttons, mode and noise blankers.
void vtrReceiverWindow::switchBandTo(int band)
{
    if (bandStackEnabled)
        bandStack->selectBand(band);
    // Must be set before applyVfoA stores the tuning and replays the band's settings, as those
    // steps write to the entry of currentBand.
    currentBand = band;
    {
        const QSignalBlocker blocker(bandWidget);
        bandWidget->setBand(band);
    }
}

void vtrReceiverWindow::applyVfoA(double value, VfoSource source, bool full)
{
    if (full) {
        // Exactly 60 MHz still counts as below VHF; only a higher frequency switches the meters
        // and the antenna saver over.
        const bool vhf = value > 60000000.0;
        smeter->setScaleFlag(vhf);
        extMeter->setVhf(vhf);
        AntSaver::instance()->setVhf(vhf);
        if (!qFuzzyCompare(antSwControlInd->vfoA(), value))
            antSwControlInd->setVfoA(value);
    }

    // The scale already shows its own value, so it only goes to rpxState, and none of the band,
    // transmit or CAT steps below run in this call.
    if (source == VfoSource::Scale) {
        rpxState()->setVfo2(trx, 0, qlonglong(value));
        return;
    }
    if (!deviceFunctions)
        return;
    {
        // Blocked so that setting the scale does not come back as a change made on the scale.
        const QSignalBlocker blocker(scaleVfoA);
        scaleVfoA->setFreq(value);
    }
    const int c = bandOfFrequency(value);
    const bool changed = c != currentBand && c < bandCenterFreq.size();
    if (changed)
        switchBandTo(c);
    if (currentBand < bandCenterFreq.size()) {
        // For an outside change the centre and offset come from rpxState; otherwise they come from
        // the panorama, whose position is in tenths, so 15000 is stored as 1500.
        if (source == VfoSource::Outside) {
            bandCenterFreq[currentBand] = rpxState()->ddsFreq(trx);
            bandFilterAFreq[currentBand] = rpxState()->ifFreq(trx, 0);
        } else {
            bandCenterFreq[currentBand] = panorama->centerFreq();
            bandFilterAFreq[currentBand] = panorama->vfoA.pos * 0.1;
        }
    }
    if (changed) {
        // These slots store what they are given under currentBand. Had switchBandTo not run first,
        // the new band's noise blanker settings would overwrite those of the band just left.
        applyMode(bandMode[c]);
        changedNb1(bandNb1[c]);
        changedNb2(bandNb2[c]);
    }
    if (source == VfoSource::Panorama && full) {
        setRxAntBand(c);
        // Tuning calls this often, so the antenna switch is updated only when the band differs
        // from the last one handled.
        if (c >= 0 && c != lastRxAntennaBand) {
            lastRxAntennaBand = c;
            onAntSwUpdate();
        }
    }
    // The last entry stands for frequencies outside the amateur bands: with 12 entries, 0 to 10
    // are amateur bands and 11 is the rest.
    const int amateur = bandCenterFreq.size() - 1;
    if (buttonVfoATx->isChecked())
        txInBand = currentBand < amateur;
    if (catCommand)
        catCommand->rxVfo(trx, 0, value);
    rpxState()->setVfo(trx, 0, qlonglong(value));
    // The transmitter follows whichever VFO has the transmit button, so tuning A while B transmits
    // sends B's frequency again.
    const double txFreq = double(buttonVfoATx->isChecked() ? scaleVfoA->frequency() : scaleVfoB->frequency());
    command->txOscFreq(trx, txFreq);
    // Each amateur band brings back its own pan and zoom; outside them the view stays as it is.
    if (currentBand < amateur) {
        panorama->setPanOffset(bandPanOffset[currentBand]);
        panorama->setPanScale(bandPanScale[currentBand]);
        panorama->setZoomPos(bandZoomPos[currentBand]);
        panorama->setZoomScale(bandZoomScale[currentBand]);
    }
    emit currentVfoChanged(trx, 0, double(scaleVfoA->frequency()));
    emit currentVfoChanged(trx, 1, double(scaleVfoB->frequency()));
    reportSync();
    updateStateRPTR();
}

void vtrReceiverWindow::changedVfoB(double value)
{
    if (!deviceFunctions)
        return;
    // The widget that sent the change already shows it, so only the other one is set, and a change
    // from elsewhere sets both. This keeps the two from answering each other.
    const QObject* from = sender();
    if (from == panorama) {
        const QSignalBlocker blocker(scaleVfoB);
        scaleVfoB->setFreq(value);
    } else {
        if (from != scaleVfoB) {
            const QSignalBlocker blocker(scaleVfoB);
            scaleVfoB->setFreq(value);
        }
        panorama->setVfoB(value);
    }
    if (!qFuzzyCompare(antSwControlInd->vfoB(), value))
        antSwControlInd->setVfoB(value);
    // With fewer than two tuning ranges there is a single entry, 0. Otherwise the checked button
    // chooses it, and checkedId() gives -1 if none is checked, which the next test rejects.
    const int entry = tuningRangeList.size() < 2 ? 0 : groupGlobalBandVfoB->checkedId();
    if (entry >= 0 && entry < vfoBBandFreq.size())
        vfoBBandFreq[entry] = value;
    // This list holds only amateur bands, so its size is the limit as it stands; for VFO A one is
    // taken off the length of bandCenterFreq.
    const int amateur = amateurBandList.size();
    const int b = bandOfFrequency(value);
    if (buttonVfoBTx->isChecked())
        txInBand = b < amateur;
    if (catCommand)
        catCommand->rxVfo(trx, 1, value);
    rpxState()->setVfo(trx, 1, qlonglong(value));
    const double txFreq = double(buttonVfoATx->isChecked() ? scaleVfoA->frequency() : scaleVfoB->frequency());
    command->txOscFreq(trx, txFreq);
    emit currentVfoChanged(trx, 0, double(scaleVfoA->frequency()));
    emit currentVfoChanged(trx, 1, double(scaleVfoB->frequency()));
    reportSync();
    if (b >= 0 && b != lastVfoBBand) {
        lastVfoBBand = b;
        // The antenna depends on VFO B only while A is not transmitting, but the band is noted
        // either way.
        if (!buttonVfoATx->isChecked())
            onAntSwUpdate();
    }
}

void vtrReceiverWindow::setVfoA_To_VfoB()
{
    // The copy is asked for through rpxState; the scale of VFO B is not touched here.
    if (deviceFunctions)
        rpxState()->setVfo(trx, 1, scaleVfoA->frequency());
}

void vtrReceiverWindow::setVfoA_From_VfoB()
{
    if (deviceFunctions)
        rpxState()->setVfo(trx, 0, scaleVfoB->frequency());
}

void vtrReceiverWindow::replaceVfo()
{
    if (!deviceFunctions)
        return;
    // Both frequencies are read before either is set. If the first call changed scale A, reading
    // it afterwards would give both VFOs the old frequency of B.
    const qint64 a = scaleVfoA->frequency();
    const qint64 b = scaleVfoB->frequency();
    rpxState()->setVfo(trx, 0, b);
    rpxState()->setVfo(trx, 1, a);
}

void vtrReceiverWindow::changedTxFilter(int id)
{
    const QObject* from = sender();
    applyTxVfo(id, from == panorama, from == groupVfoTx);
}

void vtrReceiverWindow::applyTxVfo(int id, bool fromPanorama, bool fromGroup)
{
    if (!deviceFunctions)
        return;
    // The button is checked before the state is read below, because the split decision looks at
    // the buttons and not at id. An id without a button leaves the present choice, which is then
    // sent again.
    if (!fromGroup)
        if (QAbstractButton* button = groupVfoTx->button(id))
            button->setChecked(true);
    if (!fromPanorama && (id == 0 || id == 1))
        panorama->setTxFilter(id);
    bool split;
    // Split means that VFO B transmits, and txInBand is judged by the band of the VFO that does.
    if (buttonVfoATx->isChecked()) {
        txInBand = currentBand < bandCenterFreq.size() - 1;
        split = false;
    } else {
        txInBand = bandOfFrequency(double(scaleVfoB->frequency())) < amateurBandList.size();
        split = true;
    }
    if (catCommand)
        catCommand->catSplit(trx, split);
    command->rxSplit(trx, split);
    theManager()->setSplit(trx, split);
    onAntSwUpdate();
}

void vtrReceiverWindow::changeRxB(bool state)
{
    // Filter B, the sliders with index 1 and channel 1 all belong to the second receiver and are
    // switched together. Its sliders are only disabled, so they keep their positions while it is
    // off.
    panorama->setVisibleFilterB(state);
    volumeControl->volumeSlider(1)->setEnabled(state);
    volumeControl->balanceSlider(1)->setEnabled(state);
    command->receiverChannelEnable(trx, 1, state);
    if (catCommand)
        catCommand->catSubRX(trx, state);
    theManager()->setSubRx(trx, state);
    emit subRxEnabledChanged(trx, state);
}
