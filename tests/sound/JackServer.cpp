/*
 * Runs a separate jackd with the dummy driver, so that tests need no sound hardware, and works it
 * through the JACK command line tools. The constructor only prepares the environment, start()
 * launches the server and waits for it, and the destructor ends it. Create the object before the
 * process opens a JACK client, and use ports() and connect() once start() has returned true.
 */
#include "JackServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <cstdlib>

namespace vtr::test {

// The process id keeps test programs that run side by side on servers of their own.
JackServer::JackServer() : m_name(QStringLiteral("vtrtest%1").arg(QCoreApplication::applicationPid()))
{
    // Set for the whole process and inherited by the tools, which therefore reach this server
    // without being given its name.
    qputenv("JACK_DEFAULT_SERVER", m_name.toLocal8Bit());
    qputenv("JACK_NO_AUDIO_RESERVATION", "1");
    // Keeps a client from launching a server itself when none answers.
    qputenv("JACK_NO_START_SERVER", "1");
}

JackServer::~JackServer()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }
}

bool JackServer::start(int rate, int period)
{
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // The place of an option matters: before "-d" it belongs to jackd, where "-r" turns realtime
    // scheduling off; after the driver name "-r" is the sample rate.
    m_server.start(QStringLiteral("jackd"),
        {QStringLiteral("-n"), m_name, QStringLiteral("-r"), QStringLiteral("-d"), QStringLiteral("dummy"),
            QStringLiteral("-r"), QString::number(rate), QStringLiteral("-p"), QString::number(period)});
    if (!m_server.waitForStarted(5000))
        return false;
    // Ready once a client can reach it: asked again until the server answers, exits or ten
    // seconds pass.
    QElapsedTimer clock;
    clock.start();
    QString answer;
    while (!m_ready && clock.elapsed() < 10000 && m_server.state() == QProcess::Running) {
        // The text is checked as well as the exit code; "not running" fails the startsWith test.
        m_ready = runTool(QStringLiteral("jack_wait"), {QStringLiteral("-c")}, &answer)
            && answer.startsWith(QLatin1String("running"));
        // Besides pacing the tries, this wait lets QProcess notice that the server has exited,
        // which the loop condition relies on.
        if (!m_ready)
            m_server.waitForReadyRead(50);
    }
    if (!m_ready)
        qWarning("jack_wait: %s\njackd: %s", qPrintable(answer), m_server.readAll().constData());
    return m_ready;
}

QStringList JackServer::ports(const QString& pattern) const
{
    QString output;
    if (!runTool(QStringLiteral("jack_lsp"), {}, &output))
        return {};
    QStringList result;
    // The match is not anchored: "capture" finds "system:capture_1".
    const QRegularExpression match(pattern);
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString port = line.trimmed();
        if (pattern.isEmpty() || match.match(port).hasMatch())
            result << port;
    }
    return result;
}

bool JackServer::connect(const QString& from, const QString& to) const
{
    return runTool(QStringLiteral("jack_connect"), {from, to});
}

bool JackServer::runTool(const QString& tool, const QStringList& args, QString* output) const
{
    QProcess process;
    // Without an output string the tool's messages go straight to the test's own output.
    process.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
    process.start(tool, args);
    // Also false when the tool could not be started, so a missing tool counts as a failure.
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError())
            + QStringLiteral(" (exit %1)").arg(process.exitCode());
    // The exit code means nothing after a crash, hence the check of the exit status first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace vtr::test
