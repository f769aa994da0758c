/*
 * Sets up a plain 800 by 600 window titled with the application's name and version at
 * construction.
 */
#include "TemporaryMainWindow.h"

#include <QCoreApplication>

TemporaryMainWindow::TemporaryMainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TemporaryMainWindow"));
    setWindowTitle(QCoreApplication::applicationName() + QLatin1Char(' ')
                   + QCoreApplication::applicationVersion());
    resize(800, 600);
}
