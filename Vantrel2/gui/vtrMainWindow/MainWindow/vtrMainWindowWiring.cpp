// The main window's wiring: the device path, the CAT and panel command objects, the manager, the
// services, the window's own controls and the RPX state mirror; then the power from outside and
// the initial state pushed at the end of construction.
#include "vtrMainWindow.h"

#include "AntSwitcher.h"
#include "CatLoader.h"
#include "CheckedConnect.h"
#include "DeviceControl.h"
#include "DeviceFunctionsAbstract.h"
#include "EiBiControl.h"
#include "KeyControl.h"
#include "KnobControl.h"
#include "Manager.h"
#include "ManagerLanguages.h"
#include "MemoryPanel.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SensorsControl.h"
#include "VelkorLoader.h"
#include "VtrDockWidget.h"
#include "VtrSlider.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

// Runs once, after the controls, loaders and panels it dereferences have been created: the
// connections are not marked unique, so a second call would make the slots run twice for one
// signal. The order matters as well. Direct slots of one signal run in the order they were
// connected, and the device's first report, emitted near the end, reaches only what is connected
// by then.
void vtrMainWindow::connectObjects()
{
    Manager* mgr = manager();
    Korvane::RpxTrxState* rpx = RpxManager::instance()->trxState();
    auto* display = m_options->panoramaOptions->ui;
    KeyControl* keys = KeyControl::instance();
    KnobControl* knobs = KnobControl::instance();

    // The second receiver mirrored to the RPX state. The state may signal from the server's
    // thread: the window is the context, so the button is only touched on the GUI thread.
    connect(ButtonRx2Enabled, &QPushButton::toggled, this, [rpx](bool on) { rpx->setRxEnable(1, on); },
            Qt::DirectConnection);
    // Index 1 is the second receiver; reports for other indexes are dropped. The echo of the
    // button's own setRxEnable() ends here, because setChecked() with the state the button already
    // has emits no toggled.
    connect(rpx, &Korvane::RpxTrxState::rxEnableChanged, this, [this](uint trx, bool on) {
        if (trx == 1)
            ButtonRx2Enabled->setChecked(on);
    });

    connect(SensorsControl::instance(), &SensorsAbstract::rxDbmChanged, m_bandScope, &vtrBandScope::setSmeter);
    connect(display->checkBoxchbWfLicker, &QCheckBox::toggled, mgr, &DeviceManagerAbstract::setWaterfallFilterChanged);
    // SIGNAL and SLOT texts are matched at run time, so renaming the slot or changing a parameter
    // type still compiles. The parameter lists must agree as written on both sides.
    CHECKED_CONNECT(m_command, SIGNAL(sMeterPower(quint32, quint32, double)), this,
                    SLOT(setPowerMeter(quint32, quint32, double)));
    connect(keys, qOverload<bool>(&KeyControl::rx2EnableChanged), ButtonRx2Enabled, &QPushButton::setChecked);
    // Together with the line above this ties the button and the key control both ways. The circle
    // closes after one round, since a button set to its present state stays silent.
    connect(ButtonRx2Enabled, &QPushButton::toggled, keys, &KeyControl::setRx2Enable);
    connect(knobs, &KnobControl::stepsMONChanged, this, &vtrMainWindow::addMonVolume);
    // addMainVolume is overloaded, and qOverload picks the form that takes an index and a number
    // of steps.
    connect(knobs, &KnobControl::stepsAFChanged, this, qOverload<quint32, int>(&vtrMainWindow::addMainVolume));
    connect(m_eibi, &EiBiControl::stations, this, &vtrMainWindow::updateEiBi);
    connect(m_options, &vtrOptions::titleText, this, &vtrMainWindow::setTitleText);
    connect(m_options, &vtrOptions::applyOpt, this, &vtrMainWindow::applySettings);
    // A change of device leads to reinitGui(), which loads the settings for the new device's
    // functions.
    CHECKED_CONNECT(m_deviceControl, SIGNAL(changedDevice(DeviceFunctionsAbstract*)), this,
                    SLOT(reinitGui(DeviceFunctionsAbstract*)));

    // Only the first CAT plug-in is paired with the loader's command object.
    vtrCommand* cat = m_catLoader->command();
    // Direct, so the key is handled at once in the thread that emits it instead of waiting for the
    // event loop. When that is not the GUI thread, setCwKey() runs outside it too and must not
    // touch widgets.
    connect(cat, &vtrCommand::sCwKey, this, &vtrMainWindow::setCwKey, Qt::DirectConnection);
    connect(cat, &vtrCommand::sRxAntSwitch, this, &vtrMainWindow::rxAntSwitch);
    connect(cat, &vtrCommand::sTxAntSwitch, this, &vtrMainWindow::txAntSwitch);
    connect(cat, &vtrCommand::sVtrStart, this, &vtrMainWindow::vtrStart);
    connect(cat, &vtrCommand::sCatAttPreAmp, this, &vtrMainWindow::setFromCatAttAmp);

    // The main window's command object paired with the device loader's.
    CHECKED_CONNECT(m_command, SIGNAL(sCommand(QVariant)), m_deviceControl, SLOT(setCmd(QVariant)));
    // The way back: what the device side reports enters the same command object that sends the
    // window's commands out. Both directions carry a QVariant, so the compiler checks nothing
    // about the contents.
    CHECKED_CONNECT(m_deviceControl, SIGNAL(cmd(QVariant)), m_command, SLOT(setCommand(QVariant)));
    CHECKED_CONNECT(m_command, SIGNAL(sSensorFan(bool)), this, SLOT(setFanEnable(bool)));
    connect(m_deviceControl, &DeviceControl::rxSpectrum, this, &vtrMainWindow::onRxSpectrum);
    // After the power-off that follows it.
    connect(m_deviceControl, &DeviceControl::streamLost, this, &vtrMainWindow::onStreamLost, Qt::QueuedConnection);
    connect(m_deviceControl, &DeviceControl::txSpectrum, this, &vtrMainWindow::onTxSpectrum);
    connect(m_deviceControl, &DeviceControl::bsSpectrum, this, &vtrMainWindow::onBsSpectrum);

    connect(m_monInVacBox, &QCheckBox::toggled, this, &vtrMainWindow::changedMonEnableInSsbForVac);
    connect(m_monForRecorderBox, &QCheckBox::toggled, this, &vtrMainWindow::changedMonEnableInSsbForVoiceRecorder);

    connect(ButtonShowNormal, &QPushButton::toggled, this, &vtrMainWindow::fullscreen);
    connect(ButtonHide, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ButtonMemory, &QPushButton::toggled, DockMemory, &QWidget::setVisible);
    connect(ButtonAbout, &QPushButton::clicked, this, &vtrMainWindow::showAbout);

    connect(SliderVolume, &QSlider::valueChanged, this, &vtrMainWindow::changeVolume);
    connect(SliderVolume, &QSlider::valueChanged, rpx, &Korvane::RpxTrxState::setVolume);
    // Closes the circle of slider and RPX state. A client's -20 moves the slider, whose
    // valueChanged hands -20 back to setVolume(); a repeated report of -20 then finds the slider
    // in place and emits nothing. A value outside the slider's range is clamped first, and the
    // clamped value is what goes back.
    connect(rpx, &Korvane::RpxTrxState::volumeChanged, SliderVolume, &QSlider::setValue);
    connect(SliderVolume, &VtrSlider::entered, this, &vtrMainWindow::enterVolume);
    connect(SliderVolume, &VtrSlider::leaved, this, &vtrMainWindow::leaeveVolume);
    connect(SliderMonitor, &QSlider::valueChanged, this, &vtrMainWindow::changeMon);
    connect(SliderMonitor, &VtrSlider::entered, this, &vtrMainWindow::enterMon);
    connect(SliderMonitor, &VtrSlider::leaved, this, &vtrMainWindow::leaeveMon);
    connect(ButtonMonitor, &QPushButton::toggled, this, &vtrMainWindow::changedMonEnable);

    // The empty qOverload picks the form without arguments, so the checked flag of clicked is
    // dropped. The menu's form in the next line receives the chosen action instead.
    connect(ButtonPreampSwitch, &QPushButton::clicked, this, qOverload<>(&vtrMainWindow::changedPreamp));
    // triggered comes from a choice by the operator or from trigger(), not from setChecked(). Code
    // that only checks an action to show a state therefore does not start a preamplifier change.
    connect(GroupPreamp, &QActionGroup::triggered, this, qOverload<QAction*>(&vtrMainWindow::changedPreamp));
    connect(ButtonOptions, &QPushButton::clicked, this, &vtrMainWindow::showOptions);

    // Of the window's two slots for this toggle, setEnableRx2() runs before changedViewModeRx2(),
    // because it is connected first. Swapping the two lines would apply the view mode before the
    // receiver is switched.
    connect(ButtonRx2Enabled, &QPushButton::toggled, this, &vtrMainWindow::setEnableRx2);
    connect(ButtonRx2Enabled, &QPushButton::toggled, this, qOverload<bool>(&vtrMainWindow::changedViewModeRx2));
    connect(GroupRx2, &QActionGroup::triggered, this, qOverload<QAction*>(&vtrMainWindow::changedViewModeRx2));

    CHECKED_CONNECT(ButtonPower, SIGNAL(toggled(bool)), this, SLOT(changetPower(bool)));
    CHECKED_CONNECT(ButtonMute, SIGNAL(toggled(bool)), this, SLOT(setMute(bool)));
    connect(ButtonPA, &QPushButton::toggled, this, &vtrMainWindow::changedPA);
    CHECKED_CONNECT(m_command, SIGNAL(sSampleRate(double)), this, SLOT(setSampleRate(double)));
    CHECKED_CONNECT(m_command, SIGNAL(sClose()), this, SLOT(setClose()));
    connect(mgr, &DeviceManagerAbstract::switchRx2Enable, this, &vtrMainWindow::onSwitchRx2Enable);

    connect(m_memoryPanel, &MemoryPanel::changedListStations, this, &vtrMainWindow::onListStations);
    connect(m_memoryPanel, &MemoryPanel::getParams, this, &vtrMainWindow::showMem);
    connect(DockMemory, &QDockWidget::dockLocationChanged, this, &vtrMainWindow::dockLocationChanged);

    vtrCommand* panel = m_velkorLoader->command();
    // Mode and tone requests from CAT and panel alike go into m_command, the object paired with
    // the device above. The keyer signal after the loop is taken from the panel alone.
    for (vtrCommand* source : {cat, panel}) {
        connect(source, &vtrCommand::sTrxMode, m_command, &vtrCommand::trxMode);
        connect(source, &vtrCommand::sTonMode, m_command, &vtrCommand::tonMode);
    }
    connect(panel, &vtrCommand::sTxKeyer, m_command, &vtrCommand::txKeyer);
    connect(panel, &vtrCommand::sPanelPowerChange, this, &vtrMainWindow::panelPower);
    connect(panel, &vtrCommand::sPanelPaChange, this, &vtrMainWindow::panelPA);
    connect(panel, &vtrCommand::sPanelPreampUp, this, &vtrMainWindow::panelPreampUp);
    connect(panel, &vtrCommand::sPanelPreampDown, this, &vtrMainWindow::panelPreampDown);
    connect(panel, &vtrCommand::sPanelRxAntSwitch, this, &vtrMainWindow::panelRxAntSwitch);

    connect(mgr, &DeviceManagerAbstract::monVolumeChanged, this, &vtrMainWindow::seMonVolumeFromManager);
    connect(mgr, &DeviceManagerAbstract::mainVolumeChanged, this, &vtrMainWindow::setMainVolumeFromManager);
    connect(mgr, &DeviceManagerAbstract::mainMuteChanged, this, &vtrMainWindow::setMainMuteFromManager);
    connect(mgr, &DeviceManagerAbstract::monChanged, this, &vtrMainWindow::setMonFromManager);
    connect(mgr, &DeviceManagerAbstract::preampChanged, this, &vtrMainWindow::setPreampFromManager);
    connect(mgr, &DeviceManagerAbstract::activeTranceiverChanged, this,
            &vtrMainWindow::setActiveReceiversFromManager);
    connect(mgr, &DeviceManagerAbstract::paChanged, this, &vtrMainWindow::setPaFromManager);

    connect(mgr, &DeviceManagerAbstract::bandScopeSw, this, &vtrMainWindow::setBandScopeSw);
    connect(mgr, &DeviceManagerAbstract::bandScopeZoomPos, m_bandScope, &vtrBandScope::setZoomPosStep);
    connect(mgr, &DeviceManagerAbstract::bandScopeZoomValue, m_bandScope, &vtrBandScope::setZoomValueStep);
    connect(mgr, &DeviceManagerAbstract::bandScopeScaleDb, m_bandScope, &vtrBandScope::setScaleDb);
    connect(mgr, &DeviceManagerAbstract::bandScopeOffsetDb, m_bandScope, &vtrBandScope::setOffsetDb);
    connect(mgr, &DeviceManagerAbstract::bandScopeCenterFreqStep, m_bandScope, &vtrBandScope::setCenterFreqStep);
    connect(CheckBoxOptionsSwGui, &QCheckBox::toggled, this, &vtrMainWindow::switchGui);

    // Connected after changetPower(), so for one toggle the window's own handling comes before the
    // manager's setStart() when both run directly.
    CHECKED_CONNECT(ButtonPower, SIGNAL(toggled(bool)), mgr, SLOT(setStart(bool)));
    mgr->powerButton = ButtonPower;

    using IndexSlot = void (vtrMainWindow::*)(quint32);
    using SwitcherSlot = void (vtrMainWindow::*)(int);
    // The antenna slots exist in two forms, quint32 for the manager's signals and int for the
    // switcher's. The casts choose between them; a bare member pointer would be ambiguous and
    // would not compile.
    connect(mgr, &DeviceManagerAbstract::rxAntSwChanged, this, IndexSlot(&vtrMainWindow::setRxHfSw));
    connect(mgr, &DeviceManagerAbstract::txAntSwChanged, this, IndexSlot(&vtrMainWindow::setTxHfSw));
    connect(mgr, &DeviceManagerAbstract::rxVhfAntSwChanged, this, IndexSlot(&vtrMainWindow::setRxVhfSw));
    connect(mgr, &DeviceManagerAbstract::txVhfAntSwChanged, this, IndexSlot(&vtrMainWindow::setTxVhfSw));
    connect(mgr, &DeviceManagerAbstract::increaseTxAntChanged, this, &vtrMainWindow::onIncreaseTxAnt);
    connect(mgr, &DeviceManagerAbstract::increaseRxAntChanged, this, &vtrMainWindow::onIncreaseRxAnt);
    AntSwitcher* antennas = AntSwitcher::instance();
    connect(antennas, &AntennaSwitcherAbstract::rxHfChanged, this, SwitcherSlot(&vtrMainWindow::setRxHfSw));
    connect(antennas, qOverload<int>(&AntSwitcher::txHfChanged), this, SwitcherSlot(&vtrMainWindow::setTxHfSw));
    connect(antennas, &AntennaSwitcherAbstract::rxVhfChanged, this, SwitcherSlot(&vtrMainWindow::setRxVhfSw));
    connect(antennas, &AntennaSwitcherAbstract::txVhfChanged, this, SwitcherSlot(&vtrMainWindow::setTxVhfSw));
    connect(ButtonBandScope, &QPushButton::toggled, this, &vtrMainWindow::onBandScope);

    // The selected device reports its state into the connections above.
    m_deviceControl->emitInitSignals();

    // Connections from here on are made after the device's first report, so signals emitted
    // directly during it do not reach them. A slot that needs that report has to be connected
    // above the call.
    connect(display->chbStaysOnTop, &QCheckBox::toggled, this, &vtrMainWindow::changedStaysOnTop);
    ManagerLanguages* languages = ManagerLanguages::instance();
    connect(languages, &ManagerLanguages::retranslate, mgr, &DeviceManagerAbstract::setRetranslate);
    // Queued, so a notice may come from any thread: the label is changed later, when the GUI
    // thread's event loop delivers the text.
    connect(mgr, &DeviceManagerAbstract::statusNotice, LabelStatusNotice, &QLabel::setText, Qt::QueuedConnection);
    connect(languages, &ManagerLanguages::retranslate, this, &vtrMainWindow::retranslate);

    // Started and stopped from an RPX client, possibly on the server's thread.
    connect(rpx, &Korvane::RpxTrxState::started, this, [this] { ButtonPower->setChecked(true); });
    // A client's start and stop work the button and not the device, so they take the same toggled
    // path as a click. When the button already has the state, nothing is emitted and nothing
    // starts or stops twice.
    connect(rpx, &Korvane::RpxTrxState::stoped, this, [this] { ButtonPower->setChecked(false); });
}

// Null stands for no device functions to load from; the settings on screen then stay as they are.
void vtrMainWindow::reinitGui(DeviceFunctionsAbstract* functions)
{
    if (functions)
        loadSettings(functions, true);
}

// Handles a CAT request for the power. With the power off, a request (1, true) leaves the button
// alone, the states differ, and start(false) goes back. A request (0, true) that succeeds gets no
// answer from here, since button and request agree.
void vtrMainWindow::vtrStart(quint32 trx, bool on)
{
    // setChecked() runs the directly connected toggled slots before it returns. If one of them
    // refuses the start and releases the button, the comparison below already sees the released
    // state.
    if (trx == 0)
        ButtonPower->setChecked(on);
    // A request that left the power as it was (another transceiver's, a start that failed) is
    // answered with the state: the asking channel took its own request for it.
    if (ButtonPower->isChecked() != on)
        m_catLoader->command()->start(ButtonPower->isChecked());
}

// The panel's signal carries no state, so each one inverts the power, whichever way it was last
// switched.
void vtrMainWindow::panelPower() { ButtonPower->toggle(); }

// Sends the present state of the controls to the command object, the receiver windows and the
// manager. Controls signal only changes, so a value that was already in place when the connections
// were made would otherwise never be sent.
void vtrMainWindow::initState()
{
    if (ButtonRx2Enabled->isChecked())
        setEnableRx2(true);

    m_command->rxMute(0, -1, ButtonMute->isChecked());
    m_command->rxVolume(0, -1, SliderVolume->value());

    // With no preamplifier checked the radio gets no index at all.
    const int preamp = m_preampActions.indexOf(GroupPreamp->checkedAction());
    // indexOf() returns -1 when no checked action is found. Without this test the cast would turn
    // it into 4294967295 and send that as the index.
    if (preamp >= 0) {
        m_command->rxPreamp(quint32(preamp));
        // Only the first receiver window is told the index, and first() must not be called on an
        // empty list.
        if (!m_receivers.isEmpty())
            m_receivers.first()->setPreampId(preamp);
    }

    m_bandScope->updateDevice();

    m_command->txMon(0, ButtonMonitor->isChecked());
    // The two calls differ in the type of the last argument: bool for the switch, int for the
    // level. Keep the types as they are, because they decide which meaning the call has.
    m_command->txMon(0, SliderMonitor->value());
    m_command->txPA(0, ButtonPA->isChecked());

    // The manager is told directly because the toggled signals do not fire for states that have
    // not changed. If it reports a value back, that is the value the control already shows.
    Manager* mgr = manager();
    mgr->setMainMute(ButtonMute->isChecked());
    mgr->setPA(ButtonPA->isChecked());
    mgr->setMon(ButtonMonitor->isChecked());

    for (vtrReceiverWindow* window : qAsConst(m_receivers))
        window->initStates(true);

    mgr->setBandScope(ButtonBandScope->isChecked());
}
