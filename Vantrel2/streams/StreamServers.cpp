/*
 * Puts two process-wide servers in front of the stream hubs. Stream calls and set registration go
 * straight to a hub, which does the locking and the walk over the sets. The running flags and the
 * transmit request and source are atomics outside the hub's lock; the forwarding calls here do not
 * consult them.
 */
#include "StreamServers.h"

AudioServer* AudioServer::instance()
{
    WorkerPool::instance(); // built first, so it outlives the server
    static AudioServer server;
    return &server;
}

AudioServer::AudioServer() = default;

AudioServer::~AudioServer()
{
    m_running.store(false);
    // Only forgets the registered pointers; the sets belong to their connections.
    m_hub.clear();
}

void AudioServer::setSampleRate(double rate)
{
    m_hub.setSampleRate(rate);
}

bool AudioServer::isRxAudioActive(quint32 trx)
{
    return m_hub.isRxAudioActive(trx);
}

void AudioServer::writeRxAudio(quint32 trx, const Frame* frames, int count)
{
    m_hub.writeRxAudio(trx, frames, count);
}

bool AudioServer::readTxAudio(quint32 trx, Frame* frames, int count)
{
    return m_hub.readTxAudio(trx, frames, count);
}

void AudioServer::requestTxAudio()
{
    m_hub.requestTxAudio();
}

void AudioServer::advanceTxClock(quint32 trx, float amount)
{
    m_hub.advanceTxClock(trx, amount);
}

void AudioServer::addClientSet(AudioClientSet* set)
{
    m_hub.addClientSet(set);
}

void AudioServer::removeClientSet(AudioClientSet* set)
{
    m_hub.removeClientSet(set);
}

// The main window sets the servers running when it is built: the clients' transforms get their
// plans then, off the stream threads.
void AudioServer::setRunning(bool running)
{
    if (running)
        warmUpStreamFftPlans();
    // Set after the warm-up, so whoever sees the server running finds the plans made.
    m_running.store(running);
}

void AudioServer::setReceiverCount(int count)
{
    // Kept for receiverCount() alone: unlike the IQ hub, the audio hub does not check trx against
    // it.
    m_receiverCount.store(count);
}

IqServer* IqServer::instance()
{
    WorkerPool::instance();
    static IqServer server;
    return &server;
}

IqServer::IqServer() = default;

IqServer::~IqServer()
{
    m_running.store(false);
    m_hub.clear();
}

void IqServer::writeIq(quint32 receiver, const Sample* samples, int count)
{
    m_hub.writeIq(receiver, samples, count);
}

bool IqServer::hasClients()
{
    // Reads an atomic the hub updates with each list change, so a feeder can ask without waiting
    // for a walk to finish.
    return m_hub.hasClients();
}

void IqServer::setTxRequest(bool state)
{
    m_txRequest.store(state);
}

bool IqServer::txRequest()
{
    return m_txRequest.load();
}

void IqServer::setTxSource(int source)
{
    m_txSource.store(source);
}

int IqServer::txSource()
{
    return m_txSource.load();
}

void IqServer::addClientSet(IqClientSet* set)
{
    m_hub.addClientSet(set);
}

void IqServer::removeClientSet(IqClientSet* set)
{
    m_hub.removeClientSet(set);
}

void IqServer::setRunning(bool running)
{
    if (running)
        warmUpStreamFftPlans();
    m_running.store(running);
}

void IqServer::setReceiverCount(int count)
{
    // Bounds writeIq(): with a count of 2, receivers 0 and 1 are served and 2 is dropped; zero or
    // a negative count serves none.
    m_hub.setReceiverCount(count);
}
