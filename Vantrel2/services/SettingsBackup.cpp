/*
 * Holds the paths of the settings file, its working copy and the digest file, and uses the digest
 * to tell whether the working copy is complete. calcMD5() has to run after the last write to the
 * copy: until then checkBecup() compares the new content with an older digest and answers false.
 */
#include "SettingsBackup.h"

#include "ConfigDirectory.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>

namespace {

// The MD5 of the whole file, or an empty array when it cannot be opened (after a warning).
QByteArray digestOf(const QString& path, const char* caller)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << caller << __LINE__ << " Failed to open settingsWork file!";
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    // An empty file still has a 16-byte MD5, so the callers can take an empty array as a failed
    // opening.
    return hash.result();
}

} // namespace

SettingsBackup* SettingsBackup::instance()
{
    static SettingsBackup backup;
    return &backup;
}

// Each path is built from the one before, which relies on the members being declared in this
// order.
SettingsBackup::SettingsBackup()
    : m_settings(configDirectory() + QLatin1String("/options.ini")),
      m_work(m_settings + QLatin1String(".back")),
      m_digest(m_work + QLatin1String(".md5"))
{
}

void SettingsBackup::setFileName(const QString& settingsPath)
{
    if (settingsPath == m_settings)
        return;
    m_settings = settingsPath;
    m_work = m_settings + QLatin1String(".back");
    m_digest = m_work + QLatin1String(".md5");
}

QStringList SettingsBackup::files() const
{
    return {m_settings, m_work, m_digest};
}

void SettingsBackup::calcMD5()
{
    if (!QFile::exists(m_work))
        return;
    // The digest is computed before the digest file is opened, since opening truncates it: an
    // unreadable copy leaves the former digest in place.
    const QByteArray digest = digestOf(m_work, Q_FUNC_INFO);
    if (digest.isEmpty())
        return;
    QFile out(m_digest);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << Q_FUNC_INFO << __LINE__ << " Failed to open MD5 file!";
        return;
    }
    out.write(digest);
}

bool SettingsBackup::checkBecup() const
{
    if (!QFile::exists(m_work))
        return false;
    const QByteArray digest = digestOf(m_work, Q_FUNC_INFO);
    if (digest.isEmpty())
        return false;
    QFile in(m_digest);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning() << Q_FUNC_INFO << __LINE__ << " Failed to open MD5 file!";
        return false;
    }
    // The whole file is compared, so a digest cut short or followed by further bytes does not
    // match.
    return in.readAll() == digest;
}
