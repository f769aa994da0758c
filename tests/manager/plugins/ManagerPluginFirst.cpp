/*
 * Stores the manager as a QObject pointer, which tests read back by property name.
 */
#include "ManagerPluginFirst.h"

#include "DeviceManagerAbstract.h"

void ManagerPluginFirst::setManager(DeviceManagerAbstract* manager)
{
    setProperty("manager", QVariant::fromValue<QObject*>(manager));
}
