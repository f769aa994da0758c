/*
 * Keeps the mode row, the compact pair and the combo box on one mode. Presses in the row, combo
 * changes and clicks on the mode button all lead to setModulation, which stores the mode, moves
 * the other views and emits modulationChanged once per change. The views answer these moves with
 * signals of their own; the nested calls find the mode already stored and go no further than
 * closing the menu.
 */
#include "ModulationWidget.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QWidgetAction>

#include <memory>

namespace {

// Owns the menu on behalf of a widget and destroys it at the very end of that widget's
// destruction, once guarded pointers to the widget (the action's among them) read null.
struct MenuKeeper : QObjectUserData
{
    std::unique_ptr<QMenu> menu;
};

// Each registerUserData() call hands out a new id, so one is kept for all instances.
uint menuKeeperId()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    static const uint id = QObject::registerUserData();
    QT_WARNING_POP
    return id;
}

} // namespace

ModulationWidget::ModulationWidget()
    : QWidget(nullptr)
{
    m_ui.setupUi(this);
    if (objectName() == QLatin1String("ModulationWidget"))
        setObjectName(QStringLiteral("WidgetMode"));

    m_compact = new QWidget;
    auto* pair = new QHBoxLayout(m_compact);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(0);
    m_modeButton = new AllClickButton(m_compact);
    m_modeButton->setObjectName(QStringLiteral("ButtonModulation"));
    m_menuButton = new QPushButton(m_compact);
    m_menuButton->setObjectName(QStringLiteral("ButtonModulationMenu"));
    pair->addWidget(m_modeButton);
    pair->addWidget(m_menuButton);

    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("MenuModulation"));
    m_action = new QWidgetAction(m_menu);
    m_action->setDefaultWidget(this);
    m_menu->addAction(m_action);
    // setMenu does not take ownership, hence the keeper below.
    m_menuButton->setMenu(m_menu);
    auto* keeper = new MenuKeeper;
    keeper->menu.reset(m_menu);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    setUserData(menuKeeperId(), keeper);
    QT_WARNING_POP

    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (int i = 0; i < Ui_ModulationWidget::kButtons; ++i)
        m_group->addButton(m_ui.buttons[i], i);

    m_combo = new QComboBox;
    m_combo->setObjectName(QStringLiteral("ComboBoxTrxModulation"));
    for (int i = 0; i < Ui_ModulationWidget::kButtons; ++i)
        m_combo->addItem(m_ui.buttons[i]->text());
    m_combo->setMaxVisibleItems(100);
    m_combo->setLayoutDirection(Qt::RightToLeft);
    m_combo->setCurrentIndex(m_modulation);

    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { setModulation(Modulation(index)); });
    // Setting the combo box already runs setModulation if the index changes. The direct call
    // matters when the current mode is pressed again: the combo box then stays silent, and the
    // menu still has to close.
    connect(m_group, &QButtonGroup::idPressed, this, [this](int id) {
        m_combo->setCurrentIndex(id);
        setModulation(Modulation(id));
    });
    connect(this, &ModulationWidget::modulationChanged, this, [this](Modulation m) {
        QAbstractButton* b = m_group->button(m);
        m_modeButton->setText(b->text());
        m_modeButton->setToolTip(b->toolTip());
    });
    // Left click steps up and right click steps down, both wrapping: from LSB (3) to USB (4) or
    // DSB (2), from DRM to 0, and from AM to 10, the last button.
    connect(m_modeButton, &AllClickButton::leftClicked, this,
            [this] { setModulation(Modulation(m_modulation == Modulation::DRM ? 0 : m_modulation + 1)); });
    connect(m_modeButton, &AllClickButton::rightClicked, this,
            [this] { setModulation(Modulation(m_modulation == Modulation::AM ? 10 : m_modulation - 1)); });

    m_compact->hide();
    m_combo->hide();
    // No modulationChanged has been emitted yet, so the first caption is copied by hand.
    QAbstractButton* current = m_group->button(m_modulation);
    m_modeButton->setText(current->text());
    m_modeButton->setToolTip(current->toolTip());
}

ModulationWidget::~ModulationWidget()
{
    // The menu gives this widget back; the action, which still names it as its default widget,
    // dies with the menu once the widget's own destruction has finished.
    m_menu->removeAction(m_action);
    delete m_combo;
    delete m_compact;
}

void ModulationWidget::setModulation(Modulation modulation)
{
    const Modulation value = Modulation(qBound(0, int(modulation), modulationCount - 1));
    if (value != m_modulation) {
        // Stored before click(), which also emits pressed and so calls back here; otherwise the
        // nested call would see a change again and recurse.
        m_modulation = value;
        m_group->button(value)->click();
        m_combo->setCurrentIndex(value);
        emit modulationChanged(value);
    }
    m_menu->close();
}

void ModulationWidget::set4K(bool)
{
    for (int i = 0; i < m_combo->count(); ++i) {
        const QString text = m_combo->itemText(i);
        m_combo->setItemText(i, QStringLiteral("  "));
        m_combo->setItemText(i, text);
    }
}

void ModulationWidget::setLocked(bool locked)
{
    // Blocks the user's clicks only; setModulation still works from code.
    m_modeButton->setDisabled(locked);
    m_menuButton->setDisabled(locked);
    m_compact->setDisabled(locked);
    m_combo->setDisabled(locked);
}
