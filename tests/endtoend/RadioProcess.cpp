/*
 * Runs the simulated radio as a child process and turns its printed log into commands and stream
 * counts a test can query. Starting it tries random loopback addresses and port pairs until the
 * child reports that it listens. Nothing is parsed in the background: each query first drains the
 * child's output through collect(), which appends to one buffer and parses the lines completed
 * since the last call. Stopping ends the child but keeps what was collected.
 */
#include "RadioProcess.h"

#include "TestEnv.h"

#include <QUdpSocket>

#include <random>

namespace {

// Whether nobody holds this port on any address: a socket that shares nothing can take it.
bool portFree(quint16 port)
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress);
}

} // namespace

RadioProcess::~RadioProcess()
{
    stop();
}

bool RadioProcess::start(double carrierHz, double dbfs, double noiseDbfs, const QStringList& more)
{
    std::mt19937 random{std::random_device{}()};
    // Addresses beside the 127.0.0.x of the other tests; ports below the system's ephemeral range.
    std::uniform_int_distribution<int> octet(1, 254), pair(10000, 15999);
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QHostAddress address(QStringLiteral("127.%1.%2.%3").arg(octet(random)).arg(octet(random)).arg(octet(random)));
        // Doubling keeps the command port even, from 20000 to 31998, so two different pairs never
        // overlap: 10000 gives 20000 and 20001.
        const auto port = quint16(2 * pair(random));
        if (!portFree(port) || !portFree(quint16(port + 1)))
            continue;
        m_out.clear();
        m_parsed = 0;
        m_process.setProcessChannelMode(QProcess::MergedChannels); // a refusal shows in output()
        // The fixed format writes 7075000 as "7075000.0"; the default format would shorten it to
        // "7.075e+06".
        const QStringList arguments{QStringLiteral("--address"), address.toString(), QStringLiteral("--port"),
                                    QString::number(port), QStringLiteral("--carrier"),
                                    QStringLiteral("%1,%2").arg(carrierHz, 0, 'f', 1).arg(dbfs),
                                    QStringLiteral("--noise"), QString::number(noiseDbfs), QStringLiteral("--log")};
        m_process.start(QStringLiteral(SIMRADIO), arguments + more);
        if (!m_process.waitForStarted(10000))
            return false;
        // Waiting also ends when the child exits, so a refused port moves on to the next attempt
        // without using up the ten seconds.
        if (!vtr::test::waitFor(
                [this] { return output().contains("listening on") || m_process.state() == QProcess::NotRunning; },
                10000))
            return false;
        if (m_process.state() == QProcess::Running) {
            m_address = address;
            m_port = port;
            return true;
        }
        // Taken between the look and the start (it says so and ends): another pair.
        if (m_process.exitCode() != 1)
            return false;
    }
    return false;
}

void RadioProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void RadioProcess::collect()
{
    m_out += m_process.readAllStandardOutput();
    for (;;) {
        // A line whose end has not arrived yet stays unparsed until a later call finds its
        // newline.
        const int end = m_out.indexOf('\n', m_parsed);
        if (end < 0)
            return;
        const QList<QByteArray> words = m_out.mid(m_parsed, end - m_parsed).split(' ');
        m_parsed = end + 1;
        if (words.value(0) == "command" && words.size() >= 4) {
            // Code and address are read as hexadecimal, the value as decimal: "command 10 0 10"
            // gives code 16, address 0, value 10.
            m_commands.append({words[1].toUInt(nullptr, 16), words[2].toUInt(nullptr, 16), words[3].toULongLong()});
        } else if (words.value(0) == "stream" && words.size() >= 7) {
            // Each stream line replaces the counts of the one before.
            m_sent = words[2].toULongLong();
            m_answered = words[4].toULongLong();
            m_audio = words[6].toULongLong();
        }
    }
}

QList<RadioProcess::Command> RadioProcess::commands()
{
    collect();
    return m_commands;
}

int RadioProcess::count(unsigned code)
{
    int n = 0;
    for (const Command& c : commands())
        n += c.code == code ? 1 : 0;
    return n;
}

quint64 RadioProcess::sent()
{
    collect();
    return m_sent;
}

quint64 RadioProcess::answered()
{
    collect();
    return m_answered;
}

quint64 RadioProcess::audioAnswers()
{
    collect();
    return m_audio;
}

QByteArray RadioProcess::output()
{
    collect();
    return m_out;
}
