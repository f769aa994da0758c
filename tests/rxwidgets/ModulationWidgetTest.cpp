/*
 * Checks that a ModulationWidget keeps one current mode and shows it alike in its row of push
 * buttons, its combo box and its compact mode button. The tests change the mode through one of
 * these or through setModulation, read it back from the others, and count modulationChanged with a
 * QSignalSpy. The last two tests turn to lifetime: the row moves into its own menu when that pops
 * up, and may later be adopted by a window, so they watch which deletion takes the menu along.
 */
#include "ModulationWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Lists the modes sent, in order, so that one comparison covers the values, their order and the
// absence of extra signals.
QList<Modulation> emitted(const QSignalSpy& spy)
{
    QList<Modulation> out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).value<Modulation>();
    return out;
}

} // namespace

TEST(ModulationWidget, StartsOnLsbInEveryPresentation)
{
    ModulationWidget w;
    EXPECT_EQ(w.objectName(), "WidgetMode");
    EXPECT_EQ(w.modulation(), Modulation::LSB);
    EXPECT_EQ(w.comboWidget()->currentText(), "LSB");
    EXPECT_EQ(w.comboWidget()->count(), 11);
    EXPECT_TRUE(w.findChild<QPushButton*>("pbLSB")->isChecked());
    EXPECT_EQ(w.modeButton()->text(), "LSB");
    EXPECT_EQ(w.modeButton()->toolTip(), "Low side band");
    EXPECT_TRUE(w.layoutWidget()->isHidden());
    EXPECT_TRUE(w.comboWidget()->isHidden());
    EXPECT_EQ(w.menu()->objectName(), "MenuModulation");
    // Button ids equal the enum values: DRM is the last of the 11 modes, hence 10.
    EXPECT_EQ(w.buttonGroup()->id(w.findChild<QPushButton*>("pbDRM")), 10);
}

TEST(ModulationWidget, SetModulationClampsAndAnnouncesChangesOnly)
{
    ModulationWidget w;
    QSignalSpy spy(&w, &ModulationWidget::modulationChanged);
    // -3 is raised to AM, which differs from the initial LSB and is announced. 42 is cut to DRM,
    // so the third call finds DRM already set and stays silent: three calls, two signals.
    w.setModulation(Modulation(-3));
    w.setModulation(Modulation(42));
    w.setModulation(Modulation::DRM);
    EXPECT_EQ(emitted(spy), QList<Modulation>({Modulation::AM, Modulation::DRM}));
    EXPECT_EQ(w.comboWidget()->currentIndex(), 10);
    EXPECT_TRUE(w.findChild<QPushButton*>("pbDRM")->isChecked());
    EXPECT_FALSE(w.findChild<QPushButton*>("pbAM")->isChecked());
    EXPECT_EQ(w.modeButton()->text(), "DRM");
    EXPECT_EQ(w.modeButton()->toolTip(), "Digital Radio Mondiale");
}

TEST(ModulationWidget, ModeButtonStepsWithLeftAndRightClicksAndWraps)
{
    ModulationWidget w;
    w.layoutWidget()->show();
    AllClickButton* b = w.modeButton();
    QSignalSpy clicked(b, &QPushButton::clicked);

    // Starting on the last mode tests the wrap: the left click steps from 10 to 0, the first right
    // click from 0 back to 10, and the second on to 9, WFM.
    w.setModulation(Modulation::DRM);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(w.modulation(), Modulation::AM);
    QTest::mouseClick(b, Qt::RightButton);
    EXPECT_EQ(w.modulation(), Modulation::DRM);
    QTest::mouseClick(b, Qt::RightButton);
    EXPECT_EQ(w.modulation(), Modulation::WFM);

    // A middle click presses the button but changes no mode.
    QSignalSpy left(b, &AllClickButton::leftClicked);
    QSignalSpy right(b, &AllClickButton::rightClicked);
    QTest::mouseClick(b, Qt::MiddleButton);
    EXPECT_EQ(w.modulation(), Modulation::WFM);
    EXPECT_EQ(left.count() + right.count(), 0);
    // clicked comes for any mouse button: one left, two right and one middle click make 4. Only
    // leftClicked and rightClicked tell them apart.
    EXPECT_EQ(clicked.count(), 4);
}

TEST(ModulationWidget, PressingARowButtonSelectsAndTheComboFollows)
{
    ModulationWidget w;
    w.show();
    QSignalSpy spy(&w, &ModulationWidget::modulationChanged);
    QPushButton* cw = w.findChild<QPushButton*>("pbCW");
    // The press alone must select the mode; the release adds no second signal, as the list with a
    // single CW shows.
    QTest::mousePress(cw, Qt::LeftButton);
    EXPECT_EQ(w.modulation(), Modulation::CW);
    EXPECT_EQ(w.comboWidget()->currentText(), "CW");
    QTest::mouseRelease(cw, Qt::LeftButton);
    EXPECT_EQ(emitted(spy), QList<Modulation>({Modulation::CW}));

    // The opposite direction: the combo index is the enum value, and choosing NFM there must check
    // its row button and uncheck CW.
    w.comboWidget()->setCurrentIndex(Modulation::NFM);
    EXPECT_EQ(w.modulation(), Modulation::NFM);
    EXPECT_TRUE(w.findChild<QPushButton*>("pbNFM")->isChecked());
    EXPECT_FALSE(cw->isChecked());
}

TEST(ModulationWidget, LockDisablesTheCompactPairAndTheComboOnly)
{
    ModulationWidget w;
    w.setLocked(true);
    EXPECT_FALSE(w.modeButton()->isEnabled());
    EXPECT_FALSE(w.menuButton()->isEnabled());
    EXPECT_FALSE(w.layoutWidget()->isEnabled());
    EXPECT_FALSE(w.comboWidget()->isEnabled());
    EXPECT_TRUE(w.findChild<QPushButton*>("pbUSB")->isEnabled());
    w.setLocked(false);
    EXPECT_TRUE(w.comboWidget()->isEnabled());
    EXPECT_TRUE(w.modeButton()->isEnabled());
}

TEST(ModulationWidget, MenuShowsTheRowAndClosesOnAChoice)
{
    // Created on the heap because the test deletes it by hand while the menu is its parent.
    auto* w = new ModulationWidget;
    QMenu* menu = w->menu();
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(w->parentWidget(), menu);
    EXPECT_TRUE(w->isVisible());

    // Choosing the current mode changes nothing but still closes the menu.
    QSignalSpy spy(w, &ModulationWidget::modulationChanged);
    w->setModulation(Modulation::LSB);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(spy.count(), 0);

    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    w->setModulation(Modulation::USB);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(spy.count(), 1);

    // The row lives in its own menu; destroying it takes the menu along exactly once.
    QPointer<QMenu> guard(menu);
    // A parent deletes its children, and here the child also takes its parent along, so the two
    // destructors must not delete each other twice. The QPointer turns null once the menu is gone.
    delete w;
    EXPECT_TRUE(guard.isNull());
}

TEST(ModulationWidget, DiesCleanlyInsideAWindowWithItsPresentations)
{
    QPointer<QMenu> menu;
    {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* w = new ModulationWidget;
        // The window becomes the owner of both presentations and later of the row as well. Its
        // destructor deletes all three, so the widget has to cope with presentations that are
        // deleted by somebody else.
        layout->addWidget(w->layoutWidget());
        layout->addWidget(w->comboWidget());
        menu = w->menu();
        menu->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        menu->close();
        // The row went into the menu while shown; the window now adopts it.
        layout->addWidget(w);
        window.show();
        w->set4K(true);
        EXPECT_EQ(w->comboWidget()->itemText(3), "LSB");
    }
    // The menu was never put into the window's layout, so it can only have gone together with the
    // row.
    EXPECT_TRUE(menu.isNull());
}
