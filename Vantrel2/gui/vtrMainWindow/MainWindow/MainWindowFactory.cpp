#include "vtrMainWindow.h"

// The program's start-up builds its window through this function, so that the application core
// does not depend on the window's library.
QMainWindow* createMainWindow()
{
    return new vtrMainWindow;
}
