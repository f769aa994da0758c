#pragma once

#include <QObject>

class IQRecorderConfigure;
class WorkerPool;

// The program's process-wide services as plug-ins and loosely bound program classes see them.
//
// The order of the virtual getters and of the signals is a binary contract with separately built
// plug-ins (the device plug-in raises atuLock and atuUnlock by position). The full set, in order:
//   soundDeviceManager, cwCoreManager, soundOut, trafficManager, vacManager, lineOutManager,
//   workerPool, signalAnalyzerManager, iqRecorderConfigure, radioNotchFilterControl, audioServer.
// Each getter is declared at its place in that order together with the service it returns.
class BridgeAbstract : public QObject
{
    Q_OBJECT

public:
    explicit BridgeAbstract(QObject* parent = nullptr);
    ~BridgeAbstract() override;

    virtual WorkerPool* workerPool() = 0;
    virtual IQRecorderConfigure* iqRecorderConfigure() = 0;

signals:
    void switchedDisplayDpi(bool highDpi);
    void atuAvalibleChanged(bool);
    void atuEnableChanged(bool);
    void atuLock();
    void atuUnlock();
};
