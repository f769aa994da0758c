#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A start of the program (through the launcher or the real binary) in this test's private folders.
class StartupProcess
{
public:
    StartupProcess();

    // Launcher options (before "--") and the program's own arguments.
    void startLauncher(const QStringList& launcherArgs, const QStringList& programArgs = {});
    void startProgram(const QString& program, const QStringList& programArgs = {});

    // Waits until the standard output holds 'needle'.
    bool waitForOutput(const QByteArray& needle, int timeoutMs = 20000);
    // Waits for the end; false on time-out.
    bool finish(int timeoutMs = 30000);

    QByteArray out();
    QByteArray err();
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    qint64 pid() const { return m_process.processId(); }
    QProcess& process() { return m_process; }

    // The lines "PROMPT <title>|<text>" printed so far, without the prefix.
    QStringList prompts();
    // The lines "NOTICE <over>|<title>|<text>" printed so far, without the prefix.
    QStringList notices();

private:
    void collect();

    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

// A copy of the launcher with links to the built plug-in folders (and the sound provider), so
// that the start loads the device, panel and CAT plug-ins and their files are read too.
QString installedLauncher();

// The configuration directory the program uses in this test process.
QString programConfigDir();
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& content);
