#pragma once

#include <QSettings>
#include <QString>
#include <QTemporaryFile>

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
// This rests on what Qt's settings code does inside, not on its documented interface: it parses
// the whole file when it writes, and keeps a parsed file in a cache of its own by name
// (tests/core/GuardedIniTest.cpp pins both).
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
