/*
 * Establishes what later start-up steps depend on: the application's identity first, then the
 * folders derived from it, with meta-types registered along the way so that queued signals can
 * carry them.
 */
#include "Common.h"

#include "DefaultUserFolder.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QDir>
#include <QMetaType>
#include <QStandardPaths>
#include <QtDebug>

void Common::initialize()
{
    // The names come before the folder lookup because AppConfigLocation builds its path from the
    // organisation and application names.
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel2"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.3.1 Update 11"));
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("korvane.example"));

    qRegisterMetaType<Qt::DockWidgetArea>("Qt::DockWidgetArea");

    // The same location configDirectory() reports, so the program and its plug-ins agree.
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppConfigLocation);
    // With no location, the user folder and the two socket meta-types below are skipped too,
    // whereas a failed mkpath() only warns.
    if (locations.isEmpty()) {
        qWarning() << Q_FUNC_INFO << __LINE__ << ": Failed to get directories for settings!";
        return;
    }
    if (!QDir().mkpath(locations.first()))
        qWarning() << Q_FUNC_INFO << __LINE__ << ": Failed to create directory for settings!";

    if (!QDir().mkpath(defaultUserFolder()))
        qWarning() << Q_FUNC_INFO << __LINE__ << ": Failed to create directory for line out wave file!";

    qRegisterMetaType<QAbstractSocket::SocketState>("QAbstractSocket::SocketState");
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
}
