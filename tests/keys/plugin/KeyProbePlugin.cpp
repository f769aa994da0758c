/*
 * Plug-in that takes the key and knob objects from the manager it is given and works them, so that
 * a test can watch calls crossing the library border.
 */
#include "KeyProbe.h"

#include "DeviceManagerAbstract.h"
#include "KeyControl.h"
#include "KnobControl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

class KeyProbePlugin : public QObject, public KeyProbe
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KeyProbe_iid)
    Q_INTERFACES(KeyProbe)

public:
    void drive(DeviceManagerAbstract* manager) override
    {
        KeyControl* keys = manager->getKeyControl();
        keys->setShift(true);
        keys->setRit(1, true);
        // A short press of function 1, as a panel driver posts it.
        QCoreApplication::postEvent(keys, new QEvent(QEvent::Type(2168)));
        QCoreApplication::postEvent(keys, new QEvent(QEvent::Type(2169)));
        KnobControl* knob = manager->getKnobControl();
        knob->setStepsSHIFT(1, 2);
        knob->switchStep();
    }
    const QMetaObject* keyControlMetaObject() const override { return &KeyControl::staticMetaObject; }
    const QMetaObject* knobControlMetaObject() const override
    {
        return &KnobControl::staticMetaObject;
    }
};

#include "KeyProbePlugin.moc"
