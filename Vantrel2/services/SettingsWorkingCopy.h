#pragma once

#include <QString>

#include <memory>

class QSettings;

// The settings working-copy protocol on the files of SettingsBackup. The program reads and writes
// only the working copy; the settings file changes only when a working copy whose digest matches
// is promoted over it.
//
//   reading:  auto s = SettingsWorkingCopy::openForReading(name);   // promotes or recovers first
//   writing:  auto s = SettingsWorkingCopy::openForWriting(); ...;  SettingsWorkingCopy::commit(*s);
//   apply:    write as above, then SettingsWorkingCopy::promote();
//   defaults: SettingsWorkingCopy::removeFiles(), then read again.
namespace SettingsWorkingCopy {

// The configuration directory followed by "/" and the file name, or by "/options.ini" when the
// name is empty.
QString settingsPathFor(const QString& fileName);

// Points SettingsBackup at the settings file for 'fileName', then promotes a complete working copy
// over the settings file or, failing that, makes the working copy again from the settings file.
void resolve(const QString& fileName = QString());

// resolve(), then the working copy opened in INI format.
std::unique_ptr<QSettings> openForReading(const QString& fileName = QString());

// The working copy opened in INI format for writing; finish with commit().
std::unique_ptr<QSettings> openForWriting();

// Flushes the written settings to the working copy and records its digest.
void commit(QSettings& settings);

// Replaces the settings file by the working copy when the copy's digest matches; returns whether
// it did.
bool promote();

// Deletes the settings file, the working copy and the digest.
void removeFiles();

} // namespace SettingsWorkingCopy
