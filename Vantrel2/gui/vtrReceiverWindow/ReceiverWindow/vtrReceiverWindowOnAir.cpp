// The receiver window on air: state push and view adaptation, MOX and Tune, VFO/RIT/XIT and panel
// tuning, CTCSS, repeater and burst tone, and the antenna indicators.
#include "vtrReceiverWindow.h"
#include "vtrReceiverWindowHelpers.h"

#include "AntSaver.h"
#include "AntSwControlInd.h"
#include "AntSwitcher.h"
#include "BandWidget.h"
#include "CheckedConnect.h"
#include "CtcssControl.h"
#include "DriveControl.h"
#include "Equalizer.h"
#include "FreeTx.h"
#include "ExtMeter.h"
#include "FiltersWidgets.h"
#include "KeySequence.h"
#include "KnobControl.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "MicrophoneControl.h"
#include "ModulationWidget.h"
#include "NumPad.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SMeter.h"
#include "Scale.h"
#include "SensorsControl.h"
#include "SyncControl.h"
#include "Transmitter.h"
#include "ViewMediators.h"
#include "VtrDockWidget.h"
#include "VtrSlider.h"
#include "sqlControl.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrVolumeControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Keeps the radio, the panorama, the device manager and the shared sync objects in step with this
// window in receive and transmit. initStates pushes the state of the controls out to them;
// syncStates runs it and then applies the settings stored per band and mode. changedTx and
// changedTone key the radio and lock the controls, and setStop returns to receive with both slots
// disconnected. Tuning steps end in setRxVfo, setVfo or setVfo2, where channel 0 is VFO A and 1 is
// VFO B. Scales count in hertz, but the panorama's pos and zoomPos in tenths of a hertz.
vtrReceiverWindow::OnAirDelays vtrReceiverWindow::onAirDelays;

namespace {

using ReceiverWindowHelpers::rpxState;

constexpr double vhfEdge = 60000000.0; // Hz; exactly this is still HF
// Tone indexes run from 0 to 41; setToneCTCSS and setTxToneCTCSS turn away the rest.
constexpr int toneCount = 42;

// Runs a function when the scope ends, however it ends.
template <typename F>
class ScopeExit
{
public:
    explicit ScopeExit(F f) : m_f(std::move(f)) {}
    ~ScopeExit() { m_f(); }
    // Copying is ruled out because a copy would run the function a second time when it is
    // destroyed.
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F m_f;
};

// The waterfall is not fed while the flag is set; cleared on every way out.
struct WaterfallHold
{
    // The flag is a plain bool and not a count, so if two holds overlap, the first one to end
    // already lets the waterfall run again.
    explicit WaterfallHold(Panorama* p) : panorama(p) { panorama->wfSuspended = true; }
    ~WaterfallHold() { panorama->wfSuspended = false; }
    Panorama* panorama;
};

// The knob's current step (1, 10, 50 or 100 Hz by its step id) is both the multiplier of a click
// and the grid the positions snap to.
int knobStep()
{
    const int step = KnobControl::instance()->currentStep();
    // An unexpected step falls back to 1, so the result can serve as a multiplier and a grid
    // without being zero.
    return step == 10 || step == 50 || step == 100 ? step : 1;
}

} // namespace

// ---- Shared helpers ----------------------------------------------------------------------------

bool vtrReceiverWindow::trxInManager() const
{
    Manager* m = theManager();
    // Tests both that a manager exists and that it knows this transceiver: with 2 transceivers,
    // only 0 and 1 pass.
    return m && trx < m->tranceivers();
}

int vtrReceiverWindow::currentMicIndex() const
{
    return micControl->currentMic();
}

int vtrReceiverWindow::currentMicGain() const
{
    const int mic = currentMicIndex();
    // With no microphone selected, or an index past the sliders, the gain reads as 0.
    return mic >= 0 && mic < micGainSliders.size() ? micGainSliders[mic]->value() : 0;
}

void vtrReceiverWindow::switchMeters(bool tx)
{
    smeter->SetTx(tx);
    extMeter->setTx(tx);
    extMeter->update();
}

// Gives the panorama the level offset and scale for transmit or for the current band. changedTx
// and changedTone call it last, after the radio and the meters have been switched.
void vtrReceiverWindow::switchLevelDisplay(bool tx)
{
    if (tx) {
        // CW without monitor (or without a CW tone on the radio) keeps the receive display.
        const bool cwTone = deviceFunctions && deviceFunctions->hasCwTone();
        if (currentModulation() == CW && (!cwTone || !theManager()->mon()))
            return;
        panorama->applyPanOffset(txPanOffset);
        panorama->applyPanScale(txPanScale);
        return;
    }
    // The band must be in the amateur list and have both a stored offset and a stored scale;
    // otherwise the display keeps what it has.
    if (currentBand >= 0 && currentBand < amateurBandList.size() && currentBand < bandPanOffset.size()
        && currentBand < bandPanScale.size()) {
        panorama->applyPanOffset(bandPanOffset[currentBand]);
        panorama->applyPanScale(bandPanScale[currentBand]);
    }
}

// The counterpart of the disconnects in setStop. It must run only after them, since a second
// connection would call each slot twice per toggle.
void vtrReceiverWindow::reconnectTxButtons()
{
    CHECKED_CONNECT(buttonMox, SIGNAL(toggled(bool)), this, SLOT(changedTx(bool)));
    CHECKED_CONNECT(buttonTone, SIGNAL(toggled(bool)), this, SLOT(changedTone(bool)));
}

QPushButton* vtrReceiverWindow::buttonCtcss() const
{
    // Looked up by object name on each call. Callers use the result directly, so the button must
    // exist and keep this name.
    return findChild<QPushButton*>("ButtonCTCSSEnable");
}

// ---- State push --------------------------------------------------------------------------------

void vtrReceiverWindow::initStates(bool state)
{
    Manager* m = theManager();
    AntSwitcher* antSwitcher = nullptr;
    // Only transceiver 0 drives the antenna memory, the same rule as in setRxAntBand. With no band
    // checked, band 0 is used.
    if (trx == 0) {
        antSwitcher = AntSwitcher::instance();
        if (antSwitcher->savePerBandBox && antSwitcher->savePerBandBox->isChecked()) {
            AntSaver* saver = AntSaver::instance();
            const bool vhf = double(scaleVfoA->frequency()) > vhfEdge;
            if (saver->isVhf() != vhf)
                saver->setVhf(vhf);
            saver->setBand(uint(std::max(0, bandWidget->checkedId())), false);
        }
    }

    // One forced re-application of the squelch state.
    const bool sql = buttonSql->isChecked();
    // Steps through the opposite state and then the real one. If the squelch control already
    // matches, both passes refresh it; if it differs, only the second does. Either way it is
    // refreshed at least once and ends on the button's state.
    for (bool value : {!sql, sql}) {
        if (squelchControl->sqlButton != value) {
            squelchControl->sqlButton = value;
            squelchControl->refresh();
        }
    }

    command->rxAgcGain(trx, 0, sliderRf->value());
    command->rxAgcMode(trx, 0, comboBoxAgc->currentIndex());
    command->rxANF(trx, buttonDspAnf->isChecked());
    command->rxNR(trx, buttonDspNr->isChecked());
    command->rxNB1(trx, buttonDspNb1->isChecked());
    command->rxNB2(trx, buttonDspNb2->isChecked());
    command->rxBin(trx, buttonDspBin->isChecked());
    command->rxEqualizer(trx, rxEqEnabled);
    command->rxEqualizer(trx, equalizer->rxLevels());

    // The manager is told the same button states as the radio. An echo that comes back to
    // setBinFromManager and its neighbours finds the button already set and changes nothing.
    m->setBin(trx, buttonDspBin->isChecked());
    m->setNr(trx, buttonDspNr->isChecked());
    m->setAnf(trx, buttonDspAnf->isChecked());
    m->setNb1(trx, buttonDspNb1->isChecked());
    m->setNb2(trx, buttonDspNb2->isChecked());
    m->setRxEq(trx, buttonRxEqEnable->isChecked());
    m->setTxEq(trx, buttonTxEqEnable->isChecked());

    command->txVox(trx, buttonVox->isChecked());
    command->rxSql(trx, trx, buttonSql->isChecked());

    ctcssControl->command->ctcssTone(ctcssControl->trx, ctcssControl->rxTone);
    ctcssControl->command->ctcssTxTone(ctcssControl->trx, ctcssControl->txTone);
    ctcssControl->apply();

    const bool split = buttonVfoBTx->isChecked();
    if (catCommand)
        catCommand->catSplit(trx, split);
    command->rxSplit(trx, split);
    m->setSplit(trx, split);

    // These two signals are emitted on the manager directly, so the window first checks that the
    // manager has this transceiver.
    if (trxInManager()) {
        emit m->apfChanged(trx, buttonDspApf->isChecked());
        emit m->dseChanged(trx, buttonDspDse->isChecked());
    }
    command->wfmStereo(trx, buttonStereo->isChecked());
    if (trx == 0)
        command->txDrive(trx, sliderDrive->value());
    command->txMicValue(uint(currentMicIndex()), currentMicGain());

    // The volume control has its own command object and transceiver number, and its levels are
    // sent through those rather than the window's.
    vtrCommand* volumeCommand = volumeControl->command();
    const uint volumeTrx = volumeControl->trx();
    volumeCommand->rxVolume(volumeTrx, 0, volumeControl->volumeSlider(0)->value());
    volumeCommand->rxVolume(volumeTrx, 1, volumeControl->volumeSlider(1)->value());
    volumeCommand->rxBalance(volumeTrx, 0, volumeControl->balanceSlider(0)->value());
    volumeCommand->rxBalance(volumeTrx, 1, volumeControl->balanceSlider(1)->value());

    command->receiverChannelEnable(trx, 1, buttonRx2->isChecked());
    m->setSubRx(trx, buttonRx2->isChecked());
    panorama->setVisibleFilterB(buttonRx2->isChecked());

    changedSql(buttonSql->isChecked());

    const int band = checkedBand();
    // A band without a stored mode falls back to the modulation now shown. This value also goes to
    // the filter lookup and to SyncControl below, so they agree on one mode.
    const int mode = band < bandMode.size() ? bandMode[band] : currentModulation();
    const double centre = panorama->centerFreq();
    command->rxMode(trx, 0, mode);
    command->rxOscFreq(trx, centre);
    emit changedSkimmerFreq(trx, centre);
    // pos is in tenths of a hertz: 12000 is sent as an offset of 1200 Hz. In spect mode the offset
    // is 0.
    command->rxDownConvert(trx, 0, panorama->spect ? 0.0 : panorama->vfoA.pos * 0.1);
    // The transmit oscillator follows whichever VFO has its transmit button checked.
    command->txOscFreq(trx, double(buttonVfoBTx->isChecked() ? scaleVfoB->frequency() : scaleVfoA->frequency()));
    command->txMicAgcEnable(trx, micControl->agcAction() && micControl->agcAction()->isChecked());

    const int rit = spinBoxRitOffset->value();
    const bool ritOn = buttonRit->isChecked();
    // Switched off, the radio simply gets offset 0, while CAT gets the switch and the offset
    // separately. With 150 in the box and RIT off, the radio is sent 0 and CAT is sent "off" and
    // 150.
    command->rxRit(trx, 0, ritOn ? rit : 0);
    m->setRitOffset(trx, ritOn ? rit : 0);
    if (catCommand) {
        catCommand->rxRitEnable(trx, 0, ritOn);
        catCommand->rxRit(trx, 0, rit);
    }
    m->setRit(trx, ritOn);
    // The last value the manager receives is the one from the box, not the 0 sent above while RIT
    // is off. It was read into rit before any of these calls.
    m->setRitOffset(trx, rit);

    const int xit = spinBoxXitOffset->value();
    const bool xitOn = buttonXit->isChecked();
    m->setXit(trx, xitOn);
    if (catCommand)
        catCommand->rxXitEnable(trx, 0, xitOn);
    command->rxXit(trx, 0, xitOn ? xit : 0);
    m->setXitOffset(trx, xitOn ? xit : 0);

    const bool mute = buttonMuteRx->isChecked();
    command->rxMute(trx, 0, mute);
    command->rxMute(trx, 1, mute);
    m->setMute(trx, mute);

    if (trx == 0 && transmitter)
        transmitter->setCurrentMic(currentMicIndex());

    // Both indexes are tested because the mode can come from the stored list as well as from the
    // current modulation.
    if (band < bandModeFilter.size() && mode >= 0 && mode < bandModeFilter[band].size())
        changedFilter2(bandModeFilter[band][mode], true);
    command->txMic(trx, currentMicIndex());
    changedBurstToneParam();

    // The panorama re-sends its own state.
    const double target = panorama->centerFreq();
    panorama->command->rxOscFreq(panorama->trx, target);
    emit panorama->changedSkimmerFreq(panorama->trx, target);
    panorama->command->rxDownConvert(panorama->trx, 0, panorama->vfoA.pos * 0.1);
    const double vfoB = panorama->spect ? 0.0 : panorama->vfoB.pos * 0.1;
    // vfoB.pos is an absolute frequency, whereas vfoA.pos is an offset from the centre, so the
    // centre is subtracted here. A pos of 71500000 with the centre at 7100000 gives 50000 Hz.
    panorama->command->rxDownConvert(panorama->trx, 1, vfoB - target);
    panorama->wfStep = waterfallStep(options->panoramaOptions->ui->slSpectrWfRate->value());

    // Sent as a fraction of full scale, which setTonFromManagerDrive and setDriveFromManager
    // multiply out again: 40 of 100 becomes 0.4. The lower limit of 1 avoids dividing by zero when
    // a slider has no range.
    m->setToneDrive(trx, double(sliderToneDrive->value()) / std::max(1, sliderToneDrive->maximum()));
    m->setDrive(trx, double(sliderDrive->value()) / std::max(1, sliderDrive->maximum()));
    m->setRf(trx, sliderRf->value());
    m->setMicId(trx, uint(std::max(0, currentMicIndex())));
    m->setMicGain(trx, currentMicGain());
    if (trx == 0 && transmitter)
        transmitter->setCurrentMic(currentMicIndex());

    SyncControl* sync = SyncControl::instance();
    sync->setVfoA(int(trx), double(scaleVfoA->frequency()));
    sync->setVfoB(int(trx), double(scaleVfoB->frequency()));
    sync->setModulation(int(trx), mode);
    sync->setRitEnable(int(trx), ritOn);
    sync->setRitOffset(int(trx), rit);
    sync->setFilter(int(trx), panorama->vfoA.filterLow / 10, panorama->vfoA.filterHigh / 10);

    rpxState()->setVfo(trx, 0, scaleVfoA->frequency());
    rpxState()->setVfo(trx, 1, scaleVfoB->frequency());

    if (!buttonMox->isChecked() && !buttonTone->isChecked())
        emit changedSkimmerFreq(trx, centre);

    NfmSync* nfm = NfmSync::instance();
    const int r = int(trx);
    nfm->setBurstTone(r, burstToneButton()->isChecked());
    nfm->setRptr(r, buttonRptr->isChecked());
    nfm->setCtcss(r, buttonCtcss()->isChecked());
    // checkedId is -1 when no mode button is checked; it then counts as mode 0.
    nfm->setCtcssMode(r, NfmSync::CtcssTone(std::max(0, groupCtcssMode->checkedId())));
    nfm->setBurstToneFreq(r, burstToneFrequency->value());
    nfm->setBurstToneTimeout(r, burstToneTimeout->value());
    // The shared shift is in whole kilohertz, so 1.5 goes out as 1. onRptrShiftChanged allows for
    // that when the value comes back.
    nfm->setRptrShift(r, int(spinBoxRptrShift->value()));
    nfm->setCtcssRxId(r, ctcssRxTone->currentIndex());
    nfm->setCtcssTxId(r, ctcssTxTone->currentIndex());
    nfm->setCtcssLevel(r, spinBoxCtcssLevel->value());

    command->ctcssEnable(trx, buttonCtcss()->isChecked());
    command->ctcssTone(trx, ctcssRxTone->currentIndex());
    command->ctcssTxTone(trx, ctcssTxTone->currentIndex());
    command->ctcssLevel(spinBoxCtcssLevel->value());

    // The stored sub-receiver and transmit side are applied only on request and once settings have
    // been read. syncStates passes false and so keeps what the window shows.
    if (state && settingsRead) {
        buttonRx2->setChecked(settingsRxBEnable);
        if (QAbstractButton* tx = groupVfoTx->button(settingsRxBTx ? 1 : 0))
            tx->setChecked(true);
        panorama->setTxFilter(settingsRxBTx ? 1 : 0);
        panorama->needsRepaint = true;
    }

    // With the window as the timer's context, the call is dropped if the window is destroyed
    // before the delay ends.
    QTimer::singleShot(onAirDelays.initDisable, this, &vtrReceiverWindow::onDisableInit);
    emit currentVfoChanged(trx, 0, double(scaleVfoA->frequency()));
    emit currentVfoChanged(trx, 1, double(scaleVfoB->frequency()));
}

float vtrReceiverWindow::waterfallStep(int sliderValue)
{
    return float(1.0 - std::clamp(sliderValue * 0.02, 0.1, 0.95));
}

// ---- View adaptation ---------------------------------------------------------------------------

void vtrReceiverWindow::on4K(bool state)
{
    // Set first, because adaptToWidth at the end chooses its width limits by this flag.
    is4K = state;
    smeter->set4K(state);
    equalizer->set4K(state);
    filtersWidget->set4K(state);
    bandWidget->set4K(state);
    modulationWidget->set4K(state);

    const QSize icon = state ? QSize(32, 32) : QSize(24, 24);
    for (QPushButton* b : findChildren<QPushButton*>("ButtonLineout"))
        b->setIconSize(icon);
    ctcssRxTone->setFixedWidth(state ? 110 : 70);
    ctcssTxTone->setFixedWidth(state ? 110 : 70);

    for (QComboBox* box : {comboBoxAgc, comboBoxStep, ctcssRxTone, ctcssTxTone, cbRxAntHf, cbTxAntHf,
                           cbRxAntVhf, cbTxAntVhf}) {
        // Blocks only the box's own signals, so the rewriting below is not taken for a user's
        // choice; the model behind the box can still report changed items.
        const QSignalBlocker blocker(box);
        for (int i = 0; i < box->count(); ++i) {
            const QString text = box->itemText(i);
            // Setting an item to the text it already has counts as no change in the standard item
            // model. Going through a blank text makes the second call a real one.
            box->setItemText(i, QStringLiteral("  "));
            box->setItemText(i, text);
        }
    }
    if (transmitter)
        transmitter->updateTabText();
    // Only for a remote radio, and only after a delay. Whether the MOX button is visible is read
    // when the timer fires, not now.
    if (mediatorRemote->remote())
        QTimer::singleShot(onAirDelays.remoteTx, this,
                           [this] { updateTxAvailability(buttonMox->isVisible()); });
    onControlsVisible(modulationWidget->modulation());
    onMicVisible(mediatorMicrophone->visible());
    adaptToWidth(size());
}

void vtrReceiverWindow::adaptToWidth(const QSize& size)
{
    const int w = size.width();
    // If the label sits directly in the window, its parent is the window itself, and hiding that
    // would hide everything.
    if (QWidget* antennas = lbRxAntInd->parentWidget(); antennas && antennas != this)
        antennas->setVisible(w >= (is4K ? 1380 : 950));
    // Three quarters of the right-hand third of the frequency line: of its share, not of the width
    // it was laid out to, which follows the meter's own least width and so would only shrink.
    const int meter = int(0.75 * w / 3);
    // At a width of 1200 the share is 300 and is used as it is. At 300 it is 75, which is raised
    // to 100, or to 200 in 4K.
    smeter->setMinimumWidth(is4K ? std::clamp(meter, 200, 830) : std::clamp(meter, 100, 600));
    const bool stepVisible = w >= (is4K ? 1508 : 1035);
    if (QWidget* label = findChild<QWidget*>("LabelVfoStep"))
        label->setVisible(stepVisible);
    comboBoxStep->setVisible(stepVisible);
    filtersWidget->setCompactMode(w < (is4K ? 1564 : 1081));
    widgetBandModeTools->setFixedHeight(options->panoramaOptions->ui->chbDisplay4K->isChecked() ? 32 : 22);
}

void vtrReceiverWindow::resizeEvent(QResizeEvent* event)
{
    widgetSecondaryToolsOverlay->setFixedSize(widgetSecondaryTools->size());
    // The limits are measured against the width of the secondary tool row, not the window size
    // carried by the event.
    adaptToWidth(widgetSecondaryTools->size());
    QWidget::resizeEvent(event);
}

void vtrReceiverWindow::changeEvent(QEvent* event)
{
    // ActivationChange arrives both when a window gains and when it loses activation;
    // isActiveWindow leaves only the gain. Transceiver 0's window does not claim the key handling
    // here.
    if (trx != 0 && event->type() == QEvent::ActivationChange && isActiveWindow())
        KeySequence::instance()->setParentWidget(this);
    QWidget::changeEvent(event);
}

void vtrReceiverWindow::closeEvent(QCloseEvent* event)
{
    emit sClose();
    QWidget::closeEvent(event);
}

void vtrReceiverWindow::setRxEnable(int index, bool enable)
{
    // Even for this window's own receiver the dock stays as it is while the S-meter action is
    // unchecked, so enabling the receiver cannot bring back a meter that was switched off.
    if (uint(index) != trx || index < 0 || !smeter->showSMeterAction()->isChecked())
        return;
    dockSmeterKT9->setVisible(enable);
}

void vtrReceiverWindow::setMemStations(QList<Station> list)
{
    panorama->memoryStations = list;
    panorama->needsRepaint = true;
}

void vtrReceiverWindow::onVisibleCwControls(bool state)
{
    buttonSpeed->setVisible(state);
    sliderCwSpeed->setVisible(state);
}

void vtrReceiverWindow::onLockControlsInTx(bool state)
{
    const bool enable = !state;
    // The mode button, layout widget and combo boxes may be missing and are tested for null;
    // menuButton and bandWidget must exist.
    if (QWidget* b = modulationWidget->modeButton())
        b->setEnabled(enable);
    modulationWidget->menuButton()->setEnabled(enable);
    if (QWidget* box = modulationWidget->layoutWidget())
        box->setEnabled(enable);
    if (QComboBox* combo = modulationWidget->comboWidget())
        combo->setEnabled(enable);
    bandWidget->setEnabled(enable);
    if (QComboBox* combo = bandWidget->comboBox())
        combo->setEnabled(enable);
}

bool vtrReceiverWindow::isCwActive() const
{
    const int mode = currentModulation();
    // LSB and USB count as CW too while break-in is enabled, so USB with the button checked gives
    // true.
    return mode == CW || ((mode == LSB || mode == USB) && buttonBreakInEnable->isChecked());
}

// ---- Transmit state ----------------------------------------------------------------------------

void vtrReceiverWindow::changedTx(bool state)
{
    if (!deviceFunctions)
        return;
    const WaterfallHold hold(panorama);
    // The microphone, burst tone, CTCSS and drive settings go out before trxMode keys the radio,
    // so that transmission starts with them already in place. On release none of this is sent.
    if (state) {
        command->txMic(trx, currentMicIndex());
        if (catCommand)
            catCommand->txMicValue(trx, currentMicGain());
        command->burstToneParam(trx, burstToneFrequency->value(), burstToneDeviation->value());
        // The transmit tone is sent as on only when CTCSS is enabled and its mode is not RxOnly;
        // in RxOnly mode the tone enable is false although CTCSS is on.
        ctcssControl->command->ctcssTxEnable(trx, ctcssControl->enabled && ctcssControl->mode != CtcssControl::RxOnly);
        squelchControl->refresh();
        command->txDrive(trx, sliderDrive->value());
        command->ctcssTone(trx, ctcssControl->rxTone);
        command->ctcssTxTone(trx, ctcssControl->txTone);
    }
    SyncControl::instance()->setTrxState(int(trx), state);
    if (catCommand)
        catCommand->mox(trx, state);
    command->trxMode(trx, 0, state);
    panorama->setTxEnable(state);
    switchMeters(state);
    lockGuiInTX(state);
    if (trxInManager())
        rpxState()->setTrx(trx, state);
    switchLevelDisplay(state);
}

void vtrReceiverWindow::changedTone(bool state)
{
    // The tone level is sent before tonMode starts the tone.
    command->txToneDrive(trx, sliderToneDrive->value());
    // While MOX is on, the panorama and the meters already show transmit, so the tone leaves them
    // alone and sends no tonMode.
    if (!buttonMox->isChecked()) {
        command->txDrive(trx, sliderDrive->value());
        command->tonMode(trx, 0, state);
        panorama->setTxEnable(state);
        switchMeters(state);
    }
    if (catCommand)
        catCommand->mox(trx, state);
    SyncControl::instance()->setTrxState(int(trx), state);
    lockGuiInTX(state);
    theManager()->setTone(trx, state);
    switchLevelDisplay(state);
}

void vtrReceiverWindow::setMoxChacked(uint tranceiver, bool state)
{
    if (tranceiver != trx || buttonMox->isChecked() == state)
        return;
    // "GEN" (the last entry of the band widget) transmits only when free transmit allows it; a
    // release always goes through.
    if (state && bandWidget->checkedId() == bandWidget->bands().size() - 1 && !FreeTx::instance()->genTx)
        return;
    const WaterfallHold hold(panorama);
    // The slot is named so that this change does not run through changedTx. The calls that follow
    // cover only part of it: trxMode, the drive and lockGuiInTX are not among them.
    setButtonQuietly(buttonMox, state, SLOT(changedTx(bool)));
    if (state)
        command->txMic(trx, currentMicIndex());
    if (trxInManager())
        rpxState()->setTrx(trx, state);
    if (catCommand)
        catCommand->mox(trx, state);
    panorama->setTxEnable(state);
    switchMeters(state);
    switchLevelDisplay(state);
    panorama->wfSuspended = false;
    rpxState()->setTrx(trx, state);
}

void vtrReceiverWindow::lockGuiInTX(bool state)
{
    lockDspControls(state);
    // The widgets found by name may be missing, hence the null test in the loop. The casts give
    // the braced list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(scaleVfoA), findChild<QWidget*>("WidgetVfoATx"),
                       findChild<QWidget*>("WidgetVfoBTx"), widgetBandModeTools,
                       findChild<QWidget*>("ReceiverWindowWidgetGlobalBandVfoB"),
                       findChild<QWidget*>("WidgetScaleVfoB"),
                       findChild<QWidget*>("ReceiverWindowWidgetGlobalBand"),
                       static_cast<QWidget*>(buttonLockAll), static_cast<QWidget*>(buttonNumPad)})
        if (w)
            w->setEnabled(!state);
    AntSwitcher* antSwitcher = AntSwitcher::instance();
    const bool rxAnt = antSwitcher->buttonRxAnt && antSwitcher->buttonRxAnt->isChecked();
    // While the switcher's buttonRxAnt is checked, the HF receive antenna box stays disabled even
    // after transmission ends.
    cbRxAntHf->setEnabled(!(rxAnt || state));
    cbTxAntHf->setEnabled(!state);
    cbRxAntVhf->setEnabled(!state);
    cbTxAntVhf->setEnabled(!state);
    // Leaving transmit does not undo the user's lock: with buttonLockAll checked the panorama
    // stays locked when state is false.
    const bool lock = state || buttonLockAll->isChecked();
    panorama->setLockDDS(lock);
    panorama->setLockFilter(lock);
}

void vtrReceiverWindow::lockDspControls(bool state)
{
    // On a remote radio the DSP controls are neither locked nor unlocked here, so they stay usable
    // during transmit.
    if (deviceFunctions && deviceFunctions->isRemote())
        return;
    for (QWidget* w : {findChild<QWidget*>("LeftWidget"), findChild<QWidget*>("RightWidget"),
                       static_cast<QWidget*>(buttonDspBin), static_cast<QWidget*>(buttonDspNr),
                       static_cast<QWidget*>(buttonDspNb1), static_cast<QWidget*>(buttonDspNb2),
                       static_cast<QWidget*>(buttonDspAnf), static_cast<QWidget*>(buttonDspApf),
                       static_cast<QWidget*>(buttonDspDse), static_cast<QWidget*>(buttonRxEqEnable)})
        if (w)
            w->setEnabled(!state);
}

void vtrReceiverWindow::setStop()
{
    if (!deviceFunctions)
        return;
    // Without this, unchecking the two buttons below would run changedTx and changedTone and send
    // their release commands. The signatures must match those in reconnectTxButtons.
    QObject::disconnect(buttonMox, SIGNAL(toggled(bool)), this, SLOT(changedTx(bool)));
    QObject::disconnect(buttonTone, SIGNAL(toggled(bool)), this, SLOT(changedTone(bool)));
    // Declared after the disconnects, so the slots are connected again when the function ends,
    // after the last widget has been restored.
    const ScopeExit reconnect([this] { reconnectTxButtons(); });
    buttonMox->setChecked(false);
    buttonTone->setChecked(false);

    panorama->setTxEnable(false);
    panorama->setLockDDS(false);
    panorama->setLockFilter(false);
    panorama->setSampleRate(deviceFunctions->rxBandwidth());
    // txSpan is kept in tenths of a hertz, hence the factor of 10.
    panorama->txSpan = qint64(deviceFunctions->txBandwidth() * 10);
    panorama->needsRepaint = true;
    switchMeters(false);

    for (QWidget* w : {widgetBandModeTools, findChild<QWidget*>("ReceiverWindowWidgetGlobalBandVfoB"),
                       findChild<QWidget*>("WidgetScaleVfoB"), findChild<QWidget*>("WidgetVfoBTx"),
                       findChild<QWidget*>("ReceiverWindowWidgetGlobalBand"), static_cast<QWidget*>(buttonLockAll)})
        if (w)
            w->setEnabled(true);
    lockDspControls(false);
    scaleVfoA->setEnabled(true);
    if (QWidget* w = findChild<QWidget*>("WidgetVfoATx"))
        w->setEnabled(true);
}

void vtrReceiverWindow::syncStates()
{
    // Passing false leaves the sub-receiver and the transmit side as they are now instead of
    // taking them from the stored settings.
    initStates(false);
    Manager* m = theManager();
    m->setCtcssLevel(spinBoxCtcssLevel->value());
    command->ctcssEnable(trx, buttonCtcss()->isChecked());
    command->ctcssTone(trx, ctcssRxTone->currentIndex());
    command->ctcssTxTone(trx, ctcssTxTone->currentIndex());
    command->ctcssLevel(spinBoxCtcssLevel->value());

    // The band stack timer is stopped while the settings below are applied and started again after
    // them.
    if (bandStackEnabled)
        bandStackTimer->stop();
    const int mode = currentModulation();
    const int band = checkedBand();
    if (band < bandMode.size())
        bandMode[band] = mode;
    command->rxMode(trx, 0, mode);
    if (catCommand)
        catCommand->rxMode(trx, 0, mode);
    panorama->mode = mode;
    panorama->needsRepaint = true;

    // The size of modAnf stands in for modApf, modNr, modAgcMode and modVfoStep as well, so these
    // lists must be kept at the same length. The same goes for modSql and modSqlLevel below.
    if (mode < modAnf.size()) {
        changedAnf(modAnf[mode]);
        changedApf(modApf[mode]);
        changedNr(modNr[mode]);
        changedAgcMode(modAgcMode[mode]);
        changedVfoStep(modVfoStep[mode]);
    }
    if (band < bandModeFilter.size() && band < bandMode.size() && bandMode[band] < bandModeFilter[band].size())
        changedFilter2(bandModeFilter[band][bandMode[band]], false);
    if (mode < modSql.size()) {
        changedSql(modSql[mode]);
        changedSqlValue(modSqlLevel[mode]);
    }
    if (squelchControl->modulation != mode) {
        squelchControl->modulation = mode;
        squelchControl->refresh();
    }
    if (panorama->spect)
        panorama->setSpect(false);
    // The repeater belongs to NFM. If it was not on, rptrPop finds nothing to restore, but setRPTR
    // still enables the VFO B controls and reports the state.
    if (mode != NFM)
        setRPTR(false);
    // With drive sync on, the drive stored for this band and mode is not loaded; setVfo keeps the
    // same rule.
    if (!driveSync() && band < bandModeDrive.size() && mode < bandModeDrive[band].size())
        sliderDrive->setValue(int(bandModeDrive[band][mode]));

    SyncControl* sync = SyncControl::instance();
    sync->setModulation(int(trx), mode);
    sync->setRitEnable(int(trx), buttonRit->isChecked());
    sync->setRitOffset(int(trx), spinBoxRitOffset->value());
    sync->setFilter(int(trx), panorama->vfoA.filterLow / 10, panorama->vfoA.filterHigh / 10);
    if (bandStackEnabled)
        bandStackTimer->start();

    setCTCSS_Mode(groupCtcssMode->checkedId());
    ctcssControl->command->ctcssTone(ctcssControl->trx, ctcssControl->rxTone);
    ctcssControl->command->ctcssTxTone(ctcssControl->trx, ctcssControl->txTone);
    ctcssControl->apply();
    QTimer::singleShot(onAirDelays.preampResync, this, &vtrReceiverWindow::changedPreampMode);
    command->vacEnable(trx, buttonVac->isChecked());
}

void vtrReceiverWindow::changedVoicePlay(bool state)
{
    buttonVoiceRec->setEnabled(!state);
    command->voicePlay(trx, state);
    emit theManager()->voicePlay(trx, state);
}

void vtrReceiverWindow::changedTxVoicePlay(bool state)
{
    Manager* m = theManager();
    QAbstractButton* power = m->powerButton.data();
    // A missing power button counts as switched on. Playback over the air is refused while MOX is
    // disabled or a recording is running.
    if ((power && !power->isChecked()) || !buttonMox->isEnabled() || buttonVoiceRec->isChecked())
        return;
    // Set before MOX is pressed, because setChecked runs directly connected slots at once and they
    // should already find the flag.
    if (state)
        voicePlayTx = true;
    buttonMox->setChecked(state);
    buttonVoiceRec->setEnabled(!state);
    command->voicePlay(trx, state);
    emit m->voicePlay(trx, state);
}

void vtrReceiverWindow::onTxInfo()
{
    // Readings are passed on only while MOX or Tune is on.
    if (!buttonMox->isChecked() && !buttonTone->isChecked())
        return;
    SensorsControl* sensors = SensorsControl::instance();
    const float power = sensors->powerRms();
    rpxState()->setTxPower(power);
    // Below a power reading of 3 the ratio is reported as 1.0 and the sensor is not asked: 2.5
    // gives 1.0, while 3.0 gives the measured value.
    rpxState()->setTxSwr(power < 3.0f ? 1.0f : sensors->swr());
}

// ---- VFO, RIT/XIT and panel tuning -------------------------------------------------------------

void vtrReceiverWindow::setRxVfo(uint trx, uint channel, qlonglong Hz, bool moveDDS)
{
    // Nothing is tuned here during MOX or Tune or under the lock. panelIF and the other step
    // functions that end here rely on this test and carry none of their own.
    if (buttonMox->isChecked() || buttonTone->isChecked() || buttonLockAll->isChecked() || trx != this->trx)
        return;
    const Korvane::RpxTrxState* state = rpxState();
    // std::clamp needs its lower limit not to exceed the upper one. Taking the larger of the two
    // as the upper limit keeps that true even when vfoMax is below vfoMin.
    const double f = double(std::clamp<qlonglong>(Hz, state->vfoMin(), std::max(state->vfoMin(), state->vfoMax())));
    const double ifOffset = panorama->spect ? 0.0 : panorama->filterAFreq();
    if (moveDDS) {
        if (channel != 0) {
            panorama->setVfoB(f);
            const QSignalBlocker blocker(scaleVfoB);
            scaleVfoB->setFreq(f);
        } else {
            // Moves the centre and keeps the filter's offset: for 7100000 Hz with an offset of
            // 2000 the centre goes to 7098000.
            panorama->setCenterFreq(f - ifOffset, false);
            // Blocked so that the scale's own change signal does not start a second round of
            // tuning.
            const QSignalBlocker blocker(scaleVfoA);
            scaleVfoA->setFreq(f);
        }
        return;
    }
    if (channel != 0) {
        panorama->setVfoB(f);
        return;
    }
    const double s = panorama->span();
    // VFO A may move within 80 percent of the half span before the centre has to follow: with a
    // span of 100000 Hz that is 40000 on either side.
    const double w = std::trunc(s * 0.5 * 0.8);
    double centre = panorama->centerFreq();
    const double l = f - centre;
    const double margin = w - std::abs(l);
    double offset;
    // Still inside the limit, only the filter moves. With the centre at 7000000 and a limit of
    // 40000, a target of 7030000 gives offset 30000. In each branch, centre plus offset equals the
    // target.
    if (margin >= 0) {
        offset = l;
    } else if (margin < -2 * s) {
        centre = f;
        offset = 0;
    } else if (l <= 0) {
        offset = -w;
        centre += margin;
    } else {
        // Just past the upper limit the filter stays at the edge and the centre moves by the
        // excess. For a target of 7050000 the margin is -10000, so the centre becomes 7010000 and
        // the offset 40000. The branch above mirrors this.
        offset = w;
        centre -= margin;
    }
    {
        const QSignalBlocker blocker(scaleVfoA);
        scaleVfoA->setFreq(centre + offset);
    }
    panorama->setCenterFreq(centre, false);
    panorama->setFilterAFreq(offset, false);
}

void vtrReceiverWindow::zoomFollowsIf()
{
    if (!options->panoramaOptions->ui->chbZoomCenterVFOA->isChecked())
        return;
    // pos is already in tenths of a hertz, the unit of the zoom position, so it is stored without
    // conversion.
    const qint64 z = panorama->spect ? 0 : panorama->vfoA.pos;
    if (currentBand >= 0 && currentBand < bandZoomPos.size())
        bandZoomPos[currentBand] = z;
    panorama->jumpZoomPos(z);
}

void vtrReceiverWindow::panelIF(uint receiver, int step)
{
    if (receiver != trx)
        return;
    const int index = std::clamp(comboBoxStep->currentIndex(), 0, int(Panorama::tuningSteps.size()) - 1);
    const double s = Panorama::tuningSteps[std::size_t(index)] * 0.1;
    qint64 h = qint64(std::trunc(step * s + double(scaleVfoA->frequency())));
    // Steps finer than 1 Hz would give a grid of 0 and a division by zero in the modulo below, so
    // the grid is at least 1.
    const qint64 g = std::max<qint64>(qint64(s), 1);
    // Snaps in the direction of travel. From 7100030 with a 100 Hz step, one step up gives
    // 7100130, which is rounded up to 7100200; one step down gives 7099930, rounded down to
    // 7099900. A step of 0 is not snapped.
    if (step > 0) {
        // The double modulo keeps the remainder between 0 and g - 1 even for a negative h, where %
        // alone would give a negative result.
        const qint64 r = ((h % g) + g) % g;
        if (r != 0)
            h += g - r;
    } else if (step < 0) {
        h -= ((h % g) + g) % g;
    }
    panorama->stopMoveFreq();
    setRxVfo(receiver, 0, h, false);
    zoomFollowsIf();
}

void vtrReceiverWindow::panelIF_2(uint receiver, int step)
{
    if (receiver != trx)
        return;
    panorama->stopMoveFreq();
    // Here step is in hertz and not a number of tuning steps, and the result is not snapped to a
    // grid.
    setRxVfo(receiver, 0, scaleVfoA->frequency() + step, false);
    zoomFollowsIf();
}

void vtrReceiverWindow::panelVfo_2(uint receiver, uint channel, int step)
{
    if (receiver != trx)
        return;
    const Scale* scale = channel != 0 ? scaleVfoB : scaleVfoA;
    panorama->stopMoveFreq();
    // With moveDDS set, tuning VFO A moves the centre and keeps the filter offset, so the zoom
    // position needs no update.
    setRxVfo(receiver, channel, scale->frequency() + step, true);
}

double vtrReceiverWindow::currentStepHz() const
{
    // An empty selection (-1) counts as the first step. The table is in tenths of a hertz, so the
    // entry is scaled by 0.1.
    const int index = std::clamp(comboBoxStep->currentIndex(), 0, int(Panorama::tuningSteps.size()) - 1);
    return Panorama::tuningSteps[std::size_t(index)] * 0.1;
}

void vtrReceiverWindow::panelRitOffset(uint receiver, uint, int step)
{
    if (receiver != trx)
        return;
    spinBoxRitOffset->setValue(int(spinBoxRitOffset->value() + currentStepHz() * step));
}

void vtrReceiverWindow::panelXitOffset(uint receiver, uint, int step)
{
    if (receiver != trx || buttonLockAll->isChecked())
        return;
    spinBoxXitOffset->setValue(int(spinBoxXitOffset->value() + currentStepHz() * step));
}

void vtrReceiverWindow::snapKnobPositions(int grid)
{
    panorama->setRoundFreq(0, grid);
    panorama->setRoundFreq(1, grid);
}

void vtrReceiverWindow::panelKt9Vfo2(uint receiver, uint channel, int step)
{
    if (receiver != trx || buttonLockAll->isChecked() || buttonMox->isChecked() || buttonTone->isChecked())
        return;
    const int k = knobStep();
    const double base = double(channel != 0 ? scaleVfoB->frequency() : scaleVfoA->frequency());
    // The count is multiplied by the knob's step: 3 clicks at 50 Hz add 150 Hz to the chosen VFO.
    setVfo2(trx, channel, double(step) * k + base);
    panorama->setVfoA(double(scaleVfoA->frequency()), true);
    // Rounding comes last, so it works on the positions the move has just set.
    snapKnobPositions(k);
}

void vtrReceiverWindow::panelKt9IF2(uint receiver, uint channel, int step)
{
    if (receiver != trx || buttonMox->isChecked() || buttonTone->isChecked())
        return;
    const int k = knobStep();
    // Both positions are read before setVfo changes the tuning; the test below needs to know where
    // the zoom stood relative to VFO A before this step.
    const qint64 a = panorama->vfoA.pos;
    const qint64 z = panorama->zoomPos;
    setVfo(trx, channel, double(step) * k + double(scaleVfoA->frequency()));
    panorama->setVfoA(double(scaleVfoA->frequency()), true);
    snapKnobPositions(k);
    if (!options->panoramaOptions->ui->chbZoomCenterVFOA->isChecked())
        return;
    // The limit of 1000 is in tenths, so the zoom counts as having been on VFO A when it was at
    // most 100 Hz away. Otherwise the new position is stored as the zoom position.
    if (std::llabs(a - z) <= 1000) {
        panorama->restoreZoomPos();
        return;
    }
    storeZoomAtVfoA();
}

void vtrReceiverWindow::storeZoomAtVfoA()
{
    // filterAFreq is in hertz and the zoom position in tenths, so 1234.56 is rounded to 12346.
    const qint64 z = panorama->spect ? 0 : qint64(std::llround(panorama->filterAFreq() * 10));
    if (currentBand >= 0 && currentBand < amateurBandList.size() && currentBand < bandZoomPos.size())
        bandZoomPos[currentBand] = z;
    panorama->setZoomPos(z);
}

void vtrReceiverWindow::setVfo(uint receiver, uint channel, double value)
{
    // The lock holds VFO A only; VFO B can still be set through here.
    if (receiver != trx)
        return;
    if (channel == 0) {
        if (buttonLockAll->isChecked())
            return;
        changedVfoA(value);
    } else if (channel == 1) {
        changedVfoB(value);
    }
    if (driveSync())
        return;
    // Read after the frequency has changed, so the drive values loaded are those stored for the
    // band the window is on now.
    const int band = bandWidget->checkedId();
    const int mode = currentModulation();
    if (band >= 0 && band < bandToneDrive.size())
        sliderToneDrive->setValue(int(bandToneDrive[band]));
    if (band >= 0 && band < bandModeDrive.size() && mode < bandModeDrive[band].size())
        sliderDrive->setValue(int(bandModeDrive[band][mode]));
}

void vtrReceiverWindow::setVfo2(uint receiver, uint channel, double value)
{
    if (receiver != trx)
        return;
    if (channel == 0) {
        if (buttonLockAll->isChecked())
            return;
        // Differs from setVfo in that it leaves the drive sliders alone and, if the option is set,
        // moves the zoom along with VFO A.
        changedVfoA2(value);
        if (options->panoramaOptions->ui->chbZoomCenterVFOA->isChecked())
            storeZoomAtVfoA();
    } else if (channel == 1) {
        changedVfoB(value);
    }
}

void vtrReceiverWindow::setRitValue(int value)
{
    // The sender tells which side already holds the new value, and that side is not written again.
    // A direct call has no sender, so both the box and the panorama are updated.
    const QObject* from = sender();
    if (from != spinBoxRitOffset) {
        // Only this slot is kept away from the box's change; other listeners still hear it.
        const bool wired =
            QObject::disconnect(spinBoxRitOffset, SIGNAL(valueChanged(int)), this, SLOT(setRitValue(int)));
        spinBoxRitOffset->setValue(value);
        if (wired)
            CHECKED_CONNECT(spinBoxRitOffset, SIGNAL(valueChanged(int)), this, SLOT(setRitValue(int)));
    }
    if (from != panorama)
        panorama->setRitValue(0, value);
    // Taken from the box after it has limited the value. With 120 in the box and RIT off, CAT and
    // the manager get 0, while SyncControl below still gets 120.
    const int offset = buttonRit->isChecked() ? spinBoxRitOffset->value() : 0;
    if (catCommand)
        catCommand->rxRit(trx, 0, offset);
    {
        // The manager's echo of the offset in effect (0 while switched off) must not reset the box.
        const QScopedValueRollback<bool> sending(sendingOffset, true);
        theManager()->setRitOffset(trx, offset);
    }
    SyncControl::instance()->setRitOffset(int(trx), value);
}

void vtrReceiverWindow::setXitValue(int value)
{
    // Follows the same steps as setRitValue, but has no SyncControl call at the end.
    const QObject* from = sender();
    if (from != spinBoxXitOffset) {
        // Only this slot is kept away from the box's change; other listeners still hear it.
        const bool wired =
            QObject::disconnect(spinBoxXitOffset, SIGNAL(valueChanged(int)), this, SLOT(setXitValue(int)));
        spinBoxXitOffset->setValue(value);
        if (wired)
            CHECKED_CONNECT(spinBoxXitOffset, SIGNAL(valueChanged(int)), this, SLOT(setXitValue(int)));
    }
    if (from != panorama)
        panorama->setXitValue(0, value);
    const int offset = buttonXit->isChecked() ? spinBoxXitOffset->value() : 0;
    if (catCommand)
        catCommand->rxXit(trx, 0, offset);
    {
        // The manager's echo of the offset in effect (0 while switched off) must not reset the box.
        const QScopedValueRollback<bool> sending(sendingOffset, true);
        theManager()->setXitOffset(trx, offset);
    }
}

int vtrReceiverWindow::tuningRangeOf(double value) const
{
    // Both ends belong to a range, and where two ranges share an edge the first in the list wins.
    // A frequency outside them gives -1, which the number pad slots take as a refusal.
    for (int i = 0; i < tuningRangeList.size(); ++i)
        if (double(tuningRangeList[i].lower) <= value && value <= double(tuningRangeList[i].upper))
            return i;
    return -1;
}

void vtrReceiverWindow::setVfoAFromNuPad(double value)
{
    // The pad closes first, so it goes away even when the lock or an unknown frequency stops the
    // tuning.
    menuNumPad->hide();
    if (buttonLockAll->isChecked())
        return;
    const int index = tuningRangeOf(value);
    if (index < 0)
        return;
    // The global band is switched before the frequency is set, so that the value lands in the
    // range it belongs to. With a single range there is nothing to switch.
    if (tuningRangeList.size() > 1 && index != groupGlobalBand->checkedId())
        changedGlobalBand(index);
    changedVfoA(value);
}

void vtrReceiverWindow::setVfoBFromNuPad(double value)
{
    menuNumPad->hide();
    const int band = checkedBand();
    // With the repeater on in NFM, VFO B is derived from VFO A and the shift, so a typed frequency
    // is refused.
    if (buttonRptr->isChecked() && band < bandMode.size() && bandMode[band] == NFM)
        return;
    const int index = tuningRangeOf(value);
    if (index < 0)
        return;
    if (tuningRangeList.size() > 1 && index != groupGlobalBandVfoB->checkedId())
        changedGlobalBandB(index);
    changedVfoB(value);
}

void vtrReceiverWindow::setSkimmerFreq(uint receiver, double freq)
{
    if (receiver == trx && !buttonMox->isChecked() && !buttonTone->isChecked())
        emit changedSkimmerFreq(trx, freq);
}

// ---- CTCSS, repeater and burst tone ------------------------------------------------------------

void vtrReceiverWindow::setEnableCTCSS(bool state)
{
    // The radio is addressed only when the state really changes; NfmSync is told each time. The
    // tone setters below follow the same pattern.
    if (state != ctcssControl->enabled) {
        ctcssControl->enabled = state;
        ctcssControl->command->ctcssEnable(trx, state);
        ctcssControl->command->ctcssTxEnable(trx, state);
        ctcssControl->apply();
    }
    NfmSync::instance()->setCtcss(int(trx), state);
}

void vtrReceiverWindow::setToneCTCSS(int index)
{
    // A blanked box (-1) or an index past the tone list goes nowhere.
    if (index < 0 || index >= toneCount)
        return;
    if (index != ctcssControl->rxTone) {
        ctcssControl->rxTone = index;
        ctcssControl->command->ctcssTone(trx, index);
    }
    NfmSync::instance()->setCtcssRxId(int(trx), index);
}

void vtrReceiverWindow::setTxToneCTCSS(int index)
{
    if (index < 0 || index >= toneCount)
        return;
    if (index != ctcssControl->txTone) {
        ctcssControl->txTone = index;
        ctcssControl->command->ctcssTxTone(trx, index);
    }
    NfmSync::instance()->setCtcssTxId(int(trx), index);
}

void vtrReceiverWindow::setCTCSS_Mode(int index)
{
    if (index != ctcssControl->mode) {
        ctcssControl->mode = index;
        ctcssControl->apply();
    }
    NfmSync::instance()->setCtcssMode(int(trx), NfmSync::CtcssTone(index));
}

void vtrReceiverWindow::setRPTR(bool state)
{
    if (state) {
        // A second push (band or mode change with the repeater on) keeps the saved state.
        if (!rptrState.pushed)
            rptrPush();
        buttonVfoBTx->setChecked(true);
        changedTxFilter(1);
        // The shift box is in kilohertz: with VFO A at 145600000 and a shift of -600, VFO B goes
        // to 145000000. This and the next step come after rptrPush, which saves the values they
        // overwrite.
        changedVfoB(double(scaleVfoA->frequency()) + spinBoxRptrShift->value() * 1000.0);
        buttonRx2->setChecked(false);
    } else {
        rptrPop();
    }
    for (QWidget* w : {static_cast<QWidget*>(scaleVfoB), static_cast<QWidget*>(buttonVfoATx),
                       static_cast<QWidget*>(buttonVfoBTx), static_cast<QWidget*>(buttonVfoAToVfoB),
                       static_cast<QWidget*>(buttonVfoAFromVfoB), static_cast<QWidget*>(buttonVfoAReplaceVfoB)})
        w->setEnabled(!state);
    panorama->setLockTrxFilter(state);
    NfmSync::instance()->setRptr(int(trx), state);
}

void vtrReceiverWindow::rptrPush()
{
    rptrState.pushed = true;
    rptrState.subRx = buttonRx2->isChecked();
    rptrState.txOnVfoA = buttonVfoATx->isChecked();
    rptrState.vfoBFreq = double(scaleVfoB->frequency());
}

void vtrReceiverWindow::rptrPop()
{
    if (!rptrState.pushed)
        return;
    // Cleared before the controls are touched, so a second call finds nothing left to restore.
    rptrState.pushed = false;
    buttonRx2->setChecked(rptrState.subRx);
    if (rptrState.txOnVfoA) {
        buttonVfoATx->setChecked(true);
        changedTxFilter(0);
    } else {
        buttonVfoBTx->setChecked(true);
        changedTxFilter(1);
    }
    changedVfoB(rptrState.vfoBFreq);
}

void vtrReceiverWindow::updateStateRPTR()
{
    const int band = checkedBand();
    if (band < bandMode.size() && bandMode[band] == NFM && buttonRptr->isChecked()) {
        const double v = double(scaleVfoA->frequency()) + spinBoxRptrShift->value() * 1000.0;
        {
            // With the scale's signals blocked, its listeners do not hear of the move; the
            // panorama, CAT and the shared state are therefore told one by one below.
            const QSignalBlocker blocker(scaleVfoB);
            scaleVfoB->setFreq(v);
        }
        panorama->setVfoB(v);
        panorama->needsRepaint = true;
        if (catCommand)
            catCommand->rxVfo(trx, 1, v);
        rpxState()->setVfo(trx, 1, scaleVfoB->frequency());
    }
    // The shift is shared even when the repeater is off or the mode is not NFM.
    NfmSync::instance()->setRptrShift(int(trx), int(spinBoxRptrShift->value()));
}

void vtrReceiverWindow::onRptrShiftChanged(int receiver, int value)
{
    if (uint(receiver) != trx)
        return;
    // The shared shift is whole kilohertz: a box holding 1.5 already says 1.
    if (int(spinBoxRptrShift->value()) != value)
        spinBoxRptrShift->setValue(value);
}

void vtrReceiverWindow::changedBurstToneParam()
{
    // Only the shared frequency is updated here; the radio gets frequency and deviation together
    // when changedTx keys it.
    NfmSync::instance()->setBurstToneFreq(int(trx), burstToneFrequency->value());
}

// ---- Antennas ----------------------------------------------------------------------------------

void vtrReceiverWindow::onAntSwUpdate()
{
    if (!antSwControlInd->hasAntennas())
        return;
    AntSwitcher* antSwitcher = AntSwitcher::instance();
    const bool txOnA = buttonVfoATx->isChecked();
    const double centre = panorama->centerFreq();
    const double vfoB = double(scaleVfoB->frequency());
    // The transmit side decides what is compared: the panorama centre when VFO A transmits,
    // otherwise the frequency of VFO B. Exactly 60 MHz still counts as HF.
    const bool txVhf = txOnA ? centre > vhfEdge : vfoB > vhfEdge;
    const int band = txOnA ? bandWidget->checkedId() : bandOfFrequency(vfoB);

    if (antSwitcher->savePerBandBox && antSwitcher->savePerBandBox->isChecked() && band >= 0) {
        const int a = AntSaver::instance()->txAnt(uint(band));
        if (txVhf) {
            // On HF a stored antenna marked as receive-only is not selected for transmit, and the
            // box keeps its present choice.
            cbTxAntVhf->setCurrentIndex(a);
        } else if (!antSwitcher->isRxOnly(a)) {
            cbTxAntHf->setCurrentIndex(a);
        }
    }

    const bool rxVhf = centre > vhfEdge;
    cbRxAntHf->setVisible(!rxVhf);
    cbRxAntVhf->setVisible(rxVhf);
    lbRxAntInd->setText(rxVhf ? QStringLiteral("RX VHF") : QStringLiteral("RX HF"));
    // Receive and transmit are reported separately because in split the two can fall on different
    // sides of the edge.
    emit antSwitcher->rxVhfMode(trx, rxVhf);

    cbTxAntHf->setVisible(!txVhf);
    cbTxAntVhf->setVisible(txVhf);
    lbTxAntInd->setText(txVhf ? QStringLiteral("TX VHF") : QStringLiteral("TX HF"));
    emit antSwitcher->txVhfMode(trx, txVhf);
}

void vtrReceiverWindow::onTxHfEnable(int index, bool state)
{
    // This is the role under which the standard item model keeps an item's flags. The 33 below is
    // 1 + 32, selectable and enabled; 0 greys the entry out and makes it impossible to choose.
    constexpr int flagsRole = Qt::UserRole - 1;
    const QVariant flags = state ? 33 : 0;
    // A negative index addresses all the entries at once; one past the end is ignored further
    // down.
    if (index < 0) {
        const QColor colour = state ? QColor(236, 42, 42) : QColor(Qt::gray);
        for (int i = 0; i < cbTxAntHf->count(); ++i) {
            cbTxAntHf->setItemData(i, flags, flagsRole);
            cbTxAntHf->setItemData(i, colour, Qt::ForegroundRole);
        }
        return;
    }
    if (index >= cbTxAntHf->count())
        return;
    cbTxAntHf->setItemData(index, flags, flagsRole);
    cbTxAntHf->setItemData(index, state ? QColor(QRgb(0x00002A)) : QColor(Qt::gray), Qt::ForegroundRole);
}

void vtrReceiverWindow::setRxAntBand(int index)
{
    if (trx != 0 || index < 0)
        return;
    AntSwitcher* antSwitcher = AntSwitcher::instance();
    if (!antSwitcher->savePerBandBox || !antSwitcher->savePerBandBox->isChecked())
        return;
    AntSaver* saver = AntSaver::instance();
    const bool vhf = double(scaleVfoA->frequency()) > vhfEdge;
    // HF or VHF is selected before the band is set, in the same order as in initStates.
    if (saver->isVhf() != vhf)
        saver->setVhf(vhf);
    saver->setBand(uint(index), true);
}

void vtrReceiverWindow::setTxAntSplitBand(int index)
{
    if (index < 0 || index == txAntennaSplitBand)
        return;
    txAntennaSplitBand = index;
    // The split band affects the transmit antenna only while VFO A is not the transmit side.
    if (!buttonVfoATx->isChecked())
        onAntSwUpdate();
}

void vtrReceiverWindow::onAntHfTx(int index)
{
    if (index < 0)
        return;
    AntSwitcher* antSwitcher = AntSwitcher::instance();
    // The switcher has one HF transmit box per transceiver, so the list must reach as far as this
    // one. For VHF there is a single box, as onAntVhfTx shows.
    if (trx < uint(antSwitcher->txHfCombos.size()))
        antSwitcher->txHfCombos[int(trx)]->setCurrentIndex(index);
    if (!antSwitcher->savePerBandBox || !antSwitcher->savePerBandBox->isChecked())
        return;
    const double vfoB = double(scaleVfoB->frequency());
    if (buttonVfoATx->isChecked()) {
        // The choice is remembered only if the centre really is on HF and a band is checked, so an
        // HF antenna is not stored for a VHF band. onAntVhfTx applies the opposite test.
        if (panorama->centerFreq() <= vhfEdge && bandWidget->checkedId() >= 0)
            AntSaver::instance()->setTxAnt(uint(bandWidget->checkedId()), index);
    } else if (vfoB <= vhfEdge) {
        AntSaver::instance()->setTxAnt(uint(bandOfFrequency(vfoB)), cbTxAntHf->currentIndex());
    }
}

void vtrReceiverWindow::onAntVhfTx(int index)
{
    AntSwitcher* antSwitcher = AntSwitcher::instance();
    // The switcher's box may be missing or hold fewer entries than this window's box, so both are
    // tested before the index is passed on.
    if (antSwitcher->txVhfCombo && index >= 0 && index < antSwitcher->txVhfCombo->count())
        antSwitcher->txVhfCombo->setCurrentIndex(index);
    if (!antSwitcher->savePerBandBox || !antSwitcher->savePerBandBox->isChecked())
        return;
    const double vfoB = double(scaleVfoB->frequency());
    if (buttonVfoATx->isChecked()) {
        if (panorama->centerFreq() > vhfEdge && bandWidget->checkedId() >= 0)
            AntSaver::instance()->setTxAnt(uint(bandWidget->checkedId()), index);
    } else if (vfoB > vhfEdge) {
        AntSaver::instance()->setTxAnt(uint(bandOfFrequency(vfoB)), cbTxAntVhf->currentIndex());
    }
}
