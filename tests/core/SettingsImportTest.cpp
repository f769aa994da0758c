/*
 * Runs importHomeSettings() on real folders: a test fills Vantrel2 under the home path, calls the
 * import and looks at what arrived in the configuration directory. The fixture empties and
 * recreates both folders before a test and removes them afterwards. This deletes for real, so the
 * home path has to be one whose Vantrel2 folder may be lost.
 */
#include "SettingsImport.h"

#include "ConfigDirectory.h"
#include "TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    // QFile::open() creates no directories, so the parents must exist first. A failed ASSERT
    // returns from this helper alone; the calling test goes on.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// A file that can't be opened reads as empty, so comparing with non-empty text also fails when the
// file is absent.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry below 'root' (links included, not followed), as relative paths, sorted.
QStringList tree(const QString& root)
{
    QStringList entries;
    // Hidden and System are listed too, so that a dot file or dangling link copied by mistake
    // shows up in the comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order; the expected list is written in sorted order.
    entries.sort();
    return entries;
}

class SettingsImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = QDir::homePath() + "/Vantrel2";
        config = configDirectory();
        // Clears what an aborted run may have left, and lets a test call SetUp() again for a fresh
        // start.
        QDir(home).removeRecursively();
        QDir(config).removeRecursively();
        QDir().mkpath(home);
        QDir().mkpath(config);
    }
    void TearDown() override
    {
        QDir(home).removeRecursively();
        QDir(config).removeRecursively();
    }

    QString home, config;
};

} // namespace

TEST_F(SettingsImportTest, CopiesTheHomeTreeWithoutRecordingsHiddenEntriesOrLinks)
{
    const QString outside = vtr::test::freshDir("import-outside");
    writeFile(outside + "/private.key", "not for the settings");

    writeFile(home + "/options.ini", "[Main]\nvolume=3\n");
    writeFile(home + "/mem_base.ini", "[Memory]\n");
    writeFile(home + "/lang.ini", "[Vantrel2_language]\ncurrent=96\n");
    writeFile(home + "/profiles/contest.prfl", "[Profile]\n");
    writeFile(home + "/profiles/old/dx.prfl", "[Profile]\nold=1\n");
    // The folder wave is expected to arrive without this recording. voice.wav stays behind as
    // well, but take.01.wav is copied, so the extension alone does not decide.
    writeFile(home + "/wave/Vantrel2_Marlet2DX_20260101_12-00-00_.wav", "RIFF");
    writeFile(home + "/voice.wav", "RIFF");
    writeFile(home + "/take.01.wav", "RIFF take");
    writeFile(home + "/.hidden.ini", "x");
    writeFile(home + "/.cache/blob", "x");
    ASSERT_TRUE(QFile::link(outside + "/private.key", home + "/key.ini"));
    ASSERT_TRUE(QFile::link(outside, home + "/elsewhere"));
    // Leads back to its own ancestor: a copy that followed it would descend again and again.
    ASSERT_TRUE(QFile::link(home, home + "/profiles/loop"));

    // Present already: stays as it is.
    writeFile(config + "/lang.ini", "[Vantrel2_language]\ncurrent=31\n");

    importHomeSettings();

    EXPECT_EQ(tree(config), QStringList({"lang.ini", "mem_base.ini", "options.ini", "profiles",
                                         "profiles/contest.prfl", "profiles/old",
                                         "profiles/old/dx.prfl", "take.01.wav", "wave"}));
    EXPECT_EQ(readAll(config + "/options.ini"), "[Main]\nvolume=3\n");
    EXPECT_EQ(readAll(config + "/profiles/old/dx.prfl"), "[Profile]\nold=1\n");
    EXPECT_EQ(readAll(config + "/lang.ini"), "[Vantrel2_language]\ncurrent=31\n");
}

TEST_F(SettingsImportTest, ImportsOnlyWhenTheHomeFolderHasSettingsAndTheConfigurationHasNone)
{
    struct Case
    {
        const char* name;
        bool homeOptions;
        bool configOptions;
        bool imported;
    };
    const Case cases[] = {
        {"home settings, none configured", true, false, true},
        {"settings configured already", true, true, false},
        {"no settings at home", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls SetUp() once per test, not per case, so files of the previous case
        // are cleared here.
        SetUp();
        // Present at home in all three cases and never put into the configuration by the test, so
        // its arrival there tells whether the import ran.
        writeFile(home + "/mem_base.ini", "[Memory]\n");
        if (c.homeOptions)
            writeFile(home + "/options.ini", "[Main]\nvolume=3\n");
        if (c.configOptions)
            writeFile(config + "/options.ini", "[Main]\nvolume=8\n");

        importHomeSettings();

        EXPECT_EQ(QFile::exists(config + "/mem_base.ini"), c.imported);
        if (c.configOptions) {
            EXPECT_EQ(readAll(config + "/options.ini"), "[Main]\nvolume=8\n");
        }
    }
}
