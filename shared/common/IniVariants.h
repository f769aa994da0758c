#pragma once

#include <QByteArray>
#include <QStringList>

// Qt 5 reads some types stored as "@Variant(...)" in an INI file by allocating whatever element
// count the file declares (polygons, regions, lists, images): a corrupt count crashes the first
// read of the value's group. Our INI files hold no such type, so before a file is read, a value
// of any type but the fixed-size ones (numbers, dates and times, points, sizes, rectangles,
// lines, colours) can be taken out. Returns the text without those lines; 'dropped' gets their
// keys.
QByteArray withoutUnreadableVariants(const QByteArray& iniText, QStringList* dropped = nullptr);

class QTemporaryFile;

// The path to read the INI file at 'path' from: 'path' itself, or, when it holds values Qt cannot
// read safely, 'copy' filled with the rest of the file (each dropped key logged as a warning).
QString readableIniPath(const QString& path, QTemporaryFile& copy);
