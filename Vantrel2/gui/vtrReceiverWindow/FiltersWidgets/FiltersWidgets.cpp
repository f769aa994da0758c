/*
 * Keeps a row of filter buttons and a combo box on the same preset index. A click reaches the
 * combo box through the button group, and the combo box's index change runs comboIndexChanged,
 * which stores the index, emits filterChanged and clicks the matching button. setFilter joins the
 * same path at the combo box. Button ids, combo indexes and positions in m_buttons are one
 * numbering, which rebuild sets up once setDeviceFunctions has supplied a device.
 */
#include "FiltersWidgets.h"

#include "DeviceFunctionsAbstract.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

FiltersWidgets::FiltersWidgets()
{
    m_widget = new QWidget;
    m_layout = new QHBoxLayout(m_widget);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_label = new QLabel(tr("Filter:"), m_widget);
    m_combo = new QComboBox(m_widget);
    m_combo->setObjectName(QStringLiteral("ComboBoxFilters"));
    m_combo->setMaxVisibleItems(20);
    m_layout->addWidget(m_label);
    m_layout->addWidget(m_combo);
    m_label->hide();
    m_combo->hide();
    m_group = new QButtonGroup(m_widget);
    m_group->setExclusive(true);

    // The two connections form a loop that ends by itself: the click made in comboIndexChanged
    // brings the same index back to the combo box, and setCurrentIndex with an unchanged index
    // emits nothing.
    connect(m_group, &QButtonGroup::idClicked, m_combo, &QComboBox::setCurrentIndex);
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &FiltersWidgets::comboIndexChanged);
}

FiltersWidgets::~FiltersWidgets()
{
    // The guarded pointer is null if a parent has already deleted the container; label, combo box,
    // group and buttons are its children and go with it.
    if (m_widget && !m_widget->parent())
        delete m_widget;
}

void FiltersWidgets::comboIndexChanged(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    m_currentFilter = uint(index);
    emit filterChanged(uint(index));
    m_buttons[index]->click();
}

void FiltersWidgets::setDeviceFunctions(DeviceFunctionsAbstract* functions)
{
    if (functions == m_functions)
        return;
    m_functions = functions;
    rebuild();
}

// Emptying and refilling the combo box passes through index -1 and 0: those transient changes
// are kept from the listeners, who hear one filterChanged(0) at the end.
void FiltersWidgets::rebuild()
{
    if (!m_functions || !m_widget)
        return;
    {
        const QSignalBlocker blocker(m_combo);
        for (QPushButton* button : qAsConst(m_buttons)) {
            m_layout->removeWidget(button);
            m_group->removeButton(button);
            delete button;
        }
        m_buttons.clear();
        m_combo->clear();

        const int presets = m_functions->maxFilterCount();
        // The bound is inclusive to add the "User" entry: with maxFilterCount() 3, ids 0 to 2 are
        // presets and 3 is "User". With no presets one button still exists, which first() below
        // relies on.
        for (int i = 0; i <= presets; ++i) {
            auto* button = new QPushButton(m_widget);
            button->setObjectName(QStringLiteral("ReceiverWindowButtonFilter") + QString::number(i));
            button->setCheckable(true);
            button->setText(i < presets ? m_functions->filterName(uint(m_modulation), uint(i)) : tr("User"));
            button->setVisible(!m_compactMode);
            m_layout->addWidget(button);
            m_group->addButton(button, i);
            m_buttons.append(button);
            m_combo->addItem(button->text());
        }
        m_currentFilter = 0;
        m_buttons.first()->setChecked(true);
        m_combo->setCurrentIndex(0);
    }
    emit filterChanged(0);
}

void FiltersWidgets::setModulation(Modulation index)
{
    if (index == m_modulation)
        return;
    m_modulation = index;
    if (m_widget) {
        // A widget without parent would open as a window of its own on show(), so that call is
        // made only once it has been placed.
        if (index == Modulation::DRM)
            m_widget->hide();
        else if (m_widget->parentWidget())
            m_widget->show();
        else // not placed yet: back to the default, shown with the window that adopts it
            m_widget->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    }
    relabel();
    emit modulationChanged(index);
}

// Buttons carry the device's names; combo entries spell the unit out ("2.7K" reads 2.7 kHz,
// "400" reads 400 Hz). "User" keeps its text.
void FiltersWidgets::relabel()
{
    if (!m_functions)
        return;
    // Stops one short of the end, at "User". Only texts change, so the selected index stays and no
    // filterChanged follows.
    for (int i = 0; i + 1 < m_buttons.size(); ++i) {
        const QString name = m_functions->filterName(uint(m_modulation), uint(i));
        m_buttons[i]->setText(name);
        QString item = name;
        if (item.contains(QLatin1Char('K')))
            item.replace(QLatin1Char('K'), QLatin1String(" kHz"));
        else
            item += tr(" Hz");
        m_combo->setItemText(i, item);
    }
}

void FiltersWidgets::setFilter(uint index)
{
    if (!m_functions || index >= uint(m_buttons.size()) || index == m_currentFilter)
        return;
    m_currentFilter = index;
    // setChecked does not raise idClicked, so filterChanged comes once, from the index change on
    // the next line.
    m_buttons[int(index)]->setChecked(true);
    m_combo->setCurrentIndex(int(index));
}

void FiltersWidgets::setCompactMode(bool enable)
{
    if (enable == m_compactMode)
        return;
    m_compactMode = enable;
    for (QPushButton* button : qAsConst(m_buttons))
        button->setVisible(!enable);
    m_combo->setVisible(enable);
    m_label->setVisible(enable);
}

// Setting every entry to two spaces and back makes the combo box size itself again after a
// change of display scale.
void FiltersWidgets::set4K(bool enable)
{
    Q_UNUSED(enable)
    for (int i = 0; i < m_combo->count(); ++i) {
        const QString text = m_combo->itemText(i);
        m_combo->setItemText(i, QStringLiteral("  "));
        m_combo->setItemText(i, text);
    }
}
