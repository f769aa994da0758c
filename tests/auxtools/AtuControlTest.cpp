/*
 * Tests two tuner controls: AtuControl, a button with a menu that selects one of three modes, and
 * AtuControlDX, a checkable button that appears only while a tuner is reported. Tables of cases
 * run a short script on a fresh control and compare the full list of emitted values, then the
 * text, visibility or checked state. Further tests connect the controls to Manager and Bridge in
 * both directions and check that the signals die out instead of circling.
 */
#include "AtuControl.h"

#include "Bridge.h"
#include "Manager.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Finds the button by its object name; a renamed button gives a null pointer here.
QPushButton* switchButton(AtuControl& atu)
{
    return atu.widget()->findChild<QPushButton*>(QStringLiteral("AtuBtSwitch"));
}

// The tests rely on the order of the entries: 0 to 2 are the modes, 3 is the separator and 4 is
// "RX after tuned".
QList<QAction*> menuEntries(AtuControl& atu)
{
    return atu.widget()->findChild<QPushButton*>(QStringLiteral("AtuBtMenu"))->menu()->actions();
}

// The checked entry among the three modes, -1 for none.
int checkedMode(AtuControl& atu)
{
    const QList<QAction*> entries = menuEntries(atu);
    for (int i = 0; i < 3; ++i)
        if (entries.at(i)->isChecked())
            return i;
    return -1;
}

// Takes the first argument of every emission, in order, so a repeated or surplus signal fails a
// comparison as surely as a wrong value.
QList<int> emitted(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& args : spy)
        values << args.at(0).toInt();
    return values;
}

} // namespace

TEST(AtuControl, BuildsTheSplitButtonAndItsMenu)
{
    AtuControl atu;
    ASSERT_NE(atu.widget(), nullptr);
    // The widget comes hidden and without a parent, so whoever uses it has to place and show it.
    EXPECT_TRUE(atu.widget()->isHidden());
    EXPECT_EQ(atu.widget()->parent(), nullptr);
    ASSERT_NE(switchButton(atu), nullptr);
    EXPECT_EQ(switchButton(atu)->text(), QStringLiteral("ATU: BPS"));

    QStringList texts;
    for (QAction* entry : menuEntries(atu))
        texts << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    EXPECT_EQ(texts, QStringList({"ATU: Bypass", "ATU: TX", "ATU: RX", "-", "RX after tuned"}));
    EXPECT_EQ(checkedMode(atu), 0);
    EXPECT_TRUE(menuEntries(atu).at(4)->isCheckable());
    EXPECT_FALSE(menuEntries(atu).at(4)->isChecked());
    // Being outside the exclusive group, this entry can be checked without unchecking a mode.
    EXPECT_EQ(menuEntries(atu).at(4)->actionGroup(), nullptr);
}

TEST(AtuControl, ModeChangesByClickMenuAndSetter)
{
    struct Case
    {
        const char* name;
        std::function<void(AtuControl&)> act;
        QList<int> modes; // modeChanged values in order
        const char* text;
        int checked;
    };
    const auto click = [](AtuControl& a) { switchButton(a)->click(); };
    // The index is captured by value because the returned function outlives this call.
    const auto choose = [](int i) { return [i](AtuControl& a) { menuEntries(a).at(i)->trigger(); }; };
    // Modes are limited to 0..2, so 5 ends as 2 and -1 as 0. setMode compares the value as given,
    // before limiting it: at mode 2 a call with 5 announces 2 again, while 1 after 1 is silent.
    // Clicks step 0, 1, 2 and back to 0. A menu choice is announced even if its entry was already
    // checked.
    const Case cases[] = {
        {"setMode above the range", [](AtuControl& a) { a.setMode(5); }, {2}, "ATU: RX", 2},
        {"setMode below the range", [](AtuControl& a) { a.setMode(2); a.setMode(-1); }, {2, 0}, "ATU: BPS", 0},
        {"the given value is compared", [](AtuControl& a) { a.setMode(2); a.setMode(5); }, {2, 2}, "ATU: RX", 2},
        {"setMode with the current mode", [](AtuControl& a) { a.setMode(1); a.setMode(1); }, {1}, "ATU: TX", 1},
        {"setMode 0 at creation", [](AtuControl& a) { a.setMode(0); }, {}, "ATU: BPS", 0},
        {"three clicks", [&](AtuControl& a) { click(a); click(a); click(a); }, {1, 2, 0}, "ATU: BPS", 0},
        {"one click", click, {1}, "ATU: TX", 1},
        {"the checked entry again", choose(0), {0}, "ATU: BPS", 0},
        {"menu RX", choose(2), {2}, "ATU: RX", 2},
        {"menu TX then click", [&](AtuControl& a) { choose(1)(a); click(a); }, {1, 2}, "ATU: RX", 2},
        {"an entry outside the group", [](AtuControl& a) { a.onMode(menuEntries(a).at(4)); }, {}, "ATU: BPS", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtuControl atu;
        // Attached after construction, so the list holds only what the case itself causes.
        QSignalSpy modes(&atu, SIGNAL(modeChanged(int)));
        c.act(atu);
        EXPECT_EQ(emitted(modes), c.modes);
        EXPECT_EQ(switchButton(atu)->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(checkedMode(atu), c.checked);
    }
}

TEST(AtuControl, RxAfterTunedFollowsItsEntry)
{
    AtuControl atu;
    QSignalSpy changes(&atu, SIGNAL(rxAfterTunedChanged(bool)));
    atu.setRxAfterTuned(true);
    atu.setRxAfterTuned(true);
    // The setter left the entry checked, so triggering it unchecks it and gives the second signal,
    // false. The repeated setter call before it gave none.
    menuEntries(atu).at(4)->trigger();
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_FALSE(changes.at(1).at(0).toBool());
}

TEST(AtuControl, ProgramInstanceBelongsToTheApplication)
{
    AtuControl* atu = AtuControl::instance();
    EXPECT_EQ(atu, AtuControl::instance());
    // The application owns the shared instance and deletes it, so callers must not.
    EXPECT_EQ(atu->parent(), qApp);
}

// Wired to the device manager as the main window does: a click goes round once.
TEST(AtuControl, ClickThroughTheManagerEndsAfterOneAnnouncement)
{
    Manager manager;
    AtuControl atu;
    QObject::connect(&atu, SIGNAL(modeChanged(int)), &manager, SLOT(setTunerMode(int)));
    QObject::connect(&manager, SIGNAL(tunerModeChanged(int)), &atu, SLOT(setMode(int)));
    QSignalSpy modes(&atu, SIGNAL(modeChanged(int)));
    QSignalSpy managerModes(&manager, SIGNAL(tunerModeChanged(int)));

    // The click announces 1, the manager takes it and announces 1 back, and setMode(1) then finds
    // its current mode and stays silent. This works only because the control stores the new mode
    // before it emits.
    switchButton(atu)->click();
    EXPECT_EQ(emitted(modes), QList<int>{1});
    EXPECT_EQ(emitted(managerModes), QList<int>{1});

    // A mode the manager announces on its own reaches the selector and goes back once.
    manager.setTunerMode(2);
    EXPECT_EQ(emitted(modes), (QList<int>{1, 2}));
    // The manager announces 2, the control changes and announces 2, and the manager, which does
    // not compare, announces 2 once more. The control already has that mode, which ends the round.
    EXPECT_EQ(emitted(managerModes), (QList<int>{1, 2, 2}));
    EXPECT_EQ(switchButton(atu)->text(), QStringLiteral("ATU: RX"));
}

namespace {

// The ATU button in a shown host, wired as the main window wires it.
struct AtuButtonFixture
{
    AtuButtonFixture()
    {
        host.setLayout(new QVBoxLayout);
        // Adding the button to the layout makes it a child of the host, which then deletes it.
        host.layout()->addWidget(button);
        // A click only toggles the check mark; this connection passes it on to setState as the
        // operator's wish.
        QObject::connect(button, SIGNAL(toggled(bool)), button, SLOT(setState(bool)));
        // isVisible() is true only inside a shown parent, so the host must be on screen for the
        // cases to tell a hidden button from a shown one.
        host.show();
    }
    QWidget host;
    AtuControlDX* button = new AtuControlDX;
};

QList<bool> flags(const QSignalSpy& spy)
{
    QList<bool> values;
    for (const QList<QVariant>& args : spy)
        values << args.at(0).toBool();
    return values;
}

} // namespace

TEST(AtuButton, ShownWithTheTunerAndSwitchedWithTheOperatorsWish)
{
    struct Case
    {
        const char* name;
        std::function<void(AtuControlDX&)> act;
        QList<bool> announced;
        bool visible;
        bool checked;
    };
    // Two inputs decide everything: setActive reports the tuner, setState the wish. Visibility
    // follows the tuner and the check mark follows the wish; the signal carries both together and
    // is sent only when that result changes. For "tuner back" the click gives true, the loss false
    // and the return true, with the button checked throughout.
    const Case cases[] = {
        {"created", [](AtuControlDX&) {}, {}, false, false},
        {"tuner without the wish", [](AtuControlDX& b) { b.setActive(true); }, {}, true, false},
        {"tuner, then a click", [](AtuControlDX& b) { b.setActive(true); b.click(); }, {true}, true, true},
        {"tuner lost while on",
         [](AtuControlDX& b) { b.setActive(true); b.click(); b.setActive(false); }, {true, false}, false, true},
        {"tuner back",
         [](AtuControlDX& b) { b.setActive(true); b.click(); b.setActive(false); b.setActive(true); },
         {true, false, true}, true, true},
        {"wish without a tuner", [](AtuControlDX& b) { b.setState(true); }, {}, false, true},
        {"stored wish, then the tuner",
         [](AtuControlDX& b) { b.setState(true); b.setActive(true); }, {true}, true, true},
        {"the same report twice", [](AtuControlDX& b) { b.setActive(true); b.setActive(true); }, {}, true, false},
        {"wish off by the setter",
         [](AtuControlDX& b) { b.setActive(true); b.setState(true); b.setState(false); }, {true, false}, true, false},
        {"not active: hidden again", [](AtuControlDX& b) { b.setActive(false); }, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtuButtonFixture f;
        EXPECT_EQ(f.button->text(), QStringLiteral("ATU"));
        EXPECT_TRUE(f.button->isCheckable());
        QSignalSpy announced(f.button, SIGNAL(atuEnableChanged(bool)));
        c.act(*f.button);
        EXPECT_EQ(flags(announced), c.announced);
        EXPECT_EQ(f.button->isVisible(), c.visible);
        EXPECT_EQ(f.button->isChecked(), c.checked);
    }
}

// The Bridge's tuner report drives the button, and the button's wish reaches the Bridge.
TEST(AtuButton, WiredThroughTheBridge)
{
    AtuButtonFixture f;
    Bridge* bridge = Bridge::instance();
    QObject::connect(bridge, SIGNAL(atuAvalibleChanged(bool)), f.button, SLOT(setActive(bool)));
    // Joins signal to signal, so the Bridge re-emits the button's value with no slot in between.
    QObject::connect(f.button, SIGNAL(atuEnableChanged(bool)), bridge, SIGNAL(atuEnableChanged(bool)));
    QSignalSpy toRadio(bridge, SIGNAL(atuEnableChanged(bool)));

    emit bridge->atuAvalibleChanged(true);
    EXPECT_TRUE(f.button->isVisible());
    // A tuner alone changes nothing to announce, because the wish is still off.
    EXPECT_TRUE(toRadio.isEmpty());
    f.button->click();
    // The wish stays on, yet losing the tuner must send false.
    emit bridge->atuAvalibleChanged(false);
    EXPECT_FALSE(f.button->isVisible());
    EXPECT_EQ(flags(toRadio), (QList<bool>{true, false}));
}
