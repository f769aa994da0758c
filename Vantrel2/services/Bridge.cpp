#include "Bridge.h"

#include "ConfigDirectory.h"

Bridge* Bridge::instance()
{
    static Bridge bridge;
    return &bridge;
}

Bridge::Bridge() : m_iqRecorderConfigure(configDirectory() + QLatin1String("/wave"))
{
    qRegisterMetaType<kv::file::IQFileFormat>();
}

IQRecorderConfigure* Bridge::iqRecorderConfigure()
{
    return &m_iqRecorderConfigure;
}
