// The receiver window's connections to the objects that outlive it: the shared services, the
// device manager, its command objects, the RPX state mirror and its line-out channel; and the
// rest of its own widget wiring.

#include "vtrReceiverWindow.h"
#include "vtrReceiverWindowHelpers.h"

#include "AntSaver.h"
#include "AntSwitcher.h"
#include "BandWidget.h"
#include "CheckedConnect.h"
#include "DeviceFunctionsAbstract.h"
#include "DriveControl.h"
#include "ExtMeter.h"
#include "KeyControl.h"
#include "KnobControl.h"
#include "LineOutManager.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "MicSync.h"
#include "MicrophoneControl.h"
#include "ModulationWidget.h"
#include "NumPad.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "PromptService.h"
#include "RadioNotchFilterControl.h"
#include "RadioNotchFilterWidget.h"
#include "RpxManager.h"
#include "SMeter.h"
#include "SensorsControl.h"
#include "SignalAnalyzerGui.h"
#include "StyleSheetControl.h"
#include "SyncControl.h"
#include "Transmitter.h"
#include "VacManager.h"
#include "ViewMediators.h"
#include "VtrDockWidget.h"
#include "VtrSlider.h"
#include "sqlControl.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrVolumeControl.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <iterator>

namespace {

using Korvane::RpxTrxState;

using ReceiverWindowHelpers::rpxState;

// A string-form connection: signal of the sender, slot of the window.
struct Link
{
    // Both members point to string literals made by the SIGNAL and SLOT macros, so a table row
    // owns nothing. The signatures are compared at run time, which means that a misspelt name or
    // argument list still compiles.
    const char* signal;
    const char* slot;
};

// The CAT command object's signals that reach a slot of the window as they are.
const Link catLinks[] = {
    {SIGNAL(sTxDrive(quint32,quint32)), SLOT(setDriver(uint,uint))},
    {SIGNAL(sTxMicGain(quint32,int)), SLOT(setMicValue(uint,int))},
    {SIGNAL(sRxMode(quint32,quint32,quint32)), SLOT(setMode(uint,uint,uint))},
    {SIGNAL(sRxAgcGain(quint32,quint32,int)), SLOT(setAgcGain(uint,uint,int))},
    {SIGNAL(sRxAgcMode(quint32,quint32,quint32)), SLOT(setAgcMode(uint,uint,uint))},
    {SIGNAL(sRxSqlLevel(quint32,quint32,int)), SLOT(setSqlLevel(uint,uint,int))},
    {SIGNAL(sRxFilter(quint32,quint32,double,double)), SLOT(setFilter(uint,uint,double,double))},
    {SIGNAL(sRxNB1(quint32,bool)), SLOT(setNB1(uint,bool))},
    {SIGNAL(sRxNR(quint32,bool)), SLOT(setNR(uint,bool))},
    {SIGNAL(sRxRitEnable(quint32,quint32,bool)), SLOT(setCatRitEnable(uint,uint,bool))},
    {SIGNAL(sRxRitReset(quint32,quint32)), SLOT(setCatRitReset(uint,uint))},
    {SIGNAL(sRxRit(quint32,quint32,int)), SLOT(setCatRitOffset(uint,uint,int))},
    {SIGNAL(sRxXitEnable(quint32,quint32,bool)), SLOT(setCatXitEnable(uint,uint,bool))},
    {SIGNAL(sCatSubRX(quint32,bool)), SLOT(setCatSubRX(uint,bool))},
    {SIGNAL(sCatSplit(quint32,bool)), SLOT(setCatSplit(uint,bool))},
    {SIGNAL(sCtcssEnable(quint32,bool)), SLOT(setEnableCTCSS(uint,bool))},
    {SIGNAL(sCtcssTone(quint32,int)), SLOT(setToneCTCSS(uint,int))},
};

// The hardware panels' command object: every signal goes to the slot the keys and knobs reach.
const Link panelLinks[] = {
    {SIGNAL(sPanelBandUp(quint32)), SLOT(panelBandUp(uint))},
    {SIGNAL(sPanelBandDown(quint32)), SLOT(panelBandDown(uint))},
    {SIGNAL(sPanelModeUp(quint32)), SLOT(panelModeUp(uint))},
    {SIGNAL(sPanelModeDown(quint32)), SLOT(panelModeDown(uint))},
    {SIGNAL(sPanelFilterUp(quint32)), SLOT(panelFilterUp(uint))},
    {SIGNAL(sPanelFilterDown(quint32)), SLOT(panelFilterDown(uint))},
    {SIGNAL(sPanelVolume(quint32,int)), SLOT(panelVolume(uint,int))},
    {SIGNAL(sPanelMuteChange(quint32)), SLOT(panelMuteChange(uint))},
    {SIGNAL(sPanelSqlChange(quint32)), SLOT(panelSqlChange(uint))},
    {SIGNAL(sPanelBinChange(quint32)), SLOT(panelBinChange(uint))},
    {SIGNAL(sPanelNrChange(quint32)), SLOT(panelNrChange(uint))},
    {SIGNAL(sPanelAnfChange(quint32)), SLOT(panelAnfChange(uint))},
    {SIGNAL(sPanelNb1Change(quint32)), SLOT(panelNb1Change(uint))},
    {SIGNAL(sPanelNb2Change(quint32)), SLOT(panelNb2Change(uint))},
    {SIGNAL(sPanelAgcUp(quint32)), SLOT(panelAgcUp(uint))},
    {SIGNAL(sPanelAgcDown(quint32)), SLOT(panelAgcDown(uint))},
    {SIGNAL(sPanelStepUp(quint32)), SLOT(panelStepUp(uint))},
    {SIGNAL(sPanelStepDown(quint32)), SLOT(panelStepDown(uint))},
    {SIGNAL(sPanelZoomUp(quint32)), SLOT(panelZoomUp(uint))},
    {SIGNAL(sPanelZoomDown(quint32)), SLOT(panelZoomDown(uint))},
    {SIGNAL(sPanelRF(quint32,int)), SLOT(panelRfGain(uint,int))},
    {SIGNAL(sPanelMicGain(quint32,int)), SLOT(panelMicGain(uint,int))},
    {SIGNAL(sPanelSql(quint32,int)), SLOT(panelSqlValue(uint,int))},
    {SIGNAL(sPanelDrive(quint32,int)), SLOT(panelDriveValue(uint,int))},
    {SIGNAL(sPanelIF(quint32,int)), SLOT(panelIF(uint,int))},
    {SIGNAL(sPanelFilterLow(quint32,int)), SLOT(panelFilterLow(uint,int))},
    {SIGNAL(sPanelFilterHigh(quint32,int)), SLOT(panelFilterHigh(uint,int))},
    {SIGNAL(sPanelFilterWidth(quint32,int)), SLOT(panelFilterWidth(uint,int))},
    {SIGNAL(sPanelFilterShift(quint32,int)), SLOT(panelFilterShift(uint,int))},
    {SIGNAL(sPanelVFO(quint32,quint32,int)), SLOT(panelVfo(uint,uint,int))},
    {SIGNAL(sPanelCwSpeed(quint32,int)), SLOT(panelCwSpeed(uint,int))},
    {SIGNAL(sPanelEnableVFOB(quint32,bool)), SLOT(panelEnableVfoB(uint,bool))},
    {SIGNAL(sPanelMox(quint32,bool)), SLOT(panelMox(uint,bool))},
    {SIGNAL(sPanelTone(quint32,bool)), SLOT(panelTone(uint,bool))},
    {SIGNAL(sPanelRitEnable(quint32,quint32)), SLOT(panelRitSw(uint,uint))},
    {SIGNAL(sPanelRitReset(quint32,quint32)), SLOT(panelRitReset(uint,uint))},
    {SIGNAL(sPanelRitValue(quint32,quint32,int)), SLOT(panelRitOffset(uint,uint,int))},
    {SIGNAL(sPanelRitFromIfValue(quint32,quint32,int)), SLOT(panelRitOffsetFromIf(uint,uint,int))},
    {SIGNAL(sPanelXitFromIfValue(quint32,quint32,int)), SLOT(panelXitOffsetFromIf(uint,uint,int))},
    {SIGNAL(sPanelXitEnable(quint32,quint32)), SLOT(panelXitSw(uint,uint))},
    {SIGNAL(sPanelXitReset(quint32,quint32)), SLOT(panelXitReset(uint,uint))},
    {SIGNAL(sPanelXitValue(quint32,quint32,int)), SLOT(panelXitOffset(uint,uint,int))},
    {SIGNAL(sPanelSplitSw(quint32)), SLOT(panelSplitSw(uint))},
    {SIGNAL(sPanelMoxVoicePlay(quint32)), SLOT(panelMoxVoicePlay(uint))},
    {SIGNAL(sPanelVoiceRec(quint32)), SLOT(panelVoiceRecord(uint))},
};

// Frequencies from a CAT program: finite and below 2^53 Hz in magnitude, so whole hertz are exact.
bool usableHertz(double hz)
{
    // Infinity and NaN fail the first test. The bound also keeps the cast to qlonglong in
    // followCatVfo() within range. Negative values pass, since only the magnitude is compared.
    return std::isfinite(hz) && std::fabs(hz) < 9007199254740992.0;
}

// An offset from the device manager into an offset box: truncated toward zero, within the box's
// range; a value that is not a number leaves the box as it is.
void setOffsetBox(QSpinBox* box, double hz)
{
    // NaN has to go first, because converting it to int is undefined and the range comparison
    // below cannot order it.
    if (std::isnan(hz))
        return;
    // The clamp is done in double, before the cast, so a huge or infinite value cannot overflow
    // int. With a box range of -1000 to 1000, -12.7 becomes -12 and 1500.9 becomes 1000.
    box->setValue(int(qBound(double(box->minimum()), std::trunc(hz), double(box->maximum()))));
}

} // namespace

// The widget wiring of initGui that follows connectWidgets().
void vtrReceiverWindow::connectMoreWidgets()
{
    // Call this once per window: Qt does not merge repeated connections, so a second call would
    // run every handler below twice. Handlers of one signal run in the order in which they are
    // connected here.
    CHECKED_CONNECT(numPad, SIGNAL(changeVFOA(double)), this, SLOT(setVfoAFromNuPad(double)));
    CHECKED_CONNECT(numPad, SIGNAL(changeVFOB(double)), this, SLOT(setVfoBFromNuPad(double)));
    PanoramaOptions* display = options->panoramaOptions;
    CHECKED_CONNECT(display->ui->chbRenderEiBi, SIGNAL(toggled(bool)), panorama, SLOT(setEiBiEnabled(bool)));
    connect(display->ui->chbCompactbandMode, &QCheckBox::toggled, this,
            &vtrReceiverWindow::onCompactBandModePanel);

    CHECKED_CONNECT(DriveControl::instance(), SIGNAL(driveChanged(QObject*,uint,uint,double)), this,
                    SLOT(setDrive(QObject*,uint,uint,double)));
    CHECKED_CONNECT(DriveControl::instance(), SIGNAL(toneChanged(QObject*,uint,double)), this,
                    SLOT(setTone(QObject*,uint,double)));
    connect(dockTransmitter, &QDockWidget::topLevelChanged, this, [this] { dockTransmitter->update(); });
    connect(smeter, &SMeter::visibleExtMeterChanged, this, &vtrReceiverWindow::showExtSmeter);
    // Closing the dock by hand is reported to the S-meter, whose visibleExtMeterChanged leads back
    // to showExtSmeter(). That way the meter's setting does not stay on while the dock is gone.
    connect(dockSmeterKT9, &VtrDockWidget::closed, this, [this] { smeter->setVisibleExtMeter(false); });
    connect(dockSmeterKT9, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating) {
            // A floating dock is fitted exactly to the external meter, which sets its minimum and
            // maximum size at once.
            dockSmeterKT9->setFixedSize(extMeter->width(), extMeter->height());
        } else {
            // Back in the main window, the height limits left by setFixedSize() must be lifted, or
            // the dock could not grow. The extra 30 pixels are added to the meter's height: a
            // meter 120 high gives a minimum of 150.
            dockSmeterKT9->setMinimumHeight(extMeter->height() + 30);
            dockSmeterKT9->setMaximumHeight(QWIDGETSIZE_MAX);
            dockSmeterKT9->resize(extMeter->width(), extMeter->height() + 30);
        }
        extMeter->update();
    });
    // The analyzer dock can be null, and then none of its connections are made. The transmitter's
    // request shows or hides the dock, and closing the dock clears the transmitter's check box, so
    // the two stay in step.
    if (dockTxAnalyzer) {
        connect(dockTxAnalyzer, &QDockWidget::topLevelChanged, this, [this] {
            dockTxAnalyzer->update();
            transmitter->analyzer()->update();
        });
        connect(transmitter, &Transmitter::showAnalizer, this,
                [this](bool show) { dockTxAnalyzer->setVisible(show); });
        connect(dockTxAnalyzer, &VtrDockWidget::closed, this,
                [this] { transmitter->showAnalyzerBox()->setChecked(false); });
    }
    // The microphone's AGC switch and the transmitter's follow each other through this pair of
    // connections. The exchange ends only when a setter does not report a value it already has, so
    // keep that in mind when changing either one.
    connect(transmitter, &Transmitter::agcEnableChanged, micControl, &MicrophoneControl::setAgc);
    connect(micControl, &MicrophoneControl::agcChanged, transmitter, &Transmitter::setAgcEnable);
    connect(micControl, &MicrophoneControl::currentChanged, this, [this] {
        // The button's text comes from the checked menu entry that belongs to an action group.
        // Entries without a group are passed over even when they are checked.
        const QList<QAction*> entries = micControl->menu()->actions();
        for (QAction* entry : entries)
            if (entry->actionGroup() && entry->isChecked())
                buttonMic->setText(entry->text());
        // As in onMicVisible(), all sliders are hidden first so that the previous microphone's
        // slider does not stay beside the new one.
        for (VtrSlider* slider : qAsConst(micGainSliders))
            slider->hide();
        const Modulation mode = modulationWidget->modulation();
        // In CW, DIGL and the mode numbered 11 no gain slider is shown, but the choice of
        // microphone is still sent below.
        if (mode != Modulation::CW && mode != Modulation::DIGL && mode != 11) {
            // value() returns a null pointer for an index outside the list, so an invalid
            // microphone number shows no slider instead of reading past the end.
            if (VtrSlider* slider = micGainSliders.value(micControl->currentMic()))
                slider->show();
        }
        command->txMic(trx, quint32(micControl->currentMic()));
    });
    // Either button writes the split from the state of the VFO B button alone, so the two handlers
    // cannot report opposing meanings for the same final state.
    for (QPushButton* button : {buttonVfoATx, buttonVfoBTx})
        connect(button, &QPushButton::toggled, this,
                [this] { rpxState()->setSplitEnable(trx, buttonVfoBTx->isChecked()); });
    connect(rpxState(), &RpxTrxState::splitEnableChanged, this, [this](uint t, bool on) {
        // The window's own change comes back here: a click on the checked button would send the
        // split to the radio again.
        QPushButton* button = on ? buttonVfoBTx : buttonVfoATx;
        // click() is used rather than setChecked() so that handlers of clicked() run too, just as
        // for a press by the user.
        if (t == trx && !button->isChecked())
            button->click();
    });

    // Notch filters: the panel's rows draw on the panorama; "NF" and the panel's group switch agree.
    connect(radioNotchFilterWidget, &RadioNotchFilterWidget::enableChanged, panorama, &Panorama::setNotchFilterEnable);
    connect(radioNotchFilterWidget, &RadioNotchFilterWidget::frequencyChanged, panorama,
            &Panorama::setNotchFilterFrequency);
    connect(radioNotchFilterWidget, &RadioNotchFilterWidget::widthChanged, panorama, &Panorama::setNotchFilterWidth);
    // The group switch is a loop: the NF button sets the panel, and the panel's
    // enableFiltersChanged sets the button and the panorama. It ends at the button, because
    // setChecked() emits no toggled() when the state is already the same.
    connect(buttonDspNfEnable, &QPushButton::toggled, radioNotchFilterWidget,
            &RadioNotchFilterWidget::setEnableFilters);
    connect(radioNotchFilterWidget, &RadioNotchFilterWidget::enableFiltersChanged, buttonDspNfEnable,
            &QPushButton::setChecked);
    connect(radioNotchFilterWidget, &RadioNotchFilterWidget::enableFiltersChanged, panorama,
            &Panorama::setEnableNotchFilters);

    // Squelch.
    CHECKED_CONNECT(buttonSql, SIGNAL(toggled(bool)), this, SLOT(changedSql(bool)));
    CHECKED_CONNECT(smeter, SIGNAL(sql(double)), this, SLOT(changedSqlValue(double)));
    // The RPX state holds whole numbers, so the level loses its fraction toward zero: -73.6 is
    // stored as -73. changedSqlValue(), connected just before, still gets the full value and runs
    // first.
    connect(smeter, &SMeter::sql, this, [this](double level) { rpxState()->setSqlLevel(trx, int(level)); });
    connect(rpxState(), &RpxTrxState::sqlLevelChanged, this, [this](uint t, int level) {
        if (t == trx)
            smeter->setSqlValue(level);
    });
    // The button and the RPX state mirror each other. A change from the state checks the button,
    // whose toggled() writes the same value back, and the next setChecked() finds nothing to
    // change.
    connect(buttonSql, &QPushButton::toggled, this, [this](bool on) { rpxState()->setSqlEnable(trx, on); });
    connect(rpxState(), &RpxTrxState::sqlEnableChanged, this, [this](uint t, bool on) {
        if (t == trx)
            buttonSql->setChecked(on);
    });
    CHECKED_CONNECT(squelchControl.get(), SIGNAL(smSql(bool)), smeter, SLOT(setSqlEnable(bool)));

    // RIT and XIT: the switches, the offset boxes, the panorama's drags and the reset buttons;
    // then both ways with the RPX state, the offsets also to the device manager.
    CHECKED_CONNECT(buttonRit, SIGNAL(toggled(bool)), this, SLOT(setRitEnable(bool)));
    CHECKED_CONNECT(spinBoxRitOffset, SIGNAL(valueChanged(int)), this, SLOT(setRitValue(int)));
    CHECKED_CONNECT(buttonXit, SIGNAL(toggled(bool)), this, SLOT(setXitEnable(bool)));
    CHECKED_CONNECT(spinBoxXitOffset, SIGNAL(valueChanged(int)), this, SLOT(setXitValue(int)));
    // Drags on the panorama call the same slots as the offset boxes, so both ways of setting an
    // offset share one path in the window.
    CHECKED_CONNECT(panorama, SIGNAL(changedXitValue(int)), this, SLOT(setXitValue(int)));
    CHECKED_CONNECT(panorama, SIGNAL(resetXit()), this, SLOT(setXitReset()));
    CHECKED_CONNECT(panorama, SIGNAL(changedRitValue(int)), this, SLOT(setRitValue(int)));
    CHECKED_CONNECT(panorama, SIGNAL(resetRit()), this, SLOT(setRitReset()));
    CHECKED_CONNECT(buttonRitReset, SIGNAL(clicked()), this, SLOT(setRitReset()));
    CHECKED_CONNECT(buttonXitReset, SIGNAL(clicked()), this, SLOT(setXitReset()));
    // The returned handle is kept in rpxConnections because it is the means to cut one particular
    // lambda connection later. Connections made without keep() are not in that list and survive
    // when its entries are disconnected.
    auto keep = [this](QMetaObject::Connection connection) { rpxConnections << connection; };
    keep(connect(buttonRit, &QPushButton::toggled, this, [this](bool on) { rpxState()->setRitEnable(trx, on); }));
    // The state is shared and reports changes of every transceiver, so a handler must compare the
    // number with its own; without the test, RIT on one receiver would switch on the button of the
    // others.
    keep(connect(rpxState(), &RpxTrxState::ritEnableChanged, this, [this](uint t, bool on) {
        if (t == trx)
            buttonRit->setChecked(on);
    }));
    keep(connect(buttonXit, &QPushButton::toggled, this, [this](bool on) { rpxState()->setXitEnable(trx, on); }));
    keep(connect(rpxState(), &RpxTrxState::xitEnableChanged, this, [this](uint t, bool on) {
        if (t == trx)
            buttonXit->setChecked(on);
    }));
    // A new offset goes to the RPX state and to the device manager. The manager is asked for at
    // each change and may be null, in which case only the RPX state is updated.
    keep(connect(spinBoxRitOffset, qOverload<int>(&QSpinBox::valueChanged), this, [this](int hz) {
        rpxState()->setRitOffset(trx, hz);
        if (Manager* manager = managerLoader->manager())
            manager->setRitOffset(trx, hz);
    }));
    // The box ends the round trip: setting it to the number it already shows emits no
    // valueChanged. If the state reports 250 and the box moves to 250, the handler above writes
    // 250 back and the exchange stops there.
    keep(connect(rpxState(), &RpxTrxState::ritOffsetChanged, this, [this](uint t, int hz) {
        if (t == trx)
            spinBoxRitOffset->setValue(hz);
    }));
    keep(connect(spinBoxXitOffset, qOverload<int>(&QSpinBox::valueChanged), this, [this](int hz) {
        rpxState()->setXitOffset(trx, hz);
        if (Manager* manager = managerLoader->manager())
            manager->setXitOffset(trx, hz);
    }));
    keep(connect(rpxState(), &RpxTrxState::xitOffsetChanged, this, [this](uint t, int hz) {
        if (t == trx)
            spinBoxXitOffset->setValue(hz);
    }));

    // CTCSS, repeater and burst tone: the switches and their panels.
    CHECKED_CONNECT(findChild<QPushButton*>("ButtonCTCSSEnable"), SIGNAL(toggled(bool)), this,
                    SLOT(setEnableCTCSS(bool)));
    CHECKED_CONNECT(ctcssRxTone, SIGNAL(currentIndexChanged(int)), this, SLOT(setToneCTCSS(int)));
    CHECKED_CONNECT(ctcssTxTone, SIGNAL(currentIndexChanged(int)), this, SLOT(setTxToneCTCSS(int)));
    CHECKED_CONNECT(groupCtcssMode, SIGNAL(buttonClicked(int)), this, SLOT(setCTCSS_Mode(int)));
    // Two slots listen to the level box, and setCTCSS_Level() runs before changedCtcssLevel().
    // Keep the order if the second relies on what the first has set.
    CHECKED_CONNECT(spinBoxCtcssLevel, SIGNAL(valueChanged(int)), this, SLOT(setCTCSS_Level(int)));
    CHECKED_CONNECT(spinBoxCtcssLevel, SIGNAL(valueChanged(int)), this, SLOT(changedCtcssLevel(int)));
    CHECKED_CONNECT(buttonRptr, SIGNAL(toggled(bool)), this, SLOT(setRPTR(bool)));
    // The slot takes no argument although the signal carries the shift; Qt allows a slot to ignore
    // trailing arguments. updateStateRPTR() therefore has to get the shift some other way than
    // from the signal.
    CHECKED_CONNECT(spinBoxRptrShift, SIGNAL(valueChanged(double)), this, SLOT(updateStateRPTR()));
    CHECKED_CONNECT(findChild<QPushButton*>("ButtonBurstToneEnable"), SIGNAL(toggled(bool)), this,
                    SLOT(setBurstTone(bool)));
    // Frequency and deviation share one slot without an argument, so a change of either is handled
    // as a change of the pair. The timeout has its own slot, which receives the new value.
    CHECKED_CONNECT(burstToneFrequency, SIGNAL(valueChanged(int)), this, SLOT(changedBurstToneParam()));
    CHECKED_CONNECT(burstToneDeviation, SIGNAL(valueChanged(int)), this, SLOT(changedBurstToneParam()));
    CHECKED_CONNECT(burstToneTimeout, SIGNAL(valueChanged(int)), this, SLOT(onBurstToneTimeout(int)));

    // Macro speed and delay: the first boxes with the RPX state, the second boxes with the first;
    // the hidden "BreakIn" box with the break-in button. Equal values end each echo.
    const auto spinValue = qOverload<int>(&QSpinBox::valueChanged);
    // Setting the first box to 25 stores 25 in the state, whose change signal sets the box to 25
    // again. That is no change for the box, so nothing more is sent.
    keep(connect(macroSpeed, spinValue, rpxState(), &RpxTrxState::setCwMakrosSpeed));
    keep(connect(rpxState(), &RpxTrxState::cwMakrosSpeedChanged, macroSpeed, &QSpinBox::setValue));
    keep(connect(macroDelay, spinValue, rpxState(), &RpxTrxState::setCwMakrosDelay));
    keep(connect(rpxState(), &RpxTrxState::cwMakrosDelayChanged, macroDelay, &QSpinBox::setValue));
    // The pair must keep equal ranges: if the second box had to limit a value, its own
    // valueChanged would carry the limited number back to the first box, and from there into the
    // RPX state.
    connect(macroSpeed, spinValue, macroSpeedSecond, &QSpinBox::setValue);
    connect(macroSpeedSecond, spinValue, macroSpeed, &QSpinBox::setValue);
    connect(macroDelay, spinValue, macroDelaySecond, &QSpinBox::setValue);
    connect(macroDelaySecond, spinValue, macroDelay, &QSpinBox::setValue);
    // The check box and the button are linked in both directions with plain setChecked() slots, so
    // code that reads either one sees the same break-in state.
    CHECKED_CONNECT(checkBoxBreakIn, SIGNAL(toggled(bool)), buttonBreakInEnable, SLOT(setChecked(bool)));
    CHECKED_CONNECT(buttonBreakInEnable, SIGNAL(toggled(bool)), checkBoxBreakIn, SLOT(setChecked(bool)));

    connect(buttonBreakInEnable, &QPushButton::toggled, this, [this] { emit cwWarningChanged(trx); });
}

// The window's connections to the shared objects, the device manager, its command object, the
// options page and its antenna selectors.
void vtrReceiverWindow::connectExternal()
{
    // Qt needs these types registered under the exact names used in the SIGNAL and SLOT strings
    // before it can queue them between threads. For this reason the registration stands ahead of
    // all connections.
    qRegisterMetaType<MixerControl::MixerMode>("MixerControl::MixerMode");
    qRegisterMetaType<NfmSync::CtcssTone>("NfmSync::CtcssTone");
    qRegisterMetaType<SDR::CwParam>("SDR::CwParam");

    // The manager is read once and used as sender throughout, so it has to exist before this
    // method is called; Qt refuses a connection from a null sender. This differs from the offset
    // handlers of connectMoreWidgets(), which test it at each use.
    Manager* manager = managerLoader->manager();
    PanoramaOptions* display = options->panoramaOptions;

    connect(bandWidget, &BandWidget::stopScanningMode, panorama, &Panorama::stopMoveFreq);
    connect(
        panorama, &Panorama::notchFilterChanged, this,
        [this](size_t index, bool enable, double hz, double width) {
            // A negative id means that no band is selected. It must be ruled out before the cast,
            // since -1 as size_t would become a huge index.
            const int band = bandWidget->checkedId();
            // A change is stored only while the notch panel holds the band that is selected now.
            // If the panel still held band 3 while band 4 was selected, the filter would otherwise
            // be saved under band 4.
            if (band >= 0 && size_t(band) == radioNotchFilterWidget->band)
                RadioNotchFilterControl::instance()->setParam(size_t(band), index, enable, hz, width);
        },
        Qt::DirectConnection);
    // The queued form lets the manager finish its emit first; onForceToRx() then runs from the
    // window's event loop, outside the manager's call stack.
    connect(manager, &DeviceManagerAbstract::forceToRx, this, &vtrReceiverWindow::onForceToRx,
            Qt::QueuedConnection);

    AntSwitcher* antSwitcher = AntSwitcher::instance();
    CHECKED_CONNECT(antSwitcher, SIGNAL(rxHfChanged(int)), this, SLOT(onRxAntHfChanged(int)));
    // AntSwitcher has two signals named txHfChanged, one with a single int and one with two uints,
    // connected further down. The string form names the argument list and so picks the right
    // overload.
    CHECKED_CONNECT(antSwitcher, SIGNAL(txHfChanged(int)), this, SLOT(onTxAntHfChanged(int)));
    CHECKED_CONNECT(antSwitcher, SIGNAL(rxVhfChanged(int)), this, SLOT(onRxVhfChanged(int)));
    CHECKED_CONNECT(antSwitcher, SIGNAL(txVhfChanged(int)), this, SLOT(onTxVhfChanged(int)));
    CHECKED_CONNECT(antSwitcher, SIGNAL(rxAntChanged(int,bool)), this, SLOT(onAntChanged(int,bool)));
    CHECKED_CONNECT(antSwitcher, SIGNAL(savePerBandChanged(bool)), this, SLOT(onSavePerBand(bool)));
    CHECKED_CONNECT(antSwitcher, SIGNAL(rxOnlyChanged(bool)), this, SLOT(onAntRxOnly(bool)));
    CHECKED_CONNECT(antSwitcher, SIGNAL(restoreHfAnt(int)), this, SLOT(onRestoreHfAnt(int)));
    CHECKED_CONNECT(AntSaver::instance(), SIGNAL(txStateChanged()), this, SLOT(onAntSwUpdate()));
    KeyControl* keys = KeyControl::instance();
    // Keyboard keys enter through the same slots as the hardware panel's buttons, so a change to
    // panelVoicePlay(), panelMoxVoicePlay() or panelVoiceRecord() affects both.
    CHECKED_CONNECT(keys, SIGNAL(playChanged(quint32)), this, SLOT(panelVoicePlay(uint)));
    CHECKED_CONNECT(keys, SIGNAL(playTxChanged(quint32)), this, SLOT(panelMoxVoicePlay(uint)));
    CHECKED_CONNECT(keys, SIGNAL(recChanged(quint32)), this, SLOT(panelVoiceRecord(uint)));
    KnobControl* knob = KnobControl::instance();
    // The knob's VFO and IF signals have slots of their own, in two variants each, while squelch,
    // filter shift, filter width and RF gain share the slots of the hardware panel.
    CHECKED_CONNECT(knob, SIGNAL(vfoChanged(quint32,quint32,int)), this, SLOT(panelKt9Vfo(uint,uint,int)));
    CHECKED_CONNECT(knob, SIGNAL(ifChanged(quint32,quint32,int)), this, SLOT(panelKt9IF(uint,uint,int)));
    CHECKED_CONNECT(knob, SIGNAL(vfoChanged2(quint32,quint32,int)), this, SLOT(panelKt9Vfo2(uint,uint,int)));
    CHECKED_CONNECT(knob, SIGNAL(ifChanged2(quint32,quint32,int)), this, SLOT(panelKt9IF2(uint,uint,int)));
    CHECKED_CONNECT(knob, SIGNAL(stepsSQLChanged(quint32,int)), this, SLOT(panelSqlValue(uint,int)));
    CHECKED_CONNECT(knob, SIGNAL(stepsSHIFTChanged(quint32,int)), this, SLOT(panelFilterShift(uint,int)));
    CHECKED_CONNECT(knob, SIGNAL(stepsWIDTHChanged(quint32,int)), this, SLOT(panelFilterWidth(uint,int)));
    CHECKED_CONNECT(knob, SIGNAL(stepsRFChanged(quint32,int)), this, SLOT(panelRfGain(uint,int)));
    // This signal and the next three carry no transceiver number, so every connected window
    // receives each step. Whether a window should react can only be decided in the slot.
    CHECKED_CONNECT(knob, SIGNAL(stepsPwrChanged(int)), this, SLOT(kt9PanelDriveValue(int)));
    CHECKED_CONNECT(knob, SIGNAL(stepsMicChanged(int)), this, SLOT(setStepsMicChanged(int)));
    CHECKED_CONNECT(knob, SIGNAL(stepChanged(int)), this, SLOT(onKnobStepChanged(int)));
    CHECKED_CONNECT(knob, SIGNAL(stepsCWChanged(int)), this, SLOT(setStepsCwChanged(int)));

    // MicSync is one object for all windows. Its changes come back here to each window, and
    // changedMicGain() blocks the slider's signal so that the value does not travel round again.
    connect(MicSync::instance(), &MicSync::currentIndexChanged, this, &vtrReceiverWindow::changedMicIndex);
    connect(MicSync::instance(), &MicSync::valueChanged, this, &vtrReceiverWindow::changedMicGain);
    connect(trxControlViewMediator.get(), &TrxControlViewMediator::visibleCwControlsChanged, this,
            &vtrReceiverWindow::onVisibleCwControls);
    connect(trxControlViewMediator.get(), &TrxControlViewMediator::lockControlsInTxChanged, this,
            &vtrReceiverWindow::onLockControlsInTx);

    // Meter readings reach the window from two sources, the command object here and SensorsControl
    // below, each with slots of its own. The command's signals carry two numbers ahead of the
    // reading.
    CHECKED_CONNECT(command, SIGNAL(sMeterSwr(quint32,quint32,double)), this, SLOT(setSwrMeter(uint,uint,double)));
    CHECKED_CONNECT(command, SIGNAL(sMeterMic(quint32,quint32,double)), this, SLOT(setMicMeter(uint,uint,double)));
    CHECKED_CONNECT(command, SIGNAL(sMeterPower(quint32,quint32,double)), this,
                    SLOT(setPowerMeter(uint,uint,double)));
    CHECKED_CONNECT(command, SIGNAL(sMeterDbm(quint32,quint32,double)), this, SLOT(setDbmMeter(uint,uint,double)));
    CHECKED_CONNECT(command, SIGNAL(sMeterAdc(quint32,quint32,double,double)), this,
                    SLOT(setAdcMeter(uint,uint,double,double)));
    SensorsControl* sensors = SensorsControl::instance();
    CHECKED_CONNECT(sensors, SIGNAL(rxAdcChanged(uint,float,float)), this, SLOT(setRxAdc(uint,float,float)));
    CHECKED_CONNECT(sensors, SIGNAL(rxDbmChanged(uint,uint,float)), this, SLOT(setRxDbm(uint,uint,float)));
    CHECKED_CONNECT(sensors, SIGNAL(wfmStereoChanged(uint,bool)), this, SLOT(setWfmStereo(uint,bool)));
    // The power and SWR readings belong to the radio as a whole and come without a transceiver
    // number, unlike the ADC, dBm and stereo signals above.
    CHECKED_CONNECT(sensors, SIGNAL(powerRmsChanged(float)), this, SLOT(setPowerRms(float)));
    CHECKED_CONNECT(sensors, SIGNAL(powerPeakChanged(float)), this, SLOT(setPowerPeak(float)));
    CHECKED_CONNECT(sensors, SIGNAL(powerSwrChanged(float)), this, SLOT(setSwr(float)));
    CHECKED_CONNECT(command, SIGNAL(sMoxEnable(quint32,bool)), this, SLOT(setMoxEnable(uint,bool)));
    CHECKED_CONNECT(command, SIGNAL(sMoxChacked(quint32,bool)), this, SLOT(setMoxChacked(uint,bool)));
    CHECKED_CONNECT(command, SIGNAL(sTrxLock(quint32,bool)), this, SLOT(setTrxLock(uint,bool)));
    CHECKED_CONNECT(command, SIGNAL(sTxMic(quint32,quint32)), this, SLOT(setMicId(uint,uint)));
    // The CAT command object's sTxMicGain leads to this same slot through catLinks, so
    // setMicValue() handles gains from both objects.
    CHECKED_CONNECT(command, SIGNAL(sTxMicGain(quint32,int)), this, SLOT(setMicValue(uint,int)));
    // setVacEnable() exists in two forms. The one for a single bool follows the button; the one
    // with a channel sets the button if the channel is this window's. A command from outside
    // therefore ends in the same toggled() handlers as a press.
    CHECKED_CONNECT(buttonVac, SIGNAL(toggled(bool)), this, SLOT(setVacEnable(bool)));
    CHECKED_CONNECT(command, SIGNAL(sVacEnable(quint32,bool)), this, SLOT(setVacEnable(uint,bool)));
    CHECKED_CONNECT(command, SIGNAL(sTxVox(quint32,bool)), this, SLOT(changedVox(uint,bool)));
    CHECKED_CONNECT(command, SIGNAL(sIqWriter(bool,int)), this, SLOT(setIQWrite(bool,int)));
    CHECKED_CONNECT(command, SIGNAL(sIqFixedFreq(bool,double)), this, SLOT(setFixedDdsFreq(bool,double)));
    // The GUI-update timer's timeout reaches updateGuiTimer() since the constructor's first step.
    CHECKED_CONNECT(command, SIGNAL(sVoicePlay(quint32,bool)), this, SLOT(setVoicePlay(uint,bool)));
    CHECKED_CONNECT(command, SIGNAL(sVoiceRec(quint32,bool)), this, SLOT(setVoiceRec(uint,bool)));
    CHECKED_CONNECT(command, SIGNAL(sRxDigOffset(int,int)), this, SLOT(setDigOffset(int,int)));
    CHECKED_CONNECT(command, SIGNAL(sUpdatePreampMode()), this, SLOT(changedPreampMode()));
    // Each of the two transmit buttons first calls the slot that deals with the other button, and
    // only then lockGuiInTX(), because the lock connections are made later. Keep the two groups in
    // this order.
    CHECKED_CONNECT(buttonMox, SIGNAL(toggled(bool)), this, SLOT(setDisableTone(bool)));
    CHECKED_CONNECT(buttonTone, SIGNAL(toggled(bool)), this, SLOT(setDisableMox(bool)));
    CHECKED_CONNECT(buttonMox, SIGNAL(toggled(bool)), this, SLOT(lockGuiInTX(bool)));
    CHECKED_CONNECT(buttonTone, SIGNAL(toggled(bool)), this, SLOT(lockGuiInTX(bool)));
    CHECKED_CONNECT(command, SIGNAL(sCtcssLevel(int)), this, SLOT(changedCtcssLevel(int)));

    // The display page gives the new panorama its colours.
    display->emitAll();
    panorama->syncOptionsIndex();
    CHECKED_CONNECT(display->ui->chbSavePanZoomInBand, SIGNAL(toggled(bool)), this,
                    SLOT(onSaveZoomForeEachBand(bool)));

    // This is one of the manager's signals that go past the window, straight to the volume
    // control.
    CHECKED_CONNECT(manager, SIGNAL(postInit()), volumeControl.get(), SLOT(postInit()));
    // The tables keep the many plain links readable; signals that need a filter, a conversion or a
    // direct call are connected by hand between them. Several rows share a slot with other inputs:
    // panelModeUp() is reached from modUpChanged here, from modeUp in the third table and from the
    // hardware panel.
    const Link managerLinks[] = {
        {SIGNAL(ctcssLevelChanged(int)), SLOT(changedCtcssLevel(int))},
        {SIGNAL(switchBand(uint,uint)), SLOT(setSwitchBand(uint,uint))},
        {SIGNAL(zoomAddChanged(uint)), SLOT(panelZoomUp(uint))},
        {SIGNAL(zoomSubChanged(uint)), SLOT(panelZoomDown(uint))},
        {SIGNAL(modUpChanged(uint)), SLOT(panelModeUp(uint))},
        {SIGNAL(modDownChanged(uint)), SLOT(panelModeDown(uint))},
        {SIGNAL(filterUpChanged(uint)), SLOT(panelFilterUp(uint))},
        {SIGNAL(filterDownChanged(uint)), SLOT(panelFilterDown(uint))},
        {SIGNAL(bandChanged(uint,uint)), SLOT(setBandFromManager(uint,uint))},
        {SIGNAL(modeChanged(uint,uint)), SLOT(setModeFromManager(uint,uint))},
        {SIGNAL(agcChanged(uint,uint)), SLOT(setAgcFromManager(uint,uint))},
        {SIGNAL(qMemUndo(uint)), SLOT(setQMemUndo(uint))},
        {SIGNAL(qMemRedo(uint)), SLOT(setQMemRedo(uint))},
        {SIGNAL(rfChanged(uint,double)), SLOT(setRfFromManager(uint,double))},
        {SIGNAL(driveChanged(uint,double)), SLOT(setDriveFromManager(uint,double))},
        {SIGNAL(toneDriveChanged(uint,double)), SLOT(setTonFromManagerDrive(uint,double))},
        {SIGNAL(micGainChanged(uint,double)), SLOT(setMicGainFromManager(uint,double))},
        {SIGNAL(volumeChanged(uint,uint,double)), SLOT(setVolumeFromManager(uint,uint,double))},
        {SIGNAL(balanceChanged(uint,uint,double)), SLOT(setBalanceFromManager(uint,uint,double))},
        {SIGNAL(bandFilterChanged(uint,double,double)), SLOT(setFilterFromManager(uint,double,double))},
        {SIGNAL(vfoChanged(uint,uint,double)), SLOT(setVfoFromManager(uint,uint,double))},
        {SIGNAL(oscChanged(uint,double)), SLOT(setOscFromManager(uint,double))},
        {SIGNAL(ifChanged(uint,double)), SLOT(setRxIfFromManager(uint,double))},
        {SIGNAL(splitChanged(uint,bool)), SLOT(setSplitFromManager(uint,bool))},
        {SIGNAL(subRxChanged(uint,bool)), SLOT(setSubRxFromManager(uint,bool))},
        {SIGNAL(binChanged(uint,bool)), SLOT(setBinFromManager(uint,bool))},
        {SIGNAL(nrChanged(uint,bool)), SLOT(setNrFromManager(uint,bool))},
        {SIGNAL(anfChanged(uint,bool)), SLOT(setAnfFromManager(uint,bool))},
        {SIGNAL(nb1Changed(uint,bool)), SLOT(setNb1FromManager(uint,bool))},
        {SIGNAL(nb2Changed(uint,bool)), SLOT(setNb2FromManager(uint,bool))},
        {SIGNAL(rxEqChanged(uint,bool)), SLOT(setRxEqFromManager(uint,bool))},
        {SIGNAL(txEqChanged(uint,bool)), SLOT(setTxEqFromManager(uint,bool))},
        {SIGNAL(muteChanged(uint,bool)), SLOT(setMuteFromManager(uint,bool))},
        {SIGNAL(rxEqLevelsChanged(uint,uint,double)), SLOT(setRxEqLevelFromManager(uint,uint,double))},
        {SIGNAL(moxChanged(uint,bool)), SLOT(setTrxFromManager(uint,bool))},
        {SIGNAL(toneChanged(uint,bool)), SLOT(setToneFromManager(uint,bool))},
        {SIGNAL(lockChanged(uint,bool)), SLOT(setLockManager(uint,bool))},
        {SIGNAL(vfoaToVfob(uint)), SLOT(setVfoA_To_VfoB(uint))},
        {SIGNAL(vfobToVfoa(uint)), SLOT(setVfoA_From_VfoB(uint))},
        {SIGNAL(vfoaSwapVfob(uint)), SLOT(replaceVfo(uint))},
        {SIGNAL(compChanged(bool)), SLOT(setCompManager(bool))},
        {SIGNAL(micSw()), SLOT(setMicSwFromManager())},
        {SIGNAL(vfoStepIdChanged(uint,uint)), SLOT(setVfoStepFromManager(uint,uint))},
        {SIGNAL(ritChanged(uint,bool)), SLOT(setRitFromManager(uint,bool))},
        {SIGNAL(xitChanged(uint,bool)), SLOT(setXitFromManager(uint,bool))},
    };
    // Rows are connected in table order. A signal listed twice would be connected twice, so a new
    // row should first be looked for in the other two tables.
    for (const Link& link : managerLinks)
        CHECKED_CONNECT(manager, link.signal, this, link.slot);

    // Delivery is direct so that sendingOffset is read while the manager is still emitting; in a
    // queued call the flag could have changed by then. The handler touches a widget, so the signal
    // has to be emitted on the GUI thread.
    connect(
        manager, &DeviceManagerAbstract::ritOffsetChanged, this,
        [this](uint t, double hz) {
            // An accepted offset of 12.9 puts 12 in the box, and the box's valueChanged then
            // passes 12 to the RPX state and back to the manager. While sendingOffset is set, the
            // manager's report is ignored, which breaks that circle.
            if (t == trx && !sendingOffset)
                setOffsetBox(spinBoxRitOffset, hz);
        },
        Qt::DirectConnection);
    // XIT follows the same path as RIT, with its own box and under the same sendingOffset flag, so
    // the flag holds back both kinds of report at once.
    connect(
        manager, &DeviceManagerAbstract::xitOffsetChanged, this,
        [this](uint t, double hz) {
            if (t == trx && !sendingOffset)
                setOffsetBox(spinBoxXitOffset, hz);
        },
        Qt::DirectConnection);
    connect(manager, &DeviceManagerAbstract::panelTuneIF, this, &vtrReceiverWindow::panelIF_2,
            Qt::DirectConnection);
    connect(manager, &DeviceManagerAbstract::panelTuneVfo, this, &vtrReceiverWindow::panelVfo_2,
            Qt::DirectConnection);
    // The manager only names the transceiver, with no wanted state. click() acts on the mixer
    // button as a press would, so the window needs no second way to open the mixer.
    connect(
        manager, &DeviceManagerAbstract::showMixer, this,
        [this](uint t) {
            if (t == trx)
                buttonMixer->click();
        },
        Qt::DirectConnection);
    connect(
        manager, &DeviceManagerAbstract::switchNF, this,
        [this](uint t) {
            // The click flips the NF button, and its toggled() carries the change on to the notch
            // filter panel and from there to the panorama.
            if (t == trx)
                buttonDspNfEnable->click();
        },
        Qt::DirectConnection);
    // The alert has no transceiver number. Only a window that has MOX or tone switched on raises
    // the alarm on its two meters; the windows that are receiving stay quiet.
    connect(manager, &DeviceManagerAbstract::paProtectionAlert, this, [this] {
        if (buttonMox->isChecked() || buttonTone->isChecked()) {
            smeter->onAlarm();
            extMeter->onAlarm();
        }
    });

    // voxChanged shares changedVox() with the command object's sTxVox, so VOX changes from either
    // side are treated alike. mainVolumeChanged is the one row here without a transceiver number.
    const Link managerLinks2[] = {
        {SIGNAL(sqlChanged(uint,bool)), SLOT(setSqlFromManager(uint,bool))},
        {SIGNAL(voxChanged(uint,bool)), SLOT(changedVox(uint,bool))},
        {SIGNAL(recIQtoGUI(uint,bool)), SLOT(setRecIQ_SW_FromManager(uint,bool))},
        {SIGNAL(sqlLevelChanged(uint,double)), SLOT(setSqlLevelFromManager(uint,double))},
        {SIGNAL(eibiShow(uint,bool)), SLOT(switchEiBiFromManager(uint,bool))},
        {SIGNAL(mainVolumeChanged(double)), SLOT(onMainVolume(double))},
    };
    for (const Link& link : managerLinks2)
        CHECKED_CONNECT(manager, link.signal, this, link.slot);
    CHECKED_CONNECT(DriveControl::instance(), SIGNAL(syncChanged(bool)), this, SLOT(changedSyncDrive(bool)));
    // SyncControl passes settings such as frequency, mode and filter between transceivers. Each
    // signal has a uint first, which the receiving slot gets as it was sent.
    SyncControl* sync = SyncControl::instance();
    CHECKED_CONNECT(sync, SIGNAL(changedVFOA(uint,double)), this, SLOT(syncVfoA(uint,double)));
    CHECKED_CONNECT(sync, SIGNAL(changedVFOB(uint,double)), this, SLOT(syncVfoB(uint,double)));
    CHECKED_CONNECT(sync, SIGNAL(changedModulation(uint,int)), this, SLOT(syncMode(uint,int)));
    CHECKED_CONNECT(sync, SIGNAL(changedRitEnable(uint,bool)), this, SLOT(syncRit(uint,bool)));
    CHECKED_CONNECT(sync, SIGNAL(changedRitOffset(uint,int)), this, SLOT(syncRitOffset(uint,int)));
    CHECKED_CONNECT(sync, SIGNAL(changedFilter(uint,int,int)), this, SLOT(syncFilter(uint,int,int)));
    // Mind the similar names: wfmStereoChanged of the manager goes to onWfmStereo(), while the
    // signal of the same name from SensorsControl goes to setWfmStereo(). Band and mode arrive
    // here by name as QString, but in the first table as numbers.
    const Link managerLinks3[] = {
        {SIGNAL(swVoicePlay(uint)), SLOT(panelVoicePlay(uint))},
        {SIGNAL(swVoicePlayTx(uint)), SLOT(panelMoxVoicePlay(uint))},
        {SIGNAL(swVoiceRec(uint)), SLOT(panelVoiceRecord(uint))},
        {SIGNAL(showEQ(uint)), SLOT(showEqualize(uint))},
        {SIGNAL(swCtcss(uint)), SLOT(switchCtcss(uint))},
        {SIGNAL(swRptr(uint)), SLOT(switchRptr(uint))},
        {SIGNAL(swEiBi(uint)), SLOT(switchEiBi(uint))},
        {SIGNAL(swBurstTone(uint)), SLOT(switchBurstTone(uint))},
        {SIGNAL(saveToMem(uint)), SLOT(saveToMem(uint))},
        {SIGNAL(currentBand(uint,QString)), SLOT(setCurrentBand(uint,QString))},
        {SIGNAL(currentMode(uint,QString)), SLOT(setCurrentMode(uint,QString))},
        {SIGNAL(bandUp(uint)), SLOT(panelBandUp(uint))},
        {SIGNAL(bandDown(uint)), SLOT(panelBandDown(uint))},
        {SIGNAL(modeUp(uint)), SLOT(panelModeUp(uint))},
        {SIGNAL(modeDown(uint)), SLOT(panelModeDown(uint))},
        {SIGNAL(freqUp(uint)), SLOT(changedFreqUp(uint))},
        {SIGNAL(freqDown(uint)), SLOT(changedFreqDown(uint))},
        {SIGNAL(vfoaUp(uint)), SLOT(changedVfoaUp(uint))},
        {SIGNAL(vfoaDown(uint)), SLOT(changedVfoaDown(uint))},
        {SIGNAL(vfobUp(uint)), SLOT(changedVfobUp(uint))},
        {SIGNAL(vfobDown(uint)), SLOT(changedVfobDown(uint))},
        {SIGNAL(freqUpx100(uint)), SLOT(changedFreqUpx100(uint))},
        {SIGNAL(freqDownx100(uint)), SLOT(changedFreqDownx100(uint))},
        {SIGNAL(vfoaUpx100(uint)), SLOT(changedVfoaUpx100(uint))},
        {SIGNAL(vfoaDownx100(uint)), SLOT(changedVfoaDownx100(uint))},
        {SIGNAL(vfobUpx100(uint)), SLOT(changedVfobUpx100(uint))},
        {SIGNAL(vfobDownx100(uint)), SLOT(changedVfobDownx100(uint))},
        {SIGNAL(wfmStereoChanged(uint,bool)), SLOT(onWfmStereo(uint,bool))},
        {SIGNAL(apfChanged(uint,bool)), SLOT(setApfFromManager(uint,bool))},
        {SIGNAL(dseChanged(uint,bool)), SLOT(setDseFromManager(uint,bool))},
        {SIGNAL(switchedApf(uint)), SLOT(setSwitchApf(uint))},
        {SIGNAL(mixerVfoMode(uint,int)), SLOT(setMixerVfoMode(uint,int))},
    };
    for (const Link& link : managerLinks3)
        CHECKED_CONNECT(manager, link.signal, this, link.slot);

    // NfmSync is shared by all windows and numbers receivers with int, where the RPX state uses
    // uint. bindRpxState() converts between the two when it links them.
    NfmSync* nfm = NfmSync::instance();
    CHECKED_CONNECT(nfm, SIGNAL(burstToneChanged(int,bool)), this, SLOT(onBurstToneChanged(int,bool)));
    CHECKED_CONNECT(nfm, SIGNAL(rptrChanged(int,bool)), this, SLOT(onRptrChanged(int,bool)));
    CHECKED_CONNECT(nfm, SIGNAL(ctcssChanged(int,bool)), this, SLOT(onCtcssChanged(int,bool)));
    // The enum is written with its class in both strings, matching the name registered at the
    // start of this method.
    CHECKED_CONNECT(nfm, SIGNAL(ctcssModeChanged(int,NfmSync::CtcssTone)), this,
                    SLOT(onCtcssModeChanged(int,NfmSync::CtcssTone)));
    CHECKED_CONNECT(nfm, SIGNAL(burstToneFreqChanged(int,int)), this, SLOT(onBurstToneFreqChanged(int,int)));
    CHECKED_CONNECT(nfm, SIGNAL(burstToneTimeoutChanged(int,int)), this, SLOT(onBurstToneTimeoutChanged(int,int)));
    CHECKED_CONNECT(nfm, SIGNAL(rptrShiftChanged(int,int)), this, SLOT(onRptrShiftChanged(int,int)));
    CHECKED_CONNECT(nfm, SIGNAL(ctcssRxIdChanged(int,int)), this, SLOT(onCtcssRxIdChanged(int,int)));
    CHECKED_CONNECT(nfm, SIGNAL(ctcssTxIdChanged(int,int)), this, SLOT(onCtcssTxIdChanged(int,int)));
    CHECKED_CONNECT(nfm, SIGNAL(ctcssLevelChanged(int,int)), this, SLOT(onCtcssLevelChanged(int,int)));

    // These four carry the user's choice from the boxes to the window. Changes in the other
    // direction come through antSwitcher's signals connected near the top, so a slot that sets a
    // box must expect the box's signal to follow.
    CHECKED_CONNECT(cbRxAntHf, SIGNAL(currentIndexChanged(int)), this, SLOT(onAntHfRx(int)));
    CHECKED_CONNECT(cbTxAntHf, SIGNAL(currentIndexChanged(int)), this, SLOT(onAntHfTx(int)));
    CHECKED_CONNECT(cbRxAntVhf, SIGNAL(currentIndexChanged(int)), this, SLOT(onAntVhfRx(int)));
    CHECKED_CONNECT(cbTxAntVhf, SIGNAL(currentIndexChanged(int)), this, SLOT(onAntVhfTx(int)));
    // This is the overload with two uints; it has a slot of its own, apart from the form with one
    // int connected above.
    CHECKED_CONNECT(antSwitcher, SIGNAL(txHfChanged(uint,uint)), this, SLOT(onAntHfTx(uint,uint)));
    CHECKED_CONNECT(antSwitcher, SIGNAL(txHfEnableChanged(int,bool)), this, SLOT(onTxHfEnable(int,bool)));
    CHECKED_CONNECT(StyleSheetControl::instance(), SIGNAL(updateGuiControls()), this, SLOT(onUpdateControls()));
    // An overflow needs nothing from the window, so the signal goes straight to the S-meter.
    CHECKED_CONNECT(manager, SIGNAL(adcOverflow()), smeter, SLOT(onAdcOverflow()));

    connect(display->ui->chbBothPowerMeters, &QCheckBox::toggled, smeter, &SMeter::showBothPowerMeters);
    connect(display->ui->chbBothPowerMeters, &QCheckBox::toggled, extMeter, &ExtMeter::showBothPowerMeters);
    // This is connected after setVacEnable(bool), so on a press that slot runs first and the audio
    // channel is opened or closed afterwards.
    connect(buttonVac, &QPushButton::toggled, this, &vtrReceiverWindow::switchVacChannel);
    connect(manager, &DeviceManagerAbstract::powerMeterMax, this, [this](int watts) {
        // The limits are tested from the top down: 100 watts gives type 1, 25 gives type 0 and 10
        // gives type 2. The edges belong to the higher range, so exactly 40 is type 1 and exactly
        // 20 is type 0.
        smeter->setMeterType(watts >= 40 ? 1 : watts >= 20 ? 0 : 2);
        smeter->update();
    });
    connect(VacManager::instance(), &VacManager::channelOpenChanged, this, &vtrReceiverWindow::onVacEnable);
}

void vtrReceiverWindow::switchVacChannel(bool on)
{
    VacManager* vac = VacManager::instance();
    // There can be fewer VAC channels than windows. A window without one leaves its button as
    // pressed and does nothing here.
    if (int(trx) >= vac->channelCount())
        return;
    // The shared pointer is held for the duration of the call, so the channel cannot be destroyed
    // by another owner while it opens or closes.
    if (std::shared_ptr<VacAbstract> channel = vac->channel(trx))
        on ? channel->open() : channel->close();
}

// Releases transmit; the window of transceiver 0 tells why. Without waiting: an alarm may come
// while the radio starts, whose sequence (its receive command first) must go on meanwhile.
void vtrReceiverWindow::onForceToRx(const QString& status)
{
    // Clearing the buttons is what releases transmit: toggled() runs the handlers of
    // bindRpxState(), which set the RPX state to receive. A button that was already off emits
    // nothing, so no command is repeated.
    buttonMox->setChecked(false);
    buttonTone->setChecked(false);
    // Every window gets the signal and releases its own buttons, but the message must appear once
    // for the whole radio.
    if (trx != 0)
        return;
    vtr::PromptService::Message box;
    box.kind = vtr::PromptService::Kind::Warning;
    box.parent = this;
    box.title = QCoreApplication::applicationName();
    box.text = tr("Wraning!\nStatus: ") + status;
    box.buttons = QMessageBox::Ok;
    vtr::prompts().notice(box);
}

// Both ways between the window and the RPX state and the FM-tone settings. The window is the
// context of every binding: the RPX server thread sets the state, and the window's handlers and
// NfmSync belong to the GUI thread.
void vtrReceiverWindow::bindRpxState()
{
    // The lambdas below copy these raw pointers, so both objects must live at least as long as the
    // connections. With the window as context, Qt cuts a connection when the window is destroyed.
    RpxTrxState* state = rpxState();
    NfmSync* nfm = NfmSync::instance();
    auto keep = [this](QMetaObject::Connection connection) { rpxConnections << connection; };

    // There is no comparison with trx here, so each window passes on the changes of every
    // transceiver. Several windows then set the same value in turn, which works as long as the
    // setters take a repeated value as no change.
    keep(connect(state, &RpxTrxState::ctcssEnableChanged, this,
                 [nfm](uint t, bool on) { nfm->setCtcss(int(t), on); }));
    keep(connect(nfm, &NfmSync::ctcssChanged, this,
                 [state](int r, bool on) { state->setCtcssEnable(uint(r), on); }));
    // The RPX side knows the mode only as a number, so it is cast to the enum here and back to int
    // in the next binding. The numbering of NfmSync::CtcssTone is thereby part of what RPX clients
    // see.
    keep(connect(state, &RpxTrxState::ctcssModeChanged, this,
                 [nfm](uint t, int mode) { nfm->setCtcssMode(int(t), NfmSync::CtcssTone(mode)); }));
    keep(connect(nfm, &NfmSync::ctcssModeChanged, this,
                 [state](int r, NfmSync::CtcssTone mode) { state->setCtcssMode(uint(r), int(mode)); }));
    keep(connect(nfm, &NfmSync::ctcssRxIdChanged, this,
                 [state](int r, int index) { state->setCtcssRxTone(uint(r), index); }));
    keep(connect(nfm, &NfmSync::ctcssTxIdChanged, this,
                 [state](int r, int index) { state->setCtcssTxTone(uint(r), index); }));
    // Unlike the enable and mode bindings above, the tone indexes are passed on only by the window
    // that owns the transceiver, so one change is forwarded once.
    keep(connect(state, &RpxTrxState::ctcssRxToneChanged, this, [this, nfm](uint t, int index) {
        if (t == trx)
            nfm->setCtcssRxId(int(t), index);
    }));
    keep(connect(state, &RpxTrxState::ctcssTxToneChanged, this, [this, nfm](uint t, int index) {
        if (t == trx)
            nfm->setCtcssTxId(int(t), index);
    }));
    // The level goes into the box rather than to NfmSync, so the box's valueChanged sets off the
    // same two slots as an entry by the user.
    keep(connect(state, &RpxTrxState::ctcssLevelChanged, this, [this](uint t, int level) {
        if (t == trx)
            spinBoxCtcssLevel->setValue(level);
    }));
    keep(connect(nfm, &NfmSync::ctcssLevelChanged, this,
                 [state](int r, int level) { state->setCtcssLevel(uint(r), level); }));
    // The mode comes as a name and is turned into the enum for the panorama. The panorama's
    // modeChanged, connected further down, then updates the mode buttons, so they follow the
    // panorama and not the RPX state directly.
    keep(connect(state, &RpxTrxState::modulationChanged, this, [this](uint t, const QString& mode) {
        if (t == trx)
            panorama->setModeValue(Modulation(modulationFromName(mode)));
    }));
    // The radio state presses the button in effect: setChecked() triggers toggled(), which among
    // others locks the controls. The handler below writes the same value back to the state.
    keep(connect(state, &RpxTrxState::trxChanged, this, [this](uint t, bool on) {
        if (t == trx)
            buttonMox->setChecked(on);
    }));
    keep(connect(state, &RpxTrxState::tuneChanged, this, [this](uint t, bool on) {
        // A tune request is dropped while the tone button is disabled, since setChecked() would
        // work on a disabled button and start the tone in spite of it.
        if (t == trx && buttonTone->isEnabled())
            buttonTone->setChecked(on);
    }));
    keep(connect(buttonMox, &QPushButton::toggled, this, [this, state](bool on) { state->setTrx(trx, on); }));
    keep(connect(buttonTone, &QPushButton::toggled, this, [this, state](bool on) { state->setTune(trx, on); }));
    // The drives are one value for the whole radio: the window of transceiver 0 keeps it.
    keep(connect(sliderDrive, &VtrSlider::valueChanged, this, [this, state](int value) {
        // Other windows have a drive slider too, but theirs does not write to the state; otherwise
        // the windows would overwrite one another's value.
        if (trx == 0)
            state->setDrive(value);
    }));
    keep(connect(sliderToneDrive, &VtrSlider::valueChanged, this, [this, state](int value) {
        if (trx == 0)
            state->setTuneDrive(value);
    }));
    // The signal has no transceiver number, and only window 0 takes the value, matching the
    // writing side above.
    keep(connect(state, &RpxTrxState::driveChanged, this, [this](int value) {
        if (trx == 0)
            sliderDrive->setValue(value);
    }));
    keep(connect(state, &RpxTrxState::tuneDriveChanged, this, [this](int value) {
        if (trx == 0)
            sliderToneDrive->setValue(value);
    }));
    // This pair is not put into rpxConnections, so it stays when the handles in that list are
    // disconnected. Only channel 1 has a button; reports for channel 0 are ignored.
    connect(buttonRx2, &QPushButton::toggled, this, [this, state](bool on) { state->setChannelEnable(trx, 1, on); });
    connect(state, &RpxTrxState::channelEnableChanged, this, [this](uint t, uint channel, bool on) {
        if (t == trx && channel == 1)
            buttonRx2->setChecked(on);
    });
    connect(panorama, &Panorama::modeChanged, this,
            [this](int mode) { modulationWidget->setModulation(Modulation(mode)); });
    // At the start the sliders decide and the state follows. The bindings already exist here, so
    // the state's change signal can come back, but it finds the slider of window 0 at its own
    // value.
    state->setDrive(sliderDrive->value());
    state->setTuneDrive(sliderToneDrive->value());

    keep(connect(state, &RpxTrxState::rxMuteChanged, this, [this](uint t, bool on) {
        if (t == trx)
            buttonMuteRx->setChecked(on);
    }));
    keep(connect(buttonMuteRx, &QPushButton::toggled, this, [this, state](bool on) { state->setRxMute(trx, on); }));
    // As with the drives, the button's present state is the starting value, and it is written once
    // both directions are connected.
    state->setRxMute(trx, buttonMuteRx->isChecked());

    // The state names both transceiver and channel; the volume control belongs to one window and
    // knows channels only. The window therefore filters by trx on the way in and adds trx on the
    // way out. Balance works in the same way below.
    keep(connect(state, &RpxTrxState::rxVolumeChanged, this, [this](uint t, uint channel, int dB) {
        if (t == trx)
            volumeControl->setVolumeValue(int(channel), dB);
    }));
    keep(connect(volumeControl.get(), &vtrVolumeControl::volumeChanged, this,
                 [this, state](uint channel, int dB) { state->setRxVolume(trx, channel, dB); }));
    keep(connect(state, &RpxTrxState::rxBalanceChanged, this, [this](uint t, uint channel, int dB) {
        if (t == trx)
            volumeControl->setBalanceValue(int(channel), dB);
    }));
    keep(connect(volumeControl.get(), &vtrVolumeControl::balanceChanged, this,
                 [this, state](uint channel, int dB) { state->setRxBalance(trx, channel, dB); }));
}

// The two line-out buttons drive the channel of this transceiver and follow it. The channel is
// looked up at each press: it need not exist (fewer channels than windows).
void vtrReceiverWindow::connectLineOut()
{
    // Made in this order by initGui: the wave-file button, then the sound-card one.
    const QList<QPushButton*> buttons = findChildren<QPushButton*>("ButtonLineout");
    // Both buttons have the same object name and are told apart by their order of creation alone,
    // so swapping them in initGui would swap their functions. The assertion is active in debug
    // builds only; value() gives null for a missing entry.
    Q_ASSERT(buttons.size() == 2);
    QPushButton* waveButton = buttons.value(0);
    QPushButton* cardButton = buttons.value(1);
    // An empty pointer is returned when this transceiver has no channel. The lambdas below take a
    // copy of this helper, which holds the window's pointer; the window is also their context, so
    // they end with it.
    auto channelOfWindow = [this]() -> std::shared_ptr<LineOutAbstract> {
        LineOutManager* lineOut = LineOutManager::instance();
        return trx < lineOut->channelCount() ? lineOut->channel(trx) : nullptr;
    };
    connect(cardButton, &QPushButton::toggled, this, [channelOfWindow](bool on) {
        // The lookup happens inside the handler, so a channel that appears after this method has
        // run can still be opened by a press.
        if (std::shared_ptr<LineOutAbstract> channel = channelOfWindow())
            on ? channel->openSC() : channel->closeSC();
    });
    // The wave-file output is independent of the sound-card output: each button opens and closes
    // its own side of the same channel.
    connect(waveButton, &QPushButton::toggled, this, [channelOfWindow](bool on) {
        if (std::shared_ptr<LineOutAbstract> channel = channelOfWindow())
            on ? channel->openWave() : channel->closeWave();
    });
    // Following the channel is different from driving it: these connections are made only if the
    // channel exists now, because a signal needs its sender at the time of connecting.
    if (std::shared_ptr<LineOutAbstract> channel = channelOfWindow()) {
        // The plain pointer only names the sender. No lambda holds a share of the channel, so the
        // connections do not prolong its life.
        LineOutAbstract* source = channel.get();
        // If the button caused the opening, it is already checked and setChecked() emits nothing,
        // so the channel is not opened a second time. If the channel was opened elsewhere, the
        // button changes and its handler calls openSC() once more on an open channel.
        connect(source, &LineOutAbstract::openedSC, cardButton, [cardButton] { cardButton->setChecked(true); });
        connect(source, &LineOutAbstract::closedSC, cardButton, [cardButton] { cardButton->setChecked(false); });
        connect(source, &LineOutAbstract::openedWave, waveButton, [waveButton] { waveButton->setChecked(true); });
        connect(source, &LineOutAbstract::closedWave, waveButton, [waveButton] { waveButton->setChecked(false); });
    }
}

// A CAT tune of this window's transceiver: stop any drag or fling, tune, and let the zoom follow.
void vtrReceiverWindow::followCatVfo(uint receiver, uint channel, double hz)
{
    // The signal is heard by the window whatever the receiver number, so foreign receivers are
    // left out here, along with values that would not survive the cast to qlonglong.
    if (receiver != trx || !usableHertz(hz))
        return;
    panorama->stopMoveFreq();
    // The cast drops the fraction: 7074000.9 is tuned as 7074000. The panorama's movement has been
    // stopped just before, so that it does not carry the frequency away again.
    setRxVfo(receiver, channel, qlonglong(hz), false);
    if (!options->panoramaOptions->ui->chbZoomCenterVFOA->isChecked())
        return;
    // The zoom goes to 0 while the panorama's spect is set and otherwise to the position of VFO A.
    // It is read after tuning, so it reflects any move that setRxVfo() has made.
    const qint64 zoom = panorama->spect ? 0 : panorama->vfoA.pos;
    // The position is remembered for the current band, so that the stored zoom agrees with the one
    // shown. With a band index outside the list nothing is stored, but the panorama still jumps.
    if (currentBand >= 0 && currentBand < bandZoomPos.size())
        bandZoomPos[currentBand] = zoom;
    panorama->jumpZoomPos(zoom);
}

void vtrReceiverWindow::setCatCmd(vtrCommand* cat)
{
    // The old object is detached completely before the new one is stored, so passing the same
    // object again leaves no doubled connections. Cutting the pairs one by one spares other links
    // between the same two objects.
    if (catCommand) {
        for (const Link& link : catLinks)
            disconnect(catCommand, link.signal, this, link.slot);
        // Connections to lambdas and to followCatVfo() are not in catLinks, so they are cut by
        // their handles. The list is emptied afterwards, or it would grow with each change of the
        // CAT object.
        for (const QMetaObject::Connection& connection : qAsConst(catConnections))
            disconnect(connection);
        catConnections.clear();
    }
    catCommand = cat;
    // The volume control is told of a null object as well, before the early return, so that it
    // does not keep a pointer to the previous one. Null is thus the way to detach CAT.
    volumeControl->setCommandCat(cat);
    if (!cat)
        return;

    catConnections << connect(cat, &vtrCommand::sRxVfo, this, &vtrReceiverWindow::followCatVfo);
    for (std::size_t i = 0; i < std::size(catLinks); ++i) {
        CHECKED_CONNECT(cat, catLinks[i].signal, this, catLinks[i].slot);
        // Index 2 is the sRxMode row of catLinks. A row added above it would shift the index, and
        // these two connections would then be made after another row.
        if (i == 2) { // the CW speed and break-in delay follow the mode row
            catConnections << connect(cat, &vtrCommand::sCwSpeed, this, [this](quint32 wpm) {
                // The limit is applied while the value is still unsigned. With a slider maximum of
                // 60, a speed of 4000000000 becomes 60; cast to int first, it would turn negative
                // and end up at the slider's minimum.
                sliderCwSpeed->setValue(int(qMin(wpm, quint32(sliderCwSpeed->maximum()))));
            });
            catConnections << connect(cat, &vtrCommand::sCwBreakInValue, this, [this](quint32 ms) {
                QSpinBox* delay = keyerBoxes.breakInValue;
                // The delay is limited in the same way against the box's own maximum, so a change
                // of that maximum needs no change here.
                delay->setValue(int(qMin(ms, quint32(delay->maximum()))));
            });
        }
    }
    catConnections << connect(cat, &vtrCommand::sRxMute, this, [this](quint32 receiver, int channel, bool mute) {
        // The mute from CAT is taken only for channel 0 of this window and only on a device
        // without a transmitter. While no device functions are present, the signal is ignored.
        if (receiver == trx && channel == 0 && deviceFunctions && deviceFunctions->transmitterCount() == 0)
            buttonMuteRx->setChecked(mute);
    });
}

void vtrReceiverWindow::setVelkorCmd(vtrCommand* panel)
{
    // Same pattern as setCatCmd(), but every link is in the table, so no handles have to be kept.
    // Naming the sender in disconnect() leaves the links that other objects have to the same panel
    // slots in place.
    if (velkorCommand)
        for (const Link& link : panelLinks)
            disconnect(velkorCommand, link.signal, this, link.slot);
    velkorCommand = panel;
    // A null pointer only detaches the old panel; the window then goes on without one until the
    // next call.
    if (!panel)
        return;
    for (const Link& link : panelLinks)
        CHECKED_CONNECT(panel, link.signal, this, link.slot);
}

void vtrReceiverWindow::showExtSmeter(bool state)
{
    // This is the last step of both ways to hide the meter: the S-meter's own switch, and closing
    // the dock, which goes through the S-meter first.
    dockSmeterKT9->setVisible(state);
}

void vtrReceiverWindow::onCompactBandModePanel(bool state)
{
    // The full tool panel and the two combo boxes replace each other, so exactly one form of band
    // and mode selection is enabled for display at a time. A further control for either form must
    // be switched here too.
    widgetBandModeTools->setVisible(!state);
    bandWidget->comboBox()->setVisible(state);
    modulationWidget->comboWidget()->setVisible(state);
}
