/*
 * Exercises the station memory panel: saving a receiver's state, the new-entry form, the table's
 * keys, recall, and the file the entries are kept in. Receivers plays the program behind the
 * panel: when the panel emits getParams, it fills in frequency and modulation before the emit
 * returns, so it has to be connected before a save. Tests other than the default-folder one work
 * on a path in a fresh folder of their own. Most sort by frequency first, because rows are then
 * addressed by number. Slots are called by name through invokeMethod(), with argument types that
 * have to match the slot exactly.
 */
#include "MemoryPanel.h"

#include "Modulation.h"

#include "TestEnv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// What each receiver reports when asked; connected directly, as the panel needs.
struct Receivers
{
    // Receiver number to frequency in Hz and modulation.
    QMap<quint32, QPair<double, quint32>> state;

    void connectTo(MemoryPanel& panel)
    {
        // f and m are references into the emitting function. A queued call could not fill them in
        // before the panel reads them, so the connection has to stay direct. The lambda also holds
        // this, so the object must be alive whenever the panel asks.
        QObject::connect(&panel, &MemoryPanel::getParams, &panel,
                         [this](quint32 rx, double& f, quint32& m) {
                             // A receiver that is not in the map leaves both values as the panel
                             // set them, which is how its defaults come to light.
                             if (state.contains(rx)) {
                                 f = state[rx].first;
                                 m = state[rx].second;
                             }
                         },
                         Qt::DirectConnection);
    }
};

// Reads a column from top to bottom in display order. Each cell needs an item, as the pointer is
// not checked.
QStringList column(const MemoryPanel& panel, int col)
{
    QStringList out;
    for (int row = 0; row < panel.table()->rowCount(); ++row)
        out << panel.table()->item(row, col)->text();
    return out;
}

QString memFile(const char* test)
{
    // A folder for each test name keeps entries saved by one test from being loaded by another, so
    // the names have to stay distinct.
    return vtr::test::freshDir(QString::fromLatin1(test)) + QStringLiteral("/mem_base.ini");
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // A failing ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Display order by frequency, lowest first (the main window restores the operator's choice).
void ascending(MemoryPanel& panel)
{
    panel.table()->sortByColumn(0, Qt::AscendingOrder);
}

} // namespace

TEST(MemoryPanel, UsesTheConfigurationFolderByDefault)
{
    MemoryPanel* panel = MemoryPanel::instance();
    EXPECT_EQ(panel, MemoryPanel::instance());
    EXPECT_TRUE(panel->filePath().endsWith("/mem_base.ini"));
    EXPECT_EQ(panel->objectName(), "MemoryPanel");
    EXPECT_EQ(panel->table()->columnCount(), 3);
}

TEST(MemoryPanel, SaveSelectsAnEarlierRowOfTheSameWholeHertz)
{
    MemoryPanel panel(memFile("save-equal"));
    ascending(panel);
    Receivers rx;
    rx.connectTo(panel);
    rx.state[0] = {14074000.0, Modulation::USB};
    rx.state[1] = {7074000.0, Modulation::LSB};
    QSignalSpy changed(&panel, &MemoryPanel::changedListStations);

    panel.save(1);
    panel.save(0);
    // Sorted by number and not by text: as strings, "14 074" would come before "7 074".
    EXPECT_EQ(column(panel, 0), QStringList({"7 074 000.0 Hz", "14 074 000.0 Hz"}));
    EXPECT_EQ(column(panel, 1), QStringList({"LSB", "USB"}));
    EXPECT_EQ(column(panel, 2), QStringList({"Comment", "Comment"}));
    EXPECT_GT(changed.count(), 0);

    // A second save of 7 074 000.4 Hz lands below; the first row of that whole hertz is chosen.
    rx.state[1] = {7074000.4, Modulation::CW};
    panel.save(1);
    EXPECT_EQ(column(panel, 0),
              QStringList({"7 074 000.0 Hz", "7 074 000.4 Hz", "14 074 000.0 Hz"}));
    EXPECT_EQ(panel.table()->currentRow(), 0);
    // Its comment is open for editing.
    EXPECT_EQ(panel.table()->viewport()->findChildren<QLineEdit*>().size(), 1);

    // Without an answer the entry is 0 Hz in AM.
    panel.save(5);
    // 0 Hz sorts first, so the new entry is row 0.
    EXPECT_EQ(panel.table()->item(0, 0)->text(), "0.0 Hz");
    EXPECT_EQ(panel.table()->item(0, 1)->text(), "AM");
}

TEST(MemoryPanel, NewEntryFormNeedsFrequencyAndComment)
{
    MemoryPanel panel(memFile("new-entry"));
    ascending(panel);
    // The fields are reached by object name, so renaming one in the panel makes the check below
    // fail.
    auto* freq = panel.findChild<QLineEdit*>("FreqNewEntry");
    auto* comment = panel.findChild<QLineEdit*>("CommentNewEntry");
    auto* mode = panel.findChild<QComboBox*>("ComboBoxModeNewEntry");
    auto* add = panel.findChild<QPushButton*>("ButtonMemNewAntryAdd");
    ASSERT_TRUE(freq && comment && mode && add);

    freq->setText("145500000");
    mode->setCurrentText("WFM");
    // The comment is still empty, so nothing is added and the typed frequency stays for another
    // try.
    add->click();
    EXPECT_EQ(panel.table()->rowCount(), 0);
    EXPECT_EQ(freq->text(), "145500000");

    comment->setText("Repeater");
    add->click();
    ASSERT_EQ(panel.table()->rowCount(), 1);
    EXPECT_EQ(panel.table()->item(0, 0)->text(), "145 500 000.0 Hz");
    EXPECT_EQ(panel.table()->item(0, 1)->text(), "WFM");
    EXPECT_EQ(panel.table()->item(0, 2)->text(), "Repeater");
    // A successful add empties the form, ready for the next entry.
    EXPECT_TRUE(freq->text().isEmpty());
    EXPECT_TRUE(comment->text().isEmpty());
    // Only the comment can be edited in the table, not the frequency.
    EXPECT_FALSE(panel.table()->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(panel.table()->item(0, 2)->flags() & Qt::ItemIsEditable);

    // The keypad's Set fills the frequency field.
    QMetaObject::invokeMethod(&panel, "setVfo", Q_ARG(double, 7074000.5));
    EXPECT_EQ(freq->text(), "7074000.5");
    panel.findChild<QPushButton*>("ButtonMemNewAntryCancel")->click();
    EXPECT_TRUE(freq->text().isEmpty());
}

TEST(MemoryPanel, DeleteAndReturnKeysOnTheTable)
{
    MemoryPanel panel(memFile("keys"));
    ascending(panel);
    QSignalSpy changed(&panel, &MemoryPanel::changedListStations);
    QSignalSpy recall(&panel, &MemoryPanel::sendParams);
    QTableWidget* table = panel.table();

    // No current row: Return recalls nothing, Delete removes nothing but announces.
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(recall.count(), 0);
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(changed.count(), 1);

    // Both entries are appended with modulation number 8, which the recall below gives back as
    // DIGU.
    QMetaObject::invokeMethod(&panel, "appendEntry", Q_ARG(double, 3573000.0), Q_ARG(quint32, 8),
                              Q_ARG(QString, "FT8"));
    QMetaObject::invokeMethod(&panel, "appendEntry", Q_ARG(double, 10136000.0), Q_ARG(quint32, 8),
                              Q_ARG(QString, "FT8 30m"));
    // In ascending order row 1 is the 10 136 000 Hz entry; the recall has to take this row and not
    // the first.
    table->setCurrentCell(1, 2);
    QTest::keyClick(table, Qt::Key_Enter);
    ASSERT_EQ(recall.count(), 1);
    EXPECT_EQ(recall.at(0).at(0).toUInt(), 0u);
    EXPECT_EQ(recall.at(0).at(1).toDouble(), 10136000.0);
    EXPECT_EQ(recall.at(0).at(2).toUInt(), quint32(Modulation::DIGU));

    // The current row is still 1, so the 30m entry goes and the first one stays.
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(column(panel, 2), QStringList({"FT8"}));
}

TEST(MemoryPanel, RecallGoesToTheChosenReceiver)
{
    MemoryPanel panel(memFile("recall"));
    Receivers rx;
    rx.connectTo(panel);
    rx.state[1] = {50313000.0, Modulation::DIGU};
    auto* combo = panel.findChild<QComboBox*>("CbMemRxSwitch");
    // isHidden() asks whether the widget itself was hidden. isVisible() would be false in any
    // case, as the panel is never shown here.
    EXPECT_TRUE(combo->isHidden());

    panel.setReceivers(2);
    EXPECT_FALSE(combo->isHidden());
    EXPECT_EQ(combo->count(), 2);
    // The list counts from 1 for the operator, while receivers count from 0 inside: item "2" is
    // index 1 and receiver 1.
    EXPECT_EQ(combo->itemText(1), "2");
    combo->setCurrentIndex(1);

    // "MemCurrentAdd" takes the chosen receiver's state and the comment field.
    panel.findChild<QLineEdit*>("MemComment")->setText("6m");
    panel.findChild<QPushButton*>("MemCurrentAdd")->click();
    ASSERT_EQ(panel.table()->rowCount(), 1);
    EXPECT_EQ(panel.table()->item(0, 0)->text(), "50 313 000.0 Hz");
    EXPECT_EQ(panel.table()->item(0, 2)->text(), "6m");

    QSignalSpy recall(&panel, &MemoryPanel::sendParams);
    // Frequency and mode cells recall, the comment cell does not, as a double click there is for
    // editing. So these two calls give one recall, to receiver 1. With the two made after
    // setReceivers(1) the total is three.
    QMetaObject::invokeMethod(&panel, "onCellDoubleClicked", Q_ARG(int, 0), Q_ARG(int, 1));
    QMetaObject::invokeMethod(&panel, "onCellDoubleClicked", Q_ARG(int, 0), Q_ARG(int, 2));
    // Back to one receiver: the choice of receiver 1 no longer counts and recalls go to receiver
    // 0.
    panel.setReceivers(1);
    EXPECT_TRUE(combo->isHidden());
    QMetaObject::invokeMethod(&panel, "onCellDoubleClicked", Q_ARG(int, 0), Q_ARG(int, 0));
    panel.recallSelected();
    ASSERT_EQ(recall.count(), 3);
    EXPECT_EQ(recall.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(recall.at(1).at(0).toUInt(), 0u);
    EXPECT_EQ(recall.at(2).at(0).toUInt(), 0u);
    EXPECT_EQ(recall.at(2).at(2).toUInt(), quint32(Modulation::DIGU));
}

TEST(MemoryPanel, CommentFieldReturnAddsTheCurrentState)
{
    MemoryPanel panel(memFile("comment-return"));
    Receivers rx;
    rx.connectTo(panel);
    rx.state[0] = {1840000.0, Modulation::CW};
    auto* comment = panel.findChild<QLineEdit*>("MemComment");
    // With an empty comment, Return adds nothing, although the receiver has a state to offer.
    QTest::keyClick(comment, Qt::Key_Return);
    EXPECT_EQ(panel.table()->rowCount(), 0);
    QTest::keyClicks(comment, "160m");
    QTest::keyClick(comment, Qt::Key_Return);
    ASSERT_EQ(panel.table()->rowCount(), 1);
    EXPECT_EQ(panel.table()->item(0, 1)->text(), "CW");
    EXPECT_EQ(panel.table()->item(0, 2)->text(), "160m");
    EXPECT_TRUE(comment->text().isEmpty());
}

TEST(MemoryFile, RoundTripKeepsEntriesAndDropsOldGroups)
{
    const QString path = memFile("round-trip");
    // Commas, semicolons, quotes and letters beyond ASCII are what an INI file has to quote or
    // escape, so a slip there would change the text.
    const QString comment = QStringLiteral("a, b; \"quoted\" \u00e9t\u00e9 \u041c\u0438\u0440");
    {
        MemoryPanel panel(path);
        // Five entries first, so the file has groups 0 to 4. The second save has only two, and
        // groups 2 to 4 have to disappear instead of coming back at the next load.
        for (int i = 0; i < 5; ++i)
            QMetaObject::invokeMethod(&panel, "appendEntry", Q_ARG(double, 1000000.0 * (i + 1)),
                                      Q_ARG(quint32, 0), Q_ARG(QString, "x"));
        ASSERT_TRUE(panel.saveToFile());
    }
    {
        MemoryPanel panel(path);
        ascending(panel);
        EXPECT_EQ(panel.table()->rowCount(), 5);
        while (panel.table()->rowCount() > 0)
            panel.table()->removeRow(0);
        QMetaObject::invokeMethod(&panel, "appendEntry", Q_ARG(double, 7074000.5), Q_ARG(quint32, 4),
                                  Q_ARG(QString, comment));
        QMetaObject::invokeMethod(&panel, "appendEntry", Q_ARG(double, 3500000.0), Q_ARG(quint32, 10),
                                  Q_ARG(QString, ""));
        ASSERT_TRUE(panel.saveToFile());
    }
    QSettings raw(path, QSettings::IniFormat);
    // Groups are numbered in table order, not in order of adding: 3 500 000 Hz was appended last
    // but sorts first and gets 0, so 7 074 000.5 Hz is in group 1.
    EXPECT_EQ(raw.childGroups(), QStringList({"0", "1"}));
    EXPECT_EQ(raw.value("1/FREQ").toDouble(), 7074000.5);
    // The mode is stored by name, here "USB" for the number 4 given above.
    EXPECT_EQ(raw.value("1/MODE").toString(), "USB");

    MemoryPanel panel(path);
    ascending(panel);
    EXPECT_EQ(column(panel, 0), QStringList({"3 500 000.0 Hz", "7 074 000.5 Hz"}));
    EXPECT_EQ(column(panel, 1), QStringList({"DRM", "USB"}));
    EXPECT_EQ(column(panel, 2), QStringList({"", comment}));
}

TEST(MemoryFile, MalformedEntriesAreSkippedOthersLoad)
{
    const QString path = memFile("malformed");
    // Groups 0, 2, 7 and "name" load. A negative, infinite, huge, missing or non-numeric frequency
    // drops its group alone. A missing mode, or the unknown "FM", becomes LSB; a missing comment
    // is empty, an extra key is ignored, and the group name need not be a number.
    writeFile(path, "[0]\nFREQ=1000\nMODE=CW\nCOMMENT=ok\n"
                    "[1]\nFREQ=-5\nMODE=CW\n"
                    "[2]\nFREQ=2000\n"
                    "[3]\nFREQ=abc\nMODE=AM\n"
                    "[4]\nFREQ=inf\nMODE=AM\n"
                    "[5]\nFREQ=1e300\nMODE=AM\n"
                    "[6]\nMODE=AM\nCOMMENT=no freq\n"
                    "[7]\nFREQ=3000\nMODE=FM\nOTHER=1\n"
                    "[name]\nFREQ=4000.5\nMODE=USB\n"
                    "[10]\nFREQ=nan\n");
    MemoryPanel panel(path);
    ascending(panel);
    EXPECT_EQ(column(panel, 0),
              QStringList({"1 000.0 Hz", "2 000.0 Hz", "3 000.0 Hz", "4 000.5 Hz"}));
    EXPECT_EQ(column(panel, 1), QStringList({"CW", "LSB", "LSB", "USB"}));
    EXPECT_EQ(column(panel, 2), QStringList({"ok", "", "", ""}));
}

TEST(MemoryFile, GarbageOrAFolderGivesWhatReads)
{
    const QString dir = vtr::test::freshDir("garbage");
    QByteArray garbage;
    // Byte i is (37 * i + 11) modulo 256: 11, 48, 85 and so on. As 37 is odd, any 256 bytes in a
    // row hold every value once, and the content is the same on each run.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 37 + 11) & 0xff));
    writeFile(dir + "/mem_base.ini", garbage);
    {
        MemoryPanel panel(dir + "/mem_base.ini");
        // How many rows come out of such bytes is left open; those that do have to be well formed.
        for (int row = 0; row < panel.table()->rowCount(); ++row)
            EXPECT_TRUE(panel.table()->item(row, 0)->text().endsWith(" Hz"));
    }
    // A folder in place of the file loads as empty, and saving has to report failure.
    MemoryPanel folder(dir);
    EXPECT_EQ(folder.table()->rowCount(), 0);
    EXPECT_FALSE(folder.saveToFile());
}

TEST(MemoryFile, FailedSaveLeavesTheOldFile)
{
    const QString path = memFile("failed-save");
    writeFile(path, "[0]\nFREQ=1000\nMODE=CW\nCOMMENT=keep\n");
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    MemoryPanel panel(path);
    // The comments alone come to 8000 characters, far beyond the 512 bytes allowed below, so the
    // save cannot fit.
    for (int i = 0; i < 200; ++i)
        QMetaObject::invokeMethod(&panel, "appendEntry", Q_ARG(double, 1000.0 * (i + 2)), Q_ARG(quint32, 0),
                                  Q_ARG(QString, QString(40, QLatin1Char('c'))));

    // A file-size limit makes the write fail part-way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default the system ends a process that writes past its limit. With the signal ignored the
    // write returns an error, which is what saveToFile() has to cope with.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. It can be raised again up to the hard one without special
    // rights, so the old value can be put back.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so that limit and signal handling are restored before
    // anything else in the process writes.
    const bool ok = panel.saveToFile();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(ok);
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The old bytes have to be intact, so a save may not empty or overwrite the file before the
    // new content is complete.
    EXPECT_EQ(after.readAll(), old);
    // Nothing is left beside it.
    EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden), QStringList({"mem_base.ini"}));
}

TEST(MemoryPanel, NewEntryAreaOpensAndClosesToItsHeight)
{
    MemoryPanel panel(memFile("new-entry-area"));
    auto* area = panel.findChild<QWidget*>("WidgetNewEntry");
    EXPECT_EQ(area->height(), 0);
    panel.findChild<QPushButton*>("MemNewAdd")->click();
    // The area grows over time, so the test has to let events run until the full height of 140 is
    // reached.
    EXPECT_TRUE(vtr::test::waitFor([&] { return panel.newEntryHeight() == 140; }));
    EXPECT_EQ(area->maximumHeight(), 140);

    // Open already: a second press does not restart it.
    panel.findChild<QPushButton*>("MemNewAdd")->click();
    // Checked at once, without running events: the press itself must not set the height back.
    EXPECT_EQ(panel.newEntryHeight(), 140);

    panel.findChild<QLineEdit*>("FreqNewEntry")->setText("7000000");
    // Hiding empties the form right away, while the area takes its time to close.
    panel.findChild<QPushButton*>("NewEntryDialogHide")->click();
    EXPECT_TRUE(panel.findChild<QLineEdit*>("FreqNewEntry")->text().isEmpty());
    EXPECT_TRUE(vtr::test::waitFor([&] { return panel.newEntryHeight() == 0; }));
}
