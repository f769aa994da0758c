#pragma once

#include "SoundDevice.h"

#include <QObject>

#include <memory>

class CwCoreAbstract;

// One line-out channel: a sound-card output and a recording file fed from one source.
class LineOutAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setSource(SoundCallback source) = 0;
    virtual bool isOpened() = 0;
    virtual void openSC() = 0;
    virtual void closeSC() = 0;
    virtual bool isOpenedSC() = 0;
    virtual void openWave() = 0;
    virtual void closeWave() = 0;
    virtual bool isOpenedWave() = 0;
    virtual SoundStreamFormat format() = 0;
    virtual std::shared_ptr<CwCoreAbstract> cwCoreSC() = 0;
    virtual std::shared_ptr<CwCoreAbstract> cwCoreWave() = 0;

signals:
    void opened();
    void closed();
    void openedSC();
    void closedSC();
    void openedWave();
    void closedWave();
    void bufferSizeChanged(uint samples); // declared; no channel emits it
};

// The line-out channels, one per transceiver.
class LineOutManagerAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setChannelCount(uint count) = 0;
    virtual uint channelCount() = 0;
    // Empty when index is not below the count.
    virtual std::shared_ptr<LineOutAbstract> channel(uint index) = 0;
};
