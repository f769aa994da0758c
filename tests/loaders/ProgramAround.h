#pragma once

#include "LoaderFixture.h"

#include "CwKeyControl.h"
#include "HighResTimer.h"
#include "KeyControl.h"
#include "KnobControl.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "SensorsControl.h"

#include <QMetaObject>

namespace loadertest {

// What the main window has made before it creates the loaders: the manager loader with its
// manager, given the key control, the timer, the key dispatchers and the sensors.
struct ProgramAround
{
    ProgramAround()
    {
        managerLoader.setManager(manager);
        manager->cwKeyControl = CwKeyControl::instance();
        manager->highResTimer = &timer;
        manager->setKeyControl(KeyControl::instance());
        manager->setKnobControl(KnobControl::instance());
        manager->sensors = SensorsControl::instance();
        timer.startTicks();
    }
    ~ProgramAround() { timer.stopTicks(); }

    HighResTimer timer;
    ManagerLoader managerLoader;
    Manager* manager = new Manager; // owned by the loader
};

template <typename T>
const char* typeName();
template <> inline const char* typeName<uint>() { return "uint"; }
template <> inline const char* typeName<int>() { return "int"; }
template <> inline const char* typeName<bool>() { return "bool"; }
template <> inline const char* typeName<double>() { return "double"; }

// Emits a plug-in's signal by name, on the calling thread, as the plug-in's own code does.
template <typename... A>
bool emitSignal(QObject* plugin, const char* signal, A... args)
{
    return QMetaObject::invokeMethod(plugin, signal, Qt::DirectConnection, QArgument<A>(typeName<A>(), args)...);
}

} // namespace loadertest
