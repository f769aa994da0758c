/*
 * Hands a PortAudio provider to the program's sound-device manager, provided that the manager
 * exists and PortAudio initialised.
 */
#include "SoundProviderPlugin.h"

#include "BridgeAbstract.h"
#include "PortAudioProvider.h"
#include "SoundDeviceManagerAbstract.h"

#include <spdlog/spdlog.h>

void SoundProviderPlugin::init(BridgeAbstract* bridge)
{
    SoundDeviceManagerAbstract* manager = bridge ? bridge->soundDeviceManager() : nullptr;
    if (!manager) {
        spdlog::warn("Sound: the program has no sound-device manager; sound cards stay unused");
        return;
    }
    auto provider = std::make_shared<vtr::sound::PortAudioProvider>();
    // The manager is left untouched here, and the unused provider is destroyed on return.
    if (!provider->isAvailable())
        return;
    manager->setProvider(std::move(provider));
}

void SoundProviderPlugin::shutdown() {}
