#include "GuardedIni.h"

#include "IniVariants.h"

GuardedIni::GuardedIni(const QString& path, Access access)
    : QSettings(pathToOpen(path, access, copy), QSettings::IniFormat)
{
}

GuardedIni::~GuardedIni()
{
    if (!copy.isOpen())
        return; // the file itself was read
    // Qt's private settings cache keeps what it parsed of a file for the next reader of the same
    // name, and reads the file again only when its size or time changed; a private copy's name
    // is never read again. Read again with the copy gone, the kept content empties and is dropped
    // with this reader. A value set meanwhile writes the copy back at the first pass.
    for (int pass = 0; pass < 2; ++pass) {
        copy.remove();
        sync();
    }
}

QString GuardedIni::pathToOpen(const QString& path, Access access, QTemporaryFile& copy)
{
    if (access == ReadWrite && dropUnreadableVariants(path))
        return path;
    return readableIniPath(path, copy);
}
