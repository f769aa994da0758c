// The main window's settings: the whole program's options file written and read back in one
// pass through its checked working copy, applying the options and restoring the defaults.
#include "vtrMainWindow.h"

#include "AntSaver.h"
#include "AntSwitcher.h"
#include "AtuControl.h"
#include "CatAbstract.h"
#include "CatLoader.h"
#include "CwCoreAbstract.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "DeviceFunctionsAbstract.h"
#include "DriveControl.h"
#include "FreeTx.h"
#include "Futures.h"
#include "IqRecorder.h"
#include "KeyControl.h"
#include "KeySequence.h"
#include "KnobControl.h"
#include "LineOutManager.h"
#include "Manager.h"
#include "MemoryPanel.h"
#include "PanBandScope.h"
#include "ProfileManager.h"
#include "RadioNotchFilterControl.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SMeter.h"
#include "SettingsWorkingCopy.h"
#include "SkimmerControl.h"
#include "SkimmerControlItem.h"
#include "SoundOut.h"
#include "SoundOutOptions.h"
#include "SpotServer.h"
#include "SpotSettings.h"
#include "SyncControl.h"
#include "SyncOptions.h"
#include "VacManager.h"
#include "VelkorAbstract.h"
#include "VelkorLoader.h"
#include "VtrDockWidget.h"
#include "VtrSlider.h"
#include "vtrBandScope.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QTextCodec>
#include <QTimer>

namespace {

// The stored integer when it is a number within [low, high], else the fallback.
int boundedInt(const QSettings& settings, const QString& key, int fallback, int low, int high)
{
    // toInt clears ok for text that is not a number. With limits 0 to 4, a stored 3 is returned,
    // while 7 or "abc" gives the fallback. The fallback itself is not checked against the limits.
    bool ok = false;
    const int value = settings.value(key, fallback).toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

int sliderValue(const QSettings& settings, const QString& key, const VtrSlider* slider, int fallback)
{
    // The limits are the slider's own at the time of the call, so its range has to be set before
    // the settings are read.
    return boundedInt(settings, key, fallback, slider->minimum(), slider->maximum());
}

// Profile names are stored as UTF-8; files of older versions hold Latin-1.
QString profileName(const QByteArray& stored)
{
    // Both counters are needed. A Latin-1 byte 0xE9 followed by a plain letter is an invalid UTF-8
    // sequence, but at the very end of the name it is only an unfinished one and shows up in
    // remainingChars. Plain ASCII reads the same either way.
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(stored.constData(), stored.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0 ? text : QString::fromLatin1(stored);
}

bool isDockArea(int area)
{
    // Exactly one area passes. Left and right together give 1 | 2 = 3, which equals none of the
    // four, and 0 fails as well.
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea || area == Qt::TopDockWidgetArea
           || area == Qt::BottomDockWidgetArea;
}

// Waits with the event loop running.
void pause(int ms)
{
    // Other events, user input included, are handled during the wait, so the program's state may
    // have changed when this returns.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// Writes the device's own keys inside a group named after it, then the keys shared by all devices,
// and commits the working copy at the end. Groups and key names, unusual spellings included, must
// match those in readSettings, or a value is stored and never found again.
void vtrMainWindow::writeSettings()
{
    std::unique_ptr<QSettings> file = SettingsWorkingCopy::openForWriting();
    QSettings* s = file.get();

    const QStringList deviceNames = m_deviceControl->deviceNames();
    // Before a device change the selector shows the new device already: the group, the
    // receivers and the plug-in keys written are those of the device that was in use.
    const bool deviceGroup = m_selectedDevice >= 0 && m_selectedDevice < deviceNames.size();
    const QList<DeviceAbstract*>& devices = m_deviceControl->devices();
    // The index is checked against the device list as well as the name list, as the two come from
    // separate calls. A null device only skips its own settings further down.
    DeviceAbstract* device = m_selectedDevice >= 0 && m_selectedDevice < devices.size() ? devices.at(m_selectedDevice)
                                                                                        : nullptr;
    // Counted from the existing windows because the selector may already stand on another device.
    // readSettings can ask the device itself, since by then both agree.
    const bool twoReceivers = m_receivers.size() == 2;

    s->beginGroup(QStringLiteral("Devices"));
    // Taken from the selector and not from m_selectedDevice: during a change it names the new
    // device, while the group below belongs to the old one.
    s->setValue(QStringLiteral("currentDevice"), m_deviceControl->selector()->currentIndex());
    s->endGroup();

    // With no valid index the keys below go to the top level; readSettings makes the same test and
    // looks for them there.
    if (deviceGroup)
        s->beginGroup(deviceNames.at(m_selectedDevice));

    s->beginGroup(QStringLiteral("MainWindow"));
    s->setValue(QStringLiteral("geometry"), saveGeometry());
    s->setValue(QStringLiteral("size"), size());
    s->setValue(QStringLiteral("ViewMode"), m_windowState);
    s->setValue(QStringLiteral("VolumValue"), SliderVolume->value());
    s->setValue(QStringLiteral("Mute"), ButtonMute->isChecked());
    s->setValue(QStringLiteral("MonValue"), SliderMonitor->value());
    s->setValue(QStringLiteral("Mon"), ButtonMonitor->isChecked());
    s->setValue(QStringLiteral("MonVac"), m_monInVacBox->isChecked());
    s->setValue(QStringLiteral("MonVoice"), m_monForRecorderBox->isChecked());
    s->setValue(QStringLiteral("PA"), ButtonPA->isChecked());
    // With no step checked, or none at all, indexOf gives -1, which readSettings turns into 0
    // through its range check.
    s->setValue(QStringLiteral("Preamp"), int(m_preampActions.indexOf(GroupPreamp->checkedAction())));
    s->setValue(QStringLiteral("PreampValue"), PreampSlider->value());
    // Stored inverted: a ticked box writes false. readSettings inverts it again, so both sides
    // must change together.
    s->setValue(QStringLiteral("SyncDrive"), !m_saveDriveBox->isChecked());
    // A one-receiver device keeps the second receiver's keys as they are.
    if (twoReceivers) {
        // Qt::Horizontal is stored as 1 and Qt::Vertical as 2.
        s->setValue(QStringLiteral("Orientation"), int(SplitterItems->orientation()));
        s->setValue(QStringLiteral("ViewModeRx2"), int(m_rx2ViewActions.indexOf(GroupRx2->checkedAction())));
        s->setValue(QStringLiteral("ShowRx2"), ButtonRx2Enabled->isChecked());
    }
    s->setValue(QStringLiteral("BandScopeEnable"), ButtonBandScope->isChecked());
    s->setValue(QStringLiteral("MemPanelVisible"), ButtonMemory->isChecked());
    // The 0 is a layout version: restoreState refuses a state saved under a different number, so
    // the two calls must agree.
    s->setValue(QStringLiteral("MainWinState"), WindowItems->saveState(0));
    s->setValue(QStringLiteral("memdocked"), DockMemory->isFloating());
    s->setValue(QStringLiteral("memDockAread"), m_dockArea);
    s->setValue(QStringLiteral("MainSplitter"), SplitterItems->saveState());
    s->beginGroup(QStringLiteral("MemoryPanel"));
    s->setValue(QStringLiteral("TableSate"), m_memoryPanel->table()->horizontalHeader()->saveState());
    s->endGroup();
    s->beginGroup(QStringLiteral("BandScope"));
    m_bandScope->bandScope->writeSettings(s);
    s->endGroup();
    s->endGroup();

    // Everything from here to the current profile is still inside the device's group, so the
    // notches, receivers, options and these plug-ins are remembered for each device separately.
    RadioNotchFilterControl::instance()->writeSettings(s);
    for (vtrReceiverWindow* window : qAsConst(m_receivers))
        window->writeSettings(s);
    m_options->writeSettings(s);
    if (device)
        device->writeSettings(s);
    for (CatAbstract* cat : m_catLoader->plugins())
        cat->writeSettings(s);
    if (m_futures)
        m_futures->writeSettings(s);
    // Where the options page does not exist, its group is not written and the keys already in the
    // file stay as they are.
    if (SyncOptions* sync = SyncControl::instance()->options()) {
        s->beginGroup(QStringLiteral("SyncControl"));
        sync->writeSettings(s);
        s->endGroup();
    }
    s->setValue(QStringLiteral("GenTX"), FreeTx::instance()->genTx);
    s->setValue(QStringLiteral("CurrentProfile"), m_profileManager->checkedProfile().toUtf8());

    if (deviceGroup)
        s->endGroup();

    // The device's group is closed at this point, so what follows is stored once and shared by all
    // devices.
    for (VelkorAbstract* panel : m_velkorLoader->plugins())
        panel->writeSettings(s);
    // Filled in on first use, either here or in readSettings, whichever runs first.
    if (!m_antSwitcher)
        m_antSwitcher = AntSwitcher::instance();
    m_antSwitcher->writeSettings(s);
    AntSaver::instance()->writeSettings(s);

    s->beginGroup(QStringLiteral("CwSkimmer"));
    for (SkimmerControlItem* item : qAsConst(m_skimmerControl->items))
        item->writeSettings(s);
    s->endGroup();
    KeySequence::instance()->writeSettings(s);

    s->beginGroup(QStringLiteral("KnobControl"));
    s->setValue(QStringLiteral("StepID"), KnobControl::instance()->currentStepId());
    s->endGroup();
    s->beginGroup(QStringLiteral("KeyControl"));
    s->setValue(QStringLiteral("DI"), KeyControl::instance()->swapDI());
    s->endGroup();

    IqRecorder::instance()->writeSettings(s);
    if (SpotSettings* spots = SpotServer::instance().settings()) {
        s->beginGroup(QStringLiteral("Spots settings"));
        spots->writeSettings(s);
        s->endGroup();
    }
    if (SoundOutOptions* sound = SoundOut::instance()->options()) {
        s->beginGroup(QStringLiteral("SoundModul"));
        sound->writeSettings(s);
        s->endGroup();
    }
    VacManager::instance()->writeSettings(s);
    LineOutManager::instance()->writeSettings(s);
    s->setValue(QStringLiteral("atuState"), m_atuButton->isChecked());
    RpxManager::instance()->writeSettings(*s);

    // The single commit of the pass. A return added anywhere above would leave all that was
    // written uncommitted.
    SettingsWorkingCopy::commit(*s);
}

// Reads in the same group order as writeSettings and applies the values as it goes.
// m_selectedDevice, m_receivers and the preamp actions must already belong to the device being
// loaded, because they decide the group, the windows and the valid range of the stored step. A
// missing or unusable value mostly falls back to a default given beside its key.
void vtrMainWindow::readSettings()
{
    std::unique_ptr<QSettings> file = SettingsWorkingCopy::openForReading(m_settingsFileName);
    QSettings* s = file.get();

    const QStringList deviceNames = m_deviceControl->deviceNames();
    const bool deviceGroup = m_selectedDevice >= 0 && m_selectedDevice < deviceNames.size();
    DeviceFunctionsAbstract* functions = selectedFunctions();
    const bool twoReceivers = functions && functions->receiverCount() == 2;

    if (deviceGroup)
        s->beginGroup(deviceNames.at(m_selectedDevice));
    s->beginGroup(QStringLiteral("MainWindow"));

    // With nothing stored the window keeps the geometry it has.
    const QByteArray geometry = s->value(QStringLiteral("geometry")).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);

    bool ok = false;
    // A missing or unreadable mode becomes -1, which takes the branch for an ordinary window
    // below.
    int viewMode = s->value(QStringLiteral("ViewMode"), -1).toInt(&ok);
    if (!ok)
        viewMode = -1;
    if (viewMode == 1) {
        m_windowState = 1;
        m_fullScreenAtStart = true;
        // During construction its own timer enters full screen; afterwards (a device change) this
        // one does, as the receivers' set-up has hidden the window.
        if (m_clockTimer.isActive()) {
            showLater(delays.fullScreenEntry, [this] {
                // setChecked on a button that is already checked emits no toggled signal, so full
                // screen is then entered by a direct call.
                if (ButtonShowNormal->isChecked())
                    fullscreen(true);
                else
                    ButtonShowNormal->setChecked(true);
            });
        }
    } else {
        // Modes 2 and 3 are kept as they are and anything else becomes 0. Only 2 is shown
        // maximized: a stored 3 stays 3 in m_windowState but opens as a normal window, and a
        // stored 7 becomes 0.
        m_windowState = viewMode == 2 || viewMode == 3 ? viewMode : 0;
        ButtonHide->hide();
        ButtonClose->hide();
        ButtonShowNormal->setChecked(false);
        if (viewMode == 2)
            showLater(delays.viewModeShow, [this] { showMaximized(); });
        else
            showLater(delays.viewModeShow, [this] {
                showNormal();
                keepOnScreen();
            });
    }

    // A missing or out-of-range volume gives the slider's maximum, and the monitor level below
    // behaves alike.
    SliderVolume->setValue(sliderValue(*s, QStringLiteral("VolumValue"), SliderVolume, SliderVolume->maximum()));
    ButtonMute->setChecked(s->value(QStringLiteral("Mute"), false).toBool());
    SliderMonitor->setValue(sliderValue(*s, QStringLiteral("MonValue"), SliderMonitor, SliderMonitor->maximum()));
    ButtonMonitor->setChecked(s->value(QStringLiteral("Mon"), false).toBool());
    m_monInVacBox->setChecked(s->value(QStringLiteral("MonVac"), true).toBool());
    m_monForRecorderBox->setChecked(s->value(QStringLiteral("MonVoice"), true).toBool());
    ButtonPA->setChecked(s->value(QStringLiteral("PA"), false).toBool());

    // With no steps the upper limit is -1, no value fits and 0 comes back, so the list has to be
    // tested before it is indexed.
    const int preamp = boundedInt(*s, QStringLiteral("Preamp"), 0, 0, int(m_preampActions.size()) - 1);
    if (!m_preampActions.isEmpty()) {
        QAction* action = m_preampActions.at(preamp);
        action->setChecked(true);
        // setChecked does not emit the action's triggered signal, so the step is applied by this
        // call.
        changedPreamp(action);
        ButtonPreampSwitch->show();
        ButtonPreamMenu->show();
    } else if (functions) {
        // A device without steps may still have a continuous gain. With neither, both buttons are
        // hidden; with no device at all they are left untouched.
        const bool gain = functions->hasPreampValue();
        ButtonPreampSwitch->setVisible(gain);
        ButtonPreamMenu->setVisible(gain);
        if (gain)
            PreampSlider->setValue(sliderValue(*s, QStringLiteral("PreampValue"), PreampSlider, 0));
    }

    // With no stored key the sync is on and the box unticked.
    const bool saveDrive = !s->value(QStringLiteral("SyncDrive"), true).toBool();
    m_saveDriveBox->setChecked(saveDrive);
    DriveControl::instance()->setSync(!saveDrive);

    if (twoReceivers) {
        const int orientation = s->value(QStringLiteral("Orientation"), 2).toInt();
        // Only 1 means horizontal; every other number, the default 2 included, gives vertical.
        SplitterItems->setOrientation(orientation == 1 ? Qt::Horizontal : Qt::Vertical);
        const int rx2View =
            boundedInt(*s, QStringLiteral("ViewModeRx2"), 0, 0, int(m_rx2ViewActions.size()) - 1);
        if (!m_rx2ViewActions.isEmpty()) {
            QAction* action = m_rx2ViewActions.at(rx2View);
            action->setChecked(true);
            changedViewModeRx2(action);
        }
        const bool showRx2 = s->value(QStringLiteral("ShowRx2"), false).toBool();
        ButtonRx2Enabled->setChecked(showRx2);
        // Called even when the button did not change, since setChecked emits toggled only on a
        // change.
        changedViewModeRx2(showRx2);
    }

    ButtonBandScope->setChecked(s->value(QStringLiteral("BandScopeEnable"), false).toBool());
    ButtonMemory->setChecked(s->value(QStringLiteral("MemPanelVisible"), false).toBool());
    WindowItems->restoreState(s->value(QStringLiteral("MainWinState")).toByteArray(), 0);
    // A stored 0 or a mixture would leave the memory dock nowhere to dock.
    const int dockArea = s->value(QStringLiteral("memDockAread"), int(Qt::RightDockWidgetArea)).toInt();
    m_dockArea = isDockArea(dockArea) ? dockArea : int(Qt::RightDockWidgetArea);
    DockMemory->setAllowedAreas(Qt::DockWidgetAreas(m_dockArea));
    DockMemory->setFloating(s->value(QStringLiteral("memdocked"), false).toBool());
    // Restoring the window layout also restores whether each dock is visible, which may disagree
    // with the buttons set above, so this comes after it.
    docksFollowTheirButtons();
    SplitterItems->restoreState(s->value(QStringLiteral("MainSplitter")).toByteArray());

    s->beginGroup(QStringLiteral("MemoryPanel"));
    m_memoryPanel->table()->horizontalHeader()->restoreState(s->value(QStringLiteral("TableSate")).toByteArray());
    s->endGroup();
    s->beginGroup(QStringLiteral("BandScope"));
    m_bandScope->bandScope->readSettings(s);
    s->endGroup();
    // The stored zoom anchor and scale put into effect as they are: a step out and back in would
    // end one step in wherever the scale sits at its lower end.
    m_bandScope->setZoomPosStep(0);
    m_bandScope->bandScope->applyZoom();
    s->endGroup();

    RadioNotchFilterControl::instance()->readSettings(s);
    for (int i = 0; i < m_receivers.size(); ++i) {
        vtrReceiverWindow* window = m_receivers.at(i);
        window->readSettings(s);
        // The second receiver's own settings may ask for its meter while that receiver is switched
        // off, so the meter's dock is hidden again.
        if (i == 1 && !ButtonRx2Enabled->isChecked() && window->smeter->showSMeterAction()->isChecked())
            window->dockSmeterKT9->hide();
    }
    m_options->readSettings(s);
    if (DeviceAbstract* device = m_deviceControl->selected())
        device->readSettings(s);
    for (CatAbstract* cat : m_catLoader->plugins())
        cat->readSettings(s);
    if (m_futures)
        m_futures->readSettings(s);
    if (SyncOptions* sync = SyncControl::instance()->options()) {
        s->beginGroup(QStringLiteral("SyncControl"));
        sync->readSettings(s);
        s->endGroup();
    }

    FreeTx::instance()->genTx = s->value(QStringLiteral("GenTX"), false).toBool();
    m_profileManager->setCheckedProfile(profileName(s->value(QStringLiteral("CurrentProfile")).toByteArray()));
    if (deviceGroup)
        s->endGroup();

    for (VelkorAbstract* panel : m_velkorLoader->plugins())
        panel->readSettings(s);
    if (!m_antSwitcher)
        m_antSwitcher = AntSwitcher::instance();
    m_antSwitcher->readSettings(s);
    AntSaver::instance()->readSettings(s);
    s->beginGroup(QStringLiteral("CwSkimmer"));
    for (SkimmerControlItem* item : qAsConst(m_skimmerControl->items))
        item->readSettings(s);
    s->endGroup();
    KeySequence::instance()->readSettings(s);

    s->beginGroup(QStringLiteral("KnobControl"));
    // Steps 0 to 4 are accepted; a stored 5 gives 0.
    const int step = boundedInt(*s, QStringLiteral("StepID"), 0, 0, 4);
    s->endGroup();
    KnobControl* knob = KnobControl::instance();
    knob->setCurrentStepId(step);
    // Sent even when the step read equals the current one, so listeners hear of it on every read.
    emit knob->stepChanged(step);

    s->beginGroup(QStringLiteral("KeyControl"));
    KeyControl::instance()->setSwapDI(s->value(QStringLiteral("DI"), false).toBool());
    s->endGroup();

    IqRecorder::instance()->readSettings(s);
    if (SoundOutOptions* sound = SoundOut::instance()->options()) {
        s->beginGroup(QStringLiteral("SoundModul"));
        sound->readSettings(s);
        s->endGroup();
    }
    VacManager::instance()->readSettings(s);
    LineOutManager::instance()->readSettings(s);
    m_atuButton->setState(s->value(QStringLiteral("atuState"), false).toBool());
    RpxManager::instance()->readSettings(*s);

    // Comes after the antenna switcher has read its settings, so the windows update from the
    // restored state.
    for (vtrReceiverWindow* window : qAsConst(m_receivers))
        window->onAntSwUpdate();
    // Receivers are counted from 0 here, so 1 is the second one.
    m_bandScope->bandScope->setRxEnabled(1, ButtonRx2Enabled->isChecked());
    Manager* mgr = manager();
    mgr->setMainVolume(SliderVolume->value());
    // The slider value is scaled by a hundredth, so 50 becomes 0.5. The CW core below takes the
    // same level, if there is one.
    mgr->setMonVolume(SliderMonitor->value() * 0.01);
    if (std::shared_ptr<CwCoreAbstract> core = SoundOut::instance()->cwCore())
        core->setLevel(float(SliderMonitor->value() * 0.01));
    if (SpotSettings* spots = SpotServer::instance().settings()) {
        s->beginGroup(QStringLiteral("Spots settings"));
        spots->readSettings(s);
        s->endGroup();
    }
    // Called directly because setValue emits nothing when the slider already stood at the stored
    // value.
    changeMon(SliderMonitor->value());
    RpxManager::instance()->trxState()->setVolume(SliderVolume->value());
}

// promote() must follow the write, whose last step commits the working copy it then deals with.
void vtrMainWindow::applySettings()
{
    writeSettings();
    SettingsWorkingCopy::promote();
}

// Power goes off first, and the waits on either side of the removal let the event loop deal with
// what that sets going. Only readSettings runs afterwards, not loadSettings, so the device and its
// receiver windows stay and just their settings are read again.
void vtrMainWindow::changedDefaultSettings()
{
    ButtonPower->setChecked(false);
    pause(delays.defaultsWait);
    SettingsWorkingCopy::removeFiles();
    pause(delays.defaultsWait);
    readSettings();
}
