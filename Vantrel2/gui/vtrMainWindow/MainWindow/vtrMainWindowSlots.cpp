// The main window's slots, events and operations whose bodies come with the wiring, events,
// control, settings, profile, receiver and text steps. Each is called at its place already.
#include "vtrMainWindow.h"

#include <QCloseEvent>

void vtrMainWindow::readSettings() {}
void vtrMainWindow::writeSettings() {}

void vtrMainWindow::endOsSession() { close(); }

void vtrMainWindow::changedDefaultSettings() {}
void vtrMainWindow::applySettings() {}

void vtrMainWindow::changeVolume(int) {}
void vtrMainWindow::enterVolume() {}
void vtrMainWindow::leaeveVolume() {}
void vtrMainWindow::setMute(bool) {}
void vtrMainWindow::changedMonEnable(bool) {}
void vtrMainWindow::changeMon(int) {}
void vtrMainWindow::enterMon() {}
void vtrMainWindow::leaeveMon() {}
void vtrMainWindow::addMainVolume(int) {}
void vtrMainWindow::addMainVolume(quint32, int) {}
void vtrMainWindow::addMonVolume(int) {}
void vtrMainWindow::setMainVolumeFromManager(double) {}
void vtrMainWindow::seMonVolumeFromManager(double) {}
void vtrMainWindow::setMainMuteFromManager(bool) {}
void vtrMainWindow::setMonFromManager(bool) {}
void vtrMainWindow::onVisibleVolumeControls(bool) {}
void vtrMainWindow::onVisibleMonitorControls(bool) {}
void vtrMainWindow::changedMonEnableInSsbForVac(bool) {}
void vtrMainWindow::changedMonEnableInSsbForVoiceRecorder(bool) {}

void vtrMainWindow::onPreampList(QStringList, int) {}
void vtrMainWindow::changedPreamp(int) {}
void vtrMainWindow::changedPreamp() {}
void vtrMainWindow::changedPreamp(QAction*) {}
void vtrMainWindow::onPreampValue(int) {}
void vtrMainWindow::onDeltaPreamp(int) {}
void vtrMainWindow::panelPreampUp() {}
void vtrMainWindow::panelPreampDown() {}
void vtrMainWindow::setPreampFromManager(quint32) {}
void vtrMainWindow::setFromCatAttAmp(quint32, bool, bool) {}

void vtrMainWindow::changedPA(bool) {}
void vtrMainWindow::panelPA(quint32) {}
void vtrMainWindow::setPaFromManager(bool) {}
void vtrMainWindow::setRxHfSw(quint32) {}
void vtrMainWindow::rxAntSwitch(quint32) {}
void vtrMainWindow::setRxVhfSw(quint32) {}
void vtrMainWindow::setTxVhfSw(quint32) {}
void vtrMainWindow::setTxHfSw(quint32) {}
void vtrMainWindow::txAntSwitch(quint32) {}
void vtrMainWindow::setRxHfSw(int) {}
void vtrMainWindow::setTxHfSw(int) {}
void vtrMainWindow::setRxVhfSw(int) {}
void vtrMainWindow::setTxVhfSw(int) {}
void vtrMainWindow::onIncreaseRxAnt() {}
void vtrMainWindow::onIncreaseTxAnt() {}
void vtrMainWindow::panelRxAntSwitch() {}

void vtrMainWindow::setCwKey(quint32, quint32, bool) {}
void vtrMainWindow::onCwKey(quint32, bool) {}
void vtrMainWindow::onCwDashDot(quint32, bool, bool) {}
