/*
 * Gives the program one place to fetch its service objects. Some accessors forward to a singleton
 * or to a static built on the first call, others return members set up in the constructor. Sound
 * output, VAC and line-out come from functions handed in through setAudioManagers.
 */
#include "Bridge.h"

#include "ConfigDirectory.h"
#include "CwCoreManager.h"
#include "TrafficManager.h"
#include "KvAudioServer.h"
#include "RadioNotchFilterControl.h"
#include "SignalAnalyzerManager.h"
#include "SoundDeviceManager.h"
#include "WorkerPool.h"

Bridge* Bridge::instance()
{
    static Bridge bridge;
    return &bridge;
}

Bridge::Bridge()
    : m_workerPool(WorkerPool::instance()), m_iqRecorderConfigure(configDirectory() + QLatin1String("/wave"))
{
    // Registration lets the type travel through queued signal connections.
    qRegisterMetaType<kv::file::IQFileFormat>();
}

void Bridge::setAudioManagers(AudioManagers managers)
{
    m_audio = std::move(managers);
}

SoundDeviceManagerAbstract* Bridge::soundDeviceManager()
{
    // Lives until the program exits; callers must not delete it.
    static SoundDeviceManager manager;
    return &manager;
}

CwCoreManagerAbstract* Bridge::cwCoreManager()
{
    static CwCoreManager manager;
    return &manager;
}

SoundOutAbstract* Bridge::soundOut()
{
    // Asks the supplied function on each call and caches nothing. Without one the result is null,
    // so callers must check it.
    return m_audio.soundOut ? m_audio.soundOut() : nullptr;
}

TrafficExchangeAbstract* Bridge::trafficManager()
{
    return TrafficManager::instance();
}

VacManagerAbstract* Bridge::vacManager()
{
    return m_audio.vacManager ? m_audio.vacManager() : nullptr;
}

LineOutManagerAbstract* Bridge::lineOutManager()
{
    return m_audio.lineOutManager ? m_audio.lineOutManager() : nullptr;
}

WorkerPool* Bridge::workerPool()
{
    return m_workerPool;
}

IQRecorderConfigure* Bridge::iqRecorderConfigure()
{
    return &m_iqRecorderConfigure;
}

SignalAnalyzerAbstract* Bridge::signalAnalyzerManager()
{
    return SignalAnalyzerManager::instance();
}

RadioNotchFilterControlAbstract* Bridge::radioNotchFilterControl()
{
    return RadioNotchFilterControl::instance();
}

kv::audio::AudioServerAbstract* Bridge::audioServer()
{
    return kv::vtr2::KvAudioServer::instance();
}
