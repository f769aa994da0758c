#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

#include <sys/mount.h>

namespace vtr::test {

// A small tmpfs mounted over a folder for one test: writes beyond its size fail as on a full disk.
// Mounting needs root; mounted() tells whether it worked.
class FullDisk
{
public:
    FullDisk(const QString& path, int kib) : m_path(path.toLocal8Bit())
    {
        QDir().mkpath(path);
        const QByteArray options = "size=" + QByteArray::number(kib) + "k";
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

} // namespace vtr::test
