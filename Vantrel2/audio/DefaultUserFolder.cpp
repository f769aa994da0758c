/*
 * Uses the first home folder Qt lists and only builds the path; nothing here creates the folder.
 */
#include "DefaultUserFolder.h"

#include <QCoreApplication>
#include <QStandardPaths>

QString defaultUserFolder()
{
    const QStringList homes = QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
    if (homes.isEmpty())
        return QCoreApplication::applicationDirPath();
    return homes.first() + QLatin1String("/Vantrel2");
}
