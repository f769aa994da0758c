#pragma once

#include <QByteArray>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

// Qt 5 reads some types stored as "@Variant(...)" in an INI file by allocating whatever element
// count the file declares (polygons, regions, lists, images): a corrupt count crashes the first
// read of the value's group. Our INI files hold no such type, so before a file is read, a value
// of any type but the fixed-size ones (numbers, dates and times, points, sizes, rectangles,
// lines, colours) can be taken out. Returns the text without those lines; 'dropped' gets their
// keys.
QByteArray withoutUnreadableVariants(const QByteArray& iniText, QStringList* dropped = nullptr);

// The path to read the INI file at 'path' from: 'path' itself, or, when it holds values Qt cannot
// read safely, 'copy' filled with the rest of the file (each dropped key logged as a warning).
QString readableIniPath(const QString& path, QTemporaryFile& copy);

// Takes the values Qt cannot read safely out of the file at 'path' itself (each dropped key
// logged as a warning); 'dropped' tells whether there were any. The file is replaced whole, its
// mode kept, or not at all: false when it holds such values and cannot be rewritten.
bool dropUnreadableVariants(const QString& path, bool* dropped = nullptr);

namespace iniDetail {
// The private copy a GuardedIni reads, made before its QSettings part.
struct Copy
{
    QTemporaryFile copy;
};
} // namespace iniDetail

// An INI file opened as QSettings, with nothing in it that Qt cannot read safely. Qt parses the
// whole file again when it writes to it, so a file that is written (ReadWrite) loses those values
// first; one that is only read (Read) stays as it is, and the rest of it is read from a private
// copy. A ReadWrite file that cannot be rewritten is read like a Read one: what is written to it
// then goes nowhere, as it would have anyway.
//
//   GuardedIni file(path);                          file.value(...)
//   GuardedIni file(path, GuardedIni::ReadWrite);   file.setValue(...)
class GuardedIni : private iniDetail::Copy, public QSettings
{
public:
    enum Access { Read, ReadWrite };

    explicit GuardedIni(const QString& path, Access access = Read);
    ~GuardedIni() override;

private:
    static QString pathToOpen(const QString& path, Access access, QTemporaryFile& copy);
};
