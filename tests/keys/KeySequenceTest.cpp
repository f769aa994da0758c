/*
 * Exercises the table that binds key combinations to numbered commands. A key set in a cell's edit
 * becomes a shortcut in the table's current window; pressing it executes the command's id, which
 * changes the Manager or emits a signal of the table. The tests drive both ends, through real key
 * clicks and by executing ids directly, and also cover the settings, the move of shortcuts between
 * windows and the warning about duplicates. Shortcuts need an active window, so one is activated
 * before keys are clicked.
 */
#include "KeySequence.h"
#include "Manager.h"
#include "RpxManager.h"
#include "StyleSheetControl.h"

#include "ScriptedPrompts.h"

#include <QApplication>
#include <QKeySequenceEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Command ids of the cells used below.
enum : int {
    // The ids are also the names in the settings: the key of id 32 is stored as KeySequence/ID_32,
    // so renumbering would hand stored keys to other commands. In the pairs here the RX2 id is the
    // RX1 id plus 76, as in 32 and 108.
    idStart = 0,
    idShowMemoryPanel = 4,
    idRateUp = 5,
    idRateDown = 6,
    idPreamp = 16,
    idDriveUp = 21,
    idMoxRx1 = 32,
    idDriveUpRx1 = 97,
    idMoxRx2 = 108,
    idDriveUpRx2 = 173,
    idAgcUpRx1 = 90,
    idAgcDownRx1 = 91,
    idStepUpRx2 = 168,
    idStepDownRx2 = 169,
    idZoomInRx2 = 203,
    idLockRx1 = 94,
    idLockRx2 = 170,
};

// Qt runs a window's shortcuts only while that window is active, so this waits for it before any
// key is clicked.
void activate(QWidget& w)
{
    w.resize(300, 200);
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Calls execute by name through the meta-object, without a shortcut, so a command needs no key
// bound. Table and caller share a thread, so the command is done on return.
void run(KeySequence& table, int id)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&table, "execute", Q_ARG(int, id)));
}

// Joins a Manager with two transceivers, a table and an active window, the state in which a bound
// key reaches a command.
class KeySequenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.setTranceivers(2);
        table.setManager(&manager);
        activate(window);
        table.setParentWidget(&window);
    }
    // Goes through the cell's edit, as a change by the operator does, so the shortcut has to
    // follow from the edit. Without t the fixture's own table is used.
    void bind(int id, const QKeySequence& seq, KeySequence* t = nullptr)
    {
        (t ? t : &table)->sequenceEdit(id)->setKeySequence(seq);
    }
    // Returns an empty sequence both when there is no shortcut and when it has no key, so the
    // tests need not tell the two apart.
    QKeySequence shortcutKey(int id, KeySequence* t = nullptr)
    {
        QShortcut* s = (t ? t : &table)->shortcutEntry(id)->shortcut;
        return s ? s->key() : QKeySequence();
    }

    // Destroyed in reverse order: the window goes first and takes its shortcuts along, then the
    // table, and last the manager it points to.
    Manager manager;
    KeySequence table;
    QWidget window;
};

} // namespace

TEST_F(KeySequenceTest, TableLayout)
{
    QTableWidget* t = table.ui.twKeySequence;
    EXPECT_EQ(table.objectName(), QStringLiteral("KeySequence"));
    // The columns are the command's name, the common key, RX1 and RX2. A row has an edit only
    // where such a command exists.
    EXPECT_EQ(t->rowCount(), 110);
    EXPECT_EQ(t->columnCount(), 4);
    EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("Start Software"));
    EXPECT_EQ(t->item(58, 0)->text(), QStringLiteral("Frequecy Up (Fine)"));
    EXPECT_EQ(t->item(58, 0)->flags(), Qt::NoItemFlags);
    // Row 23 "MOX": no common cell, RX1 32, RX2 108.
    EXPECT_EQ(t->cellWidget(23, 1), nullptr);
    EXPECT_EQ(t->cellWidget(23, 2), table.sequenceEdit(idMoxRx1));
    EXPECT_EQ(t->cellWidget(23, 3), table.sequenceEdit(idMoxRx2));
    EXPECT_EQ(t->cellWidget(25, 1), table.sequenceEdit(idDriveUp));
    EXPECT_EQ(t->cellWidget(109, 3), table.sequenceEdit(204));
    EXPECT_EQ(table.sequenceEdit(7)->toolTip(),
              QStringLiteral("Press Delete or Backspce to clear the field"));
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), QStringLiteral("Common shortcut"));
    // Writes the form's own header text over the one set before, so "Common shortcut" turns into
    // "Shortcut".
    table.ui.retranslateUi(&table);
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), QStringLiteral("Shortcut"));
    EXPECT_EQ(table.ui.chbEnable->text(), QStringLiteral("Enable"));
    EXPECT_EQ(t->columnWidth(0), 200);
    EXPECT_EQ(t->columnWidth(3), 114);
    EXPECT_EQ(t->rowHeight(10), 30);
    // Ids run from 0 to 204; beyond them the lookup gives null.
    EXPECT_EQ(table.sequenceEdit(205), nullptr);
}

TEST_F(KeySequenceTest, KeysRunCommandsOnTheManager)
{
    bind(idMoxRx1, QKeySequence(Qt::CTRL + Qt::Key_M));
    bind(idDriveUp, QKeySequence(Qt::Key_F5));
    bind(idDriveUpRx2, QKeySequence(Qt::SHIFT + Qt::Key_F5));
    manager.setDrive(0, 0.5);
    manager.setDrive(1, 0.25);
    // Transmission is enabled as the receiver windows report it.
    Korvane::RpxTrxState* state = RpxManager::instance()->trxState();
    state->setTxEnable(0, true);
    state->setTxEnable(1, true);
    // The starting state is read, not assumed, since the command toggles it.
    const bool mox0 = manager.mox(0), mox1 = manager.mox(1);

    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(manager.mox(0), !mox0);
    EXPECT_EQ(manager.mox(1), mox1);
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(manager.mox(0), mox0);

    // The common command raises both drives by 0.01, to 0.51 and 0.26; the RX2 command then moves
    // only the second, to 0.27.
    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_DOUBLE_EQ(manager.drive(0), 0.51);
    EXPECT_DOUBLE_EQ(manager.drive(1), 0.26);
    QTest::keyClick(&window, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(manager.drive(0), 0.51);
    EXPECT_DOUBLE_EQ(manager.drive(1), 0.27);

    // Manager signals are emitted on the manager with the transceiver.
    QSignalSpy zoom(&manager, &DeviceManagerAbstract::zoomAddChanged);
    // Zoom is checked by its signal, whose argument 1 shows that the command picked the second
    // transceiver.
    run(table, idZoomInRx2);
    ASSERT_EQ(zoom.count(), 1);
    EXPECT_EQ(zoom.at(0).at(0).toUInt(), 1u);
}

// Checks the ends of each range: step and AGC wrap around, the sample rate stops, and the preamp
// wraps to 0.
TEST_F(KeySequenceTest, StepAgcRateAndPreampEdges)
{
    // 17 is the last step id, so one step up gives 0, and one down from 0 gives 17 again.
    manager.setVfoStepId(1, 17);
    run(table, idStepUpRx2);
    EXPECT_EQ(manager.vfoStepId(1), 0u);
    run(table, idStepDownRx2); // from 0
    EXPECT_EQ(manager.vfoStepId(1), 17u);
    manager.setVfoStepId(1, 1);
    run(table, idStepDownRx2);
    EXPECT_EQ(manager.vfoStepId(1), 17u);

    // With a count of 5 the commands cycle through 1 to 4 and pass over 0: up from 4 gives 1, down
    // from 1 gives 4.
    manager.setAgcCount(5);
    manager.setAgc(0, 4);
    run(table, idAgcUpRx1);
    EXPECT_EQ(manager.agc(0), 1);
    run(table, idAgcDownRx1);
    EXPECT_EQ(manager.agc(0), 4);
    run(table, idAgcUpRx1);
    run(table, idAgcUpRx1);
    EXPECT_EQ(manager.agc(0), 2);

    // With three rates the index stays within 0 and 2: the second step up and the third step down
    // change nothing.
    manager.setSampleRateCount(3);
    manager.setSampleRateIndex(1);
    run(table, idRateUp);
    run(table, idRateUp);
    EXPECT_EQ(manager.sampleRateIndex(), 2u);
    run(table, idRateDown);
    run(table, idRateDown);
    run(table, idRateDown);
    EXPECT_EQ(manager.sampleRateIndex(), 0u);

    // With a count of 3 the single preamp command goes from 1 to 2 and then round to 0.
    manager.setPreampCount(3);
    manager.setPreamp(1);
    run(table, idPreamp);
    EXPECT_EQ(manager.preamp(), 2);
    run(table, idPreamp);
    EXPECT_EQ(manager.preamp(), 0);
}

TEST_F(KeySequenceTest, EnableGatesCommandsNotEditing)
{
    QSignalSpy start(&table, &KeySequence::start), memory(&table, &KeySequence::showMemoryPanel);
    bind(idStart, QKeySequence(Qt::Key_F2));
    const bool mox = manager.mox(1);
    // Two ways in are tried while disabled: a key click and a direct execute. Neither may get
    // through.
    table.ui.chbEnable->setChecked(false);
    QTest::keyClick(&window, Qt::Key_F2);
    run(table, idMoxRx2);
    EXPECT_EQ(start.count(), 0);
    EXPECT_EQ(manager.mox(1), mox);
    bind(idShowMemoryPanel, QKeySequence(Qt::Key_F3)); // editing still works
    EXPECT_EQ(shortcutKey(idShowMemoryPanel), QKeySequence(Qt::Key_F3));

    table.ui.chbEnable->setChecked(true);
    QTest::keyClick(&window, Qt::Key_F2);
    QTest::keyClick(&window, Qt::Key_F3);
    EXPECT_EQ(start.count(), 1);
    EXPECT_EQ(memory.count(), 1);

    // Without a manager only the five window signals work.
    table.setManager(nullptr);
    run(table, idMoxRx2);
    run(table, idStart);
    // Ids just outside 0 to 204 must be ignored, with or without a manager.
    run(table, 205);
    run(table, -1);
    EXPECT_EQ(manager.mox(1), mox);
    // One start came from the F2 click above, the other from executing the id without a manager.
    EXPECT_EQ(start.count(), 2);
}

TEST_F(KeySequenceTest, DeleteAndBackspaceClear)
{
    // Modifiers make no difference: any combination listed here with Delete or Backspace empties
    // the cell, so those keys cannot be bound.
    const QKeySequence clearing[] = {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace),
                                     QKeySequence(Qt::CTRL + Qt::Key_Delete),
                                     QKeySequence(Qt::ALT + Qt::Key_Backspace)};
    for (const QKeySequence& seq : clearing) {
        SCOPED_TRACE(qPrintable(seq.toString()));
        // Binds a real key first; otherwise an empty cell afterwards would prove nothing.
        bind(idMoxRx1, QKeySequence(Qt::Key_F6));
        ASSERT_EQ(shortcutKey(idMoxRx1), QKeySequence(Qt::Key_F6));
        bind(idMoxRx1, seq);
        EXPECT_TRUE(table.sequenceEdit(idMoxRx1)->keySequence().isEmpty());
        EXPECT_TRUE(shortcutKey(idMoxRx1).isEmpty());
    }
    // Typed into the edit, as the operator does.
    bind(idMoxRx1, QKeySequence(Qt::Key_F6));
    QKeySequenceEdit* edit = table.sequenceEdit(idMoxRx1);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Delete);
    // The edit reports the sequence when the operator stops typing (a second later).
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->keySequence().isEmpty(); }, 5000));
    EXPECT_TRUE(shortcutKey(idMoxRx1).isEmpty());

    // Loaded from the settings.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("keys.ini"), QSettings::IniFormat);
    // Stored clearing keys, whatever their case or modifier, load as empty cells, while F7 shows
    // that the loading itself works.
    settings.setValue("KeySequence/ID_32", "Ctrl+Del");
    settings.setValue("KeySequence/ID_33", "del");
    settings.setValue("KeySequence/ID_34", "F7");
    table.readSettings(&settings);
    EXPECT_TRUE(table.sequenceEdit(32)->keySequence().isEmpty());
    EXPECT_TRUE(table.sequenceEdit(33)->keySequence().isEmpty());
    EXPECT_EQ(shortcutKey(34), QKeySequence(Qt::Key_F7));
}

TEST_F(KeySequenceTest, SettingsRoundTrip)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("keys.ini");
    // Covers the first and last id, several modifiers at once, and a sequence of two chords.
    const std::pair<int, QKeySequence> bound[] = {
        {0, QKeySequence(Qt::Key_F1)},
        {idMoxRx1, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_M)},
        {idDriveUpRx1, QKeySequence(Qt::ALT + Qt::Key_Up)},
        {204, QKeySequence(QStringLiteral("Ctrl+K, Ctrl+L"))},
    };
    for (const auto& [id, seq] : bound)
        bind(id, seq);
    table.ui.chbEnable->setChecked(false);
    {
        // The inner scope ends the QSettings object, whose destructor writes pending changes to
        // the file before it is opened again.
        QSettings settings(file, QSettings::IniFormat);
        table.writeSettings(&settings);
        EXPECT_EQ(settings.value("KeySequence/ID_32").toString(), QStringLiteral("Ctrl+Shift+M"));
        EXPECT_EQ(settings.value("KeySequence/ID_1").toString(), QString());
    }
    KeySequence copy;
    QWidget other;
    // The copy needs a window of its own, as shortcuts are created in one and are compared below.
    copy.setParentWidget(&other);
    QSettings settings(file, QSettings::IniFormat);
    copy.readSettings(&settings);
    EXPECT_FALSE(copy.ui.chbEnable->isChecked());
    for (int id = 0; id < KeySequence::commandCount; ++id)
        EXPECT_EQ(copy.sequenceEdit(id)->keySequence(), table.sequenceEdit(id)->keySequence())
            << id;
    for (const auto& [id, seq] : bound)
        EXPECT_EQ(shortcutKey(id, &copy), seq) << id;

    // A file without the group: enabled, every cell empty.
    QSettings empty(dir.filePath("none.ini"), QSettings::IniFormat);
    // The copy still holds the keys loaded above, so missing entries have to clear cells and not
    // just leave them alone.
    copy.readSettings(&empty);
    EXPECT_TRUE(copy.ui.chbEnable->isChecked());
    for (int id = 0; id < KeySequence::commandCount; ++id)
        EXPECT_TRUE(copy.sequenceEdit(id)->keySequence().isEmpty()) << id;
}

// Under a translated interface the stored text stays portable and reads back; a value in the
// interface's own words still reads.
TEST_F(KeySequenceTest, SettingsUnderATranslatedInterface)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(KEYS_QM_DIR "/modifiers_de.qm")));
    QCoreApplication::installTranslator(&translator);
    // Confirms the premise: with the translator installed, Qt's native text says "Strg" for Ctrl.
    ASSERT_EQ(QKeySequence(Qt::CTRL + Qt::Key_M).toString(QKeySequence::NativeText),
              QStringLiteral("Strg+M"));

    QTemporaryDir dir;
    QSettings settings(dir.filePath("keys.ini"), QSettings::IniFormat);
    bind(idMoxRx1, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_M));
    bind(idMoxRx2, QKeySequence(Qt::CTRL + Qt::Key_Up));
    table.writeSettings(&settings);
    // Replaces what was written for id 40 by native text, so reading has to cope with both forms
    // in one file.
    settings.setValue("KeySequence/ID_40", "Strg+Umschalt+K");

    KeySequence copy;
    copy.readSettings(&settings);
    // Removed after reading, because "Strg" and "Umschalt" can be parsed only while the
    // translation is installed.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(copy.sequenceEdit(idMoxRx1)->keySequence(),
              QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_M));
    EXPECT_EQ(copy.sequenceEdit(idMoxRx2)->keySequence(), QKeySequence(Qt::CTRL + Qt::Key_Up));
    EXPECT_EQ(copy.sequenceEdit(40)->keySequence(), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_K));
}

TEST_F(KeySequenceTest, ShortcutsFollowTheActiveWindow)
{
    bind(idLockRx1, QKeySequence(Qt::Key_F8));
    const bool lock = manager.lock(0);
    {
        QWidget second;
        activate(second);
        table.setParentWidget(&second);
        EXPECT_EQ(table.shortcutWindow(), &second);
        table.setParentWidget(&second); // the same window: nothing to do
        bind(idLockRx2, QKeySequence(Qt::Key_F9));
        QTest::keyClick(&second, Qt::Key_F8);
        EXPECT_EQ(manager.lock(0), !lock);
        // The second F8 toggles the lock back, so the checks further down start from its first
        // value again.
        QTest::keyClick(&second, Qt::Key_F8);
    } // the window holding the shortcuts goes, and takes them with it
    // The window deleted the shortcut as its child, and the table's entry must read null then, not
    // point at freed memory.
    EXPECT_EQ(table.shortcutEntry(idLockRx1)->shortcut, nullptr);
    EXPECT_EQ(table.shortcutWindow(), nullptr);
    bind(idLockRx1, QKeySequence(Qt::Key_F10)); // edited while no window holds them

    // Held by a smart pointer so that the test can choose when the window is destroyed.
    auto third = std::make_unique<QWidget>();
    activate(*third);
    table.setParentWidget(third.get());
    QTest::keyClick(third.get(), Qt::Key_F10);
    EXPECT_EQ(manager.lock(0), !lock);
    const bool lock1 = manager.lock(1);
    // F9 was bound while the second window was current; the table kept the key after that window
    // was gone.
    QTest::keyClick(third.get(), Qt::Key_F9);
    EXPECT_EQ(manager.lock(1), !lock1);

    // Moving on from a window deletes its shortcuts there; the old window may go later.
    activate(window);
    table.setParentWidget(&window);
    // The shortcuts already live in the other window, so destroying this one must not take them
    // away: F10 still works and returns the lock to its first value.
    third.reset();
    QTest::keyClick(&window, Qt::Key_F10);
    EXPECT_EQ(manager.lock(0), lock);
}

TEST_F(KeySequenceTest, DuplicateKeyTellsTheOperator)
{
    const bool lock0 = manager.lock(0), lock1 = manager.lock(1);
    bind(idLockRx1, QKeySequence(Qt::Key_F11));
    bind(idLockRx2, QKeySequence(Qt::Key_F11));
    // Setting a sequence from code does not emit editingFinished, so the test emits it to start
    // the duplicate check.
    emit table.sequenceEdit(idLockRx2)->editingFinished();
    // The prompts are recorded and answered by the test helper, so no message box waits for a
    // click.
    const auto asked = vtr::test::scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Vantrel2"));
    EXPECT_EQ(asked[0].text, QStringLiteral("The key combination already exists."));
    // Qt finds the key ambiguous and runs neither.
    QTest::keyClick(&window, Qt::Key_F11);
    EXPECT_EQ(manager.lock(0), lock0);
    EXPECT_EQ(manager.lock(1), lock1);

    bind(idLockRx2, QKeySequence(Qt::Key_F12)); // unique: accepted without a box
    emit table.sequenceEdit(idLockRx2)->editingFinished();
    // The count is still 1: that is the earlier warning, and the unique key added no other.
    EXPECT_EQ(vtr::test::scriptedPrompts().asked().size(), 1u);
    QTest::keyClick(&window, Qt::Key_F12);
    EXPECT_EQ(manager.lock(1), !lock1);
    QTest::keyClick(&window, Qt::Key_F12);
}

// The shared table follows the 4K switch both ways: column 165 and row 40 with it on, 114 and 30
// with it off.
TEST(KeySequence, InstanceFollowsThe4kLayout)
{
    KeySequence* table = KeySequence::instance();
    ASSERT_EQ(KeySequence::instance(), table);
    StyleSheetControl::instance()->set4K(true);
    EXPECT_EQ(table->ui.twKeySequence->columnWidth(2), 165);
    EXPECT_EQ(table->ui.twKeySequence->rowHeight(0), 40);
    // StyleSheetControl is shared by the whole process, so the switch is also put back for
    // whatever runs next.
    StyleSheetControl::instance()->set4K(false);
    EXPECT_EQ(table->ui.twKeySequence->columnWidth(2), 114);
    EXPECT_EQ(table->ui.twKeySequence->rowHeight(0), 30);
    // Left for the application object's end: deleted once, before it.
}
