#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace vtr {

// One program's single-instance guard. The first instance holds an advisory lock on a file in the
// user's runtime folder and listens on a local socket beside it; later instances find the lock
// taken and may send it a text message. The kernel drops the lock when its holder dies, so a lock
// left by a killed process does not count as a running instance.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // 'id' names the lock and socket; 'folder' is where they live (the runtime folder when empty).
    explicit SingleInstance(const QString& id, const QString& folder = QString(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another instance holds the lock. The first call tries to take the lock; when it
    // gets it, it also starts listening for messages. Later calls repeat the first answer.
    bool isRunning();

    // Sends 'message' to the running instance; true when it was received within 'timeoutMs'.
    bool sendMessage(const QString& message, int timeoutMs = 5000);

    QString id() const { return m_id; }
    QString lockFilePath() const;
    QString socketPath() const;

    // An identifier derived from a program file: its name and a digest of its canonical path.
    static QString idForProgram(const QString& programFile);

signals:
    void messageReceived(const QString& message);

private:
    void acceptConnection();

    QString m_id;
    QString m_folder;
    int m_lockFd = -1;
    bool m_checked = false;
    bool m_running = false;
    QLocalServer* m_server = nullptr;
};

} // namespace vtr
