#pragma once

#include "BridgeAbstract.h"
#include "IQRecorderConfigure.h"

#include <functional>

// The program's service locator: one per process, handed to the device plug-in and to extension
// plug-ins. Each service comes into being at its own first use. Getters of services the program
// does not have yet return null.
class Bridge final : public BridgeAbstract
{
    Q_OBJECT

public:
    // The sound-card output and the VAC and line-out managers live above this library: the
    // program's assembly hands over how to reach each, and each is still built at its first use.
    struct AudioManagers
    {
        std::function<SoundOutAbstract*()> soundOut;
        std::function<VacManagerAbstract*()> vacManager;
        std::function<LineOutManagerAbstract*()> lineOutManager;
    };

    static Bridge* instance();

    void setAudioManagers(AudioManagers managers);

    SoundDeviceManagerAbstract* soundDeviceManager() override;
    CwCoreManagerAbstract* cwCoreManager() override;
    SoundOutAbstract* soundOut() override;
    TrafficExchangeAbstract* trafficManager() override;
    VacManagerAbstract* vacManager() override;
    LineOutManagerAbstract* lineOutManager() override;
    WorkerPool* workerPool() override;
    SignalAnalyzerAbstract* signalAnalyzerManager() override;
    IQRecorderConfigure* iqRecorderConfigure() override;
    RadioNotchFilterControlAbstract* radioNotchFilterControl() override;
    kv::audio::AudioServerAbstract* audioServer() override;

private:
    Bridge();

    WorkerPool* m_workerPool;
    IQRecorderConfigure m_iqRecorderConfigure;
    AudioManagers m_audio;
};
