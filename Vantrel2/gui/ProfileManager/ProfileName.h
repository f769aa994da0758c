#pragma once

#include <QString>

// Profiles are stored as <configDirectory>/profiles/<name>.prfl and listed by the file name up to
// its first dot. A name is refused when it could leave that folder or could not be listed again
// as typed: empty, a path separator, a dot (which also covers "..", leading dots and "a.b") or a
// control character.
bool isProfileNameAllowed(const QString& name);

// <configDirectory>/profiles
QString profilesDirectory();

// The file of profile 'name'; empty when the name is refused.
QString profileFilePath(const QString& name);
