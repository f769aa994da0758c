/*
 * Runs the relay as a child process and talks to it in text lines, with commands on its standard
 * input and reports on its standard output. Reports collect in a history that is only added to,
 * from which the port and the received records are also decoded. Waits and queries search that
 * history after reading new output, so a report that came before the wait began still counts.
 * start() has to succeed before any command is sent. The functions at the end turn datagrams into
 * raw bytes and back.
 */
#include "SyncRelay.h"

#include "TestEnv.h"

#include <algorithm>
#include <cstring>

namespace vtr::test {

// The child's error output goes straight to the test's own, leaving standard output to the
// reports.
SyncRelay::SyncRelay() { m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel); }

SyncRelay::~SyncRelay()
{
    // Asks first and kills only after three seconds without an exit, so this can block for up to
    // six.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

bool SyncRelay::start()
{
    m_process.start(QStringLiteral(VTR_PYTHON3), {QStringLiteral(VTR_SYNC_RELAY)});
    if (!m_process.waitForStarted(5000))
        return false;
    // The outcome is read from m_port, where 0 means that no port has been reported yet.
    waitFor([this] { return m_port != 0; }, 10000);
    return m_port != 0;
}

void SyncRelay::readLines()
{
    // A read can end in the middle of a line, so the tail waits here for its newline. "recv 1
    // 2b00\nrec" yields one record, bytes 2b 00 from client 1, and leaves "rec".
    m_partial += m_process.readAllStandardOutput();
    int newline;
    while ((newline = m_partial.indexOf('\n')) >= 0) {
        const QString line = QString::fromLatin1(m_partial.left(newline));
        m_partial.remove(0, newline + 1);
        m_lines.append(line);
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.size() == 2 && words[0] == QLatin1String("port"))
            m_port = quint16(words[1].toUInt());
        else if (words.size() == 3 && words[0] == QLatin1String("recv"))
            m_records.append({words[1].toInt(), QByteArray::fromHex(words[2].toLatin1())});
    }
}

bool SyncRelay::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    return vtr::test::waitFor(
        [&] {
            // Read before each check, so that the condition sees the newest reports.
            readLines();
            return done();
        },
        timeoutMs);
}

bool SyncRelay::command(const QString& line)
{
    const QString ok = QStringLiteral("ok ") + line.section(QLatin1Char(' '), 0, 0);
    // Replies are matched by the command's first word alone, so earlier ones are counted first:
    // with two "ok inject" lines seen, a third is awaited.
    const int seen = m_lines.count(ok);
    m_process.write(line.toLatin1() + '\n');
    return waitFor([&] { return m_lines.count(ok) > seen; });
}

bool SyncRelay::inject(int client, const QByteArray& bytes)
{
    // Hex keeps arbitrary bytes within one text line: 01 ff for client 2 goes out as "inject 2
    // 01ff".
    return command(QStringLiteral("inject %1 %2").arg(client).arg(QString::fromLatin1(bytes.toHex())));
}

int SyncRelay::waitForClient(quint16 localPort, int timeoutMs)
{
    int id = 0;
    waitFor(
        [&] {
            // Scans to the end without stopping, so if a local port was used again, the latest
            // connection's id wins.
            for (const QString& line : qAsConst(m_lines)) {
                const QStringList words = line.split(QLatin1Char(' '));
                if (words.size() == 3 && words[0] == QLatin1String("connect") && words[2].toUInt() == localPort)
                    id = words[1].toInt();
            }
            return id != 0;
        },
        timeoutMs);
    return id;
}

bool SyncRelay::waitForDisconnect(int client, int timeoutMs)
{
    // The whole line must match, so "disconnect 12" does not satisfy a wait for client 1.
    const QString line = QStringLiteral("disconnect %1").arg(client);
    return waitFor([&] { return m_lines.contains(line); }, timeoutMs);
}

int SyncRelay::connections()
{
    readLines();
    return int(std::count_if(m_lines.cbegin(), m_lines.cend(),
                             [](const QString& line) { return line.startsWith(QLatin1String("connect ")); }));
}

int SyncRelay::disconnections()
{
    readLines();
    return int(std::count_if(m_lines.cbegin(), m_lines.cend(),
                             [](const QString& line) { return line.startsWith(QLatin1String("disconnect ")); }));
}

bool SyncRelay::waitForRecords(int client, int count, int timeoutMs)
{
    return waitFor([&] { return records(client).size() >= count; }, timeoutMs);
}

QVector<QByteArray> SyncRelay::records(int client)
{
    readLines();
    QVector<QByteArray> out;
    for (const Record& r : qAsConst(m_records))
        if (r.client == client)
            out.append(r.bytes);
    return out;
}

QVector<eSyncDatagram> SyncRelay::states(int client)
{
    QVector<eSyncDatagram> out;
    // The size test comes first, so the kind in byte 1 is read only from a complete record.
    for (const QByteArray& bytes : records(client))
        if (bytes.size() == vtr::sync::datagramSize && quint8(bytes[1]) == vtr::sync::StateKind)
            out.append(datagramOf(bytes));
    return out;
}

QByteArray bytesOf(const eSyncDatagram& datagram)
{
    return QByteArray(reinterpret_cast<const char*>(&datagram), vtr::sync::datagramSize);
}

eSyncDatagram datagramOf(const QByteArray& bytes)
{
    eSyncDatagram d;
    // Copied rather than cast, as the array need not be aligned for the struct. Longer input is
    // cut at the record size; shorter input fills only the leading bytes.
    std::memcpy(&d, bytes.constData(), size_t(qMin(bytes.size(), vtr::sync::datagramSize)));
    return d;
}

eSyncDatagram stateRecord(int receiver, double vfoA, double vfoB, int mode)
{
    eSyncDatagram d;
    d.header = vtr::sync::syncHeader;
    d.kind = vtr::sync::StateKind;
    d.receiver = std::uint8_t(receiver);
    d.vfoA = vfoA;
    d.vfoB = vfoB;
    d.mode = std::uint8_t(mode);
    // The filter edges are fixed; a test that needs others changes the returned record.
    d.filterLow = -5000;
    d.filterHigh = 5000;
    return d;
}

} // namespace vtr::test
