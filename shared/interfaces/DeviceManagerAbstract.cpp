/*
 * Holds the non-inline part of the device manager: construction, the menu and window pointers, the
 * started flag and a set of forwarders. A forwarder turns a call into a signal and keeps nothing,
 * so an object that connects later does not learn the earlier value. Only setDeviceMenu() and
 * setCtcssLevel() compare with a stored value before they emit. The forwarders are virtual: an
 * override that should still notify has to emit the signal itself or call the version here.
 */
#include "DeviceManagerAbstract.h"

#include <QDebug>

// No parent is passed, so no QObject tree deletes the manager; whoever creates it must destroy it.
DeviceManagerAbstract::DeviceManagerAbstract()
    : QObject(nullptr)
{
}

DeviceManagerAbstract::~DeviceManagerAbstract() = default;

void DeviceManagerAbstract::setDeviceMenu(QMenu* menu)
{
    // Pointers are compared, so passing the same menu again after changing its entries emits
    // nothing. Null after a real menu is announced like any other change.
    if (m_deviceMenu == menu)
        return;
    m_deviceMenu = menu;
    emit deviceMenuChanged(m_deviceMenu);
}

void DeviceManagerAbstract::setServerStatus(int value) { emit serverConnectStatusChanged(value); }

// Stores the flag without a signal, so interested code has to ask started().
void DeviceManagerAbstract::setStart(bool state) { m_started = state; }
bool DeviceManagerAbstract::started() { return m_started; }
// Keeps a plain pointer; the window is not owned and not deleted here.
void DeviceManagerAbstract::setMainWindow(QWidget* p) { m_mainWindow = p; }
QWidget* DeviceManagerAbstract::mainWindow() { return m_mainWindow; }
void DeviceManagerAbstract::setOptionsWindow(QWidget* p) { m_optionsWindow = p; }
QWidget* DeviceManagerAbstract::optionsWindow() { return m_optionsWindow; }

void DeviceManagerAbstract::setAdcIn(bool state) { emit adcInChanged(state); }
void DeviceManagerAbstract::setDacOut(bool state) { emit dacOutChanged(state); }
void DeviceManagerAbstract::setTunerMode(int index) { emit tunerModeChanged(index); }
void DeviceManagerAbstract::setTunerTune(bool state) { emit tunerTuneChanged(state); }
void DeviceManagerAbstract::console(QString log) { qDebug().noquote() << log; }
// Passes the whole list in one signal, without checking its length or storing it.
void DeviceManagerAbstract::setTxEqLevel2(QList<int> list) { emit changedTxEqLevel(list); }

void DeviceManagerAbstract::setQMemUndo(uint tranceiver) { emit qMemUndo(tranceiver); }
void DeviceManagerAbstract::setQMemRedo(uint tranceiver) { emit qMemRedo(tranceiver); }
void DeviceManagerAbstract::setVoiceRec(uint tranceiver, bool state)
{
    emit voiceRec(tranceiver, state);
}
void DeviceManagerAbstract::setVoicePlay(uint tranceiver, bool state)
{
    emit voicePlay(tranceiver, state);
}
void DeviceManagerAbstract::setVoicePlayTx(uint tranceiver, bool state)
{
    emit voicePlayTx(tranceiver, state);
}
void DeviceManagerAbstract::setRecIQ(uint tranceiver, bool state) { emit recIQ(tranceiver, state); }
void DeviceManagerAbstract::setRecIQSw(uint tranceiver) { emit recIQSw(tranceiver); }
void DeviceManagerAbstract::setVoiceRecInd(bool state) { emit voiceRecInd(state); }
void DeviceManagerAbstract::setRecIQtoGUI(uint tranceiver, bool state)
{
    emit recIQtoGUI(tranceiver, state);
}
void DeviceManagerAbstract::setEiBiShow(uint tranceiver, bool state)
{
    emit eibiShow(tranceiver, state);
}
void DeviceManagerAbstract::setBandScopeSW() { emit bandScopeSw(); }
void DeviceManagerAbstract::setSwitchBand(uint tranceiver, uint index)
{
    emit switchBand(tranceiver, index);
}
void DeviceManagerAbstract::setMicSw() { emit micSw(); }
// Carries no state, unlike setVoiceRec(): the receiver must know the current state to switch it.
void DeviceManagerAbstract::switchVoiceRec(uint tranceiver) { emit swVoiceRec(tranceiver); }
void DeviceManagerAbstract::switchVoicePlay(uint tranceiver) { emit swVoicePlay(tranceiver); }
void DeviceManagerAbstract::switchVoicePlayTx(uint tranceiver) { emit swVoicePlayTx(tranceiver); }

void DeviceManagerAbstract::setCtcssLevel(int value)
{
    // The level starts at 0, so a first call with 0 is silent.
    if (m_ctcssLevel == value)
        return;
    m_ctcssLevel = value;
    emit ctcssLevelChanged(m_ctcssLevel);
}

void DeviceManagerAbstract::setShowEq(uint tranceiver) { emit showEQ(tranceiver); }
void DeviceManagerAbstract::setShowMixer(uint tranceiver) { emit showMixer(tranceiver); }
void DeviceManagerAbstract::switchCtcss(uint tranceiver) { emit swCtcss(tranceiver); }
void DeviceManagerAbstract::switchRptr(uint tranceiver) { emit swRptr(tranceiver); }
void DeviceManagerAbstract::switchBurstTone(uint tranceiver) { emit swBurstTone(tranceiver); }
void DeviceManagerAbstract::switchEiBi(uint tranceiver) { emit swEiBi(tranceiver); }
void DeviceManagerAbstract::setSaveToMem(uint tranceiver) { emit saveToMem(tranceiver); }
void DeviceManagerAbstract::setCurrentBand(uint tranceiver, QString name)
{
    emit currentBand(tranceiver, name);
}
void DeviceManagerAbstract::setCurrentMode(uint tranceiver, QString name)
{
    emit currentMode(tranceiver, name);
}
void DeviceManagerAbstract::setBandUp(uint tranceiver) { emit bandUp(tranceiver); }
void DeviceManagerAbstract::setBandDown(uint tranceiver) { emit bandDown(tranceiver); }
void DeviceManagerAbstract::setModeUp(uint tranceiver) { emit modeUp(tranceiver); }
void DeviceManagerAbstract::setModeDown(uint tranceiver) { emit modeDown(tranceiver); }
