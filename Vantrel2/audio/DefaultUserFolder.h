#pragma once

#include <QString>

// The line-out recordings' default folder: the home folder followed by "/Vantrel2", or the program
// folder when the system reports no home.
QString defaultUserFolder();
