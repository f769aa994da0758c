#pragma once

#include <QWidget>

class QTabWidget;
class QVBoxLayout;

// The tabs of the VAC channels' pages; the tab bar hides while there is a single tab.
class VacManagerOptions : public QWidget
{
    Q_OBJECT

public:
    explicit VacManagerOptions(QWidget* parent = nullptr);

    QVBoxLayout* verticalLayout;
    QTabWidget* tabWidget;
};
