#pragma once

#include "SoundDevice.h"

#include <QThread>

#include <memory>

class CwCoreAbstract;

// One output of a line-out channel: the sound card or the WAV file.
class LineOutDeviceAbstract : public QThread
{
    Q_OBJECT

public:
    using QThread::QThread;

    virtual bool open(SoundCallback reader) = 0;
    virtual bool close() = 0;
    virtual bool isOpened() = 0;
    virtual void setCwCore(std::shared_ptr<CwCoreAbstract> core) = 0;
};
