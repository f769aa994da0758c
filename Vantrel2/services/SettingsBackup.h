#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Keeper of the settings file's three paths: the settings file, its working copy (".back") and
// the digest of the working copy (".back.md5", 16 raw MD5 bytes). SettingsWorkingCopy runs the
// protocol on these files.
class SettingsBackup : public QObject
{
    Q_OBJECT

public:
    static SettingsBackup* instance();

    // A new settings path moves the working copy and the digest along with it.
    void setFileName(const QString& settingsPath);

    const QString& settingsPath() const { return m_settings; }
    const QString& workingCopyPath() const { return m_work; }
    const QString& digestPath() const { return m_digest; }
    // Settings path, working-copy path, digest path.
    QStringList files() const;

    // Writes the working copy's digest into the digest file; nothing when there is no copy.
    void calcMD5();
    // True when the working copy exists and the digest file holds its digest.
    bool checkBecup() const;

private:
    SettingsBackup();

    QString m_settings;
    QString m_work;
    QString m_digest;
};
