#pragma once

#include "PluginIid.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtPlugin>

class DeviceManagerAbstract;
class QLayout;
class QSettings;

// A CAT plug-in as the program drives it. Packed commands travel as QVariant command lists.
class CatAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString name() { return QStringLiteral("No name"); }
    virtual bool attach(QLayout* layout, bool, bool)
    {
        Q_UNUSED(layout)
        return false;
    }
    virtual void detach() {}
    virtual void spare() {}
    virtual void writeSettings(QSettings* settings) = 0;
    virtual void readSettings(QSettings* settings) = 0;
    virtual void saveProfile(QSettings* settings) { Q_UNUSED(settings) }
    virtual void loadProfile(QSettings* settings) { Q_UNUSED(settings) }
    virtual void setManager(DeviceManagerAbstract* manager) { Q_UNUSED(manager) }

    // Also slots: a connection reaches the plug-in's own implementation.
public slots:
    virtual void setCommand(QVariant cmd) = 0;
    virtual void setChannels(uint receivers) { Q_UNUSED(receivers) }

signals:
    void sCommand(QVariant cmd);
};

Q_DECLARE_INTERFACE(CatAbstract, VTR_PLUGIN_IID)
