// The receiver window's drop-down panels as the operator opens them, and the keyer record kept in
// step between the panels, both windows, CwSync and the CAT object. Run on an X server (xvfb-run)
// with the program's fonts and dark style sheet; any Qt warning fails a test.
#include "AppearanceResources.h"
#include "BandScopeTestSupport.h"
#include "CwSync.h"
#include "FontManager.h"
#include "GlobalConstants.h"
#include "KeepGlDriverLoaded.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "Pictures.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "StyleSheetControl.h"
#include "VtrSlider.h"
#include "ctcssToneList.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The window's private parts the tests read: the record, its connections, the two break-in menus.
struct ReceiverWindowTestAccess
{
    // Keyer controls in one order: speed, break-in delay, PTT delay, pitch, dot, dash, pause, ramp,
    // Iambic, Reverse paddle, Type B. The first menu's speed is SliderCwSpeed.
    static QList<QObject*> keyer(const vtrReceiverWindow& w, bool second)
    {
        // Index i must mean the same control in both menus and the same field in fieldsOf, since
        // the tests use one number for all three: 3 is the pitch, 5 the dash, 10 Type B.
        const vtrReceiverWindow::KeyerBoxes& k = second ? w.breakInMenuBoxes : w.keyerBoxes;
        // The cast gives both branches of the conditional one common type, as the speed controls
        // of the two menus are different widget classes.
        QObject* speed = second ? static_cast<QObject*>(k.speed) : w.sliderCwSpeed;
        return {speed, k.breakInValue, k.pttDelay, k.pitch, k.dot, k.dash, k.pause, k.ramp,
                k.iambic, k.revPaddle, k.typeB};
    }
    static QMenu* breakInMenu(const vtrReceiverWindow& w) { return w.breakInMenu; }
    static QPushButton* breakInMenuButton(const vtrReceiverWindow& w) { return w.buttonBreakInMenu; }
    static QCheckBox* hiddenBreakIn(const vtrReceiverWindow& w) { return w.checkBoxBreakIn; }
    static const SDR::CwParam& record(const vtrReceiverWindow& w) { return w.cwParam; }
    // Lets a test see that refilling the controls does not pile up connections.
    static int cwConnectionCount(const vtrReceiverWindow& w) { return w.cwConnections.size(); }
    static void setCat(vtrReceiverWindow& w, vtrCommand* cat) { w.catCommand = cat; }
};

using vtr::test::picturesDir;

namespace {

using Access = ReceiverWindowTestAccess;

// Kept at namespace scope because a Qt message handler is a plain function and cannot carry a
// pointer to the fixture. SetUp empties the list and TearDown judges it.
QStringList qtWarnings;

// While installed this replaces Qt's normal output, so a warning's text shows up in the failure
// message of TearDown and not on the console at the moment it occurs.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        qtWarnings << text;
}

// Value of a keyer control as an int (check boxes 0/1).
int valueOf(QObject* control)
{
    // Buttons have to be tried first: a check box has no "value" property, so the read below would
    // give 0 for it whether checked or not.
    if (auto* box = qobject_cast<QAbstractButton*>(control))
        return box->isChecked();
    // Going through the property reads spin boxes and the speed slider alike, without naming their
    // classes.
    return control->property("value").toInt();
}

// Writes as the program would, through the control's own setter: an out-of-range number is clamped
// by the control, and a value equal to the current one emits no change signal. The tests below
// depend on both.
void setValueOf(QObject* control, int value)
{
    if (auto* box = qobject_cast<QAbstractButton*>(control))
        box->setChecked(value != 0);
    else
        control->setProperty("value", value);
}

// Keeps the order of the given list, so the result can be compared directly with fieldsOf.
QList<int> valuesOf(const QList<QObject*>& controls)
{
    QList<int> out;
    for (QObject* c : controls)
        out << valueOf(c);
    return out;
}

// Record fields in the order of Access::keyer.
QList<int> fieldsOf(const SDR::CwParam& p)
{
    // The three switches become 0 or 1, matching valueOf. The breakIn switch is left out because
    // Access::keyer has no control for it; the tests check it through hiddenBreakIn.
    return {p.speed, p.breakInValue, p.pttDelay, p.pitch, p.dot, p.dash, p.pause, p.ramp,
            p.iambic, p.revPaddle, p.typeB};
}

// Gives null for separators and ordinary menu entries, which openMenu uses to pass over them.
QWidget* formOf(QAction* action)
{
    auto* widgetAction = qobject_cast<QWidgetAction*>(action);
    return widgetAction ? widgetAction->defaultWidget() : nullptr;
}

// Column-0 label texts and column-1 widgets of a form's grid, row by row.
QStringList gridLabels(QWidget* form)
{
    // A form without a grid layout yields an empty list. With a grid, each row needs a widget in
    // column 0, as the cell is used unchecked; a widget that is not a label is left out. Hidden
    // labels are listed too.
    auto* grid = qobject_cast<QGridLayout*>(form->layout());
    QStringList out;
    for (int row = 0; grid && row < grid->rowCount(); ++row)
        if (auto* l = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget()))
            out << l->text();
    return out;
}

// The caller must name a filled cell of a form that has a grid layout; neither is checked here.
QWidget* gridCell(QWidget* form, int row, int column)
{
    return static_cast<QGridLayout*>(form->layout())->itemAtPosition(row, column)->widget();
}

// Clicks 'button' and runs 'inspect' once its menu is shown and exposed; the menu is then closed,
// which ends the menu's own event loop.
void openMenu(QPushButton* button, const std::function<void(QMenu*)>& inspect)
{
    QMenu* menu = button->menu();
    // A failed ASSERT returns from this helper alone, so the calling test carries on with its next
    // panel.
    ASSERT_TRUE(menu);
    bool inspected = false;
    // Queued before the click because the click does not return while the menu is open; the timer
    // then fires inside the menu's event loop. The captured locals stay alive for the same reason.
    QTimer::singleShot(0, menu, [&] {
        // The menu lays out and shows its forms after it is exposed; on a busy machine that can
        // take a while.
        // A loaded X server may take the pop-up down before it was looked at (as a stray click
        // would): it is popped up again where the button opens it.
        const auto formsShown = [&] {
            // popup() returns at once, unlike exec(), so no further event loop is nested here.
            // Returning false leaves the forms to be judged on a later pass of qWaitFor.
            if (!menu->isVisible()) {
                menu->popup(button->mapToGlobal(QPoint(0, button->height())));
                return false;
            }
            // Separators and hidden actions do not hold up the wait; a visible action whose form
            // is not yet shown does.
            for (QAction* action : menu->actions())
                if (QWidget* form = formOf(action); form && action->isVisible() && !form->isVisible())
                    return false;
            return true;
        };
        // These are EXPECTs on purpose: an ASSERT would leave the lambda before close(), and the
        // menu's loop would go on running with the click still waiting.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        EXPECT_TRUE(QTest::qWaitFor(formsShown, 15000));
        // A failed ASSERT within inspect returns from inspect only, so the menu is still closed
        // afterwards.
        inspect(menu);
        inspected = true;
        menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // Catches the case where the click came back without the timer having run, which would
    // otherwise pass with none of the panel's checks made.
    EXPECT_TRUE(inspected);
    EXPECT_FALSE(menu->isVisible());
}

// The check-box indicator of 'box' as shown in 'image' (a grab of 'top').
QImage indicator(QCheckBox* box, QWidget* top, const QImage& image)
{
    // The style needs the box's current size and state to place the indicator. Its rectangle is
    // relative to the box, so it is moved into the coordinates of 'top', which must be an ancestor
    // of the box. Widget units are taken as image pixels, which holds at a device pixel ratio of
    // 1.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    return image.copy(QRect(box->mapTo(top, r.topLeft()), r.size()));
}

// Each test gets its own commands, loader and options page, while CwSync and RpxManager are
// process-wide and live on between tests. Windows are locals of the test body, so they are gone
// before TearDown runs and before the members they point to are destroyed.
class ReceiverWindowPanelsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        initAppearanceResources();
        loadApplicationFonts();
        qApp->setStyleSheet(StyleSheetControl::readStyleSheet(darkStyleSheet));
        // The tests build windows for trx 0 and trx 1, so two are announced before the first
        // window exists.
        RpxManager::instance()->trxState()->setTrxCount(2);
    }

    void SetUp() override
    {
        // The list is emptied before the handler goes in, so that warnings from an earlier test
        // are not charged to this one.
        qtWarnings.clear();
        previousHandler = qInstallMessageHandler(collectWarnings);
        // CwSync keeps the record of the previous test; without this reset a new window would not
        // start from the default values the tests assume.
        CwSync::instance()->setCwParam(SDR::CwParam());
        loader.setManager(new Manager);
        options = std::make_unique<vtrOptions>(&pageCommand, false);
    }
    void TearDown() override
    {
        // The options page is destroyed while the handler is still installed, so warnings from its
        // destructor count too. The old handler is back before the check, so a failing check does
        // not leave this one behind.
        options.reset();
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(qtWarnings.isEmpty()) << qtWarnings.join('\n').toStdString();
    }

    // The caller owns the window and must drop it before the fixture goes. Null functions give a
    // window without a radio.
    std::unique_ptr<vtrReceiverWindow> make(uint trx, DeviceFunctionsAbstract* functions = nullptr)
    {
        return std::make_unique<vtrReceiverWindow>(functions, &command, options.get(), &loader, trx, nullptr);
    }

    QtMessageHandler previousHandler = nullptr;
    vtrCommand command{true, false};
    vtrCommand pageCommand{true, false};
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
};

TEST_F(ReceiverWindowPanelsTest, PanelsAsTheOperatorOpensThem)
{
    auto w = make(0);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    vtr::test::keepGlDriverLoaded();
    // Looks up by object name and gives null for an unknown one, which openMenu does not check.
    const auto button = [&](const char* name) { return w->findChild<QPushButton*>(name); };
    // Returns the very picture it saved, so pixel checks and the kept PNG show the same state.
    const auto save = [](QMenu* menu, const QString& name) {
        const QImage image = menu->grab().toImage();
        EXPECT_TRUE(image.save(QString("%1/%2.png").arg(picturesDir(), name)));
        return image;
    };

    // Keyer panel: the seven-row form, the three keyer boxes, a separator, the macro form.
    openMenu(button("ButtonSpeed"), [&](QMenu* menu) {
        EXPECT_EQ(menu->objectName(), "MenuBreakIn");
        const QList<QAction*> actions = menu->actions();
        // Must be an ASSERT, since the lines below index the list; the same holds for the size
        // checks of the other panels.
        ASSERT_EQ(actions.size(), 6);
        EXPECT_EQ(gridLabels(formOf(actions[0])),
                  QStringList({"BreakIn:", "Pitch:", "PTT Delay:", "Dot:", "Dash:", "Pause:", "Ramp:"}));
        QStringList boxes;
        for (int i = 1; i <= 3; ++i)
            boxes << qobject_cast<QCheckBox*>(formOf(actions[i]))->text();
        EXPECT_EQ(boxes, QStringList({"Iambic", "Reverse paddle", "Type B"}));
        EXPECT_TRUE(actions[4]->isSeparator());
        EXPECT_EQ(gridLabels(formOf(actions[5])), QStringList({"Macros Speed:", "Macros Delay:"}));
        for (QAction* a : actions) {
            if (!a->isSeparator()) {
                EXPECT_TRUE(formOf(a)->isVisible());
            }
        }
        // Searches the whole menu, so a break-in box nested inside one of the forms would be found
        // as well.
        for (QCheckBox* box : menu->findChildren<QCheckBox*>())
            EXPECT_NE(box->text(), "BreakIn");
        EXPECT_FALSE(Access::hiddenBreakIn(*w)->isVisible());

        const QImage image = save(menu, "keyer-panel");
        auto* iambic = qobject_cast<QCheckBox*>(formOf(actions[1]));
        auto* reverse = qobject_cast<QCheckBox*>(formOf(actions[2]));
        ASSERT_TRUE(iambic->isChecked());
        ASSERT_FALSE(reverse->isChecked());
        // One box is checked and the other is not, so equal pictures would mean that the style
        // draws no visible check mark.
        EXPECT_NE(indicator(iambic, menu, image), indicator(reverse, menu, image));
    });

    // Second break-in menu: eight rows, three boxes, the second macro form last.
    openMenu(Access::breakInMenuButton(*w), [&](QMenu* menu) {
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), 7);
        EXPECT_EQ(gridLabels(formOf(actions[0])), QStringList({"Speed:", "BreakIn:", "PTT Delay:", "Pitch:", "Dot:",
                                                               "Dash:", "Pause:", "Ramp:"}));
        EXPECT_TRUE(actions[1]->isSeparator());
        QStringList boxes;
        for (int i = 2; i <= 4; ++i)
            boxes << qobject_cast<QCheckBox*>(formOf(actions[i]))->text();
        EXPECT_EQ(boxes, QStringList({"Iambic", "Reverse paddle", "Type B"}));
        EXPECT_TRUE(actions[5]->isSeparator());
        EXPECT_EQ(gridLabels(formOf(actions[6])), QStringList({"Macros Speed:", "Macros Delay:"}));
        EXPECT_EQ(formOf(actions[6])->findChild<QLabel*>("LbCwMacrosSpeed")->text(), "Macros Speed:");
        save(menu, "break-in-menu");
    });

    // CTCSS: both tone lists, the level, "RX / TX" checked with id 0 and drawn checked.
    openMenu(button("ButtonCTCSSMenu"), [&](QMenu* menu) {
        EXPECT_EQ(menu->objectName(), "MenuCTCSS");
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), 2);
        // The two tone lists share one object name, so findChild would return just one of them.
        const QList<QComboBox*> combos = formOf(actions[0])->findChildren<QComboBox*>("CTCSS_ToneId");
        ASSERT_EQ(combos.size(), 2);
        for (QComboBox* combo : combos) {
            QStringList texts;
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
            EXPECT_EQ(texts, ctcssToneList());
            EXPECT_EQ(texts.size(), 42);
        }
        auto* level = formOf(actions[0])->findChild<QSpinBox*>("SpinBoxCTCSS_Level");
        ASSERT_TRUE(level);
        EXPECT_EQ(level->value(), 100);
        const QList<QPushButton*> modes = formOf(actions[1])->findChildren<QPushButton*>("ButtonCTCSSMode");
        ASSERT_EQ(modes.size(), 3);
        QButtonGroup* group = modes[0]->group();
        ASSERT_TRUE(group);
        EXPECT_TRUE(group->exclusive());
        // An exclusive group with nothing checked reports -1, so 0 also proves that a mode is
        // preset.
        EXPECT_EQ(group->checkedId(), 0);
        EXPECT_EQ(group->checkedButton()->text(), "RX / TX");
        EXPECT_EQ(group->id(modes[1]), 1);
        EXPECT_EQ(group->id(modes[2]), 2);
        const QImage image = save(menu, "ctcss-panel");
        // Samples three pixels in from the left edge at half height, where the button's background
        // shows, and not its middle, where the text is.
        const auto centre = [&](QWidget* b) { return image.pixel(b->mapTo(menu, QPoint(3, b->height() / 2))); };
        EXPECT_NE(centre(modes[0]), centre(modes[1]));
        // The two unchecked buttons match, so the difference above comes from the checked state
        // and not from a button's position.
        EXPECT_EQ(centre(modes[1]), centre(modes[2]));
    });

    // Repeater shift down to -90000.0 kHz; the burst-tone deviation row stays hidden.
    openMenu(button("ButtonRPTRMenu"), [&](QMenu* menu) {
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->objectName(), "WgtActCompressor");
        auto* shift = formOf(menu->actions()[0])->findChild<QDoubleSpinBox*>();
        EXPECT_EQ(shift->value(), 600.0);
        shift->setValue(-90000.0);
        EXPECT_EQ(shift->value(), -90000.0);
        // One below the minimum: the spin box clamps -90001.0 to -90000.0 and does not refuse the
        // value.
        shift->setValue(-90001.0);
        EXPECT_EQ(shift->value(), -90000.0);
        save(menu, "repeater-panel");
    });
    openMenu(button("ButtonBurstToneMenu"), [&](QMenu* menu) {
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->objectName(), "WgtActCompressor");
        QWidget* form = formOf(menu->actions()[0]);
        for (int row : {0, 1, 3})
            EXPECT_TRUE(gridCell(form, row, 1)->isVisible()) << row;
        // Both the label and the field of row 2 must be hidden, or half a row would remain in the
        // panel.
        EXPECT_FALSE(gridCell(form, 2, 0)->isVisible());
        EXPECT_FALSE(gridCell(form, 2, 1)->isVisible());
        EXPECT_EQ(qobject_cast<QLabel*>(gridCell(form, 3, 0))->text(), "Remain in TX:");
        EXPECT_EQ(qobject_cast<QSpinBox*>(gridCell(form, 1, 1))->value(), 1750);
        save(menu, "burst-tone-panel");
    });

    // RIT and XIT offsets within +-50 kHz in hertz; the reset button after the offset.
    for (const char* tag : {"Rit", "Xit"}) {
        openMenu(button(qPrintable(QString("Button%1Menu").arg(tag))), [&](QMenu* menu) {
            EXPECT_EQ(menu->objectName(), QString("Menu%1").arg(tag));
            const QList<QAction*> actions = menu->actions();
            ASSERT_EQ(actions.size(), 2);
            EXPECT_EQ(actions[0]->objectName(), QString("WgtAct%1Offset").arg(tag));
            EXPECT_EQ(actions[1]->objectName(), QString("WgtAct%1Reset").arg(tag));
            auto* offset = formOf(actions[0])->findChild<QSpinBox*>(QString("SpinBox%1Offset").arg(tag));
            ASSERT_TRUE(offset);
            EXPECT_EQ(offset->minimum(), -50000);
            EXPECT_EQ(offset->maximum(), 50000);
            EXPECT_EQ(offset->value(), 0);
            EXPECT_EQ(formOf(actions[1])->objectName(), QString("Button%1Reset").arg(tag));
        });
    }

    for (const char* name : {"ButtonRNF", "ButtonNumPad"})
        openMenu(button(name), [&](QMenu* menu) {
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_TRUE(formOf(menu->actions()[0])->isVisible()) << name;
        });
}

TEST_F(ReceiverWindowPanelsTest, EveryKeyerControlWritesTheRecord)
{
    auto w0 = make(0);
    auto w1 = make(1);
    QSignalSpy sent(w0.get(), &vtrReceiverWindow::cwParamChanged);
    QSignalSpy announced(CwSync::instance(), &CwSync::cwParamChanged);

    // Control index (Access::keyer order), menu, value set, value stored (the record's clamp).
    struct Row
    {
        int index;
        bool second;
        int value;
        int stored;
    };
    // Each value differs from what the control holds at that point, because an unchanged control
    // would send nothing and fail the count of one. Iambic starts checked, so it goes to 0 first
    // and then back to 1. In {2, true, 200, 50} a PTT delay of 200 ends up as 50; in {3, true,
    // 199, 200} a pitch of 199 ends up as 200.
    const Row rows[] = {
        {0, false, 0, 1},      {0, true, 42, 42},     {1, false, 300, 300}, {1, true, 1000, 1000},
        {2, false, 40, 40},    {2, true, 200, 50},    {3, false, 900, 900}, {3, true, 199, 200},
        {4, false, 120, 120},  {4, true, 60, 60},     {5, false, 400, 400}, {5, true, 500, 500},
        {6, false, 80, 80},    {6, true, 140, 140},   {7, false, 0, 1},     {7, true, 25, 25},
        {8, false, 0, 0},      {8, true, 1, 1},       {9, false, 1, 1},     {9, true, 0, 0},
        {10, false, 1, 1},     {10, true, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "control " << row.index << (row.second ? " second" : " first"));
        QObject* control = Access::keyer(*w0, row.second)[row.index];
        // The same control in the other menu of the same window.
        QObject* twin = Access::keyer(*w0, !row.second)[row.index];
        sent.clear();
        announced.clear();
        setValueOf(control, row.value);
        // Exactly one: filling the twin and getting the record back from CwSync must not count as
        // further edits.
        ASSERT_EQ(sent.size(), 1);
        const auto record = sent.at(0).at(0).value<SDR::CwParam>();
        EXPECT_EQ(fieldsOf(record)[row.index], row.stored);
        EXPECT_EQ(record, Access::record(*w0));
        EXPECT_EQ(announced.size(), 1);
        EXPECT_EQ(CwSync::instance()->cwParam(), record);
        // Compared with the control and not with row.value, which may lie outside the range: after
        // setting 200 both PTT delay boxes show 50.
        EXPECT_EQ(valueOf(twin), valueOf(control));
        // The other window shows it in both menus.
        EXPECT_EQ(Access::record(*w1), record);
        EXPECT_EQ(valueOf(Access::keyer(*w1, false)[row.index]), valueOf(control));
        EXPECT_EQ(valueOf(Access::keyer(*w1, true)[row.index]), valueOf(control));

        // Repeating the edit in either menu changes nothing, even for a clamped row: 200 is cut to
        // 50 again, which the box already shows. Both counts therefore stay at one.
        setValueOf(control, row.value);
        setValueOf(twin, valueOf(control));
        EXPECT_EQ(sent.size(), 1);
        EXPECT_EQ(announced.size(), 1);
    }

    // The hidden break-in box feeds the record's switch.
    sent.clear();
    Access::hiddenBreakIn(*w0)->setChecked(true);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(CwSync::instance()->cwParam().breakIn);
    EXPECT_TRUE(Access::hiddenBreakIn(*w1)->isChecked());
}

TEST_F(ReceiverWindowPanelsTest, FreshWindowsEditReachesCwSync)
{
    auto w = make(0);
    ASSERT_EQ(Access::record(*w), SDR::CwParam());
    // The window has had no setCwParam call of its own, so this shows that its controls are
    // connected from construction on.
    Access::keyer(*w, false)[3]->setProperty("value", 820);
    EXPECT_EQ(CwSync::instance()->cwParam().pitch, 820);
    // The panels show the record from the start, not the forms' own initial values.
    EXPECT_EQ(valuesOf(Access::keyer(*w, true)), fieldsOf(Access::record(*w)));
}

TEST_F(ReceiverWindowPanelsTest, SetCwParamFillsSilentlyAndTellsTheCatObject)
{
    auto w = make(0);
    vtrCommand cat(true, false);
    vtrCommand catPeer(true, false);
    // The spies sit on the peer, so a value is counted only after it has left 'cat' through
    // sCommand and been taken in by setCommand.
    QObject::connect(&cat, &vtrCommand::sCommand, &catPeer, &vtrCommand::setCommand);
    Access::setCat(*w, &cat);
    QSignalSpy speedSent(&catPeer, &vtrCommand::sCwSpeed);
    QSignalSpy breakInSent(&catPeer, &vtrCommand::sCwBreakInValue);
    QSignalSpy sent(w.get(), &vtrReceiverWindow::cwParamChanged);

    const QList<int> shownBefore = valuesOf(Access::keyer(*w, true));
    // The same record again must be a no-op: no signal, no CAT command and no change in the boxes.
    w->setCwParam(SDR::CwParam());
    EXPECT_EQ(valuesOf(Access::keyer(*w, true)), shownBefore);
    EXPECT_EQ(sent.size(), 0);
    EXPECT_EQ(speedSent.size(), 0);
    EXPECT_EQ(breakInSent.size(), 0);

    // These numbers lie within the controls' ranges, because the boxes are later compared with the
    // fields one to one. Out-of-range records have their own test below.
    SDR::CwParam other;
    other.speed = 12;
    other.breakInValue = 450;
    other.pttDelay = 30;
    other.pitch = 650;
    other.dot = 110;
    other.dash = 350;
    other.pause = 90;
    other.ramp = 9;
    other.iambic = false;
    other.revPaddle = true;
    other.typeB = true;
    other.breakIn = true;
    w->setCwParam(other);
    ASSERT_EQ(sent.size(), 1); // only the announcement, none while the controls were filled
    EXPECT_EQ(sent.at(0).at(0).value<SDR::CwParam>(), other);
    for (bool second : {false, true})
        EXPECT_EQ(valuesOf(Access::keyer(*w, second)), fieldsOf(other)) << second;
    EXPECT_TRUE(Access::hiddenBreakIn(*w)->isChecked());
    EXPECT_EQ(CwSync::instance()->cwParam(), other);
    ASSERT_EQ(speedSent.size(), 1);
    EXPECT_EQ(speedSent.at(0).at(0).toUInt(), 12u);
    ASSERT_EQ(breakInSent.size(), 1);
    EXPECT_EQ(breakInSent.at(0).at(0).toUInt(), 450u);

    // The record is 'other' before the loop, so each of the five calls changes it: default, other,
    // default, other, default. The connection count must still be 12 after that, showing that
    // refilling does not add connections.
    for (int i = 0; i < 5; ++i)
        w->setCwParam(i % 2 ? other : SDR::CwParam());
    EXPECT_EQ(Access::cwConnectionCount(*w), 12);
}

TEST_F(ReceiverWindowPanelsTest, RecordFromElsewhereIsCarriedAsGiven)
{
    auto w = make(0);
    QSignalSpy sent(w.get(), &vtrReceiverWindow::cwParamChanged);
    // The first five numbers lie outside their controls' ranges. The last two fields have no entry
    // in Access::keyer, so no box check covers them.
    SDR::CwParam odd;
    odd.speed = 0;
    odd.pitch = 100;
    odd.dot = 250;
    odd.ramp = 0;
    odd.pttDelay = 900;
    odd.keyerValueA = -5;
    odd.panelRatio = 7;
    CwSync::instance()->setCwParam(odd);
    // Clamping belongs to edits made in a control; a record handed over whole keeps its 0, 100 and
    // 900 even though the boxes cannot show them.
    EXPECT_EQ(Access::record(*w), odd);
    EXPECT_EQ(CwSync::instance()->cwParam(), odd);
    EXPECT_EQ(sent.size(), 1);
    // Each box shows its nearest value and sends nothing back.
    const QList<int> first = valuesOf(Access::keyer(*w, false));
    // Speed 0 shows as 1, PTT delay 900 as 50, pitch 100 as 200, dot 250 as 140 and ramp 0 as 1.
    // If a box reported its clamped value, the record checked above would have been overwritten.
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[2], 50);
    EXPECT_EQ(first[3], 200);
    EXPECT_EQ(first[4], 140);
    EXPECT_EQ(first[7], 1);
    EXPECT_EQ(valuesOf(Access::keyer(*w, true)), first);
}

TEST_F(ReceiverWindowPanelsTest, TwoWindowsStayOnOneRecord)
{
    auto w0 = make(0);
    auto w1 = make(1);
    QSignalSpy sent0(w0.get(), &vtrReceiverWindow::cwParamChanged);
    QSignalSpy sent1(w1.get(), &vtrReceiverWindow::cwParamChanged);
    QSignalSpy announced(CwSync::instance(), &CwSync::cwParamChanged);
    // An edit in the second menu of one window has to travel through CwSync to both menus of the
    // other.
    Access::keyer(*w0, true)[5]->setProperty("value", 450);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(sent0.size(), 1); // the record came back and stopped
    EXPECT_EQ(sent1.size(), 1);
    for (bool second : {false, true})
        EXPECT_EQ(valueOf(Access::keyer(*w1, second)[5]), 450);
    EXPECT_EQ(Access::record(*w1).dash, 450);

    // Deleting one window leaves the other on the record.
    w1.reset();
    Access::keyer(*w0, false)[3]->setProperty("value", 1200);
    EXPECT_EQ(CwSync::instance()->cwParam().pitch, 1200);
}

TEST_F(ReceiverWindowPanelsTest, SecondBreakInMenuFollowsTransmitAvailability)
{
    // Declared before the window, so it outlives the window that holds a pointer to it.
    class Remote : public FakeFunctions
    {
    public:
        bool isRemote() override { return true; }
    } remote;
    auto w = make(0, &remote);
    const QList<QObject*> boxes = Access::keyer(*w, true);
    // Unavailable first and then available, so both the disabling and the enabling again are seen.
    for (bool available : {false, true}) {
        SCOPED_TRACE(available);
        w->updateTxAvailability(available);
        for (int i = 0; i < boxes.size(); ++i) {
            // Index 3 and index 10 in Access::keyer order; these two must be enabled in both
            // passes.
            const bool follows = i != 3 && i != 10; // pitch and Type B stay
            EXPECT_EQ(qobject_cast<QWidget*>(boxes[i])->isEnabled(), follows ? available : true) << i;
        }
    }
}

} // namespace
