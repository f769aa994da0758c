// What GuardedIni rests on inside Qt's settings code (qsettings.cpp, not its documented interface),
// pinned so that a Qt which does otherwise fails here, and the private copy it leaves nothing of.
#include "GuardedIni.h"
#include "TestEnv.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes 'text' to 'path', with the modification time 'time' when it is valid.
void writeFile(const QString& path, const QByteArray& text, const QDateTime& time = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(text), text.size());
    ASSERT_TRUE(f.flush()); // the time set below is the last change
    if (time.isValid())
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}

int valueIn(const QString& path, const char* key)
{
    return QSettings(path, QSettings::IniFormat).value(QLatin1String(key), -1).toInt();
}

} // namespace

// After its last reader goes, Qt keeps a parsed file in a cache under its name, and the next reader
// of that name reads the file again only when its size or modification time changed.
TEST(QtSettings, KeepAParsedFileByNameUntilItsSizeOrTimeChanges)
{
    const QString path = vtr::test::freshDir("qt-settings-cache") + "/kept.ini";
    writeFile(path, "[a]\nv=1\n");
    const QDateTime time = QFileInfo(path).lastModified();
    EXPECT_EQ(valueIn(path, "a/v"), 1);
    writeFile(path, "[a]\nv=2\n", time);
    EXPECT_EQ(valueIn(path, "a/v"), 1) << "the cache's";
    writeFile(path, "[a]\nv=33\n", time);
    EXPECT_EQ(valueIn(path, "a/v"), 33);
    writeFile(path, "[a]\nv=44\n", time.addSecs(5));
    EXPECT_EQ(valueIn(path, "a/v"), 44);
}

// sync() with the file gone reads it as empty and writes nothing back; a value set meanwhile is
// written at that sync, which brings the file back.
TEST(QtSettings, SyncWithTheFileGoneEmptiesWhatWasReadAndWritesOnlyWhatWasSet)
{
    const QString path = vtr::test::freshDir("qt-settings-gone") + "/gone.ini";
    writeFile(path, "[a]\nv=1\n");
    QSettings s(path, QSettings::IniFormat);
    EXPECT_EQ(s.value("a/v").toInt(), 1);
    ASSERT_TRUE(QFile::remove(path));
    s.sync();
    EXPECT_FALSE(s.contains("a/v"));
    EXPECT_FALSE(QFile::exists(path));
    s.setValue("a/w", 2);
    s.sync();
    EXPECT_EQ(readAll(path), QByteArray("[a]\nw=2\n"));
}

// Writing one key, Qt parses every group of the file and writes them all again from what it
// parsed: a group nobody read is normalised, so a file that is written is read whole.
TEST(QtSettings, WritingParsesTheWholeFile)
{
    const QString path = vtr::test::freshDir("qt-settings-write") + "/whole.ini";
    writeFile(path, "[a]\nv=1\n\n[b]\nx = 2 ; a note\n");
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue("a/v", 3);
    }
    EXPECT_EQ(readAll(path), QByteArray("[a]\nv=3\n\n[b]\nx=2\n"));
}

// A file read from a private copy: once the reader is gone, neither the copy nor what Qt parsed of
// it stays, so another file under the copy's name, of its size and time, is read as it is.
TEST(GuardedIni, LeavesNothingOfItsPrivateCopy)
{
    const QString path = vtr::test::freshDir("guarded-ini-copy") + "/profile.ini";
    writeFile(path, "[a]\nbad=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\nv=1\n");
    QString copy;
    QByteArray copyText;
    QDateTime copyTime;
    {
        GuardedIni ini(path);
        copy = ini.fileName();
        ASSERT_NE(copy, path);
        copyText = readAll(copy);
        copyTime = QFileInfo(copy).lastModified();
        EXPECT_EQ(ini.value("a/v").toInt(), 1);
        EXPECT_FALSE(ini.contains("a/bad"));
    }
    EXPECT_FALSE(QFile::exists(copy));
    ASSERT_TRUE(copyText.contains("v=1"));
    writeFile(copy, QByteArray(copyText).replace("v=1", "v=7"), copyTime);
    EXPECT_EQ(valueIn(copy, "a/v"), 7);
    QFile::remove(copy);
}
