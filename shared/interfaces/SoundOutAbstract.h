/*
 * A sound-card output is opened, closed and queried through this interface, which takes the block
 * callback and hands back the stream format and a CW core. reserved() does nothing unless
 * overridden.
 */
#pragma once

#include "SoundDevice.h"

#include <QObject>

#include <memory>

class CwCoreAbstract;

// The sound-card output: asks its source for each playback block.
class SoundOutAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setSource(SoundCallback source) = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() = 0;
    virtual bool isEnabled() = 0;
    virtual void reserved() {}
    virtual SoundStreamFormat format() = 0;
    virtual std::shared_ptr<CwCoreAbstract> cwCore() = 0;

signals:
    void opened();
    void closed();
    void bufferSizeChanged(uint samples);
};
