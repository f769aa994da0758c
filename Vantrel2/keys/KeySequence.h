#pragma once

#include "Ui_KeySequence.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QShortcut>
#include <QVector>
#include <QWidget>

class DeviceManagerAbstract;
class QKeySequenceEdit;
class QSettings;
class QSignalMapper;

// One cell's shortcut. The QShortcut lives on the window that holds the shortcuts and goes with
// it; the entry deletes it only while it is still there.
class Shortcuts : public QObject
{
    Q_OBJECT
public:
    ~Shortcuts() override;

    QPointer<QShortcut> shortcut;

signals:
    void execute();
};

// The keyboard shortcut table: 110 functions with up to three cells each (common, RX1, RX2),
// 205 command ids in all. A pressed shortcut runs its command on the device manager or emits one
// of the five window signals; "Enable" gates them all. The shortcuts follow the active window
// (setParentWidget). GUI thread.
class KeySequence : public QWidget
{
    Q_OBJECT
public:
    static constexpr int commandCount = 205;
    static constexpr int rowCount = 110;

    // The program's table, created on first use; deleted with the application object unless its
    // owner deleted it first.
    // The one table of shortcuts; made, in `parent` when given, on the first call.
    static KeySequence* instance(QWidget* parent = nullptr);

    explicit KeySequence(QWidget* parent = nullptr);
    ~KeySequence() override;

    Ui_KeySequence ui;

    // The manager the commands act on (not owned); none makes only ids 0 to 4 work.
    void setManager(DeviceManagerAbstract* manager);
    // Moves every shortcut to 'window' (the window that became active).
    void setParentWidget(QWidget* window);
    QWidget* shortcutWindow() const { return m_parentWidget; }

    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);

    // The edit and the entry of a command id, null outside 0 to 204.
    QKeySequenceEdit* sequenceEdit(int id) const;
    Shortcuts* shortcutEntry(int id) const;

signals:
    void start();
    void options();
    void showRx2();
    void showBandScope();
    void showMemoryPanel();

private slots:
    void keySequenceChanged(const QKeySequence& seq);
    // The duplicate check of a finished edit: no edit is connected to it (keySequenceChanged
    // applies each change at once); kept as a slot for callers through the meta-object.
    void keySequenceAccepted(const QKeySequence& seq);
    void execute(int index);
    void on4k(bool state);

private:
    void setupTable();
    // The duplicate check of an edited cell ('id' -1 for none).
    void accept(int id, const QKeySequence& seq);
    int editId(QObject* edit) const;
    void setShortcutKey(int id, const QKeySequence& seq);

    QVector<QKeySequenceEdit*> m_sequenceEdits;
    QVector<Shortcuts*> m_shortcutEntries;
    QSignalMapper* m_mapper = nullptr;
    QPointer<DeviceManagerAbstract> m_manager;
    QPointer<QWidget> m_parentWidget;
};
