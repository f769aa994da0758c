#pragma once

#include "DeviceManagerAbstract.h"

#include <QString>
#include <QStringList>

namespace vtr::test::plugins {

// The names of the manager's service pointers that are set, in member order.
inline QString managerServices(const DeviceManagerAbstract& manager)
{
    QStringList set;
    if (manager.monButton)
        set << QStringLiteral("monButton");
    if (manager.highResTimer)
        set << QStringLiteral("highResTimer");
    if (manager.sensors)
        set << QStringLiteral("sensors");
    if (manager.antennaSwitcher)
        set << QStringLiteral("antennaSwitcher");
    if (manager.cwKeyControl)
        set << QStringLiteral("cwKeyControl");
    return set.join(QLatin1Char(','));
}

} // namespace vtr::test::plugins
