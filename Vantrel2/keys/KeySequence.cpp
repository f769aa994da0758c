/*
 * Maps keyboard shortcuts to radio and window commands through a fixed table. A command id owns
 * one edit cell, one Shortcuts entry and one stored key; the commands array says in which row and
 * column the id sits and what it runs. A pressed QShortcut fires its entry, the signal mapper
 * turns the entry into the id, and execute looks up the row and transceiver and calls the row's
 * function. Shortcuts exist only after setParentWidget has been given a window, and commands for
 * the radio also need setManager. Editing a cell passes its key on to the shortcut.
 */
#include "KeySequence.h"

#include "DeviceManagerAbstract.h"
#include "GlobalConstants.h"
#include "PromptService.h"
#include "StyleSheetControl.h"

#include <QCoreApplication>
#include <QKeySequenceEdit>
#include <QSettings>
#include <QSignalMapper>

#include <array>

namespace {

using M = DeviceManagerAbstract;
// t: the transceiver of the RX1 (0) or RX2 (1) cell, -1 for the common cell.
using Run = void (*)(KeySequence& table, M* m, int t, const char* arg);

// One table row: a command id for each of the three cells, and the function they share. The ids
// also name the stored keys ("ID_26"), so renumbering them would attach saved shortcuts to other
// commands. The function learns from t which cell was used; arg carries the band or mode name and
// is null in other rows.
struct Command
{
    int common;
    int rx1;
    int rx2;
    Run run;
    const char* arg = nullptr;
};

// Wraps a statement in a lambda without captures, which converts to the plain function pointer
// Run. A comma outside parentheses would split the macro argument, so bodies keep commas inside
// call parentheses.
#define CMD(body) \
    []([[maybe_unused]] KeySequence& table, [[maybe_unused]] M* m, [[maybe_unused]] int t, \
       [[maybe_unused]] const char* arg) { body; }

// The getter and setter are template arguments, so each pair becomes a function with Run's
// signature. With t = 1, the toggle for mox reads mox(1) and sets the opposite. It must not sit
// behind a common cell: uint(-1) would be a huge transceiver number.
template <bool (M::*get)(uint), void (M::*set)(uint, bool)>
void toggle(KeySequence&, M* m, int t, const char*)
{
    (m->*set)(uint(t), !(m->*get)(uint(t)));
}

template <void (M::*operation)(uint)>
void call(KeySequence&, M* m, int t, const char*)
{
    (m->*operation)(uint(t));
}

// get + milli / 1000; the common cell steps both transceivers.
template <double (M::*get)(uint), void (M::*set)(uint, double), int milli>
void add(KeySequence&, M* m, int t, const char*)
{
    // t = -1 gives the range 0 to 1, t = 1 only transceiver 1. The step comes in thousandths, as
    // an integer can be a template argument: 10 adds 0.01 and -10 takes 0.01 away.
    const uint first = t < 0 ? 0 : uint(t);
    const uint last = t < 0 ? 1 : uint(t);
    for (uint trx = first; trx <= last; ++trx)
        (m->*set)(trx, (m->*get)(trx) + milli / 1000.0);
}

// Changes one receive channel of one transceiver: with channel 0 and step 2, a level of -20
// becomes -18.
template <uint channel, int step>
void addVolume(KeySequence&, M* m, int t, const char*)
{
    m->setVolume(uint(t), channel, m->volume(uint(t), channel) + step);
}

void band(KeySequence&, M* m, int t, const char* name)
{
    m->setCurrentBand(uint(t), QString::fromLatin1(name));
}

void mode(KeySequence&, M* m, int t, const char* name)
{
    m->setCurrentMode(uint(t), QString::fromLatin1(name));
}

// Command ids start at 0, so -1 can mark a cell that does not exist.
constexpr int none = -1;
// Stepping up from id 17 reaches 18 and wraps to 0.
constexpr int vfoStepCount = 18;

// Row by row as the table shows them; column 0 comes from shortcutActionNames.
const Command commands[KeySequence::rowCount] = {
    {0, none, none, CMD(emit table.start())},
    {1, none, none, CMD(emit table.options())},
    {2, none, none, CMD(emit table.showRx2())},
    {3, none, none, CMD(emit table.showBandScope())},
    {4, none, none, CMD(emit table.showMemoryPanel())},
    {5, none, none, CMD(if (m->sampleRateIndex() + 1 < m->sampleRateCount())
                            m->setSampleRateIndex(m->sampleRateIndex() + 1))},
    {6, none, none, CMD(if (m->sampleRateIndex() > 0)
                            m->setSampleRateIndex(m->sampleRateIndex() - 1))},
    {7, none, none, CMD(m->increaseRxAnt())},
    {8, none, none, CMD(m->increaseTxAnt())},
    {9, 25, 101, CMD(if (t < 0) m->setMainMute(!m->mainMute());
                     else m->setMute(uint(t), !m->mute(uint(t))))},
    {none, 26, 102, CMD(m->setRf(uint(t), m->rf(uint(t)) + 2))},
    {none, 27, 103, CMD(m->setRf(uint(t), m->rf(uint(t)) - 2))},
    {10, none, none, CMD(m->setMainVolume(m->mainVolume() + 2))},
    {11, none, none, CMD(m->setMainVolume(m->mainVolume() - 2))},
    {none, 28, 104, &addVolume<0, 2>},
    {none, 29, 105, &addVolume<0, -2>},
    {none, 30, 106, &addVolume<1, 2>},
    {none, 31, 107, &addVolume<1, -2>},
    {12, none, none, CMD(m->setMon(!m->mon()))},
    {13, none, none, CMD(m->setMonVolume(m->monVolume() + 0.05))},
    {14, none, none, CMD(m->setMonVolume(m->monVolume() - 0.05))},
    {16, none, none, CMD(const int next = m->preamp() + 1;
                         m->setPreamp(next >= int(m->preampCount()) ? 0 : uint(next)))},
    {15, none, none, CMD(m->setPA(!m->pa()))},
    {none, 32, 108, &toggle<&M::mox, &M::setMox>},
    {none, 33, 109, &toggle<&M::tone, &M::setTone>},
    {21, 97, 173, &add<&M::drive, &M::setDrive, 10>},
    {22, 98, 174, &add<&M::drive, &M::setDrive, -10>},
    {23, 99, 175, &add<&M::toneDrive, &M::setToneDrive, 10>},
    {24, 100, 176, &add<&M::toneDrive, &M::setToneDrive, -10>},
    {none, 34, 110, &call<&M::switchVoicePlay>},
    {none, 35, 111, &call<&M::switchVoicePlayTx>},
    {none, 36, 112, &call<&M::switchVoiceRec>},
    {none, 37, 113, &call<&M::setShowEq>},
    {none, 38, 114, &toggle<&M::rxEq, &M::setRxEq>},
    {none, 39, 115, &toggle<&M::txEq, &M::setTxEq>},
    {none, 40, 116, &call<&M::setShowMixer>},
    {none, 41, 117, &toggle<&M::sql, &M::setSql>},
    {none, 42, 118, &toggle<&M::vox, &M::setVox>},
    {18, none, none, CMD(m->setComp(!m->comp()))},
    {19, none, none, CMD(m->switchCtcss(0))},
    {20, none, none, CMD(m->switchRptr(0))},
    {none, 43, 119, &call<&M::switchBurstTone>},
    {none, 44, 120, &call<&M::switchEiBi>},
    {17, none, none, CMD(m->setMicSw())},
    {none, 45, 121, &toggle<&M::subRx, &M::setSubRx>},
    {none, 46, 122, &call<&M::setVfoaToVfob>},
    {none, 47, 123, &call<&M::setVfobToVfoa>},
    {none, 48, 124, &call<&M::setVfoaSwapVfob>},
    {none, 49, 125, &toggle<&M::split, &M::setSplit>},
    {none, 50, 126, &toggle<&M::rit, &M::setRit>},
    {none, 51, 127, CMD(m->setRitOffset(uint(t), 0))},
    {none, 52, 128, &toggle<&M::xit, &M::setXit>},
    {none, 53, 129, CMD(m->setXitOffset(uint(t), 0))},
    {none, 54, 130, &toggle<&M::bin, &M::setBin>},
    {none, 55, 131, &toggle<&M::nr, &M::setNr>},
    {none, 56, 132, &toggle<&M::nb1, &M::setNb1>},
    {none, 57, 133, &toggle<&M::nb2, &M::setNb2>},
    {none, 58, 134, &toggle<&M::anf, &M::setAnf>},
    {none, 177, 179, &call<&M::freqUp>},
    {none, 178, 180, &call<&M::freqDown>},
    {none, 181, 183, &call<&M::vfoaUp>},
    {none, 182, 184, &call<&M::vfoaDown>},
    {none, 185, 187, &call<&M::vfobUp>},
    {none, 186, 188, &call<&M::vfobDown>},
    {none, 189, 191, &call<&M::freqUpx100>},
    {none, 190, 192, &call<&M::freqDownx100>},
    {none, 193, 195, &call<&M::vfoaUpx100>},
    {none, 194, 196, &call<&M::vfoaDownx100>},
    {none, 197, 199, &call<&M::vfobUpx100>},
    {none, 198, 200, &call<&M::vfobDownx100>},
    {none, 59, 135, &call<&M::setBandUp>},
    {none, 60, 136, &call<&M::setBandDown>},
    {none, 61, 137, &band, "160M"},
    {none, 62, 138, &band, "80M"},
    {none, 63, 139, &band, "60M"},
    {none, 64, 140, &band, "40M"},
    {none, 65, 141, &band, "30M"},
    {none, 66, 142, &band, "20M"},
    {none, 67, 143, &band, "17M"},
    {none, 68, 144, &band, "15M"},
    {none, 69, 145, &band, "12M"},
    {none, 70, 146, &band, "11M"},
    {none, 71, 147, &band, "10M"},
    {none, 72, 148, &band, "6M"},
    {none, 73, 149, &band, "2M"},
    {none, 74, 150, &band, "0.7M"},
    {none, 75, 151, &call<&M::setModeUp>},
    {none, 76, 152, &call<&M::setModeDown>},
    {none, 77, 153, &mode, "AM"},
    {none, 78, 154, &mode, "SAM"},
    {none, 79, 155, &mode, "DSB"},
    {none, 80, 156, &mode, "LSB"},
    {none, 81, 157, &mode, "USB"},
    {none, 82, 158, &mode, "CW"},
    {none, 83, 159, &mode, "NFM"},
    {none, 84, 160, &mode, "WFM"},
    {none, 85, 161, &mode, "DIGL"},
    {none, 86, 162, &mode, "DIGU"},
    {none, 87, 163, &mode, "DRM"},
    {none, 88, 164, &call<&M::filterUpChanged>},
    {none, 89, 165, &call<&M::filterDownChanged>},
    {none, 90, 166, CMD(int n = m->agc(uint(t)) + 1;
                        if (n >= int(m->agcCount())) n = 1;
                        m->setAgc(uint(t), uint(n)))},
    {none, 91, 167, CMD(int n = m->agc(uint(t)) - 1;
                        if (n <= 0) n = int(m->agcCount()) - 1;
                        m->setAgc(uint(t), uint(n)))},
    {none, 92, 168, CMD(int n = int(m->vfoStepId(uint(t))) + 1;
                        if (n >= vfoStepCount) n = 0;
                        m->setVfoStepId(uint(t), uint(n)))},
    {none, 93, 169, CMD(int n = int(m->vfoStepId(uint(t))) - 1;
                        if (n <= 0) n = vfoStepCount - 1;
                        m->setVfoStepId(uint(t), uint(n)))},
    {none, 94, 170, &toggle<&M::lock, &M::setLock>},
    {none, 95, 171, &call<&M::setSaveToMem>},
    {none, 96, 172, CMD(m->setRecIQtoGUI(uint(t), false))},
    {none, 201, 203, &call<&M::zoomAddChanged>},
    {none, 202, 204, &call<&M::zoomSubChanged>},
};

#undef CMD

// Where each command id sits: its row and transceiver (-1 for a common cell).
struct Cell
{
    // -1 stays only for an id that no row names. execute uses row as an index without testing it,
    // so every id below commandCount has to appear in commands.
    int row = -1;
    int t = -1;
};

const std::array<Cell, KeySequence::commandCount>& cells()
{
    // Turns the row table round into a lookup by id, once, on the first call. The mute row 9 holds
    // ids 9, 25 and 101, which become {9, -1}, {9, 0} and {9, 1}. An id used twice would keep only
    // its last place.
    static const std::array<Cell, KeySequence::commandCount> table = [] {
        std::array<Cell, KeySequence::commandCount> c{};
        for (int row = 0; row < KeySequence::rowCount; ++row) {
            const Command& command = commands[row];
            if (command.common != none)
                c[command.common] = {row, -1};
            if (command.rx1 != none)
                c[command.rx1] = {row, 0};
            if (command.rx2 != none)
                c[command.rx2] = {row, 1};
        }
        return c;
    }();
    return table;
}

// Tests the text, not the key code, so combinations count too: Ctrl+Del clears the cell and cannot
// be assigned. Portable text keeps the key names the same whatever the interface language.
bool clearsCell(const QKeySequence& seq)
{
    const QString text = seq.toString(QKeySequence::PortableText).toLower();
    return text.contains(QLatin1String("del")) || text.contains(QLatin1String("backspace"));
}

bool parsed(const QKeySequence& seq)
{
    if (seq.isEmpty())
        return false;
    // The modifiers are masked off first, so an unreadable key is noticed even with Ctrl in front.
    // One unreadable step rejects the whole sequence.
    for (int i = 0; i < seq.count(); ++i)
        if ((seq[i] & ~Qt::KeyboardModifierMask) == Qt::Key_unknown)
            return false;
    return true;
}

// Stored text: portable, or native text (as an older or hand-made file may hold).
QKeySequence fromStoredText(const QString& text)
{
    if (text.isEmpty())
        return QKeySequence();
    const QKeySequence portable = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (parsed(portable))
        return portable;
    const QKeySequence native = QKeySequence::fromString(text, QKeySequence::NativeText);
    // If neither reading works, the portable result is returned as it is.
    return parsed(native) ? native : portable;
}

// Cleared by Qt when the parent window deletes the widget; instance() then builds a new one.
QPointer<KeySequence> g_instance;

void deleteInstance() { delete g_instance.data(); }

} // namespace

// The window may have deleted the shortcut already; the pointer is then null.
Shortcuts::~Shortcuts() { delete shortcut.data(); }

// The parent counts only in the call that creates the widget; later calls ignore it.
KeySequence* KeySequence::instance(QWidget* parent)
{
    if (!g_instance) {
        g_instance = new KeySequence(parent);
        connect(StyleSheetControl::instance(), &StyleSheetControl::switched4kMode, g_instance.data(),
                &KeySequence::on4k);
        // Widgets must go before the application object; an owner may delete it earlier.
        static bool routineAdded = false;
        // deleteInstance looks at g_instance when it runs, so one registration also covers a
        // widget created later.
        if (!routineAdded) {
            qAddPostRoutine(deleteInstance);
            routineAdded = true;
        }
    }
    return g_instance;
}

KeySequence::KeySequence(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
    setupTable();
}

// The entries have no parent, so they are deleted here, and each takes its shortcut along. The
// edits belong to the table.
KeySequence::~KeySequence() { qDeleteAll(m_shortcutEntries); }

// Entries and edits are lists indexed by command id, so both must be complete before the rows look
// them up. The editing signals are connected after the edits are placed.
void KeySequence::setupTable()
{
    QTableWidget* table = ui.twKeySequence;
    table->setColumnCount(4);
    table->setRowCount(rowCount);
    const char* headers[] = {"Function", "Common shortcut", "RX1 shortcut", "RX2 shortcut"};
    for (int column = 0; column < 4; ++column)
        table->setHorizontalHeaderItem(column, new QTableWidgetItem(QLatin1String(headers[column])));
    for (int row = 0; row < rowCount; ++row) {
        table->setVerticalHeaderItem(row, new QTableWidgetItem);
        // Names are fetched by row number, so shortcutActionNames and commands must keep the same
        // order.
        auto* name = new QTableWidgetItem(shortcutActionNames.value(row));
        name->setFlags(Qt::NoItemFlags);
        table->setItem(row, 0, name);
        for (int column = 1; column < 4; ++column) {
            auto* empty = new QTableWidgetItem;
            empty->setFlags(Qt::NoItemFlags);
            table->setItem(row, column, empty);
        }
    }

    m_shortcutEntries.reserve(commandCount);
    for (int id = 0; id < commandCount; ++id)
        m_shortcutEntries.append(new Shortcuts);
    m_mapper = new QSignalMapper(table);
    connect(m_mapper, &QSignalMapper::mappedInt, this, &KeySequence::execute);
    m_sequenceEdits.reserve(commandCount);
    for (int id = 0; id < commandCount; ++id) {
        auto* edit = new QKeySequenceEdit;
        edit->setToolTip(QStringLiteral("Press Delete or Backspce to clear the field"));
        m_sequenceEdits.append(edit);
    }
    for (int id = 0; id < commandCount; ++id) {
        // The mapper knows the lasting Shortcuts entries, not the QShortcut objects, so the
        // mapping survives when setParentWidget replaces the shortcuts.
        connect(m_shortcutEntries[id], &Shortcuts::execute, m_mapper,
                qOverload<>(&QSignalMapper::map));
        m_mapper->setMapping(m_shortcutEntries[id], id);
    }
    table->setColumnWidth(0, 200);
    for (int row = 0; row < rowCount; ++row) {
        const Command& command = commands[row];
        const int ids[] = {command.common, command.rx1, command.rx2};
        for (int column = 1; column < 4; ++column)
            if (ids[column - 1] != none)
                table->setCellWidget(row, column, m_sequenceEdits[ids[column - 1]]);
    }
    for (int id = 0; id < commandCount; ++id) {
        QKeySequenceEdit* edit = m_sequenceEdits[id];
        connect(edit, &QKeySequenceEdit::keySequenceChanged, this,
                &KeySequence::keySequenceChanged);
        // Two cells with one key make both shortcuts ambiguous: the operator is told.
        connect(edit, &QKeySequenceEdit::editingFinished, this,
                [this, id] { accept(id, m_sequenceEdits[id]->keySequence()); });
    }
    on4k(false);
}

void KeySequence::setManager(DeviceManagerAbstract* manager) { m_manager = manager; }

QKeySequenceEdit* KeySequence::sequenceEdit(int id) const
{
    return id >= 0 && id < m_sequenceEdits.size() ? m_sequenceEdits[id] : nullptr;
}

Shortcuts* KeySequence::shortcutEntry(int id) const
{
    return id >= 0 && id < m_shortcutEntries.size() ? m_shortcutEntries[id] : nullptr;
}

// A QShortcut works for the window it is created in, so a new window means new shortcuts for all
// ids. Null removes them and leaves the cells untouched.
void KeySequence::setParentWidget(QWidget* window)
{
    // A guarded pointer: a window that is gone never equals the new one.
    if (m_parentWidget && window == m_parentWidget)
        return;
    m_parentWidget = window;
    for (int id = 0; id < commandCount; ++id) {
        Shortcuts* entry = m_shortcutEntries[id];
        // A shortcut already gone with its window is simply made anew.
        if (QShortcut* old = entry->shortcut.data()) {
            old->disconnect();
            old->setParent(nullptr);
            delete old;
        }
        if (!window)
            continue;
        auto* shortcut = new QShortcut(window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, entry, &Shortcuts::execute);
        // The key comes from the cell, so keys loaded or edited before there was a window take
        // effect now.
        shortcut->setKey(m_sequenceEdits[id]->keySequence());
        entry->shortcut = shortcut;
    }
}

int KeySequence::editId(QObject* edit) const
{
    // A sender that is not one of the edits gives -1, which callers must check.
    return m_sequenceEdits.indexOf(qobject_cast<QKeySequenceEdit*>(edit));
}

void KeySequence::setShortcutKey(int id, const QKeySequence& seq)
{
    // Without a window there is no shortcut; the key then waits in the cell.
    if (QShortcut* shortcut = m_shortcutEntries[id]->shortcut.data())
        shortcut->setKey(seq);
}

void KeySequence::keySequenceChanged(const QKeySequence& seq)
{
    const int id = editId(sender());
    if (id < 0)
        return;
    if (clearsCell(seq)) {
        // clear() can signal this slot again with an empty sequence; that takes the other branch,
        // so it goes no deeper.
        m_sequenceEdits[id]->clear();
        setShortcutKey(id, QKeySequence());
    } else {
        setShortcutKey(id, seq);
    }
}

void KeySequence::keySequenceAccepted(const QKeySequence& seq) { accept(editId(sender()), seq); }

void KeySequence::accept(int id, const QKeySequence& seq)
{
    // Empty cells are not compared, as unassigned commands would all match each other.
    if (!seq.isEmpty()) {
        for (int other = 0; other < commandCount; ++other) {
            if (other != id && m_sequenceEdits[other]->keySequence() == seq) {
                vtr::prompts().information(
                    this, QStringLiteral("Vantrel2"),
                    QCoreApplication::translate("KeySequence",
                                                "The key combination already exists."),
                    QMessageBox::Ok);
                // The prompt only informs: the cell keeps its text, and keySequenceChanged deals
                // with the key on its own.
                return;
            }
        }
    }
    if (id >= 0)
        setShortcutKey(id, seq);
}

void KeySequence::execute(int index)
{
    // Shortcuts stay registered while the box is unchecked; the press is dropped here.
    if (!ui.chbEnable->isChecked() || index < 0 || index >= commandCount)
        return;
    const Cell cell = cells()[index];
    const Command& command = commands[cell.row];
    // Rows 0 to 4 are the window signals; everything else needs the manager.
    if (cell.row >= 5 && !m_manager)
        return;
    // The manager may be null for rows 0 to 4, so their bodies must use only the table.
    command.run(*this, m_manager.data(), cell.t, command.arg);
}

void KeySequence::on4k(bool state)
{
    QTableWidget* table = ui.twKeySequence;
    for (int column = 1; column < 4; ++column)
        table->setColumnWidth(column, state ? 165 : 114);
    for (int row = 0; row < rowCount; ++row)
        table->setRowHeight(row, state ? 40 : 30);
}

void KeySequence::writeSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("KeySequence"));
    settings->setValue(QStringLiteral("Enable"), ui.chbEnable->isChecked());
    // Every id is written, an empty cell as empty text, so a cleared shortcut stays cleared after
    // loading.
    for (int id = 0; id < commandCount; ++id)
        settings->setValue(QStringLiteral("ID_%1").arg(id),
                           m_sequenceEdits[id]->keySequence().toString(QKeySequence::PortableText));
    settings->endGroup();
}

void KeySequence::readSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("KeySequence"));
    ui.chbEnable->setChecked(settings->value(QStringLiteral("Enable"), true).toBool());
    for (int id = 0; id < commandCount; ++id) {
        // A missing id gives an empty text and so empties its cell.
        const QString text = settings->value(QStringLiteral("ID_%1").arg(id), QString()).toString();
        m_sequenceEdits[id]->setKeySequence(fromStoredText(text));
    }
    settings->endGroup();
    // Sets every shortcut from its cell, including those whose cell did not change and so sent no
    // signal.
    for (int id = 0; id < commandCount; ++id)
        setShortcutKey(id, m_sequenceEdits[id]->keySequence());
}
