#pragma once

#include "CwCoreAbstract.h"
#include "SoundDevice.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vtr::test {

// A device with a scripted name and channel count.
class FakeSoundDevice final : public AudioDeviceInfo
{
public:
    FakeSoundDevice(QString name, int channels) : m_name(std::move(name)), m_channels(channels) {}
    QString name() const override { return m_name; }
    int channelCount() const override { return m_channels; }

private:
    QString m_name;
    int m_channels;
};

AudioDevicePtr fakeDevice(const QString& name, int channels);

// A stream that records what it is told. Blocks run when the test calls runBlock() (on whatever
// thread it calls from) or, after startPaced(), on a thread of the stream's own at the format's
// rate. No block runs once stop() has returned.
class FakeSoundStream final : public SoundStream
{
public:
    FakeSoundStream(SoundStreamFormat inFormat, AudioDevicePtr inDevice, SoundStreamFormat outFormat,
        AudioDevicePtr outDevice);
    ~FakeSoundStream() override;

    void setInputDevice(AudioDevicePtr device) override;
    void setOutputDevice(AudioDevicePtr device) override;
    void setInputFormat(SoundStreamFormat format) override;
    void setOutputFormat(SoundStreamFormat format) override;
    bool start(SoundCallback callback) override;
    void stop() override;
    void setInputGain(double dB) override { inputGain = dB; }
    void setOutputGain(double dB) override { outputGain = dB; }
    void setCwCore(std::shared_ptr<CwCoreAbstract> core) override;
    float inputLevel() const override { return inLevel; }
    float outputLevel() const override { return outLevel; }

    // One block: 'in' is the captured block (resized to the input format, zero-padded; empty
    // without an input device). The output block is appended to recorded(). Returns the
    // callback's result, false when not running.
    bool runBlock(std::vector<float> in = {});
    // Blocks at the output (or input) format's rate on the stream's own thread until stop();
    // 'capture' fills each captured block.
    void startPaced(std::function<void(std::vector<float>&)> capture = nullptr);

    bool isRunning() const { return m_running.load(); }
    std::vector<float> recorded() const;
    std::shared_ptr<CwCoreAbstract> cwCore() const;
    AudioDevicePtr inputDevice() const;
    AudioDevicePtr outputDevice() const;
    SoundStreamFormat inputFormat() const;
    SoundStreamFormat outputFormat() const;

    // Scripted by the test.
    bool failStart = false;
    std::atomic<float> inLevel{-100.0f};
    std::atomic<float> outLevel{-100.0f};
    // Recorded.
    std::atomic<double> inputGain{0.0};
    std::atomic<double> outputGain{0.0};
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::atomic<int> blocks{0};

private:
    mutable std::mutex m_lock; // guards everything below but the flags
    std::mutex m_blockLock; // held while a block runs; stop() takes it
    SoundStreamFormat m_inFormat;
    SoundStreamFormat m_outFormat;
    AudioDevicePtr m_inDevice;
    AudioDevicePtr m_outDevice;
    SoundCallback m_callback;
    std::shared_ptr<CwCoreAbstract> m_core;
    std::vector<float> m_recorded;
    std::atomic<bool> m_running{false};
    std::thread m_pacer;
    std::atomic<bool> m_pacing{false};
};

// A provider with scripted device lists; it keeps every stream it made.
class FakeSoundProvider final : public SoundDeviceProvider
{
public:
    void setDevices(int kind, std::list<AudioDevicePtr> devices);
    std::list<AudioDevicePtr> devices(int kind) override;
    std::shared_ptr<SoundStream> createStream(SoundStreamFormat inFormat, AudioDevicePtr inDevice,
        SoundStreamFormat outFormat, AudioDevicePtr outDevice) override;

    std::vector<std::shared_ptr<FakeSoundStream>> streams() const;
    // Streams made from now on fail to start when their number (0 = the first made) is listed.
    void failStartOf(int streamNumber) { m_failing.push_back(streamNumber); }

private:
    mutable std::mutex m_lock;
    std::map<int, std::list<AudioDevicePtr>> m_devices;
    std::vector<std::shared_ptr<FakeSoundStream>> m_streams;
    std::vector<int> m_failing;
};

} // namespace vtr::test
