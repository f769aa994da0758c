/*
 * Turns a failed write into words by testing the folder, the file system and the error in a fixed
 * order, where the first match wins. folderWriteTrouble() runs the same tests with error 0 and
 * takes the fallback text to mean that nothing was found.
 */
#include "WriteFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Less room than this on a file system that refused a write: it is full.
constexpr unsigned long long kFullBelow = 64 * 1024;

QString tr(const char* text)
{
    return QCoreApplication::translate("WriteFailure", text);
}

} // namespace

QString writeFailureReason(const QString& folder, int error)
{
    if (!QFileInfo(folder).isDir())
        return tr("folder missing");
    const QByteArray native = QFile::encodeName(folder);
    struct statvfs fs {};
    const bool known = ::statvfs(native.constData(), &fs) == 0;
    if (error == ENOSPC || error == EDQUOT)
        return tr("disk full");
    if (error == EROFS || (known && (fs.f_flag & ST_RDONLY)))
        return tr("read-only file system");
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 10 blocks of 4096
    // bytes make 40960, below 65536, so the disk counts as full.
    if (known && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kFullBelow)
        return tr("disk full");
    // Creating a file needs both write and search permission on its folder.
    if (error == EACCES || error == EPERM || ::access(native.constData(), W_OK | X_OK) != 0)
        return tr("no permission");
    return error ? QString::fromLocal8Bit(std::strerror(error)) : tr("write error");
}

QString folderWriteTrouble(const QString& folder)
{
    // Both sides of the comparison pass through the same translation, so it holds in any language.
    const QString reason = writeFailureReason(folder, 0);
    return reason == tr("write error") ? QString() : reason;
}

QString recordingFailureText(const QString& recording, const QString& folder, const QString& reason)
{
    return tr("The %1 cannot be written: %2.\nFolder: %3")
        .arg(recording, reason, QDir::toNativeSeparators(folder));
}
