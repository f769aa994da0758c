#pragma once

#include "SoundDeviceManagerAbstract.h"

#include <memory>
#include <mutex>

// Holds the one sound-device provider. Users take a copy each time they need it, so a provider
// that is replaced lives on until its last user lets it go.
class SoundDeviceManager final : public SoundDeviceManagerAbstract
{
    Q_OBJECT

public:
    using SoundDeviceManagerAbstract::SoundDeviceManagerAbstract;

    void setProvider(std::shared_ptr<SoundDeviceProvider> provider) override;
    std::shared_ptr<SoundDeviceProvider> provider() override;

private:
    std::mutex m_lock; // the provider may be taken from any thread
    std::shared_ptr<SoundDeviceProvider> m_provider;
};
