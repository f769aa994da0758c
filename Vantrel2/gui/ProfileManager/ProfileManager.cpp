/*
 * Keeps a profile menu and a list of entries in step and passes the storage work to a
 * ProfileAbstract. An entry owns three actions, one each for choosing, updating and removing, and
 * the action's text is the name handed to storage. Requests come from the menu, where the group or
 * sender() tells which profile is meant, or from the onProfile slots, which take a name. Updating
 * and removing ask first and go on only after Yes. The menu has to be built before entries are
 * added, since makeEntry() and placeEntry() use its group and submenus.
 */
#include "ProfileManager.h"

#include "ProfileAbstract.h"
#include "ProfileName.h"
#include "PromptService.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWidgetAction>

#include <algorithm>

namespace {

// Left untranslated because the text doubles as the name passed to storage and compared with other
// names.
const QString defaultName = QStringLiteral("Default");
const QString actionName = QStringLiteral("actProfile");
const QString ownBoxStyle = QStringLiteral(" font-size: 26px; font-family: \"Roboto\";");

// The question, a blank, the name in double quotation marks and a question mark.
QString quoted(const QString& question, const QString& name)
{
    return question + QLatin1String(" \"") + name + QLatin1String("\"?");
}

// The question, a blank, the name and a question mark.
QString plain(const QString& question, const QString& name)
{
    return question + QLatin1Char(' ') + name + QLatin1Char('?');
}

// The action gets no parent, so nothing deletes it automatically; dropEntry() and the destructor
// do that.
QAction* newAction(const QString& name)
{
    auto* action = new QAction(name);
    action->setObjectName(actionName);
    return action;
}

} // namespace

ProfileManager::ProfileManager(ProfileAbstract* profile, QWidget* parent, QObject*)
    : m_profile(profile), m_parent(parent)
{
    // Creates the folder before storage is asked for its list. The menu follows, because
    // addProfile() needs the group and the submenus.
    QDir().mkpath(profilesDirectory());
    createMenu();
    for (const QString& name : m_profile->profileList())
        addProfile(name);
    // addProfile() is overloaded; the empty qOverload picks the version that reads the name field.
    connect(m_addButton, &QPushButton::clicked, this, qOverload<>(&ProfileManager::addProfile));
}

// The actions have no parent and are deleted here, while the menus and the group still exist. A
// destroyed QAction takes itself out of both.
ProfileManager::~ProfileManager()
{
    for (ProfileEntry& entry : m_entries) {
        delete entry.select;
        delete entry.update;
        delete entry.remove;
    }
}

void ProfileManager::createMenu()
{
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("MenuProfile"));
    m_updateMenu = new QMenu(tr("Update"), m_menu.get());
    m_removeMenu = new QMenu(tr("Remove"), m_menu.get());
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);

    auto* fieldWidget = new QWidget;
    auto* layout = new QHBoxLayout(fieldWidget);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    m_lineEdit = new QLineEdit(fieldWidget);
    m_lineEdit->setObjectName(QStringLiteral("LineEditProfile"));
    m_lineEdit->setFixedWidth(120);
    m_lineEdit->setPlaceholderText(tr("Profile name"));
    m_lineEdit->installEventFilter(this);
    m_addButton = new QPushButton(tr("Add"), fieldWidget);
    m_addButton->setObjectName(QStringLiteral("ButtonProfileAdd"));
    m_addButton->setFixedSize(40, 20);
    layout->addWidget(m_lineEdit);
    layout->addWidget(m_addButton);
    m_widgetAction = new QWidgetAction(m_menu.get());
    // The action takes ownership of the field widget, which was created without a parent.
    m_widgetAction->setDefaultWidget(fieldWidget);

    m_menu->addAction(m_widgetAction);
    m_menu->addSeparator();

    // The first entry goes in front of this separator, later ones in front of an existing entry,
    // so the profiles stay between the two separators.
    m_listEnd = m_menu->addSeparator();
    ProfileEntry entry = makeEntry(defaultName, false);
    // "Default" stays listed under Remove but greyed out, and makeEntry() was told not to connect
    // it.
    entry.remove->setEnabled(false);
    placeEntry(entry);

    m_menu->addMenu(m_updateMenu);
    m_menu->addMenu(m_removeMenu);

    // The group reports user activation through triggered(); setChecked() does not emit it, so
    // checking an entry from code loads nothing.
    connect(m_group, &QActionGroup::triggered, this, &ProfileManager::select);
}

// Builds the actions without putting them into a menu; placeEntry() has to follow. The select
// action has no connection of its own, as its clicks are handled through the group.
ProfileManager::ProfileEntry ProfileManager::makeEntry(const QString& name, bool removable)
{
    ProfileEntry entry{name, newAction(name), newAction(name), newAction(name)};
    entry.select->setCheckable(true);
    m_group->addAction(entry.select);
    connect(entry.update, &QAction::triggered, this, &ProfileManager::updateProfile);
    if (removable)
        connect(entry.remove, &QAction::triggered, this, &ProfileManager::removeProfile);
    return entry;
}

// The menus show the newest entry on top while m_entries keeps the order of adding. After
// "Default", "A" and "B" the menu reads B, A, Default and the list Default, A, B.
void ProfileManager::placeEntry(const ProfileEntry& entry)
{
    if (m_entries.empty()) {
        m_menu->insertAction(m_listEnd, entry.select);
        m_updateMenu->addAction(entry.update);
        m_removeMenu->addAction(entry.remove);
    } else {
        const ProfileEntry& last = m_entries.back();
        m_menu->insertAction(last.select, entry.select);
        m_updateMenu->insertAction(last.update, entry.update);
        m_removeMenu->insertAction(last.remove, entry.remove);
    }
    // Appending comes last because it may reallocate the vector, which would leave the reference
    // to the last entry dangling.
    m_entries.push_back(entry);
}

// The iterator and the entry's name are invalid afterwards, so a caller that still needs the name
// copies it first. If the entry was the checked one, checkedProfile() is empty until another is
// checked.
void ProfileManager::dropEntry(std::vector<ProfileEntry>::iterator entry)
{
    m_menu->removeAction(entry->select);
    m_group->removeAction(entry->select);
    m_updateMenu->removeAction(entry->update);
    m_removeMenu->removeAction(entry->remove);
    delete entry->select;
    delete entry->update;
    delete entry->remove;
    m_entries.erase(entry);
}

// The member pointer selects which of the three actions has its text compared. The match is
// case-sensitive, and end() means there is no such entry.
std::vector<ProfileManager::ProfileEntry>::iterator
ProfileManager::findBy(QAction* ProfileEntry::*action, const QString& text)
{
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [&](const ProfileEntry& e) { return (e.*action)->text() == text; });
}

QString ProfileManager::checkedProfile() const
{
    const QAction* checked = m_group->checkedAction();
    return checked ? checked->text() : QString();
}

QStringList ProfileManager::profileNames() const
{
    QStringList names;
    for (const ProfileEntry& entry : m_entries)
        names.append(entry.name);
    return names;
}

// The path for a typed name: a known one leads to an update question, a new one to a new entry and
// a stored profile. It emits no signal itself; onProfileAdd() does that after the call.
void ProfileManager::addProfile()
{
    const QString text = m_lineEdit->text();
    if (text.isEmpty())
        return;

    if (findBy(&ProfileEntry::select, text) != m_entries.end()) {
        const auto answer =
            vtr::prompts().question(nullptr, tr("Update profile"),
                                    quoted(tr("Do you really want update"), text));
        if (answer == QMessageBox::Yes)
            m_profile->updateProfileFile(text);
        return;
    }

    // The name becomes a file name: refuse what could not be stored or listed again as typed.
    if (!isProfileNameAllowed(text)) {
        vtr::prompts().critical(m_parent, QStringLiteral("Vantrel2"),
                                tr("Failed to create a profile! \nThis name is unavailable, please "
                                   "change the profile name and try again."));
        return;
    }

    ProfileEntry entry = makeEntry(text, true);
    {
        // Checking the new entry must not load anything.
        const QSignalBlocker blocker(m_group);
        entry.select->setChecked(true);
    }
    placeEntry(entry);
    // By now the entry is in the list and checked, so a storage implementation that asks for
    // checkedProfile() gets the new name.
    m_profile->addProfileFile(text);
    // Cleared only after a successful add, so a refused name stays in the field for editing.
    m_lineEdit->clear();
}

void ProfileManager::addProfile(const QString& name)
{
    // createMenu() has already placed "Default", so a stored profile of that name, in any case,
    // must not add a second entry.
    if (name.isEmpty() || name.compare(defaultName, Qt::CaseInsensitive) == 0)
        return;
    placeEntry(makeEntry(name, true));
    emit profileChanged();
}

void ProfileManager::updateProfile()
{
    // sender() is the update action that was clicked. Without one, as in a direct call, nothing is
    // stored and just the signal goes out.
    if (auto* action = qobject_cast<QAction*>(sender())) {
        const auto answer = vtr::prompts().question(
            nullptr, tr("Update profile"), plain(tr("Do you really want update"), action->text()));
        if (answer != QMessageBox::Yes)
            return;
        m_profile->updateProfileFile(action->text());
    }
    emit profileChanged();
}

void ProfileManager::removeProfile()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                    [action](const ProfileEntry& e) { return e.remove == action; });
    // The text is copied because dropEntry() deletes the action it belongs to.
    const QString text = action->text();
    const auto answer = vtr::prompts().message(
        nullptr, vtr::PromptService::Kind::Critical, tr("Remove profile"),
        plain(tr("Do you really want remove"), text), QMessageBox::Yes | QMessageBox::No,
        QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    m_profile->removeProfileFile(text);
    if (entry == m_entries.end())
        return;
    // A copy again, as the entry is erased before its name is emitted.
    const QString name = entry->name;
    dropEntry(entry);
    // Both signals follow the removal, so a receiver that reads profileNames() finds the list
    // without the profile.
    emit profileChanged();
    emit profileRemoved(name);
}

void ProfileManager::select(QAction* action)
{
    if (action)
        m_profile->loadProfileFile(action->text());
    emit profileChanged();
}

// Checking the entry does not trigger the group, so the profile is loaded once, by the explicit
// call. The load takes place even if no entry bears the name.
void ProfileManager::onProfileChanged(const QString& name)
{
    setCheckedProfile(name);
    m_profile->loadProfileFile(name);
    emit profileChanged();
}

// Goes through the name field so that the same checks and questions apply as for a typed name. The
// signal is emitted even when the name was refused.
void ProfileManager::onProfileAdd(const QString& name)
{
    m_lineEdit->setText(name);
    addProfile();
    emit profileChanged();
}

QMessageBox::StandardButton ProfileManager::ownQuestion(const QString& text) const
{
    return vtr::prompts().styledQuestion(m_parent, QString(), text,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                         ownBoxStyle);
}

void ProfileManager::onProfileUpdate(const QString& name)
{
    const auto answer = ownQuestion(quoted(tr("Do you really want update"), name));
    if (answer != QMessageBox::Yes)
        return;
    m_profile->updateProfileFile(name);
    emit profileChanged();
}

// The question comes before the lookup: a name without an entry is asked about, but then neither
// storage nor the menu is touched.
void ProfileManager::onProfileRemove(const QString& name)
{
    const auto answer = ownQuestion(quoted(tr("Do you really want remove"), name));
    if (answer != QMessageBox::Yes)
        return;
    const auto entry = findBy(&ProfileEntry::select, name);
    if (entry == m_entries.end())
        return;
    m_profile->removeProfileFile(name);
    dropEntry(entry);
    emit profileChanged();
    emit profileRemoved(name);
}

void ProfileManager::setCheckedProfile(const QString& name)
{
    if (name.isEmpty())
        return;
    const auto actions = m_group->actions();
    const auto found = std::find_if(actions.begin(), actions.end(),
                                    [&](const QAction* a) { return a->text() == name; });
    // An unknown name leaves the current check mark alone; for a known one the exclusive group
    // unchecks the previous entry.
    if (found != actions.end())
        (*found)->setChecked(true);
}

// Touches the menus and the list only; the stored profile stays.
void ProfileManager::removeProfileActions(const QString& name)
{
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const ProfileEntry& e) { return e.name == name; });
    if (entry == m_entries.end())
        return;
    dropEntry(entry);
}

// Return and the keypad's Enter in the name field act like the Add button. The event still goes on
// to the base class, so the field also gets the key.
bool ProfileManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lineEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_lineEdit->text().isEmpty()) {
            addProfile();
            m_addButton->setFocus();
        }
    }
    return QObject::eventFilter(watched, event);
}
