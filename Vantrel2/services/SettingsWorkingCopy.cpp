#include "SettingsWorkingCopy.h"

#include "ConfigDirectory.h"
#include "GuardedIni.h"
#include "IniVariants.h"
#include "SettingsBackup.h"

#include "PromptService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>

namespace {

// QFile::copy never overwrites, so the target goes first. Failures are not reported.
void replaceFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::copy(from, to);
}

// A name the program could have written: a letter, then letters, digits, blanks and "_-.", three
// characters at least. What Qt makes of a file that is no INI text at all (random bytes, another
// encoding) is names of control and high bytes, almost never one of these.
bool programLikeName(const QString& name)
{
    if (name.size() < 3 || !name.at(0).isLetter() || name.at(0).unicode() > 0x7f)
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 0x80
               && (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('_') || c == QLatin1Char('-')
                   || c == QLatin1Char('.'));
    });
}

// Whether the file has content of which nothing at its top level could be the program's: Qt would
// read it as empty, and the first save would bury what it holds under the defaults. A file that
// is merely cut short or has a broken line still holds names of the program.
bool unreadableAtAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    QTemporaryFile copy;
    const QByteArray safe = withoutUnreadableVariants(file.readAll()); // told when they are dropped
    if (!copy.open() || copy.write(safe) != safe.size() || !copy.flush())
        return false;
    QSettings read(copy.fileName(), QSettings::IniFormat);
    const QStringList names = read.childGroups() + read.childKeys();
    // Read again with the copy gone, Qt drops what it kept of it for a next reader of that name.
    copy.remove();
    read.sync();
    return std::none_of(names.begin(), names.end(), programLikeName);
}

// The first of "<path>.unreadable", "<path>.unreadable2", ... that is free, so an earlier file
// put aside stays.
QString asideName(const QString& path)
{
    QString name = path + QLatin1String(".unreadable");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + QLatin1String(".unreadable") + QString::number(n);
    return name;
}

// Moves the settings file, its working copy and digest aside, where no promotion finds them, and
// tells the operator once.
void putAside(SettingsBackup* backup)
{
    const QString settingsAside = asideName(backup->settingsPath());
    if (!QFile::rename(backup->settingsPath(), settingsAside))
        return; // a folder that cannot be written keeps it anyway
    for (const QString& file : {backup->workingCopyPath(), backup->digestPath()})
        if (QFileInfo::exists(file))
            QFile::rename(file, asideName(file));
    qWarning("Settings: %s cannot be read; it is kept as %s and the settings start from their defaults",
             qPrintable(backup->settingsPath()), qPrintable(settingsAside));
    vtr::PromptService::Message notice;
    notice.kind = vtr::PromptService::Kind::Warning;
    notice.title = QCoreApplication::applicationName();
    notice.text = QCoreApplication::translate("SettingsWorkingCopy",
                                              "The settings file %1 cannot be read. The program starts with "
                                              "its default settings; the file is kept as %2.")
                      .arg(QDir::toNativeSeparators(backup->settingsPath()),
                           QDir::toNativeSeparators(settingsAside));
    vtr::prompts().notice(notice);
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
    if (unreadableAtAll(backup->settingsPath())) {
        putAside(backup);
        return;
    }
    // Both files say the same afterwards, as without a dropped value; the dropped keys then read
    // their defaults, as missing keys do.
    bool dropped = false;
    if (dropUnreadableVariants(backup->settingsPath(), &dropped) && dropped)
        replaceFile(backup->settingsPath(), backup->workingCopyPath());
}

std::unique_ptr<QSettings> openForReading(const QString& fileName)
{
    resolve(fileName);
    const SettingsBackup* backup = SettingsBackup::instance();
    // No working copy could be made (a folder that cannot be written): the settings file itself
    // is read, untouched.
    if (!QFileInfo::exists(backup->workingCopyPath()) && QFileInfo::exists(backup->settingsPath()))
        return std::make_unique<GuardedIni>(backup->settingsPath());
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
