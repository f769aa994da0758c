#pragma once

#include "SoundDevice.h"
#include "StreamCore.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace vtr::sound {

class PortAudioContext;

// Sound devices and streams over PortAudio. The library stays initialised while the provider, or
// any device or stream it made, is alive; every PortAudio call is made under one process-wide lock.
class PortAudioProvider final : public SoundDeviceProvider
{
public:
    PortAudioProvider();
    ~PortAudioProvider() override;

    // Devices with inputs (kind 0) or outputs (kind 1), named "<host API>:<device>".
    std::list<AudioDevicePtr> devices(int kind) override;
    std::shared_ptr<SoundStream> createStream(SoundStreamFormat inFormat, AudioDevicePtr inDevice,
        SoundStreamFormat outFormat, AudioDevicePtr outDevice) override;

    // False when PortAudio could not be initialised: no devices, and nothing opens.
    bool isAvailable() const;

private:
    std::shared_ptr<PortAudioContext> m_context;
};

// One PortAudio stream: capture, playback or both on one host API.
class PortAudioStream final : public SoundStream
{
public:
    PortAudioStream(std::shared_ptr<PortAudioContext> context, SoundStreamFormat inFormat,
        AudioDevicePtr inDevice, SoundStreamFormat outFormat, AudioDevicePtr outDevice);
    ~PortAudioStream() override;

    void setInputDevice(AudioDevicePtr device) override;
    void setOutputDevice(AudioDevicePtr device) override;
    void setInputFormat(SoundStreamFormat format) override;
    void setOutputFormat(SoundStreamFormat format) override;
    bool start(SoundCallback callback) override;
    void stop() override;
    void setInputGain(double dB) override;
    void setOutputGain(double dB) override;
    void setCwCore(std::shared_ptr<CwCoreAbstract> core) override;
    float inputLevel() const override;
    float outputLevel() const override;

    bool isRunning() const { return m_stream != nullptr; }
    std::uint64_t blocks() const { return m_core.blocks(); }
    std::uint64_t xruns() const { return m_core.xruns(); }
    std::uint64_t starvedBlocks() const { return m_core.starvedBlocks(); }

    // PortAudio's callback thread: one hardware period.
    void runPeriod(const float* in, float* out, unsigned long frames, bool xrun);

private:
    void reportXruns() const;

    std::shared_ptr<PortAudioContext> m_context;
    SoundStreamFormat m_inFormat;
    SoundStreamFormat m_outFormat;
    AudioDevicePtr m_inDevice;
    AudioDevicePtr m_outDevice;
    void* m_stream = nullptr; // PaStream
    mutable StreamCore m_core;
    mutable std::uint64_t m_reportedXruns = 0;
    mutable std::int64_t m_lastXrunReport = 0; // steady clock, ms
};

} // namespace vtr::sound
