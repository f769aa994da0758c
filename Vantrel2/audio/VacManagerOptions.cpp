/*
 * Builds an empty tab container that fills its widget without margins; tabs are added from
 * outside, and Qt's parent ownership frees the layout and the tab widget with it.
 */
#include "VacManagerOptions.h"

#include <QTabWidget>
#include <QVBoxLayout>

VacManagerOptions::VacManagerOptions(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VacManagerOptions"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setDocumentMode(false);
    tabWidget->setTabBarAutoHide(true);
    verticalLayout->addWidget(tabWidget);
}
