#pragma once

#include "BridgeAbstract.h"
#include "IQRecorderConfigure.h"

// The program's service locator: one per process, handed to the device plug-in and to extension
// plug-ins. Each service comes into being at its own first use.
class Bridge final : public BridgeAbstract
{
    Q_OBJECT

public:
    static Bridge* instance();

    WorkerPool* workerPool() override;
    IQRecorderConfigure* iqRecorderConfigure() override;

private:
    Bridge();

    WorkerPool* m_workerPool;
    IQRecorderConfigure m_iqRecorderConfigure;
};
