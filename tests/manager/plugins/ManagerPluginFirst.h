#pragma once

#include "ManagerPluginAbstract.h"
#include "SharedPluginTag.h"

#include <QObject>

// A manager plug-in that records the manager it was given in its "manager" property.
class ManagerPluginFirst : public QObject, public SharedPluginTag, public ManagerPluginAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin")
    Q_INTERFACES(SharedPluginTag ManagerPluginAbstract)

public:
    QString name() const override { return QStringLiteral("ManagerPluginFirst"); }
    void setManager(DeviceManagerAbstract* manager) override;
};
