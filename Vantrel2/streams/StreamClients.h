#pragma once

#include "BasicClientSets.h"
#include "StreamClientCore.h"

#include <QObject>
#include <QRunnable>

// The stream clients of one remote connection, as Qt objects: the engine is StreamClientCore; these
// only raise its announcements as signals. Signals come from feeder and worker threads (some while
// a stream server holds its lock): connect them queued.

// Receiver audio at the device's rate converted to the peer's rate.
class AudioReceiverClient : public QObject, public QRunnable, public StreamClientCore
{
    Q_OBJECT

public:
    explicit AudioReceiverClient(quint64 index, WorkerPool* pool = nullptr);
    ~AudioReceiverClient() override;

    // The conversion, as a pool task runs it.
    void run() override;

signals:
    void readyRead(int rx);

protected:
    void announce(int index) override;
};

// Transmit audio at the peer's rate converted to the device's rate.
class AudioTransmitterClient : public QObject, public QRunnable, public StreamClientCore
{
    Q_OBJECT

public:
    explicit AudioTransmitterClient(quint64 index, WorkerPool* pool = nullptr);
    ~AudioTransmitterClient() override;

    void run() override;

signals:
    void needSignal(int rx);

protected:
    void announce(int index) override;
};

// One receiver's IQ at the device's IQ rate converted to the peer's rate.
class IQReceiverChannelClient : public QObject, public StreamClientCore
{
    Q_OBJECT

public:
    explicit IQReceiverChannelClient(quint64 index, WorkerPool* pool = nullptr);
    ~IQReceiverChannelClient() override;

signals:
    void readyRead(int rx);

protected:
    void announce(int index) override;
};

class AudioClientSet : public BasicAudioClientSet<AudioReceiverClient, AudioTransmitterClient>
{
public:
    using BasicAudioClientSet::BasicAudioClientSet;
};

class IqClientSet : public BasicIqClientSet<IQReceiverChannelClient>
{
public:
    using BasicIqClientSet::BasicIqClientSet;
};
