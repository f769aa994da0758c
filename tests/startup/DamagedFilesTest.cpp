// Start-ups over damaged settings files, with the plug-ins installed beside the program as an
// installation has them: every INI file the start reads holds a value Qt cannot read safely, or
// is nothing but random bytes.
#include "StartupProcess.h"
#include "TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A polygon declaring 2^31 - 1 points: Qt allocates what it declares and crashes.
const QByteArray kBad = "bad=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n";

struct DamagedFile
{
    const char* name;  // below the configuration folder
    QByteArray before; // the group the program reads, up to the corrupt line
    QByteArray after;  // a value after it
};

// The files the start reads, each with a value of its own that must survive.
const DamagedFile kFiles[] = {
    {"options.ini", "[Devices]\ncurrentDevice=0\n", "[Zkept]\nafter=1\n"},
    {"lang.ini", "[Vantrel2_language]\ncurrent=31\n", "[Zkept]\nafter=1\n"},
    {"itu.ini", "[ITU]\nCountry=2\n", "[Zkept]\nafter=1\n"},
    {"mem_base.ini", "[0]\nFREQ=7074000\nMODE=USB\nCOMMENT=ft8\n", ""},
    // Rewritten whole from the transmitter's own profiles at the close.
    {"tx_equalizer_profiles.ini", "", ""},
    {"tx_proc_profiles.ini", "", ""},
    {"atu_base_dx.ini", "[Zkept]\nbefore=1\n", "[Zkept2]\nafter=1\n"},
    {"Velkor/options.ini", "[Zkept]\nbefore=1\n", "[Zkept2]\nafter=1\n"},
};

// Starts the program, waits for the main window and ends it as a log-out does (the window closes
// and writes its settings).
void startAndClose(StartupProcess& run)
{
    run.startProgram(installedLauncher(), {"--then", "wait", "--"});
    ASSERT_TRUE(run.waitForOutput("STARTED")) << run.out().toStdString() << run.err().toStdString();
    ::kill(pid_t(run.pid()), SIGTERM);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << run.err().toStdString();
    EXPECT_EQ(run.exitCode(), 0) << run.err().toStdString();
}

void writeAll(const std::function<QByteArray(const DamagedFile&)>& content)
{
    const QString folder = programConfigDir();
    QDir(folder).removeRecursively();
    for (const DamagedFile& f : kFiles) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(f.name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, content(f));
    }
}

} // namespace

// The corrupt line in every file: the start completes, each file's bad value is left out with a
// warning naming the file, and what else the file holds is still there after the close.
TEST(DamagedFiles, ACorruptValueInEachFileIsLeftOutAndTheRestKept)
{
    writeAll([](const DamagedFile& f) { return f.before + kBad + f.after; });
    StartupProcess run;
    ASSERT_NO_FATAL_FAILURE(startAndClose(run));
    const QString err = QString::fromUtf8(run.err());
    for (const DamagedFile& f : kFiles) {
        SCOPED_TRACE(f.name);
        const QString path = programConfigDir() + QLatin1Char('/') + QLatin1String(f.name);
        EXPECT_TRUE(err.contains(QStringLiteral("The value of \"bad\" in %1 cannot be read safely").arg(path)));
        // The options are kept in the working copy the close wrote.
        const QByteArray kept = readFile(QLatin1String(f.name) == QLatin1String("options.ini")
                                             ? path + QLatin1String(".back") : path);
        for (const QByteArray& line : (f.before + f.after).split('\n')) {
            if (!line.contains('='))
                continue;
            EXPECT_TRUE(kept.contains(line)) << line.toStdString() << " in\n" << kept.toStdString();
        }
    }
    QDir(programConfigDir()).removeRecursively();
}

// Random bytes in every file: the start completes, and the options file, of which nothing could
// be read, is kept aside under another name (its working copy too) and the operator told once.
TEST(DamagedFiles, RandomBytesInEachFileStillStartAndTheOptionsFileIsKeptAside)
{
    QRandomGenerator random(103);
    QByteArray noise(4096, '\0');
    for (char& c : noise)
        c = char(random.bounded(256));
    writeAll([&](const DamagedFile&) { return noise; });
    writeFile(programConfigDir() + QLatin1String("/options.ini.back"), noise);
    StartupProcess run;
    ASSERT_NO_FATAL_FAILURE(startAndClose(run));
    const QString options = programConfigDir() + QLatin1String("/options.ini");
    EXPECT_EQ(readFile(options + QLatin1String(".unreadable")), noise);
    EXPECT_EQ(readFile(options + QLatin1String(".back.unreadable")), noise);
    EXPECT_NE(readFile(options + QLatin1String(".back")), noise) << "the close wrote a new working copy";
    // Told over the main window once it is on screen, not under it.
    const QStringList told = run.notices().filter(QStringLiteral("cannot be read"));
    ASSERT_EQ(told.size(), 1) << run.out().toStdString();
    EXPECT_EQ(told.first(), QStringLiteral("vtrMainWindow:shown|Vantrel2|The settings file %1 cannot be read. The "
                                           "program starts with its default settings; the file is kept as "
                                           "%1.unreadable.").arg(options));
    EXPECT_LT(run.out().indexOf("STARTED"), run.out().indexOf("NOTICE ")) << "not before the window is shown";
    QDir(programConfigDir()).removeRecursively();
}
