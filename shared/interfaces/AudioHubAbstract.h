#pragma once

#include <QObject>
#include <QtGlobal>
#include <QtPlugin>

#include <memory>

// The in-process audio hub's contract, shared by the program and the plug-ins that join audio
// through it. Plain abstract classes; spans cross deliverables by value.
namespace kv::audio {

// Two 32-bit floats, left then right.
struct AudioFrame
{
    float left;
    float right;
};

// A run of frames the span does not own: a destination may change them, a read overwrites them.
// The count is never negative; frames is null only when count is 0.
struct AudioSpan
{
    qint64 count = 0;
    AudioFrame* frames = nullptr;
};

class AudioSrcAbstract
{
public:
    virtual ~AudioSrcAbstract() = default;
    // Fills all count frames; false (and zeros) when it had too little real audio.
    virtual bool read(AudioSpan span) = 0;
};

class AudioDstAbstract
{
public:
    virtual ~AudioDstAbstract() = default;
    virtual bool write(AudioSpan span) = 0;
};

class AudioEventListenerAbstract
{
public:
    virtual ~AudioEventListenerAbstract() = default;
    virtual void onNotify() = 0;
    virtual void onEnableChanged(bool enabled) = 0;
    virtual void onLevelChanged(float dB) = 0;
};

class AudioServerAbstract
{
public:
    virtual ~AudioServerAbstract() = default;
    virtual bool write(AudioSpan span) = 0;
    virtual bool read(AudioSpan span) = 0;
    virtual void setEnable(bool enabled) = 0;
    virtual void setLevel(float dB) = 0;
    virtual void notifyListeners() = 0;
    virtual void addListener(std::shared_ptr<AudioEventListenerAbstract> listener) = 0;
    virtual void addDestination(std::shared_ptr<AudioDstAbstract> destination) = 0;
    virtual void addSource(std::shared_ptr<AudioSrcAbstract> source) = 0;
    virtual void removeListener(std::shared_ptr<AudioEventListenerAbstract> listener) = 0;
    virtual void removeDestination(std::shared_ptr<AudioDstAbstract> destination) = 0;
    virtual void removeSource(std::shared_ptr<AudioSrcAbstract> source) = 0;
};

} // namespace kv::audio

// Lets a hub object answer qt_metacast("AudioServerAbstract") with its interface part.
Q_DECLARE_INTERFACE(kv::audio::AudioServerAbstract, "AudioServerAbstract")
