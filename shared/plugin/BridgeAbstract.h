#pragma once

#include <QObject>

class CwCoreManagerAbstract;
class IQRecorderConfigure;
class LineOutManagerAbstract;
class RadioNotchFilterControlAbstract;
class SignalAnalyzerAbstract;
class SoundDeviceManagerAbstract;
class SoundOutAbstract;
class TrafficExchangeAbstract;
class VacManagerAbstract;
class WorkerPool;
namespace kv::audio {
class AudioServerAbstract;
}

// The program's process-wide services as plug-ins and loosely bound program classes see them.
//
// The order of the virtual getters and of the signals is a binary contract with separately built
// plug-ins (the device plug-in raises atuLock and atuUnlock by position): nothing is inserted or
// moved. A getter may return null while the service it names is not part of the program yet.
class BridgeAbstract : public QObject
{
    Q_OBJECT

public:
    explicit BridgeAbstract(QObject* parent = nullptr);
    ~BridgeAbstract() override;

    virtual SoundDeviceManagerAbstract* soundDeviceManager() = 0;
    virtual CwCoreManagerAbstract* cwCoreManager() = 0;
    virtual SoundOutAbstract* soundOut() = 0;
    virtual TrafficExchangeAbstract* trafficManager() = 0;
    virtual VacManagerAbstract* vacManager() = 0;
    virtual LineOutManagerAbstract* lineOutManager() = 0;
    virtual WorkerPool* workerPool() = 0;
    virtual SignalAnalyzerAbstract* signalAnalyzerManager() = 0;
    virtual IQRecorderConfigure* iqRecorderConfigure() = 0;
    virtual RadioNotchFilterControlAbstract* radioNotchFilterControl() = 0;
    // The in-process audio hub.
    virtual kv::audio::AudioServerAbstract* audioServer() = 0;

signals:
    void switchedDisplayDpi(bool highDpi);
    void atuAvalibleChanged(bool);
    void atuEnableChanged(bool);
    void atuLock();
    void atuUnlock();
};
