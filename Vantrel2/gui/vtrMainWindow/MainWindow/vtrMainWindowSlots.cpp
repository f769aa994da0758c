// The main window's slots, events and operations whose bodies come with the wiring, events,
// control, settings, profile, receiver and text steps. Each is called at its place already.
#include "vtrMainWindow.h"

#include <QCloseEvent>

void vtrMainWindow::applyWidthRule(const QSize&) {}
void vtrMainWindow::readSettings() {}
void vtrMainWindow::writeSettings() {}
void vtrMainWindow::writeProfile(const QString&) {}
void vtrMainWindow::readProfile(const QString&) {}
int vtrMainWindow::captureWindowState() const { return m_windowState; }

QStringList vtrMainWindow::profileList() { return {}; }
void vtrMainWindow::addProfileFile(const QString&) {}
void vtrMainWindow::removeProfileFile(const QString&) {}
void vtrMainWindow::loadProfileFile(const QString&) {}
void vtrMainWindow::updateProfileFile(const QString&) {}

void vtrMainWindow::timerEvent(QTimerEvent* event) { QMainWindow::timerEvent(event); }
void vtrMainWindow::resizeEvent(QResizeEvent* event) { QMainWindow::resizeEvent(event); }
void vtrMainWindow::closeEvent(QCloseEvent* event) { QMainWindow::closeEvent(event); }
void vtrMainWindow::changeEvent(QEvent* event) { QMainWindow::changeEvent(event); }

void vtrMainWindow::autoStart() {}
void vtrMainWindow::endOsSession() { close(); }
void vtrMainWindow::on4K(bool) {}
void vtrMainWindow::onUpdateControls() {}
void vtrMainWindow::fullscreen(bool) {}
void vtrMainWindow::switchFullScreenMode() {}
void vtrMainWindow::changedStaysOnTop(bool) {}

void vtrMainWindow::changedDefaultSettings() {}
void vtrMainWindow::applySettings() {}

void vtrMainWindow::retranslate() {}
