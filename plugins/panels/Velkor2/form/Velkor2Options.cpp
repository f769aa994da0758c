#include "Velkor2Options.h"
#include "ui_Velkor2Options.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must stand outside any namespace.
static void initResources() { Q_INIT_RESOURCE(velkor2); }

void initVelkor2Resources() { initResources(); }
