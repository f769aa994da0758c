/*
 * Resolves the settings folder afresh on each call, using Qt's current application name.
 */
#include "ConfigDirectory.h"

#include <QCoreApplication>
#include <QStandardPaths>

QString configDirectory()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppConfigLocation);
    if (locations.isEmpty())
        return QCoreApplication::applicationDirPath();
    // Qt lists the user's writable location first, ahead of shared ones.
    return locations.first();
}
