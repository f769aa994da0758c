#pragma once

#include <QtPlugin>

class DeviceManagerAbstract;

// A test plug-in that drives the program's key and knob objects through the manager.
class KeyProbe
{
public:
    virtual ~KeyProbe() = default;
    virtual void drive(DeviceManagerAbstract* manager) = 0;
    // The meta-objects the plug-in's code sees.
    virtual const QMetaObject* keyControlMetaObject() const = 0;
    virtual const QMetaObject* knobControlMetaObject() const = 0;
};

#define KeyProbe_iid "Vantrel2.test.KeyProbe"
Q_DECLARE_INTERFACE(KeyProbe, KeyProbe_iid)
