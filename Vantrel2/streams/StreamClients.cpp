/*
 * Joins the Qt side of each stream client to its engine: the constructors give StreamClientCore
 * its kind, index and pool, and the engine's announce() call comes back out as a signal carrying
 * the index.
 */
#include "StreamClients.h"

AudioReceiverClient::AudioReceiverClient(quint64 index, WorkerPool* pool)
    : StreamClientCore(Kind::AudioReceiver, index, pool)
{
    setAutoDelete(false);
}

AudioReceiverClient::~AudioReceiverClient()
{
    // Called here because, once this body ends, a virtual announce() no longer reaches this class.
    stop();
}

void AudioReceiverClient::run()
{
    convert();
}

void AudioReceiverClient::announce(int index)
{
    emit readyRead(index);
}

AudioTransmitterClient::AudioTransmitterClient(quint64 index, WorkerPool* pool)
    : StreamClientCore(Kind::AudioTransmitter, index, pool)
{
    setAutoDelete(false);
}

AudioTransmitterClient::~AudioTransmitterClient()
{
    stop();
}

void AudioTransmitterClient::run()
{
    convert();
}

void AudioTransmitterClient::announce(int index)
{
    emit needSignal(index);
}

IQReceiverChannelClient::IQReceiverChannelClient(quint64 index, WorkerPool* pool)
    : StreamClientCore(Kind::Iq, index, pool)
{
}

IQReceiverChannelClient::~IQReceiverChannelClient()
{
    stop();
}

void IQReceiverChannelClient::announce(int index)
{
    emit readyRead(index);
}
