// The main window's slots, events and operations whose bodies come with the wiring, events,
// control, settings, profile, receiver and text steps. Each is called at its place already.
#include "vtrMainWindow.h"

#include <QCloseEvent>

void vtrMainWindow::readSettings() {}
void vtrMainWindow::writeSettings() {}

void vtrMainWindow::endOsSession() { close(); }

void vtrMainWindow::changedDefaultSettings() {}
void vtrMainWindow::applySettings() {}

