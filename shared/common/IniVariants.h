#pragma once

#include <QByteArray>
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
