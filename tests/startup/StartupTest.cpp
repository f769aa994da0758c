#include "AdminPassphrase.h"
#include "ModalAnswer.h"
#include "ReadOnlyFolder.h"
#include "ScriptedPrompts.h"
#include "SingleInstance.h"
#include "StartupFlags.h"
#include "StartupProcess.h"
#include "TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString kPhrase = QStringLiteral("Tr0ub4dor&3-xyzQ");
const QByteArray kPreviousLog = "line of the previous run\n";

QString logPath()
{
    return programConfigDir() + QLatin1String("/logfile.log");
}

// A hash file inside the test folder (few iterations keep the test fast).
QString writeHashFile()
{
    const QString file = vtr::test::freshDir(QStringLiteral("install")) + QLatin1String("/admin.pbkdf2");
    writeFile(file, AdminPassphrase::makeRecord(kPhrase, AdminPassphrase::kMinIterations));
    return file;
}

struct GateCase
{
    const char* name;
    QStringList programArgs;
    QStringList launcherArgs;  // scripted answers
    bool withHash;
    QStringList expectedPrompts;
    const char* started;       // expected "STARTED ..." line, or nullptr when the gate ends the start
};

const QString kAskPassword = QStringLiteral("Set Password|Password:");
const QString kRefused = QStringLiteral("Vantrel2|Incorrect password!");
// A start without a device plug-in reports it.
const QString kNoDevice = QStringLiteral("Vantrel2|Failed to load SDR module! Please reinstall software. / If you use "
                                         "WendrikNANO make sure that FTDI drivers are installed on your PC.");

// The settings files a close writes: the working copy and its digest.
const QStringList kSettingsFiles{QStringLiteral("/options.ini"), QStringLiteral("/options.ini.back"),
                                 QStringLiteral("/options.ini.back.md5")};

void removeSettingsFiles()
{
    for (const QString& name : kSettingsFiles)
        QFile::remove(programConfigDir() + name);
}

bool settingsWritten()
{
    return QFile::exists(programConfigDir() + kSettingsFiles[1]) && QFile::exists(programConfigDir() + kSettingsFiles[2]);
}

} // namespace

// Each gate outcome: the exit code, the questions asked, the flags the program ends up with, and
// whether the previous log survived (a start ended at the gates must not touch it).
TEST(Startup, FlagsAndAdministratorGate)
{
    const QString upper = kPhrase.toUpper() == kPhrase ? kPhrase.toLower() : kPhrase.toUpper();
    const GateCase cases[] = {
        {"wrong typed phrase", {"admin"}, {"--text", "not-the-phrase!!"}, true, {kAskPassword, kRefused}, nullptr},
        {"cancelled prompt", {"admin"}, {"--cancel"}, true, {kAskPassword, kRefused}, nullptr},
        {"case differs", {"admin"}, {"--text", upper}, true, {kAskPassword, kRefused}, nullptr},
        {"wrong phrase on command line", {"admin", "Tr0ub4dor&3-xyzq"}, {"--text", "x"}, true,
         {kAskPassword, kRefused}, nullptr},
        {"no hash installed", {"admin", kPhrase}, {"--text", kPhrase}, false, {kAskPassword, kRefused}, nullptr},
        {"typed phrase", {"admin"}, {"--text", kPhrase}, true, {kAskPassword}, "STARTED admin=1 debug=0 forced=0"},
        {"phrase on command line", {kPhrase, "admin"}, {}, true, {}, "STARTED admin=1 debug=0 forced=0"},
        {"phrase without admin", {kPhrase}, {}, true, {}, "STARTED admin=0 debug=0 forced=0"},
        {"capitals set nothing", {"Admin", "DEBUG", "--LOGFILE", kPhrase}, {}, true, {},
         "STARTED admin=0 debug=0 forced=0"},
        {"debug and forcedstart", {"debug", "ForcedStart"}, {}, true, {}, "STARTED admin=0 debug=1 forced=1"},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(logPath(), kPreviousLog);
        QStringList launcherArgs = c.launcherArgs;
        launcherArgs << "--hash-file"
                     << (c.withHash ? writeHashFile() : vtr::test::testRoot() + QLatin1String("/missing"));

        StartupProcess run;
        run.startLauncher(launcherArgs, c.programArgs);
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << run.err().toStdString();
        EXPECT_EQ(run.prompts(), c.started ? c.expectedPrompts + QStringList{kNoDevice} : c.expectedPrompts);
        if (c.started) {
            EXPECT_TRUE(run.out().contains(c.started)) << run.out().toStdString();
            EXPECT_FALSE(readFile(logPath()).contains(kPreviousLog)) << "previous log not deleted";
        } else {
            EXPECT_FALSE(run.out().contains("STARTED"));
            EXPECT_EQ(readFile(logPath()), kPreviousLog) << "log touched before the gates passed";
        }
        // The pass phrase never reaches the log or the console.
        EXPECT_FALSE(readFile(logPath()).contains(kPhrase.toUtf8()));
        EXPECT_FALSE(run.out().contains(kPhrase.toUtf8()));
        EXPECT_FALSE(run.err().contains(kPhrase.toUtf8()));
    }
}

TEST(Startup, LogfileFlagSendsQtMessagesToTheLog)
{
    const QRegularExpression spdlogLine(
        QStringLiteral("^\\[thread \\d+ , time \\d\\d:\\d\\d:\\d\\d:\\d{3}\\] spdlog line$"),
        QRegularExpression::MultilineOption);
    for (const bool withFlag : {true, false}) {
        SCOPED_TRACE(withFlag ? "with --logfile" : "without --logfile");
        writeFile(logPath(), kPreviousLog);
        StartupProcess run;
        run.startLauncher({"--then", "log"}, withFlag ? QStringList{"--logfile"} : QStringList{});
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.exitCode(), 0) << run.err().toStdString();

        const QByteArray log = '\n' + readFile(logPath()); // every line starts after a line feed
        EXPECT_FALSE(log.contains(kPreviousLog));
        EXPECT_TRUE(spdlogLine.match(QString::fromUtf8(log)).hasMatch()) << log.toStdString();
        EXPECT_TRUE(spdlogLine.match(QString::fromUtf8(run.out())).hasMatch()) << "console sink";
        EXPECT_FALSE(log.contains("info line"));
        if (withFlag) {
            EXPECT_TRUE(log.contains("\nWarning: plain warning ;  ;  ; 0\r\n")) << log.toStdString();
            EXPECT_TRUE(log.contains("\nDebug: with context ; launcher.cpp ; void emitLines() ; 42\r\n"));
            EXPECT_TRUE(log.contains("\nCritical: critical line ; launcher.cpp ; void emitLines() ; 43\r\n"));
            EXPECT_FALSE(run.err().contains("plain warning")) << "Qt messages still on stderr";
        } else {
            EXPECT_FALSE(log.contains("Warning: "));
            EXPECT_FALSE(log.contains("with context"));
            EXPECT_TRUE(run.err().contains("plain warning"));
        }
    }
}

namespace {

// Runs a start that is to show the main window and end normally (the launcher's default); returns
// the first prompt it showed.
QString firstPromptOfAStart()
{
    StartupProcess run;
    run.startLauncher({});
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.err().toStdString();
    EXPECT_TRUE(run.out().contains("STARTED")) << run.out().toStdString();
    EXPECT_FALSE(run.out().contains("any failed"));
    const QStringList prompts = run.prompts();
    return prompts.isEmpty() ? QString() : prompts.first();
}

} // namespace

// The start deletes the old log first; a non-empty directory in its place cannot be deleted, so
// the file sink fails to open: a box says so, and the program runs without the log file.
TEST(Startup, LogFileThatCannotBeOpenedIsToldAndTheStartGoesOn)
{
    // Earlier starts in this process may have left a log file where the folder goes, and later
    // ones need the file back.
    struct LogFolder
    {
        LogFolder() { QFile::remove(logPath()); }
        ~LogFolder() { QDir(logPath()).removeRecursively(); }
    } folder;
    ASSERT_TRUE(QDir().mkpath(logPath()));
    writeFile(logPath() + QLatin1String("/keep"), "x");
    const QString told = firstPromptOfAStart();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Vantrel2|The log file %1 cannot be opened: ").arg(logPath())))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(QLatin1String("/The program goes on without it.")));
}

namespace {

// Every file below 'folder' with its content, by relative path.
QMap<QString, QByteArray> treeOf(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return tree;
}

} // namespace

// A configuration folder that cannot be written (bound read-only over itself, which stops root
// too): a box names it and says that settings will not be kept, the main window comes up with the
// settings the folder holds, and the folder is left as it was.
TEST(Startup, ReadOnlyConfigurationFolderIsToldAndTheWindowStillComesUp)
{
    const QString folder = programConfigDir();
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QLatin1String("/options.ini"), "[Devices]\ncurrentDevice=0\n");
    writeFile(folder + QLatin1String("/lang.ini"), "[Vantrel2_language]\ncurrent=31\n");
    const QMap<QString, QByteArray> before = treeOf(folder);
    {
        vtr::test::ReadOnlyFolder readOnly(folder);
        ASSERT_TRUE(readOnly.mounted()) << "the folder could not be made read-only (root is needed)";
        QFile probe(folder + QLatin1String("/probe"));
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the folder turned out writable";

        EXPECT_EQ(firstPromptOfAStart(), QStringLiteral("Vantrel2|The configuration folder %1 cannot be written: "
                                                        "read-only file system./Settings changed now will not "
                                                        "be kept, and no log file is written.")
                                             .arg(folder));
        EXPECT_EQ(treeOf(folder), before);
    }
    QDir(folder).removeRecursively();
}

TEST(Startup, SecondInstanceIsAskedAndNoEndsIt)
{
    // "forcedstart" skips the question only: the first instance still takes the lock and listens.
    StartupProcess first;
    first.startLauncher({"--then", "wait"}, {"forcedstart"});
    ASSERT_TRUE(first.waitForOutput("STARTED"));
    EXPECT_EQ(first.prompts(), QStringList{kNoDevice});
    vtr::SingleInstance peer(vtr::SingleInstance::idForProgram(QStringLiteral(STARTUP_LAUNCHER)));
    EXPECT_TRUE(peer.isRunning());
    EXPECT_TRUE(peer.sendMessage(QStringLiteral("wake up"), 30000)); // the first instance may still be busy starting
    // The running instance's log must survive a second start that ends at the question.
    {
        QFile log(logPath());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Append));
        log.write("marker of the first instance\n");
    }

    const QString question = QStringLiteral("|There are other Vantrel2 instances running."
                                            "|Are you sure want to continue?");
    struct Case
    {
        const char* name;
        QStringList launcherArgs;
        QStringList programArgs;
        QStringList expectedPrompts;
        bool starts;
    };
    const Case cases[] = {
        {"no", {"--answer", "no"}, {}, {question}, false},
        {"closed", {}, {}, {question}, false},
        {"yes", {"--answer", "yes"}, {}, {question}, true},
        {"forcedstart", {}, {"FORCEDSTART"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.starts) {
            ASSERT_TRUE(readFile(logPath()).contains("marker of the first instance"));
        }
        StartupProcess second;
        second.startLauncher(c.launcherArgs, c.programArgs);
        ASSERT_TRUE(second.finish());
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(second.prompts(), c.starts ? c.expectedPrompts + QStringList{kNoDevice} : c.expectedPrompts);
        EXPECT_EQ(second.out().contains("STARTED"), c.starts);
        if (!c.starts) {
            EXPECT_TRUE(readFile(logPath()).contains("marker of the first instance"));
        }
    }

    // SIGTERM (a log-out, a service manager) closes the program as its window's close does: the
    // settings are written (the checked working copy the next start takes as options.ini) and the
    // exit code is 0, with no back-trace.
    removeSettingsFiles();
    ::kill(pid_t(first.pid()), SIGTERM);
    ASSERT_TRUE(first.finish());
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(settingsWritten());
    EXPECT_FALSE(QFile::exists(programConfigDir() + QLatin1String("/backtrace.dump")));
    EXPECT_FALSE(QRegularExpression(QStringLiteral("^0x[0-9a-f]+ /"), QRegularExpression::MultilineOption)
                     .match(QString::fromUtf8(first.err()))
                     .hasMatch());
}

TEST(Startup, LockOfAKilledInstanceDoesNotCount)
{
    StartupProcess first;
    first.startLauncher({"--then", "wait"});
    ASSERT_TRUE(first.waitForOutput("STARTED"));
    first.process().kill();
    ASSERT_TRUE(first.finish());

    for (int i = 0; i < 2; ++i) { // the next start takes over the lock and releases it again
        StartupProcess next;
        next.startLauncher({});
        ASSERT_TRUE(next.finish());
        EXPECT_EQ(next.exitCode(), 0);
        EXPECT_EQ(next.prompts(), QStringList{kNoDevice}) << next.out().toStdString();
        EXPECT_TRUE(next.out().contains("STARTED"));
    }
}

TEST(Startup, InstanceQuestionBox)
{
    auto& script = vtr::test::scriptedPrompts();
    script.answer(QMessageBox::Yes);
    EXPECT_FALSE(Vantrel2::askOtherInstances());
    script.answer(QMessageBox::No); // also what closing the box gives
    EXPECT_TRUE(Vantrel2::askOtherInstances());

    const auto asked = script.asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, vtr::PromptService::Kind::Information);
    EXPECT_EQ(asked[0].parent, nullptr);
    EXPECT_TRUE(asked[0].title.isEmpty());
    EXPECT_EQ(asked[0].text, "There are other Vantrel2 instances running.");
    EXPECT_EQ(asked[0].informativeText, "Are you sure want to continue?");
    EXPECT_EQ(asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(asked[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(asked[0].minimumWidth, 200);

    // The real box.
    vtr::DialogPromptService dialogs;
    vtr::setPromptService(&dialogs);
    vtr::test::ModalAnswer<QMessageBox> answer([](QMessageBox* box) {
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        EXPECT_EQ(box->text(), "There are other Vantrel2 instances running.");
        EXPECT_EQ(box->informativeText(), "Are you sure want to continue?");
        EXPECT_EQ(box->standardButton(box->defaultButton()), QMessageBox::No);
        EXPECT_GE(box->width(), 200);
        box->button(QMessageBox::Yes)->click();
    });
    const bool ends = Vantrel2::askOtherInstances();
    vtr::setPromptService(&script);
    EXPECT_TRUE(answer.answered());
    EXPECT_FALSE(ends);
}

// What the start-up steps after the gates leave once the main window is shown: the application
// font at 8 points, the saved language's translation installed, the dark sheet set once before the
// window and announced to it without being applied again, the services made in their order, and
// the splash gone.
TEST(Startup, ServicesStyleAndSplashOnceTheMainWindowIsShown)
{
    // A copy of the launcher with a translation beside it, as an installation has.
    const QString dir = vtr::test::freshDir(QStringLiteral("installed"));
    const QString launcher = dir + QLatin1String("/startup_launcher");
    ASSERT_TRUE(QFile::copy(QStringLiteral(STARTUP_LAUNCHER), launcher));
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("translations")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STARTUP_QM_DIR "/Vantrel2_de.qm"),
                            dir + QLatin1String("/translations/Vantrel2_de.qm")));
    const QString langFile = programConfigDir() + QLatin1String("/lang.ini");
    writeFile(langFile, "[Vantrel2_language]\ncurrent=" + QByteArray::number(int(QLocale::German)) + '\n');
    struct Cleanup
    {
        QString file;
        ~Cleanup() { QFile::remove(file); }
    } cleanup{langFile};

    StartupProcess run;
    run.startProgram(launcher, {"--then", "report", "--"});
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.err().toStdString();

    QStringList report;
    for (const QByteArray& line : run.out().split('\n'))
        if (line.startsWith("REPORT "))
            report << QString::fromUtf8(line.mid(7));
    const QStringList expected{
        "objects=FontManager,ManagerLanguages,MicSync,AmateurRegion,DriveControl,vtrMainWindow",
        "drive-sync=0",
        "font=8",
        "language=German translated=Sprache",
        "sheet=dark",
        "announced=dark",
        "main-window-restyled=0",
        "splash-visible=0",
        "later splash-widgets=0 sheet=dark",
    };
    EXPECT_EQ(report.join('\n').toStdString(), expected.join('\n').toStdString());
}

// Start-up takes the equalizer relay before the main window (its flag false) and shut-down
// deletes it right after the window, before the font service.
TEST(Startup, EqualizerRelayLivesFromBeforeTheWindowUntilRightAfterIt)
{
    StartupProcess run;
    run.startLauncher({"--then", "teardown"});
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.err().toStdString();
    QStringList lines;
    for (const QByteArray& line : run.out().split('\n'))
        if (line.startsWith("REPORT ") || line.startsWith("GONE "))
            lines << QString::fromUtf8(line);
    const QStringList expected{"REPORT eqsync-made=1 sync=0", "GONE window", "GONE EqSync", "GONE FontManager"};
    EXPECT_EQ(lines.join('\n').toStdString(), expected.join('\n').toStdString());
}

// Ctrl-C in the terminal that started it ends the program as SIGTERM does: settings kept, code 0.
TEST(Startup, InterruptClosesAsTheWindowDoes)
{
    removeSettingsFiles();
    StartupProcess run;
    run.startLauncher({"--then", "wait"});
    ASSERT_TRUE(run.waitForOutput("STARTED"));
    ::kill(pid_t(run.pid()), SIGINT);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(settingsWritten());
}
