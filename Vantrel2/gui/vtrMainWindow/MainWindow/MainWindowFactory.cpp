#include "vtrMainWindow.h"

// The program's start-up builds its window through this function, so that the application core
// does not depend on the window's library.
QMainWindow* createMainWindow()
{
    return new vtrMainWindow;
}

void endMainWindowWithoutDisplay(QMainWindow* window)
{
    if (auto* main = qobject_cast<vtrMainWindow*>(window))
        main->endWithoutDisplay();
}
