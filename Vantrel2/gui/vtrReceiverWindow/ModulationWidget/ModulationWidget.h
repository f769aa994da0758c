#pragma once

#include "AllClickButton.h"
#include "Modulation.h"
#include "ModulationWidgetForm.h"

#include <QComboBox>
#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QMenu;
class QWidgetAction;

// The mode selector of a receiver window in three presentations that always show one mode: the
// row of mode buttons (this widget), a compact pair (mode button and menu button, whose menu
// shows this row) and a combo box.
//
// The row is the default widget of its own menu's widget action: the menu takes it in while
// shown, and the action would delete it when it dies. The menu therefore stays parentless and is
// destroyed only once this widget is gone.
class ModulationWidget : public QWidget
{
    Q_OBJECT

public:
    ModulationWidget();
    ~ModulationWidget() override;

    Modulation modulation() const { return m_modulation; }
    void setLocked(bool locked);
    QWidget* layoutWidget() const { return m_compact; }
    QComboBox* comboWidget() const { return m_combo; }
    AllClickButton* modeButton() const { return m_modeButton; }
    QPushButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    QButtonGroup* buttonGroup() const { return m_group; }

signals:
    void modulationChanged(Modulation modulation);

public slots:
    void setModulation(Modulation modulation);
    void set4K(bool state);

private:
    Ui_ModulationWidget m_ui;
    // Placed by the receiver window in its own layouts; deleted here when still there.
    QPointer<QWidget> m_compact;
    AllClickButton* m_modeButton;
    QPushButton* m_menuButton;
    QMenu* m_menu;
    QWidgetAction* m_action;
    QButtonGroup* m_group;
    QPointer<QComboBox> m_combo;
    Modulation m_modulation = Modulation::LSB;
};
