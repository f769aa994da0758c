/*
 * Tests how settings survive an interrupted save, and how INI values that Qt cannot read safely
 * are kept away from it. A save goes to a working copy and a digest beside the settings file; the
 * next read, or an explicit promote(), moves the copy into the settings file only if the digest
 * matches, and a read otherwise remakes the copy from the settings file. SettingsBackup holds the
 * current file name for the whole process, so the fixture resets it before each test. The later
 * tests write damaged INI text and check that the bad values go while the others stay.
 */
#include "MessageCapture.h"
#include "SettingsBackup.h"
#include "SettingsWorkingCopy.h"

#include "ConfigDirectory.h"
#include "GuardedIni.h"
#include "IniVariants.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so tests that mean
// absence ask QFile::exists().
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper, not the test that called it, and needs the function to
// return void.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// The raw 16-byte digest as the md5sum tool computes it.
QByteArray md5sum(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("md5sum"), {path});
    // Failure gives an empty array, which the size check of 16 in the table test below turns into
    // a clear stop.
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    // The tool prints 32 hex digits and then the file name; the first 32 characters decode to 16
    // bytes.
    return QByteArray::fromHex(p.readAllStandardOutput().left(32));
}

class SettingsWorkingCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(configDirectory());
        // The name comes first because the removal and the three paths read below depend on it; a
        // test before this one may have left it at station.ini.
        SettingsBackup::instance()->setFileName(SettingsWorkingCopy::settingsPathFor({}));
        SettingsWorkingCopy::removeFiles();
        settings = SettingsBackup::instance()->settingsPath();
        work = SettingsBackup::instance()->workingCopyPath();
        digest = SettingsBackup::instance()->digestPath();
    }

    QString settings, work, digest;
};

} // namespace

TEST_F(SettingsWorkingCopyTest, PathsFollowTheSettingsFileName)
{
    const QString dir = configDirectory();
    EXPECT_EQ(SettingsBackup::instance()->files(),
              QStringList({dir + "/options.ini", dir + "/options.ini.back",
                           dir + "/options.ini.back.md5"}));

    // Resolving with a name switches the shared SettingsBackup too, so its three paths change
    // together.
    SettingsWorkingCopy::resolve(QStringLiteral("station.ini"));
    EXPECT_EQ(SettingsBackup::instance()->files(),
              QStringList({dir + "/station.ini", dir + "/station.ini.back",
                           dir + "/station.ini.back.md5"}));
}

TEST_F(SettingsWorkingCopyTest, DigestIsTheRawMd5OfTheWorkingCopy)
{
    // The fixture has just removed the files, so there is nothing to compute a digest from.
    SettingsBackup::instance()->calcMD5();
    EXPECT_FALSE(QFile::exists(digest)) << "no working copy, no digest";

    writeFile(work, "[Main]\ncolour=amber\n");
    SettingsBackup::instance()->calcMD5();
    const QByteArray stored = readAll(digest);
    // The file holds the 16 raw bytes, not 32 hex digits, and md5sum serves as an independent
    // check of them.
    ASSERT_EQ(stored.size(), 16);
    EXPECT_EQ(stored, md5sum(work));
    EXPECT_TRUE(SettingsBackup::instance()->checkBecup());
}

// How reading resolves each state of the three files.
TEST_F(SettingsWorkingCopyTest, ReadingPromotesACompleteCopyAndRecoversAnyOther)
{
    // MatchThenEdited stores the digest of the original copy and then changes the copy, so both
    // files are there but no longer belong together.
    enum class Digest { None, Match, Truncated, MatchThenEdited };
    // Promotion ends with the copy's data in both files, Recovery with the settings file's data in
    // both, and NoCopy with neither file.
    enum class Outcome { Promotion, Recovery, NoCopy };
    struct Case
    {
        const char* name;
        bool hasSettings;
        bool hasWork;
        Digest digest;
        Outcome outcome;
        // Set only where a copy exists but its digest file does not. A truncated digest can be
        // opened and merely fails to match, and without a copy the missing digest goes unreported.
        bool md5Warning;
    };
    const Case cases[] = {
        {"complete copy", true, true, Digest::Match, Outcome::Promotion, false},
        {"complete copy, first settings file", false, true, Digest::Match, Outcome::Promotion, false},
        {"copy edited after the save", true, true, Digest::MatchThenEdited, Outcome::Recovery, false},
        {"no digest", true, true, Digest::None, Outcome::Recovery, true},
        {"truncated digest", true, true, Digest::Truncated, Outcome::Recovery, false},
        {"no copy", true, false, Digest::Match, Outcome::Recovery, false},
        {"nothing at all", false, false, Digest::None, Outcome::NoCopy, false},
    };
    const QByteArray settingsData = "[Main]\nvolume=10\n";
    const QByteArray workData = "[Main]\nvolume=25\nmode=cw\n";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left by the row before, above all a digest, would change the outcome of this one.
        SettingsWorkingCopy::removeFiles();
        if (c.hasSettings)
            writeFile(settings, settingsData);
        // Written even for rows without a copy, because the digest is computed from it; those rows
        // remove it again further down.
        writeFile(work, workData);
        const QByteArray sum = md5sum(work);
        ASSERT_EQ(sum.size(), 16);
        if (c.digest == Digest::Match || c.digest == Digest::MatchThenEdited)
            writeFile(digest, sum);
        else if (c.digest == Digest::Truncated)
            writeFile(digest, sum.left(10));
        // The digest still belongs to volume=25 while the copy now says 99, so the read must
        // discard the copy and both files end with volume=10.
        if (c.digest == Digest::MatchThenEdited)
            writeFile(work, "[Main]\nvolume=99\nmode=cw\n");
        if (!c.hasWork)
            QFile::remove(work);

        // Created after the files are prepared and anew for each row, so it counts only the
        // warnings of this resolve().
        MessageCapture warnings(QtWarningMsg);
        SettingsWorkingCopy::resolve();

        switch (c.outcome) {
        case Outcome::Promotion:
            EXPECT_EQ(readAll(settings), workData);
            EXPECT_EQ(readAll(work), workData);
            break;
        case Outcome::Recovery:
            EXPECT_EQ(readAll(work), settingsData);
            EXPECT_EQ(readAll(settings), settingsData);
            break;
        case Outcome::NoCopy:
            EXPECT_FALSE(QFile::exists(work));
            EXPECT_FALSE(QFile::exists(settings));
            break;
        }
        EXPECT_EQ(warnings.count(QStringLiteral(" Failed to open MD5 file!")), c.md5Warning ? 1 : 0);
    }
}

TEST_F(SettingsWorkingCopyTest, FirstSaveKeepsTheSettingsFileUntilTheNextRead)
{
    {
        // The inner blocks end each settings object before the next is opened, as separate runs of
        // the program would.
        auto s = SettingsWorkingCopy::openForReading();
        EXPECT_EQ(s->value("Main/volume", 7).toInt(), 7) << "defaults on a first start";
    }
    {
        auto s = SettingsWorkingCopy::openForWriting();
        s->setValue("Main/volume", 31);
        SettingsWorkingCopy::commit(*s);
    }
    // The copy and digest are checked after the writer is gone, so its destruction must not alter
    // the copy once commit() has stored the digest.
    EXPECT_TRUE(QFile::exists(work));
    EXPECT_EQ(readAll(digest), md5sum(work));
    EXPECT_FALSE(QFile::exists(settings));

    // Opening for reading is what promotes the copy: the settings file, absent until here, now
    // equals it and holds 31.
    auto s = SettingsWorkingCopy::openForReading();
    EXPECT_EQ(readAll(settings), readAll(work));
    EXPECT_EQ(s->value("Main/volume").toInt(), 31);
}

TEST_F(SettingsWorkingCopyTest, ApplyPromotesAtOnceOnlyACompleteCopy)
{
    SettingsWorkingCopy::resolve(QStringLiteral("station.ini"));
    const QString named = SettingsBackup::instance()->settingsPath();
    {
        auto s = SettingsWorkingCopy::openForWriting();
        s->setValue("Main/band", 40);
        SettingsWorkingCopy::commit(*s);
    }
    EXPECT_EQ(readAll(configDirectory() + "/station.ini.back.md5"),
              md5sum(configDirectory() + "/station.ini.back"));
    // The digest from commit() matches the copy, so promotion happens at once, without waiting for
    // the next read.
    EXPECT_TRUE(SettingsWorkingCopy::promote());
    EXPECT_EQ(readAll(named), readAll(named + ".back"));

    const QByteArray promoted = readAll(named);
    // The copy changes but its digest does not, so promote() must refuse and leave the settings
    // file with band 40, not 80.
    writeFile(named + ".back", "[Main]\nband=80\n");
    EXPECT_FALSE(SettingsWorkingCopy::promote());
    EXPECT_EQ(readAll(named), promoted);
    // The fixture goes back to options.ini before it removes files, so the station.ini set has to
    // be removed here.
    SettingsWorkingCopy::removeFiles();
}

TEST_F(SettingsWorkingCopyTest, ReturnToDefaultsRemovesAllThreeFiles)
{
    {
        auto s = SettingsWorkingCopy::openForWriting();
        s->setValue("Main/volume", 12);
        SettingsWorkingCopy::commit(*s);
    }
    // Promoting first makes sure that the settings file exists too, so the removal has all three
    // to deal with.
    ASSERT_TRUE(SettingsWorkingCopy::promote());

    SettingsWorkingCopy::removeFiles();
    for (const QString& file : SettingsBackup::instance()->files())
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    // A read after the removal must not bring the old value back from anywhere.
    auto s = SettingsWorkingCopy::openForReading();
    EXPECT_FALSE(s->contains("Main/volume"));
}

// A "@Variant" value whose stored element count Qt 5 would allocate unchecked (a polygon, a
// list) crashed the first read of its group; found by fuzz_settings. Such values are dropped from
// both files before anything reads them; the colours the program stores, and every other line,
// stay as they were.
TEST_F(SettingsWorkingCopyTest, ValuesQtCannotReadSafelyAreDroppedBeforeReading)
{
    SettingsWorkingCopy::removeFiles();
    {
        // The writer writes its file when the block ends, so the text read below is complete.
        QSettings writer(settings, QSettings::IniFormat);
        writer.setValue(QStringLiteral("Spots/color"), QColor(12, 34, 56));
        writer.setValue(QStringLiteral("Spots/servers"), 2);
    }
    QByteArray text = readAll(settings);
    // Confirms that Qt stores the colour in the same "@Variant(" form as the bad values, so
    // dropping everything with that mark would fail this test.
    ASSERT_TRUE(text.contains("@Variant(")) << text.constData();
    // QPolygon (type 71) declaring 0x7fffffff points; a list (type 9) declaring 0xffffffff items.
    // "\\&" is an escape Qt's reader skips: that value declares type 0x31 (a list), not "&".
    text += "[Bad]\npolygon=@Variant(\\0\\0\\0G\\0\\x7f\\xff\\xff\\xff)\nlist=@Variant(\\0\\0\\0\\t\\0\\xff\\xff\\xff\\xff)\n"
            "cut=@Variant(\\0\\0)\nskipped=@Variant(\\0\\0\\0\\&1\\0\\xff\\xff\\xff\\xff)\nplain=5\n"
            // A byte-array list (0x31) of 2^31 - 1 items behind an escape Qt skips inside the mark
            // ("@Variant\\[("): only Qt's own reader shows it (the fuzzer's find).
            "hidden=@Variant\\[(\\0\\0\\0\\&1\\x7f\\xff\\xff\\xff)\nafter=7\n"
            // A colour (type 0x43) whose spec byte is 'm', no QColor::Spec (the fuzzer's find).
            "spec=@Variant(\\0\\0\\0\\x43m\\xff\\xff\\0\\0\\0\\0\\0\\0\\0\\0)\n";
    writeFile(settings, text);

    MessageCapture warnings(QtWarningMsg);
    // There is no working copy yet, so this read makes one from the settings file; the values must
    // be gone before Qt parses either of them.
    auto s = SettingsWorkingCopy::openForReading();
    EXPECT_EQ(s->value(QStringLiteral("Spots/color")).value<QColor>(), QColor(12, 34, 56));
    EXPECT_EQ(s->value(QStringLiteral("Spots/servers")).toInt(), 2);
    EXPECT_EQ(s->value(QStringLiteral("Bad/plain")).toInt(), 5);
    EXPECT_FALSE(s->contains(QStringLiteral("Bad/polygon")));
    EXPECT_FALSE(s->contains(QStringLiteral("Bad/list")));
    EXPECT_FALSE(s->contains(QStringLiteral("Bad/cut")));
    EXPECT_FALSE(s->contains(QStringLiteral("Bad/skipped")));
    EXPECT_FALSE(s->contains(QStringLiteral("Bad/hidden")));
    EXPECT_FALSE(s->contains(QStringLiteral("Bad/spec")));
    // This line follows a dropped one, so it shows that the removal stops at the end of the bad
    // value's line.
    EXPECT_EQ(s->value(QStringLiteral("Bad/after")).toInt(), 7);
    for (const QString& key : s->allKeys())
        (void)s->value(key); // no value left that Qt cannot read
    EXPECT_EQ(readAll(settings), readAll(work));
    // One warning for each dropped value: polygon, list, cut, skipped, hidden and spec.
    EXPECT_EQ(warnings.count(QStringLiteral("cannot be read safely")), 6);
}

// The read-only INI readers (band plan, calibration files, profile stores, memory file) read
// through readableIniPath: the same crash, found by their fuzz targets with the value above.
TEST(ReadableIniPath, ASafeFileIsReadInPlaceAnUnsafeOneFromACopyWithoutTheValue)
{
    // The process id keeps test programs running at the same time out of each other's folder.
    const QString dir = QDir::tempPath() + QStringLiteral("/vtr-readable-ini-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/itu.ini");
    {
        QSettings writer(path, QSettings::IniFormat);
        writer.setValue(QStringLiteral("ITU/Marker"), QColor(1, 2, 3));
        writer.setValue(QStringLiteral("ITU/Country"), 81);
    }
    QTemporaryFile unused;
    // The colour is a "@Variant" value that Qt reads without harm, so the file needs no copy and
    // its own path comes back.
    EXPECT_EQ(readableIniPath(path, unused), path);

    // ITU is the only group in the file, so a line added at the end belongs to it and its key is
    // ITU/Band11M.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // A polygon whose point count reads as -1 (the fuzzer's input, NUL bytes and all).
    static const char bad[] = "Band11M=@Variant(\0\\0\\0Ge\0000)\n";
    // The text contains NUL bytes, the first right after the bracket, where a length taken by
    // strlen() would stop. sizeof counts them all, and the 1 taken off is the closing NUL.
    file.write(bad, sizeof bad - 1);
    file.close();
    const QByteArray before = readAll(path);

    MessageCapture warnings(QtWarningMsg);
    // Declared before the reader and so destroyed after it; a QTemporaryFile removes its file when
    // it goes.
    QTemporaryFile copy;
    const QString readable = readableIniPath(path, copy);
    EXPECT_NE(readable, path);
    QSettings s(readable, QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("ITU/Country")).toInt(), 81);
    EXPECT_EQ(s.value(QStringLiteral("ITU/Marker")).value<QColor>(), QColor(1, 2, 3));
    EXPECT_FALSE(s.contains(QStringLiteral("ITU/Band11M")));
    EXPECT_EQ(readAll(path), before); // the file itself is left as it is
    // The warning names the key, so the user can tell which value was left out.
    EXPECT_EQ(warnings.count(QStringLiteral("\"Band11M\"")), 1);
    QDir(dir).removeRecursively();
}

// A file that is written loses the unsafe value first, in one step and with its owner-only mode.
TEST(GuardedIni, AWrittenFileLosesTheValueFirstAndKeepsItsMode)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/vtr-guarded-ini-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/lang.ini");
    writeFile(path, "[Vantrel2_language]\nbad=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\ncurrent=20\n");
    // Set before the file is opened, so a cleaned file put in its place has to take over this
    // mode.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    {
        MessageCapture warnings(QtWarningMsg);
        // In this mode the object works on the file itself, not on a private copy, since changes
        // have to reach it.
        GuardedIni file(path, GuardedIni::ReadWrite);
        EXPECT_EQ(file.fileName(), path);
        EXPECT_EQ(file.value(QStringLiteral("Vantrel2_language/current")).toInt(), 20);
        file.setValue(QStringLiteral("Vantrel2_language/current"), 31);
        EXPECT_EQ(warnings.count(QStringLiteral("\"bad\"")), 1);
    }
    // Read after the block, when the object is gone and its change has been written.
    EXPECT_FALSE(readAll(path).contains("bad="));
    // A plain QSettings finds the new value, so the cleaned file is ordinary INI.
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Vantrel2_language/current")).toInt(), 31);
    const QFile::Permissions mode = QFile::permissions(path);
    EXPECT_TRUE(mode.testFlag(QFile::ReadOwner) && mode.testFlag(QFile::WriteOwner));
    // Only the group and other bits are tested, because permissions() can also report flags for
    // the current user that were not set above.
    EXPECT_FALSE(mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    QDir(dir).removeRecursively();
}
