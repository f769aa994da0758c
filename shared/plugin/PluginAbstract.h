#pragma once

#include <QObject>

class BridgeAbstract;

// Interface of an extension plug-in. The order of the virtual operations is a binary contract
// with separately built plug-ins.
class PluginAbstract : public QObject
{
    Q_OBJECT

public:
    explicit PluginAbstract(QObject* parent = nullptr);
    ~PluginAbstract() override;

    // Called once right after loading, with the program's service locator.
    virtual void init(BridgeAbstract* bridge) = 0;
    // Called when the main window goes, before the plug-in object is deleted.
    virtual void shutdown() = 0;
};

#define PluginAbstract_iid "Korvane.Vantrel2.new_plugin"
Q_DECLARE_INTERFACE(PluginAbstract, PluginAbstract_iid)
