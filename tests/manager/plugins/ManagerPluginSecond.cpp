/*
 * Behaves as ManagerPluginFirst does; tests tell the two apart by class name.
 */
#include "ManagerPluginSecond.h"

#include "DeviceManagerAbstract.h"

void ManagerPluginSecond::setManager(DeviceManagerAbstract* manager)
{
    setProperty("manager", QVariant::fromValue<QObject*>(manager));
}
