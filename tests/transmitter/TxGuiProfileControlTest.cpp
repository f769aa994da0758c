// The processing-profile menu: layout, entries, signals and the name edit's Return key.
#include "TxGuiProfileControl.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh control under its own window and looks up the menu parts the tests work
// on. The window member owns the control through Qt parenting and is destroyed with the fixture,
// so the raw pointers below are never deleted here.
class ProfileMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        control = new TxGuiProfileControl(&window);
        // init() has to come before the lookups, which expect the finished menu.
        control->init();
        menu = control->menu();
        edit = menu->findChild<QLineEdit*>(QStringLiteral("LineEditProfile"));
        add = menu->findChild<QPushButton*>(QStringLiteral("ButtonProfileAdd"));
        // A fatal failure in SetUp() keeps the test body from running, so the tests use these
        // pointers without checking them again.
        ASSERT_TRUE(menu && edit && add);
        // Positions 3 and 4 hold only while there are no profile entries: name row 0, separators 1
        // and 2, then Update and Remove. Entries go in at position 1 and push the submenus down,
        // so both pointers are taken now and kept.
        updateMenu = menu->actions().at(3)->menu();
        removeMenu = menu->actions().at(4)->menu();
        ASSERT_TRUE(updateMenu && removeMenu);
    }
    // No event loop runs here, so objects left to deleteLater() go only when their events are sent
    // by hand.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The profile entries of the main menu, top to bottom (between the name row and the separator).
    QStringList menuNames() const
    {
        QStringList names;
        const QList<QAction*> actions = menu->actions();
        // Index 0 is the name row. With no entries, index 1 is already a separator and the list
        // stays empty; with A and B added, the loop reads B at 1 and A at 2 and stops at 3.
        for (int i = 1; i < actions.size() && !actions[i]->isSeparator(); ++i)
            names << actions[i]->text();
        return names;
    }
    static QStringList names(const QMenu* m)
    {
        QStringList out;
        for (QAction* a : m->actions())
            out << a->text();
        return out;
    }
    QStringList checked() const
    {
        // Collects every checked action instead of the first one, so two entries checked at once
        // would show up as a failure.
        QStringList out;
        for (QAction* a : menu->actions())
            if (a->isChecked())
                out << a->text();
        return out;
    }
    QAction* entry(const QMenu* m, const QString& name) const
    {
        // Skips the actions that open submenus, so a profile called "Update" would not be mistaken
        // for the submenu of that name. The result is nullptr when no entry matches, so callers
        // must ask for a name the menu holds.
        for (QAction* a : m->actions())
            if (a->text() == name && !a->isSeparator() && !a->menu())
                return a;
        return nullptr;
    }
    // Sends a key press to the name edit; true when the edit itself received it.
    bool keyReachesEdit(int key, const QString& text = QString())
    {
        // Return leaves the text as it is, so the edit's own returnPressed signal is the evidence
        // for that key. An event filter that consumes the key runs before the edit and keeps the
        // signal from being sent.
        QSignalSpy returned(edit, &QLineEdit::returnPressed);
        const QString before = edit->text();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return !returned.isEmpty();
        // Other keys are judged by the changed text, so a printable key has to be passed together
        // with the character it types.
        return edit->text() != before;
    }

    QWidget window;
    TxGuiProfileControl* control = nullptr;
    QMenu* menu = nullptr;
    QMenu* updateMenu = nullptr;
    QMenu* removeMenu = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* add = nullptr;
};

TEST_F(ProfileMenu, BuiltAsTheNameRowTwoSeparatorsAndTwoSubmenus)
{
    EXPECT_EQ(control->parent(), &window);
    EXPECT_EQ(menu->objectName(), QStringLiteral("MenuProfile"));
    const QList<QAction*> actions = menu->actions();
    // Fatal, because the checks below index up to position 4.
    ASSERT_EQ(actions.size(), 5);
    auto* row = qobject_cast<QWidgetAction*>(actions[0]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(edit->parentWidget(), row->defaultWidget());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Update"));
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Remove"));

    auto* layout = qobject_cast<QHBoxLayout*>(edit->parentWidget()->layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(layout->spacing(), 4);
    EXPECT_EQ(layout->itemAt(0)->widget(), edit);
    EXPECT_EQ(layout->itemAt(1)->widget(), add);
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Profile name"));
    // Equal minimum and maximum make the width fixed, whatever the layout would like to give.
    EXPECT_EQ(edit->minimumWidth(), 120);
    EXPECT_EQ(edit->maximumWidth(), 120);
    EXPECT_EQ(add->text(), QStringLiteral("Add"));
    EXPECT_EQ(add->minimumSize(), QSize(40, 20));
    EXPECT_EQ(add->maximumSize(), QSize(40, 20));
}

TEST_F(ProfileMenu, NewestEntryOnTopOfTheMenuAndBothSubmenus)
{
    // The list is given oldest first and shown reversed: each later name lands above the earlier
    // ones.
    control->setList({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")});
    const QStringList newestFirst{"Third", "Second", "First"};
    EXPECT_EQ(menuNames(), newestFirst);
    EXPECT_EQ(names(updateMenu), newestFirst);
    EXPECT_EQ(names(removeMenu), newestFirst);
    EXPECT_TRUE(checked().isEmpty()) << "nothing checked after setList";
    // The three entries right after the name row; the separators and submenus that follow are left
    // out.
    for (QAction* a : menu->actions().mid(1, 3)) {
        EXPECT_EQ(a->objectName(), QStringLiteral("actProfile"));
        EXPECT_TRUE(a->isCheckable());
        ASSERT_NE(a->actionGroup(), nullptr);
        EXPECT_TRUE(a->actionGroup()->isExclusive());
    }
    // Submenu entries are commands for one profile, so unlike those of the main menu they carry no
    // check mark.
    for (QAction* a : updateMenu->actions() + removeMenu->actions()) {
        EXPECT_EQ(a->objectName(), QStringLiteral("actProfile"));
        EXPECT_FALSE(a->isCheckable());
    }

    // append() checks the entry it adds, where setList() leaves everything unchecked.
    control->append(QStringLiteral("Fourth"));
    EXPECT_EQ(menuNames(), (QStringList{"Fourth", "Third", "Second", "First"}));
    EXPECT_EQ(checked(), QStringList{"Fourth"});
    control->setCheckedProfile(QStringLiteral("Second"));
    EXPECT_EQ(checked(), QStringList{"Second"}) << "exclusive";
    control->append(QStringLiteral("Fifth"));
    EXPECT_EQ(checked(), QStringList{"Fifth"});
    // An unknown name must not clear the current choice, so Fifth stays checked.
    control->setCheckedProfile(QStringLiteral("Nobody"));
    EXPECT_EQ(checked(), QStringList{"Fifth"});
}

TEST_F(ProfileMenu, AddingAfterTheNewestWasRemovedStaysOnTop)
{
    control->setList({QStringLiteral("A"), QStringLiteral("B")});
    control->append(QStringLiteral("C"));
    control->removeProfile(QStringLiteral("C"));
    // Completes any deferred deletion of C before D is added, so finding the place for D cannot
    // lean on the removed action.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    control->append(QStringLiteral("D"));
    EXPECT_EQ(menuNames(), (QStringList{"D", "B", "A"}));
    EXPECT_EQ(names(updateMenu), (QStringList{"D", "B", "A"}));
    EXPECT_EQ(names(removeMenu), (QStringList{"D", "B", "A"}));

    // Every entry removed, then a new one: it sits above the separator and alone in the submenus.
    for (const char* name : {"A", "B", "D"})
        control->removeProfile(QLatin1String(name));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Back to the name row, two separators and two submenus.
    EXPECT_EQ(menu->actions().size(), 5);
    EXPECT_TRUE(updateMenu->actions().isEmpty());
    control->append(QStringLiteral("E"));
    EXPECT_EQ(menuNames(), QStringList{"E"});
    // E took position 1, so the first separator has moved from 1 to 2.
    EXPECT_TRUE(menu->actions().at(2)->isSeparator());
    EXPECT_EQ(names(removeMenu), QStringList{"E"});
}

TEST_F(ProfileMenu, RemovingAnUnknownNameChangesNothingAndOnlyTheFirstOfTwoGoes)
{
    control->setList({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("X")});
    const QList<QAction*> before = menu->actions();
    control->removeProfile(QStringLiteral("Z"));
    // Compares the action pointers, so replacing an entry by a new one with the same text would
    // fail too.
    EXPECT_EQ(menu->actions(), before);
    control->removeProfile(QStringLiteral("X"));
    // The menu showed X, Y, X from the top. The upper X is left, so the one removed is the first
    // added; taking the upper one would have given Y, X.
    EXPECT_EQ(menuNames(), (QStringList{"X", "Y"}));
    EXPECT_EQ(names(updateMenu), (QStringList{"X", "Y"}));
    EXPECT_EQ(names(removeMenu), (QStringList{"X", "Y"}));
}

TEST_F(ProfileMenu, EachSignalCarriesItsActionsName)
{
    control->setList({QStringLiteral("Voice"), QStringLiteral("Contest")});
    QSignalSpy changed(control, &TxGuiProfileControl::profileChanged);
    QSignalSpy updated(control, &TxGuiProfileControl::profileUpdated);
    QSignalSpy removed(control, &TxGuiProfileControl::profileRemoved);
    QSignalSpy added(control, &TxGuiProfileControl::profileAdded);

    entry(menu, QStringLiteral("Voice"))->trigger();
    entry(updateMenu, QStringLiteral("Contest"))->trigger();
    entry(removeMenu, QStringLiteral("Voice"))->trigger();
    // Exactly one signal of each kind for three triggers shows that the submenu entries do not
    // also report a change of profile.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("Voice"));
    EXPECT_EQ(checked(), QStringList{"Voice"}) << "choosing an entry checks it";
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0).at(0).toString(), QStringLiteral("Contest"));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toString(), QStringLiteral("Voice"));
    EXPECT_TRUE(added.isEmpty());

    // The window removes the entry while its remove action is still being triggered.
    QObject::connect(control, &TxGuiProfileControl::profileRemoved, control, &TxGuiProfileControl::removeProfile);
    entry(removeMenu, QStringLiteral("Contest"))->trigger();
    // Deferred deletions run here, after trigger() has returned, and the lists are then read
    // without the removed entry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menuNames(), QStringList{"Voice"});
    EXPECT_EQ(names(removeMenu), QStringList{"Voice"});
}

TEST_F(ProfileMenu, ReturnAndEnterInTheNameEdit)
{
    QSignalSpy added(control, &TxGuiProfileControl::profileAdded);
    EXPECT_TRUE(keyReachesEdit(Qt::Key_Return)) << "an empty edit lets the key through";
    EXPECT_TRUE(added.isEmpty());

    edit->setText(QStringLiteral("Rag chew"));
    EXPECT_FALSE(keyReachesEdit(Qt::Key_Return)) << "consumed";
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("Rag chew"));
    EXPECT_TRUE(edit->text().isEmpty());

    edit->setText(QStringLiteral("DX"));
    // The keypad's Enter has its own key code, so it needs its own check beside Return.
    EXPECT_FALSE(keyReachesEdit(Qt::Key_Enter));
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(1).at(0).toString(), QStringLiteral("DX"));

    edit->setText(QStringLiteral("ab"));
    // setText() leaves the cursor at the end, so the typed letter turns "ab" into "aba", the name
    // the button sends below.
    EXPECT_TRUE(keyReachesEdit(Qt::Key_A, QStringLiteral("a"))) << "other keys pass on";
    EXPECT_EQ(added.count(), 2);
    // The button must act like Return: send the text once, then clear the edit.
    add->click();
    ASSERT_EQ(added.count(), 3);
    EXPECT_EQ(added.at(2).at(0).toString(), QStringLiteral("aba"));
    EXPECT_TRUE(edit->text().isEmpty());
    add->click();
    EXPECT_EQ(added.count(), 3) << "an empty edit adds nothing";
    EXPECT_TRUE(menuNames().isEmpty()) << "the window, not the menu, adds entries";
}

TEST(ProfileMenuLifetime, TheMenuGoesWithTheControl)
{
    auto* window = new QWidget;
    auto* control = new TxGuiProfileControl(window);
    control->init();
    // One entry is needed so that position 1 below is a profile action and not a separator.
    control->setList({QStringLiteral("One")});
    // A QPointer turns null when its object is destroyed, so it can be asked safely after the
    // delete.
    QPointer<QMenu> menu = control->menu();
    QPointer<QAction> action = menu->actions().at(1);
    // Deletes the control as a child of the window. No deferred events are sent afterwards, so the
    // menu and its entry have to be gone by the time this returns.
    delete window;
    EXPECT_TRUE(menu.isNull());
    EXPECT_TRUE(action.isNull());
}

} // namespace
