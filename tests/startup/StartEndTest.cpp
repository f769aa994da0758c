// Starts that meet what they cannot open (a virtual audio cable without a sound device, a CAT port
// that is not plugged in) and terminations at any moment of a start, with the plug-ins installed
// beside the program as an installation has them.
#include "StartupProcess.h"
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

#ifdef VTR_LSAN_SUPPRESSIONS
constexpr int kSlower = 5; // every allocation walks its stack under the leak checker
#else
constexpr int kSlower = 1;
#endif

// A USB adapter's port that is not plugged in yet.
const QString kMissingPort = QStringLiteral("/dev/ttyVTR118");

quint16 freePort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

// VAC ticked on receiver 0, CAT channel 0 enabled on a port that is not there, RPX on.
QByteArray optionsFile(quint16 rpxPort)
{
    return "[Devices]\ncurrentDevice=0\n\n"
           "[Marlet2DX]\nReceiver0\\VAC=true\nTS480\\Options0\\Enable=true\n"
           "TS480\\Options0\\CAT_Name=@ByteArray("
        + kMissingPort.toLatin1() + ")\n\n[RPX]\nenable=true\nport=" + QByteArray::number(rpxPort) + "\n";
}

// A machine without a sound device: the only one its ALSA configuration names is not there.
void withoutSoundDevices(StartupProcess& run)
{
    const QString config = vtr::test::freshDir(QStringLiteral("no-sound")) + QLatin1String("/alsa.conf");
    writeFile(config, "pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n");
    QProcessEnvironment env = run.process().processEnvironment();
    if (env.isEmpty())
        env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ALSA_CONFIG_PATH"), config);
    run.process().setProcessEnvironment(env);
}

QString optionsPath()
{
    return programConfigDir() + QLatin1String("/options.ini");
}

// Whether a WebSocket handshake on the port is answered, tried until 'ms' have passed.
bool rpxAnswers(quint16 port, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(1000)) {
            socket.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
            QByteArray reply;
            while (!reply.contains("\r\n\r\n") && socket.waitForReadyRead(2000))
                reply += socket.readAll();
            if (reply.startsWith("HTTP/1.1 101"))
                return true;
        }
        QThread::msleep(200);
    }
    return false;
}

// Whether the process catches 'signal' yet (its handler is installed), from /proc.
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1u;
    return false;
}

// The settings a close wrote: a working copy whose digest file holds its MD5.
bool settingsWritten()
{
    const QByteArray copy = readFile(optionsPath() + QLatin1String(".back"));
    const QByteArray digest = readFile(optionsPath() + QLatin1String(".back.md5"));
    return !copy.isEmpty() && digest == QCryptographicHash::hash(copy, QCryptographicHash::Md5);
}

QVariant written(const QString& key)
{
    return QSettings(optionsPath() + QLatin1String(".back"), QSettings::IniFormat).value(key);
}

} // namespace

// Neither the cable nor the port holds the start: the window comes up, RPX answers, each is told
// once over the shown window, both boxes are unticked, and SIGTERM ends the program with code 0
// and the settings written (so the next start asks nothing).
TEST(StartEnd, WhatCannotOpenIsToldOverTheWindowAndUnticked)
{
    QDir(programConfigDir()).removeRecursively();
    const quint16 rpx = freePort();
    writeFile(optionsPath(), optionsFile(rpx));
    StartupProcess run;
    withoutSoundDevices(run);
    run.startProgram(installedLauncher(), {"--then", "wait", "--"});
    ASSERT_TRUE(run.waitForOutput("STARTED")) << run.out().toStdString() << run.err().toStdString();
    EXPECT_TRUE(rpxAnswers(rpx, 15000 * kSlower)) << run.out().toStdString();
    const auto told = [&run](const QString& text) {
        return run.notices().filter(text, Qt::CaseSensitive);
    };
    ASSERT_TRUE(vtr::test::waitFor([&] { return !told("Failed to open VAC device!").isEmpty(); }, 10000 * kSlower))
        << run.out().toStdString();
    EXPECT_EQ(told("Failed to open VAC device!"), QStringList{"vtrMainWindow:shown|Vantrel2|Failed to open VAC device!"});
    EXPECT_EQ(told("Failed to open serial port"),
              QStringList{"vtrMainWindow:shown|Vantrel2 CAT|Failed to open serial port " + kMissingPort + "!/"});
    EXPECT_TRUE(run.prompts().filter(QStringLiteral("Failed to open")).isEmpty()) << "no box waits for an answer";

    ::kill(pid_t(run.pid()), SIGTERM);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << run.err().toStdString();
    EXPECT_EQ(run.exitCode(), 0) << run.err().toStdString();
    ASSERT_TRUE(settingsWritten());
    EXPECT_EQ(written(QStringLiteral("Marlet2DX/Receiver0/VAC")).toString(), QStringLiteral("false"));
    EXPECT_EQ(written(QStringLiteral("Marlet2DX/TS480/Options0/Enable")).toString(), QStringLiteral("false"));
    EXPECT_EQ(written(QStringLiteral("Marlet2DX/TS480/Options0/CAT_Name")).toByteArray(), kMissingPort.toLatin1());
    QDir(programConfigDir()).removeRecursively();
}

// SIGTERM at moments from the first one the program can take it (its handler in place) to after
// the window is up: code 0 every time, with the settings written, or, when the end came before
// they were read, left as they were.
TEST(StartEnd, TerminationAtAnyMomentOfTheStart)
{
    const quint16 rpx = freePort();
    const int moments[] = {0, 300, 1000, 2500, 6000, -1}; // ms after the handler; -1: once started
    for (const int moment : moments) {
        SCOPED_TRACE(moment);
        QDir(programConfigDir()).removeRecursively();
        const QByteArray options = optionsFile(rpx);
        writeFile(optionsPath(), options);
        StartupProcess run;
        withoutSoundDevices(run);
        run.startProgram(installedLauncher(), {"--then", "wait", "--"});
        ASSERT_TRUE(vtr::test::waitFor([&] { return catches(run.pid(), SIGTERM); }, 20000 * kSlower));
        if (moment < 0)
            ASSERT_TRUE(run.waitForOutput("STARTED")) << run.out().toStdString();
        else
            QThread::msleep(ulong(moment));
        ::kill(pid_t(run.pid()), SIGTERM);
        ASSERT_TRUE(run.finish()) << run.out().toStdString();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << run.err().toStdString();
        EXPECT_EQ(run.exitCode(), 0) << run.err().toStdString();
        const bool untouched = readFile(optionsPath()) == options
            && !QFile::exists(optionsPath() + QLatin1String(".back.md5"));
        EXPECT_TRUE(untouched || settingsWritten()) << run.out().toStdString();
        if (moment < 0)
            EXPECT_TRUE(settingsWritten());
        EXPECT_FALSE(QFile::exists(programConfigDir() + QLatin1String("/backtrace.dump")));
    }
    QDir(programConfigDir()).removeRecursively();
}
