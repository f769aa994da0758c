#pragma once

#include "PluginAbstract.h"

// Places the PortAudio sound-device provider into the program's sound-device manager at start.
// The provider, its devices and its streams do not depend on this object: they live on after it.
class SoundProviderPlugin final : public PluginAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.new_plugin")
    Q_INTERFACES(PluginAbstract)

public:
    void init(BridgeAbstract* bridge) override;
    void shutdown() override;
};
