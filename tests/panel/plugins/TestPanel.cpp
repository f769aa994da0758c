/*
 * Stores a marker in the settings, reads it back into a property and answers each command with a
 * two-item list.
 */
#include "TestPanel.h"

#include <QSettings>

void TestPanel::writeSettings(QSettings* settings)
{
    settings->setValue("TestPanel/written", true);
}

void TestPanel::readSettings(QSettings* settings)
{
    setProperty("read", settings->value("TestPanel/written"));
}

void TestPanel::setCommand(QVariant string)
{
    setProperty("lastCommand", string);
    emit sCommand(QVariantList{QStringLiteral("echo"), string});
}
