#pragma once

#include <QString>

// The folder that holds every settings and state file of the program and its plug-ins: the
// application's own configuration location, or the program folder when there is none. No trailing
// separator; the folder is not created here.
QString configDirectory();
