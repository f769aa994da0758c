/*
 * Settles by a non-blocking file lock which process of a program is the first, and carries text
 * from later ones to it over a local socket. isRunning() decides the role once; the winner keeps
 * the lock's descriptor open and starts a server. acceptConnection() then reassembles each framed
 * message, acknowledges it and emits it, driven by the holder's event loop. sendMessage() is the
 * other end and blocks its caller until the answer or the deadline.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vtr {

namespace {

// Messages are framed as a 32-bit big-endian byte count followed by UTF-8 text; the receiver
// answers with one byte once the whole message is in.
constexpr quint32 kMaxMessageBytes = 1 << 20;
constexpr char kAck = '\x06';

} // namespace

SingleInstance::SingleInstance(const QString& id, const QString& folder, QObject* parent)
    : QObject(parent), m_id(id), m_folder(folder)
{
    // Both processes must arrive at the same folder, because the lock and socket paths are built
    // from it.
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (m_folder.isEmpty())
        m_folder = QDir::tempPath();
}

SingleInstance::~SingleInstance()
{
    // Only the lock holder ever has a server, so a later instance does not delete the first one's
    // socket. The socket goes before the lock: a successor cannot take over and then lose its new
    // socket here.
    if (m_server) {
        m_server->close();
        QLocalServer::removeServer(socketPath());
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd); // releases the lock; the file itself stays for the next holder
}

QString SingleInstance::lockFilePath() const
{
    return m_folder + QLatin1Char('/') + m_id + QLatin1String(".lock");
}

QString SingleInstance::socketPath() const
{
    return m_folder + QLatin1Char('/') + m_id + QLatin1String(".socket");
}

QString SingleInstance::idForProgram(const QString& programFile)
{
    const QFileInfo info(programFile);
    // Symbolic links are resolved so that the digest does not depend on the path used to reach the
    // file. The canonical path is empty when the file does not exist, hence the fallback.
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = info.absoluteFilePath();
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return info.fileName() + QLatin1Char('-') + QString::fromLatin1(digest.toHex().left(16));
}

bool SingleInstance::isRunning()
{
    if (m_checked)
        return m_running;
    // The first answer has to stand: another attempt would open the file anew, and flock() treats
    // that as a rival even within one process.
    m_checked = true;

    QDir().mkpath(m_folder);
    const QByteArray lockPath = QFile::encodeName(lockFilePath());
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0) {
        // No lock can be taken at all: behave as the only instance rather than refuse to start.
        qWarning("single instance: cannot open lock file %s", lockPath.constData());
        return m_running = false;
    }
    int rc;
    do {
        rc = ::flock(m_lockFd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
        return m_running = true;
    }

    // We hold the lock, so any socket file left behind belongs to a dead instance.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    // A failed listen() does not change the role. This process still holds the lock, but later
    // ones cannot reach it.
    if (!m_server->listen(socketPath()))
        qWarning("single instance: cannot listen on %s", qPrintable(socketPath()));
    return m_running = false;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // readyRead can come with any part of a frame, so the header is only peeked and stays
            // buffered until the whole message is there. A 300-byte text has the header 00 00 01
            // 2C, read as 256 + 44 = 300, and waits for 304 bytes.
            if (socket->bytesAvailable() < 4)
                return;
            const QByteArray head = socket->peek(4);
            const quint32 size = (quint32(quint8(head[0])) << 24) | (quint32(quint8(head[1])) << 16)
                                 | (quint32(quint8(head[2])) << 8) | quint32(quint8(head[3]));
            if (size > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            // The limit checked above also keeps 4 + size from wrapping round in 32 bits.
            if (socket->bytesAvailable() < qint64(4 + size))
                return;
            socket->read(4);
            const QString message = QString::fromUtf8(socket->read(size));
            socket->write(&kAck, 1);
            // Pushes the answer out before the signal, so that slow receivers do not use up the
            // sender's deadline.
            socket->flush();
            emit messageReceived(message);
        });
    }
}

bool SingleInstance::sendMessage(const QString& message, int timeoutMs)
{
    const QByteArray text = message.toUtf8();
    if (quint32(text.size()) > kMaxMessageBytes)
        return false;
    // One deadline spans connecting, writing and waiting for the answer; each step gets what the
    // earlier ones left.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    const quint32 n = quint32(text.size());
    const char head[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    socket.write(head, 4);
    socket.write(text);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char ack = 0;
    return socket.read(&ack, 1) == 1 && ack == kAck;
}

} // namespace vtr
