#pragma once

#include "PluginIid.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtPlugin>

class DeviceManagerAbstract;
class QLayout;
class QSettings;

// A control-panel plug-in as the program drives it. Packed commands travel as QVariant command
// lists; attach() receives the program's service locator as an untyped pointer.
class VelkorAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString name() { return QStringLiteral("No name"); }
    virtual bool attach(void* services, QLayout* layout, bool, bool)
    {
        Q_UNUSED(services)
        Q_UNUSED(layout)
        return false;
    }
    virtual void close() {}
    virtual void writeSettings(QSettings* settings) = 0;
    virtual void readSettings(QSettings* settings) = 0;
    virtual void saveProfile(QSettings* settings) { Q_UNUSED(settings) }
    virtual void loadProfile(QSettings* settings) { Q_UNUSED(settings) }
    virtual void retranslate() {}
    // The plug-in's own command object.
    virtual QObject* command() = 0;
    virtual void setManager(DeviceManagerAbstract* manager) { Q_UNUSED(manager) }

    // Also slots: a connection reaches the plug-in's own implementation.
public slots:
    virtual void setCommand(QVariant string) = 0;
    virtual void setChannels(uint value) { Q_UNUSED(value) }

signals:
    void sCommand(QVariant);
};

Q_DECLARE_INTERFACE(VelkorAbstract, VTR_PLUGIN_IID)
