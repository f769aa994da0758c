#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

class CwCoreAbstract;

// The sound-card back end as the program sees it. A plug-in from outside the system supplies the
// provider (through the sound-device manager); without one there are no devices and nothing opens.

// One block: captured samples (interleaved, inChannels per frame; empty without capture), the
// playback block to fill (interleaved, outChannels per frame), the two channel counts. The result
// says whether the block was produced.
using SoundCallback = std::function<bool(
    std::vector<float>& in, std::vector<float>& out, std::uint64_t inChannels, std::uint64_t outChannels)>;

struct SoundStreamFormat
{
    std::uint64_t sampleRate = 0; // Hz
    std::uint64_t channels = 0;
    std::uint64_t bufferSamples = 0; // block length, samples per channel
};

// One sound device, always held by shared pointer. Its name reads "driver:device".
class AudioDeviceInfo
{
public:
    virtual ~AudioDeviceInfo() = default;
    virtual QString name() const = 0;
    virtual int channelCount() const = 0;
};

using AudioDevicePtr = std::shared_ptr<AudioDeviceInfo>;

// An input and/or output stream. Nothing runs before start(); the callback then runs once per
// block on the stream's own audio thread, and not once stop() has returned.
class SoundStream
{
public:
    virtual ~SoundStream() = default;
    virtual void setInputDevice(AudioDevicePtr device) = 0;
    virtual void setOutputDevice(AudioDevicePtr device) = 0;
    virtual void setInputFormat(SoundStreamFormat format) = 0;
    virtual void setOutputFormat(SoundStreamFormat format) = 0;
    virtual bool start(SoundCallback callback) = 0;
    virtual void stop() = 0;
    virtual void setInputGain(double dB) = 0;
    virtual void setOutputGain(double dB) = 0;
    virtual void setCwCore(std::shared_ptr<CwCoreAbstract> core) = 0;
    virtual float inputLevel() const = 0; // dB
    virtual float outputLevel() const = 0; // dB
};

class SoundDeviceProvider
{
public:
    enum DeviceKind { Capture = 0, Playback = 1 };

    virtual ~SoundDeviceProvider() = default;
    // Kind 0 capture devices, kind 1 playback devices, in the order the selectors show them.
    virtual std::list<AudioDevicePtr> devices(int kind) = 0;
    virtual std::shared_ptr<SoundStream> createStream(SoundStreamFormat inFormat,
        AudioDevicePtr inDevice, SoundStreamFormat outFormat, AudioDevicePtr outDevice) = 0;
};

Q_DECLARE_METATYPE(std::shared_ptr<AudioDeviceInfo>)
