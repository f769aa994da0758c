// The operating system's end of session closes the window as the operator would.
#include "vtrMainWindow.h"

void vtrMainWindow::endOsSession() { close(); }
