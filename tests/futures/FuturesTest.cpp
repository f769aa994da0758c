/*
 * Tests a page of ten rows, each with a path, arguments, an enable box and a process, by starting
 * real programs on a Unix system. A row's texts come from the settings, a profile or the operator;
 * checking its box starts the program with them, and the close button, a restart, a changed
 * profile path or the end of the page stops it. Prompts go to one shared script, which needs its
 * answer before the click that asks. Scripts report through files, so the tests wait for those to
 * appear before they look at the result.
 */
#include "Futures.h"

#include "ScriptedPrompts.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalMapper>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using vtr::test::scriptedPrompts;
using vtr::test::waitFor;

const QString kSleep = QStringLiteral("/bin/sleep");

// The file is closed before it is made executable and run, since Linux refuses to execute a file
// that is still open for writing.
QString writeScript(const QString &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir + '/' + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Writes its working folder and then one argument a line next to itself, then ends.
QString argumentsScript(const QString &dir)
{
    // The script writes under a temporary name and renames it at the end, so whoever sees out.txt
    // finds it complete. pwd -P resolves symbolic links, which is why the test compares with a
    // canonical path.
    return writeScript(dir, "args.sh",
                       "#!/bin/sh\n"
                       "out=\"$(dirname \"$0\")/out.txt\"\n"
                       "{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.tmp\"\n"
                       "mv \"$out.tmp\" \"$out\"\n");
}

// An unreadable file gives an empty list. Dropping empty parts removes the one after the last
// newline, but an empty argument would vanish as well.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Signal 0 delivers nothing and just tests whether the process exists. An ended child still exists
// for kill until it is reaped, so true means it was reaped too. The guard matters because QProcess
// reports 0 when nothing runs, and kill takes 0 as the caller's whole process group.
bool gone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

struct Page
{
    // The short wait limits how long a program that ignores the request to end can hold up a test.
    Page() : page(std::make_unique<Futures>()) { page->setStopWaitMs(300); }
    ~Page()
    {
        if (page)
            page->terminateAll();
    }

    // The operator's click on a row's enable box.
    void check(int row, bool on) { page->enableBoxes[row]->setChecked(on); }
    // Fills the row without starting it; leaving out the arguments empties the field. Call it
    // before check(), as a running program keeps the arguments it was started with.
    void set(int row, const QString &path, const QString &arguments = QString())
    {
        page->pathLabels[row]->setText(path);
        page->argumentFields[row]->setText(arguments);
    }
    QProcess *process(int row) const { return page->processes[row]; }
    // QProcess::Starting does not count. Tests read this straight after check(), so they rely on
    // the page having completed the start by then.
    bool running(int row) const { return process(row)->state() == QProcess::Running; }

    std::unique_ptr<Futures> page;
};

TEST(Futures, PageLayout)
{
    Futures page;
    EXPECT_EQ(page.objectName(), "WidgetFutures");
    EXPECT_EQ(page.layoutMain->objectName(), "LayoutMain");
    EXPECT_EQ(page.layoutMain->spacing(), 4);
    EXPECT_EQ(page.layoutMain->contentsMargins(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(page.labelTitle->text(), "Select the programs to launch together with Vantrel2:");
    EXPECT_EQ(page.signalMapper->parent(), &page);
    ASSERT_EQ(page.processes.size(), 10);

    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    page.layoutMain->getItemPosition(page.layoutMain->indexOf(page.labelTitle), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 6}));

    // Index 0 is labelled "Prog 1" and sits in grid row 1, because the title takes row 0.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page.pathButtons[i]->text(), "Prog " + QString::number(i + 1));
        EXPECT_EQ(page.pathButtons[i]->objectName(), "buttonFutures");
        EXPECT_EQ(page.enableBoxes[i]->objectName(), "checkboxFutures");
        EXPECT_TRUE(page.enableBoxes[i]->text().isEmpty());
        EXPECT_FALSE(page.enableBoxes[i]->isChecked());
        EXPECT_EQ(page.pathLabels[i]->objectName(), "labelFutures");
        EXPECT_EQ(page.argumentFields[i]->objectName(), "lineEditFuturesArgument");
        EXPECT_EQ(page.argumentFields[i]->minimumWidth(), 150);
        EXPECT_EQ(page.argumentFields[i]->maximumWidth(), 150);
        EXPECT_EQ(page.argumentCaptions[i]->text(), "  arguments:");
        EXPECT_EQ(page.closeButtons[i]->objectName(), "pbFeaturesCloseApp");
        EXPECT_TRUE(page.closeButtons[i]->isFlat());
        EXPECT_FALSE(page.closeButtons[i]->icon().isNull());
        EXPECT_EQ(page.processes[i]->parent(), &page);

        const QWidget *inOrder[] = {page.enableBoxes[i], page.pathButtons[i], page.closeButtons[i],
                                    page.pathLabels[i], page.argumentCaptions[i], page.argumentFields[i]};
        for (int c = 0; c < 6; ++c) {
            page.layoutMain->getItemPosition(page.layoutMain->indexOf(const_cast<QWidget *>(inOrder[c])), &row,
                                             &column, &rowSpan, &columnSpan);
            EXPECT_EQ(row, i + 1);
            EXPECT_EQ(column, c);
        }
    }
    EXPECT_FALSE(QPixmap("://resource/MemoryPanel/entryPanelClose_hover.png").isNull());
}

// Each row reads left to right: the clear button keeps its own size right beside the path
// button, and the path takes the width left over.
TEST(Futures, ClearButtonSitsBesideThePathButtonAndThePathGetsTheWidth)
{
    Futures page;
    page.resize(856, 400);
    page.show();
    // The layout is applied while pending events run, so the geometry is read after this.
    QCoreApplication::processEvents();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const QRect path = page.pathButtons[i]->geometry();
        const QRect clear = page.closeButtons[i]->geometry();
        EXPECT_LE(clear.width(), page.closeButtons[i]->sizeHint().width());
        // QRect::right() is left + width - 1, so widgets one spacing of 4 apart differ by 5 here.
        // The bound of 8 allows that but not a wide gap.
        EXPECT_LE(clear.left() - path.right(), 2 * page.layoutMain->spacing());
        EXPECT_GE(page.pathLabels[i]->width(), page.width() / 2);
        EXPECT_LT(clear.right(), page.pathLabels[i]->x());
    }
}

TEST(Futures, EnabledRowsStartWhenTheSettingsAreRead)
{
    const QString dir = vtr::test::freshDir("futures-read");
    const QString plain = writeScript(dir, "plain.txt", "not a program\n");
    // writeScript makes the file executable; taking that right away leaves a file that exists but
    // can't be run, the case for row 2.
    QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner);
    const QString path = dir + "/options.ini";
    {
        // Row 0 is complete and enabled, row 1 enabled with an empty path, row 2 enabled with a
        // file that can't be run, and row 3 a good path left disabled. The block ends before the
        // file is read, so the values are on disk.
        QSettings file(path, QSettings::IniFormat);
        file.beginGroup("Futures");
        file.setValue("Path0", kSleep);
        file.setValue("arguments0", QByteArray("30"));
        file.setValue("Enable0", true);
        file.setValue("Path1", QString());
        file.setValue("Enable1", true);
        file.setValue("Path2", plain);
        file.setValue("Enable2", true);
        file.setValue("Path3", kSleep);
        file.setValue("Enable3", false);
        file.endGroup();
    }
    Page p;
    QSettings file(path, QSettings::IniFormat);
    p.page->readSettings(&file);

    EXPECT_TRUE(p.running(0));
    EXPECT_TRUE(p.page->enableBoxes[0]->isChecked());
    EXPECT_EQ(p.process(0)->arguments(), QStringList({"30"}));
    EXPECT_EQ(p.process(0)->workingDirectory(), "/bin");
    // An empty path and a file that is no program uncheck their box, silently.
    for (int row : {1, 2, 3}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(p.page->enableBoxes[row]->isChecked());
        EXPECT_EQ(p.process(row)->state(), QProcess::NotRunning);
    }
    EXPECT_EQ(p.page->pathLabels[2]->text(), plain);
    EXPECT_TRUE(scriptedPrompts().asked().empty());

    // Unchecking leaves the program running; checking again restarts it.
    const qint64 first = p.process(0)->processId();
    p.check(0, false);
    EXPECT_TRUE(p.running(0));
    EXPECT_EQ(p.process(0)->processId(), first);
    p.check(0, true);
    EXPECT_TRUE(p.running(0));
    EXPECT_TRUE(p.page->enableBoxes[0]->isChecked());
    // A new process id, with the old one gone, shows a restart and not a second copy beside the
    // first.
    EXPECT_NE(p.process(0)->processId(), first);
    EXPECT_TRUE(gone(first));

    // The page takes its programs with it.
    const qint64 second = p.process(0)->processId();
    p.page.reset();
    EXPECT_TRUE(gone(second));
}

TEST(Futures, CloseButton)
{
    Page p;
    p.set(0, kSleep, "30");
    p.check(0, true);
    ASSERT_TRUE(p.running(0));

    scriptedPrompts().answer(QMessageBox::No);
    p.page->closeButtons[0]->click();
    // Answering No keeps the program running, but the row is emptied all the same. The process
    // still belongs to row 0, so the next click on the same button asks again and can end it.
    EXPECT_TRUE(p.running(0));
    EXPECT_FALSE(p.page->enableBoxes[0]->isChecked());
    EXPECT_TRUE(p.page->pathLabels[0]->text().isEmpty());
    EXPECT_TRUE(p.page->argumentFields[0]->text().isEmpty());
    ASSERT_EQ(scriptedPrompts().asked().size(), 1u);
    const auto asked = scriptedPrompts().asked().front();
    EXPECT_EQ(asked.title, QApplication::applicationName());
    EXPECT_EQ(asked.text, "Do you want to close a running program?");
    EXPECT_EQ(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(asked.defaultButton, QMessageBox::Yes);

    const qint64 pid = p.process(0)->processId();
    scriptedPrompts().answer(QMessageBox::Yes);
    p.page->closeButtons[0]->click();
    EXPECT_EQ(p.process(0)->state(), QProcess::NotRunning);
    EXPECT_TRUE(gone(pid));

    // Nothing runs: the row is cleared without a question.
    scriptedPrompts().clear();
    p.set(1, kSleep, "30");
    p.page->closeButtons[1]->click();
    EXPECT_TRUE(p.page->pathLabels[1]->text().isEmpty());
    EXPECT_TRUE(scriptedPrompts().asked().empty());
}

TEST(Futures, ArgumentsAndWorkingFolder)
{
    const QString dir = vtr::test::freshDir("futures-args");
    Page p;
    // The text splits at blanks into four arguments, and the Cyrillic and Japanese ones must reach
    // the program intact as UTF-8.
    p.set(4, argumentsScript(dir), QString::fromUtf8("one  two Привет 日本語.txt "));
    p.check(4, true);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(dir + "/out.txt"); }));
    EXPECT_EQ(readLines(dir + "/out.txt"),
              QStringList({QDir(dir).canonicalPath(), "one", "two", QString::fromUtf8("Привет"),
                           QString::fromUtf8("日本語.txt")}));
    // A program that ends by itself leaves its row as it was.
    ASSERT_TRUE(waitFor([&] { return p.process(4)->state() == QProcess::NotRunning; }));
    // A normal end leaves the box checked, unlike a crash or a failed start, which uncheck it in
    // the tests further down.
    EXPECT_TRUE(p.page->enableBoxes[4]->isChecked());
}

TEST(Futures, ArgumentsAreStoredAsUtf8AndOldLatin1Reads)
{
    const QString dir = vtr::test::freshDir("futures-utf8");
    const QString text = QString::fromUtf8("-f /home/Пользователь/日本語.cfg");
    {
        Futures page;
        page.pathLabels[0]->setText(kSleep);
        page.argumentFields[0]->setText(text);
        // The row is stored under the same key names in two groups, "Futures" in the settings and
        // "Features" in the profile. Leaving the block destroys both QSettings objects, which
        // writes the files before they are opened again.
        QSettings settings(dir + "/options.ini", QSettings::IniFormat);
        page.writeSettings(&settings);
        QSettings profile(dir + "/profile.ini", QSettings::IniFormat);
        page.writeProfile(&profile);
    }
    QSettings settings(dir + "/options.ini", QSettings::IniFormat);
    QSettings profile(dir + "/profile.ini", QSettings::IniFormat);
    EXPECT_EQ(settings.value("Futures/arguments0").toByteArray(), text.toUtf8());
    EXPECT_EQ(settings.value("Futures/Path0").toString(), kSleep);
    EXPECT_EQ(settings.value("Futures/Enable0").toBool(), false);
    EXPECT_EQ(profile.value("Features/arguments0").toByteArray(), text.toUtf8());
    EXPECT_FALSE(profile.contains("Futures/arguments0"));

    // A value an older version wrote in Latin-1.
    settings.setValue("Futures/arguments1", QByteArray("caf\xe9 na\xefve \xb5s"));
    Futures page;
    page.readSettings(&settings);
    EXPECT_EQ(page.argumentFields[0]->text(), text);
    // In UTF-8 the byte 0xE9 opens a three-byte sequence, but here a space follows it, so the
    // value is not valid UTF-8 and is read as Latin-1, where 0xE9 is é.
    EXPECT_EQ(page.argumentFields[1]->text(), QString::fromUtf8("café naïve µs"));
    EXPECT_EQ(page.pathLabels[0]->text(), kSleep);
    EXPECT_EQ(page.processes[0]->state(), QProcess::NotRunning);

    Futures fromProfile;
    fromProfile.readProfile(&profile);
    EXPECT_EQ(fromProfile.argumentFields[0]->text(), text);

    // An invalid QVariant, which QSettings returns for a missing key, counts as no arguments.
    EXPECT_EQ(Futures::decodeArguments(QVariant()), QString());
    EXPECT_EQ(Futures::decodeArguments(QString("plain")), "plain");
}

TEST(Futures, ProfileRows)
{
    const QString dir = vtr::test::freshDir("futures-profile");
    // exec replaces the shell with sleep under the same process id, so stopping the process leaves
    // no child behind.
    const QString other = writeScript(dir, "other.sh", "#!/bin/sh\nexec sleep 30\n");
    Page p;
    p.set(0, kSleep, "30");
    p.check(0, true);
    ASSERT_TRUE(p.running(0));
    const qint64 first = p.process(0)->processId();

    const QString path = dir + "/profile.ini";
    {
        QSettings profile(path, QSettings::IniFormat);
        profile.setValue("Features/Path0", kSleep);
        profile.setValue("Features/arguments0", QByteArray("40"));
        profile.setValue("Features/Enable0", true);
    }
    {
        QSettings profile(path, QSettings::IniFormat);
        p.page->readProfile(&profile);
    }
    // Same path, still enabled: the program keeps running with its old arguments.
    EXPECT_EQ(p.process(0)->processId(), first);
    // New arguments wait in the field until the next start: the process still has 30 while the
    // field shows 40.
    EXPECT_EQ(p.process(0)->arguments(), QStringList({"30"}));
    EXPECT_EQ(p.page->argumentFields[0]->text(), "40");

    {
        QSettings profile(path, QSettings::IniFormat);
        profile.setValue("Features/Path0", other);
    }
    {
        QSettings profile(path, QSettings::IniFormat);
        p.page->readProfile(&profile);
    }
    // The changed path is what ends the old program. The profile still holds 40 from its first
    // write, so the other program starts with that.
    EXPECT_TRUE(gone(first));
    EXPECT_TRUE(p.running(0));
    EXPECT_EQ(p.process(0)->program(), other);
    EXPECT_EQ(p.process(0)->arguments(), QStringList({"40"}));
    EXPECT_TRUE(p.page->enableBoxes[0]->isChecked());
    // Rows the profile does not name keep what they had.
    EXPECT_TRUE(p.page->pathLabels[1]->text().isEmpty());
    EXPECT_FALSE(p.page->enableBoxes[1]->isChecked());
}

TEST(Futures, ProgramIgnoringTerminateIsKilledAfterTheWait)
{
    const QString dir = vtr::test::freshDir("futures-stubborn");
    // An ignored signal stays ignored across exec, so the sleep that replaces the shell disregards
    // the terminate request too. The ready file is made after the trap; stopped any earlier, the
    // shell could end at once and the click would return too soon.
    const QString stubborn = writeScript(dir, "stubborn.sh",
                                         "#!/bin/sh\n"
                                         "trap '' TERM\n"
                                         "touch \"$(dirname \"$0\")/ready\"\n"
                                         "exec sleep 30\n");
    Page p;
    p.page->setStopWaitMs(400);
    p.set(2, stubborn);
    p.check(2, true);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(dir + "/ready"); })); // the trap is set
    ASSERT_TRUE(p.running(2));
    const qint64 pid = p.process(2)->processId();

    scriptedPrompts().answer(QMessageBox::Yes);
    QElapsedTimer clock;
    clock.start();
    p.page->closeButtons[2]->click();
    const qint64 took = clock.elapsed();
    // The click blocks until the program is gone. The lower bound shows that the full wait was
    // granted, and the upper one stays well under the 30 s sleep.
    EXPECT_GE(took, 400);
    EXPECT_LT(took, 10000); // killed, not waited for until its sleep ends
    EXPECT_EQ(p.process(2)->state(), QProcess::NotRunning);
    EXPECT_EQ(p.process(2)->exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(gone(pid));
}

// The notices asked so far, their texts.
QStringList notices()
{
    QStringList texts;
    // Questions are left out, so a Yes or No prompt does not disturb the count of notices.
    for (const auto &asked : scriptedPrompts().asked())
        if (asked.dialog == vtr::test::ScriptedPrompts::Dialog::Notice)
            texts << asked.text;
    return texts;
}

TEST(Futures, ProgramThatCannotStartUnchecksItsRowAndIsTold)
{
    scriptedPrompts().clear();
    const QString dir = vtr::test::freshDir("futures-broken");
    // Twelve bytes that begin like an ELF file but hold no valid header: the file exists and is
    // executable, so the failure comes from the start itself. The literal is split because the E
    // would otherwise be read as part of the hex escape.
    const QString broken = writeScript(dir, "broken", QByteArray("\x7f" "ELF garbage", 12));
    Page p;
    p.set(5, broken);
    p.check(5, true);
    EXPECT_TRUE(waitFor([&] { return !p.page->enableBoxes[5]->isChecked(); }));
    EXPECT_EQ(p.process(5)->state(), QProcess::NotRunning);
    EXPECT_EQ(notices(), QStringList{"The program " + broken + " could not be started."});
    scriptedPrompts().clear();
}

// A launched program that dies while it runs (killed, or crashed): its row is unchecked, the
// operator is told once, and the page goes on at once; checked again, it starts anew.
TEST(Futures, ProgramThatDiesWhileRunningIsToldOnceAndThePageGoesOn)
{
    scriptedPrompts().clear();
    Page p;
    p.set(4, kSleep, "60");
    p.check(4, true);
    ASSERT_TRUE(p.running(4));
    const qint64 pid = p.process(4)->processId();

    // The GUI thread must answer within the time: a watchdog ends the process if it does not.
    std::atomic<bool> answered{false};
    std::thread watchdog([&] {
        // 200 steps of 50 ms give the GUI thread about 10 s. After that _Exit ends the process
        // without running destructors, as a stuck thread could not get as far as the join.
        for (int i = 0; i < 200 && !answered; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!answered) {
            std::fprintf(stderr, "the GUI thread is stuck after the program died\n");
            std::_Exit(3);
        }
    });
    ::kill(pid_t(pid), SIGKILL);
    // Results are kept and checked after the join, because leaving the test with the watchdog
    // still joinable would call std::terminate.
    const bool unchecked = waitFor([&] { return !p.page->enableBoxes[4]->isChecked(); });
    bool ticked = false;
    // The timer fires only if the event loop is turning, which shows that the page is not held in
    // a blocking call.
    QTimer::singleShot(10, [&] { ticked = true; });
    const bool ticks = waitFor([&] { return ticked; });
    answered = true;
    watchdog.join();
    EXPECT_TRUE(unchecked);
    EXPECT_TRUE(ticks);
    EXPECT_EQ(p.process(4)->state(), QProcess::NotRunning);
    // The condition is false on purpose, so the events run for the whole time. QProcess signals
    // both an error and the finish when a program crashes, and a second notice would show up here.
    waitFor([] { return false; }, 200); // the process's later signals
    EXPECT_EQ(notices(), QStringList{"The program " + kSleep + " stopped unexpectedly."});

    scriptedPrompts().clear();
    p.check(4, true);
    EXPECT_TRUE(p.running(4));
    EXPECT_TRUE(notices().isEmpty());
}

TEST(Futures, PathButtonOpensTheFileDialog)
{
    const QString dir = vtr::test::freshDir("futures-dialog");
    Page p;
    scriptedPrompts().answerOpenFile(dir + "/tool");
    p.page->pathButtons[3]->click();
    EXPECT_EQ(p.page->pathLabels[3]->text(), dir + "/tool");
    ASSERT_EQ(scriptedPrompts().asked().size(), 1u);
    const auto asked = scriptedPrompts().asked().front();
    EXPECT_EQ(asked.dialog, vtr::test::ScriptedPrompts::Dialog::OpenFile);
    EXPECT_EQ(asked.title, "Open File");
    EXPECT_EQ(asked.dir, QDir::homePath());
    EXPECT_EQ(asked.filter, "Programms (*)");
    EXPECT_EQ(asked.parent, p.page.get());

    // Cancelled: the label stays; choosing starts nothing.
    scriptedPrompts().answerOpenFile(QString());
    p.page->pathButtons[3]->click();
    EXPECT_EQ(p.page->pathLabels[3]->text(), dir + "/tool");
    EXPECT_FALSE(p.page->enableBoxes[3]->isChecked());
    EXPECT_EQ(p.process(3)->state(), QProcess::NotRunning);
}

TEST(Futures, ProgramOutputIsNotHoarded)
{
    const QString dir = vtr::test::freshDir("futures-output");
    // The 800000 bytes are far more than a pipe usually holds, so the script reaches its done file
    // after most of both streams has been read. The final sleep keeps the process alive while the
    // test looks.
    const QString talker = writeScript(dir, "talker.sh",
                                       "#!/bin/sh\n"
                                       "head -c 400000 /dev/zero\n"
                                       "head -c 400000 /dev/zero >&2\n"
                                       "touch \"$(dirname \"$0\")/done\"\n"
                                       "exec sleep 30\n");
    Page p;
    qint64 kept = 0;
    int reads = 0;
    // Connected after the page's own slot, so it sees what the page left behind.
    QObject::connect(p.process(6), &QProcess::readyReadStandardOutput, [&] {
        ++reads;
        // Keeps the largest remainder, so a single read that left data behind is enough to fail
        // the test.
        kept = qMax(kept, p.process(6)->bytesAvailable());
    });
    p.set(6, talker);
    p.check(6, true);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(dir + "/done"); }));
    // Without a read, kept would be 0 and prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(kept, 0);
}

} // namespace
