#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ProfileAbstract;
class QAction;
class QActionGroup;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class QWidgetAction;

// The profile menu: a name field with an Add button, one checkable entry per profile (choosing
// one loads it) and the submenus Update and Remove. Storage goes through the owner's
// ProfileAbstract. GUI thread only.
class ProfileManager : public QObject
{
    Q_OBJECT
public:
    // 'parent' is the parent of the manager's own message boxes; 'object' is not used.
    ProfileManager(ProfileAbstract* profile, QWidget* parent, QObject* object = nullptr);
    ~ProfileManager() override;

    QMenu* menu() const { return m_menu.get(); }
    QMenu* updateMenu() const { return m_updateMenu; }
    QMenu* removeMenu() const { return m_removeMenu; }
    QLineEdit* lineEdit() const { return m_lineEdit; }
    QPushButton* addButton() const { return m_addButton; }

    // The checked entry's name; empty when none is checked.
    QString checkedProfile() const;
    // Number of entries, "Default" included.
    int size() const { return int(m_entries.size()); }
    // Entry names in the order they were added ("Default" first).
    QStringList profileNames() const;

    // Adds an unchecked entry for a stored profile (not "Default" in any case) and emits
    // profileChanged(); nothing is stored.
    void addProfile(const QString& name);
    void setCheckedProfile(const QString& name);
    // Drops the entry of 'name' without a question or a signal.
    void removeProfileActions(const QString& name);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void onProfileChanged(const QString& name);
    void onProfileAdd(const QString& name);
    void onProfileUpdate(const QString& name);
    void onProfileRemove(const QString& name);

signals:
    void profileChanged();
    void profileRemoved(const QString& name);
    void profileAdded(const QString& name);

private slots:
    void addProfile();
    void updateProfile();
    void removeProfile();
    void select(QAction* action);

private:
    struct ProfileEntry
    {
        QString name;
        QAction* select = nullptr;
        QAction* update = nullptr;
        QAction* remove = nullptr;
    };

    void createMenu();
    // The manager's own box: parent the owner's window, no title, Yes and No with No preset.
    QMessageBox::StandardButton ownQuestion(const QString& text) const;
    // The entry's three actions; the remove action is connected only when 'removable'.
    ProfileEntry makeEntry(const QString& name, bool removable);
    // Inserts the entry's actions above those of the entry that was last so far (at the end of
    // the list when there is none), and appends it.
    void placeEntry(const ProfileEntry& entry);
    // Takes the entry out of the menus and the group and deletes its actions.
    void dropEntry(std::vector<ProfileEntry>::iterator entry);
    std::vector<ProfileEntry>::iterator findBy(QAction* ProfileEntry::*action, const QString& text);

    ProfileAbstract* m_profile;
    QWidget* m_parent;
    std::unique_ptr<QMenu> m_menu;
    QMenu* m_updateMenu = nullptr;
    QMenu* m_removeMenu = nullptr;
    QActionGroup* m_group = nullptr;
    QWidgetAction* m_widgetAction = nullptr;
    QAction* m_listEnd = nullptr; // the separator below the profile entries
    QLineEdit* m_lineEdit = nullptr;
    QPushButton* m_addButton = nullptr;
    std::vector<ProfileEntry> m_entries;
};
