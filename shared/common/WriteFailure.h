#pragma once

#include <QString>

// Why a file in 'folder' could not be created or written, in the operator's words: "folder
// missing", "disk full", "read-only file system", "no permission", or the system's text of
// 'error' (an errno value, 0 when none is known). Qt reports a short write as "Unknown error",
// so the folder's free space and access count for more than 'error'.
QString writeFailureReason(const QString& folder, int error);

// What keeps files from being written in 'folder' whatever the error, in the same words ("folder
// missing", "read-only file system", "disk full", "no permission"); empty when nothing is seen.
QString folderWriteTrouble(const QString& folder);

// What a recording that cannot be written tells the operator: 'recording' (e.g. "line-out
// recording"), the reason and the folder, on two lines.
QString recordingFailureText(const QString& recording, const QString& folder, const QString& reason);
