/*
 * Selects one of three tuner modes by button, menu or slot call, and runs a plain on/off tuner
 * button. All mode changes pass through showMode(), which stores the mode and sets the button
 * text, and the caller then emits modeChanged. The mode number is also the position in the text
 * table and in the menu group, so the three orders must agree. The on/off button announces the
 * combination of two flags, and only when the result changes.
 */
#include "AtuControl.h"

#include "CheckedConnect.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>

namespace {

const char* const kModeTexts[3] = {"ATU: BPS", "ATU: TX", "ATU: RX"};

AtuControl* programSelector = nullptr;

void destroyProgramSelector()
{
    delete programSelector;
    programSelector = nullptr;
}

} // namespace

// Needs the application object, since it creates widgets. Deleting the selector in the post
// routine also takes it off the application's list of children, so it is not deleted twice.
AtuControl* AtuControl::instance()
{
    static AtuControl* control = [] {
        programSelector = new AtuControl(qApp);
        // Gone while the application still is, so that its widgets may still be destroyed.
        qAddPostRoutine(destroyProgramSelector);
        return programSelector;
    }();
    return control;
}

AtuControl::AtuControl(QObject* parent)
    : QObject(parent),
      container(new QWidget),
      switchButton(new QPushButton(QString::fromLatin1(kModeTexts[0]), container)),
      menuButton(new QPushButton(container)),
      layout(new QHBoxLayout(container)),
      menu(new QMenu),
      modeGroup(new QActionGroup(this)),
      rxAfterTuned(nullptr)
{
    switchButton->setObjectName(QStringLiteral("AtuBtSwitch"));
    menuButton->setObjectName(QStringLiteral("AtuBtMenu"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(switchButton);
    layout->addWidget(menuButton);

    modeGroup->setExclusive(true);
    for (const char* text : {"ATU: Bypass", "ATU: TX", "ATU: RX"}) {
        QAction* entry = menu->addAction(QString::fromLatin1(text));
        entry->setCheckable(true);
        modeGroup->addAction(entry);
    }
    modeGroup->actions().first()->setChecked(true);
    menu->addSeparator();
    rxAfterTuned = menu->addAction(QStringLiteral("RX after tuned"));
    rxAfterTuned->setCheckable(true);
    menuButton->setMenu(menu);
    container->hide();

    CHECKED_CONNECT(switchButton, SIGNAL(clicked()), this, SLOT(onSwitch()));
    // triggered comes from a menu choice and not from setChecked(), so onSwitch() and setMode()
    // can move the check without running onMode().
    CHECKED_CONNECT(modeGroup, SIGNAL(triggered(QAction*)), this, SLOT(onMode(QAction*)));
    CHECKED_CONNECT(rxAfterTuned, SIGNAL(toggled(bool)), this, SIGNAL(rxAfterTunedChanged(bool)));
}

AtuControl::~AtuControl()
{
    // Widgets outlive no application object; the host has usually taken the container anyway.
    if (!QCoreApplication::instance())
        return;
    if (container)
        delete container;
    delete menu;
}

// The table index is not checked here: callers pass 0 to 2.
void AtuControl::showMode(int value)
{
    mode = value;
    if (switchButton)
        switchButton->setText(QString::fromLatin1(kModeTexts[mode]));
}

void AtuControl::onSwitch()
{
    // Wraps from RX back to bypass: (2 + 1) % 3 is 0.
    const int next = (mode + 1) % 3;
    modeGroup->actions().at(next)->setChecked(true);
    showMode(next);
    emit modeChanged(mode);
}

void AtuControl::onMode(QAction* entry)
{
    const int position = modeGroup->actions().indexOf(entry);
    if (position < 0)
        return;
    showMode(qBound(0, position, 2));
    emit modeChanged(mode);
}

void AtuControl::setMode(int value)
{
    if (value == mode)
        return;
    showMode(qBound(0, value, 2));
    // The menu's check follows the mode, as after a click.
    modeGroup->actions().at(mode)->setChecked(true);
    emit modeChanged(mode);
}

void AtuControl::setRxAfterTuned(bool state)
{
    rxAfterTuned->setChecked(state);
}

AtuControlDX::AtuControlDX(QWidget* parent) : QPushButton(QStringLiteral("ATU"), parent)
{
    setCheckable(true);
    hide();
}

// A state set to true while no tuner is there emits nothing; a later setActive(true) then emits
// true.
void AtuControlDX::announce()
{
    const bool e = active && state;
    if (e == enabled)
        return;
    enabled = e;
    emit atuEnableChanged(enabled);
}

void AtuControlDX::setActive(bool value)
{
    if (value == active)
        return;
    active = value;
    announce();
    setVisible(active);
}

void AtuControlDX::setState(bool value)
{
    if (value == state)
        return;
    state = value;
    announce();
    setChecked(state);
}
