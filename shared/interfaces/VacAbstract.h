#pragma once

#include "SoundDevice.h"

#include <QObject>

#include <memory>

// One virtual audio cable: one stream with the transmit capture device as input and the receive
// playback device as output, and a block callback supplied by the device plug-in.
class VacAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setSource(SoundCallback source) = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() = 0;
    virtual void reserved1() {}
    virtual void reserved2() {}
    virtual SoundStreamFormat format() = 0;

signals:
    void opened();
    void closed();
    void bufferSizeChanged(uint samples);
};

class VacManagerAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setChannelCount(uint count) = 0;
    virtual int channelCount() = 0;
    // Empty when index is not below the count.
    virtual std::shared_ptr<VacAbstract> channel(uint index) = 0;
};
