/*
 * Operates ProfileManager as a user would, through its menus, name field and add button, and also
 * through its programmatic calls. Storage is replaced by TestOwner, which supplies the stored
 * names and logs what it is asked to do, and message boxes are answered by the shared
 * scriptedPrompts() object. A test calls make() to build the manager, queues an answer before the
 * action that opens a box, and then compares the owner's log, the menu entries, the prompts asked
 * and the signal counts.
 */
#include "ProfileAbstract.h"
#include "ProfileManager.h"
#include "ProfileName.h"

#include "ConfigDirectory.h"
#include "ScriptedPrompts.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using vtr::test::scriptedPrompts;
using Kind = vtr::PromptService::Kind;

// Compared character for character with the prompt, including the space before the line break.
const QString refusedText = QStringLiteral("Failed to create a profile! \nThis name is unavailable, "
                                           "please change the profile name and try again.");

// The owner's side: stored names and a log of every call.
class TestOwner : public ProfileAbstract
{
public:
    QStringList stored;
    QStringList calls;

    // The calls below never change the stored list, so entries that appear or vanish in a menu
    // come from the manager's own bookkeeping, not from a second reading. This call is not logged.
    QStringList profileList() override { return stored; }
    void addProfileFile(const QString& name) override { calls << "add " + name; }
    void removeProfileFile(const QString& name) override { calls << "remove " + name; }
    void loadProfileFile(const QString& name) override { calls << "load " + name; }
    void updateProfileFile(const QString& name) override { calls << "update " + name; }
};

// The profile entries share one object name. Filtering by it leaves out the separators, the row
// with the field and button, and the two submenu entries.
QStringList texts(const QMenu* menu)
{
    QStringList result;
    for (const QAction* a : menu->actions()) {
        if (a->objectName() == QLatin1String("actProfile"))
            result << a->text();
    }
    return result;
}

// Matches the text case-sensitively. The result is null when no entry fits, and the tests use it
// directly, so the name must be present in that menu.
QAction* actionOf(const QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->objectName() == QLatin1String("actProfile") && a->text() == text)
            return a;
    }
    return nullptr;
}

class Profiles : public ::testing::Test
{
protected:
    // The manager is not built here, so that a test can prepare names or the profile directory
    // before calling make(). The prompts object is shared between tests and has to start empty.
    void SetUp() override
    {
        scriptedPrompts().clear();
        owner.stored = QStringList{"A", "B", "default"};
    }
    // Drops the manager while the owner and parent widget it was given still exist, and discards
    // leftover answers so that they cannot reach the next test.
    void TearDown() override
    {
        manager.reset();
        scriptedPrompts().clear();
    }
    // The spies attach after construction, so their counts start at zero whatever the constructor
    // does. It reads owner.stored, which must be filled by then.
    void make()
    {
        manager = std::make_unique<ProfileManager>(&owner, &parent);
        changed = std::make_unique<QSignalSpy>(manager.get(), &ProfileManager::profileChanged);
        removed = std::make_unique<QSignalSpy>(manager.get(), &ProfileManager::profileRemoved);
    }
    // Takes the same path as a user's click, so the name goes through the manager's checks.
    // click() has no effect on a disabled button.
    void typeAndAdd(const QString& name)
    {
        manager->lineEdit()->setText(name);
        manager->addButton()->click();
    }
    QStringList menuEntries() const { return texts(manager->menu()); }

    TestOwner owner;
    QWidget parent;
    std::unique_ptr<ProfileManager> manager;
    std::unique_ptr<QSignalSpy> changed;
    std::unique_ptr<QSignalSpy> removed;
};

} // namespace

TEST(ProfileName, RefusesNamesThatCannotBecomeTheirOwnFile)
{
    // Spaces, letters outside ASCII, hyphens, underscores and parentheses are accepted. "Contest"
    // maps to /profiles/Contest.prfl below the configuration directory.
    for (const char* ok : {"Contest", "my profile 2", "Zürich-Ost", "a_b(c)"}) {
        const QString name = QString::fromUtf8(ok);
        EXPECT_TRUE(isProfileNameAllowed(name)) << ok;
        EXPECT_EQ(profileFilePath(name), configDirectory() + "/profiles/" + name + ".prfl");
    }
    // A dot is refused in any position, not just at the start or as "..", and so are both kinds of
    // slash and control characters. For a refused name the path is empty, so callers can tell it
    // from a usable one.
    for (const char* bad : {"", "a/b", "../x", "..", ".hidden", "a.b", "trailing.", "x\\y", "tab\there",
                            "line\nbreak", "del\x7f"}) {
        EXPECT_FALSE(isProfileNameAllowed(QString::fromLatin1(bad))) << bad;
        EXPECT_TRUE(profileFilePath(QString::fromLatin1(bad)).isEmpty()) << bad;
    }
}

TEST_F(Profiles, BuildsTheMenuNewestFirstWithDefaultLast)
{
    // The directory goes before make(), which shows that building the manager creates it.
    QDir(configDirectory() + "/profiles").removeRecursively();
    make();
    EXPECT_TRUE(QDir(configDirectory() + "/profiles").exists());
    // A stored "default" in any case is not listed twice.
    EXPECT_EQ(menuEntries(), (QStringList{"B", "A", "Default"}));
    EXPECT_EQ(texts(manager->updateMenu()), (QStringList{"B", "A", "Default"}));
    EXPECT_EQ(texts(manager->removeMenu()), (QStringList{"B", "A", "Default"}));
    // Default can be updated from its submenu but not removed there. The programmatic removal is
    // not bound by this.
    EXPECT_FALSE(actionOf(manager->removeMenu(), "Default")->isEnabled());
    EXPECT_TRUE(actionOf(manager->removeMenu(), "A")->isEnabled());
    EXPECT_EQ(manager->size(), 3);
    EXPECT_TRUE(manager->checkedProfile().isEmpty());
    EXPECT_EQ(manager->menu()->objectName(), "MenuProfile");
    EXPECT_EQ(manager->lineEdit()->objectName(), "LineEditProfile");
    EXPECT_EQ(manager->addButton()->objectName(), "ButtonProfileAdd");
    // Field and button, separator, entries, separator, Update, Remove.
    const QList<QAction*> actions = manager->menu()->actions();
    ASSERT_EQ(actions.size(), 8);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[5]->isSeparator());
    EXPECT_EQ(actions[6]->menu(), manager->updateMenu());
    EXPECT_EQ(actions[7]->menu(), manager->removeMenu());
    // Building the menus reads the names but loads, adds or updates nothing.
    EXPECT_TRUE(owner.calls.isEmpty());
}

TEST_F(Profiles, AddingANewNameStoresChecksAndClears)
{
    make();
    typeAndAdd("C");
    EXPECT_EQ(owner.calls, QStringList{"add C"});
    // The newcomer goes to the top, above the stored names.
    EXPECT_EQ(menuEntries(), (QStringList{"C", "B", "A", "Default"}));
    EXPECT_EQ(texts(manager->removeMenu()).first(), "C");
    EXPECT_EQ(manager->checkedProfile(), "C");
    EXPECT_TRUE(manager->lineEdit()->text().isEmpty());
    // Adding checks the new entry without announcing a profile change, and a free name raises no
    // question.
    EXPECT_EQ(changed->count(), 0);
    EXPECT_TRUE(scriptedPrompts().asked().empty());
}

TEST_F(Profiles, AddingAnExistingNameAsksToUpdateIt)
{
    make();
    // Answers are queued before the click because the box is answered while the click is handled.
    // The No leaves the owner untouched, so the log below holds the second attempt alone.
    scriptedPrompts().answer(QMessageBox::No);
    typeAndAdd("A");
    scriptedPrompts().answer(QMessageBox::Yes);
    typeAndAdd("Default"); // exactly the Default entry
    ASSERT_EQ(scriptedPrompts().asked().size(), 2u);
    EXPECT_EQ(scriptedPrompts().asked()[0].title, "Update profile");
    EXPECT_EQ(scriptedPrompts().asked()[0].text, "Do you really want update \"A\"?");
    EXPECT_EQ(owner.calls, QStringList{"update Default"});
    // After an update the typed name stays in the field, whereas adding a new name clears it.
    EXPECT_EQ(manager->lineEdit()->text(), "Default");
    EXPECT_EQ(manager->size(), 3);
    // Updating by way of the name field sends no change signal; updating from the submenu does.
    EXPECT_EQ(changed->count(), 0);

    // In another case it is a new name.
    typeAndAdd("DEFAULT");
    EXPECT_EQ(owner.calls.last(), "add DEFAULT");
    EXPECT_EQ(manager->size(), 4);
}

TEST_F(Profiles, RefusedNamesAreNeitherListedNorStored)
{
    make();
    for (const char* bad : {"../evil", "a.b", ".hidden", "x/y", "bell\a"}) {
        // Cleared on each pass so that the count of one and index 0 refer to the current name.
        scriptedPrompts().clear();
        typeAndAdd(QString::fromLatin1(bad));
        ASSERT_EQ(scriptedPrompts().asked().size(), 1u) << bad;
        EXPECT_EQ(scriptedPrompts().asked()[0].kind, Kind::Critical);
        EXPECT_EQ(scriptedPrompts().asked()[0].title, "Vantrel2");
        EXPECT_EQ(scriptedPrompts().asked()[0].text, refusedText);
        EXPECT_EQ(manager->lineEdit()->text(), QString::fromLatin1(bad)) << "kept for correction";
    }
    // The programmatic add goes through the same check.
    scriptedPrompts().clear();
    manager->onProfileAdd("sub/dir");
    EXPECT_EQ(scriptedPrompts().asked().size(), 1u);
    EXPECT_TRUE(owner.calls.isEmpty());
    EXPECT_EQ(menuEntries(), (QStringList{"B", "A", "Default"}));
}

TEST_F(Profiles, ChoosingAnEntryLoadsIt)
{
    make();
    // Triggering the entry does three things: the owner loads the profile, the change is announced
    // and the entry becomes the checked one.
    actionOf(manager->menu(), "A")->trigger();
    EXPECT_EQ(owner.calls, QStringList{"load A"});
    EXPECT_EQ(changed->count(), 1);
    EXPECT_EQ(manager->checkedProfile(), "A");

    // Checking by name loads nothing; the programmatic change loads and announces.
    manager->setCheckedProfile("B");
    EXPECT_EQ(manager->checkedProfile(), "B");
    EXPECT_EQ(owner.calls.size(), 1);
    manager->onProfileChanged("Default");
    EXPECT_EQ(manager->checkedProfile(), "Default");
    EXPECT_EQ(owner.calls.last(), "load Default");
    EXPECT_EQ(changed->count(), 2);
}

TEST_F(Profiles, UpdateAndRemoveFromTheSubmenusAskFirst)
{
    make();
    scriptedPrompts().answer(QMessageBox::No);
    actionOf(manager->updateMenu(), "B")->trigger();
    scriptedPrompts().answer(QMessageBox::Yes);
    actionOf(manager->updateMenu(), "B")->trigger();
    EXPECT_EQ(owner.calls, QStringList{"update B"});
    // The refused question announced nothing; this one signal belongs to the accepted update.
    EXPECT_EQ(changed->count(), 1);
    // The submenu wording has no quotes around the name, unlike the question asked after typing an
    // existing name.
    EXPECT_EQ(scriptedPrompts().asked().back().text, "Do you really want update B?");

    scriptedPrompts().answer(QMessageBox::No);
    actionOf(manager->removeMenu(), "A")->trigger();
    EXPECT_EQ(manager->size(), 3);
    scriptedPrompts().answer(QMessageBox::Yes);
    actionOf(manager->removeMenu(), "A")->trigger();
    EXPECT_EQ(scriptedPrompts().asked().back().kind, Kind::Critical);
    EXPECT_EQ(scriptedPrompts().asked().back().title, "Remove profile");
    EXPECT_EQ(scriptedPrompts().asked().back().text, "Do you really want remove A?");
    EXPECT_EQ(owner.calls.last(), "remove A");
    // A confirmed removal has to take the entry out of all three menus, or a leftover action could
    // still name a deleted profile.
    EXPECT_EQ(menuEntries(), (QStringList{"B", "Default"}));
    EXPECT_EQ(texts(manager->updateMenu()), (QStringList{"B", "Default"}));
    EXPECT_EQ(texts(manager->removeMenu()), (QStringList{"B", "Default"}));
    // A removal sends profileChanged as well as profileRemoved: one from the update of B and one
    // from here.
    EXPECT_EQ(changed->count(), 2);
    ASSERT_EQ(removed->count(), 1);
    EXPECT_EQ(removed->at(0).at(0).toString(), "A");
}

TEST_F(Profiles, ProgrammaticUpdateAndRemoveUseTheOwnBox)
{
    make();
    scriptedPrompts().answer(QMessageBox::Yes);
    manager->onProfileUpdate("Elsewhere"); // need not be in the menu
    EXPECT_EQ(owner.calls, QStringList{"update Elsewhere"});
    EXPECT_EQ(scriptedPrompts().asked().back().text, "Do you really want update \"Elsewhere\"?");
    EXPECT_TRUE(scriptedPrompts().asked().back().title.isEmpty());
    EXPECT_EQ(scriptedPrompts().asked().back().styleSheet,
              " font-size: 26px; font-family: \"Roboto\";");

    scriptedPrompts().answer(QMessageBox::Yes);
    // The question comes even for a name that is not listed, but the Yes has no further effect:
    // the owner is not called and the change count stays at the one from "Elsewhere".
    manager->onProfileRemove("Missing");
    EXPECT_EQ(scriptedPrompts().asked().back().text, "Do you really want remove \"Missing\"?");
    EXPECT_FALSE(scriptedPrompts().asked().back().styleSheet.isEmpty());
    EXPECT_EQ(owner.calls.size(), 1);
    EXPECT_EQ(changed->count(), 1);

    // Even Default goes, and a later profile still finds its place.
    scriptedPrompts().answer(QMessageBox::Yes);
    manager->onProfileRemove("Default");
    scriptedPrompts().answer(QMessageBox::Yes);
    manager->onProfileRemove("A");
    scriptedPrompts().answer(QMessageBox::Yes);
    manager->onProfileRemove("B");
    EXPECT_EQ(manager->size(), 0);
    // mid(1) skips "update Elsewhere". The three removal signals counted next belong to these
    // three names, none to "Missing".
    EXPECT_EQ(owner.calls.mid(1), (QStringList{"remove Default", "remove A", "remove B"}));
    EXPECT_EQ(removed->count(), 3);
    typeAndAdd("Fresh");
    EXPECT_EQ(menuEntries(), QStringList{"Fresh"});
    // With no entries left there is nothing to insert before, yet the new one must land at index
    // 2, right after the field row and the first separator.
    EXPECT_EQ(manager->menu()->actions().indexOf(actionOf(manager->menu(), "Fresh")), 2);
}

TEST_F(Profiles, OwnerCanDropAnEntryQuietly)
{
    make();
    // Takes the entry out of the menus without a question or a signal, for an owner that has
    // already dealt with the profile itself.
    manager->removeProfileActions("A");
    EXPECT_EQ(menuEntries(), (QStringList{"B", "Default"}));
    EXPECT_EQ(texts(manager->updateMenu()), (QStringList{"B", "Default"}));
    EXPECT_EQ(changed->count() + removed->count(), 0);
    EXPECT_TRUE(scriptedPrompts().asked().empty());
}

TEST_F(Profiles, ReturnInTheNameFieldAdds)
{
    make();
    // The menu must be on screen for the focus checks, since a hidden widget cannot hold keyboard
    // focus.
    manager->menu()->popup(QPoint(10, 10));
    QLineEdit* field = manager->lineEdit();
    // Return on an empty field adds nothing and leaves the focus where it is. The keypad Enter
    // below takes the same route with a name and then moves the focus to the button.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(owner.calls.isEmpty());
    EXPECT_FALSE(manager->addButton()->hasFocus());

    field->setText("Night");
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(owner.calls, QStringList{"add Night"});
    EXPECT_EQ(manager->checkedProfile(), "Night");
    EXPECT_TRUE(manager->addButton()->hasFocus());
    manager->menu()->hide();
}
