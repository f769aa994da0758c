#include "StartupProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Under the leak checker every allocation of the program walks its stack the slow way (the
// suppressions name whole stacks), and building the main window allocates a great deal.
int scaled(int timeoutMs)
{
#ifdef VTR_LSAN_SUPPRESSIONS
    return timeoutMs * 5;
#else
    return timeoutMs;
#endif
}

} // namespace

StartupProcess::StartupProcess()
{
#ifdef VTR_LSAN_SUPPRESSIONS
    // The program is checked for leaks at its exit, less those of the system libraries, which
    // the suppressions name by whole allocation stacks.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    asan += QLatin1String(asan.isEmpty() ? "" : ":") + QLatin1String("fast_unwind_on_malloc=0:malloc_context_size=10");
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan);
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" VTR_LSAN_SUPPRESSIONS));
    m_process.setProcessEnvironment(env);
#endif
}

void StartupProcess::startLauncher(const QStringList& launcherArgs, const QStringList& programArgs)
{
    m_process.start(QStringLiteral(STARTUP_LAUNCHER),
                    launcherArgs + QStringList{QStringLiteral("--")} + programArgs);
    ASSERT_TRUE(m_process.waitForStarted(10000));
}

void StartupProcess::startProgram(const QString& program, const QStringList& programArgs)
{
    m_process.start(program, programArgs);
    ASSERT_TRUE(m_process.waitForStarted(10000));
}

void StartupProcess::collect()
{
    m_out += m_process.readAllStandardOutput();
    m_err += m_process.readAllStandardError();
}

bool StartupProcess::waitForOutput(const QByteArray& needle, int timeoutMs)
{
    QDeadlineTimer deadline(scaled(timeoutMs));
    collect();
    while (!m_out.contains(needle)) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
            collect();
            return m_out.contains(needle);
        }
        m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
        collect();
    }
    return true;
}

bool StartupProcess::finish(int timeoutMs)
{
    const bool done =
        m_process.state() == QProcess::NotRunning || m_process.waitForFinished(scaled(timeoutMs));
    collect();
    return done;
}

QByteArray StartupProcess::out()
{
    collect();
    return m_out;
}

QByteArray StartupProcess::err()
{
    collect();
    return m_err;
}

namespace {

QStringList linesAfter(const QByteArray& out, const QByteArray& prefix)
{
    QStringList result;
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith(prefix))
            result << QString::fromUtf8(line.mid(prefix.size()));
    return result;
}

} // namespace

QStringList StartupProcess::prompts()
{
    return linesAfter(out(), "PROMPT ");
}

QStringList StartupProcess::notices()
{
    return linesAfter(out(), "NOTICE ");
}

QString installedLauncher()
{
    const QString dir = vtr::test::freshDir(QStringLiteral("installed-with-plugins"));
    const QString bin = QFileInfo(QStringLiteral(VANTREL2_PROGRAM)).absolutePath();
    const QString launcher = dir + QLatin1String("/startup_launcher");
    // A hard link, not a copy (a quarter gigabyte under the sanitizers): the program takes its
    // folder from the name it was started by.
    EXPECT_EQ(::link(STARTUP_LAUNCHER, QFile::encodeName(launcher).constData()), 0);
    for (const char* entry : {"device", "cat", "velkor", "manager", "SoundProvider.so"})
        EXPECT_TRUE(QFile::link(bin + QLatin1Char('/') + QLatin1String(entry), dir + QLatin1Char('/') + QLatin1String(entry)));
    return launcher;
}

QString programConfigDir()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1String("/Korvane/Vantrel2");
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}
