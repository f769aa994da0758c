/*
 * Builds a menu of profile names and reports what is picked in it as signals carrying the name.
 * Each profile has three actions, one in the main menu and one in each submenu, and a slot learns
 * the name from the text of the action that triggered it. A choice changes no entry by itself:
 * entries come and go only through setList(), append() and removeProfile(). init() has to run
 * before entries are added, because they are placed relative to the separator it creates.
 */
#include "TxGuiProfileControl.h"

#include "CheckedConnect.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>

// The initialisers run in the order in which the members are declared, and the later ones use
// m_menu and m_nameRow as parents, so that order must be kept. Only m_group gets this object as
// its parent.
TxGuiProfileControl::TxGuiProfileControl(QObject* parent)
    : QObject(parent),
      m_menu(new QMenu),
      m_updateMenu(new QMenu(tr("Update"), m_menu)),
      m_removeMenu(new QMenu(tr("Remove"), m_menu)),
      m_widgetAction(new QWidgetAction(m_menu)),
      m_nameRow(new QWidget),
      m_rowLayout(new QHBoxLayout(m_nameRow)),
      m_nameEdit(new QLineEdit(m_nameRow)),
      m_addButton(new QPushButton(tr("Add"), m_nameRow)),
      m_group(new QActionGroup(this))
{
    m_menu->setObjectName(QStringLiteral("MenuProfile"));
    m_rowLayout->setContentsMargins(4, 4, 4, 4);
    m_rowLayout->setSpacing(4);
    m_nameEdit->setObjectName(QStringLiteral("LineEditProfile"));
    m_nameEdit->setPlaceholderText(tr("Profile name"));
    m_nameEdit->setFixedWidth(120);
    m_addButton->setObjectName(QStringLiteral("ButtonProfileAdd"));
    m_addButton->setFixedSize(40, 20);
    m_rowLayout->addWidget(m_nameEdit);
    m_rowLayout->addWidget(m_addButton);
    // The widget action owns the row from here on.
    m_widgetAction->setDefaultWidget(m_nameRow);
    // Checking one entry unchecks the one that was checked before, so no code here clears old
    // check marks.
    m_group->setExclusive(true);
}

TxGuiProfileControl::~TxGuiProfileControl()
{
    // The menu owns the submenus and the name row; the entry actions and the group are children
    // of this object.
    delete m_menu;
}

void TxGuiProfileControl::init()
{
    m_menu->addAction(m_widgetAction);
    // The first entry is inserted above this separator, and each later one above its predecessor,
    // which keeps all of them between the name row and the separator.
    m_anchor = m_menu->addSeparator();
    m_menu->addSeparator();
    m_menu->addMenu(m_updateMenu);
    m_menu->addMenu(m_removeMenu);
    CHECKED_CONNECT(m_addButton, SIGNAL(clicked()), this, SLOT(onAdd()));
    m_nameEdit->installEventFilter(this);
}

// Entries already there stay. As each entry goes above the one before, the names A, B, C appear as
// C, B, A.
void TxGuiProfileControl::setList(const QStringList& names)
{
    for (const QString& name : names)
        addEntry(name, false);
}

void TxGuiProfileControl::append(const QString& name)
{
    addEntry(name, true);
}

void TxGuiProfileControl::addEntry(const QString& name, bool checked)
{
    Entry entry;
    entry.name = name;
    entry.select = new QAction(name, this);
    entry.update = new QAction(name, this);
    entry.remove = new QAction(name, this);
    for (QAction* action : {entry.select, entry.update, entry.remove})
        action->setObjectName(QStringLiteral("actProfile"));
    entry.select->setCheckable(true);
    m_group->addAction(entry.select);

    // Directly above the newest entry that is still there: the newest stays on top.
    const Entry* newest = m_entries.isEmpty() ? nullptr : &m_entries.constLast();
    // The three menus are kept in the same order. A null position makes insertAction() append,
    // which is right for a submenu that is still empty; the main menu needs m_anchor instead, as
    // other items follow the entries.
    m_menu->insertAction(newest ? newest->select : m_anchor, entry.select);
    m_updateMenu->insertAction(newest ? newest->update : nullptr, entry.update);
    m_removeMenu->insertAction(newest ? newest->remove : nullptr, entry.remove);

    CHECKED_CONNECT(entry.select, SIGNAL(triggered()), this, SLOT(onSelect()));
    CHECKED_CONNECT(entry.update, SIGNAL(triggered()), this, SLOT(onUpdate()));
    CHECKED_CONNECT(entry.remove, SIGNAL(triggered()), this, SLOT(onRemove()));
    // setChecked() emits toggled() but not triggered(), so onSelect() does not run and no
    // profileChanged goes out.
    if (checked)
        entry.select->setChecked(true);
    // Comes last because 'newest' points into m_entries, and appending may move the elements.
    m_entries.append(entry);
}

void TxGuiProfileControl::removeProfile(const QString& name)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        if (entry.name != name)
            continue;
        m_menu->removeAction(entry.select);
        m_updateMenu->removeAction(entry.update);
        m_removeMenu->removeAction(entry.remove);
        m_group->removeAction(entry.select);
        // Deleted once control returns to the event loop: the caller may be running inside one
        // of these actions' triggered().
        entry.select->deleteLater();
        entry.update->deleteLater();
        entry.remove->deleteLater();
        // 'entry' refers to this element and is invalid from here on, so its actions are dealt
        // with first.
        m_entries.removeAt(i);
        return;
    }
}

// Only moves the check mark: profileChanged is not emitted, so the window can call this while it
// handles a profile change without starting another one.
void TxGuiProfileControl::setCheckedProfile(const QString& name)
{
    for (const Entry& entry : qAsConst(m_entries))
        if (entry.name == name)
            entry.select->setChecked(true);
}

// sender() is the action that was triggered; it is null when the slot is called directly, and then
// nothing is emitted. The entry itself stays until removeProfile() is called.
void TxGuiProfileControl::onRemove()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        emit profileRemoved(action->text());
}

void TxGuiProfileControl::onUpdate()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        emit profileUpdated(action->text());
}

void TxGuiProfileControl::onSelect()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        emit profileChanged(action->text());
}

// Only announces the name; an entry appears when append() is called. An empty name is ignored.
void TxGuiProfileControl::onAdd()
{
    const QString name = m_nameEdit->text();
    if (name.isEmpty())
        return;
    emit profileAdded(name);
    m_nameEdit->clear();
}

// Makes Return and the keypad's Enter in the name edit act like the Add button: click() leads to
// onAdd(). Returning true consumes the key, so neither the edit nor the menu handles it as well.
// With an empty edit the key takes its normal path.
bool TxGuiProfileControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_nameEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_nameEdit->text().isEmpty()) {
            m_addButton->setFocus();
            m_addButton->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
