#include "SettingsImport.h"

#include "ConfigDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void importHomeSettings()
{
    const QString config = configDirectory();
    const QString home = QDir::homePath() + QLatin1String("/Vantrel2");
    if (!QFile::exists(config + QLatin1String("/options.ini"))
        && QFile::exists(home + QLatin1String("/options.ini")))
        copyFolderTree(home, config);
}

void copyFolderTree(const QString& source, const QString& target)
{
    const QDir dir(source);
    // Links are not followed: one pointing back up the tree would never end, and one pointing
    // elsewhere would pull foreign files into the configuration directory.
    const QStringList folders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    for (const QString& name : folders) {
        const QString to = target + QLatin1Char('/') + name;
        QDir().mkpath(to);
        copyFolderTree(source + QLatin1Char('/') + name, to);
    }

    const QStringList files = dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::NoSort);
    for (const QString& name : files) {
        if (QFileInfo(name).completeSuffix() == QLatin1String("wav"))
            continue;
        QFile::copy(source + QLatin1Char('/') + name, target + QLatin1Char('/') + name);
    }
}
