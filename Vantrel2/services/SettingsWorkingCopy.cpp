#include "SettingsWorkingCopy.h"

#include "ConfigDirectory.h"
#include "IniVariants.h"
#include "SettingsBackup.h"

#include <QFile>
#include <QSettings>

namespace {

// QFile::copy never overwrites, so the target goes first. Failures are not reported.
void replaceFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::copy(from, to);
}

} // namespace

namespace SettingsWorkingCopy {

QString settingsPathFor(const QString& fileName)
{
    if (fileName.isEmpty())
        return configDirectory() + QLatin1String("/options.ini");
    return configDirectory() + QLatin1Char('/') + fileName;
}

void resolve(const QString& fileName)
{
    SettingsBackup* backup = SettingsBackup::instance();
    backup->setFileName(settingsPathFor(fileName));
    if (backup->checkBecup())
        replaceFile(backup->workingCopyPath(), backup->settingsPath());
    else
        replaceFile(backup->settingsPath(), backup->workingCopyPath());
    // Both files say the same afterwards, as without a dropped value; the dropped keys then read
    // their defaults, as missing keys do.
    bool dropped = false;
    if (dropUnreadableVariants(backup->settingsPath(), &dropped) && dropped)
        replaceFile(backup->settingsPath(), backup->workingCopyPath());
}

std::unique_ptr<QSettings> openForReading(const QString& fileName)
{
    resolve(fileName);
    return openForWriting();
}

std::unique_ptr<QSettings> openForWriting()
{
    return std::make_unique<QSettings>(SettingsBackup::instance()->workingCopyPath(),
                                       QSettings::IniFormat);
}

void commit(QSettings& settings)
{
    settings.sync();
    SettingsBackup::instance()->calcMD5();
}

bool promote()
{
    SettingsBackup* backup = SettingsBackup::instance();
    if (!backup->checkBecup())
        return false;
    replaceFile(backup->workingCopyPath(), backup->settingsPath());
    return true;
}

void removeFiles()
{
    for (const QString& file : SettingsBackup::instance()->files())
        QFile::remove(file);
}

} // namespace SettingsWorkingCopy
