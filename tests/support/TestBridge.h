#pragma once

#include "BridgeAbstract.h"

namespace vtr::test {

// A service locator for tests of code that receives the Bridge (the device plug-in above all):
// each getter returns what the test placed in the matching member, null by default. Include it
// from a test that links vtr_shared_plugin.
class TestBridge : public BridgeAbstract
{
public:
    SoundDeviceManagerAbstract* soundDeviceManager() override { return soundDevices; }
    CwCoreManagerAbstract* cwCoreManager() override { return cwCores; }
    SoundOutAbstract* soundOut() override { return soundOutput; }
    TrafficExchangeAbstract* trafficManager() override { return traffic; }
    VacManagerAbstract* vacManager() override { return vacs; }
    LineOutManagerAbstract* lineOutManager() override { return lineOuts; }
    WorkerPool* workerPool() override { return pool; }
    SignalAnalyzerAbstract* signalAnalyzerManager() override { return analyzer; }
    IQRecorderConfigure* iqRecorderConfigure() override { return iqRecorder; }
    RadioNotchFilterControlAbstract* radioNotchFilterControl() override { return notches; }
    kv::audio::AudioServerAbstract* audioServer() override { return audioHub; }

    SoundDeviceManagerAbstract* soundDevices = nullptr;
    CwCoreManagerAbstract* cwCores = nullptr;
    SoundOutAbstract* soundOutput = nullptr;
    TrafficExchangeAbstract* traffic = nullptr;
    VacManagerAbstract* vacs = nullptr;
    LineOutManagerAbstract* lineOuts = nullptr;
    WorkerPool* pool = nullptr;
    SignalAnalyzerAbstract* analyzer = nullptr;
    IQRecorderConfigure* iqRecorder = nullptr;
    RadioNotchFilterControlAbstract* notches = nullptr;
    kv::audio::AudioServerAbstract* audioHub = nullptr;
};

} // namespace vtr::test
