/*
 * Drives the I/Q recorder through its settings page, as a user and a settings file would, and
 * reads back widgets, signals and stored keys. Settings tests fill an INI file, load it with
 * readSettings and compare the result. Chooser tests queue an answer in scriptedPrompts before
 * they open the chooser. Spies and receivers are connected before the call under test, because
 * they see only what is emitted afterwards.
 */
#include "IqRecorder.h"

#include "IQRecorderConfigure.h"
#include "ScriptedPrompts.h"
#include "TestEnv.h"

#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using kv::file::IQFileFormat;

namespace {

// Asks freshDir on every call, so a test that reopens its file keeps the returned path.
QString settingsFile(const QString& name)
{
    return vtr::test::freshDir(name) + QStringLiteral("/options.ini");
}

// A spy holds one argument list per emission; unpacked, a single comparison checks both the count
// and the order.
QList<IQFileFormat> formats(const QSignalSpy& spy)
{
    QList<IQFileFormat> out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).value<IQFileFormat>();
    return out;
}

} // namespace

TEST(IqRecorder, PageStartsOnTheHomeFolderAndSaysNothing)
{
    const QString home = QDir::homePath() + "/Vantrel2";
    // Removed first, so that the exists check below proves the constructor creates the folder.
    QDir(home).removeRecursively();
    IqRecorder recorder;
    EXPECT_EQ(recorder.page->ui.lePath->text(), home);
    EXPECT_TRUE(QDir(home).exists());
    EXPECT_TRUE(recorder.page->ui.lePath->isReadOnly());
    EXPECT_EQ(recorder.page->parent(), nullptr);
    EXPECT_EQ(recorder.page->objectName(), "IqRecorderOption");
    EXPECT_EQ(recorder.page->ui.cbIqFormat->itemText(2), "Standart WAVE");
    EXPECT_EQ(IqRecorder::instance(), IqRecorder::instance());
}

TEST(IqRecorder, StoredFormatSelectsItsComboItem)
{
    // Stored numbers and combo positions differ: 1 selects item 2 (Wave), 2 selects item 1
    // (Hdsdr). Both 0 and the unknown 7 leave item 0 and emit nothing.
    const struct {
        int stored;
        int index;
        QList<IQFileFormat> emitted;
    } cases[] = {
        {0, 0, {}},
        {1, 2, {IQFileFormat::Wave}},
        {2, 1, {IQFileFormat::Hdsdr}},
        {7, 0, {}},
    };
    for (const auto& c : cases) {
        QSettings s(settingsFile(QStringLiteral("format-%1").arg(c.stored)), QSettings::IniFormat);
        s.setValue("IqRecorder/format", c.stored);
        IqRecorder recorder;
        QSignalSpy spy(&recorder, &IqRecorder::formathChanged);
        recorder.readSettings(&s);
        EXPECT_EQ(recorder.page->ui.cbIqFormat->currentIndex(), c.index) << c.stored;
        EXPECT_EQ(formats(spy), c.emitted) << c.stored;
    }
}

TEST(IqRecorder, FolderRoundTripAndAMissingFolder)
{
    // Accented Latin and Cyrillic letters show that the path survives its conversion to bytes and
    // back.
    const QString folder = vtr::test::freshDir(QStringLiteral("IQ \u00e9t\u00e9 \u0437\u0430\u043f\u0438\u0441\u044c"));
    const QString path = settingsFile("folder");
    {
        IqRecorder recorder;
        // Queued before the click, since click() emits its signal before it returns.
        vtr::test::scriptedPrompts().answerDirectory(folder);
        recorder.page->ui.pbOpen->click();
        recorder.page->ui.cbIqFormat->setCurrentIndex(1);
        QSettings s(path, QSettings::IniFormat);
        recorder.writeSettings(&s);
    }
    {
        QSettings s(path, QSettings::IniFormat);
        // The path is stored as UTF-8 bytes, and combo item 1 as format 2, the same crossing as in
        // the table above.
        EXPECT_EQ(s.value("IqRecorder/path").toByteArray(), folder.toUtf8());
        EXPECT_EQ(s.value("IqRecorder/format").toInt(), 2);
    }
    {
        QSettings s(path, QSettings::IniFormat);
        IqRecorder recorder;
        recorder.readSettings(&s);
        EXPECT_EQ(recorder.page->ui.lePath->text(), folder);
        EXPECT_EQ(recorder.page->ui.cbIqFormat->currentIndex(), 1);
    }
    // A folder that no longer exists is ignored.
    QDir(folder).removeRecursively();
    QSettings s(path, QSettings::IniFormat);
    IqRecorder recorder;
    recorder.readSettings(&s);
    EXPECT_EQ(recorder.page->ui.lePath->text(), QDir::homePath() + "/Vantrel2");
}

TEST(IqRecorder, FolderChooserAnsweredAndCancelled)
{
    IqRecorder recorder;
    QSignalSpy spy(&recorder, &IqRecorder::pathChanged);
    const QString start = recorder.page->ui.lePath->text();

    // A null string is what a cancelled chooser returns: the path stays and no signal goes out.
    vtr::test::scriptedPrompts().answerDirectory(QString());
    recorder.page->onOpenPath();
    EXPECT_EQ(recorder.page->ui.lePath->text(), start);
    EXPECT_EQ(spy.count(), 0);

    const QString chosen = vtr::test::freshDir("chosen");
    vtr::test::scriptedPrompts().answerDirectory(chosen);
    recorder.page->onOpenPath();
    EXPECT_EQ(recorder.page->ui.lePath->text(), chosen);
    // Fatal on a mismatch, because the next line indexes the first emission.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), chosen);

    const auto asked = vtr::test::scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].dialog, vtr::test::ScriptedPrompts::Dialog::Directory);
    EXPECT_EQ(asked[0].title, "Open Directory");
    EXPECT_EQ(asked[0].dir, start);
}

TEST(IqRecorder, WiredConfigurationHoldsThePageAfterReadingSettings)
{
    const QString folder = vtr::test::freshDir("restored");
    QSettings s(settingsFile("wired"), QSettings::IniFormat);
    s.setValue("IqRecorder/path", folder.toUtf8());
    s.setValue("IqRecorder/format", 2);

    IQRecorderConfigure configure(vtr::test::testRoot() + "/config/wave");
    IqRecorder recorder;
    // The configuration learns the folder and format only through these signals, so they are
    // connected before readSettings.
    QObject::connect(&recorder, &IqRecorder::pathChanged, &configure, &IQRecorderConfigure::setPath);
    QObject::connect(&recorder, &IqRecorder::formathChanged, &configure, &IQRecorderConfigure::setFormat);
    recorder.readSettings(&s);
    EXPECT_EQ(configure.path, folder);
    EXPECT_EQ(configure.format, IQFileFormat::Hdsdr);

    // Nothing stored: the recorder still writes where the page points.
    QSettings empty(settingsFile("wired-empty"), QSettings::IniFormat);
    IQRecorderConfigure other(vtr::test::testRoot() + "/config/wave");
    IqRecorder second;
    QObject::connect(&second, &IqRecorder::pathChanged, &other, &IQRecorderConfigure::setPath);
    second.readSettings(&empty);
    EXPECT_EQ(other.path, QDir::homePath() + "/Vantrel2");
}

TEST(IqRecorder, PageAdoptedByAWindowMayDieFirst)
{
    // On the heap, so that the test picks the order: the window deletes its child page first, and
    // the recorder's destructor must cope with a page already gone.
    auto* recorder = new IqRecorder;
    {
        QWidget options;
        recorder->page->setParent(&options);
    }
    delete recorder;

    IqRecorder kept;
    QWidget options;
    kept.page->setParent(&options);
    options.show();
    // Detached again before the locals die in reverse order; otherwise the window, destroyed
    // before the recorder, would take the page with it.
    kept.page->setParent(nullptr);
}
