#pragma once

#include "SoundDevice.h"

#include <QObject>

#include <memory>

// Holds the sound-device provider that a plug-in places at start; everything that opens a sound
// card takes the provider from here each time it needs it.
class SoundDeviceManagerAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setProvider(std::shared_ptr<SoundDeviceProvider> provider) = 0;
    virtual std::shared_ptr<SoundDeviceProvider> provider() = 0;
};
