#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

namespace vtr::test {

// A folder bound read-only over itself for one test: every write into it fails as on a read-only
// file system, for root too (file modes do not stop root). Mounting needs root; mounted() tells
// whether it worked.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& path) : m_path(QFile::encodeName(path))
    {
        QDir().mkpath(path);
        const char* p = m_path.constData();
        if (::mount(p, p, nullptr, MS_BIND, nullptr) != 0)
            return;
        m_bound = true;
        m_mounted = ::mount(nullptr, p, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_bound)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool mounted() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_bound = false;
    bool m_mounted = false;
};

} // namespace vtr::test
