#pragma once

#include "BridgeAbstract.h"
#include "IQRecorderConfigure.h"

// The program's service locator: one per process, handed to the device plug-in and to extension
// plug-ins. Each service comes into being at its own first use. Getters of services the program
// does not have yet return null.
class Bridge final : public BridgeAbstract
{
    Q_OBJECT

public:
    static Bridge* instance();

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
};
