#pragma once

#include <QString>

// When the configuration directory has no "options.ini" but the folder "Vantrel2" in the user's
// home folder has one, copies that folder's tree into the configuration directory. Run once at
// start, before any settings are read.
void importHomeSettings();

// Copies the tree below 'source' into 'target': sub-folders first (depth first), then the plain
// files of the folder. Hidden entries, symbolic links and files whose complete suffix is "wav" are
// left out; files that already exist at the target stay as they are.
void copyFolderTree(const QString& source, const QString& target);
