#include "Bridge.h"

#include "ConfigDirectory.h"
#include "WorkerPool.h"

Bridge* Bridge::instance()
{
    static Bridge bridge;
    return &bridge;
}

Bridge::Bridge()
    : m_workerPool(WorkerPool::instance()), m_iqRecorderConfigure(configDirectory() + QLatin1String("/wave"))
{
    qRegisterMetaType<kv::file::IQFileFormat>();
}

WorkerPool* Bridge::workerPool()
{
    return m_workerPool;
}

IQRecorderConfigure* Bridge::iqRecorderConfigure()
{
    return &m_iqRecorderConfigure;
}
