#pragma once

#include "Modulation.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class DeviceFunctionsAbstract;
class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The receive-filter preset selector of a receiver window: one checkable button per preset of the
// device plus "User" (the last), or a combo box with the same entries in compact mode. The
// container is made without parent for the window to place; deleted here unless adopted.
class FiltersWidgets : public QObject
{
    Q_OBJECT

public:
    FiltersWidgets();
    ~FiltersWidgets() override;

    QWidget* widget() const { return m_widget; }

    // Rebuilds the buttons when the pointer differs from the one held.
    void setDeviceFunctions(DeviceFunctionsAbstract* functions);
    DeviceFunctionsAbstract* deviceFunctions() const { return m_functions; }

    bool compactMode() const { return m_compactMode; }
    uint currentFilter() const { return m_currentFilter; }
    Modulation modulation() const { return m_modulation; }

public slots:
    void setModulation(Modulation index);
    void setFilter(uint index);
    void setCompactMode(bool enable);
    void set4K(bool enable);

signals:
    void modulationChanged(Modulation);
    void filterChanged(uint);

private:
    void rebuild();
    void relabel();
    void comboIndexChanged(int index);

    bool m_compactMode = false;
    uint m_currentFilter = 0;
    Modulation m_modulation = Modulation::AM;
    DeviceFunctionsAbstract* m_functions = nullptr;

    QPointer<QWidget> m_widget;
    QHBoxLayout* m_layout = nullptr;
    QLabel* m_label = nullptr;
    QComboBox* m_combo = nullptr;
    QButtonGroup* m_group = nullptr;
    QList<QPushButton*> m_buttons;
};
