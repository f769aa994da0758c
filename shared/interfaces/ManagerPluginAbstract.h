#pragma once

#include <QString>
#include <QtPlugin>

class DeviceManagerAbstract;

// The manager plug-in's own identifier. Device, CAT and panel plug-ins answer the shared plug-in
// identifier too, so the manager loader accepts only objects that also answer this one.
#define VTR_MANAGER_PLUGIN_IID "Korvane.Vantrel2.manager"

// A plug-in from the program folder's "manager" sub-folder; it is handed the manager at start.
class ManagerPluginAbstract
{
public:
    virtual ~ManagerPluginAbstract() = default;
    virtual QString name() const = 0;
    virtual void setManager(DeviceManagerAbstract* manager) = 0;
};

Q_DECLARE_INTERFACE(ManagerPluginAbstract, VTR_MANAGER_PLUGIN_IID)
